#pragma once
// Base of every status: a lasting effect on its carrier, with a small set of hooks.
#include "game/fighter/actor_component.hpp"

namespace game {

class BaseStatus : public ActorComponent {
 public:
  using ActorComponent::ActorComponent;

  bool enabled = true;

  virtual void teardown() {}
  virtual void on_battle_teardown() { teardown(); }
  virtual void on_battle_resolved() {}
  virtual void on_battle_ended() {}
  // Every physics step of the carrier, whether fighter motion is active or not.
  virtual void on_physics_tick(double /*delta*/) {}
  virtual void on_actor_died() {}
  virtual double get_death_retire_delay() const { return 0.0; }
};

}  // namespace game
