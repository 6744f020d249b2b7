#pragma once
// Start-up: the global services as nodes under the tree's root, for the
// whole run (debug bridge, settings stores, battle setup, menu audio). Each
// is then reached through its `instance()`.
#include "engine/core/scene_tree.hpp"

namespace game {

void create_global_services(engine::SceneTree& tree);

}  // namespace game
