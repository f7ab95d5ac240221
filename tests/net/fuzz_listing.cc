// Fuzzes the rules for what the update folder lists: any bytes as a listing
// and as size answers, without a crash, and what the rules accept obeys them
// (an update number is four ASCII digits taken from the name, a size is the
// value of its digits, an accepted name becomes a direct child of the
// download folder and nothing else).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "net/listing.h"
#include "tests/support/fuzz_support.h"

namespace {

using qxd::fuzz::Check;
using qxd::fuzz::WriteSeeds;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  WriteSeeds({
      "0011.lzh\r\n0012.lzh\r\n0013a.lzh\r\nsys0014.lzh\r\nSYS0015\r\nreadme.txt\r\n",
      "0013/../../x\n0014\\..\\y\n..\n.\n0015\x1b[2J\n\n\r\r\n1999\n9223372036854775807\n9223372036854775808",
      "&H10\n0013a\n-1\n+5\n 12\n00a1\nsys00a1\n0016\xff\xfe\n0017\xc2\x85",
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string folder = "/srv/down/";
  for (const std::string& name : qxd::ListingNames(bytes)) {
    Check(!name.empty());
    Check(name.find('\r') == std::string::npos && name.find('\n') == std::string::npos);
    if (const auto number = qxd::UpdateNumberOf(name)) {
      Check(qxd::IsUpdateNumber(*number));
      Check(name.compare(0, 4, *number) == 0 || name.compare(3, 4, *number) == 0);
    }
    if (const auto bytesOf = qxd::ParseSize(name)) {
      Check(*bytesOf >= 0 && std::to_string(*bytesOf).size() <= name.size());
      for (char c : name) Check(c >= '0' && c <= '9');
    }
    const auto path = qxd::PathInFolder(folder, name);
    Check(path.has_value() == qxd::IsSafeListedName(name));
    if (path) {
      Check(*path == folder + name);
      Check(name.find('/') == std::string::npos && name != "." && name != "..");
      Check(name.size() <= qxd::kMaxListedNameBytes);
      for (unsigned char c : name) Check(c >= 0x20 && c != 0x7f && c != '\\');
    }
  }
  return 0;
}
