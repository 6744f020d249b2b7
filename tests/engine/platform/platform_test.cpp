/*
 * Pins down the engine's platform services: seeded random numbers, a clock that can be moved by
 * hand, platform and build flags, and screen information. Random and RealClock are tested mostly
 * as local objects. The ticks_* clock, the flag overrides and screen_info are shared by the whole
 * process, so the tests that change them switch them back before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>

#include "engine/core/platform.hpp"

using namespace engine;

TEST(Random, ASeedGivesTheSameNumbersEverywhere) {
  // The standard fixes mt19937_64's 10000th output for its default seed.
  Random r;
  r.seed(5489);
  // Throws away 9999 outputs so that the next one is the 10000th.
  for (int i = 0; i < 9999; ++i) r.next_u64();
  EXPECT_EQ(r.next_u64(), 9981545732273789042ull);

  // Our own mappings are fixed too, so a recorded seed replays on any library.
  r.seed(12345);
  EXPECT_EQ(r.last_seed(), 12345u);
  // From here to the shuffle, each expected value depends on the draws before it: adding, removing
  // or reordering a call shifts the ones that follow.
  EXPECT_EQ(r.next_u64(), 6597103971274460346ull);
  EXPECT_EQ(r.randi(), 1719887944u);
  EXPECT_DOUBLE_EQ(r.randf(), 0.68938331700276845);
  EXPECT_EQ(r.randi_range(1, 6), 1);
  EXPECT_EQ(r.randi_range(-100, 100), -74);
  EXPECT_EQ(r.randi_range(0, 1000000007), 902975333);
  EXPECT_DOUBLE_EQ(r.randf_range(0.15, 0.45), 0.15859880977655547);
  std::vector<int> v{1, 2, 3, 4, 5, 6, 7, 8};
  r.shuffle(v);
  EXPECT_EQ(v, (std::vector<int>{7, 6, 3, 1, 2, 4, 8, 5}));
}

TEST(Random, RangesHoldTheirBounds) {
  Random r;
  // With a fixed seed the counts below are the same on every run, so the checks on spread cannot
  // fail by chance.
  r.seed(7);
  struct Case {
    std::int64_t from, to;
  };
  // The bounds may come in either order, and equal bounds leave one possible value.
  const Case cases[] = {{1, 3}, {3, 1}, {-2, 2}, {5, 5}, {0, 1}};
  for (const auto& c : cases) {
    std::int64_t lo = std::min(c.from, c.to), hi = std::max(c.from, c.to);
    // One counter per value, both ends included: -2..2 has 5, and -2 itself lands in counter 0.
    std::vector<int> seen(static_cast<std::size_t>(hi - lo + 1), 0);
    for (int i = 0; i < 2000; ++i) {
      std::int64_t x = r.randi_range(c.from, c.to);
      ASSERT_GE(x, lo);
      ASSERT_LE(x, hi);
      ++seen[static_cast<std::size_t>(x - lo)];
    }
    // Each value must come up more than half as often as an even share: for five values, more than
    // 2000 / 5 / 2 = 200 times.
    for (int count : seen) EXPECT_GT(count, 2000 / static_cast<int>(seen.size()) / 2) << c.from << ".." << c.to;
  }
  // The widest range neither hangs nor overflows.
  const auto min = std::numeric_limits<std::int64_t>::min(), max = std::numeric_limits<std::int64_t>::max();
  // This range holds 2^64 values, one more than 64 bits can count, so a width computed as to -
  // from + 1 would wrap to 0.
  for (int i = 0; i < 100; ++i) r.randi_range(min, max);
  for (int i = 0; i < 1000; ++i) {
    double f = r.randf();
    ASSERT_GE(f, 0.0);
    ASSERT_LT(f, 1.0);
    double g = r.randf_range(-0.9, 0.9);
    ASSERT_GE(g, -0.9);
    ASSERT_LT(g, 0.9);
  }
  // Index 0 comes back even for a size of 0, where no element exists, so callers must check for
  // emptiness themselves; pick reports it with a null pointer.
  EXPECT_EQ(r.index(0), 0u);
  std::vector<int> none;
  EXPECT_EQ(r.pick(none), nullptr);
  const std::vector<int> keys{10, 20, 30};
  std::vector<int> picked;
  for (int i = 0; i < 100; ++i) picked.push_back(*r.pick(keys));
  for (int k : keys) EXPECT_NE(std::find(picked.begin(), picked.end(), k), picked.end());
  std::vector<int> deck(52);
  std::iota(deck.begin(), deck.end(), 0);
  r.shuffle(deck);
  std::vector<int> sorted = deck;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_NE(deck, sorted);
  EXPECT_EQ(sorted[51], 51);
}

TEST(Random, RandomizeReseedsFromTheClockUnlessASeedIsPinned) {
  Random r;
  r.randomize();
  std::uint64_t first = r.last_seed();
  r.randomize();
  EXPECT_NE(r.last_seed(), first);

  r.pin_seed(99);
  r.randomize();
  std::uint64_t a = r.next_u64();
  // Moves the generator on, so the match below holds only if randomize really starts the pinned
  // sequence again.
  r.next_u64();
  r.randomize();  // a screen reseeding: the pinned run starts over
  EXPECT_EQ(r.next_u64(), a);
  EXPECT_EQ(r.last_seed(), 99u);
  r.pin_seed(std::nullopt);
  r.randomize();
  EXPECT_NE(r.last_seed(), 99u);
  EXPECT_EQ(&rng(), &rng());
}

TEST(RealClock, ManualModeMovesOnlyWhenAdvancedAndNeverGoesBack) {
  RealClock clock;
  clock.set_manual(true);
  const std::uint64_t t0 = clock.now_usec();
  EXPECT_EQ(clock.now_usec(), t0);
  clock.advance_usec(16667);
  EXPECT_EQ(clock.now_usec(), t0 + 16667);
  clock.set_manual(false);
  // Going back to real time must not lose the 16667 us added by hand.
  EXPECT_GE(clock.now_usec(), t0 + 16667);
  clock.advance_usec(1000000);  // ignored while real
  // Had the advance counted, the reading would be at least t0 + 1016667.
  EXPECT_LT(clock.now_usec(), t0 + 1000000);
  clock.set_manual(true);
  const std::uint64_t t1 = clock.now_usec();
  EXPECT_GE(t1, t0 + 16667);
  clock.set_manual(true);  // switching to the same mode changes nothing
  EXPECT_EQ(clock.now_usec(), t1);

  // The shared clock behind ticks_*.
  set_manual_real_clock(true);
  const std::uint64_t us = ticks_usec();
  advance_manual_real_clock_usec(1500);
  EXPECT_EQ(ticks_usec(), us + 1500);
  // Milliseconds are the same count cut down, not rounded: 2499 us reads as 2 ms.
  EXPECT_EQ(ticks_msec(), (us + 1500) / 1000);
  set_manual_real_clock(false);
}

TEST(Platform, FlagsCanBeForcedAndRestored) {
  const bool mobile = is_mobile_platform(), debug = is_debug_build();
#if defined(__ANDROID__)
  // Android compilers define __linux__ as well, so this branch has to be tried first.
  EXPECT_TRUE(mobile);
#elif defined(__linux__)
  EXPECT_FALSE(mobile);
#endif
#ifdef NDEBUG
  EXPECT_FALSE(debug);
#else
  EXPECT_TRUE(debug);
#endif
  // Forcing the opposite of the real values makes the override visible on any platform and in
  // either build.
  set_mobile_platform_override(!mobile);
  set_debug_build_override(!debug);
  EXPECT_EQ(is_mobile_platform(), !mobile);
  EXPECT_EQ(is_debug_build(), !debug);
  set_mobile_platform_override(std::nullopt);
  set_debug_build_override(std::nullopt);
  EXPECT_EQ(is_mobile_platform(), mobile);
  EXPECT_EQ(is_debug_build(), debug);
}

TEST(ScreenInfo, HeadlessStandInUntilTheWindowLayerInstallsItsOwn) {
  EXPECT_EQ(screen_info().window_size(), Vec2(1280, 720));
  EXPECT_EQ(screen_info().usable_screen_rect(), Rect2(0, 0, 1920, 1080));
  Rect2 usable = screen_info().usable_screen_rect();
  EXPECT_EQ(screen_info().window_position(), usable.position + (usable.size - screen_info().window_size()) / 2.0f);

  struct Fixed : ScreenInfo {
    Vec2 size{720, 1280};
    Vec2 window_size() const override { return size; }
    Vec2 window_position() const override { return {5, 6}; }
    void set_window_size(Vec2 s) override { size = s; }
    void set_window_position(Vec2) override {}
    Rect2 usable_screen_rect() const override { return {0, 24, 2560, 1416}; }
  };
  // The unique_ptr hands ownership over, and screen_info() answers from this object until the next
  // set_screen_info.
  set_screen_info(std::make_unique<Fixed>());
  EXPECT_EQ(screen_info().window_size(), Vec2(720, 1280));
  screen_info().set_window_size({1280, 720});
  EXPECT_EQ(screen_info().window_size(), Vec2(1280, 720));
  EXPECT_EQ(screen_info().usable_screen_rect().position.y, 24.0f);
  set_screen_info(nullptr);
  screen_info().set_window_size({800, 600});
  EXPECT_EQ(screen_info().window_size(), Vec2(800, 600));
  set_screen_info(nullptr);
  EXPECT_EQ(screen_info().window_size(), Vec2(1280, 720));
}
