#pragma once
// The six global services that exist before the first screen and live for
// the whole run, as nodes under the tree's root: DebugSettings,
// ActorSettings, AudioSettings, MapSettings, BattleSetup and MenuAudio.
#include "engine/core/scene_tree.hpp"

namespace game {

// Makes each service that the root does not hold yet. Call once at start-up,
// after the sound output was opened.
void install_global_services(engine::SceneTree& tree);

}  // namespace game
