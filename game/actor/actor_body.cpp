/*
 * Finds controllers by name under an actor's ControllerRoot child and narrows them to their
 * concrete type. A missing root, a missing child or a child of another type all come back as null,
 * so callers check the result.
 */
#include "game/actor/actor_body.hpp"

#include "game/actor/actor_component.hpp"
#include "game/controllers/ability_controller.hpp"
#include "game/controllers/status_controller.hpp"
#include "game/battle/battle_controller.hpp"

namespace game {

ActorBody::ActorBody() : engine::Node2D("ActorBody") {}

ActorController* ActorBody::get_controller(StringName controller_name) const {
  engine::Node* root = get_child_by_name("ControllerRoot");
  return root ? dynamic_cast<ActorController*>(root->get_child_by_name(controller_name)) : nullptr;
}

// The cast needs the full class, which is why its header is included above.
AbilityController* ActorBody::get_ability_controller() const {
  return dynamic_cast<AbilityController*>(get_controller("AbilityController"));
}

StatusController* ActorBody::get_status_controller() const {
  return dynamic_cast<StatusController*>(get_controller("StatusController"));
}

ActorController* ActorContext::get_controller(StringName controller_name) const {
  ActorBody* b = body.get();
  return b ? b->get_controller(controller_name) : nullptr;
}

ActorBody* ActorComponent::get_body() const { return context ? context->body.get() : nullptr; }

BattleController* ActorComponent::get_battle() const { return context ? context->battle.get() : nullptr; }

}  // namespace game
