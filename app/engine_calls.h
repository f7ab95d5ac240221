// The two procedures of the maintenance engine that start-up calls, behind
// replaceable functions: the real M000Main and M000Next unless a test puts its
// own in place to see which call start-up made.
#pragma once

#include <functional>
#include <string>

namespace qxd {

struct EngineCalls {
  std::function<void(const std::string& path)> m000Main;
  std::function<void(short mode, const std::string& ren, const std::string& path)> m000Next;
};

// The calls in use (the engine's own until replaced).
EngineCalls& TheEngineCalls();
// Back to the engine's own procedures.
void UseRealEngineCalls();

}  // namespace qxd
