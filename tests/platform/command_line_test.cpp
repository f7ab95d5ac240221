/*
 * Checks that CommandText joins the arguments after the program name into one text, with one blank
 * between neighbours.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace qxd {
namespace {

TEST(CommandText, ArgumentsJoinedBySingleBlanks) {
  char prog[] = "QXS.EXE", a[] = "s1 /media/cd rom", b[] = "", c[] = "x";
  char* one[] = {prog, a, nullptr};
  char* three[] = {prog, a, b, c, nullptr};
  char* none[] = {prog, nullptr};
  EXPECT_EQ(CommandText(2, one), "s1 /media/cd rom");  // one argument comes back unchanged
  // The empty b keeps its separators, hence two blanks before x.
  EXPECT_EQ(CommandText(4, three), "s1 /media/cd rom  x");
  EXPECT_EQ(CommandText(1, none), "");
  EXPECT_EQ(CommandText(0, none), "");
}

}  // namespace
}  // namespace qxd
