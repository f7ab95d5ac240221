/*
 * Checks NamePatternMatch, where "#" stands for one ASCII digit, "?" for one character and "*" for
 * any run, even an empty one, and SplitPath, which cuts a path after its last slash or backslash.
 */
#include "engine/name_pattern.h"

#include <gtest/gtest.h>

#include "platform/paths.h"

namespace qxd::test {
namespace {

TEST(NamePattern, DigitsWildcardsAndLiterals) {
  // The pattern must cover the whole name: "####*.lzh" fails on "sys1204.lzh" because the digits
  // do not come first.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"####.lzh", "0412.lzh", true},
      {"####.lzh", "04a2.lzh", false},
      {"####.lzh", "00412.lzh", false},
      {"####*.lzh", "sys1204.lzh", false},
      {"sys####*.lzh", "sys1204.lzh", true},
      {"####年度基礎単価*.mdb", "2009年度基礎単価abc.mdb", true},
      {"####年度基礎単価*.mdb", "200x年度基礎単価.mdb", false},
      {"####年度基礎単価*.mdb", "2009年度基礎単価.mdb.bak", false},
      {"qx標準.lzh", "qx標準.lzh", true},
      {"qx標準.lzh", "QX標準.lzh", false},  // callers lower-case the name
      {"?x標準.lzh", "qx標準.lzh", true},
      {"??.txt", "標準.txt", true},         // "?" is one character, not one byte
      {"*", "", true},
      {"*.mdb", "地区a.mdb", true},
      {"*.mdb", "地区a.lzh", false},
      {"*a*b*c", "xxaxxbxxbxc", true},
      {"#", "５", false},                    // full-width digits are no digits
  };
  for (const Case& c : cases) EXPECT_EQ(NamePatternMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(NamePattern, LongNamesStayLinear) {
  // The missing "b" rules out a match, so a matcher that tried every way to spread 20000 letters
  // over six stars would practically never finish.
  const std::string name(20000, 'a');
  EXPECT_FALSE(NamePatternMatch("*a*a*a*a*a*b", name));
}

TEST(SplitPath, FolderUpToTheLastSeparator) {
  std::string folder, name;
  SplitPath("C:\\a\\b.mdb", folder, name);
  EXPECT_EQ(folder, "C:\\a\\");
  EXPECT_EQ(name, "b.mdb");
  SplitPath("b.mdb", folder, name);
  EXPECT_EQ(folder, "");
  EXPECT_EQ(name, "b.mdb");
  SplitPath("/cd/data/000000.mdb", folder, name);
  EXPECT_EQ(folder, "/cd/data/");
  EXPECT_EQ(name, "000000.mdb");
}

}  // namespace
}  // namespace qxd::test
