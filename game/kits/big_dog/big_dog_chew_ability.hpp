#pragma once
// The big dog's whole kit. It never starts a fight: the first hit makes it
// angry, every further hit launches a chain of growl, charge (a blinking red
// cross marks the nearest enemy's spot) and a straight dash at that spot. The
// first enemy the dash touches is chewed: a status on the victim holds it,
// bites it in ticks and at the end stuns and flings it, while the dog, hidden,
// rides on its victim and then runs off after it; a stunned victim that runs
// into the dog is caught and chewed again.
//
// Damage taken and dealt fills an energy bar; a full store starts the
// ultimate: a held victim is chewed again twice as hard, or the dog winds up,
// hunts the nearest enemy with a homing dash and chews it, while two phantom
// dogs bite from both sides and a banner pops up. Everything counts game time.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/line2d.hpp"
#include "engine/render/sprite2d.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/range.hpp"
#include "engine/ui/widgets.hpp"
#include "game/kits/big_dog/big_dog_chew_suppressed_status.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/fighter/chew_damage_tick_listener.hpp"

namespace game {

class BigDogChewSuppressedStatus;

class BigDogChewAbility : public BaseAbility, public ChewDamageTickListener {
 public:
  static constexpr const char* NODE_NAME = "BigDogChewAbility";
  static constexpr const char* CHEW_TEXTURE = "assets/actors/big_dog/sprites/chew";
  static constexpr const char* IDLE_TEXTURE = "assets/actors/big_dog/sprites/portrait";
  static constexpr const char* DASH_TEXTURE = "assets/actors/big_dog/sprites/dash";
  static constexpr const char* ULTIMATE_UI_NAME = "BigDogUltimateUI";
  static constexpr const char* BANNER_TEXT = "一起嚼嚼嚼！";
  static constexpr const char* CATCH_TEXT = "接住！";
  static constexpr int TRAIL_MAX_POINTS = 15;

  enum class State {
    IDLE,
    ANGRY_IDLE,
    GROWL,
    CHARGE_PREP,
    DASHING,
    CHEWING,
    ULTIMATE_BURST,
    ULTIMATE_DASH,
    ULTIMATE_CHEW_PREP,
    ULTIMATE_CHEW
  };

  BigDogChewAbility() : BaseAbility(NODE_NAME) {}

  double growl_duration = 0.5;
  double charge_prep_duration = 0.6;
  double dash_speed = 900.0;
  double dash_arrive_distance = 30.0;
  double chew_duration = 2.0;
  double chew_tick_interval = 0.3;
  double chew_damage = 15.0;
  double ultimate_damage_multiplier = 2.0;
  double stun_duration = 1.0;
  double fling_speed_multiplier = 2.0;
  double catch_cooldown = 0.6;
  double ultimate_charge_max = 300.0;
  double ultimate_burst_duration = 1.0;
  double ultimate_prep_duration = 1.0;
  int action_priority = 95;
  int movement_priority = 115;
  Vec2 chew_sprite_offset{0.0f, -50.0f};

  ARENA_TUNABLES(BigDogChewAbility, BaseAbility, ARENA_FIELD(growl_duration), ARENA_FIELD(charge_prep_duration),
                 ARENA_FIELD(dash_speed), ARENA_FIELD(dash_arrive_distance), ARENA_FIELD(chew_duration),
                 ARENA_FIELD(chew_tick_interval), ARENA_FIELD(chew_damage), ARENA_FIELD(ultimate_damage_multiplier),
                 ARENA_FIELD(stun_duration), ARENA_FIELD(fling_speed_multiplier), ARENA_FIELD(catch_cooldown),
                 ARENA_FIELD(ultimate_charge_max), ARENA_FIELD(ultimate_burst_duration),
                 ARENA_FIELD(ultimate_prep_duration), ARENA_FIELD(action_priority), ARENA_FIELD(movement_priority),
                 ARENA_FIELD(chew_sprite_offset))

  // Hooks.
  void setup(const ActorContextPtr& p_context) override;
  void teardown() override;
  void on_battle_started() override;
  void on_battle_resolved() override;
  void on_battle_ended() override;
  void on_actor_died() override;
  void on_damage_applied(double amount, ActorBody* source, const Tags& tags) override;
  void on_damage_dealt(double amount, ActorBody* target, const Tags& tags) override;
  void on_body_collided(ActorBody* other, Vec2 point) override;
  void on_physics_tick(double delta) override;
  // Offered to the chew status; the dog needs nothing from it.
  void register_chew_damage_tick(bool /*is_ultimate*/) override {}

  // The uniform scale of the chew image: half as tall as the portrait at the dog's visual scale.
  double get_chew_sprite_scale() const;
  static bool is_ultimate_state(State s) { return s >= State::ULTIMATE_BURST; }

  // Read-only state for tests and views.
  State get_state() const { return state_; }
  double get_ultimate_charge() const { return ultimate_charge_; }
  double get_catch_cooldown_remaining() const { return catch_cooldown_remaining_; }
  Vec2 get_last_exit_direction() const { return last_exit_direction_; }
  ActorBody* get_active_target() const { return active_target_.get(); }
  ActorBody* get_ultimate_target() const { return ultimate_target_.get(); }
  BigDogChewSuppressedStatus* get_active_status() const;
  engine::Node2D* get_landing_mark() const { return live(landing_mark_); }
  engine::Line2D* get_dash_trail() const { return live(dash_trail_); }
  std::vector<engine::Sprite2D*> get_phantom_dogs() const;
  engine::HBoxContainer* get_ultimate_ui() const { return live(ultimate_ui_); }
  engine::ProgressBar* get_ultimate_bar() const { return live(ultimate_bar_); }
  engine::Label* get_ultimate_percent_label() const { return live(ultimate_percent_label_); }
  engine::Color get_ultimate_fill_color() const { return ultimate_fill_color_; }

 private:
  BigDogHalfHeightMemo own_height_;
  template <typename T>
  static T* live(const engine::Weak<T>& w) {
    T* n = w.get();
    return n && !n->is_queued_for_deletion() ? n : nullptr;
  }

  // Gates and look-ups.
  bool dog_exists() const;
  bool can_act() const;
  bool can_motion() const;
  bool is_valid_enemy(const ActorBody* candidate) const;
  ActorBody* find_target() const;
  bool mirror_toward(const ActorBody* reference) const;
  bool mirror_by_velocity() const;

  // Requests to the dog's own controllers.
  void request_action(StringName action, double length, int priority);
  void request_animation(StringName animation, double lock, bool flip, int priority);
  void play_sound(StringName key, int priority, double cooldown);
  void submit_stop();
  void submit_dash_velocity(Vec2 direction);
  void submit_follow(ActorBody* victim);

  // The ordinary chain.
  void start_attack_chain();
  void tick_growl(double delta);
  void start_charge_prep();
  void tick_charge_prep(double delta);
  void start_dashing();
  void tick_dashing();
  bool start_chew(ActorBody* target, bool is_ultimate);
  bool refuse_chew();
  void tick_chew_follow();
  void on_chew_finished(ActorBody* target, BigDogChewSuppressedStatus* status, bool is_ultimate, Vec2 fling);
  void on_chew_cancelled(ActorBody* target, BigDogChewSuppressedStatus* status);
  void lose_victim();
  void return_to_angry_idle();
  void stop_and_cleanup(bool include_ui);

  // Dash effects.
  void create_landing_mark(Vec2 point);
  void create_dash_trail();
  void append_trail_point();
  void cleanup_dash_fx();
  void hide_owner_sprite();
  void restore_owner_sprite();
  void show_catch_popup();

  // The ultimate.
  void add_ultimate_charge(double amount);
  void start_ultimate_burst();
  void tick_ultimate_burst(double delta);
  void start_ultimate_dash();
  void tick_ultimate_dash();
  void tick_ultimate_chew_prep(double delta);
  void end_ultimate();
  // The target was lost: the store is emptied and the dog goes back to angry idle.
  void fizzle_ultimate();
  void spawn_phantom_dogs(ActorBody* target);
  void spawn_phantom_dog(ActorBody* target, Vec2 start, Vec2 end, bool mirrored);
  void clear_phantom_dogs();
  void show_center_banner(const std::string& text);
  void spawn_burst_particles();
  void ensure_ultimate_ui();
  void update_ultimate_ui(double delta);
  void clear_ultimate_ui();

  State state_ = State::IDLE;
  double state_timer_ = 0.0;
  engine::Weak<ActorBody> dash_target_;
  std::optional<Vec2> dash_target_position_;
  Vec2 dash_direction_{1.0f, 0.0f};
  Vec2 last_exit_direction_{1.0f, 0.0f};
  engine::Weak<ActorBody> active_target_;
  engine::Weak<BigDogChewSuppressedStatus> active_status_;
  engine::Weak<ActorBody> ultimate_target_;
  double ultimate_charge_ = 0.0;
  double catch_cooldown_remaining_ = 0.0;
  bool owner_sprite_was_visible_ = true;
  bool owner_sprite_hidden_ = false;
  bool releasing_held_victim_ = false;
  engine::Weak<engine::Node2D> landing_mark_;
  engine::Weak<engine::Line2D> dash_trail_;
  std::vector<engine::Weak<engine::Sprite2D>> phantom_dogs_;
  engine::Weak<engine::HBoxContainer> ultimate_ui_;
  engine::Weak<engine::Label> ultimate_label_;
  engine::Weak<engine::ProgressBar> ultimate_bar_;
  engine::Weak<engine::Label> ultimate_percent_label_;
  engine::Color ultimate_fill_color_{1.0f, 0.68f, 0.12f, 1.0f};
  double ultimate_flash_timer_ = 0.0;
};

}  // namespace game
