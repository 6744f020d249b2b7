/*
 * Keeps the process-wide state behind the platform queries in function-local statics, built at
 * first use. The platform and build checks ask their override first and fall back to an answer
 * fixed by the preprocessor. The clock adds the steady time elapsed since a switch to a stored
 * base, or returns the base alone in manual mode. All random values derive from raw 64-bit draws,
 * so each mapping also fixes how many draws it uses up.
 */
#include "engine/core/platform.hpp"

#include <chrono>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace engine {

namespace {

std::optional<bool>& mobile_override() {
  static std::optional<bool> v;
  return v;
}

std::optional<bool>& debug_override() {
  static std::optional<bool> v;
  return v;
}

std::chrono::steady_clock::time_point start_time() {
  static const auto t = std::chrono::steady_clock::now();
  return t;
}

// Spreads clock bits over the whole seed (splitmix64's finaliser).
std::uint64_t mix(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::unique_ptr<ScreenInfo>& screen_slot() {
  static std::unique_ptr<ScreenInfo> s = std::make_unique<HeadlessScreenInfo>();
  return s;
}

}  // namespace

bool is_mobile_platform() {
  // The optional keeps "forced to false" apart from "not forced"; testing the bool alone would
  // lose the first.
  if (mobile_override()) return *mobile_override();
#if defined(__ANDROID__) || (defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE)
  return true;
#else
  return false;
#endif
}

void set_mobile_platform_override(std::optional<bool> mobile) { mobile_override() = mobile; }

bool is_debug_build() {
  if (debug_override()) return *debug_override();
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

void set_debug_build_override(std::optional<bool> debug) { debug_override() = debug; }

std::uint64_t RealClock::steady_usec() const {
  auto d = std::chrono::steady_clock::now() - start_time();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

std::uint64_t RealClock::now_usec() const {
  if (manual_) return base_usec_;
  // With base_usec_ 2000 and steady_base_ 5000, a steady reading of 5300 gives 2300.
  return base_usec_ + (steady_usec() - steady_base_);
}

void RealClock::set_manual(bool manual) {
  if (manual == manual_) return;
  // Must come before the next two assignments, as now_usec() reads both fields they change. Going
  // manual at a reading of 2300 stores 2300; going back to real at steady 9000 sets steady_base_
  // to 9000, so the reading runs on from 2300.
  base_usec_ = now_usec();
  steady_base_ = steady_usec();
  manual_ = manual;
}

void RealClock::advance_usec(std::uint64_t usec) {
  // Ignored in real mode, where the steady clock already moves the reading.
  if (manual_) base_usec_ += usec;
}

RealClock& real_clock() {
  static RealClock clock;
  // Fixes the zero point when the clock is first asked for, so readings count from here.
  start_time();
  return clock;
}

void Random::seed(std::uint64_t s) {
  gen_.seed(s);
  last_seed_ = s;
}

void Random::randomize() {
  if (pinned_) {
    // Each call restarts the same sequence from its beginning.
    seed(*pinned_);
    return;
  }
  static std::uint64_t calls = 0;
  auto wall = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  auto steady = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  // The counter keeps two calls apart that see the same clock values.
  seed(mix(wall ^ mix(steady + ++calls)));
}

double Random::randf() {
  // The top 53 bits make every double in [0, 1) with step 2^-53 equally likely.
  return static_cast<double>(gen_() >> 11) * 0x1.0p-53;
}

double Random::randf_range(double from, double to) { return from + (to - from) * randf(); }

std::size_t Random::index(std::size_t count) {
  // Without this, the range would become 0 to -1, and a drawn -1 would turn into a huge index.
  if (count == 0) return 0;
  return static_cast<std::size_t>(randi_range(0, static_cast<std::int64_t>(count) - 1));
}

std::int64_t Random::randi_range(std::int64_t from, std::int64_t to) {
  if (from > to) std::swap(from, to);
  // Unsigned arithmetic avoids signed overflow for ends far apart: -2 to 3 gives 6, and the full
  // 64-bit range wraps to 0.
  const std::uint64_t span = static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from) + 1;
  std::uint64_t x = gen_();
  if (span != 0) {  // span 0: the whole 64-bit range, every draw fits
    // Rejection below the largest multiple of span keeps every value equally likely.
    const std::uint64_t reject_below = (0 - span) % span;
    while (x < reject_below) x = gen_();
    // For span 6, 2^64 mod 6 is 4, so draws 0 to 3 were thrown away and each remainder is left
    // with equally many draws.
    x %= span;
  }
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(from) + x);
}

Random& rng() {
  static Random r;
  return r;
}

ScreenInfo& screen_info() { return *screen_slot(); }

void set_screen_info(std::unique_ptr<ScreenInfo> info) {
  // The former object is destroyed here, so a reference from screen_info() must not be kept across
  // this call.
  screen_slot() = info ? std::move(info) : std::make_unique<HeadlessScreenInfo>();
}

}  // namespace engine
