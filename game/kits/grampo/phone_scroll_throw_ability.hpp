#pragma once
// The phone-scrolling old man's one ability. On a cooldown he throws a phone at
// the nearest enemy in range; now and then, after a throw, his next turn is a
// scroll through short videos instead: a panel under him rolls through video
// names, one video is picked by weighted chance, its effect lasts the rest of
// the battle and its chance of coming up again grows.
#include <map>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/task.hpp"
#include "game/fighter/base_ability.hpp"

namespace game {

class PhoneScrollPanel;

struct PhoneVideo {
  StringName key;
  std::string name;
  std::string effect;  // the text shown; fixed, whatever the tunables say
  Color color;
};

class PhoneScrollThrowAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "PhoneScrollThrowAbility";
  static constexpr const char* THROW_ACTION = "phone_throw";
  static constexpr const char* SCROLL_ACTION = "phone_scroll";
  static constexpr double FALLBACK_BODY_RADIUS = 42.0;
  static constexpr double CHANCE_STEP = 0.05;
  static constexpr double RESULT_SECONDS = 1.7;
  static constexpr double MAX_COOLDOWN_AFTER_SCROLL = 0.55;
  static constexpr int FUNNY_MOVE_PRIORITY = 1;

  PhoneScrollThrowAbility() : BaseAbility(NODE_NAME) {}

  // The throw.
  std::string projectile_scene = "scenes/projectiles/phone_projectile";
  double projectile_damage = 28.0;
  double projectile_speed = 920.0;
  double projectile_radius = 23.0;
  double acquire_range = 1250.0;
  double attack_interval = 1.05;
  double min_attack_interval = 0.35;
  double throw_animation_lock = 0.46;
  double throw_spawn_delay = 0.08;
  int action_priority = 22;
  StringName throw_animation = "throw";
  StringName throw_audio_key = "phone_throw";
  StringName hit_audio_key = "phone_hit";
  // The scroll.
  double scroll_chance_after_throw = 0.35;
  int guaranteed_no_scroll_throws = 3;
  double scroll_duration = 1.85;
  double video_roll_interval = 0.12;
  int scroll_priority = 34;
  StringName scroll_animation = "scroll";
  StringName scroll_audio_key = "scroll_video";
  double fitness_video_probability = 14.3;
  double beauty_video_probability = 14.3;
  double funny_video_probability = 14.3;
  double health_video_probability = 14.3;
  double emo_video_probability = 14.3;
  double abstract_video_probability = 14.3;
  double horror_video_probability = 14.2;
  double fitness_speed_bonus = 0.15;
  double beauty_attack_interval_multiplier = 0.8;
  double beauty_damage_bonus = 0.2;
  double funny_move_speed_bonus = 0.15;
  double buff_duration = 8.0;
  double health_regen_total_ratio = 0.15;
  double health_regen_tick_interval = 0.5;
  double emo_attack_interval_multiplier = 1.15;
  double abstract_damage_multiplier = 0.9;
  double horror_damage_ratio = 0.1;

  ARENA_TUNABLES(PhoneScrollThrowAbility, BaseAbility, ARENA_FIELD(projectile_scene), ARENA_FIELD(projectile_damage),
                 ARENA_FIELD(projectile_speed), ARENA_FIELD(projectile_radius), ARENA_FIELD(acquire_range),
                 ARENA_FIELD(attack_interval), ARENA_FIELD(min_attack_interval), ARENA_FIELD(throw_animation_lock),
                 ARENA_FIELD(throw_spawn_delay), ARENA_FIELD(action_priority), ARENA_FIELD(throw_animation),
                 ARENA_FIELD(throw_audio_key), ARENA_FIELD(hit_audio_key), ARENA_FIELD(scroll_chance_after_throw),
                 ARENA_FIELD(guaranteed_no_scroll_throws), ARENA_FIELD(scroll_duration),
                 ARENA_FIELD(video_roll_interval), ARENA_FIELD(scroll_priority), ARENA_FIELD(scroll_animation),
                 ARENA_FIELD(scroll_audio_key), ARENA_FIELD(fitness_video_probability),
                 ARENA_FIELD(beauty_video_probability), ARENA_FIELD(funny_video_probability),
                 ARENA_FIELD(health_video_probability), ARENA_FIELD(emo_video_probability),
                 ARENA_FIELD(abstract_video_probability), ARENA_FIELD(horror_video_probability),
                 ARENA_FIELD(fitness_speed_bonus), ARENA_FIELD(beauty_attack_interval_multiplier),
                 ARENA_FIELD(beauty_damage_bonus), ARENA_FIELD(funny_move_speed_bonus), ARENA_FIELD(buff_duration),
                 ARENA_FIELD(health_regen_total_ratio), ARENA_FIELD(health_regen_tick_interval),
                 ARENA_FIELD(emo_attack_interval_multiplier), ARENA_FIELD(abstract_damage_multiplier),
                 ARENA_FIELD(horror_damage_ratio))

  void setup(const ActorContextPtr& ctx) override;
  void on_battle_started() override;
  void on_battle_resolved() override;
  void on_battle_ended() override;
  void on_actor_died() override;
  void teardown() override;
  void on_physics_tick(double delta) override;

  // The larger of the interval times its multiplier and the floor.
  double effective_attack_interval() const;
  // Picks the video for a scroll's end (weighted by the current chances) without applying it.
  const PhoneVideo* pick_video_result();
  // What a scroll's end does with the picked video: its effect, the feedback, its chance raised.
  void apply_video_result(const PhoneVideo& video);
  void increase_next_video_probability(StringName key);
  void reset_video_probabilities();
  const PhoneVideo* find_video(StringName key) const;

  const std::vector<PhoneVideo>& get_videos() const { return videos_; }
  double get_video_probability(StringName key) const;
  double get_attack_cooldown() const { return attack_cooldown_; }
  int get_successful_throw_count() const { return successful_throw_count_; }
  bool get_should_scroll_after_throw() const { return should_scroll_after_throw_; }
  bool is_scrolling() const { return scrolling_; }
  int get_roll_steps() const { return roll_steps_; }
  double get_health_regen_remaining() const { return health_regen_remaining_; }
  double get_result_timer() const { return result_timer_; }
  StringName get_active_video_key() const { return active_video_key_; }
  double get_damage_multiplier() const { return damage_multiplier_; }
  double get_move_speed_multiplier() const { return move_speed_multiplier_; }
  PhoneScrollPanel* get_panel() const;

 private:
  bool can_act() const;
  ActorBody* find_target() const;
  void try_throw_phone();
  engine::Task delayed_spawn(int seq, Vec2 target_position);
  void spawn_phone(Vec2 target_position);
  // Cancels whatever runs: a pending spawn, a scroll.
  void stop_sequences();

  // The scroll half.
  void build_videos();
  bool should_roll_scroll_after_throw();
  void try_start_scroll();
  engine::Task roll(int seq);
  bool scroll_is_current(int seq) const;
  void finish_scroll();
  void show_pick_feedback(const PhoneVideo& video);
  void tick_permanent_effects(double delta);
  void reset_match_modifiers();
  void ensure_status_ui();
  void update_status_ui(double delta);
  void clear_status_ui();
  double visual_half_height() const;
  double measure_half_height() const;
  mutable DefinitionFigure half_height_;  // the status panel asks every tick

  double attack_cooldown_ = 0.0;
  int successful_throw_count_ = 0;
  bool should_scroll_after_throw_ = false;
  bool scrolling_ = false;
  int sequence_id_ = 0;
  double projectile_speed_multiplier_ = 1.0;
  double damage_multiplier_ = 1.0;
  double attack_interval_multiplier_ = 1.0;
  double move_speed_multiplier_ = 1.0;

  std::vector<PhoneVideo> videos_;
  std::map<StringName, double> video_probabilities_;
  int roll_index_ = 0;
  int roll_steps_ = 0;
  double roll_elapsed_ = 0.0;
  double health_regen_remaining_ = 0.0;
  double heal_tick_timer_ = 0.0;
  StringName active_video_key_;
  std::string active_video_name_;
  std::string active_video_effect_;
  Color active_buff_color_;
  double result_timer_ = 0.0;
  double panel_flash_timer_ = 0.0;
  engine::Weak<PhoneScrollPanel> panel_;
};

}  // namespace game
