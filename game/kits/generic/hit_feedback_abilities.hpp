#pragma once
// Hit feedback for any fighter: a floating number and an image flash per hit.
#include "game/fighter/base_ability.hpp"

namespace game {

class DamagePopupAbility : public BaseAbility {
 public:
  DamagePopupAbility() : BaseAbility("DamagePopupAbility") {}
  void on_damage_applied(double amount, ActorBody* source, const Tags& tags) override;
};

class HitFlashAbility : public BaseAbility {
 public:
  HitFlashAbility() : BaseAbility("HitFlashAbility") {}
  double flash_duration = 0.15;
  ARENA_TUNABLES(HitFlashAbility, BaseAbility, ARENA_FIELD(flash_duration))
  void on_damage_applied(double amount, ActorBody* source, const Tags& tags) override;
};

}  // namespace game
