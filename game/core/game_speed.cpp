#include "game/core/game_speed.hpp"

#include "game/core/debug_settings.hpp"

namespace game {

void restore_game_speed(engine::SceneTree* tree) {
  if (DebugSettings* debug = DebugSettings::instance()) {
    debug->restore_game_speed();
    return;
  }
  if (!tree) tree = engine::SceneTree::current();
  if (tree) tree->time_scale().set_game_speed(1.0);
}

}  // namespace game
