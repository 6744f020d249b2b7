#pragma once
// The cat's rage and combo. Rage grows with the damage others deal it and speeds
// the claw up; the combo counts claws, and the claw after a full row of cells is
// enhanced and spends all the rage. Both show under the cat.
#include "engine/core/object.hpp"
#include "game/fighter/base_ability.hpp"

namespace game {

class PurrkinComboPanel;

class PurrkinCombatStateAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "PurrkinCombatStateAbility";
  static constexpr double FALLBACK_BODY_RADIUS = 42.0;

  PurrkinCombatStateAbility() : BaseAbility(NODE_NAME) {}

  int combo_max = 3;
  double rage_gain_multiplier = 0.5;

  ARENA_TUNABLES(PurrkinCombatStateAbility, BaseAbility, ARENA_FIELD(combo_max), ARENA_FIELD(rage_gain_multiplier))

  double rage = 0.0;
  int combo_count = 0;

  void setup(const ActorContextPtr& p_context) override;
  void teardown() override;
  void on_battle_started() override;
  void on_actor_died() override;
  void on_physics_tick(double delta) override;
  void on_damage_applied(double amount, ActorBody* source, const Tags& tags) override;

  void reset_state();
  // One more claw; true when it is the enhanced one (the combo now passes the row of cells).
  bool register_attack();
  // The rage held, which the enhanced claw spends; rage and combo start over.
  double consume_rage_and_reset_combo();
  // Seconds between claws: from `base` without rage down to `minimum` at `cap` rage and above.
  double get_attack_interval(double base, double minimum, double cap) const;

  PurrkinComboPanel* get_panel() const { return panel_.get(); }

 private:
  void ensure_display();
  void update_display(double delta);
  double body_radius() const;

  double flash_timer_ = 0.0;
  bool dead_ = false;
  engine::Weak<PurrkinComboPanel> panel_;
};

}  // namespace game
