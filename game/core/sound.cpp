#include "game/core/sound.hpp"

#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_stream.hpp"

namespace game {

void play_one_shot(engine::Node* parent, const std::string& sound_path, double volume_db) {
  if (!parent || sound_path.empty()) return;
  auto stream = engine::AudioStream::load(sound_path);
  if (!stream) return;
  auto* player = parent->make_child<engine::AudioPlayer>(engine::StringName("OneShotSound"));
  player->set_stream(stream);
  player->set_volume_db(volume_db);
  engine::Weak<engine::AudioPlayer> weak(player);
  player->finished.connect(
      [weak] {
        if (auto* p = weak.get()) p->queue_free();
      },
      player);
  player->play();
}

}  // namespace game
