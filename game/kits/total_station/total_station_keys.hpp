/*
 * Gathers the string constants of one kit, namely node names, asset paths, ids and on-screen
 * texts, as inline compile-time values that including files can share without a separate
 * definition.
 */
#pragma once
// Node names, files and texts of the total station's kit.
namespace game::total_station_keys {

inline constexpr const char* TETHER_ROOT = "TotalStationTetherRoot";
// The argument must be an unsigned long long to match the format; an id of 42 gives
// "TetherGroup_42".
inline constexpr const char* TETHER_GROUP_FORMAT = "TetherGroup_%llu";
inline constexpr const char* TETHER_OUTER = "OuterGlow";
inline constexpr const char* TETHER_CORE = "InnerCore";
inline constexpr const char* TETHER_DOT = "PulseDot";
inline constexpr const char* COUNTDOWN_LABEL = "SummonCountdownLabel";
inline constexpr const char* TRANSFER_LABEL = "DamageTransferLabel";
inline constexpr const char* TRANSFER_ORB = "DamageTransferOrb";
inline constexpr const char* IMPACT_RING = "DamageTransferImpact";

// The asset paths from here on are written without a file extension, so keep new ones in the same
// form.
inline constexpr const char* SUMMON_SFX = "assets/actors/total_station/summon_burrow";
inline constexpr const char* SHOVEL_CHARGE_SFX = "assets/actors/total_station/shovel_charge";
inline constexpr const char* SHOVEL_RELEASE_SFX = "assets/actors/total_station/shovel_release";
inline constexpr const char* SHOVEL_HIT_SFX = "assets/actors/total_station/shovel_hit";
inline constexpr const char* SENIOR_DEFAULT_IMAGE = "assets/actors/total_station/civil_senior_default";
inline constexpr const char* SENIOR_CHARGE_IMAGE = "assets/actors/total_station/civil_senior_charge";
inline constexpr const char* SENIOR_ATTACK_IMAGE = "assets/actors/total_station/civil_senior_attack";

inline constexpr const char* SENIOR_ACTOR_ID = "civil_senior_puppet";
inline constexpr const char* SENIOR_DISPLAY_NAME = "土木学长";
inline constexpr const char* SENIOR_IMAGE_NODE = "SeniorImage";
inline constexpr const char* CHARGE_LABEL = "ChargeDamageLabel";
inline constexpr const char* CHARGE_SOUND_PLAYER = "ShovelChargePlayer";
inline constexpr const char* EMERGE_EFFECT = "EmergeEffect";
inline constexpr const char* EMERGE_SCAN_LINE = "EmergeScanLine";
inline constexpr const char* KNOCKBACK_TAG = "total_station_senior_knockback";

inline constexpr const char* TEXT_TRANSFER = "伤害转移";
// Takes an int and then a double, in that order: 3 and 2.46 give "召唤x3：2.5s".
inline constexpr const char* TEXT_COUNTDOWN_FORMAT = "召唤x%d：%.1fs";
// Needs an int, so a damage value held as a double has to be rounded or cast before it's passed.
inline constexpr const char* TEXT_CHARGE_FORMAT = "伤害：%d";
inline constexpr const char* TEXT_FULL_CHARGE = "这一击将会很疯狂！";

}  // namespace game::total_station_keys
