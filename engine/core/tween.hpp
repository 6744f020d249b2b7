#pragma once
// Property animation. A tween is a list of steps run in sequence; each step
// holds one or more tweeners run in parallel (property changes, intervals,
// callbacks). Bound to a node, it dies with it. Values reach their exact end.
//
//   auto* t = node->create_tween();
//   t->tween_float([=](double v){ label->set_opacity(v); }, 1.0, 0.0, 0.5)->set_ease(Ease::CubicOut);
//   t->tween_interval(0.2);
//   t->tween_callback([=]{ node->queue_free(); });
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/signal.hpp"

namespace engine {

enum class Ease {
  Linear,
  QuadIn,
  QuadOut,
  QuadInOut,
  CubicIn,
  CubicOut,
  CubicInOut,
  SineIn,
  SineOut,
  SineInOut,
  BackOut,
};
// The curves that call the maths library, apart so the plain ones below inline.
inline double apply_curved_ease(Ease ease, double t) {
  switch (ease) {
    case Ease::QuadInOut: return t < 0.5 ? 2.0 * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 2.0) / 2.0;
    case Ease::CubicOut: return 1.0 - std::pow(1.0 - t, 3.0);
    case Ease::CubicInOut: return t < 0.5 ? 4.0 * t * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 3.0) / 2.0;
    case Ease::SineIn: return 1.0 - std::cos(t * PI / 2.0);
    case Ease::SineOut: return std::sin(t * PI / 2.0);
    case Ease::SineInOut: return -(std::cos(PI * t) - 1.0) / 2.0;
    case Ease::BackOut: {
      const double c1 = 1.70158, c3 = c1 + 1.0;
      return 1.0 + c3 * std::pow(t - 1.0, 3.0) + c1 * std::pow(t - 1.0, 2.0);
    }
    default: return t;
  }
}
// Inline, the plain curves first: every tween and popup course eases each value
// every frame, and a course whose curve is known at the call folds to its line.
[[gnu::always_inline]] inline double apply_ease(Ease ease, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::QuadIn: return t * t;
    case Ease::QuadOut: return 1.0 - (1.0 - t) * (1.0 - t);
    case Ease::CubicIn: return t * t * t;
    default: return apply_curved_ease(ease, t);
  }
}

inline double lerp_value(double a, double b, double t) { return a + (b - a) * t; }
inline Vec2 lerp_value(Vec2 a, Vec2 b, double t) { return a.lerp(b, static_cast<float>(t)); }
inline Color lerp_value(Color a, Color b, double t) { return a.lerp(b, static_cast<float>(t)); }

// A course's clock: an optional delay, then `duration` seconds. What a value
// on that course stands at is a function of the clock alone (tween_value), so
// an animation moving many values may keep the clocks apart from the values.
struct TweenClock {
  double duration = 0.0;
  double elapsed = 0.0;
  double waited = 0.0;

  void restart() { elapsed = 0.0; }
  // Moves the clock by dt without making any value. Returns whether the value
  // would be written (not while delayed); `rest` is the unused time once
  // finished, or negative while running.
  bool advance(double dt, double delay, double& rest) {
    rest = -1.0;
    if (delay > 0.0) {
      double used = std::min(delay - waited, dt);
      waited += used;
      dt -= used;
      if (waited < delay) return false;
    }
    elapsed += dt;
    if (finished()) rest = duration <= 0.0 ? dt : elapsed - duration;
    return true;
  }
  bool finished() const { return duration <= 0.0 || elapsed >= duration; }
};

// The value at the clock's present time of a course from `from` to `to` along
// an ease, ending on `to` exactly (what the last advance would have written).
template <typename T>
[[gnu::always_inline]] inline T tween_value(const TweenClock& clock, const T& from, const T& to, Ease ease) {
  return clock.finished() ? to : lerp_value(from, to, apply_ease(ease, clock.elapsed / clock.duration));
}

// One value's course: the property tweener runs one; an animation that moves
// several values of one object runs several in one step.
template <typename T>
struct TweenTrack : TweenClock {
  T from{}, to{};

  T value(Ease ease) const { return tween_value(*this, from, to, ease); }
  // advance, then the value written when there is one.
  bool step(double dt, Ease ease, double delay, T& value, double& rest) {
    if (!advance(dt, delay, rest)) return false;
    value = this->value(ease);
    return true;
  }
};

class Tweener {
 public:
  virtual ~Tweener() = default;
  // Advances by dt; returns the unused time when finished, or a negative number while running.
  virtual double step(double dt) = 0;
  virtual void start() {}
  Tweener* set_ease(Ease e) {
    ease_ = e;
    return this;
  }
  Tweener* set_delay(double d) {
    delay_ = d;
    return this;
  }

 protected:
  Ease ease_ = Ease::Linear;
  double delay_ = 0.0;

 private:
  friend class Tween;
  // Finished in this pass of its step (kept here: the tween reads it beside the step call).
  bool done_ = false;
};

class Tween : public Object {
 public:
  Tween(ObjectId bound_node, TimeMode mode);

  // Any value through a setter, from `from` to `to`.
  Tweener* tween_float(std::function<void(double)> setter, double from, double to, double duration);
  Tweener* tween_vec2(std::function<void(Vec2)> setter, Vec2 from, Vec2 to, double duration);
  Tweener* tween_color(std::function<void(Color)> setter, Color from, Color to, double duration);
  // Start value read when the step begins (so chained steps continue from where the last ended).
  Tweener* tween_float_from_current(std::function<double()> getter, std::function<void(double)> setter, double to,
                                    double duration);
  Tweener* tween_vec2_from_current(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 to,
                                   double duration);
  Tweener* tween_interval(double seconds);
  Tweener* tween_callback(std::function<void()> fn);
  // A tweener of the caller's own (one that moves several values in a single step).
  Tweener* tween_custom(std::unique_ptr<Tweener> tweener);

  // The next tweener runs alongside the previous one.
  Tween* parallel();
  // Every following tweener runs alongside (until chain()).
  Tween* set_parallel(bool on = true);
  Tween* chain();
  // 0 loops forever; n plays n times.
  Tween* set_loops(int loops);
  Tween* set_time_mode(TimeMode mode);
  TimeMode get_time_mode() const { return mode_; }
  Tween* set_speed_scale(double s);

  void stop();  // halts and rewinds to the first step (can play() again)
  void play();
  void pause();
  void kill();  // halts for good; freed by the tree
  bool is_running() const { return running_ && !killed_; }
  bool is_valid() const { return !killed_; }

  Signal<> finished;

  // Internal: advances; returns false when the tween is done and may be dropped.
  bool advance(double dt);
  // Internal: the memory the next advance reads, asked for a few tweens ahead in
  // stages, each reading only what the stage before it fetched: the current
  // step, its list of tweeners, the first tweener.
  void prefetch(int stage) const {
    if (current_ >= steps_.size()) return;
    const StepGroup& g = steps_[current_];
    if (stage == 0)
      __builtin_prefetch(&g);
    else if (!g.tweeners.empty())
      __builtin_prefetch(stage == 1 ? static_cast<const void*>(g.tweeners.data()) : g.tweeners[0].get());
  }
  ObjectId bound_node() const { return bound_; }

 private:
  Tweener* append(std::unique_ptr<Tweener> t);
  struct StepGroup {
    std::vector<std::unique_ptr<Tweener>> tweeners;
    bool started = false;
  };
  // Every step not started, every tweener not done.
  void rewind_steps();
  // advance past its usual call: the steps from the current one on, as far as dt
  // reaches (apart, so the usual call saves and restores little).
  [[gnu::noinline]] bool walk_steps(double dt);
  std::vector<StepGroup> steps_;
  std::size_t current_ = 0;
  ObjectId bound_;
  TimeMode mode_;
  // The tree's record of which clocks have tweens, told of a changed clock
  // (set by SceneTree::add_tween; none for a tween outside a tree).
  unsigned* clocks_with_tweens_ = nullptr;
  friend class SceneTree;
  int loops_ = 1;
  int loops_done_ = 0;
  double speed_ = 1.0;
  bool parallel_next_ = false;
  bool parallel_all_ = false;
  bool running_ = true;
  bool killed_ = false;
  bool finished_emitted_ = false;
};

}  // namespace engine
