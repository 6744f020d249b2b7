#pragma once
// Platform services: platform checks, the real-time clock, the shared random
// source and the window/screen queries.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <utility>

#include "engine/core/math.hpp"

namespace engine {

// True on Android and iOS builds. Tests and tools may force the answer;
// nullopt goes back to the build's own.
bool is_mobile_platform();
void set_mobile_platform_override(std::optional<bool> mobile);

// True in builds without NDEBUG; may be forced likewise.
bool is_debug_build();
void set_debug_build_override(std::optional<bool> debug);

// Real time since start. Normally the steady clock; the headless driver makes
// it manual and moves it itself, so runs are deterministic. The reading never
// goes backwards, also across switches between the two.
class RealClock {
 public:
  std::uint64_t now_usec() const;
  // Switching freezes the reading where it stands (manual) or lets it run on
  // from there (real).
  void set_manual(bool manual);
  bool is_manual() const { return manual_; }
  void advance_usec(std::uint64_t usec);

 private:
  std::uint64_t steady_usec() const;
  bool manual_ = false;
  std::uint64_t base_usec_ = 0;    // reading at the last switch (or the manual reading)
  std::uint64_t steady_base_ = 0;  // steady clock at the last switch to real
};

RealClock& real_clock();
inline std::uint64_t ticks_usec() { return real_clock().now_usec(); }
inline std::uint64_t ticks_msec() { return real_clock().now_usec() / 1000; }
inline void set_manual_real_clock(bool manual) { real_clock().set_manual(manual); }
inline void advance_manual_real_clock_usec(std::uint64_t usec) { real_clock().advance_usec(usec); }

// A seeded source of random numbers that gives the same sequence for a seed on
// every platform and library: mt19937_64 with its own mappings to ranges
// (the standard distributions differ between library versions).
class Random {
 public:
  Random() { seed(0); }
  void seed(std::uint64_t s);
  // Reseeds from the clock, or with the pinned seed when one is pinned, so a
  // tool that pins a seed reproduces a run even where screens reseed.
  void randomize();
  void pin_seed(std::optional<std::uint64_t> s) { pinned_ = s; }
  std::optional<std::uint64_t> pinned_seed() const { return pinned_; }
  // The seed of the last seed() or randomize(), for logs that let a run be replayed.
  std::uint64_t last_seed() const { return last_seed_; }

  std::uint64_t next_u64() { return gen_(); }
  std::uint32_t randi() { return static_cast<std::uint32_t>(gen_() >> 32); }
  double randf();                                   // [0, 1)
  double randf_range(double from, double to);       // from + (to - from) * [0, 1)
  std::int64_t randi_range(std::int64_t from, std::int64_t to);  // inclusive; the ends may come in either order
  std::size_t index(std::size_t count);             // [0, count); 0 when count is 0

  // A uniformly chosen element, or null for an empty range.
  template <typename Range>
  auto pick(Range& range) -> decltype(&*std::begin(range)) {
    auto n = static_cast<std::size_t>(std::distance(std::begin(range), std::end(range)));
    if (n == 0) return nullptr;
    return &*std::next(std::begin(range), static_cast<std::ptrdiff_t>(index(n)));
  }
  // Fisher-Yates over a random-access range.
  template <typename Range>
  void shuffle(Range& range) {
    auto first = std::begin(range);
    auto n = static_cast<std::size_t>(std::distance(first, std::end(range)));
    for (std::size_t i = n; i > 1; --i) {
      std::size_t j = index(i);
      using std::swap;
      swap(first[static_cast<std::ptrdiff_t>(i - 1)], first[static_cast<std::ptrdiff_t>(j)]);
    }
  }

 private:
  std::mt19937_64 gen_;
  std::optional<std::uint64_t> pinned_;
  std::uint64_t last_seed_ = 0;
};

Random& rng();

// Window and screen queries. The window layer installs its own; until then a
// headless stand-in answers a 1280x720 window centred in a 1920x1080 screen and
// remembers what is set on it.
class ScreenInfo {
 public:
  virtual ~ScreenInfo() = default;
  virtual Vec2 window_size() const = 0;
  virtual Vec2 window_position() const = 0;
  virtual void set_window_size(Vec2 size) = 0;
  virtual void set_window_position(Vec2 position) = 0;
  // The part of the window's screen that windows may use (without task bars).
  virtual Rect2 usable_screen_rect() const = 0;
};

class HeadlessScreenInfo : public ScreenInfo {
 public:
  Vec2 window_size() const override { return window_size_; }
  Vec2 window_position() const override { return window_position_; }
  void set_window_size(Vec2 size) override { window_size_ = size; }
  void set_window_position(Vec2 position) override { window_position_ = position; }
  Rect2 usable_screen_rect() const override { return usable_; }
  // Nothing sets it yet; the headless screen's face beside its window setters.
  void set_usable_screen_rect(Rect2 r) { usable_ = r; }

 private:
  Vec2 window_size_{1280, 720};
  Vec2 window_position_{320, 180};
  Rect2 usable_{0, 0, 1920, 1080};
};

ScreenInfo& screen_info();
// Null puts the headless stand-in back.
void set_screen_info(std::unique_ptr<ScreenInfo> info);

}  // namespace engine
