#pragma once
// The numbers a particle burst draws: exactly std::mt19937's sequence for the
// same seed, but a burst draws a few dozen of them, so the state is seeded and
// stirred one word at a time as words are needed instead of 624 at once.
#include <cstdint>
#include <limits>

namespace engine {

class BurstRandom {
 public:
  using result_type = std::uint32_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }

  explicit BurstRandom(result_type seed) {
    words_[0] = seed;
    seeded_ = 1;
  }

  // What std::uniform_real_distribution<float>(0, 1) makes of the next number
  // (one 32-bit word scaled by 2^-32, kept below 1), without its long-double
  // set-up on every call.
  float unit() { return to_unit((*this)()); }
  // Words from 0xffffff80 up round to 2^32 as floats: they give the largest float below 1.
  static float to_unit(result_type word) {
    const float r = static_cast<float>(word) * 0x1p-32f;
    return r < 1.0f ? r : 0x1.fffffep-1f;
  }

  result_type operator()() {
    if (next_ == N) next_ = 0;
    // A word is stirred from itself, the next word and the word M ahead, in
    // the same order as the whole-block stir, so every value matches.
    seed_up_to(next_ + M < N ? next_ + M : N - 1);
    const int k = next_;
    const std::uint32_t y = (words_[k] & UPPER) | (words_[(k + 1) % N] & LOWER);
    words_[k] = words_[(k + M) % N] ^ (y >> 1) ^ ((y & 1u) ? MATRIX : 0u);
    ++next_;
    std::uint32_t z = words_[k];
    z ^= z >> 11;
    z ^= (z << 7) & 0x9d2c5680u;
    z ^= (z << 15) & 0xefc60000u;
    z ^= z >> 18;
    return z;
  }

 private:
  static constexpr int N = 624;
  static constexpr int M = 397;
  static constexpr std::uint32_t MATRIX = 0x9908b0dfu;
  static constexpr std::uint32_t UPPER = 0x80000000u;
  static constexpr std::uint32_t LOWER = 0x7fffffffu;

  void seed_up_to(int last) {
    for (; seeded_ <= last; ++seeded_) {
      const std::uint32_t prev = words_[seeded_ - 1];
      words_[seeded_] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<std::uint32_t>(seeded_);
    }
  }

  std::uint32_t words_[N];
  int seeded_ = 0;  // words [0, seeded_) hold their seeded values (or stirred ones)
  int next_ = 0;    // the next word to stir and hand out
};

}  // namespace engine
