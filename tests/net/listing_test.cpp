/*
 * Pins the rules that turn a server's raw listing into names, update numbers, sizes and local
 * paths, using strings alone, with no server or files. Accepted and refused inputs sit in tables,
 * so a changed rule shows up as the exact string whose verdict changed.
 */
#include <gtest/gtest.h>

#include "net/listing.h"

namespace qxd {
namespace {

TEST(ListingTest, NamesSplitOnEveryLineEndThatArrives) {
  EXPECT_EQ(ListingNames("0013.lzh\r\n0014.lzh\r\n"), (std::vector<std::string>{"0013.lzh", "0014.lzh"}));
  EXPECT_EQ(ListingNames("0013.lzh\n0014.lzh\n"), (std::vector<std::string>{"0013.lzh", "0014.lzh"}));
  // A last line without an end counts; empty lines do not.
  EXPECT_EQ(ListingNames("a\r\n\r\nb"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(ListingNames("").empty());
}

TEST(ListingTest, UpdateNumbersAreExactlyFourAsciiDigits) {
  // The number stands at the start or right after "sys" in any letter case, and what follows the
  // four digits is free: "SyS9999x" gives 9999. The last row holds only bytes outside ASCII.
  struct Case {
    const char* name;
    const char* number;  // "" for none
  } cases[] = {
      {"0013.lzh", "0013"}, {"0013a", "0013"},     {"sys0012.lzh", "0012"}, {"SYS0012", "0012"},
      {"SyS9999x", "9999"}, {"001", ""},           {"00a1.lzh", ""},        {" 013.lzh", ""},
      {"+013.lzh", ""},     {"1e10.lzh", ""},      {"&H10.lzh", ""},        {"sys001", ""},
      {"sys00a1", ""},      {"sys 0012", ""},      {"readme.txt", ""},      {"\xef\xbc\x90\xef\xbc\x91\xef\xbc\x92\xef\xbc\x93", ""},
  };
  for (const auto& c : cases) {
    const auto n = UpdateNumberOf(c.name);
    EXPECT_EQ(n.value_or(""), c.number) << c.name;
  }
  EXPECT_TRUE(IsUpdateNumber("0000"));
  // Here the whole string must be the number, so "0013a" is refused although UpdateNumberOf finds
  // 0013 in it.
  for (const char* bad : {"", "000", "00000", "0013a", " 013", "&H10"}) EXPECT_FALSE(IsUpdateNumber(bad)) << bad;
}

TEST(ListingTest, SizesAreDigitsOnlyWithin63Bits) {
  EXPECT_EQ(ParseSize("0"), 0);
  EXPECT_EQ(ParseSize("1999"), 1999);
  // This is 2^63 - 1; one more is in the refused list, so overflow must neither wrap nor saturate.
  EXPECT_EQ(ParseSize("9223372036854775807"), INT64_MAX);
  for (const char* bad : {"", "-1", "+5", " 5", "5 ", "0013a", "&H10", "1e3", "9223372036854775808",
                          "99999999999999999999"})
    EXPECT_FALSE(ParseSize(bad).has_value()) << bad;
  // Kilobytes round down, so a file that is not empty can still count as 0.
  EXPECT_EQ(KilobytesOf(1999), 1);
  EXPECT_EQ(KilobytesOf(999), 0);
}

TEST(ListingTest, HostileNamesNeverBecomeAPath) {
  const std::string folder = "/data/down/";
  for (const std::string name : {"0013.lzh", "sys0014 (1).lzh", "0013-テスト.lzh"}) {
    EXPECT_TRUE(IsSafeListedName(name)) << name;
    EXPECT_EQ(PathInFolder(folder, name).value_or(""), folder + name);
  }
  // The explicit length 6 keeps the bytes after the embedded NUL, where a plain literal would end.
  // The last row is 304 harmless characters, refused for its length.
  const std::string hostile[] = {
      "",
      ".",
      "..",
      "0013/../../etc/passwd",
      "0013/x.lzh",
      "/0013.lzh",
      "0013\\..\\x.lzh",
      "0013\r\nDELE x",
      std::string("0013\0x", 6),
      "0013\x1b[2J",
      "0013\x7f",
      "0013\xc2\x85",          // NEL, a C1 control
      "0013\xff\xfe.lzh",      // not UTF-8
      "0013" + std::string(300, 'a'),
  };
  for (const auto& name : hostile) {
    EXPECT_FALSE(IsSafeListedName(name)) << name;
    EXPECT_FALSE(PathInFolder(folder, name).has_value()) << name;
  }
  EXPECT_FALSE(PathInFolder("/data/down", "0013.lzh").has_value());  // a folder without "/"
}

}  // namespace
}  // namespace qxd
