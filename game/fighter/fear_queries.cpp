/*
 * Walks the target's abilities and stops at the first that answers yes to one of three questions;
 * a null target or one without an ability controller counts as not spared.
 */
#include "game/fighter/fear_queries.hpp"

#include "game/fighter/ability_controller.hpp"
#include "game/fighter/actor_body.hpp"

namespace game {

bool is_spared_from_fear(const ActorBody* target) {
  AbilityController* abilities = target ? target->get_ability_controller() : nullptr;
  if (!abilities) return false;
  for (BaseAbility* a : abilities->get_abilities()) {
    if (a->is_fear_immune() || a->is_status_immune(TIGER_FEAR_STATUS_NAME)) return true;
    if (auto* rider = dynamic_cast<const ScooterRiderQuery*>(a); rider && rider->is_riding_scooter()) return true;
  }
  return false;
}

}  // namespace game
