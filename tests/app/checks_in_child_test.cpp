#include "app/checks_in_child.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>

#include "jet/password_hash.h"

namespace qxd::test {
namespace {

jet::PasswordReader Pair(const std::string& password, const jet::PasswordHash& stored) {
  return [password, stored](std::string& p, jet::PasswordHash& s) {
    p = password;
    s = stored;
    return true;
  };
}

int Ask(const std::string& key) {
  return AnswerFromChild(reinterpret_cast<const unsigned char*>(key.data()), key.size());
}

// The child's checks answer the parent by their pairs' digests, a wrong
// password as well as a right one, and nothing for a pair it did not check;
// the parent derived none of it, and the ended child is collected.
TEST(ChecksInChild, TheChildAnswersItsPairsAndIsCollected) {
  const jet::PasswordHash stored = jet::HashPassword("AB1234");
  ASSERT_TRUE(StartChecksInChild([&] {
    jet::VerifyPasswordAhead(Pair("AB1234", stored));
    jet::VerifyPasswordAhead(Pair("AB1235", stored));
  }));
  EXPECT_EQ(Ask(jet::AnswerKey("AB1235", stored)), 0);
  EXPECT_EQ(Ask(jet::AnswerKey("AB1234", stored)), 1);
  EXPECT_EQ(Ask(jet::AnswerKey("AB1236", stored)), -1);
  EXPECT_EQ(Ask(jet::AnswerKey("AB1234", stored)), 1);  // kept once read
  EXPECT_FALSE(jet::VerifiedBefore("AB1234", stored));
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace qxd::test
