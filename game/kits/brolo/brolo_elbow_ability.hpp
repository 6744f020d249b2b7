#pragma once
// The default fighter's melee move. Bumping side-on into an enemy elbows it:
// damage and a knockback at a multiple of the enemy's own speed. Elbowing its
// own basketball (reported by the throw) gains a stack of elbow power instead;
// the next enemy elbow spends every stack at once for more damage and a harder
// knockback. A gauge under the fighter shows the stacks and glows hotter as
// they grow. No enemy is elbowed while the fighter drinks.
#include <string>

#include "engine/core/object.hpp"
#include "engine/render/label2d.hpp"
#include "game/fighter/base_ability.hpp"

namespace game {

class BroloElbowAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "BroloElbowAbility";
  static constexpr double FALLBACK_BODY_RADIUS = 42.0;
  static constexpr Vec2 POWER_PANEL_SIZE{132.0f, 36.0f};

  BroloElbowAbility() : BaseAbility(NODE_NAME) {}

  double damage = 40.0;
  double elbow_power_bonus_damage = 20.0;
  double elbow_power_knockback_bonus_multiplier = 0.25;
  double cooldown = 0.15;
  double animation_lock = 0.4;
  int action_priority = 20;
  double horizontal_tolerance = 0.8;
  double knockback_speed_multiplier = 1.8;
  double knockback_duration = 0.4;
  int knockback_priority = 50;
  std::string elbow_power_popup_text = "肘力 +1";
  std::string elbow_power_consume_popup_text = "肘力爆发";
  double sfx_volume_db = -4.0;

  ARENA_TUNABLES(BroloElbowAbility, BaseAbility, ARENA_FIELD(damage), ARENA_FIELD(elbow_power_bonus_damage),
                 ARENA_FIELD(elbow_power_knockback_bonus_multiplier), ARENA_FIELD(cooldown),
                 ARENA_FIELD(animation_lock), ARENA_FIELD(action_priority), ARENA_FIELD(horizontal_tolerance),
                 ARENA_FIELD(knockback_speed_multiplier), ARENA_FIELD(knockback_duration),
                 ARENA_FIELD(knockback_priority), ARENA_FIELD(elbow_power_popup_text),
                 ARENA_FIELD(elbow_power_consume_popup_text), ARENA_FIELD(sfx_volume_db))

  void setup(const ActorContextPtr& p_context) override;
  void teardown() override;
  void on_battle_started() override;
  void on_battle_ended() override;
  void on_actor_died() override;
  void on_physics_tick(double delta) override;
  void on_body_collided(ActorBody* other, Vec2 point) override;

  // The fighter strikes its own ball at `world_position`; true when it accepted
  // (it then plays the elbow and gains one stack).
  bool try_elbow_projectile(Vec2 world_position);
  // Shows that the throw cooldown was cut by `amount` seconds.
  void notify_throw_cooldown_reduced(double amount);

  // Whether `offset` (the other thing minus the fighter) lies side-on within `tolerance`.
  static bool is_side_on(Vec2 offset, double tolerance);

  int get_elbow_power_stacks() const { return elbow_power_stacks_; }
  double get_cooldown_remaining() const { return cooldown_remaining_; }
  engine::Label2D* get_power_label() const { return power_label_.get(); }

 private:
  bool submit_elbow_action();
  void play_elbow_feedback(Vec2 offset);
  void knock_back(ActorBody* other, Vec2 offset, int spent);
  void show_text(const std::string& text, Vec2 world_position, engine::Color color, int font_size, double duration,
                 Vec2 start_offset, Vec2 end_offset, Vec2 spread, engine::Color outline_color, int outline_size);
  void spend_burst(Vec2 world_position);
  void gain_burst(Vec2 world_position);
  void reset_power();
  double body_radius() const;
  void ensure_gauge();
  void refresh_gauge(double elapsed);

  double cooldown_remaining_ = 0.0;
  int elbow_power_stacks_ = 0;
  double power_flash_timer_ = 0.0;
  double power_heat_timer_ = 0.0;
  double power_ember_timer_ = 0.0;
  engine::Weak<engine::Node2D> power_panel_;
  engine::Weak<engine::Label2D> power_label_;
};

}  // namespace game
