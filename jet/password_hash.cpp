#include "jet/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <mutex>
#include <set>
#include <stdexcept>

namespace qxd::jet {

namespace {

constexpr int kIterations = 100000;
constexpr int kHashBytes = 32;
constexpr int kSaltBytes = 16;

std::string Derive(const std::string& password, const std::string& salt, int iterations) {
  std::string out(kHashBytes, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
                        EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char*>(out.data())) != 1)
    throw std::runtime_error("PBKDF2 failed");
  return out;
}

// A one-way digest of a verified combination, for the cache of answers.
std::string CacheKey(const std::string& password, const PasswordHash& stored) {
  std::string data = stored.salt + '\0' + stored.hash + '\0' + std::to_string(stored.iterations) + '\0' + password;
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
  OPENSSL_cleanse(data.data(), data.size());
  return std::string(reinterpret_cast<char*>(md), len);
}

// Never destroyed, so a database opened while the process ends still finds them.
std::mutex& CacheMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::set<std::string>& Verified() {
  static auto* s = new std::set<std::string>;
  return *s;
}

}  // namespace

PasswordHash HashPassword(const std::string& password) {
  PasswordHash h;
  h.salt.assign(kSaltBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(h.salt.data()), kSaltBytes) != 1)
    throw std::runtime_error("no random bytes");
  h.iterations = kIterations;
  h.hash = Derive(password, h.salt, h.iterations);
  return h;
}

bool VerifyPassword(const std::string& password, const PasswordHash& stored) {
  if (stored.Empty() || stored.iterations <= 0 || stored.iterations > 10000000) return false;
  const std::string key = CacheKey(password, stored);
  {
    std::lock_guard<std::mutex> lock(CacheMutex());
    if (Verified().count(key)) return true;
  }
  const std::string derived = Derive(password, stored.salt, stored.iterations);
  const bool ok =
      derived.size() == stored.hash.size() && CRYPTO_memcmp(derived.data(), stored.hash.data(), derived.size()) == 0;
  if (ok) {
    std::lock_guard<std::mutex> lock(CacheMutex());
    Verified().insert(key);
  }
  return ok;
}

std::string ToHex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string FromHex(const std::string& hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  if (hex.size() % 2) return out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return {};
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

}  // namespace qxd::jet
