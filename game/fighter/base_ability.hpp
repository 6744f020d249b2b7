#pragma once
// Base of every ability: a context, an enabled flag, the hooks with do-nothing
// defaults (each says when it runs), tunable fields by name, and two arena
// utilities.
#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "game/fighter/actor_component.hpp"
#include "game/fighter/requests.hpp"

namespace game {

class BaseAbility : public ActorComponent, public engine::Tunable {
 public:
  using ActorComponent::ActorComponent;

  // Off: no hook reaches the ability (the controller still finds it by name).
  bool enabled = true;
  // Set by the do-nothing default of on_physics_tick: the ability has no tick
  // of its own, so the fan-out leaves it out from then on (most fighters carry
  // two such abilities, and every step asks every ability).
  bool has_no_physics_tick() const { return no_physics_tick_; }

  // Hooks. The fighter's AbilityController calls them on its enabled abilities
  // in child order (the order the abilities were added), over a list taken
  // when the call starts: an ability removed meanwhile is skipped, one switched
  // off meanwhile still hears that call. Unless a hook says otherwise it may
  // add or remove abilities and statuses (its own included), submit requests,
  // and free nodes; it must not free its own fighter's body directly (a death
  // goes through the HealthController).

  // Undoes what the ability made outside itself (nodes in the world, held time
  // scale parts, tasks); called by remove_ability right before the ability is
  // detached and freed, by the wheel battle for a beaten fighter, and by
  // on_battle_teardown. May run more than once; must not add abilities.
  virtual void teardown() {}
  // The battle leaves the tree (TEARDOWN): `enabled` is already false and the
  // ability never ticks again. Abilities already switched off are not called.
  virtual void on_battle_teardown() { teardown(); }
  // The battle becomes active, once per fighter; also for a fighter that joins
  // an active battle (a split, a wheel round's newcomer), right after it joined.
  virtual void on_battle_started() {}
  // The battle is decided (RESOLVED): every registered fighter, living or dead,
  // abilities before statuses. Abilities go on ticking; damage no longer counts.
  virtual void on_battle_resolved() {}
  // Right after on_battle_resolved, to the dead registered fighters only.
  virtual void on_battle_ended() {}
  // Every fixed physics step of the fighter while fighter motion is active
  // (BattleState::is_actor_motion_active; always without a battle), inside the
  // body's integrate callback: after the movement controller began its step,
  // before the statuses' tick, the hitboxes and the movement resolve. `delta`
  // is the step's scaled length (physics clock, current_game_time() is its end).
  // Movement requests submitted here act in this very step. The default is
  // private (see has_no_physics_tick): an override cannot call it and be left out.
 private:
  friend class AbilityController;
  virtual void on_physics_tick(double /*delta*/) { no_physics_tick_ = true; }
  bool no_physics_tick_ = false;

 public:
  // A touch between this fighter and another fighter began, both alive, when
  // either is known to the battle's contact routing (join_battle); reported at
  // the integrate phase after the solve, never inside Box2D. `other` is null
  // when it was freed meanwhile; the point is halfway between the two.
  virtual void on_body_collided(ActorBody* /*other*/, Vec2 /*point*/) {}
  // Asked by StatusController::add_status before a status is made; any
  // ability's true refuses it. Must not change anything.
  virtual bool is_status_immune(StringName /*status_name*/) const { return false; }
  // The same for the fear statuses ("TigerFearStatus", "fear").
  virtual bool is_fear_immune() const { return false; }
  // This fighter took a hit that counts: hit points already lowered, before the
  // death check, so a hook that heals averts the death. `source` may be null.
  virtual void on_damage_applied(double /*amount*/, ActorBody* /*source*/, const Tags& /*tags*/) {}
  // A living fighter's hit landed on `target`: after the target's on_damage_applied.
  virtual void on_damage_dealt(double /*amount*/, ActorBody* /*target*/, const Tags& /*tags*/) {}
  // This fighter died: before its statuses hear it, before the death animation
  // and before the roster announces the death.
  virtual void on_actor_died() {}
  // Read once at the death: the body stays this many real seconds longer before
  // it fades (the largest of all abilities and statuses wins).
  virtual double get_death_retire_delay() const { return 0.0; }
  // Asked by the stages' escape checks (once per game second): true keeps the
  // fighter from being executed or put back when it is outside the arena.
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
