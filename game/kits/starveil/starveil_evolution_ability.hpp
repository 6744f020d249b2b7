#pragma once
// The evolving gunner's whole kit. It attacks the nearest enemy on its own and
// its weapon grows with the hits it lands: a stone that keeps its speed through
// every bounce, a piercing spear, a spinning piercing cleaver, and finally a
// rifle fired in clips with a reload. Hits of the current stage's weapon count
// toward the next stage (3, 5, then 7); a stage never goes back within a
// battle. The projectile leaves at the start of an attack; the windup only
// holds the next attack back.
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/task.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/kits/starveil/starveil_projectiles.hpp"

namespace engine {
class Control;
class Label;
class ProgressBar;
class Tween;
}

namespace game {

class StarveilEvolutionAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "StarveilEvolutionAbility";
  static constexpr int FIRST_STAGE = 1;
  static constexpr int FINAL_STAGE = 4;
  static constexpr int ATTACK_PRIORITY = 12;
  static constexpr int EVOLVE_ANIMATION_PRIORITY = 30;
  static constexpr double MIN_ACTION_DURATION = 0.05;
  static constexpr double STAGE_4_WINDUP = 0.05;
  static constexpr double FIRST_ATTACK_DELAY = 0.25;
  static constexpr double ATTACK_SOUND_COOLDOWN = 0.05;
  static constexpr double EVOLVE_SOUND_COOLDOWN = 0.1;
  // Stages 2 to 4 strike each fighter once: no flight lasts this long.
  static constexpr double PIERCE_HIT_COOLDOWN = 999.0;
  static constexpr double BULLET_FADE_DURATION = 0.18;
  static constexpr double STONE_FALLBACK_HIT_RADIUS = 86.0;
  static constexpr double RELOAD_DISPLAY_TOP = 102.0;
  static constexpr int RELOAD_DISPLAY_Z = 1500;

  StarveilEvolutionAbility() : BaseAbility(NODE_NAME) {}

  double stage_1_damage = 28.0;
  double stage_2_damage = 34.0;
  double stage_3_damage = 42.0;
  double stage_4_damage = 18.0;
  double throw_windup = 1.0;
  double throw_cooldown = 2.0;
  double throw_lean_angle_deg = 30.0;
  double projectile_speed = 760.0;
  double projectile_lifetime = 2.2;
  double evolve_flash_duration = 0.35;
  double stage_2_windup = 0.35;
  double stage_2_lean_angle_deg = 45.0;
  double stage_2_cooldown = 1.0;
  double stage_2_speed = 1150.0;
  double stage_2_fade_duration = 1.5;
  double stage_3_windup = 0.22;
  double stage_3_lean_angle_deg = 60.0;
  double stage_3_cooldown = 0.7;
  double stage_3_speed = 1450.0;
  double stage_3_fade_duration = 1.5;
  double ak_speed = 1450.0;
  double hit_radius = 42.0;
  double stage_4_fire_interval = 0.08;
  int stage_4_magazine_size = 30;
  double stage_4_reload_duration = 2.0;
  double stage_4_spread_angle_deg = 9.0;
  double stage_4_recoil_angle_deg = 18.0;

  ARENA_TUNABLES(StarveilEvolutionAbility, BaseAbility, ARENA_FIELD(stage_1_damage), ARENA_FIELD(stage_2_damage),
                 ARENA_FIELD(stage_3_damage), ARENA_FIELD(stage_4_damage), ARENA_FIELD(throw_windup),
                 ARENA_FIELD(throw_cooldown), ARENA_FIELD(throw_lean_angle_deg), ARENA_FIELD(projectile_speed),
                 ARENA_FIELD(projectile_lifetime), ARENA_FIELD(evolve_flash_duration), ARENA_FIELD(stage_2_windup),
                 ARENA_FIELD(stage_2_lean_angle_deg), ARENA_FIELD(stage_2_cooldown), ARENA_FIELD(stage_2_speed),
                 ARENA_FIELD(stage_2_fade_duration), ARENA_FIELD(stage_3_windup),
                 ARENA_FIELD(stage_3_lean_angle_deg), ARENA_FIELD(stage_3_cooldown), ARENA_FIELD(stage_3_speed),
                 ARENA_FIELD(stage_3_fade_duration), ARENA_FIELD(ak_speed), ARENA_FIELD(hit_radius),
                 ARENA_FIELD(stage_4_fire_interval), ARENA_FIELD(stage_4_magazine_size),
                 ARENA_FIELD(stage_4_reload_duration), ARENA_FIELD(stage_4_spread_angle_deg),
                 ARENA_FIELD(stage_4_recoil_angle_deg))

  void teardown() override;
  void on_battle_started() override;
  void on_battle_resolved() override;
  void on_battle_ended() override;
  void on_actor_died() override;
  void on_physics_tick(double delta) override;

  // Hits a stage needs before the next (0 at the last stage).
  static int hits_to_evolve(int stage);
  // The windup and the cooldown of a stage as the fields set them.
  double stage_windup(int stage) const;
  double stage_cooldown(int stage) const;
  // Where a shot toward `aim` leaves the fighter at the current stage.
  Vec2 muzzle_point(Vec2 aim) const;
  // How the spear (stage 2), the cleaver (3) and the rifle bullet (4) are set up.
  StarveilProjectile::Settings projectile_settings(int stage) const;

  int get_stage() const { return stage_; }
  int get_stage_hits() const { return stage_hits_; }
  double get_cooldown() const { return cooldown_; }
  bool is_attacking() const { return attacking_; }
  bool is_reloading() const { return reloading_; }
  int get_magazine() const { return magazine_; }
  int magazine_capacity() const;
  double reload_duration() const;
  // The reload display while a reload runs.
  engine::Control* get_reload_display() const { return reload_display_.get(); }
  engine::ProgressBar* get_reload_bar() const { return reload_bar_.get(); }
  std::vector<engine::Node*> get_active_projectiles() const;

 private:
  bool can_act() const;
  void start_attack(ActorBody* target);
  engine::Task finish_windup(int seq, double windup);
  Vec2 stage_4_aim(Vec2 target_position) const;
  engine::Node* spawn_projectile(Vec2 aim);
  void on_projectile_hit(engine::Node* projectile);
  void forget_projectile(engine::ObjectId id);
  void free_all_projectiles();
  void evolve();
  void apply_stage_animation(bool flash);
  void burst_evolve_particles();
  void show_evolve_popup();
  void use_bullet();
  void start_reload();
  void advance_reload(double delta);
  void show_reload_display();
  void update_reload_display();
  void remove_reload_display();
  void lean_toward(Vec2 target_position, double duration);
  void recoil_from(Vec2 target_position);
  void stop_body_motion();
  engine::Node2D* image_root() const;
  engine::Node2D* effects_root() const;

  int stage_ = FIRST_STAGE;
  int stage_hits_ = 0;
  double cooldown_ = 0.0;
  bool attacking_ = false;
  int magazine_ = 30;
  bool reloading_ = false;
  double reload_elapsed_ = 0.0;
  // Raised by every attack and lifecycle hook: a windup that ends after it does nothing.
  int sequence_ = 0;
  std::vector<engine::Weak<engine::Node>> projectiles_;
  engine::Weak<engine::Tween> motion_tween_;
  engine::Weak<engine::Control> reload_display_;
  engine::Weak<engine::ProgressBar> reload_bar_;
};

}  // namespace game
