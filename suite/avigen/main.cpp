// qxd-avigen <folder>: writes the tool's clips "Wait.avi" and "Filecopy.avi"
// into the folder.
#include <cstdio>
#include <fstream>
#include <string>

#include "suite/avigen/clips.h"

namespace {

bool Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qxd-avigen <folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok = Write(dir + "/Wait.avi", qxd::avi::WriteAvi(qxd::avi::WaitClip())) &&
                  Write(dir + "/Filecopy.avi", qxd::avi::WriteAvi(qxd::avi::FileCopyClip()));
  if (!ok) {
    std::fprintf(stderr, "qxd-avigen: cannot write the clips into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
