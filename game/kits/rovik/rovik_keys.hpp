#pragma once
// The tomato thrower's names, sound keys, tags and asset paths, named once for the kit and its tests.
#include "engine/core/string_name.hpp"

namespace game::rovik_keys {

inline constexpr const char* ACTOR_ID = "rovik";

inline const engine::StringName ENTRANCE_SOUND("rovik_entrance");
inline const engine::StringName LANDING_SOUND("rovik_landing");
inline const engine::StringName COMBO_INTRO_SOUND("rovik_combo_intro");
inline const engine::StringName TOMATO_HIT_SOUND("rovik_tomato_hit");
inline const engine::StringName TOMATO_VOICE_COOLDOWN("rovik_tomato_voice");
inline const engine::StringName DUNK_LANDING_COOLDOWN("rovik_dunk_landing");
// Tomato k speaks voice k mod VOICE_COUNT + 1.
inline constexpr int VOICE_COUNT = 16;
inline constexpr const char* VOICE_FORMAT = "rovik_tomato_voice_%02d";

inline const engine::StringName INTRO_ACTION("rovik_intro");
inline const engine::StringName DUNK_ACTION("rovik_tomato_dunk");

inline const engine::StringName SCRIPTED_POSITION_TAG("rovik_scripted_position");
inline const engine::StringName LANDING_BURST_TAG("rovik_landing_burst");
inline const engine::StringName DUNK_TAG("rovik_tomato_dunk");
inline const engine::StringName TOMATO_TAG("rovik_tomato");

inline constexpr const char* TARGET_MARKER_IMAGE = "assets/actors/rovik/target_marker";
inline constexpr const char* TOMATO_IMAGE = "assets/actors/rovik/tomato";
inline constexpr const char* TOMATO_SCENE = "scenes/projectiles/rovik_tomato_projectile";

}  // namespace game::rovik_keys
