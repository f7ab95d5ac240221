#include "jet/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <condition_variable>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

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

// The library's clean-up at exit must not run under a thread still deriving:
// registered after the library's own handler, this one runs first and waits.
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

void VerifyPasswordAhead(std::function<bool(std::string& password, PasswordHash& stored)> read) {
  static std::once_flag atExit;
  std::call_once(atExit, [] {
    OPENSSL_init_crypto(0, nullptr);
    std::atexit(WaitForChecksAtExit);
  });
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
