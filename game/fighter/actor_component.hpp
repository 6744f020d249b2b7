#pragma once
// Base of every node a fighter is built from (controllers, abilities, statuses).
#include "engine/core/node.hpp"
#include "game/fighter/actor_context.hpp"

namespace game {

class ActorComponent : public engine::Node {
 public:
  using engine::Node::Node;
  virtual void setup(const ActorContextPtr& p_context) { context = p_context; }
  ActorContextPtr context;

  // Shortcuts into the context; nullptr when unset or gone. Inline: every
  // ability asks them several times a step.
  ActorBody* get_body() const { return context ? context->body.get() : nullptr; }
  const ActorDefinition* get_definition() const { return context ? context->definition.get() : nullptr; }
  BattleState* get_battle() const { return context ? context->battle.get() : nullptr; }
  // The battle's fighters (who else fights) and where hits go (the damage gate).
  FighterRoster* get_roster() const { return context ? context->registry.get() : nullptr; }
  DamageGate* get_damage_gate() const { return context ? context->combat.get() : nullptr; }

  // A call that does nothing because it came at the wrong moment or on a fighter
  // without what it needs (before set-up, no container) says so once per
  // component and call: "<node> of <fighter>: <call> did nothing: <why>".
  void warn_misuse_once(const char* call, const char* why) const;
};

// The same for a call made by or about a node that is no component (a fighter's
// body, a kit's projectile): once per `caller` and call, naming `fighter`.
void warn_misuse_once(const engine::Node& caller, const ActorBody* fighter, const char* call, const char* why);

class ActorController : public ActorComponent {
 public:
  using ActorComponent::ActorComponent;
};

}  // namespace game
