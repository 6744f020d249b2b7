#pragma once
// One thrown ice cream: a trigger area flying straight on its own. It passes
// through the thrower's team and the dead, reports its first enemy to the
// thrower's ability and ends at the arena's edge or when its lifetime runs out.
#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/physics/physics_body.hpp"

namespace game {

class ActorBody;
class RunningManIcecreamAbility;

class RunningManIcecreamProjectile : public engine::Area2D, public engine::Tunable {
 public:
  // Projectiles sit on bit 2 and notice fighters' bodies (bit 1).
  static constexpr std::uint32_t COLLISION_LAYER = 1u << 2;
  static constexpr std::uint32_t COLLISION_MASK = 1u << 1;
  static constexpr double SHAPE_RADIUS = 14.0;
  static constexpr double VISUAL_LENGTH = 44.0;

  explicit RunningManIcecreamProjectile(engine::StringName name = "RunningManIcecreamProjectile");

  double speed = 760.0;
  double lifetime = 3.0;
  engine::Weak<ActorBody> owner_actor;
  engine::Weak<RunningManIcecreamAbility> ability;

  ARENA_TUNABLES(RunningManIcecreamProjectile, engine::Tunable, ARENA_FIELD(speed), ARENA_FIELD(lifetime))

  // Lifetime ended or a wall met; never sent on a hit.
  engine::Signal<RunningManIcecreamProjectile*> expired;

  void setup(ActorBody* p_owner, engine::Vec2 p_direction, RunningManIcecreamAbility* p_ability, double p_speed,
             double p_lifetime);

  engine::Vec2 get_direction() const { return direction_; }
  bool is_finished() const { return finished_; }

  void _physics_process(double delta) override;

 private:
  bool can_hit(const ActorBody* fighter) const;
  void on_body_entered(engine::Node* body);
  void hit(ActorBody* fighter);
  void expire();
  void face_direction();

  engine::Vec2 direction_{1.0f, 0.0f};
  double flown_ = 0.0;
  bool finished_ = false;
  bool set_up_ = false;
};

}  // namespace game
