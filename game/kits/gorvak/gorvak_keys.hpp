/*
 * Gives the kit's source files one shared set of names, so a request and whatever looks it up
 * cannot drift apart through a misspelt literal. The constants are inline, so every file that
 * includes them uses the same objects.
 */
#pragma once
// Interned names of the heavy gunner's kit: actions, damage tags, sounds,
// movement tags and animations.
#include "engine/core/string_name.hpp"

namespace game::gorvak_keys {

using engine::StringName;

inline const StringName ACTION_SHOOT("gorvak_shoot");
inline const StringName ACTION_ROCKET("gorvak_rocket");
inline const StringName ACTION_EXECUTION("gorvak_execution");
inline const StringName ACTION_COUNTER("gorvak_counter");

// Two of these repeat the text of an action: "gorvak_rocket" and "gorvak_execution" each name both
// an action and a damage tag. The constant used shows which role is meant.
inline const StringName TAG_SHOT("gorvak_shot");
inline const StringName TAG_ROCKET("gorvak_rocket");
inline const StringName TAG_EXECUTION("gorvak_execution");

inline const StringName SFX_SHOT("gorvak_shot");
inline const StringName SFX_PUMP("gorvak_pump");
inline const StringName SFX_ROCKET_LAUNCH("gorvak_rocket_launch");
inline const StringName SFX_ROCKET_EXPLOSION("gorvak_rocket_explosion");
inline const StringName SFX_HAND_CANNON("gorvak_hand_cannon");
inline const StringName SFX_FLESH_SPLATTER("gorvak_flesh_splatter");
inline const StringName SFX_BLINK_START("gorvak_blinkdrive_start");
inline const StringName SFX_BLINK_DASH("gorvak_blinkdrive_dash");
inline const StringName SFX_BLINK_END("gorvak_blinkdrive_end");

inline const StringName MOVE_RECOIL_PUSH("gorvak_recoil_push");
inline const StringName MOVE_EXECUTION_LOCK("gorvak_execution_lock");
inline const StringName MOVE_OWNER_TELEPORT("gorvak_owner_teleport");

// Unlike the groups above, these carry no kit prefix.
inline const StringName ANIM_IDLE("idle");
inline const StringName ANIM_SHOOT("shoot");
inline const StringName ANIM_ROCKET_LOADED("rocket_loaded");
inline const StringName ANIM_ROCKET_EMPTY("rocket_empty");
inline const StringName ANIM_EXECUTION("execution");

}  // namespace game::gorvak_keys
