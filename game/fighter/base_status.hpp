#pragma once
// Base of every status: a lasting effect on its carrier, with a small set of
// hooks. The carrier's StatusController calls them on its enabled statuses in
// child order (the order they were added) over a list taken when the call
// starts: a status removed meanwhile is skipped, one switched off meanwhile
// still hears that call. A hook may remove its own status (remove_status) and
// add others; it must not free the carrier.
#include "game/fighter/actor_component.hpp"

namespace game {

class BaseStatus : public ActorComponent {
 public:
  using ActorComponent::ActorComponent;

  // Off: no hook reaches the status (get_status still finds it by name).
  bool enabled = true;

  // Undoes what the status made outside itself (labels, tints, slowed speeds);
  // called by remove_status right before the status is detached and freed, and
  // by on_battle_teardown. May run more than once.
  virtual void teardown() {}
  // The battle leaves the tree: `enabled` is already false.
  virtual void on_battle_teardown() { teardown(); }
  // The battle is decided: every registered carrier, after its abilities.
  virtual void on_battle_resolved() {}
  // Right after on_battle_resolved, on dead carriers only.
  virtual void on_battle_ended() {}
  // Every physics step of the carrier, whether fighter motion is active or not,
  // inside its integrate callback right after the abilities' tick; `delta` is
  // the step's scaled length (physics clock).
  virtual void on_physics_tick(double /*delta*/) {}
  // The carrier died: after its abilities heard it, before its death animation.
  virtual void on_actor_died() {}
  // Read once at the death: real seconds the body stays before it fades
  // (the largest of all abilities and statuses wins).
  virtual double get_death_retire_delay() const { return 0.0; }
};

}  // namespace game
