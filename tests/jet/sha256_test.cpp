#include "jet/sha256.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <random>
#include <string>

#include "jet/password_hash.h"

namespace qxd::test {
namespace {

std::string LibrarySha256(const std::string& data) {
  unsigned char md[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), md);
  return std::string(reinterpret_cast<char*>(md), sizeof md);
}

// Every length around the padding's edges (55/56 bytes, one and two blocks) and a few longer ones.
TEST(Sha256Test, DigestsAsTheLibrary) {
  std::mt19937 random(7);
  for (std::size_t size : {0, 1, 3, 31, 32, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000}) {
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(random());
    EXPECT_EQ(jet::Sha256(data), LibrarySha256(data)) << size;
  }
  EXPECT_EQ(jet::ToHex(jet::Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// The block function of the processor's instructions gives what the portable one gives.
TEST(Sha256Test, BothBlockFunctionsAgree) {
  if (!jet::detail::Sha256UsesShaInstructions()) GTEST_SKIP() << "no SHA instructions on this processor";
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    jet::Sha256State a{}, b{};
    std::uint32_t w[16];
    for (std::uint32_t& h : a.h) h = random();
    for (std::uint32_t& x : w) x = random();
    b = a;
    jet::Sha256Block(a, w);
    jet::detail::Sha256BlockPortable(b, w);
    for (int i = 0; i < 8; ++i) ASSERT_EQ(a.h[i], b.h[i]) << round;
  }
}

}  // namespace
}  // namespace qxd::test
