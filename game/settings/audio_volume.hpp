#pragma once
// The viewer's volume for one fighter sound, in dB (0 by default, -80 when silenced).
#include "engine/core/string_name.hpp"

namespace game {
double effect_volume_db(engine::StringName actor_id, engine::StringName key);
}  // namespace game
