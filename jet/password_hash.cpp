/*
 * Derives and checks salted PBKDF2 password hashes, and keeps one process-wide record of answers
 * so that a costly derivation need not be repeated for a pair found right. Checks started ahead
 * register a shared future under the pair's digest before they derive, and VerifyPassword looks
 * for a remembered answer, then for such a future, then asks elsewhere, and derives only as the
 * last resort. One mutex guards the record, and it is not held while a password is derived or an
 * answer awaited.
 */
#include "jet/password_hash.h"

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "jet/pbkdf2.h"
#include "jet/sha256.h"
#include "platform/thread_start.h"

namespace qxd::jet {

namespace {

// Used only for new hashes: each hash carries its own count, so changing this leaves stored
// passwords checkable.
constexpr int kIterations = 100000;
constexpr int kSaltBytes = 16;

// Compares in a time that does not depend on where the two differ.
bool SameBytes(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Answers known and answers being derived on a thread. Never destroyed, so a
// database opened while the process ends still finds them.
struct Answers {
  // Guards verified, pending and running.
  std::mutex m;
  // Digests of pairs found right; wrong answers are not kept here.
  std::set<std::string> verified;
  // An entry outlives its thread: it stays until a VerifyPassword of the pair collects it.
  std::map<std::string, std::shared_future<bool>> pending;
  int running = 0;  // threads not yet done
  std::condition_variable done;
};
Answers& TheAnswers() {
  static auto* a = new Answers;
  return *a;
}

// Null while there is nobody to ask.
std::atomic<AnswerElsewhere> elsewhere{nullptr};

bool Matches(const std::string& password, const PasswordHash& stored) {
  return SameBytes(DerivePbkdf2(password, stored.salt, stored.iterations), stored.hash);
}

// The count is read from a file, so it is bounded: a damaged value could otherwise keep a check
// deriving for a very long time.
bool Checkable(const PasswordHash& stored) {
  return !stored.Empty() && stored.iterations > 0 && stored.iterations <= 10000000;
}

// The process does not end under a thread still deriving (the clean-up at
// exit would take what it works with away).
void WaitForRunningChecks() {
  Answers& a = TheAnswers();
  std::unique_lock<std::mutex> lock(a.m);
  a.done.wait(lock, [&] { return a.running == 0; });
}

// A check to be made ahead: what read gave, and the answer to give.
struct Claim {
  std::string password;
  PasswordHash stored;
  std::string key;
  // If the claim goes away without an answer, waiters get a future_error, which VerifyPassword
  // takes as a cue to derive for itself.
  std::promise<bool> answer;
  bool mine = false;  // this check derives it: no answer known or on its way
  ~Claim() { explicit_bzero(password.data(), password.size()); }
};

// Publishes the pair in pending before any derivation starts, so that a VerifyPassword arriving
// meanwhile finds it and waits. A reader that throws counts as having nothing to check, and mine
// stays false.
void Take(const PasswordReader& read, Claim& claim) {
  Answers& a = TheAnswers();
  bool readable = false;
  try {
    readable = read(claim.password, claim.stored);
  } catch (...) {
  }
  if (!readable || !Checkable(claim.stored)) return;
  claim.key = AnswerKey(claim.password, claim.stored);
  std::lock_guard<std::mutex> lock(a.m);
  if (!a.verified.count(claim.key) && !a.pending.count(claim.key)) {
    a.pending.emplace(claim.key, claim.answer.get_future().share());
    claim.mine = true;
  }
}

void Answer(Claim& claim, bool ok) {
  Answers& a = TheAnswers();
  {
    std::lock_guard<std::mutex> lock(a.m);
    // Remembered before the promise is set: a waiter removes the pending entry once it wakes, and
    // a later caller must then find the right answer here.
    if (ok) a.verified.insert(claim.key);
  }
  claim.answer.set_value(ok);
}

void DeriveAndAnswer(Claim& claim) {
  bool ok = false;
  try {
    ok = Matches(claim.password, claim.stored);
  } catch (...) {
  }
  Answer(claim, ok);
}

void CheckAhead(const PasswordReader& read) {
  Claim claim;
  Take(read, claim);
  if (claim.mine) DeriveAndAnswer(claim);
}

// When both readers give the same pair, the second Take finds the first one's pending entry, so
// only one is mine and it is derived once.
void CheckAheadTogether(const PasswordReader& first, const PasswordReader& second) {
  Claim one, two;
  Take(first, one);
  Take(second, two);
  // Only the two of them to derive make a pair; one alone is derived alone.
  if (one.mine && two.mine) {
    Pbkdf2Job a{one.password, one.stored.salt, one.stored.iterations, {}};
    Pbkdf2Job b{two.password, two.stored.salt, two.stored.iterations, {}};
    bool ok = false;
    try {
      DerivePbkdf2Together(a, b);
      ok = true;
    } catch (...) {
    }
    Answer(one, ok && SameBytes(a.derived, one.stored.hash));
    Answer(two, ok && SameBytes(b.derived, two.stored.hash));
    // The claims' destructors clear only the claims' own strings, so the jobs' are cleared here.
    for (Pbkdf2Job* job : {&a, &b}) {
      explicit_bzero(job->password.data(), job->password.size());
      explicit_bzero(job->derived.data(), job->derived.size());
    }
    return;
  }
  for (Claim* claim : {&one, &two})
    if (claim->mine) DeriveAndAnswer(*claim);
}

// Runs work on a thread of its own, counted while it runs.
bool StartCheckThread(std::function<void()> work) {
  static std::once_flag atExit;
  std::call_once(atExit, [] { std::atexit(WaitForRunningChecks); });
  Answers& a = TheAnswers();
  {
    std::lock_guard<std::mutex> lock(a.m);
    // Counted before the thread starts; counted inside it, an exit in between would see zero and
    // not wait.
    ++a.running;
  }
  const bool started = StartThreadBeside([work = std::move(work)] {
    try {
      work();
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

}  // namespace

PasswordHash HashPassword(const std::string& password) {
  PasswordHash h;
  h.salt.assign(kSaltBytes, '\0');
  // getrandom may give fewer bytes than asked or be interrupted by a signal, so it is called until
  // the salt is full; any other error throws.
  for (std::size_t got = 0; got < h.salt.size();) {
    const ssize_t n = getrandom(h.salt.data() + got, h.salt.size() - got, 0);
    if (n < 0 && errno != EINTR) throw std::runtime_error("no random bytes");
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  h.iterations = kIterations;
  h.hash = DerivePbkdf2(password, h.salt, h.iterations);
  return h;
}

bool VerifyPassword(const std::string& password, const PasswordHash& stored) {
  if (!Checkable(stored)) return false;
  const std::string key = AnswerKey(password, stored);
  Answers& a = TheAnswers();
  std::shared_future<bool> ahead;
  {
    std::lock_guard<std::mutex> lock(a.m);
    if (a.verified.count(key)) return true;
    // The future is copied so that the wait happens outside the lock, which Answer needs in order
    // to finish.
    if (const auto it = a.pending.find(key); it != a.pending.end()) ahead = it->second;
  }
  bool answered = false, ok = false;
  if (ahead.valid()) {
    try {
      ok = ahead.get();
      answered = true;
    } catch (const std::future_error&) {
      // A check ahead that ended without its answer: derived here instead.
    }
    std::lock_guard<std::mutex> lock(a.m);
    a.pending.erase(key);
  }
  if (answered) return ok;
  // Skipped when a check ahead broke off: that pair is derived here. An answer of -1 also falls
  // through to the derivation.
  if (const AnswerElsewhere there = elsewhere.load(); there && !ahead.valid()) {
    const int answer = there(reinterpret_cast<const unsigned char*>(key.data()), key.size());
    if (answer >= 0) {
      if (answer == 1) {
        std::lock_guard<std::mutex> lock(a.m);
        a.verified.insert(key);
      }
      return answer == 1;
    }
  }
  ok = Matches(password, stored);
  if (ok) {
    std::lock_guard<std::mutex> lock(a.m);
    a.verified.insert(key);
  }
  return ok;
}

// False means only that no right answer is remembered, not that the password is wrong.
bool VerifiedBefore(const std::string& password, const PasswordHash& stored) {
  if (!Checkable(stored)) return false;
  const std::string key = AnswerKey(password, stored);
  Answers& a = TheAnswers();
  std::lock_guard<std::mutex> lock(a.m);
  return a.verified.count(key) > 0;
}

std::string AnswerKey(const std::string& password, const PasswordHash& stored) {
  // Salt, hash and count are part of the key, so an answer remembered for an old hash does not
  // carry over when a new one is stored. The buffer holds the password in clear and is wiped after
  // hashing.
  std::string data = stored.salt + '\0' + stored.hash + '\0' + std::to_string(stored.iterations) + '\0' + password;
  std::string key = Sha256(data);
  explicit_bzero(data.data(), data.size());
  return key;
}

void AskElsewhereToo(AnswerElsewhere answer) {
  elsewhere.store(answer);
}

void SettleChecksAhead(const std::function<void(const std::string& key, bool right)>& each) {
  WaitForRunningChecks();
  std::vector<std::pair<std::string, std::shared_future<bool>>> checked;
  {
    Answers& a = TheAnswers();
    std::lock_guard<std::mutex> lock(a.m);
    // Copied so that each runs without the lock and may itself call functions that take it.
    checked.assign(a.pending.begin(), a.pending.end());
  }
  for (const auto& [key, answer] : checked) {
    try {
      each(key, answer.get());
    } catch (const std::future_error&) {
    }
  }
}

// The reader may run after this call has returned, so it must own what it uses.
bool VerifyPasswordAhead(PasswordReader read) {
  return StartCheckThread([read = std::move(read)] { CheckAhead(read); });
}

bool VerifyPasswordsAheadTogether(PasswordReader first, PasswordReader second) {
  return StartCheckThread(
      [first = std::move(first), second = std::move(second)] { CheckAheadTogether(first, second); });
}

std::string ToHex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // Unsigned, since a negative char would index before digits. Byte 175 gives 10 and 15, so "af".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// "4a" gives 4 * 16 + 10 = 74. An odd length or any other character gives an empty string, never a
// partial result; an empty hash is then refused by Checkable.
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
