#pragma once
// The default fighter's self-heal: at 30 % of its hit points or below it
// drinks (three heals over 3.6 s), gives a thumbs-up, then waits out a
// cooldown. While it drinks, its throw and its contact elbow hold back; both
// ask is_drinking(). The fighter keeps moving throughout.
#include "engine/core/task.hpp"
#include "game/fighter/base_ability.hpp"

namespace game {

class BroloDrinkAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "BroloDrinkAbility";
  static constexpr int AUDIO_PRIORITY = 10;
  static constexpr double AUDIO_COOLDOWN = 0.08;

  BroloDrinkAbility() : BaseAbility(NODE_NAME) {}

  double hp_threshold = 0.3;
  double heal_amount = 50.0;
  int heal_count = 3;
  double heal_interval = 1.2;
  double cooldown = 10.0;
  double thumbs_up_duration = 0.8;
  int animation_priority = 40;
  StringName drink_animation = "drink";
  StringName thumbs_up_animation = "thumbs_up";
  StringName drink_action = "drink";
  StringName thumbs_up_action = "thumbs_up";
  StringName drink_audio_key = "drink";
  StringName thumbs_up_audio_key = "drink_man";

  ARENA_TUNABLES(BroloDrinkAbility, BaseAbility, ARENA_FIELD(hp_threshold), ARENA_FIELD(heal_amount),
                 ARENA_FIELD(heal_count), ARENA_FIELD(heal_interval), ARENA_FIELD(cooldown),
                 ARENA_FIELD(thumbs_up_duration), ARENA_FIELD(animation_priority), ARENA_FIELD(drink_animation),
                 ARENA_FIELD(thumbs_up_animation), ARENA_FIELD(drink_action), ARENA_FIELD(thumbs_up_action),
                 ARENA_FIELD(drink_audio_key), ARENA_FIELD(thumbs_up_audio_key))

  void on_battle_started() override;
  void on_battle_ended() override;
  void on_actor_died() override;
  void on_physics_tick(double delta) override;

  bool is_drinking() const { return is_drinking_; }
  double get_cooldown_remaining() const { return cooldown_remaining_; }
  // heal_count x heal_interval, never negative.
  double drink_duration() const;

 private:
  bool can_act() const;
  bool is_sequence_active(int seq) const;
  engine::Task drink(int seq);
  void cancel();
  // An empty action name or a missing ActionController counts as accepted.
  bool start_action(StringName action, double duration);
  void play_animation(StringName animation, double lock_time);
  void play_sound(StringName key);

  double cooldown_remaining_ = 0.0;
  bool is_drinking_ = false;
  int sequence_ = 0;
};

}  // namespace game
