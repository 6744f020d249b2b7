#pragma once
// Brings the global time scale back to normal speed: the debug settings'
// target speed when the bridge exists, else 1.0.
#include "engine/core/scene_tree.hpp"

namespace game {

void restore_game_speed(engine::SceneTree* tree);

}  // namespace game
