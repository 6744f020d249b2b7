/*
 * Gives the kit one shared spelling of its names and resource paths, so that places which
 * register, request or look up the same thing agree on its key. The names are objects built when
 * the program starts, while the paths are compile-time constants.
 */
#pragma once
// Interned names of the running man's kit: actions, animations, sounds, tags,
// nodes and pictures.
#include "engine/core/string_name.hpp"

namespace game::running_man_keys {

using engine::StringName;

inline const StringName ACTION_EAT("running_man_eat");
inline const StringName ACTION_BLINKDRIVE("running_man_blinkdrive");
inline const StringName ACTION_OVERLOAD("running_man_overload");

// visual_half_height measures the first frame of these four animations to place the overload text
// and the status panel around the fighter.
inline const StringName ANIM_IDLE("idle");
inline const StringName ANIM_EAT("eat_icecream");
inline const StringName ANIM_DRINK("drink_fizz");
inline const StringName ANIM_READY("blinkdrive_ready");

inline const StringName SFX_EAT("running_man_eat_icecream");
// Same text as ACTION_EAT, so the constant used does not tell the two apart by value.
inline const StringName SFX_EAT_COOLDOWN("running_man_eat");
inline const StringName SFX_HIT("running_man_hit");
inline const StringName SFX_LEVEL_UP("running_man_level_up");
inline const StringName SFX_DRINK("running_man_drink_fizz");
inline const StringName SFX_DASH_START("running_man_blinkdrive_start");
inline const StringName SFX_DASH("running_man_blinkdrive_dash");
inline const StringName SFX_DASH_END("running_man_blinkdrive_end");
inline const StringName SFX_AFTERIMAGE_ATTACK("running_man_afterimage_attack");

inline const StringName TAG_ICECREAM("running_man_icecream");
inline const StringName TAG_BLINKDRIVE("running_man_blinkdrive");
// Marks the damage he deals to himself when the overload burns out.
inline const StringName TAG_OVERLOAD("running_man_overload");
inline const StringName MOVE_SLOW("running_man_slow");
// The overload countdown also sends its stop request under this name.
inline const StringName MOVE_BLINKDRIVE("running_man_blinkdrive");

inline const StringName SLOW_STATUS_NAME("RunningManSlowStatus");
// A constexpr pointer is ready before any start-up code runs, so registration at namespace scope
// can use it whatever the order of the source files.
inline constexpr const char* SLOW_STATUS_SCRIPT = "scripts/status/running_man_slow_status";

inline const StringName AFTERIMAGE_LAYER("BlinkdriveAfterimageLayer");
inline const StringName VIDEO_LAYER("RunningManBlinkdriveCanvasLayer");
inline const StringName VIDEO_IMAGE("RunningManBlinkdriveStartVideo");
inline const StringName STATUS_UI("RunningManStatusUI");
inline const StringName OVERLOAD_TEXT("RunningManOverloadText");

inline constexpr const char* PROJECTILE_SCENE = "scenes/projectiles/running_man_icecream_projectile";
inline constexpr const char* ICECREAM_IMAGE = "assets/actors/running_man/icecream_projectile";
inline constexpr const char* RUN_IMAGE = "assets/actors/running_man/sprites/run";
inline constexpr const char* VIDEO_FRAME_PREFIX = "assets/actors/running_man/blinkdrive_start_frames/frame_";
inline constexpr int VIDEO_FRAME_COUNT = 14;

}  // namespace game::running_man_keys
