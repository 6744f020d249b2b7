#pragma once
// The card dealer's names, sound keys and picture paths, named once for the kit and its tests.
#include "engine/core/string_name.hpp"

namespace game::dealer_guy_keys {

inline constexpr const char* CARD_SCENE = "scenes/projectiles/card_projectile";
inline constexpr const char* CARD_FACE_FORMAT = "assets/actors/dealer_guy/cards/%s_%d";
inline constexpr const char* CARD_BACK = "assets/actors/dealer_guy/cards/card_back";
// The suits in deck order; the deck holds ranks 1 (ace) to 13 of each.
inline constexpr const char* SUITS[] = {"spade", "heart", "club", "diamond"};
inline constexpr int RANKS_PER_SUIT = 13;

inline const engine::StringName DEAL_SOUND("deal");
inline const engine::StringName DEAL_COOLDOWN("dealer_deal");
inline const engine::StringName CARD_HIT_SOUND("card_hit");
inline const engine::StringName CARD_HIT_COOLDOWN("dealer_card_hit");
inline const engine::StringName CARD_TAG("dealer_card");

inline constexpr const char* CARD_LAYER_NODE = "DealerCardVfx";
inline constexpr const char* HAND_LABEL_NODE = "HandLabel";
inline constexpr const char* CARD_SPRITE_NODE = "CardSprite";

}  // namespace game::dealer_guy_keys
