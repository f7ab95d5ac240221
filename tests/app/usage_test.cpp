// The arguments qxd takes before its start-up: --help, or the suite's command text.
#include <gtest/gtest.h>

#include "app/usage.h"

namespace qxd::test {
namespace {

TEST(QxdArguments, OnlyHelpAndSuiteTextsAreAccepted) {
  EXPECT_EQ(CheckQxdArguments({}), ArgumentsVerdict::Run);
  EXPECT_EQ(CheckQxdArguments({"--help"}), ArgumentsVerdict::Help);
  EXPECT_EQ(CheckQxdArguments({"-5", "/data"}), ArgumentsVerdict::Run);
  EXPECT_EQ(CheckQxdArguments({"StartMenuHide", "-2", "/data"}), ArgumentsVerdict::Run);
  EXPECT_EQ(CheckQxdArguments({"--frobnicate"}), ArgumentsVerdict::Wrong);
}

}  // namespace
}  // namespace qxd::test
