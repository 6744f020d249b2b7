#pragma once
// The homing-laser fighter's attack: a homing laser at the nearest enemy, the
// first at once, each one stronger and sooner than the last (shot n deals n,
// the gap after it shrinks by a fixed step down to a floor). Only the battle
// hooks and the wheel's round reset start the ramp again; a target's death
// does not.
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/fighter/wheel_round_hooks.hpp"

namespace game {

class KelvoLaserAbility : public BaseAbility, public RoundResetListener {
 public:
  static constexpr const char* NODE_NAME = "KelvoLaserAbility";
  static constexpr const char* SHOOT_AUDIO_KEY = "shoot";
  static constexpr const char* SHOOT_AUDIO_COOLDOWN_KEY = "kelvo_shoot";
  static constexpr int SHOOT_AUDIO_PRIORITY = 10;
  static constexpr double SHOOT_AUDIO_COOLDOWN = 0.05;

  KelvoLaserAbility() : BaseAbility(NODE_NAME) {}

  std::string projectile_scene = "scenes/projectiles/kelvo_laser_projectile";
  double initial_attack_interval = 2.0;
  double min_attack_interval = 0.1;
  double interval_decrease_per_shot = 0.095;
  double initial_damage = 1.0;
  double damage_gain_per_shot = 1.0;
  double max_damage = 100.0;
  double projectile_speed = 1000.0;
  double projectile_turn_speed = 4.0;
  double projectile_lifetime = 8.0;

  ARENA_TUNABLES(KelvoLaserAbility, BaseAbility, ARENA_FIELD(projectile_scene), ARENA_FIELD(initial_attack_interval),
                 ARENA_FIELD(min_attack_interval), ARENA_FIELD(interval_decrease_per_shot),
                 ARENA_FIELD(initial_damage), ARENA_FIELD(damage_gain_per_shot), ARENA_FIELD(max_damage),
                 ARENA_FIELD(projectile_speed), ARENA_FIELD(projectile_turn_speed),
                 ARENA_FIELD(projectile_lifetime))

  void on_physics_tick(double delta) override;
  void on_battle_started() override;
  void on_battle_resolved() override;
  void on_battle_ended() override;
  void on_actor_died() override;
  void teardown() override;
  // Between wheel rounds: live lasers go and the ramp starts again at shot 1.
  void reset_round() override;

  // The damage the next shot will deal.
  double next_shot_damage() const;
  int get_shot_count() const { return shot_count_; }
  double get_attack_timer() const { return attack_timer_; }
  double get_current_attack_interval() const { return current_attack_interval_; }
  std::vector<engine::Node*> get_active_projectiles() const;

 private:
  bool can_act() const;
  ActorBody* find_target() const;
  void fire(ActorBody* target);
  void reset_ramp();
  void remove_all_lasers();

  double attack_timer_ = 0.0;
  double current_attack_interval_ = 2.0;
  int shot_count_ = 0;
  std::vector<engine::Weak<engine::Node>> active_projectiles_;
};

}  // namespace game
