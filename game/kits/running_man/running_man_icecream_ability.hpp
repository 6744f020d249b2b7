#pragma once
// The running man's one ability. He eats an ice cream and throws a fan of them
// at the nearest enemy; every hit chills the victim (a stacking slow), grows
// the fan toward its next evolution and charges the blinkdrive: a dash that
// slows the whole game, hides him, lays a trail of afterimages behind every
// enemy and sweeps them back to the route's end, hurting whoever they cross.
// Dashes build an overload that decays; past the limit he burns out and dies.
// A small panel under him shows the fan, the load and the evolution progress.
//
// The dash's waits are real time, so it lasts the same on the wall clock
// whatever the time scale; casting and the overload run in game time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/task.hpp"
#include "game/fighter/base_ability.hpp"

namespace engine {
class AnimatedSprite2D;
class CanvasLayer;
class Label;
class ProgressBar;
class Sprite2D;
class SpriteFrames;
class VBoxContainer;
}  // namespace engine

namespace game {

struct MovementRequest;
class RunningManIcecreamProjectile;

class RunningManIcecreamAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "RunningManIcecreamAbility";
  static constexpr double FALLBACK_BODY_RADIUS = 36.0;
  static constexpr double SPAWN_GAP = 36.0;
  static constexpr int TELEPORT_STEPS = 2;
  static constexpr double EXIT_PUSH_SECONDS = 0.16;
  static constexpr double UNCAPPED_DAMAGE = 9999999.0;
  enum class CastState { READY, EATING, RECOVERY };

  RunningManIcecreamAbility() : BaseAbility(NODE_NAME) {}

  // Ice cream and slow.
  std::string projectile_scene = "scenes/projectiles/running_man_icecream_projectile";
  double cast_cooldown = 1.35;
  double eat_duration = 0.45;
  double recovery_duration = 0.2;
  int initial_shots_per_cast = 1;
  double shot_spread_degrees = 8.0;
  int hits_per_evolution_multiplier = 2;
  double projectile_damage = 20.0;
  double projectile_speed = 760.0;
  double projectile_lifetime = 3.0;
  double slow_layer_duration = 1.0;
  double slow_multiplier_per_layer = 0.8;
  double slow_min_speed_factor = 0.25;
  int blinkdrive_hits_required = 5;
  int action_priority = 24;
  // Dash.
  double blinkdrive_trigger_delay = 0.2;
  double blinkdrive_drink_duration = 0.55;
  double blinkdrive_ready_duration = 0.35;
  double blinkdrive_trace_hold_duration = 0.5;
  double blinkdrive_target_back_distance = 150.0;
  double blinkdrive_min_target_gap = 110.0;
  double blinkdrive_wall_safe_padding = 36.0;
  int blinkdrive_priority = 90;
  double blinkdrive_time_scale = 0.1;
  // Afterimage trail.
  double blinkdrive_trace_duration = 0.34;
  double blinkdrive_recall_duration = 0.055;
  double blinkdrive_recall_step_delay = 0.012;
  double blinkdrive_final_fade_duration = 0.08;
  int blinkdrive_afterimage_count = 11;
  int blinkdrive_afterimages_per_target = 7;
  double blinkdrive_afterimage_damage = 10.0;
  double blinkdrive_target_damage_cap = 120.0;
  double blinkdrive_run_image_scale = 1.35;
  // Overload.
  double overload_per_use = 0.35;
  double overload_decay_per_second = 0.055;
  double overload_fatal_threshold = 1.0;
  double overload_fatal_delay = 2.0;
  double overload_shake_pixels = 7.0;

  ARENA_TUNABLES(RunningManIcecreamAbility, BaseAbility, ARENA_FIELD(projectile_scene), ARENA_FIELD(cast_cooldown),
                 ARENA_FIELD(eat_duration), ARENA_FIELD(recovery_duration), ARENA_FIELD(initial_shots_per_cast),
                 ARENA_FIELD(shot_spread_degrees), ARENA_FIELD(hits_per_evolution_multiplier),
                 ARENA_FIELD(projectile_damage), ARENA_FIELD(projectile_speed), ARENA_FIELD(projectile_lifetime),
                 ARENA_FIELD(slow_layer_duration), ARENA_FIELD(slow_multiplier_per_layer),
                 ARENA_FIELD(slow_min_speed_factor), ARENA_FIELD(blinkdrive_hits_required),
                 ARENA_FIELD(action_priority), ARENA_FIELD(blinkdrive_trigger_delay),
                 ARENA_FIELD(blinkdrive_drink_duration), ARENA_FIELD(blinkdrive_ready_duration),
                 ARENA_FIELD(blinkdrive_trace_hold_duration), ARENA_FIELD(blinkdrive_target_back_distance),
                 ARENA_FIELD(blinkdrive_min_target_gap), ARENA_FIELD(blinkdrive_wall_safe_padding),
                 ARENA_FIELD(blinkdrive_priority), ARENA_FIELD(blinkdrive_time_scale),
                 ARENA_FIELD(blinkdrive_trace_duration), ARENA_FIELD(blinkdrive_recall_duration),
                 ARENA_FIELD(blinkdrive_recall_step_delay), ARENA_FIELD(blinkdrive_final_fade_duration),
                 ARENA_FIELD(blinkdrive_afterimage_count), ARENA_FIELD(blinkdrive_afterimages_per_target),
                 ARENA_FIELD(blinkdrive_afterimage_damage), ARENA_FIELD(blinkdrive_target_damage_cap),
                 ARENA_FIELD(blinkdrive_run_image_scale), ARENA_FIELD(overload_per_use),
                 ARENA_FIELD(overload_decay_per_second), ARENA_FIELD(overload_fatal_threshold),
                 ARENA_FIELD(overload_fatal_delay), ARENA_FIELD(overload_shake_pixels))

  void setup(const ActorContextPtr& p_context) override;
  void on_battle_started() override;
  void on_battle_resolved() override;
  void on_battle_ended() override;
  void on_actor_died() override;
  void teardown() override;
  void on_physics_tick(double delta) override;
  void _exit_tree() override;

  // Called by an ice cream that hit a fighter.
  void on_icecream_projectile_hit(ActorBody* target, Vec2 hit_point);

  // What tests and the panel read.
  CastState get_cast_state() const { return cast_state_; }
  double get_cooldown_remaining() const { return cooldown_remaining_; }
  int get_shots_per_cast() const { return shots_per_cast_; }
  int get_hits_toward_evolution() const { return hits_toward_evolution_; }
  int get_hits_for_next_evolution() const;
  int get_blinkdrive_charge() const { return blinkdrive_charge_; }
  int get_blinkdrive_hits_required() const;
  bool is_first_blinkdrive_cast() const { return is_first_blinkdrive_cast_; }
  bool is_blinkdrive_trigger_pending() const { return blinkdrive_trigger_pending_; }
  bool is_blinkdrive_active() const { return is_blinkdrive_active_; }
  bool is_time_scaled() const { return time_scaled_; }
  bool is_hidden() const { return hidden_.saved; }
  double get_overload() const { return overload_; }
  bool is_fatal_overload_pending() const { return fatal_overload_pending_; }
  std::vector<RunningManIcecreamProjectile*> get_live_projectiles() const;
  std::vector<engine::Sprite2D*> get_live_afterimages() const;
  engine::Label* get_shot_label() const { return shot_label_.get(); }
  engine::Label* get_load_label() const { return load_label_.get(); }
  engine::ProgressBar* get_evolution_bar() const { return evolution_bar_.get(); }
  engine::Label* get_overload_text() const { return overload_text_.get(); }

  // The dash's route: the running man's position, then one point behind each
  // target in route order; and the targets in that order.
  std::vector<ActorBody*> collect_blinkdrive_targets() const;
  Vec2 point_behind_target(Vec2 target, Vec2 direction) const;
  std::vector<Vec2> build_route(const std::vector<ActorBody*>& targets) const;
  // The position and direction at the share `t` of the route's length.
  static void sample_route(const std::vector<Vec2>& points, double t, Vec2 fallback, Vec2& position,
                           Vec2& direction);
  // How many afterimages a dash against `targets` enemies lays.
  int afterimage_count_for(int targets) const;

  // The time-scale part of this running man's dash.
  void _begin_time_scale();
  void _end_time_scale();
  // Starts the dash trigger as a full charge would (tests, and the hit count).
  void start_blinkdrive_trigger();
  // The overload a dash adds at its finish.
  void _add_overload();

 private:
  struct HiddenRecord {
    bool saved = false;
    std::uint32_t layer = 0;
    std::uint32_t mask = 0;
    bool visible = true;
    bool shape_disabled = false;
  };

  bool can_act() const;
  ActorBody* find_target() const;
  void run_cast(double delta);
  void throw_fan(ActorBody* target);
  void spawn_icecream(Vec2 direction);
  void free_live_projectiles();
  void count_hit();
  void face_request(StringName animation, double lock, int priority, ActorBody* toward);

  // Dash.
  engine::Task run_trigger(int seq);
  engine::Task run_dash(int seq);
  engine::Task finish_dash(int seq, Vec2 point, Vec2 exit_direction);
  // The dash's waits: `seconds` of real time, a frame when not positive, none once out of the tree. Awaited in
  // place, without a coroutine of its own: the trail waits once per afterimage.
  struct RealWait {
    const RunningManIcecreamAbility* ability;
    double seconds;
    bool await_ready() const { return !ability->is_inside_tree(); }
    bool await_suspend(std::coroutine_handle<engine::Task::promise_type> awaiting) const;
    void await_resume() const noexcept {}
  };
  RealWait wait_real(double seconds) const { return {this, seconds}; }
  bool dash_valid(int seq) const;
  void submit_dash_movement(double delta);
  void warn_enemies(Vec2 end_point);
  void _cancel_blinkdrive_runtime();
  void _hide_blinkdrive_owner();
  void _restore_blinkdrive_owner();
  void start_video(int seq);
  engine::Task play_video(int seq, int token);
  void free_video();
  double start_sound_length() const;

  // Afterimages.
  engine::Node2D* afterimage_layer();
  engine::Task lay_trail(int seq, std::vector<Vec2> points, int target_count,
                         std::vector<engine::Weak<engine::Sprite2D>>* out);
  engine::Task recall_trail(int seq, std::vector<engine::Weak<engine::Sprite2D>> images, Vec2 end,
                            std::vector<engine::Weak<ActorBody>> targets);
  // The size of a target's picture for the afterimages' hit test, read from its
  // frames again only when its frames, animation, frame or scale changed.
  struct TargetPicture {
    std::shared_ptr<engine::SpriteFrames> frames;  // held, so a look at the pointer is a look at the frames
    std::uint64_t frames_version = 0;
    StringName animation;
    int frame = 0;
    Vec2 scale;
    Vec2 size;  // zero: no picture to measure (the body's circle stands in)
    bool read = false;
    // The target's picture and the node it is drawn at, found once: asked of the target, its nodes are
    // looked up again by path on every call.
    engine::AnimatedSprite2D* sprite = nullptr;
    engine::Node2D* shown = nullptr;
    bool nodes_found = false;
  };
  static void find_nodes(ActorBody* target, TargetPicture& kept);
  static Vec2 picture_size(ActorBody* target, TargetPicture& kept);
  static Vec2 measure_picture(ActorBody* target, TargetPicture& kept);
  // Hits every target (in order) the afterimage's sweep from `from` to `to` overlaps (interiors only), once per
  // afterimage and up to the cap per target; `pictures` runs beside `targets`.
  void scan_hits(engine::Sprite2D* image, Vec2 from, Vec2 to, const std::vector<engine::Weak<ActorBody>>& targets,
                 std::vector<TargetPicture>& pictures, std::vector<engine::ObjectId>& hit_by_this,
                 std::vector<std::pair<engine::ObjectId, double>>& dealt);
  void free_afterimages(const std::vector<engine::Weak<engine::Sprite2D>>& images);
  void free_live_afterimages();

  // Overload and panel.
  void _update_overload_decay(double delta);
  void _start_fatal_overload();
  void _tick_fatal_overload(double delta);
  void stop_fatal_feedback();
  void _apply_overload_tint();
  void show_overload_text();
  double visual_half_height() const;
  void _ensure_status_ui();
  void _update_status_ui_position();
  void _update_status_ui();
  void _clear_status_ui();

  void reset_for_battle();

  // Cast.
  CastState cast_state_ = CastState::READY;
  double state_timer_ = 0.0;
  double cooldown_remaining_ = 0.0;
  int shots_per_cast_ = 1;
  int hits_toward_evolution_ = 0;
  int blinkdrive_charge_ = 0;
  bool is_first_blinkdrive_cast_ = true;
  std::vector<engine::Weak<RunningManIcecreamProjectile>> live_projectiles_;

  // Dash.
  int blinkdrive_sequence_id_ = 0;
  bool blinkdrive_trigger_pending_ = false;
  bool is_blinkdrive_active_ = false;
  bool time_scaled_ = false;
  bool has_pending_teleport_ = false;
  Vec2 pending_teleport_;
  int pending_teleport_steps_ = 0;
  Vec2 exit_velocity_;
  double exit_velocity_time_ = 0.0;
  HiddenRecord hidden_;
  engine::Weak<engine::CanvasLayer> video_layer_;
  engine::Weak<engine::Sprite2D> video_image_;
  // The stop that holds him every step of a dash, made again only while the controller still holds the last.
  std::shared_ptr<MovementRequest> dash_stop_;
  int video_token_ = 0;
  std::vector<engine::Weak<engine::Sprite2D>> live_afterimages_;

  // Overload.
  double overload_ = 0.0;
  mutable double half_height_ = -1.0;  // measured once from the frames
  bool fatal_overload_pending_ = false;
  double fatal_timer_ = 0.0;
  double fatal_shake_time_ = 0.0;
  Vec2 fatal_base_offset_;
  engine::Weak<engine::VBoxContainer> status_ui_;
  engine::Weak<engine::Label> shot_label_;
  engine::Weak<engine::Label> load_label_;
  engine::Weak<engine::ProgressBar> evolution_bar_;
  engine::Weak<engine::Label> overload_text_;
};

}  // namespace game
