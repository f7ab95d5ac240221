/*
 * Computes SHA-256 digests, one 64-byte block at a time. Sha256Finish cuts its data into
 * big-endian words, pads the tail and hands each block to Sha256Block, which takes the processor's
 * instructions or the portable rounds by a flag set once at start-up. Both add their result into
 * the same eight-word state, so blocks must come in message order, beginning from Sha256Initial.
 */
#include "jet/sha256.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define QXD_SHA_INSTRUCTIONS 1
#endif

namespace qxd::jet {

namespace {

constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must stay within 1 to 31, as a shift by 32 is undefined; the callers use 2 to 25.
inline std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

std::uint32_t BigEndianWord(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

#ifdef QXD_SHA_INSTRUCTIONS
// The state is kept as the instructions want it (ABEF and CDGH); the four
// message vectors are extended in place, four rounds a step.
__attribute__((target("sha,sse4.1"))) void BlockSha(Sha256State& state, const std::uint32_t w[16]) {
  __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.h));
  __m128i cdgh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.h + 4));
  // From the lowest lane up, the shuffles give b a d c and h g f e; joining their halves gives f e
  // b a and h g d c, the order the round instruction takes.
  tmp = _mm_shuffle_epi32(tmp, 0xB1);
  cdgh = _mm_shuffle_epi32(cdgh, 0x1B);
  __m128i abef = _mm_alignr_epi8(tmp, cdgh, 8);
  cdgh = _mm_blend_epi16(cdgh, tmp, 0xF0);
  const __m128i abefBefore = abef, cdghBefore = cdgh;
  __m128i m[4];
  for (int i = 0; i < 4; ++i) m[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4 * i));
#pragma GCC unroll 16
  for (int step = 0; step < 16; ++step) {
    const __m128i& words = m[step & 3];
    __m128i k = _mm_add_epi32(words, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound + 4 * step)));
    // Each call does two rounds with the low two words of k and returns the new ABEF, while the
    // old ABEF serves as the new CDGH. So the two variables swap roles, and the second call swaps
    // them back.
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k);
    if (step >= 3 && step <= 14) {
      __m128i& next = m[(step + 1) & 3];
      // Adds the words seven places back: step 3 makes words 16 to 19 and needs 9 to 12, which
      // straddle two vectors. Step 14 makes the last four, 60 to 63.
      next = _mm_add_epi32(next, _mm_alignr_epi8(words, m[(step + 3) & 3], 4));
      next = _mm_sha256msg2_epu32(next, words);
    }
    k = _mm_shuffle_epi32(k, 0x0E);
    abef = _mm_sha256rnds2_epu32(abef, cdgh, k);
    // This must follow the extension above, which still reads the same vector unchanged.
    if (step >= 1 && step <= 12) m[(step + 3) & 3] = _mm_sha256msg1_epu32(m[(step + 3) & 3], words);
  }
  abef = _mm_add_epi32(abef, abefBefore);
  cdgh = _mm_add_epi32(cdgh, cdghBefore);
  tmp = _mm_shuffle_epi32(abef, 0x1B);
  cdgh = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state.h), _mm_blend_epi16(tmp, cdgh, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state.h + 4), _mm_alignr_epi8(cdgh, tmp, 8));
}

// SSSE3 is checked as well because the byte alignment in BlockSha needs it. The leaf 1 flags are
// saved first, since the second query overwrites c.
bool HasShaInstructions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  const bool sse41 = (c & bit_SSE4_1) != 0, ssse3 = (c & bit_SSSE3) != 0;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  return sse41 && ssse3 && (b & bit_SHA) != 0;
}

// Until this is initialized it reads as false, so a hash made by another file's static initializer
// takes the portable path, with the same digest.
const bool kUseSha = HasShaInstructions();
#endif

}  // namespace

namespace detail {

void Sha256BlockPortable(Sha256State& state, const std::uint32_t in[16]) {
  std::uint32_t w[64];
  std::memcpy(w, in, 16 * sizeof(std::uint32_t));
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    // Unsigned sums wrap modulo 2^32, as the algorithm requires.
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = state.h[0], b = state.h[1], c = state.h[2], d = state.h[3];
  std::uint32_t e = state.h[4], f = state.h[5], g = state.h[6], h = state.h[7];
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  state.h[0] += a;
  state.h[1] += b;
  state.h[2] += c;
  state.h[3] += d;
  state.h[4] += e;
  state.h[5] += f;
  state.h[6] += g;
  state.h[7] += h;
}

bool Sha256UsesShaInstructions() {
#ifdef QXD_SHA_INSTRUCTIONS
  return kUseSha;
#else
  return false;
#endif
}

}  // namespace detail

Sha256State Sha256Initial() {
  return {{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19}};
}

void Sha256Block(Sha256State& state, const std::uint32_t w[16]) {
#ifdef QXD_SHA_INSTRUCTIONS
  if (kUseSha) return BlockSha(state, w);
#endif
  detail::Sha256BlockPortable(state, w);
}

void Sha256Finish(Sha256State& state, const unsigned char* data, std::size_t size, std::uint64_t before) {
  std::uint32_t w[16];
  // Taken before the loop shrinks size; the padding must give the length of the whole message,
  // earlier blocks included.
  const std::uint64_t bits = (before + size) * 8;
  for (; size >= 64; data += 64, size -= 64) {
    for (int i = 0; i < 16; ++i) w[i] = BigEndianWord(data + 4 * i);
    Sha256Block(state, w);
  }
  unsigned char last[128] = {};
  std::memcpy(last, data, size);
  last[size] = 0x80;
  // The 0x80 byte and the eight length bytes need 9 bytes: a tail of 55 fits one block, while 56
  // needs a second.
  const std::size_t blocks = size + 9 <= 64 ? 1 : 2;
  for (int i = 0; i < 8; ++i) last[64 * blocks - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
  for (std::size_t b = 0; b < blocks; ++b) {
    for (int i = 0; i < 16; ++i) w[i] = BigEndianWord(last + 64 * b + 4 * i);
    Sha256Block(state, w);
  }
  // The message may be a password.
  explicit_bzero(last, sizeof last);
  // w still holds the words of the last block, which are message bytes too.
  explicit_bzero(w, sizeof w);
}

std::string Sha256(const std::string& data) {
  Sha256State state = Sha256Initial();
  Sha256Finish(state, reinterpret_cast<const unsigned char*>(data.data()), data.size(), 0);
  unsigned char out[32];
  Sha256Bytes(state, out);
  return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

void Sha256Bytes(const Sha256State& state, unsigned char out[32]) {
  // The highest byte goes first, whatever the processor's byte order: 0x6a09e667 is written as 6a
  // 09 e6 67.
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 4; ++k) out[4 * i + k] = static_cast<unsigned char>(state.h[i] >> (24 - 8 * k));
}

}  // namespace qxd::jet
