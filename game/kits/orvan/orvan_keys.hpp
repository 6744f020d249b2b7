/*
 * Gives the kit one place for the strings by which its nodes, requests and sounds are identified.
 * Being inline, each constant is a single object shared by all files that include it; the interned
 * names are built at start-up, the plain strings at compile time.
 */
#pragma once
// Interned names and fixed paths of the strategist's kit: its nodes, tags,
// sounds and texts.
#include "engine/core/string_name.hpp"

namespace game::orvan_keys {

using engine::StringName;

inline const StringName TAG_LASER("orvan_laser");
inline const StringName MOVE_KNOCKBACK("orvan_guzheng_knockback");
inline const StringName MOVE_HEART_SPEED("orvan_heart_rate_speed");
// Passed with whichever pluck is drawn, so all of them share one cooldown name.
inline const StringName SFX_GUZHENG_COOLDOWN("orvan_guzheng");

inline constexpr const char* UI_NODE = "OrvanUI";
inline constexpr const char* HR_CONTAINER_NODE = "HRContainer";
inline constexpr const char* HEART_LABEL_NODE = "HeartLabel";
inline constexpr const char* RATE_LABEL_NODE = "HRLabel";
inline constexpr const char* OVERHEAT_CONTAINER_NODE = "OverheatContainer";
inline constexpr const char* OVERHEAT_LABEL_NODE = "OverheatLabel";
inline constexpr const char* OVERHEAT_BAR_NODE = "OverheatBar";
inline constexpr const char* LASER_DRAW_NODE = "OrvanLaserDraw";
inline constexpr const char* SOUNDWAVE_NODE = "SoundwaveEffect";
// Looked up in the component registry, so it must match the registered name exactly; otherwise
// strikes show no wave.
inline constexpr const char* SOUNDWAVE_SCRIPT = "scripts/abilities/orvan_soundwave_draw";
inline constexpr const char* LASER_PLAYER_NODE = "OrvanLaserPlayer";
inline constexpr const char* LASER_HIT_PLAYER_NODE = "OrvanLaserHitPlayer";
inline constexpr const char* OVERHEAT_PLAYER_NODE = "OrvanOverheatPlayer";

// The three sounds the kit plays on its own players (no library key, no volume setting).
inline constexpr const char* SFX_LASER_PATH = "assets/actors/orvan/sfx/laser";
inline constexpr const char* SFX_LASER_HIT_PATH = "assets/actors/orvan/sfx/laser_hit";
inline constexpr const char* SFX_OVERHEAT_PATH = "assets/actors/orvan/sfx/overheat";

// The second code point is a variation selector that asks for the coloured emoji form of the
// heart.
inline constexpr const char* TEXT_HEART = "\u2764\uFE0F";
inline constexpr const char* TEXT_COOLING = "散热中";
inline constexpr const char* TEXT_OVERHEAT = "🔥 过热!";
inline constexpr const char* TEXT_TEAMMATE = "队友镭射关一下";
// The draw uses the array's own size, so entries can be added freely, but at least one must
// remain.
inline constexpr const char* ZITHER_QUIPS[] = {"进城的是给", "进城的人是给", "差点破绷了", "轻松绷住"};

}  // namespace game::orvan_keys
