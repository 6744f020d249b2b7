/*
 * Holds the cat's rage and its combo count and shows both on a panel. Damage from others feeds the
 * rage; the claw ability reads it for its speed, reports its swipes through register_attack and,
 * on an enhanced one, takes the rage and clears the combo. Changes to either value are passed to
 * the panel straight away with a delta of 0, while the physics tick passes real time, so only the
 * tick advances the flash.
 */
#include "game/kits/purrkin/purrkin_combat_state_ability.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/kits/purrkin/purrkin_combo_panel.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/purrkin_combat_state_ability", PurrkinCombatStateAbility);

namespace {
const engine::Color RAGE_POPUP(1.0f, 0.3f, 0.1f);
}

void PurrkinCombatStateAbility::setup(const ActorContextPtr& p_context) {
  BaseAbility::setup(p_context);
  ensure_display();
  update_display(0.0);
}

void PurrkinCombatStateAbility::teardown() {
  if (PurrkinComboPanel* panel = panel_.get()) panel->queue_free();
  panel_.reset();
}

void PurrkinCombatStateAbility::on_battle_started() { reset_state(); }

void PurrkinCombatStateAbility::on_actor_died() {
  dead_ = true;
  if (PurrkinComboPanel* panel = panel_.get()) panel->hide();
}

void PurrkinCombatStateAbility::on_physics_tick(double delta) {
  // Comes first so that a panel made anew is filled in the same tick.
  ensure_display();
  update_display(delta);
}

void PurrkinCombatStateAbility::on_damage_applied(double amount, ActorBody* source, const Tags& /*tags*/) {
  ActorBody* body = get_body();
  // Damage without a source, or dealt by the cat to itself, gives no rage.
  if (amount <= 0.0 || !source || source == body) return;
  double gain = amount * rage_gain_multiplier;
  if (gain <= 0.0) return;
  rage += gain;
  if (body) {
    auto& random = engine::rng();
    Vec2 start(static_cast<float>(random.randf_range(20.0, 48.0)),
               static_cast<float>(-72.0 + random.randf_range(-18.0, 10.0)));
    // The popup rounds up, so a gain of 0.4 reads as 1, while the rage keeps the exact fraction.
    // The random start offset keeps popups from quick hits from covering each other.
    show_actor_popup(body, VfxRequest::text_popup(this, engine::strfmt("怒气+%d", static_cast<int>(std::ceil(gain))),
                                                  body->get_presented_global_position(), RAGE_POPUP, 30, 0.8, start,
                                                  Vec2(0.0f, -60.0f), Vec2(8.0f, 0.0f)));
  }
  update_display(0.0);
}

void PurrkinCombatStateAbility::reset_state() {
  rage = 0.0;
  combo_count = 0;
  flash_timer_ = 0.0;
  update_display(0.0);
}

bool PurrkinCombatStateAbility::register_attack() {
  ++combo_count;
  // The claw is counted before the comparison: with combo_max at 3, claws 1 to 3 are plain and the
  // 4th is enhanced. It stays enhanced on later calls until consume_rage_and_reset_combo clears
  // the count. At 0 or below, every claw is enhanced.
  bool enhanced = combo_count > std::max(combo_max, 0);
  update_display(0.0);
  return enhanced;
}

double PurrkinCombatStateAbility::consume_rage_and_reset_combo() {
  // Saved before the reset, since the caller adds it to the damage. All of it is handed over,
  // including what lies above the speed cap.
  double held = rage;
  rage = 0.0;
  combo_count = 0;
  update_display(0.0);
  return held;
}

double PurrkinCombatStateAbility::get_attack_interval(double base, double minimum, double cap) const {
  // Slides from base to minimum as rage nears the cap: with 1.0, 0.3 and a cap of 200, rage 100
  // gives 1.0 - 0.7 * 0.5 = 0.65, and 200 or more gives 0.3. The floor under the cap prevents a
  // division by zero.
  return base + (minimum - base) * std::clamp(rage / std::max(cap, 0.001), 0.0, 1.0);
}

double PurrkinCombatStateAbility::body_radius() const {
  const ActorDefinition* definition = get_definition();
  return definition ? definition->body_radius : FALLBACK_BODY_RADIUS;
}

void PurrkinCombatStateAbility::ensure_display() {
  if (panel_.get()) return;
  ActorBody* body = get_body();
  engine::Node2D* effects = body && body->vfx_root ? body->vfx_root : body;
  if (!effects) return;
  auto* panel = effects->make_child<PurrkinComboPanel>("PurrkinComboPanel");
  // Once dead the cat's display stays hidden, even when it is made anew.
  if (dead_) panel->hide();
  panel_ = panel;
}

void PurrkinCombatStateAbility::update_display(double delta) {
  // Runs only while the combo is full and falls back to 0 otherwise, so each full combo starts its
  // flash from the beginning.
  flash_timer_ = combo_count >= combo_max ? flash_timer_ + delta : 0.0;
  PurrkinComboPanel* panel = panel_.get();
  if (!panel) return;
  panel->update_panel(std::max(combo_max, 1), combo_count, combo_count >= combo_max, flash_timer_, rage,
                      body_radius());
}

}  // namespace game
