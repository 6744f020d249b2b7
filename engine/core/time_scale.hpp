#pragma once
// The global time scale, derived from its writers. Each writer holds only its
// own part, so no writer can undo another's:
//  - the game speed (debug speed widget; reset by restore and by a stage exit),
//  - slow motion (0.2 while any holder runs, in place of the game speed),
//  - time-slowing dashes (the strongest running factor, multiplied in).
// The result is floored at 0.01. Parts held by a node drop when it is freed.
#include <map>

#include "engine/core/object.hpp"

namespace engine {

class TimeScale {
 public:
  static constexpr double SLOW_MOTION_SCALE = 0.2;
  static constexpr double MIN_SCALE = 0.01;

  double get() const { return value_; }

  void set_game_speed(double speed);
  double get_game_speed() const { return game_speed_; }

  void hold_slow_motion(ObjectId holder);
  void release_slow_motion(ObjectId holder);
  bool is_slow_motion_active() const;

  void hold_dash_factor(ObjectId holder, double factor);
  void release_dash_factor(ObjectId holder);

  // Drops every part held by an object (called when a node is destroyed).
  void drop_holder(ObjectId holder);
  void reset();

 private:
  void recompute();
  double game_speed_ = 1.0;
  std::map<ObjectId, bool> slow_holders_;
  std::map<ObjectId, double> dash_factors_;
  double value_ = 1.0;
};

}  // namespace engine
