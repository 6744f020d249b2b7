#pragma once
// Start-up of a run: the sound output, then the six global services under the
// tree's root (the three settings stores, which read their files now, the
// debug bridge, the battle setup and the menu audio). The game and the tools
// that run its scenes share this, so a scene sees the same services in both.
#include "engine/core/scene_tree.hpp"

namespace game {

void create_global_services(engine::SceneTree& tree);

}  // namespace game
