/*
 * Plays a tween's steps in order, spending each frame's time on the current step and carrying what
 * is left into the next, so step boundaries need not fall on frames. The building calls put
 * tweeners into a new step or the last one. advance() handles a lone tweener under way and leaves
 * starting steps, looping and finishing to walk_steps(). Both rely on step() returning a negative
 * number while running and the unused time once done.
 */
#include "engine/core/tween.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

template <typename T>
class PropertyTweener : public Tweener {
 public:
  PropertyTweener(std::function<T()> getter, std::function<void(T)> setter, T from, T to, double duration)
      : getter_(std::move(getter)), setter_(std::move(setter)) {
    track_.from = from;
    track_.to = to;
    track_.duration = duration;
  }
  void start() override {
    track_.restart();
    // Replaces the constructor's start value. A looping tween reads the getter again each round,
    // while a tweener without one repeats from its fixed start.
    if (getter_) track_.from = getter_();
  }
  double step(double dt) override {
    T value{};
    double rest = -1.0;
    if (track_.step(dt, ease_, delay_, value, rest)) setter_(value);
    return rest;
  }

 private:
  std::function<T()> getter_;
  std::function<void(T)> setter_;
  TweenTrack<T> track_;
};

class IntervalTweener : public Tweener {
 public:
  explicit IntervalTweener(double seconds) : seconds_(seconds) {}
  void start() override { elapsed_ = 0.0; }
  double step(double dt) override {
    elapsed_ += dt;
    // An interval of 0.2 stepped twice by 0.15 reaches 0.3 and hands 0.1 on to the next step.
    return elapsed_ >= seconds_ ? elapsed_ - seconds_ : -1.0;
  }

 private:
  double seconds_;
  double elapsed_ = 0.0;
};

class CallbackTweener : public Tweener {
 public:
  explicit CallbackTweener(std::function<void()> fn) : fn_(std::move(fn)) {}
  void start() override { waited_ = 0.0; }
  double step(double dt) override {
    if (delay_ > 0.0) {
      waited_ += dt;
      if (waited_ < delay_) return -1.0;
      // Only the time past the delay is left over; without a delay the callback uses no time and
      // returns dt whole.
      dt = waited_ - delay_;
    }
    if (fn_) fn_();
    return dt;
  }

 private:
  std::function<void()> fn_;
  double waited_ = 0.0;
};

}  // namespace

Tween::Tween(ObjectId bound_node, TimeMode mode) : bound_(bound_node), mode_(mode) {}

Tweener* Tween::append(std::unique_ptr<Tweener> t) {
  Tweener* raw = t.get();
  // The first tweener has no step to join, so it opens one even after parallel(). The one-shot
  // flag is used up either way.
  bool join = (parallel_next_ || parallel_all_) && !steps_.empty();
  parallel_next_ = false;
  if (!join) steps_.emplace_back();
  steps_.back().tweeners.push_back(std::move(t));
  return raw;
}

Tweener* Tween::tween_float(std::function<void(double)> setter, double from, double to, double duration) {
  return append(std::make_unique<PropertyTweener<double>>(nullptr, std::move(setter), from, to, duration));
}
Tweener* Tween::tween_vec2(std::function<void(Vec2)> setter, Vec2 from, Vec2 to, double duration) {
  return append(std::make_unique<PropertyTweener<Vec2>>(nullptr, std::move(setter), from, to, duration));
}
Tweener* Tween::tween_color(std::function<void(Color)> setter, Color from, Color to, double duration) {
  return append(std::make_unique<PropertyTweener<Color>>(nullptr, std::move(setter), from, to, duration));
}
Tweener* Tween::tween_float_from_current(std::function<double()> getter, std::function<void(double)> setter, double to,
                                         double duration) {
  return append(std::make_unique<PropertyTweener<double>>(std::move(getter), std::move(setter), 0.0, to, duration));
}
Tweener* Tween::tween_vec2_from_current(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 to,
                                        double duration) {
  return append(std::make_unique<PropertyTweener<Vec2>>(std::move(getter), std::move(setter), Vec2{}, to, duration));
}
Tweener* Tween::tween_interval(double seconds) { return append(std::make_unique<IntervalTweener>(seconds)); }
Tweener* Tween::tween_callback(std::function<void()> fn) { return append(std::make_unique<CallbackTweener>(std::move(fn))); }
// A null tweener adds no step, and a pending parallel() stays in force for the next one.
Tweener* Tween::tween_custom(std::unique_ptr<Tweener> tweener) { return tweener ? append(std::move(tweener)) : nullptr; }

Tween* Tween::parallel() {
  parallel_next_ = true;
  return this;
}
Tween* Tween::set_parallel(bool on) {
  parallel_all_ = on;
  return this;
}
Tween* Tween::chain() {
  parallel_all_ = false;
  parallel_next_ = false;
  return this;
}
Tween* Tween::set_loops(int loops) {
  // A negative count becomes 0, which loops forever.
  loops_ = std::max(0, loops);
  return this;
}
Tween* Tween::set_time_mode(TimeMode mode) {
  mode_ = mode;
  // Adds the new clock's bit and leaves the old one set, since other tweens may still run on that
  // clock.
  if (clocks_with_tweens_) *clocks_with_tweens_ |= 1u << static_cast<unsigned>(mode);
  return this;
}
Tween* Tween::set_speed_scale(double s) {
  speed_ = s;
  return this;
}

void Tween::rewind_steps() {
  for (auto& s : steps_) {
    s.started = false;
    for (auto& t : s.tweeners) t->done_ = false;
  }
}

void Tween::stop() {
  running_ = false;
  current_ = 0;
  loops_done_ = 0;
  rewind_steps();
}
void Tween::play() { running_ = true; }
void Tween::pause() { running_ = false; }
void Tween::kill() {
  // Only flags change and no tweener is freed, so a callback may kill the tween whose step is
  // running it.
  killed_ = true;
  running_ = false;
}

bool Tween::advance(double dt) {
  // A paused tween returns true and is kept; a killed one returns false.
  if (killed_ || !running_) return !killed_;
  dt *= speed_;
  // The usual call, taken without the walk below: a step under way whose one
  // tweener moves on (a fade, a move, a fighter's popups), then the walk only
  // if that tweener just ended, exactly as the walk would have gone on.
  if (current_ < steps_.size()) {
    const StepGroup& g = steps_[current_];
    if (g.started && g.tweeners.size() == 1 && !g.tweeners[0]->done_) {
      Tweener* only = g.tweeners[0].get();
      const double rest = only->step(dt);
      if (killed_) return false;  // a callback killed the tween
      if (rest < 0.0) return true;
      only->done_ = true;
      current_++;
      // With 0.02 of a fade left and a dt of 0.05, rest is 0.03 and the walk spends it on the next
      // step. At 0 the walk still runs, to start that step or finish the tween.
      dt = std::max(0.0, std::min(dt, rest));
    }
  }
  return walk_steps(dt);
}

bool Tween::walk_steps(double dt) {
  // An empty tween finishes at once.
  int guard = 0;
  while (!killed_ && running_) {
    if (current_ >= steps_.size()) {
      loops_done_++;
      // The empty check comes first because an endless tween without steps would never use up
      // time.
      if (steps_.empty() || (loops_ != 0 && loops_done_ >= loops_)) {
        // Set before the emit, so listeners of finished already see the tween as no longer valid.
        killed_ = true;
        if (!finished_emitted_) {
          finished_emitted_ = true;
          finished.emit();
        }
        return false;
      }
      current_ = 0;
      rewind_steps();
      if (++guard > 10000) return true;  // a zero-length infinite loop: try again next frame
    }
    StepGroup& g = steps_[current_];
    if (!g.started) {
      g.started = true;
      for (auto& t : g.tweeners) t->start();
    }
    double leftover = dt;
    bool all_done = true;
    for (size_t i = 0; i < g.tweeners.size(); ++i) {
      Tweener* tweener = g.tweeners[i].get();
      if (tweener->done_) continue;
      double rest = tweener->step(dt);
      if (killed_) return false;  // a callback killed the tween
      if (rest >= 0.0) {
        tweener->done_ = true;
        // The slowest tweener decides: with dt 0.35, lengths of 0.2 and 0.3 leave 0.15 and 0.05,
        // and the next step gets 0.05.
        leftover = std::min(leftover, rest);
      } else {
        all_done = false;
      }
    }
    if (!all_done) return true;
    current_++;
    dt = std::max(0.0, leftover);
    if (dt <= 0.0 && current_ < steps_.size()) {
      // Continue into the next step with no time left, so instant steps (callbacks) still run now.
      continue;
    }
  }
  // Reached when a callback pauses the tween as its step ends: the tween is kept, and the time
  // left in this frame is discarded.
  return !killed_;
}

}  // namespace engine
