#pragma once
// The old man's thrown phone: flies straight at a constant speed, spinning,
// bounces off walls and bodies without losing speed, passes through its
// thrower and ends on its first hit of an enemy (each fighter at most once per
// hit cooldown while it lives).
#include <cstdint>
#include <unordered_map>

#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/physics_body.hpp"
#include "game/fighter/thrown_projectile.hpp"

namespace game {

class PhoneProjectile : public engine::RigidBody2D, public engine::Tunable, public ThrownProjectile {
 public:
  static constexpr const char* SCENE = "scenes/projectiles/phone_projectile";
  static constexpr const char* IMAGE = "assets/actors/grampo/phone";
  static constexpr const char* HIT_AREA = "HitArea";
  static constexpr std::uint32_t COLLISION_LAYER = 1u << 2;
  // Walls and fighters: it bounces off both.
  static constexpr std::uint32_t COLLISION_MASK = (1u << 0) | (1u << 1);
  static constexpr int AUDIO_PRIORITY = 10;
  static constexpr double AUDIO_COOLDOWN = 0.08;

  explicit PhoneProjectile(engine::StringName name = "PhoneProjectile");

  double damage = 26.0;
  double launch_speed = 920.0;
  double hit_cooldown = 0.35;
  double lifetime = 3.2;
  engine::StringName damage_tag = "phone";
  engine::StringName hit_audio_key = "phone_hit";
  engine::StringName bounce_audio_key = "phone_bounce";
  engine::StringName hit_audio_cooldown_key = "phone_hit";
  engine::StringName bounce_audio_cooldown_key = "phone_bounce";
  double spin_speed = 18.0;

  ARENA_TUNABLES(PhoneProjectile, engine::Tunable, ARENA_FIELD(damage), ARENA_FIELD(launch_speed),
                 ARENA_FIELD(hit_cooldown), ARENA_FIELD(lifetime), ARENA_FIELD(damage_tag),
                 ARENA_FIELD(hit_audio_key), ARENA_FIELD(bounce_audio_key), ARENA_FIELD(hit_audio_cooldown_key),
                 ARENA_FIELD(bounce_audio_cooldown_key), ARENA_FIELD(spin_speed))

  void setup(engine::Vec2 start_pos, engine::Vec2 target_pos, ActorBody* owner_actor, DamageGate* combat) override;
  // Nothing strikes a phone back; sent away from the point all the same.
  void deflect_from(engine::Vec2 world_position) override;

  void _integrate_forces(engine::PhysicsBodyState& state) override;

  bool has_hit_cooldown(const engine::Object* fighter) const;

 private:
  void on_hit_area_entered(engine::Node* body);
  void on_contact_started(engine::Node* other);
  void on_lifetime_ended();

  engine::Weak<ActorBody> owner_actor_;
  engine::Weak<DamageGate> combat_;
  engine::Weak<engine::Area2D> hit_area_;
  bool set_up_ = false;
  std::uint64_t lifetime_timer_ = 0;
  std::unordered_map<engine::ObjectId, double> hit_cooldowns_;
};

}  // namespace game
