/*
 * Makes a child player for a single sound, configures it, and ties its removal to its finished
 * signal.
 */
#include "game/core/sound.hpp"

namespace game {

void play_one_shot(engine::Node* parent, const std::string& sound_path, double volume_db) {
  if (!parent || sound_path.empty()) return;
  OneShotOptions options;
  options.volume_db = volume_db;
  play_one_shot_stream(parent, engine::AudioStream::load(sound_path), options);
}

engine::AudioPlayer* play_one_shot_stream(engine::Node* parent, std::shared_ptr<engine::AudioStream> stream,
                                          const OneShotOptions& options, engine::StringName player_name) {
  if (!parent || !stream) return nullptr;
  auto* player = parent->make_child<engine::AudioPlayer>(player_name);
  if (options.play_while_paused) player->set_process_mode(engine::ProcessMode::Always);
  player->set_stream(std::move(stream));
  player->set_bus(options.bus);
  player->set_volume_db(options.volume_db);
  engine::Weak<engine::AudioPlayer> weak(player);
  // Connected before play(), so an end signalled at once is not missed. The handler keeps only a
  // weak handle and queues the freeing, so the player is not destroyed inside its own signal.
  player->finished.connect(
      [weak] {
        if (auto* p = weak.get()) p->queue_free();
      },
      player);
  player->play();
  return player;
}

}  // namespace game
