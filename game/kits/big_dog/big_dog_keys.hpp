/*
 * Gives each name one inline constant, so all source files that include this header share a single
 * StringName object per name instead of each making its own.
 */
#pragma once
// Interned names of the big dog's kit: actions, animations, sounds and movement tags.
#include "engine/core/string_name.hpp"

namespace game::big_dog_keys {

using engine::StringName;

inline const StringName ACTION_GROWL("big_dog_growl");
inline const StringName ACTION_CHARGE("big_dog_charge");
inline const StringName ACTION_DASH("big_dog_dash");
inline const StringName ACTION_CHEW("big_dog_chew");
inline const StringName ACTION_ULTIMATE("big_dog_ultimate");

inline const StringName ANIM_IDLE("idle");
inline const StringName ANIM_ANGRY("angry");
inline const StringName ANIM_CHARGE("charge");
inline const StringName ANIM_DASH("dash");

inline const StringName SFX_GROWL("big_dog_growl");
inline const StringName SFX_CHARGE("big_dog_charge");
inline const StringName SFX_DASH("big_dog_dash");
inline const StringName SFX_CATCH("big_dog_catch");
inline const StringName SFX_AURA_BURST("big_dog_aura_burst");
inline const StringName SFX_ULTIMATE("big_dog_ultimate");

// MOVE_DASH, SFX_DASH and ACTION_DASH hold the same text but are separate constants. Only the call
// they are passed to tells them apart, and changing one leaves the others as they were.
inline const StringName MOVE_STOP("big_dog_stop");
inline const StringName MOVE_DASH("big_dog_dash");
inline const StringName MOVE_CHEW_FOLLOW("big_dog_chew_follow");
inline const StringName MOVE_RESUME("big_dog_resume");

}  // namespace game::big_dog_keys
