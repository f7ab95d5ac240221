// SHA-256 for the password hashes: the block function on message words, as a
// PBKDF2 loop feeds it digests directly, and the digest of a whole string.
// The processor's SHA instructions are used where it has them.
#pragma once

#include <cstdint>
#include <string>

namespace qxd::jet {

struct Sha256State {
  std::uint32_t h[8];
};

// The state before any block.
Sha256State Sha256Initial();
// One compression of the 64-byte block whose big-endian words are w.
void Sha256Block(Sha256State& state, const std::uint32_t w[16]);
// Hashes data after `before` bytes already compressed into state (a multiple
// of 64) and pads the message: state then holds the digest.
void Sha256Finish(Sha256State& state, const unsigned char* data, std::size_t size, std::uint64_t before);
// The 32-byte digest of data.
std::string Sha256(const std::string& data);
// The digest's bytes of a state.
void Sha256Bytes(const Sha256State& state, unsigned char out[32]);

namespace detail {
// The block function without the processor's SHA instructions, and whether
// they are used (for tests that compare the two).
void Sha256BlockPortable(Sha256State& state, const std::uint32_t w[16]);
bool Sha256UsesShaInstructions();
}  // namespace detail

}  // namespace qxd::jet
