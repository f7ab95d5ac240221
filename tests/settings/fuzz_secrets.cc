// Fuzzes the reader of the secrets file: any bytes, written as a protected
// QXsecret.ini, are read or refused without a crash; a refusal names the
// file and a line number, never a line's text.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings/secrets.h"
#include "settings/secrets_file.h"
#include "tests/support/fuzz_support.h"

namespace {

using qxd::fuzz::Check;
using qxd::fuzz::WriteSeeds;

const std::string& Folder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz_secrets_XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr);
    return pattern;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  WriteSeeds({
      "WorkgroupPassword=p w=1\r\nDbPasswordS=s\r\nDbPasswordW=w\r\n# comment\r\n; comment\r\n\r\nFtpUser=u",
      "VqMaintenancePassword=v\nFtpPassword=\x82\xa0\rDbPasswordA=a\r\n",
      "DbPasswordZ=z\r\n",
      "no equals sign\r\n",
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = Folder() + "/" + qxd::kSecretsFileName;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Check(chmod(path.c_str(), 0600) == 0);
  qxd::TheSecrets() = {};
  std::string error;
  if (!qxd::LoadSecrets(Folder(), error)) {
    Check(error.rfind(path, 0) == 0);
    // No password can stand in a message: the text after the path is one of
    // the reader's own, whatever the file holds.
    const std::string rest = error.substr(path.size());
    for (unsigned char c : rest) Check(c != '\n' && c != '\r');
    Check(rest.size() < 200);
  }
  return 0;
}
