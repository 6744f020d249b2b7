#pragma once
// The wealth character: a three-state cycle around a flight gauge. A short
// take-off pause, a flight as long as its flight sound (faster, spraying notes
// all around), then on the ground a jinglo cast every jinglo_interval that
// calls coins and ingots from beyond the screen's edge. They fly at the
// fighter, fill the gauge when they arrive and hurt enemies on the way; a full
// gauge starts the next take-off. Nothing aims.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/task.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/kits/mintra/mintra_projectiles.hpp"

namespace engine {
class AudioPlayer2D;
class ProgressBar;
class Texture;
}

namespace game {

class MintraAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "MintraAbility";
  enum class State { STARTUP, FLYING, NORMAL };

  // The shortest flight: a flight sound must be longer to set the flight, and
  // the gauge divides by no less (a 0 from data or settings would give 0/0).
  static constexpr double MIN_FLY_DURATION = 0.05;
  static constexpr double FIRST_CAST_DELAY = 0.1;
  static constexpr double CAST_ANIMATION_TIME = 0.25;
  static constexpr double INGOT_CHANCE = 0.35;
  static constexpr double ITEM_DELAY_MIN = 0.015;
  static constexpr double ITEM_DELAY_MAX = 0.035;
  static constexpr double ITEM_SPEED_MIN = 680.0;
  static constexpr double ITEM_SPEED_MAX = 920.0;
  static constexpr double OFFSCREEN_MARGIN = 130.0;
  static constexpr double OFFSCREEN_JITTER_MIN = -60.0;
  static constexpr double OFFSCREEN_JITTER_MAX = 220.0;
  static constexpr double HP_BAR_FLIGHT_LIFT = 45.0;

  MintraAbility() : BaseAbility(NODE_NAME) {}

  double startup_delay = 1.0;
  double fly_duration = 5.0;
  double fly_speed_multiplier = 1.6;
  double note_spawn_interval = 0.14;
  double note_damage = 10.0;
  double jinglo_interval = 1.5;
  int wealth_spawn_count = 16;
  double coin_energy = 1.5;
  double ingot_energy = 3.0;
  double coin_damage = 30.0;
  double ingot_damage = 30.0;

  ARENA_TUNABLES(MintraAbility, BaseAbility, ARENA_FIELD(startup_delay), ARENA_FIELD(fly_duration),
                 ARENA_FIELD(fly_speed_multiplier), ARENA_FIELD(note_spawn_interval), ARENA_FIELD(note_damage),
                 ARENA_FIELD(jinglo_interval), ARENA_FIELD(wealth_spawn_count), ARENA_FIELD(coin_energy),
                 ARENA_FIELD(ingot_energy), ARENA_FIELD(coin_damage), ARENA_FIELD(ingot_damage))

  State current_state = State::STARTUP;
  double fly_energy = 100.0;
  double max_fly_energy = 100.0;

  void setup(const ActorContextPtr& p_context) override;
  void teardown() override;
  void on_battle_started() override;
  void on_physics_tick(double delta) override;
  // A dead fighter's body takes no more steps: the hum must stop here. State and gauge stay as they are.
  void on_actor_died() override;

  // An item's report; energy outside the grounded state is lost.
  void on_energy_gained(double amount);
  // One cast: the jinglo sound and animation, and wealth_spawn_count items on their way.
  void cast_jinglo();
  // The point an item starts from for the angle `angle`: beyond the visible view.
  Vec2 offscreen_start_point(double angle) const;

  engine::ProgressBar* get_gauge_bar() const { return bar_.get(); }
  engine::Node* get_gauge() const { return gauge_.get(); }
  bool is_humming() const { return hum_.get() != nullptr; }

 private:
  void enter_startup();
  void enter_flying();
  void enter_normal();
  void step_startup(double delta);
  void step_flying(double delta);
  void step_normal(double delta);
  void fire_volley();
  engine::Task spawn_item_after(double delay, int seq);
  void spawn_item();
  void apply_animation(StringName name, int priority);
  void show_energy();
  void build_gauge();
  void start_hum();
  void stop_hum();
  void set_hp_bar_lift(double lift);
  double flight_sound_length(StringName key) const;

  std::vector<std::shared_ptr<engine::Texture>> note_images_;
  std::shared_ptr<engine::Texture> coin_image_;
  std::shared_ptr<engine::Texture> ingot_image_;
  std::string hit_sound_;
  engine::Weak<engine::Node> gauge_;
  engine::Weak<engine::ProgressBar> bar_;
  engine::Weak<engine::AudioPlayer2D> hum_;

  double startup_timer_ = 0.0;
  double fly_timer_ = 0.0;
  double note_timer_ = 0.0;
  double jinglo_cooldown_ = 0.0;
  double jinglo_anim_timer_ = 0.0;
  int fly_sound_index_ = 0;
  double base_move_speed_ = 0.0;
  double base_hp_bar_y_ = 0.0;
  bool speed_raised_ = false;
  // Raised at teardown so that items still waiting to spawn stay away.
  int sequence_ = 0;
};

}  // namespace game
