// Fuzzes the reader of QX.ini and QXsys.ini: any bytes, as either file, read
// without a crash, and what it keeps obeys the rules of the reading (edition
// 0-19, customer 0-999999, a registry prefix without "/", "\" or control
// characters).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text.h"
#include "settings/config_files.h"
#include "tests/support/fuzz_support.h"

namespace {

using qxd::fuzz::Check;
using qxd::fuzz::WriteSeeds;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  WriteSeeds({
      qxd::ToCp932("レジストリ=ABC\r\nエディション=15\r\n顧客番号=000123\r\n社内=1\r\nダウンロード=-1\r\n未知=x\r\n"),
      qxd::ToCp932("レジストリ=\r\n区分=1\nメンテナンス\rスタート= +2147483647 \r\nサポートサーバー=support.example\r\n"),
      qxd::ToCp932("エディション=20\r\n顧客番号=1000000\r\nレジストリ=a/b\r\nレジストリ=c\\d\r\n公開FTPサーバー==x="),
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Without an application object the unknown-key reports show no box.
  for (bool system : {false, true}) {
    qxd::ConfigValues values;
    qxd::ReadConfigText(bytes, system, values);
    if (values.EditionNo) Check(*values.EditionNo >= 0 && *values.EditionNo <= 19);
    if (values.CustomerNo) Check(*values.CustomerNo >= 0 && *values.CustomerNo <= 999999);
    for (unsigned char c : values.RegistryPrefix) Check(c != '/' && c != '\\' && c >= 0x20 && c != 0x7f);
    if (system) Check(!values.EditionNo && !values.CustomerNo && !values.InHouseMode);
  }
  return 0;
}
