#include "game/fighter/actor_component.hpp"

#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_state.hpp"

namespace game {

ActorController* ActorContext::get_controller(StringName controller_name) const {
  ActorBody* b = body.get();
  return b ? b->get_controller(controller_name) : nullptr;
}

ActorBody* ActorComponent::get_body() const { return context ? context->body.get() : nullptr; }

BattleState* ActorComponent::get_battle() const { return context ? context->battle.get() : nullptr; }

}  // namespace game
