#include "game/settings/audio_volume.hpp"

namespace game {

// Until the audio settings store is created there are no overrides.
double effect_volume_db(engine::StringName, engine::StringName) { return 0.0; }

}  // namespace game
