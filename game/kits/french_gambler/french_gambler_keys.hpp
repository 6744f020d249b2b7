/*
 * Holds the constants shared by the ability, which picks pictures and sounds, and the projectile,
 * which finds its image node and tags its damage by them.
 */
#pragma once
// The French gambler's names, sound keys and picture paths, named once for the kit and its tests.
#include "engine/core/string_name.hpp"

namespace game::french_gambler_keys {

inline constexpr const char* PROJECTILE_SCENE = "scenes/projectiles/french_gambler_projectile";
// Takes the suit, then the point: a heart of point 3 gives cards/heart_3, without an extension.
inline constexpr const char* CARD_IMAGE_FORMAT = "assets/actors/french_gambler/cards/%s_%d";
inline constexpr const char* SHOE_IMAGE = "assets/actors/french_gambler/shoe";
// The suit changes only the picture; damage and recall go by the point.
inline constexpr const char* SUITS[] = {"club", "diamond", "heart", "spade"};
inline constexpr int MAX_CARD_POINT = 13;

inline const engine::StringName CARD_HIT_SOUND("french_card_hit");
inline const engine::StringName SHOE_FIRE_SOUND("french_shoe_fire");
inline const engine::StringName TAUNT_SOUND("french_taunt_1");
inline const engine::StringName CHECK_CARDS_SOUND("french_check_cards");
inline const engine::StringName TAUNT_SHOE_SOUND("french_taunt_shoe");

// Tags the damage of a slide; the two below tell a recalled card from a recalled shoe.
inline const engine::StringName SLIDE_TAG("french_card");
inline const engine::StringName CARD_RECALL_TAG("french_card_recall");
inline const engine::StringName SHOE_RECALL_TAG("french_shoe_recall");

inline constexpr const char* IMAGE_NODE = "Image";

}  // namespace game::french_gambler_keys
