/*
 * Resolves a component's body and battle, and a context's controllers, through the references the
 * context holds, giving null when the context or body is missing.
 */
#include "game/actor/actor_component.hpp"

#include "game/actor/actor_body.hpp"
#include "game/battle/battle_controller.hpp"

namespace game {

ActorController* ActorContext::get_controller(StringName controller_name) const {
  ActorBody* b = body.get();
  return b ? b->get_controller(controller_name) : nullptr;
}

ActorBody* ActorComponent::get_body() const { return context ? context->body.get() : nullptr; }

BattleController* ActorComponent::get_battle() const { return context ? context->battle.get() : nullptr; }

}  // namespace game
