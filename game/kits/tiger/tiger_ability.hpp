#pragma once
// The tiger's whole kit. At every physics step it picks by itself among a
// roar whose five widening arcs frighten the opponents they sweep, a claw
// rush whose hits may open bleeding wounds, and an execution: a crouch, a
// pounce through walls and fighters, and one bite that kills an opponent
// whose hit points have fallen low. The damage its wounds deal gathers in an
// execution pool, drawn as a red aura under the tiger and emptied by a bite.
//
// Every timer counts the tiger's own physics steps, so its rhythm stops while
// fighter motion is paused; the visuals run on game time.
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/task.hpp"
#include "engine/core/tween.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/base_ability.hpp"

namespace engine {
class CanvasLayer;
}

namespace game {

class TigerAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "TigerAbility";
  static constexpr const char* BLOOD_AURA_NAME = "BloodAura";
  static constexpr double ROAR_CHARGE_TIME = 0.55;
  // Claw reach and dash.
  static constexpr double CLAW_REACH = 150.0;
  static constexpr double FEARED_HIT_DISTANCE = 220.0;
  static constexpr double DASH_SPEED = 760.0;
  static constexpr double FEARED_DASH_SPEED = 880.0;
  static constexpr double MIN_DASH_TIME = 0.1;
  static constexpr double MAX_DASH_TIME = 2.5;
  static constexpr double CLAW_TIMER_AFTER_SWEEP = 0.48;
  // Roar waves.
  static constexpr int WAVE_COUNT = 5;
  static constexpr double WAVE_SWEEP_TIME = 0.58;
  static constexpr double WAVE_HIT_TOLERANCE = 42.0;
  // Execution.
  static constexpr double BITE_DISTANCE = 100.0;
  static constexpr int BITE_OVERLAY_LAYER = 150;
  static constexpr double FULL_AURA_POOL = 300.0;

  TigerAbility() : BaseAbility(NODE_NAME) {}

  double roar_interval = 4.0;
  double roar_range = 460.0;
  double fear_duration = 2.0;
  double fear_speed_mult = 0.45;
  double claw_cooldown = 0.9;
  double claw_damage = 30.0;
  double bleed_chance = 0.45;
  double execute_threshold = 200.0;
  double min_execute_distance = 350.0;
  double execute_windup_time = 1.0;
  double execute_max_windup_time = 4.0;
  double execute_pounce_speed = 1150.0;
  double execute_pounce_max_duration = 0.65;
  double execute_damage = 99999.0;
  double execute_cooldown_time = 5.0;

  ARENA_TUNABLES(TigerAbility, BaseAbility, ARENA_FIELD(roar_interval), ARENA_FIELD(roar_range),
                 ARENA_FIELD(fear_duration), ARENA_FIELD(fear_speed_mult), ARENA_FIELD(claw_cooldown),
                 ARENA_FIELD(claw_damage), ARENA_FIELD(bleed_chance), ARENA_FIELD(execute_threshold),
                 ARENA_FIELD(min_execute_distance), ARENA_FIELD(execute_windup_time),
                 ARENA_FIELD(execute_max_windup_time), ARENA_FIELD(execute_pounce_speed),
                 ARENA_FIELD(execute_pounce_max_duration), ARENA_FIELD(execute_damage),
                 ARENA_FIELD(execute_cooldown_time))

  // The pool that the tiger's wounds feed; emptied by each bite.
  double execute_pool = 0.0;
  void add_execute_pool(double amount);

  void on_battle_started() override;
  void on_physics_tick(double delta) override;
  void teardown() override;

  // The roar arcs' hit test, run by each wave at each of its updates.
  using HitRecord = std::unordered_set<engine::ObjectId>;
  // `wave` is the wave's place in its roar when it updates in the frame's process pass, -1 otherwise.
  void roar_wave_hit(HitRecord& record, Vec2 roar_point, Vec2 bearing, double radius, double half_angle_deg,
                     int wave = -1);

  static bool is_frightened(const ActorBody* target);

  // Sizes of the bite's teeth for a target of `body_radius` (42 without data) and an upper image `image_width` wide.
  struct TeethSizes {
    double height = 0.0, width = 0.0, scale = 0.0, gap = 0.0;
  };
  static TeethSizes teeth_sizes(double body_radius, double image_width);

  // Read-only state for tests and views.
  double get_claw_timer() const { return claw_timer_; }
  double get_execute_cooldown() const { return execute_cooldown_timer_; }
  bool is_charging_roar() const { return is_charging_roar_; }
  bool is_claw_dashing() const { return is_claw_dashing_; }
  double get_claw_dash_timer() const { return claw_dash_timer_; }
  bool is_feared_rush_used() const { return feared_claw_rush_used_; }
  bool is_in_windup() const { return is_in_execute_windup_; }
  bool is_pouncing() const { return is_executing_pounce_; }
  engine::Node2D* get_blood_aura() const { return blood_aura_.get(); }
  engine::CanvasLayer* get_teeth_overlay() const { return teeth_overlay_.get(); }

 private:
  // The fighters one update of a roar wave hits, kept so each update reuses the storage.
  std::vector<ActorBody*> hits_;
  // Where the opponents stood from a roar's point when its last wave updated. The roar's next wave, updated
  // right after it in the same frame's process pass (its next sibling, with nothing processed between), finds
  // them standing there still, unless that update frightened someone.
  struct WaveSight {
    const HitRecord* roar = nullptr;
    int wave = -1;
    std::uint64_t frame = 0;
    Vec2 point;
    std::vector<std::pair<ActorBody*, Vec2>> offsets;
  };
  WaveSight sight_;
  // The living fighters beside the tiger (itself and its allies among them), read in place: for loops that
  // change nothing until they end (gather first for one that may).
  const std::vector<ActorBody*>& living_beside() const;
  static bool is_opponent(const ActorBody* body, const ActorBody* other);
  ActorBody* nearest_opponent() const;
  double own_move_speed() const;
  void play_sound(engine::StringName key);
  void play_animation(engine::StringName name, int priority, double lock, bool flip);
  engine::Node2D* image_node() const;

  // Roar.
  void start_roar_charge();
  void charge_step(double delta);
  void roar();
  void give_fear(ActorBody* target);
  void spawn_charge_rings();
  void pulse_body();

  // Claw.
  void claw_check();
  void start_claw(ActorBody* target);
  void claw_dash_step(double delta);
  void claw_hit(ActorBody* target, Vec2 dir);
  void give_bleed(ActorBody* target);
  void spawn_claw_mark(Vec2 at, Vec2 dir);
  void lean(Vec2 dir);

  // Execution.
  void execution_check();
  void start_windup(ActorBody* target);
  void windup_step(double delta);
  void give_up_windup();
  void start_pounce(ActorBody* target);
  void pounce_step(double delta);
  void end_pounce();
  void drop_animation_lock_to_default();
  void execute_target(ActorBody* target);
  engine::Task bite(int seq, engine::Weak<ActorBody> target, Vec2 p);
  void redraw_blood_aura();

  double execute_cooldown_timer_ = 0.0;
  double roar_timer_ = 0.0;
  double claw_timer_ = 0.0;
  bool is_charging_roar_ = false;
  double charge_timer_ = 0.0;
  bool feared_claw_rush_used_ = false;

  bool is_claw_dashing_ = false;
  engine::Weak<ActorBody> claw_dash_target_;
  double claw_dash_timer_ = 0.0;
  Vec2 claw_dash_dir_{1.0f, 0.0f};

  bool is_in_execute_windup_ = false;
  double execute_windup_timer_ = 0.0;
  double total_windup_elapsed_ = 0.0;
  engine::Weak<ActorBody> windup_target_;
  bool is_executing_pounce_ = false;
  engine::Weak<ActorBody> pounce_target_;
  double pounce_timer_ = 0.0;
  std::uint32_t original_collision_layer_ = 0;
  std::uint32_t original_collision_mask_ = 0;

  engine::Weak<engine::Node2D> blood_aura_;
  engine::Weak<engine::CanvasLayer> teeth_overlay_;
  engine::Weak<engine::Tween> pulse_tween_;
  engine::Weak<engine::Tween> lean_tween_;
  // Raised by every bite and by teardown, so a bite left over never lands.
  int bite_sequence_ = 0;
};

// Inline: the execution check asks it of every fighter beside the tiger at every tick.
inline bool TigerAbility::is_opponent(const ActorBody* body, const ActorBody* other) {
  return other != body && other->team_id != body->team_id;
}

}  // namespace game
