// PBKDF2 with HMAC-SHA-256 for one 32-byte block, the form the password hashes
// take. Two derivations can run together on one thread: their chains are
// independent, so the processor overlaps them and both take little more than
// the time of one.
#pragma once

#include <string>

namespace qxd::jet {

std::string DerivePbkdf2(const std::string& password, const std::string& salt, int iterations);

struct Pbkdf2Job {
  std::string password, salt;
  int iterations = 0;
  std::string derived;  // set by DerivePbkdf2Together
};
// Derives both jobs, the two chains in step while both have iterations left.
void DerivePbkdf2Together(Pbkdf2Job& first, Pbkdf2Job& second);

}  // namespace qxd::jet
