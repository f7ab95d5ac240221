/*
 * Checks that with DISPLAY unset, empty or naming a display that does not answer, the search
 * returns 0 and showing returns false.
 */
#include "platform/windows.h"

#include <gtest/gtest.h>

#include "tests/support/process_helpers.h"

namespace qxd::test {
namespace {

TEST(X11Windows, WithoutADisplayNothingIsFound) {
  for (const char* display : {static_cast<const char*>(nullptr), "", ":4093"}) {
    ScopedEnv env("DISPLAY", display);
    EXPECT_EQ(X11Windows().FindByTitle("ﾒﾝﾃﾅﾝｽ(詳細設定)"), 0);
    EXPECT_FALSE(X11Windows().ShowNormal(0x200001));
  }
}

}  // namespace
}  // namespace qxd::test
