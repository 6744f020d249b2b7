#pragma once
// The ping-pong ball: a rigid body that flies at a held speed, bounces off walls
// and fighters, hurts every enemy of its master it runs into (each at most once
// per hit cooldown), turns back toward the master after a bounce that already
// heads its way, and tells the master when it touches him. It has no lifetime:
// the master keeps it in play.
#include <unordered_map>

#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/physics/physics_body.hpp"

namespace game {

class ActorBody;
class DamageGate;

class PingPongBallProjectile : public engine::RigidBody2D, public engine::Tunable {
 public:
  static constexpr float RADIUS = 14.0f;
  // Balls sit on the projectiles' layer and meet the walls, the fighters and other projectiles.
  static constexpr std::uint32_t COLLISION_LAYER = 1u << 2;
  static constexpr std::uint32_t COLLISION_MASK = (1u << 0) | (1u << 1) | (1u << 2);
  static constexpr int AUDIO_PRIORITY = 10;
  static constexpr double AUDIO_COOLDOWN = 0.04;

  explicit PingPongBallProjectile(engine::StringName name = "PingPongBallProjectile");

  double damage = 25.0;
  double launch_speed = 1250.0;
  double rally_speed_bonus = 200.0;
  double max_ball_speed = 5000.0;
  double hit_cooldown = 0.35;
  double owner_touch_cooldown = 0.2;
  double owner_bounce_alignment_threshold = 0.15;
  engine::StringName damage_tag = "ping_pong_ball";
  engine::StringName hit_audio_key = "ping_pong_hit";
  engine::StringName wall_bounce_audio_key = "ping_pong_wall_bounce";

  ARENA_TUNABLES(PingPongBallProjectile, engine::Tunable, ARENA_FIELD(damage), ARENA_FIELD(launch_speed),
                 ARENA_FIELD(rally_speed_bonus), ARENA_FIELD(max_ball_speed), ARENA_FIELD(hit_cooldown),
                 ARENA_FIELD(owner_touch_cooldown), ARENA_FIELD(owner_bounce_alignment_threshold),
                 ARENA_FIELD(damage_tag), ARENA_FIELD(hit_audio_key), ARENA_FIELD(wall_bounce_audio_key))

  // The master touched the ball; the argument is the ball's position then.
  engine::Signal<engine::Vec2> owner_touched;

  // Places the ball, records its master and the combat gate, and serves it at `target_pos`.
  void setup(engine::Vec2 start_pos, engine::Vec2 target_pos, ActorBody* owner_actor, DamageGate* combat);
  // The master's return: faster by the rally bonus (within the serve and the cap), aimed at `target_pos`.
  void rally_toward(engine::Vec2 target_pos);

  void _integrate_forces(engine::PhysicsBodyState& state) override;

  double get_current_speed() const { return current_speed_; }
  double owner_touch_cooldown_remaining() const { return owner_touch_cooldown_remaining_; }
  bool has_hit_cooldown(const engine::Object* fighter) const;
  ActorBody* get_owner_actor() const { return owner_actor_.get(); }

  // What a contact start does; the physics calls it, tests may too.
  void on_contact_started(engine::Node* other);

 private:
  void aim_at(engine::Vec2 point, double speed);
  bool may_report_owner_touch() const;
  void report_owner_touch();
  void turn_toward_owner(const engine::Node* bounced_off);
  void hurt(ActorBody* fighter);
  void play_sound(engine::StringName key, engine::StringName cooldown_key);

  engine::Weak<ActorBody> owner_actor_;
  engine::Weak<DamageGate> combat_;
  bool set_up_ = false;
  double current_speed_ = 0.0;
  double owner_touch_cooldown_remaining_ = 0.0;
  std::unordered_map<engine::ObjectId, double> hit_cooldowns_;
};

}  // namespace game
