#pragma once
// The hoodlum's and his scooter's names and sound keys, named once for the kit and its tests.
#include "engine/core/string_name.hpp"

namespace game::hoodlum_keys {

inline constexpr const char* ACTOR_ID = "hoodlum";
inline constexpr const char* SCOOTER_ACTOR_PATH = "data/actors/hoodlum_scooter";
inline constexpr const char* CIGARETTE_IMAGE = "assets/actors/hoodlum/cigarette";
inline constexpr const char* BATTLE_AUDIO_GROUP = "battle_audio_players";

// The hoodlum's animations.
inline const engine::StringName ANIM_RIDING_IDLE("riding_idle");
inline const engine::StringName ANIM_WHEELIE("wheelie");
inline const engine::StringName ANIM_FALLEN("fallen");
inline const engine::StringName ANIM_LANDED("landed");
inline const engine::StringName ANIM_BURNING_ATTACK("burning_attack");
inline const engine::StringName ANIM_KNIFE_STAB("knife_stab");

// The hoodlum's sounds.
inline const engine::StringName BURNOUT("burnout");
inline const engine::StringName DRIVE("drive");
inline const engine::StringName SCOOTER_DAMAGE("scooter_damage");
inline const engine::StringName CRASH("crash");
inline const engine::StringName STAB("stab");
inline const engine::StringName SCOOTER_DJ("scooter_dj");

// Tags of the two crash blows.
inline const engine::StringName SCOOTER_CRASH_TAG("scooter_crash");
inline const engine::StringName HOODLUM_CRASH_TAG("hoodlum_crash");

// The scooter fighter's animation and sounds.
inline const engine::StringName ANIM_SCOOTER_DESTROYED("scooter_destroyed");
inline const engine::StringName SCOOTER_HIT("scooter_hit");
inline const engine::StringName BOMB_PLANTED("bomb_planted");
inline const engine::StringName BOMB_COUNTDOWN("bomb_countdown");
inline const engine::StringName BOMB_EXPLOSION("bomb_explosion");
inline const engine::StringName BOMB_DEFUSED("bomb_defused");

// Set on a scooter fighter while its bomb counts down; a hoodlum never rides such a wreck.
inline const engine::StringName SELF_DESTRUCT_META("is_self_destructing");

// Node names.
inline const engine::StringName CIGARETTE_NODE("HoodlumCigarette");
inline const engine::StringName DJ_PLAYER_NODE("HoodlumDjPlayer");
inline const engine::StringName SMOKE_NODE("ScooterSmoke");
inline const engine::StringName SPARKS_NODE("ScooterSparks");
inline const engine::StringName RUN_LABEL_NODE("ScooterRunWarningLabel");
inline const engine::StringName EXPLOSION_NODE("NuclearExplosionVfx");
inline const engine::StringName SHOCKWAVE_NODE("ScooterNuclearShockwave");
inline const engine::StringName SHOCKWAVE_RUNNER_NODE("ScooterShockwaveRunner");

}  // namespace game::hoodlum_keys
