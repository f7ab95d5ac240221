#include "jet/password_hash.h"
#include "jet/pbkdf2.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

namespace qxd::test {
namespace {

jet::PasswordHash Pbkdf2(const std::string& password, const std::string& salt, int iterations) {
  jet::PasswordHash h;
  h.salt = salt;
  h.iterations = iterations;
  h.hash.assign(32, '\0');
  PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                    reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
                    EVP_sha256(), 32, reinterpret_cast<unsigned char*>(h.hash.data()));
  return h;
}

// Hashes made by the library's own PBKDF2 are what the check derives, for
// passwords shorter and longer than a block, any salt and any count.
TEST(PasswordHashTest, ChecksTheLibrarysPbkdf2) {
  const std::string passwords[] = {"",  "AB1234", std::string(64, 'y'), std::string(65, 'z'), std::string(100, 'x'),
                                   "ＱＸﾕｰｻﾞｰ01"};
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

}  // namespace
}  // namespace qxd::test
