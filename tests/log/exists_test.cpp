/*
 * Checks lookups that ignore case. ResolvePath turns a path given with slashes or backslashes into
 * the spelling on disk; PathExists and FileMatchExists also take wildcards, while FileExists and
 * FolderExists answer for one plain path. The fixture builds the same small tree for each path
 * test, and WildcardMatch is tested on bare strings.
 */
#include "log/exists.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths.h"
#include "tests/support/temp_dir.h"

namespace qxd {
namespace {

class ExistsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sub stays empty: the listing test needs a folder without a plain file in it.
    std::filesystem::create_directories(dir.Path() / "Data" / "Sub");
    test::WriteFile(dir / "Data/QX標準.LZH", "x");
    test::WriteFile(dir / "Data/.hidden", "x");
    test::WriteFile(dir / "QXS.EXE", "x");
  }
  test::TempDir dir;
};

TEST_F(ExistsTest, ResolvesEveryComponentWithoutCase) {
  EXPECT_EQ(ResolvePath(dir.Str() + "\\data\\qx標準.lzh"), dir.Str() + "/Data/QX標準.LZH");
  EXPECT_EQ(ResolvePath(dir / "QxS.exe"), dir / "QXS.EXE");
  std::string out;
  // With an out argument the call tells Missing from Found and still fills the path: data is
  // corrected to Data, and from the first part not found on, missing/x is kept as given.
  EXPECT_EQ(ResolvePath(dir / "data/missing/x", out), Lookup::Missing);
  EXPECT_EQ(out, dir.Str() + "/Data/missing/x");
  EXPECT_EQ(ResolvePath(dir / "QXS.EXE/inside", out), Lookup::Missing);  // through a file
  // A path named as on disk comes back in the same form as one found part by part.
  EXPECT_EQ(ResolvePath(dir.Str() + "//Data\\", out), Lookup::Found);
  EXPECT_EQ(out, dir.Str() + "/Data/");
  EXPECT_EQ(ResolvePath(dir / "Data/./../QXS.EXE"), dir / "Data/./../QXS.EXE");
  EXPECT_EQ(ResolvePath(dir / "Data/../qxs.exe"), dir / "Data/../QXS.EXE");
  EXPECT_EQ(ResolvePath(dir / "Data/qx標準.lzh"), dir / "Data/QX標準.LZH");
  EXPECT_EQ(ResolvePath(dir / "Data/none.txt", out), Lookup::Missing);
  EXPECT_EQ(out, dir / "Data/none.txt");
}

TEST_F(ExistsTest, ListingHelpers) {
  EXPECT_TRUE(PathExists(dir / "data"));
  EXPECT_FALSE(FileMatchExists(dir / "data"));  // a folder is no plain file
  EXPECT_TRUE(FileMatchExists(dir / "data/*.lzh"));
  EXPECT_TRUE(FileMatchExists(dir / "DATA/qx??.lzh"));
  EXPECT_FALSE(FileMatchExists(dir / "data/*.mdb"));
  EXPECT_FALSE(FileMatchExists(dir / "data/.hidden"));
  EXPECT_TRUE(PathExists(dir / "data/s*"));  // folders are listed too
  EXPECT_FALSE(FileMatchExists(dir / "data/s*"));
  EXPECT_TRUE(PathExists(dir / "data/"));
  // A trailing slash asks for the folder's contents: Data holds a plain file, Sub holds nothing.
  EXPECT_TRUE(FileMatchExists(dir / "data/"));
  EXPECT_FALSE(FileMatchExists(dir / "data/sub/"));
  EXPECT_FALSE(PathExists(dir / "nothing"));
  EXPECT_FALSE(PathExists(dir / "nothing/*.lzh"));
  EXPECT_FALSE(PathExists(""));
  // "." and ".." are the folder and its parent, not hidden entries.
  EXPECT_TRUE(PathExists(dir / "data/."));
  EXPECT_TRUE(PathExists(dir / "data/sub/.."));
  EXPECT_FALSE(FileMatchExists(dir / "data/."));
}

TEST_F(ExistsTest, QueryHelpers) {
  EXPECT_TRUE(FileExists(dir / "qxs.exe"));
  EXPECT_FALSE(FileExists(dir / "data"));
  EXPECT_TRUE(FolderExists(dir / "DATA\\SUB"));
  EXPECT_FALSE(FolderExists(dir / "qxs.exe"));
  EXPECT_FALSE(FileExists(dir / "missing"));
  EXPECT_FALSE(FolderExists(dir / "missing/deeper"));
  EXPECT_FALSE(FileExists(""));
  // No wildcards for the queries.
  EXPECT_FALSE(FileExists(dir / "*.EXE"));
}

TEST(Wildcards, MatchCharactersWithoutCase) {
  EXPECT_TRUE(WildcardMatch("*.lzh", "A.LZH"));
  // A question mark takes one character, not one byte: 標 is three bytes in UTF-8 yet matches a
  // single mark. With no character in its place the match fails, as the next check shows.
  EXPECT_TRUE(WildcardMatch("qx?.lzh", "qx標.lzh"));
  EXPECT_FALSE(WildcardMatch("qx?.lzh", "qx.lzh"));
  EXPECT_TRUE(WildcardMatch("*", ""));
  // A name without a dot matches too, as is the custom on Windows.
  EXPECT_TRUE(WildcardMatch("*.*", "Makefile"));
  EXPECT_TRUE(WildcardMatch("a*b*c", "aXXbYYc"));
  EXPECT_FALSE(WildcardMatch("a*b*c", "aXXbYY"));
}

}  // namespace
}  // namespace qxd
