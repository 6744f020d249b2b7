#pragma once
// The milk-crate thrower: while he has milk he drinks a bottle, falls sick for
// a while (hurting himself), hurls a milk crate at the nearest enemy and rests.
// His stock shows as a row of bottle icons under his feet, refills by itself
// over time and from his own bottles on the floor. He never moves himself.
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "game/fighter/base_ability.hpp"

namespace engine {
class HBoxContainer;
}

namespace game {

class PelkoMilkAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "PelkoMilkAbility";
  static constexpr const char* COUNTER_NODE_NAME = "PelkoMilkCounter";
  static constexpr const char* BOTTLE_ICON = "assets/actors/pelko/milk_bottle";
  static constexpr const char* SELF_SICK_TAG = "pelko_self_sick";
  static constexpr const char* DRINK_ACTION = "pelko_drink";
  static constexpr const char* SICK_ACTION = "pelko_sick";
  static constexpr const char* THROW_ACTION = "pelko_throw";
  static constexpr float ICON_SIZE = 40.0f;
  static constexpr float ICON_GAP = 3.0f;
  static constexpr int COUNTER_Z = 70;
  // Most milk he may hold, and icons in his row, whatever `max_milk_count` says (5 shipped).
  static constexpr int MAX_MILK_CAPACITY = 100;
  static constexpr double CRATE_OFFSET = 24.0;  // beyond his body radius

  enum class State { IDLE, DRINKING, SICK, THROWING, WAITING };

  PelkoMilkAbility() : BaseAbility(NODE_NAME) {}

  std::string crate_scene = "scenes/projectiles/pelko_milk_crate_projectile";
  int starting_milk_count = 1;
  int max_milk_count = 5;
  double regen_interval = 5.0;
  double drink_duration = 0.8;
  double sick_duration = 2.0;
  double sick_tick_interval = 0.25;
  double sick_tick_damage = 1.0;
  double throw_delay = 0.4;
  double wait_duration = 1.5;
  double crate_speed = 1000.0;
  double crate_damage = 40.0;
  double crate_lifetime = 5.0;
  int bottle_count_min = 3;
  int bottle_count_max = 5;
  double bottle_scatter_speed = 250.0;
  double bottle_initial_damage = 10.0;
  double bottle_tick_damage = 5.0;
  double bottle_sick_duration = 2.0;
  double bottle_sick_tick_interval = 0.25;
  int action_priority = 20;

  ARENA_TUNABLES(PelkoMilkAbility, BaseAbility, ARENA_FIELD(crate_scene), ARENA_FIELD(starting_milk_count),
                 ARENA_FIELD(max_milk_count), ARENA_FIELD(regen_interval), ARENA_FIELD(drink_duration),
                 ARENA_FIELD(sick_duration), ARENA_FIELD(sick_tick_interval), ARENA_FIELD(sick_tick_damage),
                 ARENA_FIELD(throw_delay), ARENA_FIELD(wait_duration), ARENA_FIELD(crate_speed),
                 ARENA_FIELD(crate_damage), ARENA_FIELD(crate_lifetime), ARENA_FIELD(bottle_count_min),
                 ARENA_FIELD(bottle_count_max), ARENA_FIELD(bottle_scatter_speed),
                 ARENA_FIELD(bottle_initial_damage), ARENA_FIELD(bottle_tick_damage),
                 ARENA_FIELD(bottle_sick_duration), ARENA_FIELD(bottle_sick_tick_interval),
                 ARENA_FIELD(action_priority))

  // The current stock; 0 before the first battle start.
  int milk_count = 0;

  void setup(const ActorContextPtr& p_context) override;
  void on_battle_started() override;
  void on_physics_tick(double delta) override;
  void on_battle_resolved() override;
  void on_battle_ended() override;
  void on_actor_died() override;
  void teardown() override;

  // A bottle of his own drunk back: false when his fighter is gone or the stock is full.
  bool try_add_milk_from_pickup();
  // Keeps a crate or bottle he made until it leaves the tree, so the clean-ups can remove it.
  void remember_entity(engine::Node* entity);

  State get_state() const { return state_; }
  double get_regen_timer() const { return regen_timer_; }
  std::vector<engine::Node*> get_live_entities() const;
  engine::HBoxContainer* get_counter() const { return counter_.get(); }
  bool has_played_poison_voice() const { return poison_voice_played_; }
  // The audio key of the last throw voice, empty before the first throw.
  const std::string& get_last_throw_voice() const { return last_throw_voice_; }

 private:
  // `max_milk_count` as used: at most MAX_MILK_CAPACITY.
  int milk_capacity() const;
  bool can_act() const;
  void enter(State state);
  void step_state(double delta);
  void tick_milk_regen(double delta);
  void self_sick_tick();
  void throw_crate();
  void play_throw_voice();
  void ensure_counter();
  void update_milk_ui(bool force);
  double visual_half_height() const;
  double measure_half_height() const;
  void stop_and_cleanup(bool remove_counter);
  void request_action(const char* action, double duration);
  void request_animation(const char* animation, double lock, bool flip = false);
  void sound(const char* key, const char* cooldown_key, double cooldown, int priority);

  mutable DefinitionFigure half_height_;
  State state_ = State::IDLE;
  double state_timer_ = 0.0;
  double sick_tick_timer_ = 0.0;
  double regen_timer_ = 0.0;
  int shown_count_ = -1;
  bool poison_voice_played_ = false;
  bool has_thrown_ = false;
  std::vector<int> voice_bag_;
  std::string last_throw_voice_;
  std::vector<engine::Weak<engine::Node>> entities_;
  engine::Weak<engine::HBoxContainer> counter_;
};

}  // namespace game
