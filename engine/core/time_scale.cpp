#include "engine/core/time_scale.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void TimeScale::set_game_speed(double speed) {
  game_speed_ = std::isfinite(speed) && speed > 0.0 ? speed : 1.0;
  recompute();
}

void TimeScale::hold_slow_motion(ObjectId holder) {
  slow_holders_[holder] = true;
  recompute();
}

void TimeScale::release_slow_motion(ObjectId holder) {
  slow_holders_.erase(holder);
  recompute();
}

bool TimeScale::is_slow_motion_active() const { return !slow_holders_.empty(); }

void TimeScale::hold_dash_factor(ObjectId holder, double factor) {
  if (!std::isfinite(factor) || factor <= 0.0) factor = MIN_SCALE;
  dash_factors_[holder] = factor;
  recompute();
}

void TimeScale::release_dash_factor(ObjectId holder) {
  dash_factors_.erase(holder);
  recompute();
}

void TimeScale::drop_holder(ObjectId holder) {
  bool changed = slow_holders_.erase(holder) > 0;
  changed = dash_factors_.erase(holder) > 0 || changed;
  if (changed) recompute();
}

void TimeScale::reset() {
  game_speed_ = 1.0;
  slow_holders_.clear();
  dash_factors_.clear();
  recompute();
}

void TimeScale::recompute() {
  double base = slow_holders_.empty() ? game_speed_ : SLOW_MOTION_SCALE;
  double dash = 1.0;
  for (const auto& [id, f] : dash_factors_) dash = std::min(dash, f);
  value_ = std::max(MIN_SCALE, base * dash);
}

}  // namespace engine
