/*
 * Expresses game speed, slow motion and dash factors as holds on a shared time scale, which
 * combine turns into one number. The wrapper keeps no speed of its own, so short-lived instances
 * work on the same state.
 */
#include "game/core/game_speed.hpp"

#include <algorithm>
#include <cmath>

#include "game/core/debug_settings.hpp"

namespace game {

GameTimeScale::GameTimeScale(engine::TimeScale& scale) : scale_(scale) {
  if (scale_.get_rule() != &GameTimeScale::combine) scale_.set_rule(&GameTimeScale::combine);
}

void GameTimeScale::set_game_speed(double speed) {
  // Game speed has one slot, holder 0, which is why readers take just the first entry.
  scale_.hold(GAME_SPEED, 0, std::isfinite(speed) && speed > 0.0 ? speed : 1.0);
}

double GameTimeScale::get_game_speed() const {
  const engine::TimeScale::Holders& speed = scale_.held(GAME_SPEED);
  return speed.empty() ? 1.0 : speed.begin()->second;
}

void GameTimeScale::hold_slow_motion(engine::ObjectId holder) { scale_.hold(SLOW_MOTION, holder, SLOW_MOTION_SCALE); }

void GameTimeScale::release_slow_motion(engine::ObjectId holder) { scale_.release(SLOW_MOTION, holder); }

void GameTimeScale::hold_dash_factor(engine::ObjectId holder, double factor) {
  // An unusable factor becomes the slowest scale, not normal speed.
  scale_.hold(DASH, holder, std::isfinite(factor) && factor > 0.0 ? factor : MIN_SCALE);
}

void GameTimeScale::release_dash_factor(engine::ObjectId holder) { scale_.release(DASH, holder); }

double GameTimeScale::combine(const engine::TimeScale& scale) {
  const engine::TimeScale::Holders& speed = scale.held(GAME_SPEED);
  // Slow motion replaces the game speed instead of multiplying it.
  double base = scale.is_held(SLOW_MOTION) ? SLOW_MOTION_SCALE : (speed.empty() ? 1.0 : speed.begin()->second);
  double dash = 1.0;
  // The smallest dash factor wins; they do not multiply. Speed 2.0 with dashes 0.5 and 0.8 gives
  // 2.0 * 0.5 = 1.0, subject to the MIN_SCALE floor.
  for (const auto& [holder, factor] : scale.held(DASH)) dash = std::min(dash, factor);
  return std::max(MIN_SCALE, base * dash);
}

void restore_game_speed(engine::SceneTree* tree) {
  // When the service exists it picks the tree itself, and the argument is ignored.
  if (DebugSettings* debug = DebugSettings::instance()) {
    debug->restore_game_speed();
    return;
  }
  if (!tree) tree = engine::SceneTree::current();
  if (tree) GameTimeScale(*tree).set_game_speed(1.0);
}

}  // namespace game
