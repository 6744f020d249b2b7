#include "game/settings/audio_volume.hpp"

#include "game/settings/audio_settings.hpp"

namespace game {

double effect_volume_db(engine::StringName actor_id, engine::StringName key) {
  // Without the store (tests that make none) there are no overrides.
  const AudioSettings* settings = AudioSettings::instance();
  return settings ? settings->get_effect_volume_db(actor_id, key) : 0.0;
}

}  // namespace game
