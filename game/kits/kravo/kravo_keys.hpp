#pragma once
// The truck's names and sound keys, named once for the kit and its tests.
#include "engine/core/string_name.hpp"

namespace game::kravo_keys {

inline const engine::StringName MOVEMENT_TAG("kravo_truck_movement");
inline const engine::StringName COLLISION_TAG("collision");
inline const engine::StringName RAM_TAG("truck_ram");
inline const engine::StringName HORN("horn");
inline const engine::StringName CRASH("crash");
inline const engine::StringName CRASH_COOLDOWN("crash_cd");

}  // namespace game::kravo_keys
