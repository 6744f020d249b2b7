#pragma once
// The thrown camping hat: it flies out fast, slows down and spins. Its thrower
// may walk into it and take it back once the pick-up delay has passed; an
// enemy who touches it first wears it. Otherwise it runs out of life. Exactly
// one of its three events is raised, once.
#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/physics/physics_body.hpp"

namespace game {

class ActorBody;

class DorrinHatProjectile : public engine::RigidBody2D, public engine::Tunable {
 public:
  static constexpr float RADIUS = 16.0f;
  static constexpr float HIT_RADIUS = 36.0f;
  // Hats sit on the projectiles' layer and bounce off the walls only; fighters are met by the hit area.
  static constexpr std::uint32_t COLLISION_LAYER = 1u << 2;
  static constexpr std::uint32_t COLLISION_MASK = 1u << 0;
  static constexpr std::uint32_t HIT_MASK = 1u << 1;

  explicit DorrinHatProjectile(engine::StringName name = "DorrinHatProjectile");

  double launch_speed = 760.0;
  double deceleration = 95.0;
  double pickup_delay = 0.35;
  double lifetime = 5.5;
  double spin_speed = 8.0;

  ARENA_TUNABLES(DorrinHatProjectile, engine::Tunable, ARENA_FIELD(launch_speed), ARENA_FIELD(deceleration),
                 ARENA_FIELD(pickup_delay), ARENA_FIELD(lifetime), ARENA_FIELD(spin_speed))

  engine::Signal<> picked_up;
  engine::Signal<ActorBody*> hat_attached;
  engine::Signal<> expired;

  void setup(engine::Vec2 start_pos, engine::Vec2 target_pos, ActorBody* owner);

  void _integrate_forces(engine::PhysicsBodyState& state) override;
  // What a fighter entering the hit area does; the hat's own step calls it, tests may too.
  void on_hit_area_entered(engine::Node* body);

  bool is_finished() const { return finished_; }
  bool is_pickup_enabled() const { return pickup_enabled_; }
  ActorBody* get_owner_actor() const { return owner_actor_.get(); }

 private:
  bool owner_may_pick_up() const;
  bool owner_overlaps_hit_area() const;
  std::vector<ActorBody*> fighters_in_hit_area(engine::Vec2 at) const;
  void check_hit_area(engine::Vec2 at);
  void end_with(int which, ActorBody* target);

  engine::Weak<ActorBody> owner_actor_;
  bool set_up_ = false;
  bool finished_ = false;
  bool pickup_enabled_ = false;
  double life_timer_ = 0.0;
  int spin_direction_ = 1;
  std::vector<engine::ObjectId> inside_;  // fighters in the hit area at the last step
};

}  // namespace game
