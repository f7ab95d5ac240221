/*
 * Checks the text helpers against fixed strings: cutting and searching by character, case change,
 * blank removal, number reading and printing, and conversion between UTF-8 and CP932. Each test
 * passes literals to free functions and keeps nothing for the next one, so their order does not
 * matter.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace qxd {
namespace {

TEST(Text, PartsCountCharactersNotBytes) {
  const std::string s = "ｱｲ標準改訂ab";
  EXPECT_EQ(CharCount(s), 8u);
  EXPECT_EQ(Left(s, 3), "ｱｲ標");
  EXPECT_EQ(Right(s, 3), "訂ab");
  // Positions start at 1: characters 3 and 4 are 標準. A start of 20 in a text of 8 characters gives
  // an empty string.
  EXPECT_EQ(Mid(s, 3, 2), "標準");
  EXPECT_EQ(Mid(s, 7), "ab");
  EXPECT_EQ(Mid(s, 20), "");
  EXPECT_EQ(Left(s, 99), s);
  EXPECT_EQ(InStr(s, "改訂"), 5u);
  EXPECT_EQ(InStr(s, "x"), 0u);
}

TEST(Text, LowerCaseCoversFullWidthLatin) {
  EXPECT_EQ(LCase("QX\\標準\\ＡＢＣ.LZH"), "qx\\標準\\ａｂｃ.lzh");
  EXPECT_EQ(UCase("qxs.exe"), "QXS.EXE");
}

TEST(Text, TrimRemovesBlanksOnly) {
  EXPECT_EQ(Trim("  70 "), "70");
  EXPECT_EQ(Trim("\t7 "), "\t7");
  EXPECT_EQ(RemoveBlanks(" 1 2 "), "12");
  EXPECT_EQ(Trim("   "), "");
}

TEST(Text, ValReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"-5 x", -5}, {"Maintenance", 0}, {"", 0}, {" 70 ", 70}, {"1 2 3", 123}, {"-1", -1},
      {"7200", 7200}, {"12.5kg", 12.5}, {"&H1F", 31}, {"&HFFFF", -1}, {"-3 r1 /data", -3},
      {"+4", 4}, {"1e3", 1000}, {"- 5", -5}, {"abc5", 0},
  };
  // Blanks inside a number are passed over, so "1 2 3" gives 123. &HFFFF is taken as a signed
  // 16-bit value, hence -1.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.value) << c.text;
  EXPECT_EQ(ValInt("12.9"), 12);
  EXPECT_EQ(ValInt("-12.9"), -12);
  // Too large a number stops at the int maximum and does not wrap round.
  EXPECT_EQ(ValInt("99999999999"), 2147483647);
}

TEST(Text, NumberTextPrintsWholeNumbersPlain) {
  EXPECT_EQ(NumberText(7200), "7200");
  EXPECT_EQ(NumberText(-0.0), "0");
  EXPECT_EQ(NumberText(1.5), "1.5");
}

TEST(Text, Cp932RoundTripAndLength) {
  const std::string s = "ﾒﾝﾃﾅﾝｽ(詳細設定)ＭＳ ゴシック";
  const std::string bytes = ToCp932(s);
  EXPECT_EQ(bytes.size(), Cp932Length(s));
  EXPECT_EQ(Cp932Length("ﾒﾝﾃﾅﾝｽ"), 6u);  // half-width katakana: 1 byte each
  EXPECT_EQ(Cp932Length("標準"), 4u);
  EXPECT_EQ(FromCp932(bytes), s);
}

TEST(Text, Cp932BadInputIsReplacedNotLost) {
  EXPECT_EQ(ToCp932("a😀b"), "a?b");
  // A broken UTF-8 sequence becomes one "?" and what follows it is kept.
  EXPECT_EQ(ToCp932("\xE3" "AB"), "?AB");
  EXPECT_EQ(ToCp932("x\xF0\x9F" "yz"), "x?yz");
  // E6 A8 begins a three-byte character, but the next byte is a lead byte, so it must start a new
  // character.
  EXPECT_EQ(ToCp932("\xE6\xA8" "標"), "?" + ToCp932("標"));
  EXPECT_FALSE(IsCp932Representable("😀"));
  EXPECT_TRUE(IsCp932Representable("～①"));
  // 0x81 alone at the end, 0xA0 is not a CP932 character
  EXPECT_EQ(FromCp932(std::string("a\x81", 2)), "a\xEF\xBF\xBD");
  EXPECT_EQ(FromCp932("x\xA0y"), "x\xEF\xBF\xBDy");
}

}  // namespace
}  // namespace qxd
