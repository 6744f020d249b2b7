#pragma once
// The ping-pong master's names and sound keys, named once for the kit and its tests.
#include "engine/core/string_name.hpp"

namespace game::spinzo_keys {

inline const engine::StringName PADDLE_COOLDOWN("ping_pong_paddle");
inline const engine::StringName HIT_COOLDOWN("ping_pong_hit");
inline const engine::StringName WALL_BOUNCE_COOLDOWN("ping_pong_wall_bounce");

inline constexpr const char* BALL_SCENE = "scenes/projectiles/ping_pong_ball_projectile";
inline constexpr const char* BALL_IMAGE = "assets/actors/spinzo/ping_pong_ball";

}  // namespace game::spinzo_keys
