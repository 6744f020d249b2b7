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

TEST(BurstRandom, GivesTheSameFloatsThroughADistribution) {
  std::mt19937 standard(7u);
  BurstRandom ours(7u);
  std::uniform_real_distribution<float> a(0.0f, 1.0f), b(0.0f, 1.0f);
  for (int i = 0; i < 700; ++i) ASSERT_EQ(a(ours), b(standard)) << "draw " << i;
}
