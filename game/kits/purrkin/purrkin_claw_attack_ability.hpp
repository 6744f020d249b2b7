#pragma once
// The cat's claw: it swipes at the nearest enemy within reach, faster the more
// rage it holds (asked of its combat state), and every claw after a full combo
// is enhanced: bigger, harder and paid for with all the rage. Fear does not stop
// it; a frightened cat claws while it flees.
#include "engine/core/object.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/fighter/kept_sibling.hpp"
#include "game/kits/purrkin/purrkin_combat_state_ability.hpp"

namespace engine {
class Sprite2D;
class Tween;
}

namespace game {

class PurrkinClawAttackAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "PurrkinClawAttackAbility";
  static constexpr double ATTACK_STANCE_REFRESH_INTERVAL = 0.18;
  static constexpr double FALLBACK_BODY_RADIUS = 42.0;

  PurrkinClawAttackAbility() : BaseAbility(NODE_NAME) {}

  double base_attack_damage = 30.0;
  double enhanced_damage_multiplier = 1.5;
  double attack_range = 200.0;
  double attack_interval_base = 1.0;
  double attack_interval_min = 0.3;
  double rage_speed_cap = 200.0;
  double attack_action_duration = 0.26;
  double attack_animation_lock = 0.24;
  int attack_action_priority = 25;
  double claw_scale = 0.08;
  double enhanced_claw_scale = 0.13;
  double claw_extend_distance = 120.0;
  double claw_extend_time = 0.15;
  double claw_retract_time = 0.25;
  double claw_hitbox_radius = 68.0;
  double claw_hitbox_duration = 0.08;

  ARENA_TUNABLES(PurrkinClawAttackAbility, BaseAbility, ARENA_FIELD(base_attack_damage),
                 ARENA_FIELD(enhanced_damage_multiplier), ARENA_FIELD(attack_range), ARENA_FIELD(attack_interval_base),
                 ARENA_FIELD(attack_interval_min), ARENA_FIELD(rage_speed_cap), ARENA_FIELD(attack_action_duration),
                 ARENA_FIELD(attack_animation_lock), ARENA_FIELD(attack_action_priority), ARENA_FIELD(claw_scale),
                 ARENA_FIELD(enhanced_claw_scale), ARENA_FIELD(claw_extend_distance), ARENA_FIELD(claw_extend_time),
                 ARENA_FIELD(claw_retract_time), ARENA_FIELD(claw_hitbox_radius), ARENA_FIELD(claw_hitbox_duration))

  void setup(const ActorContextPtr& p_context) override;
  void teardown() override;
  void on_battle_started() override;
  void on_battle_ended() override;
  void on_actor_died() override;
  void on_physics_tick(double delta) override;

  double get_attack_timer() const { return attack_timer_; }
  bool is_in_attack_stance() const { return in_stance_; }
  engine::Sprite2D* get_claw() const { return claw_.get(); }
  // The nearest enemy within reach (ties to the earlier in the registry), or nullptr.
  ActorBody* find_target_in_reach() const;

 private:
  bool can_act() const;
  bool attack(ActorBody* target);
  void enter_stance(ActorBody* target);
  void leave_stance();
  void refresh_stance(ActorBody* target, double delta);
  void face(ActorBody* target, int priority, double lock);
  void show_claw(Vec2 direction, bool enhanced);
  void hide_claw();
  void ensure_claw();
  double body_radius() const;

  double attack_timer_ = 0.0;
  bool in_stance_ = false;
  double stance_refresh_ = 0.0;
  // The missing hitbox controller is told once, not on every try.
  bool warned_no_hitboxes_ = false;
  engine::Weak<engine::Sprite2D> claw_;
  engine::Weak<engine::Tween> claw_tween_;
  // Its combat state beside it, asked of at every tick in reach.
  KeptSibling<PurrkinCombatStateAbility> combat_state_;
};

}  // namespace game
