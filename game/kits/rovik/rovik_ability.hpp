#pragma once
// The tomato thrower: his whole kit is this one ability. At battle start he is
// unseen and out of collisions; he drops into the arena centre, hurts and
// pushes back the enemies near the landing, calls a ring of tomatoes in from
// beyond the screen, announces a combo and throws the whole ring. Afterwards
// the throw loop throws orbiting tomatoes one per voice line, thrown tomatoes
// lie where they bounce and rejoin the orbit when he walks over them, and
// every throw of the last tomato sends him after it for a dunk.
//
// Sequences run per frame on game time. Each checks its counter (a change is a
// cancel) and whether he can act (the tiger's fear stops him for a while): the
// entrance and its barrage hold while he cannot act and go on afterwards; the
// throw loop ends and starts again as soon as he can act with tomatoes in orbit.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/task.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/fighter/wheel_round_hooks.hpp"

namespace engine {
class AudioPlayer;
class Sprite2D;
}

namespace game {

class RovikTomatoProjectile;

class RovikAbility : public BaseAbility, public RoundResetListener {
 public:
  static constexpr const char* NODE_NAME = "RovikAbility";
  static constexpr int MAX_TOMATOES = 16;

  RovikAbility() : BaseAbility(NODE_NAME) {}

  // Entrance and core.
  std::string tomato_scene = "scenes/projectiles/rovik_tomato_projectile";
  int tomato_count = 16;
  double tomato_damage = 25.0;
  double landing_damage = 55.0;
  double landing_radius = 150.0;
  double landing_knockback_speed = 620.0;
  double landing_recovery_time = 0.35;
  double tomato_orbit_radius = 112.0;
  double orbit_height_offset = -20.0;
  double drop_duration = 0.28;
  double summon_prep_delay = 0.18;
  double summon_duration = 1.36;
  double summon_duration_variance = 0.22;
  double summon_stagger = 0.035;
  double summon_random_delay = 0.08;
  double summon_settle_buffer = 0.08;
  double summon_offscreen_margin = 150.0;
  double drop_start_x = 430.0;
  double drop_start_y = 520.0;
  int action_priority = 95;
  int knockback_priority = 72;
  int scripted_movement_priority = 1200;
  double sfx_volume_db = -7.0;
  // Orbit and throw loop.
  double tomato_homing_speed = 820.0;
  double tomato_homing_turn_speed = 8.0;
  double tomato_recycle_orbit_radius = 92.0;
  double orbit_rotation_speed = 1.75;
  // Dunk.
  double tomato_dunk_damage = 45.0;
  double tomato_dunk_windup_duration = 0.1;
  double tomato_dunk_stomp_duration = 0.26;
  double tomato_dunk_rebound_duration = 0.2;
  double tomato_dunk_impact_radius = 110.0;
  double tomato_dunk_rebound_distance = 96.0;
  double tomato_dunk_rebound_height = 78.0;
  double tomato_dunk_air_lift = 190.0;
  double tomato_dunk_safe_edge_margin = 72.0;
  double tomato_dunk_separation_padding = 18.0;

  ARENA_TUNABLES(RovikAbility, BaseAbility, ARENA_FIELD(tomato_scene), ARENA_FIELD(tomato_count),
                 ARENA_FIELD(tomato_damage), ARENA_FIELD(landing_damage), ARENA_FIELD(landing_radius),
                 ARENA_FIELD(landing_knockback_speed), ARENA_FIELD(landing_recovery_time),
                 ARENA_FIELD(tomato_orbit_radius), ARENA_FIELD(orbit_height_offset), ARENA_FIELD(drop_duration),
                 ARENA_FIELD(summon_prep_delay), ARENA_FIELD(summon_duration),
                 ARENA_FIELD(summon_duration_variance), ARENA_FIELD(summon_stagger),
                 ARENA_FIELD(summon_random_delay), ARENA_FIELD(summon_settle_buffer),
                 ARENA_FIELD(summon_offscreen_margin), ARENA_FIELD(drop_start_x), ARENA_FIELD(drop_start_y),
                 ARENA_FIELD(action_priority), ARENA_FIELD(knockback_priority),
                 ARENA_FIELD(scripted_movement_priority), ARENA_FIELD(sfx_volume_db),
                 ARENA_FIELD(tomato_homing_speed), ARENA_FIELD(tomato_homing_turn_speed),
                 ARENA_FIELD(tomato_recycle_orbit_radius), ARENA_FIELD(orbit_rotation_speed),
                 ARENA_FIELD(tomato_dunk_damage), ARENA_FIELD(tomato_dunk_windup_duration),
                 ARENA_FIELD(tomato_dunk_stomp_duration), ARENA_FIELD(tomato_dunk_rebound_duration),
                 ARENA_FIELD(tomato_dunk_impact_radius), ARENA_FIELD(tomato_dunk_rebound_distance),
                 ARENA_FIELD(tomato_dunk_rebound_height), ARENA_FIELD(tomato_dunk_air_lift),
                 ARENA_FIELD(tomato_dunk_safe_edge_margin), ARENA_FIELD(tomato_dunk_separation_padding))

  // Hooks.
  void setup(const ActorContextPtr& p_context) override;
  void teardown() override;
  void on_battle_started() override;
  void on_battle_resolved() override;
  void on_battle_ended() override;
  void on_actor_died() override;
  void on_physics_tick(double delta) override;
  bool is_out_of_bounds_exempt() const override;
  bool is_fear_immune() const override;
  // A wheel round's survivor: a full orbit of fresh tomatoes and the throw loop again.
  void reset_round() override;

  // The nearest valid enemy (the tomatoes ask too); none without context, registry or body.
  ActorBody* find_target() const;
  // A grounded tomato the thrower touched asks to rejoin the orbit.
  bool request_pickup(RovikTomatoProjectile* tomato);

  // Tomato count as used: clamped to 1..16.
  int effective_tomato_count() const;
  // The offset of orbit slot `slot` of `count` at `phase` and `radius` from the body.
  Vec2 orbit_offset(int slot, int count, double phase, double radius) const;
  // Where tomato `index` starts its flight in: beyond the visible view.
  Vec2 offscreen_spawn_position(int index) const;
  // The rebound's end of a dunk on `target` from stomp point `stomp`, approached along `approach`.
  Vec2 dunk_safe_landing_position(ActorBody* target, Vec2 stomp, Vec2 approach) const;
  // Half the drawn height of a fighter, and its radius, as the dunk measures them.
  static double fighter_half_height(const ActorBody* fighter);
  static double fighter_radius(const ActorBody* fighter);

  bool is_intro_complete() const { return intro_complete_; }
  bool is_body_released() const { return body_released_; }
  bool is_initial_barrage_active() const { return initial_barrage_active_; }
  bool is_dunk_in_progress() const { return dunk_in_progress_; }
  bool is_scripted_motion_active() const { return scripted_motion_active_; }
  bool is_collision_suppressed() const { return collision_suppressed_; }
  Vec2 get_scripted_position() const { return scripted_position_; }
  std::vector<RovikTomatoProjectile*> get_tomatoes() const;
  std::vector<RovikTomatoProjectile*> get_orbit_tomatoes() const;
  engine::Sprite2D* get_landing_marker() const { return landing_marker_.get(); }

 private:
  using TomatoList = std::vector<engine::Weak<RovikTomatoProjectile>>;
  // Where a sequence stands when it looks again: still its turn, held by fear, or over.
  enum class Turn { GO, HOLD, OVER };

  // Shared rules.
  bool can_act() const;
  bool is_valid_enemy(const ActorBody* other) const;
  Turn sequence_turn(int n) const;
  // `sequence_turn` for the tomatoes' flights: whether he can act is asked once a frame for all of them.
  Turn flight_turn(int n);
  Turn dunk_turn(int k) const;
  void cancel();
  void cleanup(bool show_presentation);
  void suppress_collision();
  void restore_collision();
  void set_presentation_visible(bool on);
  void set_visual_rotation(double radians);
  double get_visual_rotation() const;
  engine::AudioPlayer* play_sound(engine::StringName key, int priority, engine::StringName cooldown_key,
                                  double cooldown);
  void request_action(engine::StringName action, double duration);
  void clear_action(engine::StringName action);
  void knock_back(ActorBody* target, Vec2 direction, double speed, engine::StringName tag);
  engine::Node* tomato_layer() const;
  engine::Node* effect_layer() const;
  Vec2 landing_point() const;
  void spawn_landing_dust(Vec2 point);
  void prune_tomatoes();
  // Whether `tomato` is still one of this thrower's tomatoes (the first list).
  bool is_kept(const RovikTomatoProjectile* tomato) const;
  void free_all_tomatoes();
  void forget_tomato(engine::ObjectId id);
  RovikTomatoProjectile* make_tomato(int index);

  // Waits of the kit: one frame of game time at a time. `hold` keeps a sequence waiting while
  // the fighter cannot act; without it such a wait fails. `ok` receives the result.
  engine::Task timed_wait(double duration, int n, bool hold, bool* ok);
  engine::Task sound_wait(engine::Weak<engine::AudioPlayer> sound, double fallback, int n, bool hold, bool* ok);
  // The game clock now (frame waits measure a frame's scaled time against it).
  double game_now() const;

  // Entrance.
  engine::Task run_intro_sequence(int n);
  engine::Task run_summon(int n, bool* ok);
  // One tomato's flight in: first its delay (a fear holds it), then the curve from beyond the screen onto its
  // slot. All of one summon are taken a frame at a time, in order, by one task.
  struct Flight {
    enum class Phase { DELAY, DELAY_HELD, FLYING, DONE };
    engine::Weak<RovikTomatoProjectile> tomato;
    int index = 0;
    Vec2 start;
    Vec2 slot;
    double delay = 0.0;
    double flight = 0.0;
    Phase phase = Phase::DONE;
    double waited = 0.0;  // of the delay
    double flown = 0.0;   // of the flight
    Turn turn = Turn::GO;  // the turn its last frame was taken in, and the clock then
    double clock = 0.0;
    Vec2 curve[4];
  };
  void begin_flight(Flight& f, int count, int n);
  void resume_flight(Flight& f, int count, int n);
  void check_delay(Flight& f, int count, int n);
  void check_delay_hold(Flight& f, int count, int n);
  void start_flying(Flight& f, int count, int n);
  void check_flying(Flight& f, int count, int n);
  engine::Task run_flights(std::vector<Flight> flights, int count, int n);
  engine::Task run_barrage(int n, bool* ok);
  void landing_burst(Vec2 at);
  void place_landing_marker(Vec2 at);
  void remove_landing_marker();
  void set_summon_pose(RovikTomatoProjectile* tomato, int index, int count, const Vec2 (&curve)[4], double t);
  // Within one frame of flights nothing moves the tomatoes' layer: its inverse is worked out for the first
  // tomato posed under it and kept for the others (cleared when the frame's flights are done).
  bool pose_frame_ = false;
  const engine::Node* pose_parent_ = nullptr;
  engine::Transform2D pose_to_parent_;
  // Nor does anything move him: where he stands is read for the first tomato blending toward its slot.
  bool pose_centre_read_ = false;
  Vec2 pose_centre_;
  Vec2 slot_point(int slot, int count, double radius) const;

  // Orbit and throw loop.
  void update_orbit(double delta);
  void try_start_throw_loop();
  engine::Task run_throw_loop(int n);
  void launch_tomato(RovikTomatoProjectile* tomato);

  // Dunk.
  void maybe_start_tomato_dunk(ActorBody* target);
  engine::Task start_tomato_dunk(engine::Weak<ActorBody> target, int k);
  void finish_dunk();
  void apply_tomato_dunk_damage(ActorBody* target, Vec2 stomp);
  Vec2 stomp_point(ActorBody* target) const;
  Vec2 safe_clamp(Vec2 point) const;

  int sequence_id_ = 0;
  int dunk_sequence_id_ = 0;
  bool intro_complete_ = false;
  // The entrance let go of the body (collision back, free to move): no longer exempt from the
  // out-of-bounds rule even while fear holds the rest of the entrance.
  bool body_released_ = false;
  bool initial_barrage_active_ = false;
  bool throw_loop_running_ = false;
  bool throw_loop_scheduled_ = false;
  bool dunk_in_progress_ = false;
  bool scripted_motion_active_ = false;
  bool collision_suppressed_ = false;
  Vec2 scripted_position_;
  std::uint64_t flight_turn_frame_ = UINT64_MAX;  // the frame `flight_can_act_` was asked in
  bool flight_can_act_ = false;
  double orbit_phase_ = 0.0;
  double base_visual_rotation_ = 0.0;
  std::uint32_t saved_layer_ = 0;
  std::uint32_t saved_mask_ = 0;
  engine::Weak<engine::Sprite2D> landing_marker_;
  std::vector<engine::Weak<engine::AudioPlayer>> sounds_;
  TomatoList tomatoes_;
  TomatoList orbit_tomatoes_;
  TomatoList entrance_tomatoes_;
  // The orbit list took a tomato the first list no longer holds: pruning looks at every list again.
  bool strays_ = false;
};

}  // namespace game
