#include "jet/password_hash.h"

#include <sys/random.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

#include "jet/sha256.h"
#include "platform/thread_start.h"

namespace qxd::jet {

namespace {

constexpr int kIterations = 100000;
constexpr int kHashBytes = 32;
constexpr int kSaltBytes = 16;
constexpr int kBlockBytes = 64;

// PBKDF2 with HMAC-SHA-256 for one block of output. The iterations are the
// cost that protects a short password, so each one is just the two block
// functions on the prepared HMAC states, the digests passed on as words.
std::string Derive(const std::string& password, const std::string& salt, int iterations) {
  unsigned char key[kBlockBytes] = {};
  if (password.size() > kBlockBytes) {
    const std::string digest = Sha256(password);
    std::memcpy(key, digest.data(), digest.size());
  } else {
    std::memcpy(key, password.data(), password.size());
  }
  std::uint32_t w[16];
  Sha256State inner = Sha256Initial(), outer = Sha256Initial();
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t word = std::uint32_t{key[4 * i]} << 24 | std::uint32_t{key[4 * i + 1]} << 16 |
                               std::uint32_t{key[4 * i + 2]} << 8 | std::uint32_t{key[4 * i + 3]};
    w[i] = word ^ 0x36363636u;
  }
  Sha256Block(inner, w);
  for (int i = 0; i < 16; ++i) w[i] ^= 0x36363636u ^ 0x5c5c5c5cu;
  Sha256Block(outer, w);

  std::string first = salt + std::string("\0\0\0\1", 4);  // the salt and the block's index
  Sha256State u = inner;
  Sha256Finish(u, reinterpret_cast<const unsigned char*>(first.data()), first.size(), kBlockBytes);
  unsigned char digest[kHashBytes];
  Sha256Bytes(u, digest);
  u = outer;
  Sha256Finish(u, digest, sizeof digest, kBlockBytes);
  Sha256State t = u;
  // Each further HMAC hashes 32 bytes after the 64-byte pad: one padded block each.
  std::memset(w, 0, sizeof w);
  w[8] = 0x80000000u;
  w[15] = (kBlockBytes + kHashBytes) * 8;
  for (int i = 1; i < iterations; ++i) {
    std::memcpy(w, u.h, sizeof u.h);
    Sha256State c = inner;
    Sha256Block(c, w);
    std::memcpy(w, c.h, sizeof c.h);
    u = outer;
    Sha256Block(u, w);
    for (int k = 0; k < 8; ++k) t.h[k] ^= u.h[k];
  }
  unsigned char out[kHashBytes];
  Sha256Bytes(t, out);
  std::string derived(reinterpret_cast<const char*>(out), sizeof out);
  explicit_bzero(key, sizeof key);
  explicit_bzero(w, sizeof w);
  explicit_bzero(&inner, sizeof inner);
  explicit_bzero(&outer, sizeof outer);
  explicit_bzero(&u, sizeof u);
  explicit_bzero(&t, sizeof t);
  explicit_bzero(digest, sizeof digest);
  explicit_bzero(out, sizeof out);
  explicit_bzero(first.data(), first.size());
  return derived;
}

// Compares in a time that does not depend on where the two differ.
bool SameBytes(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// A one-way digest of a verified combination, for the cache of answers.
std::string CacheKey(const std::string& password, const PasswordHash& stored) {
  std::string data = stored.salt + '\0' + stored.hash + '\0' + std::to_string(stored.iterations) + '\0' + password;
  std::string key = Sha256(data);
  explicit_bzero(data.data(), data.size());
  return key;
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
  return SameBytes(Derive(password, stored.salt, stored.iterations), stored.hash);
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
  explicit_bzero(password.data(), password.size());
}

}  // namespace


PasswordHash HashPassword(const std::string& password) {
  PasswordHash h;
  h.salt.assign(kSaltBytes, '\0');
  for (std::size_t got = 0; got < h.salt.size();) {
    const ssize_t n = getrandom(h.salt.data() + got, h.salt.size() - got, 0);
    if (n < 0 && errno != EINTR) throw std::runtime_error("no random bytes");
    if (n > 0) got += static_cast<std::size_t>(n);
  }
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

bool VerifyPasswordAhead(std::function<bool(std::string& password, PasswordHash& stored)> read) {
  static std::once_flag atExit;
  std::call_once(atExit, [] { std::atexit(WaitForChecksAtExit); });
  Answers& a = TheAnswers();
  {
    std::lock_guard<std::mutex> lock(a.m);
    ++a.running;
  }
  const bool started = StartThreadBeside([read = std::move(read)] {
    try {
      CheckAhead(read);
    } catch (...) {
    }
    Answers& a = TheAnswers();
    std::lock_guard<std::mutex> lock(a.m);
    --a.running;
    a.done.notify_all();
  });
  if (!started) {
    // No thread to be had: the check is done when the file is opened.
    std::lock_guard<std::mutex> lock(a.m);
    --a.running;
  }
  return started;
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
