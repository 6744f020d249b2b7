#pragma once
// The charged-laser dog's kit: one three-stage cycle on its own. It picks the
// nearest enemy in range, charges for as long as its charge sound plays while
// an orb grows at its mouth, then fires a wide beam for as long as its fire
// sound plays while its sprite spins and the recoil pushes it back, and after
// a short cooldown starts again. Stepped by the physics tick; the stage sounds'
// finished events may end a stage between steps.
#include "engine/core/object.hpp"
#include "game/fighter/base_ability.hpp"

namespace engine {
class AudioPlayer;
}

namespace game {

class WoofrelChargeOrb;
class WoofrelLaserBeam;

class WoofrelLaserAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "WoofrelLaserAbility";
  static constexpr double MOUTH_FORWARD_ANGLE = 1.5707963267948966;  // the mouth faces local +y
  static constexpr double FIRST_CHARGE_DELAY = 0.45;
  static constexpr double RECOIL_REQUEST_DURATION = 0.12;
  static constexpr int CHARGE_AUDIO_PRIORITY = 30;
  static constexpr int FIRE_AUDIO_PRIORITY = 40;
  static constexpr int CHARGE_STAGES = 5;

  enum class State { READY, CHARGING, FIRING };

  WoofrelLaserAbility() : BaseAbility(NODE_NAME) {}

  double charge_time = 5.66;
  double fire_duration = 5.5;
  double cooldown = 1.1;
  double acquire_range = 1250.0;
  double laser_range = 1320.0;
  double damage_per_second = 71.42857;
  double damage_tick_interval = 0.14;
  double damage_ramp_per_tick = 1.0;
  double beam_width = 104.0;
  Vec2 mouth_local_offset{0.0f, 52.0f};
  double charge_orb_max_radius = 38.0;
  int action_priority = 85;
  double recoil_speed = 240.0;
  int recoil_priority = 78;
  double fire_visual_spin_speed = 4.2;
  double fire_beam_sweep_radians = 0.18;

  ARENA_TUNABLES(WoofrelLaserAbility, BaseAbility, ARENA_FIELD(charge_time), ARENA_FIELD(fire_duration),
                 ARENA_FIELD(cooldown), ARENA_FIELD(acquire_range), ARENA_FIELD(laser_range),
                 ARENA_FIELD(damage_per_second), ARENA_FIELD(damage_tick_interval),
                 ARENA_FIELD(damage_ramp_per_tick), ARENA_FIELD(beam_width), ARENA_FIELD(mouth_local_offset),
                 ARENA_FIELD(charge_orb_max_radius), ARENA_FIELD(action_priority), ARENA_FIELD(recoil_speed),
                 ARENA_FIELD(recoil_priority), ARENA_FIELD(fire_visual_spin_speed),
                 ARENA_FIELD(fire_beam_sweep_radians))

  void teardown() override;
  void on_battle_started() override;
  void on_physics_tick(double delta) override;
  void on_battle_resolved() override;
  void on_battle_ended() override;
  void on_actor_died() override;

  State get_state() const { return state_; }
  double get_cooldown_remaining() const { return cooldown_remaining_; }
  double get_charge_duration() const { return charge_duration_; }
  double get_fire_duration() const { return fire_duration_; }
  ActorBody* get_target() const;
  WoofrelChargeOrb* get_charge_orb() const;
  WoofrelLaserBeam* get_laser_beam() const;
  // The stage sounds' players while they play.
  engine::AudioPlayer* get_fire_player() const;

 private:
  // One stage's sound: the player the audio controller returned (if any) and whether it finished.
  struct StageSound {
    engine::Weak<engine::AudioPlayer> player;
    bool finished = false;
    void forget() {
      player.reset();
      finished = false;
    }
  };

  bool may_act() const;
  bool is_valid_enemy(const ActorBody* candidate) const;
  ActorBody* find_target() const;
  void refresh_target();
  void aim_at_target();

  void try_start_charge();
  void charging_step(double delta);
  void start_fire();
  void firing_step(double delta, bool recoil);
  void finish_cycle();
  bool is_stage_finished(const StageSound& sound, double duration) const;
  static double player_duration(const engine::AudioPlayer* player, double fallback);
  engine::AudioPlayer* play_stage_sound(StringName key, int priority);
  void stop_stage_sound(StageSound& sound);

  void spawn_orb();
  void remove_orb();
  void spawn_beam();
  void cleanup_effects();
  void restore_rotation();
  void set_visual_rotation(double rotation);
  double aim_angle() const;

  State state_ = State::READY;
  double cooldown_remaining_ = 0.0;
  double state_timer_ = 0.0;
  engine::Weak<ActorBody> target_;
  Vec2 aim_direction_{1.0f, 0.0f};
  engine::Weak<WoofrelChargeOrb> charge_orb_;
  engine::Weak<WoofrelLaserBeam> laser_beam_;
  StageSound charge_sound_;
  StageSound fire_sound_;
  double charge_duration_ = 5.66;
  double fire_duration_ = 5.5;
  bool finish_fire_after_battle_ = false;
  int last_charge_stage_ = -1;
  double visual_spin_ = 0.0;
  double base_visual_rotation_ = 0.0;
};

}  // namespace game
