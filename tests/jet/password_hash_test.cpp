#include "jet/password_hash.h"
#include "jet/pbkdf2.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <map>
#include <string>
#include <vector>

namespace qxd::test {
namespace {

jet::PasswordHash Pbkdf2(const std::string& password, const std::string& salt, int iterations) {
  jet::PasswordHash h;
  h.salt = salt;
  h.iterations = iterations;
  // OpenSSL writes straight into this string, so it must already have the 32 bytes of a SHA-256
  // result.
  h.hash.assign(32, '\0');
  PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                    reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
                    EVP_sha256(), 32, reinterpret_cast<unsigned char*>(h.hash.data()));
  return h;
}

// Hashes made by the library's own PBKDF2 are what the check derives, for
// passwords shorter and longer than a block, any salt and any count.
TEST(PasswordHashTest, ChecksTheLibrarysPbkdf2) {
  // HMAC-SHA-256 works in blocks of 64 bytes and hashes longer keys first, so 64 and 65 lie on
  // either side of that limit.
  const std::string passwords[] = {"",  "AB1234", std::string(64, 'y'), std::string(65, 'z'), std::string(100, 'x'),
                                   "ＱＸﾕｰｻﾞｰ01"};
  // The explicit length keeps the leading zero byte, which would otherwise end the text.
  const std::string salts[] = {"", std::string("\x00\xff salt of sixteen", 16)};
  for (const std::string& password : passwords)
    for (const std::string& salt : salts)
      for (const int iterations : {1, 2, 1000}) {
        SCOPED_TRACE(std::to_string(password.size()) + " " + std::to_string(salt.size()) + " " +
                     std::to_string(iterations));
        const jet::PasswordHash stored = Pbkdf2(password, salt, iterations);
        EXPECT_TRUE(jet::VerifyPassword(password, stored));
        EXPECT_FALSE(jet::VerifyPassword(password + "!", stored));
      }
  const jet::PasswordHash made = jet::HashPassword("AB1234");
  EXPECT_EQ(made.iterations, 100000);
  EXPECT_EQ(made.hash, Pbkdf2("AB1234", made.salt, 100000).hash);
}

// Two derivations in step give each what it gives alone, also when one has
// more iterations left than the other.
TEST(PasswordHashTest, TwoDerivationsTogetherGiveTheLibrarysEach) {
  const std::string salt("\x01\x02 sixteen bytes.", 16);
  const struct {
    std::string firstPassword;
    int firstIterations;
    std::string secondPassword;
    int secondIterations;
  } cases[] = {{"AB1234", 1000, "CD5678", 1000}, {"AB1234", 1, "CD5678", 3}, {std::string(80, 'p'), 1500, "", 2},
               {"same", 7, "same", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.firstIterations) + " " + std::to_string(c.secondIterations));
    jet::Pbkdf2Job first{c.firstPassword, salt, c.firstIterations, {}};
    jet::Pbkdf2Job second{c.secondPassword, salt.substr(3), c.secondIterations, {}};
    jet::DerivePbkdf2Together(first, second);
    EXPECT_EQ(first.derived, Pbkdf2(c.firstPassword, salt, c.firstIterations).hash);
    EXPECT_EQ(second.derived, Pbkdf2(c.secondPassword, salt.substr(3), c.secondIterations).hash);
  }
}

// Answers from elsewhere (the checks of the launcher's child): a pair with no
// answer here is asked there, and its right or wrong is taken without
// deriving; one not known there is derived here. Checks started ahead are
// settled with their answers, a wrong password as well as a right one.
TEST(PasswordHashTest, AnswersAreAskedElsewhereAndSettled) {
  static std::vector<std::string> asked;
  static int there = -1;
  jet::AskElsewhereToo([](const unsigned char* key, std::size_t size) {
    asked.emplace_back(reinterpret_cast<const char*>(key), size);
    return there;
  });
  const jet::PasswordHash one = Pbkdf2("AB1234", "salt one", 1000), two = Pbkdf2("AB1234", "salt two", 1000),
                          three = Pbkdf2("AB1234", "salt three", 1000);

  EXPECT_TRUE(jet::VerifyPassword("AB1234", one));  // not known there: derived
  ASSERT_EQ(asked, std::vector<std::string>{jet::AnswerKey("AB1234", one)});
  EXPECT_TRUE(jet::VerifiedBefore("AB1234", one));
  EXPECT_TRUE(jet::VerifyPassword("AB1234", one));  // known here now: not asked again
  EXPECT_EQ(asked.size(), 1u);
  there = 0;
  EXPECT_FALSE(jet::VerifyPassword("AB1234", two));
  there = 1;
  EXPECT_TRUE(jet::VerifyPassword("wrong", three));
  EXPECT_TRUE(jet::VerifiedBefore("wrong", three));
  EXPECT_FALSE(jet::VerifiedBefore("AB1234", two));

  jet::AskElsewhereToo(nullptr);
  const jet::PasswordHash four = Pbkdf2("CD5678", "salt four", 100000);
  ASSERT_TRUE(jet::VerifyPasswordAhead([&](std::string& password, jet::PasswordHash& stored) {
    password = "CD5678";
    stored = four;
    return true;
  }));
  ASSERT_TRUE(jet::VerifyPasswordAhead([&](std::string& password, jet::PasswordHash& stored) {
    password = "CD5679";
    stored = four;
    return true;
  }));
  std::map<std::string, bool> settled;
  jet::SettleChecksAhead([&](const std::string& key, bool right) { settled[key] = right; });
  EXPECT_EQ(settled, (std::map<std::string, bool>{{jet::AnswerKey("CD5678", four), true},
                                                  {jet::AnswerKey("CD5679", four), false}}));
}

}  // namespace
}  // namespace qxd::test
