#pragma once
// The agent's pistol bullet. No physics body of its own: every physics step it
// walks its path with ray casts, passing through every fighter it meets (and
// hurting the enemies among them) and reflecting off anything else, the arena
// walls above all. So one bullet may cross several fighters, come back off a
// wall and strike them again.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/node2d.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/string_name.hpp"

namespace game {

class ActorBody;
class DamageGate;

class AgentBulletProjectile : public engine::Node2D {
 public:
  static constexpr const char* SCENE = "scenes/projectiles/agent_bullet_projectile";
  static constexpr const char* IMAGE = "assets/actors/agent/bullet";
  static constexpr int AUDIO_PRIORITY = 10;
  static constexpr double HIT_AUDIO_COOLDOWN = 0.04;
  static constexpr double BOUNCE_AUDIO_COOLDOWN = 0.08;

  explicit AgentBulletProjectile(engine::StringName name = "AgentBulletProjectile");

  double speed = 720.0;
  double lifetime = 3.0;
  double visual_width = 44.0;
  double hit_cooldown = 0.08;
  double bounce_sfx_chance = 0.4;
  engine::StringName damage_tag = "agent_pistol_bullet";
  std::vector<engine::StringName> hit_audio_keys{"bullet_hit_1", "bullet_hit_2"};
  engine::StringName bounce_audio_key = "bullet_bounce";
  double sfx_volume_db = -3.0;
  double bounce_volume_db = -5.0;
  int max_query_steps_per_frame = 8;

  // Set by setup().
  double damage = 15.0;
  engine::Vec2 direction{1.0f, 0.0f};

  // Announced after each hit on an enemy, once its damage was submitted.
  engine::Signal<ActorBody*> enemy_hit;
  // The bullet ended by itself (lifetime, owner gone or dead); it is removed at the end of the frame.
  engine::Signal<> expired;

  // Called once, after the bullet was added to the world and before its first step.
  void setup(engine::Vec2 start_pos, engine::Vec2 p_direction, ActorBody* p_owner_actor, DamageGate* p_combat,
             double p_damage);

  ActorBody* get_owner_actor() const;
  bool is_expired() const { return expired_; }
  bool has_hit_cooldown(const engine::Object* fighter) const;

  void _enter_tree() override;
  void _physics_process(double delta) override;

 private:
  void move_by(double distance);
  void try_hit_actor(ActorBody* actor, engine::Vec2 hit_point);
  void play_sound(engine::StringName key, engine::StringName cooldown_key, double cooldown, double volume_db);
  void expire();

  engine::Weak<ActorBody> owner_actor_;
  engine::Weak<DamageGate> combat_;
  double lifetime_elapsed_ = 0.0;
  std::unordered_map<engine::ObjectId, double> hit_cooldowns_;
  bool expired_ = false;
  // What one move's ray casts pass through (the owner, then each fighter crossed), kept so every step reuses it.
  std::vector<const engine::Node*> exclude_;
};

}  // namespace game
