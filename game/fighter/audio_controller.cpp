/*
 * Turns a sound request into a one-shot player under the fighter's audio root. Cooldown and volume
 * can refuse it before any stream is loaded. The stream then comes from the cache by key, the
 * cache by path or a fresh load, which fills the caches for the next play. A slot is cooling down
 * for as long as its entry exists, and _process erases entries that have run out.
 */
#include "game/fighter/audio_controller.hpp"

#include "engine/audio/audio_stream.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/core/sound.hpp"
#include "game/fighter/sound_volumes.hpp"

namespace game {

namespace {
const StringName SFX_PLAYER_NAME{"SfxPlayer"};
}  // namespace

void AudioController::setup(const ActorContextPtr& p_context) {
  ActorController::setup(p_context);
  // Only the streams by key depend on the definition; those by path stay valid and are kept.
  key_streams_.clear();
  key_streams_definition_ = nullptr;
  ticking_ = true;
}

engine::AudioPlayer* AudioController::submit_request(const AudioRequestPtr& request) {
  if (!request) return nullptr;
  if (!request->cooldown_key.empty() && cooldowns_.count(request->cooldown_key)) return nullptr;
  const ActorDefinition* def = get_definition();
  double setting_db = 0.0;
  if (!request->key.empty() && def) setting_db = effect_volume_db(def->id, request->key);
  // Tested before the request's own volume is added, so a loud request cannot lift a muted setting
  // back over the threshold.
  if (setting_db <= MUTE_THRESHOLD_DB) return nullptr;
  // The path is read where it lies, in the request or the library: no copy per play.
  const std::string* sound = &request->stream;
  const std::shared_ptr<engine::AudioStream>* known_key = nullptr;
  const bool from_library = sound->empty() && def;
  if (from_library) {
    if (def != key_streams_definition_) {
      key_streams_.clear();
      key_streams_definition_ = def;
    }
    if (auto hit = key_streams_.find(request->key); hit != key_streams_.end()) {
      known_key = &hit->second;
    } else if (auto it = def->audio_library.find(request->key); it != def->audio_library.end()) {
      sound = &it->second;
    }
  }
  // A key already cached leaves the path empty, so an empty path means no sound only when there
  // was no cache hit.
  if (!known_key && sound->empty()) return nullptr;
  double total = request->volume_db + setting_db;
  // The sum can mute too: -40 from the request and -35 from the setting give -75, below -70.
  if (total <= MUTE_THRESHOLD_DB) return nullptr;
  ActorBody* body = get_body();
  engine::Node* root = body ? body->audio_root : nullptr;
  if (!root && body) root = body->get_child_by_name("AudioRoot");
  if (!root) {
    warn_misuse_once("submit_request", body ? "the fighter has no AudioRoot" : "called before the controller's set-up");
    return nullptr;
  }
  std::shared_ptr<engine::AudioStream> stream;
  if (known_key) {
    stream = *known_key;
  } else {
    if (auto known = streams_.find(*sound); known != streams_.end()) {
      stream = known->second;
    } else {
      stream = engine::AudioStream::load(*sound);
      if (!stream) return nullptr;  // not kept: a missing sound warns at every play
      streams_.emplace(*sound, stream);
    }
    // Stored only for a library sound, so a stream named by the request itself never becomes the
    // key's sound.
    if (from_library) key_streams_.emplace(request->key, stream);
  }
  OneShotOptions options;
  options.volume_db = total;
  engine::AudioPlayer* player = play_one_shot_stream(root, std::move(stream), options, SFX_PLAYER_NAME);
  if (!request->cooldown_key.empty() && request->cooldown > 0.0) cooldowns_[request->cooldown_key] = request->cooldown;
  return player;
}

void AudioController::_process(double delta) {
  if (!ticking_ || cooldowns_.empty()) return;
  for (auto it = cooldowns_.begin(); it != cooldowns_.end();) {
    it->second -= delta;
    // A cooldown of 0.05 with ticks of 0.02 goes 0.03, 0.01, -0.01 and is erased on the third
    // tick.
    if (it->second <= 0.0) {
      it = cooldowns_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace game
