#pragma once
// The agent's whole kit. It alternates a pistol cycle (a wind-up, a burst of
// bullets in a small fan at the nearest enemy, a recovery) with a sniper cycle
// that the pistol bullets charge: every enemy struck by one of the agent's
// bullets adds a cell to the bar under the fighter, and a full bar makes the
// agent stand, mark the nearest enemy, hit it wherever it is, then fire one
// follow-up bullet. One state machine stepped by the physics tick, so every
// wait follows the time scale and stands still while fighter motion is paused.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "game/fighter/base_ability.hpp"

namespace engine {
class Sprite2D;
}

namespace game {

class AgentBulletProjectile;
class AgentChargeBar;

class AgentAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "AgentAbility";
  static constexpr const char* AIM_MARKER_TEXTURE = "assets/actors/agent/aim_marker";
  static constexpr double FALLBACK_HALF_HEIGHT = 48.0;

  enum class State {
    INACTIVE,
    READY,
    PISTOL_WINDUP,
    PISTOL_BURST,
    PISTOL_RECOVERY,
    SNIPER_AIM,
    FOLLOWUP_DELAY,
    FOLLOWUP_POSE,
    SNIPER_RECOVERY,
  };

  AgentAbility() : BaseAbility(NODE_NAME) {}

  std::string bullet_scene = "scenes/projectiles/agent_bullet_projectile";
  double pistol_damage = 15.0;
  double sniper_damage = 100.0;
  double pistol_windup = 2.0;
  int pistol_burst_count = 3;
  double pistol_burst_interval = 0.12;
  double pistol_recovery = 0.2;
  double sniper_aim_time = 0.75;
  double sniper_recovery = 0.3;
  int sniper_charge_required = 5;
  double followup_pistol_delay = 0.5;
  double followup_pistol_pose_time = 0.12;
  std::vector<float> bullet_spread{-0.09f, 0.0f, 0.09f};
  double aim_marker_size = 100.0;
  Vec2 muzzle_offset{40.0f, 2.0f};
  int action_priority = 42;
  int sniper_action_priority = 82;
  int movement_stop_priority = 900;
  double sfx_volume_db = -3.0;
  double pistol_volume_db = -5.0;
  double sniper_ready_volume_db = 3.0;
  double sniper_recoil_angle = 0.16;

  ARENA_TUNABLES(AgentAbility, BaseAbility, ARENA_FIELD(bullet_scene), ARENA_FIELD(pistol_damage),
                 ARENA_FIELD(sniper_damage), ARENA_FIELD(pistol_windup), ARENA_FIELD(pistol_burst_count),
                 ARENA_FIELD(pistol_burst_interval), ARENA_FIELD(pistol_recovery), ARENA_FIELD(sniper_aim_time),
                 ARENA_FIELD(sniper_recovery), ARENA_FIELD(sniper_charge_required),
                 ARENA_FIELD(followup_pistol_delay), ARENA_FIELD(followup_pistol_pose_time),
                 ARENA_FIELD(bullet_spread), ARENA_FIELD(aim_marker_size), ARENA_FIELD(muzzle_offset),
                 ARENA_FIELD(action_priority), ARENA_FIELD(sniper_action_priority),
                 ARENA_FIELD(movement_stop_priority), ARENA_FIELD(sfx_volume_db), ARENA_FIELD(pistol_volume_db),
                 ARENA_FIELD(sniper_ready_volume_db), ARENA_FIELD(sniper_recoil_angle))

  void setup(const ActorContextPtr& p_context) override;
  void teardown() override;
  void on_battle_started() override;
  void on_battle_resolved() override;
  void on_battle_ended() override;
  void on_actor_died() override;
  void on_physics_tick(double delta) override;

  State get_state() const { return state_; }
  int get_hit_charge() const { return hit_charge_; }
  int get_required_charge() const { return std::max(sniper_charge_required, 1); }
  bool is_sniper_queued() const { return sniper_queued_; }
  ActorBody* get_sniper_target() const;
  AgentChargeBar* get_charge_bar() const;
  engine::Sprite2D* get_aim_marker() const;
  // The muzzle in world coordinates for the current facing.
  Vec2 get_muzzle_position() const;

 private:
  bool may_act() const;
  ActorBody* find_target() const;
  bool is_valid_enemy(const ActorBody* candidate) const;
  bool should_start_sniper_now() const;
  bool try_sniper();
  engine::Node* world_effect_root() const;

  void step_ready();
  void step_pistol_windup(double delta);
  void step_pistol_burst(double delta);
  void step_pistol_recovery(double delta);
  void step_sniper_aim(double delta);
  void step_followup_delay(double delta);
  void step_followup_pose(double delta);
  void step_sniper_recovery(double delta);
  // Runs the state timer down; true when it ran out.
  bool run_timer(double delta);
  void enter(State state, double timer);

  void fire_next_pistol_bullet();
  void start_pistol_recovery();
  void spawn_pistol_bullet(Vec2 direction);
  bool start_sniper_aim();
  void refresh_sniper_target();
  void fire_sniper_shot();
  void fire_followup_bullet();
  void finish_sniper_cycle();
  void on_bullet_enemy_hit();
  void forget_bullet(engine::ObjectId bullet_id);
  void remove_all_bullets();

  void face(Vec2 direction);
  void play_pose(StringName animation, int priority, double lock);
  void play_sound(StringName key, StringName cooldown_key, double cooldown, double volume_db, int priority);
  void stop_motion();

  void ensure_charge_bar();
  void update_charge_bar(double delta);
  void show_aim_marker(ActorBody* target);
  void update_aim_marker(double delta);
  void remove_aim_marker();
  double half_height_of(const ActorBody* actor) const;
  // half_height_of the marked fighter's data, worked out once per data (the marker asks every step).
  double marked_half_height(const ActorBody* actor);
  void draw_sniper_trace(Vec2 from, Vec2 to);
  void play_recoil(Vec2 hit_point);
  void stop_recoil();

  void cancel_runtime(bool clear_bullets);
  double body_radius() const;

  State state_ = State::INACTIVE;
  double state_timer_ = 0.0;
  int burst_index_ = 0;
  int hit_charge_ = 0;
  double charge_flash_time_ = 0.0;
  bool sniper_queued_ = false;
  engine::Weak<ActorBody> sniper_target_;
  engine::Weak<ActorBody> marker_target_;
  ActorDefinitionPtr marked_definition_;  // held, so its address is never another's
  double marked_half_height_ = 0.0;
  bool facing_left_ = false;
  double base_visual_rotation_ = 0.0;
  engine::Weak<AgentChargeBar> charge_bar_;
  engine::Weak<engine::Sprite2D> aim_marker_;
  std::vector<engine::Weak<AgentBulletProjectile>> active_bullets_;
  engine::ObjectId recoil_tween_id_ = 0;
};

}  // namespace game
