// The bursts' generator must hand out std::mt19937's numbers: the particles
// land where they did before, in every picture.
#include <gtest/gtest.h>

#include <random>

#include "engine/render/burst_random.hpp"

using engine::BurstRandom;

TEST(BurstRandom, DrawsTheSameNumbersAsTheStandardTwister) {
  // 1,400 draws cross the 624-word block twice; the seeds include 0's
  // neighbour, small, and top-bit values.
  for (std::uint32_t seed : {1u, 2u, 42u, 5489u, 0x80000000u, 0xffffffffu}) {
    std::mt19937 standard(seed);
    BurstRandom ours(seed);
    for (int i = 0; i < 1400; ++i) ASSERT_EQ(ours(), standard()) << "seed " << seed << ", draw " << i;
  }
}

TEST(BurstRandom, UnitFloatsAreTheStandardDistributions) {
  std::mt19937 standard(7u);
  BurstRandom ours(7u);
  std::uniform_real_distribution<float> u01(0.0f, 1.0f);
  for (int i = 0; i < 700; ++i) ASSERT_EQ(ours.unit(), u01(standard)) << "draw " << i;
}

// Words next to the top, where the float rounds up to 2^32, and at the
// bottom: each must give what the distribution gives for it.
struct OneWord {
  using result_type = std::uint32_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return 0xffffffffu; }
  result_type word;
  result_type operator()() { return word; }
};

TEST(BurstRandom, UnitMatchesTheDistributionAtTheEnds) {
  for (std::uint32_t word : {0u, 1u, 0xffffff7fu, 0xffffff80u, 0xffffffffu}) {
    OneWord source{word};
    std::uniform_real_distribution<float> u01(0.0f, 1.0f);
    EXPECT_EQ(BurstRandom::to_unit(word), u01(source)) << std::hex << word;
    EXPECT_LT(BurstRandom::to_unit(word), 1.0f);
  }
}
