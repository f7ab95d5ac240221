#include "jet/pbkdf2.h"

#include <cstring>

#include "jet/sha256.h"

namespace qxd::jet {

namespace {

constexpr int kHashBytes = 32;
constexpr int kBlockBytes = 64;

// One derivation: the prepared HMAC states, the last HMAC (u) and the running
// exclusive or of them all (t). The iterations are the cost that protects a
// short password, so each one is just the two block functions on the prepared
// states, the digests passed on as words.
class Chain {
 public:
  Chain(const std::string& password, const std::string& salt, int iterations) : left_(iterations - 1) {
    unsigned char key[kBlockBytes] = {};
    if (password.size() > kBlockBytes) {
      const std::string digest = Sha256(password);
      std::memcpy(key, digest.data(), digest.size());
    } else {
      std::memcpy(key, password.data(), password.size());
    }
    inner_ = Sha256Initial();
    outer_ = Sha256Initial();
    for (int i = 0; i < 16; ++i) {
      const std::uint32_t word = std::uint32_t{key[4 * i]} << 24 | std::uint32_t{key[4 * i + 1]} << 16 |
                                 std::uint32_t{key[4 * i + 2]} << 8 | std::uint32_t{key[4 * i + 3]};
      w_[i] = word ^ 0x36363636u;
    }
    Sha256Block(inner_, w_);
    for (int i = 0; i < 16; ++i) w_[i] ^= 0x36363636u ^ 0x5c5c5c5cu;
    Sha256Block(outer_, w_);

    std::string first = salt + std::string("\0\0\0\1", 4);  // the salt and the block's index
    u_ = inner_;
    Sha256Finish(u_, reinterpret_cast<const unsigned char*>(first.data()), first.size(), kBlockBytes);
    unsigned char digest[kHashBytes];
    Sha256Bytes(u_, digest);
    u_ = outer_;
    Sha256Finish(u_, digest, sizeof digest, kBlockBytes);
    t_ = u_;
    // Each further HMAC hashes 32 bytes after the 64-byte pad: one padded block each.
    std::memset(w_, 0, sizeof w_);
    w_[8] = 0x80000000u;
    w_[15] = (kBlockBytes + kHashBytes) * 8;
    explicit_bzero(key, sizeof key);
    explicit_bzero(digest, sizeof digest);
    explicit_bzero(first.data(), first.size());
  }
  ~Chain() {
    explicit_bzero(w_, sizeof w_);
    explicit_bzero(&inner_, sizeof inner_);
    explicit_bzero(&outer_, sizeof outer_);
    explicit_bzero(&u_, sizeof u_);
    explicit_bzero(&t_, sizeof t_);
  }
  Chain(const Chain&) = delete;
  Chain& operator=(const Chain&) = delete;

  bool Done() const { return left_ <= 0; }
  // One iteration is the inner HMAC block, then the outer one on its digest;
  // two chains in step interleave the halves, so each block has the other
  // chain's beside it.
  void Inner() {
    std::memcpy(w_, u_.h, sizeof u_.h);
    Sha256State c = inner_;
    Sha256Block(c, w_);
    std::memcpy(w_, c.h, sizeof c.h);
  }
  void Outer() {
    u_ = outer_;
    Sha256Block(u_, w_);
    for (int k = 0; k < 8; ++k) t_.h[k] ^= u_.h[k];
    --left_;
  }
  void Step() {
    Inner();
    Outer();
  }
  std::string Result() const {
    unsigned char out[kHashBytes];
    Sha256Bytes(t_, out);
    std::string derived(reinterpret_cast<const char*>(out), sizeof out);
    explicit_bzero(out, sizeof out);
    return derived;
  }

 private:
  int left_;
  std::uint32_t w_[16];
  Sha256State inner_, outer_, u_, t_;
};

}  // namespace

std::string DerivePbkdf2(const std::string& password, const std::string& salt, int iterations) {
  Chain chain(password, salt, iterations);
  while (!chain.Done()) chain.Step();
  return chain.Result();
}

void DerivePbkdf2Together(Pbkdf2Job& first, Pbkdf2Job& second) {
  Chain a(first.password, first.salt, first.iterations), b(second.password, second.salt, second.iterations);
  while (!a.Done() && !b.Done()) {
    a.Inner();
    b.Inner();
    a.Outer();
    b.Outer();
  }
  while (!a.Done()) a.Step();
  while (!b.Done()) b.Step();
  first.derived = a.Result();
  second.derived = b.Result();
}

}  // namespace qxd::jet
