#pragma once
// The viewer's volume for one fighter sound. The audio settings store answers
// it; fighters ask here so they never include the settings.
#include "engine/core/string_name.hpp"
#include "game/core/global_service.hpp"

namespace game {

class FighterSoundVolumes {
 public:
  virtual ~FighterSoundVolumes() = default;
  // In dB: 0 by default, -80 when silenced.
  virtual double get_effect_volume_db(engine::StringName actor_id, engine::StringName audio_key) const = 0;
};

// Without the store (tests that make none) there are no overrides.
inline double effect_volume_db(engine::StringName actor_id, engine::StringName key) {
  const FighterSoundVolumes* volumes = ServiceSlot<FighterSoundVolumes>::get();
  return volumes ? volumes->get_effect_volume_db(actor_id, key) : 0.0;
}

}  // namespace game
