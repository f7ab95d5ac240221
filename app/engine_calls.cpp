/*
 * Keeps one process-wide set of the engine calls, built from the real procedures at first use and
 * replaced as a whole by UseRealEngineCalls.
 */
#include "app/engine_calls.h"

#include "engine/m000main.h"
#include "engine/m000next.h"

namespace qxd {

namespace {
EngineCalls RealCalls() {
  return {[](const std::string& path) { M000Main(path); },
          [](short mode, const std::string& ren, const std::string& path) { M000Next(mode, ren, path); }};
}
}  // namespace

EngineCalls& TheEngineCalls() {
  static EngineCalls calls = RealCalls();
  return calls;
}

void UseRealEngineCalls() { TheEngineCalls() = RealCalls(); }

}  // namespace qxd
