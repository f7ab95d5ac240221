// The command line as start-up reads it: the number of the first word, the
// companion product's word, the folder and the relaunch's kind digit.
#include <gtest/gtest.h>

#include "forms/command_text.h"

namespace qxd::test {
namespace {

TEST(CommandTextTest, NumberComesFromTheFirstWordOnly) {
  struct Case {
    const char* text;
    long number;
  } cases[] = {
      {"", 0},
      {"Maintenance", 0},
      {"0", 0},
      {"-1", -1},
      {"-5 /data/cd", -5},
      {"-5 \"/data/my cd\"", -5},
      {"-2 /media/cd", -2},
      {"-3 r1 /data", -3},
      // A relaunch without "r": the blank ends the number (it is not -32).
      {"-3 2 /data", -3},
      {"-3 0 /data", -3},
      {"-4 5", -4},
      {"StartMenuHide -2 /data", 0},
      {"-7", -7},
      {"12abc", 12},
      {"- 5", 0},
      {"-3\t2", -3},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandNumber(c.text), c.number) << c.text;
}

TEST(CommandTextTest, StartMenuHideIsRemovedWhereItStands) {
  struct Case {
    const char* text;
    const char* rest;
  } cases[] = {
      {"StartMenuHide -2 /data", "-2 /data"},
      {"-2 /data StartMenuHide", "-2 /data"},
      {"-2 StartMenuHide /data", "-2 /data"},
      {"StartMenuHide", ""},
      {"-2 /data", "-2 /data"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithoutStartMenuHide(c.text), c.rest) << c.text;
    EXPECT_EQ(HasStartMenuHide(c.text), std::string(c.text) != c.rest) << c.text;
  }
  EXPECT_FALSE(HasStartMenuHide("startmenuhide -2 /data"));
}

TEST(CommandTextTest, FolderIsTheTextAfterTheFirstBlank) {
  EXPECT_EQ(AfterFirstBlank("-2 /data/my cd"), "/data/my cd");
  EXPECT_EQ(AfterFirstBlank("-2"), "-2");
  EXPECT_EQ(AfterFirstBlank("-2 "), "");
}

TEST(CommandTextTest, KindDigitFollowsAnOptionalR) {
  EXPECT_EQ(KindDigitOf("r1 /data"), '1');
  EXPECT_EQ(KindDigitOf("2 /data"), '2');
  EXPECT_EQ(KindDigitOf("r6 /data"), '6');
  EXPECT_EQ(KindDigitOf("r"), '\0');
  EXPECT_EQ(KindDigitOf(""), '\0');
}

}  // namespace
}  // namespace qxd::test
