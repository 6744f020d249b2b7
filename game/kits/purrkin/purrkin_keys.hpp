/*
 * Holds the fixed strings by which the cat's action, claws, animations, sounds and claw image are
 * looked up.
 */
#pragma once
// The cat's node names, action, tags and sound keys, named once for the kit and its tests.
#include "engine/core/string_name.hpp"

namespace game::purrkin_keys {

inline const engine::StringName ATTACK_ACTION("purrkin_attack");
inline const engine::StringName CLAW_TAG("purrkin_claw");
inline const engine::StringName ENHANCED_CLAW_TAG("purrkin_enhanced_claw");

inline const engine::StringName ATTACK_ANIMATION("attack");
inline const engine::StringName IDLE_ANIMATION("idle");

inline const engine::StringName HAQI_SOUND("haqi");
// Shares its text with ATTACK_ANIMATION but is a sound key, so either can change without the
// other.
inline const engine::StringName ENHANCED_SOUND("attack");
inline const engine::StringName SWIPE_SOUND("claw_swipe");
inline const engine::StringName HIT_SOUND("hit");
// Cooldown keys are separate from the sound keys and carry the cat's name, which the sound keys
// lack.
inline const engine::StringName HAQI_COOLDOWN("purrkin_haqi");
inline const engine::StringName ENHANCED_COOLDOWN("purrkin_enhanced_attack");
inline const engine::StringName SWIPE_COOLDOWN("purrkin_claw_swipe");
inline const engine::StringName HIT_COOLDOWN("purrkin_hit");

inline constexpr const char* CLAW_IMAGE = "assets/actors/purrkin/sprites/claw";

}  // namespace game::purrkin_keys
