#pragma once
// The hat thrower's whole attack is one long cycle: he winds up and throws his
// camping hat at the nearest enemy; he may walk into it and take it back, and
// an enemy who touches it wears it. Two seconds later he dives into water,
// comes up away from that enemy, and a water drag trap springs up at the
// enemy's feet. When the trap is done the cycle starts again. He deals no
// damage himself: the drag does.
#include <string>

#include "engine/core/object.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/kits/dorrin_quorv/dorrin_keys.hpp"

namespace engine {
class Sprite2D;
class Tween;
}  // namespace engine

namespace game {

class DorrinHatProjectile;
class WaterDragTrapAbility;

class DorrinQuorvHatAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "DorrinQuorvHatAbility";
  static constexpr double FALLBACK_BODY_RADIUS = 42.0;
  static constexpr int HEAD_HAT_Z = 1005;
  static constexpr int SPLASH_Z = 1001;
  static constexpr double SPLASH_FPS = 18.0;
  static constexpr double SPLASH_SCALE = 0.42;

  enum class State { READY, THROW_WINDUP, HAT_ACTIVE, DRAG_WINDUP, DIVING, EMERGING, DRAGGING };

  DorrinQuorvHatAbility() : BaseAbility(NODE_NAME) {}

  std::string projectile_scene = dorrin_keys::HAT_SCENE;
  double throw_cooldown = 0.35;
  double throw_windup_time = 2.0;
  double throw_action_duration = 2.0;
  int throw_action_priority = 16;
  double hat_launch_speed = 760.0;
  double hat_deceleration = 95.0;
  double hat_pickup_delay = 0.35;
  double hat_lifetime = 5.5;
  double hat_spawn_distance = 24.0;
  double hat_head_scale = 0.055;
  double hat_head_offset = 18.0;
  double drag_windup_time = 2.0;
  double dive_delay = 0.42;
  double emerge_delay = 0.08;
  int dive_action_priority = 90;
  double dive_bob_height = 58.0;
  double teleport_min_enemy_distance = 280.0;
  int teleport_random_attempts = 18;
  double drag_trap_lifetime = 1.35;
  double drag_damage_per_second = 45.0;
  double drag_duration = 2.2;
  double drag_down_distance = 78.0;
  int drag_priority = 120;

  ARENA_TUNABLES(DorrinQuorvHatAbility, BaseAbility, ARENA_FIELD(projectile_scene), ARENA_FIELD(throw_cooldown),
                 ARENA_FIELD(throw_windup_time), ARENA_FIELD(throw_action_duration),
                 ARENA_FIELD(throw_action_priority), ARENA_FIELD(hat_launch_speed), ARENA_FIELD(hat_deceleration),
                 ARENA_FIELD(hat_pickup_delay), ARENA_FIELD(hat_lifetime), ARENA_FIELD(hat_spawn_distance),
                 ARENA_FIELD(hat_head_scale), ARENA_FIELD(hat_head_offset), ARENA_FIELD(drag_windup_time),
                 ARENA_FIELD(dive_delay), ARENA_FIELD(emerge_delay), ARENA_FIELD(dive_action_priority),
                 ARENA_FIELD(dive_bob_height), ARENA_FIELD(teleport_min_enemy_distance),
                 ARENA_FIELD(teleport_random_attempts), ARENA_FIELD(drag_trap_lifetime),
                 ARENA_FIELD(drag_damage_per_second), ARENA_FIELD(drag_duration), ARENA_FIELD(drag_down_distance),
                 ARENA_FIELD(drag_priority))

  void on_battle_started() override;
  void on_physics_tick(double delta) override;
  void on_actor_died() override;
  void on_battle_ended() override;
  void teardown() override;

  // Where the escape teleport goes: a random point of the arena at least the
  // minimum distance from `enemy`, on the thrower's side when one is found,
  // else the safe corner farthest from the enemy.
  Vec2 pick_escape_teleport_position(const ActorBody* enemy) const;

  State get_state() const { return state_; }
  double get_cooldown() const { return cooldown_; }
  DorrinHatProjectile* get_hat() const;
  ActorBody* get_marked_target() const { return marked_target_.get(); }
  engine::Sprite2D* get_head_hat() const { return head_hat_.get(); }
  WaterDragTrapAbility* get_trap() const;

 private:
  bool is_valid_enemy(const ActorBody* actor) const;
  void step(double delta);
  void try_throw();
  void release();
  void on_hat_attached(engine::ObjectId hat_id, ActorBody* target);
  void on_hat_gone(engine::ObjectId hat_id, bool picked);
  void dive();
  void escape();
  void emerge();
  void release_water_drag_trap(ActorBody* target, Vec2 point);
  void on_trap_finished(engine::ObjectId trap_id);
  void show_splash();
  void start_dive_animation();
  void stop_dive_animation();
  void restore_presentation();
  void remove_head_hat();
  void cleanup_cycle();
  void finish_cycle();
  double body_radius() const;

  State state_ = State::READY;
  double cooldown_ = 0.0;
  double state_timer_ = 0.0;
  engine::Weak<engine::Node> hat_;
  engine::Weak<ActorBody> pending_target_;
  engine::Weak<ActorBody> marked_target_;
  engine::Weak<engine::Sprite2D> head_hat_;
  engine::Weak<engine::Node> trap_;
  engine::Weak<engine::Tween> dive_tween_;
  Vec2 base_offset_;
};

}  // namespace game
