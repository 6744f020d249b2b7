/*
 * Names only: StringName objects, whole asset paths and printf patterns whose %d takes an int.
 * Being inline, each constant is one object shared by all the sources that include it.
 */
#pragma once
// The wealth character's names, sound keys and asset paths, named once for the kit and its tests.
#include "engine/core/string_name.hpp"

namespace game::mintra_keys {

inline const engine::StringName IDLE("idle");
inline const engine::StringName FLY("fly");
inline const engine::StringName JINGLO("jinglo");

inline const engine::StringName HUM("mintra_hum");
inline const engine::StringName FLY_SOUND_1("mintra_fly_1");
inline const engine::StringName FLY_SOUND_2("mintra_fly_2");
inline constexpr const char* JINGLO_SOUND_FORMAT = "mintra_jinglo_%d";
// One key for notes, coins and ingots, so hits of all three kinds share a single cooldown in their
// owner's audio controller.
inline const engine::StringName HIT_COOLDOWN("mintra_hit");
inline const engine::StringName HIT_VOLUME_KEY("hit");

// The note's default damage_tag in the projectile header spells out the same text, so the two have
// to change together.
inline const engine::StringName NOTE_TAG("mintra_note");
inline const engine::StringName COIN_TAG("mintra_coin");
inline const engine::StringName INGOT_TAG("mintra_ingot");

inline constexpr const char* NOTE_IMAGE_FORMAT = "assets/actors/mintra/note_%d";
inline constexpr int NOTE_IMAGE_COUNT = 6;
inline constexpr const char* COIN_IMAGE = "assets/actors/mintra/coin";
inline constexpr const char* INGOT_IMAGE = "assets/actors/mintra/ingot";
inline constexpr const char* HIT_SOUND = "assets/actors/mintra/sfx_hit";

inline constexpr const char* GAUGE_NODE = "MintraUI";
inline constexpr const char* HUM_PLAYER_NODE = "HumAudioPlayer";

}  // namespace game::mintra_keys
