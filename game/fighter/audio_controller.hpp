#pragma once
// Plays the fighter's sound effects by key (or a given sound), with the
// viewer's per-sound volume setting and per-fighter cooldown slots.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/audio_player.hpp"
#include "game/fighter/actor_component.hpp"
#include "game/fighter/requests.hpp"

namespace game {

class AudioController : public ActorController {
 public:
  static constexpr double MUTE_THRESHOLD_DB = -70.0;

  // The node name it is installed and found under, interned once.
  static inline const StringName NODE_NAME{"AudioController"};

  AudioController() : ActorController(NODE_NAME) {}

  void setup(const ActorContextPtr& p_context) override;
  // The started player, or nullptr (refused, muted, missing sound, cooling down). A key is looked up in the
  // fighter's audio library and the viewer's volume is added; the cooldown starts only when a sound plays.
  engine::AudioPlayer* submit_request(const AudioRequestPtr& request);
  bool is_cooling_down(StringName key) const { return cooldowns_.count(key) > 0; }

  void _process(double delta) override;

 private:
  std::unordered_map<StringName, double> cooldowns_;
  // The streams this fighter played, by path: finding one by path asks the sound cache with a
  // string it builds from the data root at every play, and hits come several times a second.
  std::unordered_map<std::string, std::shared_ptr<engine::AudioStream>> streams_;
  // The library's streams by key, for the definition they were read from: a hit's sound then costs one
  // pointer hash, where the library's sorted map compares texts and the path map hashes the whole path.
  std::unordered_map<StringName, std::shared_ptr<engine::AudioStream>> key_streams_;
  const ActorDefinition* key_streams_definition_ = nullptr;
  bool ticking_ = false;
};

}  // namespace game
