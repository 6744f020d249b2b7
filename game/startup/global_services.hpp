#pragma once
// Start-up: the six global services as nodes under the tree's root, for the
// whole run (debug bridge, settings stores, battle setup, menu audio). Each
// is then reached through its `instance()`.
#include "engine/core/scene_tree.hpp"

namespace game {

// Makes each service that the root does not hold yet. Call once at start-up,
// after the sound output was opened.
void create_global_services(engine::SceneTree& tree);

}  // namespace game
