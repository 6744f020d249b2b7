#pragma once
// The game's rule for the tree's time scale, and its writers. Each writer
// holds only its own part, so no writer can undo another's:
//  - the game speed (debug speed widget; reset by restore and by a stage exit),
//  - slow motion (0.2 while any holder runs, in place of the game speed),
//  - time-slowing dashes (the strongest running factor, multiplied in).
// The result is floored at 0.01. Parts held by a node drop when it is freed.
#include "engine/core/object.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/string_name.hpp"
#include "engine/core/time_scale.hpp"

namespace game {

class GameTimeScale {
 public:
  static constexpr double SLOW_MOTION_SCALE = 0.2;
  static constexpr double MIN_SCALE = 0.01;
  // The writers' part names.
  static inline const engine::StringName GAME_SPEED{"game_speed"};
  static inline const engine::StringName SLOW_MOTION{"slow_motion"};
  static inline const engine::StringName DASH{"dash"};

  // Puts the game's rule on the scale (once) and writes through it.
  explicit GameTimeScale(engine::TimeScale& scale);
  explicit GameTimeScale(engine::SceneTree& tree) : GameTimeScale(tree.time_scale()) {}

  double get() const { return scale_.get(); }

  // Not a finite positive number: normal speed.
  void set_game_speed(double speed);
  double get_game_speed() const;

  void hold_slow_motion(engine::ObjectId holder);
  void release_slow_motion(engine::ObjectId holder);

  // Not a finite positive factor: the floor.
  void hold_dash_factor(engine::ObjectId holder, double factor);
  void release_dash_factor(engine::ObjectId holder);

  // The rule itself.
  static double combine(const engine::TimeScale& scale);

 private:
  engine::TimeScale& scale_;
};

// Brings the global time scale back to normal speed: the debug settings'
// target speed when the bridge exists, else 1.0.
void restore_game_speed(engine::SceneTree* tree);

}  // namespace game
