// Fuzzes key paths of the settings hives: the tidying of a path, and writing,
// reading and deleting keys of a real hive. The input is two paths split
// at the first NUL byte. Invalid paths are refused with a run-time error;
// anything else that goes wrong (a crash, another exception, a broken rule
// below) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/text.h"
#include "settings/hive.h"
#include "tests/support/fuzz_support.h"

namespace {

using qxd::fuzz::Check;
using qxd::fuzz::WriteSeeds;


// The tidied path, or nullopt when it is refused; refusals are error 5 only.
bool Tidy(const std::string& path, std::string& out) {
  try {
    out = qxd::NormalizeKeyPath(path);
  } catch (const qxd::RuntimeError& e) {
    Check(e.Number() == 5);
    return false;
  }
  Check(out.empty() || (out.front() != '\\' && out.back() != '\\'));
  Check(out.find("\\\\") == std::string::npos);
  Check(qxd::NormalizeKeyPath(out) == out);
  return true;
}

// b lies in the subtree of a (a itself or below it), names compared without case.
bool Within(const std::string& b, const std::string& a) {
  const std::string fa = qxd::LCase(a), fb = qxd::LCase(b);
  return fb == fa || fb.rfind(fa + "\\", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace std::string_literals;
  WriteSeeds({
      "Software\\VB and VBA Program Settings\\QX\\Mainte\0software\\vb and vba program settings\\qx"s,
      "A\\B\0A]"s,
      "\\A\\\0A\\B\\C\\"s,
      "Ｍａｉｎｔｅ\0ｍａｉｎｔｅ\\x"s,
      "A\\\\B\0A"s,
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string rawA = input.substr(0, nul);
  const std::string rawB = nul == std::string::npos ? "" : input.substr(nul + 1);
  std::string a, b;
  if (!Tidy(rawA, a) || !Tidy(rawB, b) || a.empty() || b.empty()) return 0;

  // A fresh hive in memory for each input: the same tables and statements as
  // a file, without its writes to disk.
  qxd::Hive hive(":memory:");
  try {
    hive.WriteText(rawA, "n", "a");
    hive.WriteText(rawB, "n", "b");
    const auto readA = hive.Read(a, "n");
    Check(readA && readA->text == (Within(a, b) && Within(b, a) ? "b" : "a"));
    Check(hive.KeyExists(rawA) && hive.KeyExists(b));
    Check(hive.DeleteKey(a));
    Check(!hive.KeyExists(a));
    // Deleting a key removes its subtree and nothing else.
    Check(hive.Read(b, "n").has_value() == !Within(b, a));
  } catch (const qxd::RuntimeError&) {
    // A path the hive refuses (a name it cannot store) is no finding.
  }
  return 0;
}
