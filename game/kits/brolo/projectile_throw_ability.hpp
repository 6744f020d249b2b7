#pragma once
// The default fighter's throw: one basketball at a time at the nearest enemy,
// released after a windup. Touches of its own ball go to the fighter's elbow
// ability, which may strike the ball back (a stack of elbow power, a cut of the
// throw cooldown, a faster ball). No throw starts while the fighter drinks.
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/task.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/kits/brolo/brolo_drink_ability.hpp"
#include "game/fighter/kept_sibling.hpp"

namespace game {

class ProjectileThrowAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "ProjectileThrowAbility";
  static constexpr double FALLBACK_BODY_RADIUS = 42.0;
  static constexpr int AUDIO_PRIORITY = 10;
  static constexpr double AUDIO_COOLDOWN = 0.08;
  enum class ThrowState { READY, THROWING };

  ProjectileThrowAbility() : BaseAbility(NODE_NAME) {}

  std::string projectile_scene = "scenes/projectiles/basketball_projectile";
  double projectile_damage = 30.0;
  double projectile_speed = 1200.0;
  double projectile_lifetime = 5.0;
  double projectile_owner_deflect_speed_bonus = 180.0;
  double projectile_radius = 24.0;
  double throw_windup_time = 1.0;
  double animation_lock = 1.0;
  int animation_priority = 12;
  int max_active_projectiles = 1;
  double throw_cooldown = 0.0;
  double owner_elbow_cooldown_reduction = 1.0;
  double owner_elbow_max_cooldown_reduction = 5.0;
  StringName shoot_animation = "shoot_right";
  bool mirror_when_target_left = true;
  StringName throw_audio_key = "basketball_shoot";
  StringName throw_audio_cooldown_key = "projectile_throw";
  double sfx_volume_db = -4.0;

  ARENA_TUNABLES(ProjectileThrowAbility, BaseAbility, ARENA_FIELD(projectile_scene), ARENA_FIELD(projectile_damage),
                 ARENA_FIELD(projectile_speed), ARENA_FIELD(projectile_lifetime),
                 ARENA_FIELD(projectile_owner_deflect_speed_bonus), ARENA_FIELD(projectile_radius),
                 ARENA_FIELD(throw_windup_time), ARENA_FIELD(animation_lock), ARENA_FIELD(animation_priority),
                 ARENA_FIELD(max_active_projectiles), ARENA_FIELD(throw_cooldown),
                 ARENA_FIELD(owner_elbow_cooldown_reduction), ARENA_FIELD(owner_elbow_max_cooldown_reduction),
                 ARENA_FIELD(shoot_animation), ARENA_FIELD(mirror_when_target_left), ARENA_FIELD(throw_audio_key),
                 ARENA_FIELD(throw_audio_cooldown_key), ARENA_FIELD(sfx_volume_db))

  void teardown() override;
  void on_battle_started() override;
  void on_battle_ended() override;
  void on_actor_died() override;
  void on_physics_tick(double delta) override;

  // Cuts the remaining throw cooldown after an elbowed touch; the seconds cut (0 when nothing was).
  double reduce_throw_cooldown_from_owner_elbow();

  ThrowState get_throw_state() const { return state_; }
  double get_cooldown_remaining() const { return cooldown_remaining_; }
  double get_cooldown_reduction_used() const { return cooldown_reduction_used_; }
  // Live balls, oldest first.
  std::vector<engine::Node*> get_active_projectiles() const;

 private:
  bool can_act() const;
  bool may_start_throw() const;
  engine::Task windup(engine::Weak<ActorBody> target);
  void release(const engine::Weak<ActorBody>& target);
  bool spawn_projectile(Vec2 aim_point);
  void on_owner_touched(engine::ObjectId ball_id, Vec2 world_position);
  bool is_active(engine::ObjectId ball_id) const;
  void forget_projectile(engine::ObjectId ball_id);
  void prune_projectiles();
  void remove_all_projectiles();
  // What every lifecycle hook does first: cancel a pending windup and clear the arena of balls.
  void cancel_throw();

  ThrowState state_ = ThrowState::READY;
  std::vector<engine::Weak<engine::Node>> active_projectiles_;
  int throw_sequence_ = 0;
  double cooldown_remaining_ = 0.0;
  double cooldown_reduction_used_ = 0.0;
  // A brolo's drink, asked of at every tick.
  KeptSibling<BroloDrinkAbility> drink_;
};

}  // namespace game
