#pragma once
// One-shot sounds that free their player when done.
#include <string>

#include "engine/core/node.hpp"

namespace game {

// Plays a sound path once on a new player under `parent` (removed when it ends).
// Nothing happens for a missing sound.
void play_one_shot(engine::Node* parent, const std::string& sound_path, double volume_db = 0.0);

}  // namespace game
