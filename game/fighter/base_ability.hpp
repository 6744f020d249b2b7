#pragma once
// Base of every ability: a context, an enabled flag, the hooks with do-nothing
// defaults, tunable fields by name, and two arena utilities.
#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "game/fighter/actor_component.hpp"
#include "game/fighter/requests.hpp"

namespace game {

class BaseAbility : public ActorComponent, public engine::Tunable {
 public:
  using ActorComponent::ActorComponent;

  bool enabled = true;

  // Hooks.
  virtual void teardown() {}
  virtual void on_battle_teardown() { teardown(); }
  virtual void on_battle_started() {}
  virtual void on_battle_resolved() {}
  virtual void on_battle_ended() {}
  virtual void on_physics_tick(double /*delta*/) {}
  virtual void on_body_collided(ActorBody* /*other*/, Vec2 /*point*/) {}
  virtual bool is_status_immune(StringName /*status_name*/) const { return false; }
  virtual bool is_fear_immune() const { return false; }
  virtual void on_damage_applied(double /*amount*/, ActorBody* /*source*/, const Tags& /*tags*/) {}
  virtual void on_damage_dealt(double /*amount*/, ActorBody* /*target*/, const Tags& /*tags*/) {}
  virtual void on_actor_died() {}
  virtual double get_death_retire_delay() const { return 0.0; }
  virtual bool is_out_of_bounds_exempt() const { return false; }

  // The rectangle fighters move in (recomputed on every call).
  engine::Rect2 get_playable_arena_rect() const;
  // The position kept `margin` inside the playable rectangle; a negative margin
  // means the fighter's body radius (42 without data), at least 1.
  Vec2 clamp_position_to_arena(Vec2 position, double margin = -1.0) const;
};

// Fallback when nothing else gives the arena.
constexpr engine::Rect2 FALLBACK_ARENA_RECT{265.0f, 80.0f, 750.0f, 560.0f};
// The playable rectangle as seen from any node in the tree (kits' projectiles use it too).
engine::Rect2 playable_arena_rect_for(const engine::Node* node);

}  // namespace game
