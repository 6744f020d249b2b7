#pragma once
// The strategist's whole kit. Every physics step it looks at the nearest
// living enemy and acts by distance: in the middle band two lasers from fixed
// points beside the fighter burn it until they overheat and fall silent for a
// while; closer in, a zither strike every 0.2 s flings the enemy away and
// pushes the strategist back, with a pluck, a sound wave and a quip. A heart
// meter beside the fighter climbs as the nearest enemy comes closer, and the
// fighter's wandering speed follows it. Nothing is reset between rounds: heat,
// heart rate and cooldowns carry over.
#include "engine/core/object.hpp"
#include "engine/core/task.hpp"
#include "game/fighter/base_ability.hpp"

namespace engine {
class AudioPlayer2D;
class HBoxContainer;
class Label;
class Label2D;
class ProgressBar;
class VBoxContainer;
}  // namespace engine

namespace game {

class OrvanLaserDraw;

class OrvanAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "OrvanAbility";
  // The heart meter.
  static constexpr double HEART_REST = 75.0;
  static constexpr double HEART_RANGE = 650.0;
  static constexpr double HEART_CONTACT = 70.0;
  static constexpr double HEART_SPAN = 520.0;
  static constexpr double HEART_UPDATE_INTERVAL = 0.18;
  // The wandering speed that follows the displayed heart rate.
  static constexpr double FALLBACK_MOVE_SPEED = 280.0;
  static constexpr int HEART_SPEED_PRIORITY = 1;
  // Lasers and zither.
  static constexpr double LASER_HIT_SOUND_INTERVAL = 0.15;
  static constexpr double TEAMMATE_POPUP_DELAY = 0.35;
  static constexpr double COOLING_TIME_FACTOR = 1.2;
  static constexpr double KNOCKBACK_DURATION = 0.45;
  static constexpr int KNOCKBACK_PRIORITY = 65;
  static constexpr int ZITHER_SOUND_PRIORITY = 10;
  static constexpr double ZITHER_SOUND_COOLDOWN = 0.05;
  static constexpr double LASER_VOLUME_DB = 6.0;

  OrvanAbility() : BaseAbility(NODE_NAME) {}

  double min_laser_range = 250.0;
  double max_laser_range = 450.0;
  double knockback_trigger_range = 250.0;
  double laser_dps = 80.0;
  double overheat_build_time = 3.5;
  double overheat_total_duration = 7.0;
  double knockback_force = 1050.0;
  Vec2 left_laser_offset{-70.0f, -70.0f};
  Vec2 right_laser_offset{88.0f, -30.0f};
  double self_recoil_force = 380.0;
  double knockback_cooldown = 0.2;

  ARENA_TUNABLES(OrvanAbility, BaseAbility, ARENA_FIELD(min_laser_range), ARENA_FIELD(max_laser_range),
                 ARENA_FIELD(knockback_trigger_range), ARENA_FIELD(laser_dps), ARENA_FIELD(overheat_build_time),
                 ARENA_FIELD(overheat_total_duration), ARENA_FIELD(knockback_force), ARENA_FIELD(left_laser_offset),
                 ARENA_FIELD(right_laser_offset), ARENA_FIELD(self_recoil_force), ARENA_FIELD(knockback_cooldown))

  void setup(const ActorContextPtr& p_context) override;
  void teardown() override;
  void on_physics_tick(double delta) override;
  // A dead fighter's abilities tick no more: the beams and the hum stop at the death itself.
  void on_actor_died() override;

  // The colour of the rate label for a displayed rate.
  static engine::Color heart_rate_color(int displayed);
  // The factor on the wandering speed for a displayed rate.
  static double speed_factor(int displayed);

  // Read-only state for tests and views.
  double get_heart_rate() const { return heart_rate_; }
  int get_displayed_heart_rate() const { return displayed_heart_rate_; }
  double get_target_heart_rate() const { return target_heart_rate_; }
  double get_heat() const { return heat_; }
  bool is_overheated() const { return overheated_; }
  int get_strike_count() const { return strike_count_; }
  double get_base_move_speed() const { return base_move_speed_; }
  OrvanLaserDraw* get_laser_draw() const { return laser_draw_.get(); }
  engine::Node2D* get_soundwave_node() const { return soundwave_.get(); }
  engine::Label* get_heart_label() const { return heart_label_.get(); }
  engine::Label* get_rate_label() const { return rate_label_.get(); }
  engine::Label* get_status_label() const { return status_label_.get(); }
  engine::ProgressBar* get_overheat_bar() const { return overheat_bar_.get(); }
  engine::Color get_bar_fill_color() const { return bar_fill_color_; }
  engine::AudioPlayer2D* get_laser_player() const { return laser_player_.get(); }

 private:
  ActorBody* nearest_enemy(Vec2 position) const;
  void build_display();
  engine::AudioPlayer2D* add_player(const char* name, const char* path, double volume_db);

  void update_heart_rate(ActorBody* enemy, double d, double delta);
  void follow_heart_rate();
  void update_heat_and_lasers(ActorBody* enemy, double d, double delta, Vec2 position);
  void enter_overheat();
  void show_heat(engine::Color fill);
  void reset_heat_display();
  void hide_beams();
  void stop_hum();
  void update_zither(ActorBody* enemy, double d);
  void knock_back(ActorBody* fighter, Vec2 direction, double speed);

  engine::Label2D* add_popup(const char* text, Vec2 size, int font_size, engine::Color color, engine::Color outline,
                             int outline_size, double lift, int z);
  void show_zither_popup();
  void show_zither_popup_motion(engine::Label2D* label);
  void show_overheat_popup();
  engine::Task teammate_popup_later(int seq);

  double heart_rate_ = HEART_REST;
  int displayed_heart_rate_ = 75;
  int rate_label_number_ = 75;  // the number the rate label shows
  double target_heart_rate_ = HEART_REST;
  double heart_accumulator_ = 0.0;
  double pulse_clock_ = 0.0;

  double heat_ = 0.0;
  bool overheated_ = false;
  double overheat_clock_ = 0.0;
  engine::Color bar_fill_color_;

  double zither_cooldown_ = 0.0;
  int strike_count_ = 0;
  double laser_hit_accumulator_ = LASER_HIT_SOUND_INTERVAL;
  double base_move_speed_ = FALLBACK_MOVE_SPEED;
  // Raised by every overheat and by teardown, so a late popup only follows its own overheat.
  int overheat_sequence_ = 0;

  engine::Weak<engine::Node2D> ui_;
  engine::Weak<engine::Label> heart_label_;
  engine::Weak<engine::Label> rate_label_;
  engine::Weak<engine::Label> status_label_;
  engine::Weak<engine::ProgressBar> overheat_bar_;
  engine::Weak<OrvanLaserDraw> laser_draw_;
  engine::Weak<engine::Node2D> soundwave_;
  engine::Weak<engine::AudioPlayer2D> laser_player_;
  engine::Weak<engine::AudioPlayer2D> laser_hit_player_;
  engine::Weak<engine::AudioPlayer2D> overheat_player_;
  engine::Weak<engine::Label2D> last_popup_;
};

}  // namespace game
