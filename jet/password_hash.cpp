#include "jet/password_hash.h"

// The block function of SHA-256 is part of the library's older interface.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <condition_variable>
#include <cstring>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace qxd::jet {

namespace {

constexpr int kIterations = 100000;
constexpr int kHashBytes = 32;
constexpr int kSaltBytes = 16;

// SHA-256 with the hash functions themselves: the library's general digest
// interface sets up its whole provider machinery on first use, megabytes of a
// process that only checks passwords.
void Sha256(const std::string& data, unsigned char* out) {
  SHA256_CTX c;
  SHA256_Init(&c);
  SHA256_Update(&c, data.data(), data.size());
  SHA256_Final(out, &c);
}

void BigEndian(unsigned char* out, const SHA256_CTX& c) {
  for (int i = 0; i < 8; ++i) {
    out[4 * i] = static_cast<unsigned char>(c.h[i] >> 24);
    out[4 * i + 1] = static_cast<unsigned char>(c.h[i] >> 16);
    out[4 * i + 2] = static_cast<unsigned char>(c.h[i] >> 8);
    out[4 * i + 3] = static_cast<unsigned char>(c.h[i]);
  }
}

// PBKDF2 with HMAC-SHA-256 for one block of output, as PKCS5_PBKDF2_HMAC
// derives it. The iterations are the cost that protects a short password; the
// library's loop spends as much again on its own bookkeeping, so this one runs
// the block function on the two prepared HMAC states directly.
std::string Derive(const std::string& password, const std::string& salt, int iterations) {
  static_assert(kHashBytes == SHA256_DIGEST_LENGTH);
  unsigned char key[SHA256_CBLOCK] = {};
  if (password.size() > SHA256_CBLOCK)
    Sha256(password, key);
  else
    std::memcpy(key, password.data(), password.size());
  unsigned char pad[SHA256_CBLOCK];
  SHA256_CTX inner, outer, c;
  for (int i = 0; i < SHA256_CBLOCK; ++i) pad[i] = key[i] ^ 0x36;
  SHA256_Init(&inner);
  SHA256_Update(&inner, pad, sizeof pad);
  for (int i = 0; i < SHA256_CBLOCK; ++i) pad[i] = key[i] ^ 0x5c;
  SHA256_Init(&outer);
  SHA256_Update(&outer, pad, sizeof pad);

  unsigned char u[kHashBytes], t[kHashBytes];
  const unsigned char blockIndex[4] = {0, 0, 0, 1};
  c = inner;
  SHA256_Update(&c, salt.data(), salt.size());
  SHA256_Update(&c, blockIndex, sizeof blockIndex);
  SHA256_Final(u, &c);
  c = outer;
  SHA256_Update(&c, u, sizeof u);
  SHA256_Final(u, &c);
  std::memcpy(t, u, sizeof t);
  // Each further HMAC hashes 32 bytes after the 64-byte pad: one padded block each.
  unsigned char block[SHA256_CBLOCK] = {};
  block[kHashBytes] = 0x80;
  block[SHA256_CBLOCK - 2] = 0x03;  // (64 + 32) * 8 bits
  for (int i = 1; i < iterations; ++i) {
    std::memcpy(block, u, sizeof u);
    c = inner;
    SHA256_Transform(&c, block);
    BigEndian(block, c);
    c = outer;
    SHA256_Transform(&c, block);
    BigEndian(u, c);
    for (int k = 0; k < kHashBytes; ++k) t[k] ^= u[k];
  }
  std::string out(reinterpret_cast<const char*>(t), sizeof t);
  OPENSSL_cleanse(key, sizeof key);
  OPENSSL_cleanse(pad, sizeof pad);
  OPENSSL_cleanse(&inner, sizeof inner);
  OPENSSL_cleanse(&outer, sizeof outer);
  OPENSSL_cleanse(&c, sizeof c);
  OPENSSL_cleanse(u, sizeof u);
  OPENSSL_cleanse(block, sizeof block);
  return out;
}

// A one-way digest of a verified combination, for the cache of answers.
std::string CacheKey(const std::string& password, const PasswordHash& stored) {
  std::string data = stored.salt + '\0' + stored.hash + '\0' + std::to_string(stored.iterations) + '\0' + password;
  unsigned char md[SHA256_DIGEST_LENGTH];
  Sha256(data, md);
  OPENSSL_cleanse(data.data(), data.size());
  return std::string(reinterpret_cast<char*>(md), sizeof md);
}

// Answers known and answers being derived on a thread. Never destroyed, so a
// database opened while the process ends still finds them.
struct Answers {
  std::mutex m;
  std::set<std::string> verified;
  std::map<std::string, std::shared_future<bool>> pending;
  int running = 0;  // threads not yet done
  std::condition_variable done;
};
Answers& TheAnswers() {
  static auto* a = new Answers;
  return *a;
}

bool Matches(const std::string& password, const PasswordHash& stored) {
  const std::string derived = Derive(password, stored.salt, stored.iterations);
  return derived.size() == stored.hash.size() &&
         CRYPTO_memcmp(derived.data(), stored.hash.data(), derived.size()) == 0;
}

bool Checkable(const PasswordHash& stored) {
  return !stored.Empty() && stored.iterations > 0 && stored.iterations <= 10000000;
}

// The process does not end under a thread still deriving (the clean-up at
// exit would take what it works with away).
void WaitForChecksAtExit() {
  Answers& a = TheAnswers();
  std::unique_lock<std::mutex> lock(a.m);
  a.done.wait(lock, [&] { return a.running == 0; });
}

void CheckAhead(const std::function<bool(std::string&, PasswordHash&)>& read) {
  Answers& a = TheAnswers();
  std::string password;
  PasswordHash stored;
  const bool readable = read(password, stored);
  if (readable && Checkable(stored)) {
    const std::string key = CacheKey(password, stored);
    std::promise<bool> answer;
    bool mine = false;
    {
      std::lock_guard<std::mutex> lock(a.m);
      if (!a.verified.count(key) && !a.pending.count(key)) {
        a.pending.emplace(key, answer.get_future().share());
        mine = true;
      }
    }
    if (mine) {
      bool ok = false;
      try {
        ok = Matches(password, stored);
      } catch (...) {
      }
      {
        std::lock_guard<std::mutex> lock(a.m);
        if (ok) a.verified.insert(key);
      }
      answer.set_value(ok);
    }
  }
  OPENSSL_cleanse(password.data(), password.size());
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
  if (!Checkable(stored)) return false;
  const std::string key = CacheKey(password, stored);
  Answers& a = TheAnswers();
  std::shared_future<bool> ahead;
  {
    std::lock_guard<std::mutex> lock(a.m);
    if (a.verified.count(key)) return true;
    if (const auto it = a.pending.find(key); it != a.pending.end()) ahead = it->second;
  }
  if (ahead.valid()) {
    const bool ok = ahead.get();
    std::lock_guard<std::mutex> lock(a.m);
    a.pending.erase(key);
    return ok;
  }
  const bool ok = Matches(password, stored);
  if (ok) {
    std::lock_guard<std::mutex> lock(a.m);
    a.verified.insert(key);
  }
  return ok;
}

bool VerifiedBefore(const std::string& password, const PasswordHash& stored) {
  if (!Checkable(stored)) return false;
  const std::string key = CacheKey(password, stored);
  Answers& a = TheAnswers();
  std::lock_guard<std::mutex> lock(a.m);
  return a.verified.count(key) > 0;
}

void VerifyPasswordAhead(std::function<bool(std::string& password, PasswordHash& stored)> read) {
  static std::once_flag atExit;
  std::call_once(atExit, [] { std::atexit(WaitForChecksAtExit); });
  Answers& a = TheAnswers();
  {
    std::lock_guard<std::mutex> lock(a.m);
    ++a.running;
  }
  try {
    std::thread([read = std::move(read)] {
      try {
        CheckAhead(read);
      } catch (...) {
      }
      Answers& a = TheAnswers();
      std::lock_guard<std::mutex> lock(a.m);
      --a.running;
      a.done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the check is done when the file is opened.
    std::lock_guard<std::mutex> lock(a.m);
    --a.running;
  }
}

void ForgetVerifiedPasswords() {
  Answers& a = TheAnswers();
  std::lock_guard<std::mutex> lock(a.m);
  a.verified.clear();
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
