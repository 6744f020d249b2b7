/*
 * Turns damage and death hooks into text lines in one log shared by all fighters, so a test can
 * check the order in which they ran.
 */
#include "support/damage_hook_ability.hpp"

#include "engine/core/registry.hpp"
#include "game/fighter/ability_controller.hpp"
#include "game/fighter/health_controller.hpp"

namespace game::testing {

// Not owned: the test's log must outlive its use here.
HookLog* g_hooks = nullptr;

void DamageHookAbility::on_damage_applied(double amount, ActorBody* source, const Tags&) {
  // The amount is cut to a whole number, so 12.9 is logged as "applied 12".
  if (g_hooks) g_hooks->lines.push_back(get_body()->actor_id.str() + " applied " + std::to_string(int(amount)) +
                                        (source ? " by " + source->actor_id.str() : ""));
  // Runs even without a log; zero, the default, leaves the health alone.
  if (restore_to > 0.0) get_body()->controller<HealthController>()->current_hp = restore_to;
}

void DamageHookAbility::on_damage_dealt(double amount, ActorBody* target, const Tags&) {
  if (g_hooks) g_hooks->lines.push_back(get_body()->actor_id.str() + " dealt " + std::to_string(int(amount)) + " to " +
                                        target->actor_id.str());
}

void DamageHookAbility::on_actor_died() {
  if (g_hooks) g_hooks->lines.push_back(get_body()->actor_id.str() + " died-hook");
}

ARENA_REGISTER_COMPONENT("tests/damage_hook_ability", DamageHookAbility);

// Looks up the name given to the base constructor, not the registered path.
DamageHookAbility* hooks_of(ActorBody* a) {
  return a->get_ability_controller()->get_ability_as<DamageHookAbility>("DamageHookAbility");
}

}  // namespace game::testing
