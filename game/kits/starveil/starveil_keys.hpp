/*
 * Holds the string constants that the kit's code shares, so a scene is registered under the same
 * text it is looked up by. The names are interned objects, while scene paths, picture paths and
 * display texts are plain constexpr pointers.
 */
#pragma once
// Interned names of the evolving gunner's kit: actions, animations, sounds,
// damage tags, scenes and pictures.
#include "engine/core/string_name.hpp"

namespace game::starveil_keys {

using engine::StringName;

inline const StringName ACTION_ATTACK("starveil_attack");

// The stage a projectile was thrown in, on the projectile node.
inline const StringName META_STAGE("starveil_stage");

inline const StringName SFX_THROW("throw");
inline const StringName SFX_AK_FIRE("ak_fire");
inline const StringName SFX_EVOLVE("evolve");
inline const StringName SFX_STONE_HIT("stone_hit");
inline const StringName SFX_BLADE_HIT("blade_hit");
inline const StringName SFX_AK_HIT("ak_hit");

// The attack cooldown has the same text as ACTION_ATTACK, so changing one does not change the
// other.
inline const StringName COOLDOWN_ATTACK("starveil_attack");
inline const StringName COOLDOWN_EVOLVE("starveil_evolve");
// StarveilProjectile passes this one key for its hits whatever sound they play.
inline const StringName COOLDOWN_HIT("starveil_hit");

inline const StringName TAG_STONE("starveil_stone");
inline const StringName TAG_SPEAR("starveil_spear");
inline const StringName TAG_CLEAVER("starveil_cleaver");
inline const StringName TAG_AK("starveil_ak");

// Being constexpr, these are ready before any dynamic initialisation, so static scene registration
// can use them.
inline constexpr const char* PROJECTILE_SCENE = "scenes/projectiles/starveil_projectile";
inline constexpr const char* STONE_SCENE = "scenes/projectiles/starveil_stone_projectile";

inline constexpr const char* STONE_IMAGE = "assets/actors/starveil/projectiles/stone";
inline constexpr const char* SPEAR_IMAGE = "assets/actors/starveil/projectiles/spear";
inline constexpr const char* CLEAVER_IMAGE = "assets/actors/starveil/projectiles/cleaver";

inline constexpr const char* RELOAD_TEXT = "换弹中...";
inline constexpr const char* EVOLVE_TEXT = "进化";

}  // namespace game::starveil_keys
