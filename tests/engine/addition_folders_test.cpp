/*
 * Checks that the walk offers the visitor the folders 追加/00/ to 追加/99/ in ascending order, and
 * returns true only if the visitor accepts one.
 */
#include "engine/addition_folders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qxd::test {
namespace {

TEST(AdditionFolders, AllNumbersInOrderWhenNoneStops) {
  std::vector<std::string> seen;
  EXPECT_FALSE(WalkAdditionFolders([&](const std::string& f) {
    seen.push_back(f);
    return false;
  }));
  ASSERT_EQ(seen.size(), 100u);
  EXPECT_EQ(seen.front(), "追加/00/");
  EXPECT_EQ(seen[7], "追加/07/");
  EXPECT_EQ(seen.back(), "追加/99/");
}

TEST(AdditionFolders, MissingNumbersArePassedOverAndTheFirstFindStops) {
  const auto present = [](const std::string& f) { return f == "追加/03/" || f == "追加/40/" || f == "追加/41/"; };
  std::vector<std::string> seen;
  EXPECT_TRUE(WalkAdditionFolders(
      [&](const std::string& f) {
        seen.push_back(f);
        return f == "追加/40/";
      },
      present));
  // Folder 03 is visited but declined and 40 is accepted, so 41 is never offered although present;
  // absent numbers such as 00 don't reach the visitor.
  EXPECT_EQ(seen, (std::vector<std::string>{"追加/03/", "追加/40/"}));
}

}  // namespace
}  // namespace qxd::test
