#include "game/fighter/actor_component.hpp"

#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/fighter_roster.hpp"

namespace game {

ActorController* ActorContext::get_controller(StringName controller_name) const {
  ActorBody* b = body.get();
  return b ? b->get_controller(controller_name) : nullptr;
}

ActorBody* ActorComponent::get_body() const { return context ? context->body.get() : nullptr; }

BattleState* ActorComponent::get_battle() const { return context ? context->battle.get() : nullptr; }

FighterRoster* ActorComponent::get_roster() const { return context ? context->registry.get() : nullptr; }

DamageGate* ActorComponent::get_damage_gate() const { return context ? context->combat.get() : nullptr; }

}  // namespace game
