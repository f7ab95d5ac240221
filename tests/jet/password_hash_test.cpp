/*
 * Checks password hashing against OpenSSL as an independent reference. Pbkdf2 builds a stored hash
 * with the library, which VerifyPassword must accept for the right password and refuse for a
 * longer one. The other direction takes the salt HashPassword chose and derives the same hash
 * again.
 */
#include "jet/password_hash.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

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

}  // namespace
}  // namespace qxd::test
