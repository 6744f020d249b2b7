#pragma once
// The heavy cyborg gunner's whole kit. Every physics tick it picks one of
// three attacks by itself: the execution of a weakened enemy anywhere in the
// arena, a rocket barrage at an enemy beyond shotgun range, or a shotgun blast
// in a cone whose rhythm quickens with every shot. Warned of an enemy's
// time-slowing dash, it blinks to a safe point and leaves an afterimage trail.
//
// Waits of the sequences are real time, so their rhythm holds under slow
// motion; cooldowns, the execution countdown, rocket flights and every visual
// animation count game time.
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/task.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/fighter/blinkdrive_dash_warning.hpp"

namespace game {

class GorvakRocket;

class GorvakAbility : public BaseAbility, public BlinkdriveDashWarningListener {
 public:
  static constexpr const char* NODE_NAME = "GorvakAbility";
  static constexpr const char* AFTERIMAGE_LAYER_NAME = "GorvakAfterimageLayer";
  static constexpr const char* ROCKET_TEXTURE = "assets/actors/gorvak/rocket";
  static constexpr const char* AFTERIMAGE_TEXTURE = "assets/actors/gorvak/battle_idle";
  static constexpr double MAX_AIM_TILT = 0.41887902;  // 24 degrees
  static constexpr double SHOT_KICK = 0.08;
  static constexpr int EXECUTION_PIN_PRIORITY = 1200;
  static constexpr int TELEPORT_PRIORITY = 1200;

  enum class ExecutionPhase { NONE, COUNTDOWN, HAND_CANNON };

  GorvakAbility() : BaseAbility(NODE_NAME) {}

  // Cycle and shotgun.
  double attack_range = 360.0;
  double half_cone_angle_degrees = 28.0;
  double min_damage = 15.0;
  double max_damage = 100.0;
  double damage_distance_exponent = 2.0;
  double fire_cooldown = 1.75;
  double shoot_pose_time = 0.6;
  double pump_delay = 0.32;
  double shotgun_min_fire_cooldown = 0.82;
  double shotgun_min_shoot_pose_time = 0.34;
  double shotgun_min_pump_delay = 0.12;
  int shotgun_accel_shots_to_max = 6;
  int shotgun_double_tap_threshold = 6;
  double shotgun_double_tap_interval = 0.12;
  int pellet_count = 18;
  int spark_count = 12;
  int impact_sparks_per_hit = 3;
  int smoke_count = 7;
  double blast_duration = 0.24;
  int attack_priority = 18;
  double shot_volume_db = -4.0;
  double pump_volume_db = -7.0;
  // Rocket barrage.
  int rocket_count = 8;
  double rocket_sound_interval = 0.055;
  double rocket_spawn_interval = 0.07;
  double rocket_flight_time_min = 0.18;
  double rocket_flight_time_max = 0.28;
  double rocket_target_random_radius = 70.0;
  double rocket_explosion_radius = 65.0;
  double rocket_damage_min = 5.0;
  double rocket_damage_max = 50.0;
  double rocket_visual_length = 46.0;
  int rocket_priority = 16;
  double rocket_launch_volume_db = -7.0;
  double rocket_explosion_volume_db = -4.0;
  // Execution.
  double execute_hp_threshold = 200.0;
  double execution_countdown = 1.5;
  double execution_line_lock_time = 0.5;
  double hand_cannon_recoil_push_speed = 460.0;
  double hand_cannon_recoil_push_time = 0.2;
  double hand_cannon_recoil_hold = 0.42;
  int execution_priority = 100;
  double hand_cannon_volume_db = -2.0;
  double flesh_splatter_volume_db = 5.0;
  // Blinkdrive counter.
  int counter_priority = 90;
  double counter_safe_distance = 305.0;
  double counter_dash_duration = 0.16;
  int counter_afterimage_count = 12;
  double counter_afterimage_recall_time = 0.16;
  double counter_dash_sound_offset = 0.3;
  double blinkdrive_start_volume_db = 6.0;
  double blinkdrive_dash_volume_db = 7.0;
  double blinkdrive_end_volume_db = 6.0;

  ARENA_TUNABLES(GorvakAbility, BaseAbility, ARENA_FIELD(attack_range), ARENA_FIELD(half_cone_angle_degrees),
                 ARENA_FIELD(min_damage), ARENA_FIELD(max_damage), ARENA_FIELD(damage_distance_exponent),
                 ARENA_FIELD(fire_cooldown), ARENA_FIELD(shoot_pose_time), ARENA_FIELD(pump_delay),
                 ARENA_FIELD(shotgun_min_fire_cooldown), ARENA_FIELD(shotgun_min_shoot_pose_time),
                 ARENA_FIELD(shotgun_min_pump_delay), ARENA_FIELD(shotgun_accel_shots_to_max),
                 ARENA_FIELD(shotgun_double_tap_threshold), ARENA_FIELD(shotgun_double_tap_interval),
                 ARENA_FIELD(pellet_count), ARENA_FIELD(spark_count), ARENA_FIELD(impact_sparks_per_hit),
                 ARENA_FIELD(smoke_count), ARENA_FIELD(blast_duration), ARENA_FIELD(attack_priority),
                 ARENA_FIELD(shot_volume_db), ARENA_FIELD(pump_volume_db), ARENA_FIELD(rocket_count),
                 ARENA_FIELD(rocket_sound_interval), ARENA_FIELD(rocket_spawn_interval),
                 ARENA_FIELD(rocket_flight_time_min), ARENA_FIELD(rocket_flight_time_max),
                 ARENA_FIELD(rocket_target_random_radius), ARENA_FIELD(rocket_explosion_radius),
                 ARENA_FIELD(rocket_damage_min), ARENA_FIELD(rocket_damage_max), ARENA_FIELD(rocket_visual_length),
                 ARENA_FIELD(rocket_priority), ARENA_FIELD(rocket_launch_volume_db),
                 ARENA_FIELD(rocket_explosion_volume_db), ARENA_FIELD(execute_hp_threshold),
                 ARENA_FIELD(execution_countdown), ARENA_FIELD(execution_line_lock_time),
                 ARENA_FIELD(hand_cannon_recoil_push_speed), ARENA_FIELD(hand_cannon_recoil_push_time),
                 ARENA_FIELD(hand_cannon_recoil_hold), ARENA_FIELD(execution_priority),
                 ARENA_FIELD(hand_cannon_volume_db), ARENA_FIELD(flesh_splatter_volume_db),
                 ARENA_FIELD(counter_priority), ARENA_FIELD(counter_safe_distance),
                 ARENA_FIELD(counter_dash_duration), ARENA_FIELD(counter_afterimage_count),
                 ARENA_FIELD(counter_afterimage_recall_time), ARENA_FIELD(counter_dash_sound_offset),
                 ARENA_FIELD(blinkdrive_start_volume_db), ARENA_FIELD(blinkdrive_dash_volume_db),
                 ARENA_FIELD(blinkdrive_end_volume_db))

  // Hooks.
  void teardown() override;
  void on_battle_started() override;
  void on_battle_resolved() override;
  void on_battle_ended() override;
  void on_actor_died() override;
  void on_physics_tick(double delta) override;
  void on_running_man_blinkdrive_dash_warning(ActorBody* running_man_body, Vec2 recall_end_pos,
                                              const std::vector<Vec2>& recall_start_positions, bool immediate_dodge,
                                              bool is_heartbroken_trap) override;

  // The shotgun's timing before a blast, after `shots_fired` shots.
  struct Rhythm {
    double pump = 0.0;
    double pose = 0.0;
    double cooldown = 0.0;
  };
  Rhythm shotgun_rhythm(int shots_fired) const;
  // The cone damage an enemy takes at effective distance `eff` and angle `angle` (radians) off the axis.
  double cone_damage(double eff, double angle) const;
  // The splash damage at effective distance `eff`, or a negative value beyond the reach.
  double rocket_damage(double eff) const;

  // Body measures of any fighter, from its data.
  static double body_radius_of(const ActorBody* actor);
  static double visual_radius_of(const ActorBody* actor);
  static double half_height_of(const ActorBody* actor);

  // The counter's choice of a blink point (exposed for tests).
  Vec2 counter_safe_position(const ActorBody* runner, Vec2 recall_end_pos,
                             const std::vector<Vec2>& recall_start_positions) const;
  double score_counter_position(Vec2 p, const ActorBody* runner, Vec2 recall_end_pos,
                                const std::vector<Vec2>& recall_start_positions) const;

  // Read-only state for tests and views.
  double get_cooldown_remaining() const { return cooldown_remaining_; }
  int get_shotgun_shots_fired() const { return shotgun_shots_fired_; }
  bool is_attacking() const { return is_attacking_; }
  bool is_executing() const { return is_executing_; }
  bool is_countering() const { return is_countering_rm_blinkdrive_; }
  ExecutionPhase get_execution_phase() const { return execution_phase_; }
  ActorBody* get_execution_target() const { return execution_locked_target_.get(); }
  int active_rocket_count() const;
  int active_afterimage_count() const;

 private:
  // visual_radius_of, measured once per fighter record: the counter weighs every
  // fighter's clearance for every point it tries.
  double remembered_visual_radius(const ActorBody* actor) const;
  // Keyed by the record, held so its address keeps naming it.
  mutable std::unordered_map<const ActorDefinition*, std::pair<ActorDefinitionPtr, double>> visual_radii_;
  // Shared operations.
  bool can_act() const;
  std::vector<ActorBody*> get_enemy_bodies() const;
  void for_each_enemy_hit(const std::function<void(ActorBody* self, ActorBody* enemy)>& hit) const;
  bool is_valid_target(const ActorBody* actor) const;
  ActorBody* find_nearest_enemy() const;
  void face_direction(Vec2 d);
  bool request_action(StringName name, double duration, int priority);
  void request_animation(StringName name, double lock, int priority, bool flip);
  void request_idle();
  void play_audio(StringName key, int priority, double volume_db);
  engine::Task wait_real_seconds(double seconds);
  Vec2 own_animation_size(StringName animation) const;
  void set_sprite_rotation(double radians);
  void cancel_runtime();

  // Shotgun.
  engine::Task fire_shotgun(Vec2 d);
  void apply_cone_damage(Vec2 d);
  void tilt_toward(Vec2 d);
  void play_kick();
  void spawn_shotgun_blast(Vec2 d);

  // Rockets.
  engine::Task fire_rocket_barrage(engine::Weak<ActorBody> target);
  engine::Task play_rocket_launch_sounds(int attack_seq);
  void launch_rocket(Vec2 landing);
  void detonate_rocket(GorvakRocket* rocket, Vec2 p);
  void apply_rocket_damage(Vec2 p);
  void spawn_rocket_explosion(Vec2 p);

  // Execution.
  ActorBody* find_low_hp_target() const;
  bool begin_execution_hold(ActorBody* target);
  void advance_execution(double delta);
  void cancel_execution_state();
  void fire_hand_cannon();
  void play_recoil_sway();

  // Counter.
  engine::Task run_running_man_counter(int seq, engine::Weak<ActorBody> runner, Vec2 recall_end_pos,
                                       std::vector<Vec2> recall_start_positions, bool immediate_dodge);
  bool counter_valid(int seq) const;
  void blink_to(Vec2 safe);
  void set_visuals_hidden(bool hidden);
  engine::Node2D* get_afterimage_layer() const;
  std::vector<engine::Weak<engine::Sprite2D>> plot_counter_afterimages(Vec2 start, Vec2 end, bool face_left);
  engine::Task recall_afterimages(std::vector<engine::Weak<engine::Sprite2D>> images, Vec2 end);
  void clear_afterimages(const std::vector<engine::Weak<engine::Sprite2D>>& images);

  double cooldown_remaining_ = 0.0;
  int shotgun_shots_fired_ = 0;
  bool is_attacking_ = false;
  bool is_executing_ = false;
  bool is_countering_rm_blinkdrive_ = false;
  bool is_facing_left_ = false;
  // Bumped by the cancel, so a blast or barrage left over from an earlier
  // round never runs on into the next one.
  int attack_sequence_id_ = 0;
  ExecutionPhase execution_phase_ = ExecutionPhase::NONE;
  int execution_sequence_id_ = 0;
  double execution_countdown_left_ = 0.0;
  engine::Weak<ActorBody> execution_locked_target_;
  Vec2 execution_locked_position_;
  int counter_sequence_id_ = 0;
  std::vector<engine::Weak<GorvakRocket>> active_rockets_;
  std::vector<engine::Weak<engine::Sprite2D>> active_afterimages_;
  bool visuals_hidden_ = false;
};

}  // namespace game
