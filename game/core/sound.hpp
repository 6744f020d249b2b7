#pragma once
// One-shot sounds that free their player when done.
#include <memory>
#include <string>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/core/node.hpp"

namespace game {

// Plays a sound path once on a new player under `parent` (removed when it ends).
// Nothing happens for a missing sound.
void play_one_shot(engine::Node* parent, const std::string& sound_path, double volume_db = 0.0);

struct OneShotOptions {
  double volume_db = 0.0;
  std::string bus = engine::AudioServer::MASTER_BUS;
  // Keeps playing while the game is paused.
  bool play_while_paused = false;
};

// The same for a loaded stream; the new player, or nullptr when nothing plays.
engine::AudioPlayer* play_one_shot_stream(engine::Node* parent, std::shared_ptr<engine::AudioStream> stream,
                                          const OneShotOptions& options = {},
                                          engine::StringName player_name = "OneShotSound");

}  // namespace game
