#pragma once
// The homing laser: a trigger area flying at a constant speed that turns toward
// its one target at a limited rate and ends on its first hit. It never picks a
// new target; once its target is gone it flies straight until its lifetime ends,
// still striking any enemy whose body it crosses on the way.
#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "engine/core/string_name.hpp"
#include "engine/physics/physics_body.hpp"

namespace game {

class ActorBody;
class DamageGate;

class KelvoLaserProjectile : public engine::Area2D, public engine::Tunable {
 public:
  static constexpr const char* SCENE = "scenes/projectiles/kelvo_laser_projectile";
  static constexpr const char* IMAGE = "assets/actors/kelvo/laser";
  // Projectiles sit on bit 2 and notice fighters' bodies (bit 1).
  static constexpr std::uint32_t COLLISION_LAYER = 1u << 2;
  static constexpr std::uint32_t COLLISION_MASK = 1u << 1;
  static constexpr double SHAPE_RADIUS = 6.0;
  static constexpr double VISUAL_LENGTH = 44.0;
  static constexpr int AUDIO_PRIORITY = 10;
  static constexpr double HIT_AUDIO_COOLDOWN = 0.08;

  explicit KelvoLaserProjectile(engine::StringName name = "KelvoLaserProjectile");

  double speed = 1000.0;
  double turn_speed = 4.0;
  double lifetime = 8.0;
  double hit_distance = 18.0;
  engine::StringName hit_audio_key = "laser_hit";
  engine::StringName hit_audio_cooldown_key = "kelvo_laser_hit";
  engine::StringName damage_tag = "kelvo_laser";

  ARENA_TUNABLES(KelvoLaserProjectile, engine::Tunable, ARENA_FIELD(speed), ARENA_FIELD(turn_speed),
                 ARENA_FIELD(lifetime), ARENA_FIELD(hit_distance), ARENA_FIELD(hit_audio_key),
                 ARENA_FIELD(hit_audio_cooldown_key), ARENA_FIELD(damage_tag))

  // Places the laser, records what it needs and points it at the target.
  void setup(engine::Vec2 start_position, ActorBody* target, double p_damage, ActorBody* owner,
             DamageGate* combat);

  double get_damage() const { return damage_; }
  engine::Vec2 get_direction() const { return direction_; }
  double get_time_lived() const { return time_lived_; }
  bool has_hit() const { return hit_; }
  // The target while the laser can still hit it.
  ActorBody* current_target() const;

  void _physics_process(double delta) override;

 private:
  bool can_hit(const ActorBody* fighter) const;
  void on_body_entered(engine::Node* body);
  void hit(ActorBody* fighter);
  void face_direction();

  double damage_ = 1.0;
  engine::Weak<ActorBody> target_;
  engine::Weak<ActorBody> owner_;
  engine::Weak<DamageGate> combat_;
  engine::Vec2 direction_{1.0f, 0.0f};
  double time_lived_ = 0.0;
  bool set_up_ = false;
  bool hit_ = false;
};

}  // namespace game
