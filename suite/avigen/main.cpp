// qxd-avigen FOLDER: writes the tool's clips "Wait.avi" and "Filecopy.avi"
// into the folder.
#include <cstdio>
#include <fstream>
#include <string>

#include "qxd_version.h"
#include "suite/avigen/clips.h"

namespace {

// Replaces an existing file. When the open fails, the stream is already in a failed state, the
// write does nothing and the result is false.
bool Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

constexpr const char* kUsage = R"(qxd-avigen - writes the tool's clips

usage: qxd-avigen FOLDER

  FOLDER   an existing folder; "Wait.avi" and "Filecopy.avi" are written into it
  --help   this text
  --version
           the version

exit status: 0 done, 1 the clips could not be written, 2 wrong arguments.
)";

}  // namespace

int main(int argc, char** argv) {
  // Stays empty for a missing argument and for an empty one, so both are reported as no folder
  // given.
  const std::string first = argc > 1 ? argv[1] : "";
  // The two options count only as the sole argument: "--help x" is refused below with "one folder
  // only".
  if (argc == 2 && first == "--version") {
    std::printf("qxd-avigen (qxd) %s\n", kQxdVersion);
    return 0;
  }
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::string wrong;
  if (argc < 2 || first.empty())
    wrong = "no folder given";
  else if (argc > 2)
    wrong = "one folder only";
  else if (first[0] == '-')
    wrong = "unknown option " + first;
  if (!wrong.empty()) {
    std::fprintf(stderr, "qxd-avigen: %s\n(qxd-avigen --help shows the usage)\n", wrong.c_str());
    return 2;
  }
  const std::string dir = argv[1];
  // A failure with Wait.avi ends the work before the second clip is drawn. When only Filecopy.avi
  // fails, Wait.avi stays in the folder.
  const bool ok = Write(dir + "/Wait.avi", qxd::avi::WriteAvi(qxd::avi::WaitClip())) &&
                  Write(dir + "/Filecopy.avi", qxd::avi::WriteAvi(qxd::avi::FileCopyClip()));
  if (!ok) {
    std::fprintf(stderr, "qxd-avigen: cannot write the clips into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
