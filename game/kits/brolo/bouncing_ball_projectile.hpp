/*
 * Declares the thrown ball with its tunable values and the state it keeps between physics steps.
 * setup() must come first, since contacts and steps do nothing until it has run. The thrower and
 * the damage gate are held weakly, so either may disappear while the ball flies. The two cooldowns
 * differ in scope: hits are timed per fighter, thrower touches by one timer that deflect_from()
 * starts.
 */
#pragma once
// A ball that flies at a constant speed, bounces around the arena, hurts every
// enemy of its thrower it runs into (each at most once per hit cooldown) and
// tells its thrower when the thrower touches it.
#include <unordered_map>

#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/physics_body.hpp"
#include "game/fighter/thrown_projectile.hpp"

namespace game {

class BouncingBallProjectile : public engine::RigidBody2D, public engine::Tunable, public ThrownProjectile {
 public:
  static constexpr const char* SCENE = "scenes/projectiles/basketball_projectile";
  // Balls sit on their own layer and meet the walls, the fighters and other projectiles.
  static constexpr std::uint32_t COLLISION_LAYER = 1u << 2;
  // The mask includes the ball's own layer bit, so two balls can collide with each other.
  static constexpr std::uint32_t COLLISION_MASK = (1u << 0) | (1u << 1) | (1u << 2);
  static constexpr double AUDIO_COOLDOWN = 0.08;
  static constexpr int AUDIO_PRIORITY = 10;

  explicit BouncingBallProjectile(engine::StringName name = "BouncingBallProjectile");

  double damage = 30.0;
  // This is the live speed as well as the starting one: each deflection changes it.
  double launch_speed = 1200.0;
  double launch_angle_deg = -45.0;
  double hit_cooldown = 0.5;
  // Counted from a deflection, not from the touch report itself.
  double owner_touch_cooldown = 0.3;
  double owner_deflect_speed_bonus = 180.0;
  // Game-time seconds from setup(); a deflection does not extend them.
  double lifetime = 5.0;
  engine::StringName damage_tag = "basketball";
  engine::StringName hit_audio_key = "basketball_hit";
  engine::StringName bounce_audio_key = "basketball_bounce";
  engine::StringName hit_audio_cooldown_key = "projectile_hit";
  engine::StringName bounce_audio_cooldown_key = "projectile_bounce";
  double sfx_volume_db = -4.0;

  ARENA_TUNABLES(BouncingBallProjectile, engine::Tunable, ARENA_FIELD(damage), ARENA_FIELD(launch_speed),
                 ARENA_FIELD(launch_angle_deg), ARENA_FIELD(hit_cooldown), ARENA_FIELD(owner_touch_cooldown),
                 ARENA_FIELD(owner_deflect_speed_bonus), ARENA_FIELD(lifetime), ARENA_FIELD(damage_tag),
                 ARENA_FIELD(hit_audio_key), ARENA_FIELD(bounce_audio_key), ARENA_FIELD(hit_audio_cooldown_key),
                 ARENA_FIELD(bounce_audio_cooldown_key), ARENA_FIELD(sfx_volume_db))

  void setup(engine::Vec2 start_pos, engine::Vec2 target_pos, ActorBody* owner_actor,
             DamageGate* combat) override;
  void deflect_from(engine::Vec2 world_position) override;

  void _integrate_forces(engine::PhysicsBodyState& state) override;

  ActorBody* get_owner_actor() const { return owner_actor_.get(); }
  double owner_touch_cooldown_remaining() const { return owner_touch_cooldown_remaining_; }
  bool has_hit_cooldown(const engine::Object* fighter) const;

 private:
  void on_contact_started(engine::Node* other);
  bool may_report_owner_touch() const;
  void hurt(ActorBody* fighter);
  void play_sound(engine::StringName key, engine::StringName cooldown_key);
  void on_lifetime_ended();

  engine::Weak<ActorBody> owner_actor_;
  engine::Weak<DamageGate> combat_;
  bool set_up_ = false;
  // 0 means that no timer is pending.
  std::uint64_t lifetime_timer_ = 0;
  double owner_touch_cooldown_remaining_ = 0.0;
  // Seconds left per fighter id. has_hit_cooldown() tests only for presence, so entries must be
  // erased when they run out, which _integrate_forces does.
  std::unordered_map<engine::ObjectId, double> hit_cooldowns_;
};

}  // namespace game
