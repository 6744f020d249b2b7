/*
 * Holds the shared identifiers as inline constants, so every source file that includes them uses
 * the same objects. The paths and counts are compile-time constants and can be read at any moment,
 * which suits the hat scene's registration at namespace scope. The StringName objects are built
 * during program start-up instead, so another global initialiser should read them only after this
 * header has been included above it.
 */
#pragma once
// The hat thrower's names, sound keys and pictures, named once for the kit and its tests.
#include "engine/core/string_name.hpp"

namespace game::dorrin_keys {

inline const engine::StringName ACTION_THROW("dorrin_hat_throw");
inline const engine::StringName ACTION_DIVE("dorrin_dive");
// The thrown hat asks the thrower's action controller whether this action can start before it lets
// him take the hat back.
inline const engine::StringName ACTION_PICKUP("pickup");
inline const engine::StringName ACTION_DRAGGED("water_dragged");
inline const engine::StringName ANIM_THROW("throw");

inline const engine::StringName AUDIO_THROW("hat_throw");
inline const engine::StringName AUDIO_HIT("hat_hit");
inline const engine::StringName AUDIO_DIVE("dive");
inline const engine::StringName AUDIO_EMERGE("emerge");
inline const engine::StringName AUDIO_DROWN[] = {"drown_1", "drown_2", "drown_3"};
inline const engine::StringName COOLDOWN_THROW("dorrin_hat_throw_audio");
inline const engine::StringName COOLDOWN_HIT("dorrin_hat_hit_audio");
// Has the same text as ACTION_DIVE but is a separate constant, so renaming one leaves the other
// unchanged.
inline const engine::StringName COOLDOWN_DIVE("dorrin_dive");
inline const engine::StringName COOLDOWN_EMERGE("water_drag_trap_emerge");

inline const engine::StringName TAG_TELEPORT("dorrin_water_teleport");
inline const engine::StringName TAG_DRAG("water_drag");
inline const engine::StringName HAT_MARK("dorrin_hat_mark");

inline constexpr const char* HAT_SCENE = "scenes/projectiles/dorrin_hat_projectile";
inline constexpr const char* TRAP_SCRIPT = "scripts/abilities/water_drag_trap_ability";
inline constexpr const char* DRAGGED_SCRIPT = "scripts/status/water_dragged_status";
inline constexpr const char* CAMPING_HAT_IMAGE = "assets/actors/dorrin_quorv/sprites/camping_hat";
inline constexpr const char* THROWN_HAT_IMAGE = "assets/actors/dorrin_quorv/sprites/thrown_hat";
inline constexpr const char* HAND_IMAGE = "assets/actors/dorrin_quorv/sprites/drag_down";
inline constexpr const char* SPLASH_FOLDER = "assets/actors/dorrin_quorv/sprites/splash_frames/splash";
inline constexpr const char* FLOW_FOLDER = "assets/actors/dorrin_quorv/sprites/flow_frames/flow";
// The two sequences differ in length, 24 against 23, so a frame index valid for the splash can run
// past the end of the flow.
inline constexpr int SPLASH_FRAMES = 24;
inline constexpr int FLOW_FRAMES = 23;

}  // namespace game::dorrin_keys
