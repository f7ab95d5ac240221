// Salted password hashes (PBKDF2 with SHA-256), as the workgroup file keeps its
// accounts' passwords and a database keeps its own password.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace qxd::jet {

struct PasswordHash {
  std::string salt;  // raw bytes
  std::string hash;  // raw bytes
  int iterations = 0;

  bool Empty() const { return hash.empty(); }
};

// A fresh salt and the hash of password.
PasswordHash HashPassword(const std::string& password);
// Whether password gives the stored hash (compared in constant time). Answers
// are remembered for the life of the process, so a file opened again costs
// nothing more.
bool VerifyPassword(const std::string& password, const PasswordHash& stored);
// Whether VerifyPassword would answer true without deriving anything: the pair
// is remembered as right.
bool VerifiedBefore(const std::string& password, const PasswordHash& stored);

// Starts a check on a thread of its own: read gives the password and the stored
// hash to check (false when there is nothing to check, say the file cannot be
// read). A VerifyPassword of the same pair meanwhile waits for that answer
// instead of deriving it a second time; a different pair is not held up. The
// process waits for running checks when it exits. False when no thread could be
// started.
using PasswordReader = std::function<bool(std::string& password, PasswordHash& stored)>;
bool VerifyPasswordAhead(PasswordReader read);
// Two checks on one thread, their derivations in step (see jet/pbkdf2.h): for
// a process with too few processors for a thread each beside its own work.
bool VerifyPasswordsAheadTogether(PasswordReader first, PasswordReader second);

// A one-way digest of a pair, by which answers are kept.
std::string AnswerKey(const std::string& password, const PasswordHash& stored);
// Waits for every check started ahead to end, then gives each one's pair (by
// its AnswerKey) and answer.
void SettleChecksAhead(const std::function<void(const std::string& key, bool right)>& each);

// Answers from elsewhere: the tool's launcher has start-up's passwords checked
// in a child process while it loads the program. answer(key, size) gives 1
// right, 0 wrong or -1 not known there. A VerifyPassword with no answer of its
// own asks there before it derives.
using AnswerElsewhere = int (*)(const unsigned char* key, std::size_t size);
void AskElsewhereToo(AnswerElsewhere answer);

std::string ToHex(const std::string& bytes);
std::string FromHex(const std::string& hex);

}  // namespace qxd::jet
