/*
 * Creates ability nodes from the component registry, hangs them under the fighter's AbilityRoot,
 * and passes battle, damage and collision events on to them. Look-ups and fan-outs share one
 * cached list of the root's abilities, which is not available until set-up has given the
 * controller its context. The enabled flag decides who counts in the queries, so clearing it takes
 * an ability out of them before its node is gone.
 */
#include "game/fighter/ability_controller.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/hook_fan_out.hpp"

namespace game {

namespace {
const StringName ABILITY_ROOT("AbilityRoot");
}  // namespace

engine::Node* AbilityController::ability_root() const {
  ActorBody* body = get_body();
  return body ? body->child_container(ABILITY_ROOT) : nullptr;
}

BaseAbility* AbilityController::add_ability(const std::string& ability_script) {
  if (ability_script.empty()) return nullptr;
  if (!context) {
    warn_misuse_once("add_ability", "called before the controller's set-up");
    return nullptr;
  }
  engine::Node* root = ability_root();
  if (!root) {
    warn_misuse_once("add_ability", "the fighter has no AbilityRoot");
    return nullptr;
  }
  std::unique_ptr<engine::Node> node = engine::component_registry().create(ability_script);
  if (!node) return nullptr;
  // The name is set before the parameter look-up and before add_child(), because the data lists
  // parameters under this same name.
  StringName node_name(engine::to_upper_camel(engine::kind_key_of(ability_script)));
  node->set_name(node_name);
  // The raw pointer stays valid after the move into add_child() below, since the root then owns
  // the same object. A component that is no ability gives null here: it gets no parameters and no
  // setup().
  auto* ability = dynamic_cast<BaseAbility*>(node.get());
  if (ability && context->definition) {
    // Parameters arrive before set-up and before any hook, once.
    for (const auto& [key, value] : context->definition->get_ability_parameters(node_name)) {
      if (ability->set_field(key, value)) continue;
      // A misspelt or stale key in a data file would otherwise be silently ignored.
      const ActorDefinition& def = *context->definition;
      engine::log_warning(engine::strfmt(
          "AbilityController: %s: \"ability_parameters\".%s.%s %s; ignored",
          def.origin.empty() ? def.id.c_str() : def.origin.c_str(), node_name.c_str(), key.c_str(),
          ability->has_field(key) ? "has a value of the wrong kind" : "is not a parameter of this ability"));
    }
  }
  root->add_child(std::move(node));
  if (!ability) return nullptr;
  ability->setup(context);
  return ability;
}

void AbilityController::remove_ability(BaseAbility* ability) {
  if (!ability || ability->is_queued_for_deletion()) return;
  // Switched off before teardown(), so get_abilities() already leaves it out while it cleans up.
  ability->enabled = false;
  ability->teardown();
  ability->detach_and_free();
}

BaseAbility* AbilityController::get_ability(StringName ability_name) const {
  // Names are unique among the root's children, so the child of that name is
  // an ability exactly when it is on the list of the root's abilities: kits
  // ask every step, and the list spares a cast.
  if (const std::vector<BaseAbility*>* kinds = ability_kinds())
    for (BaseAbility* a : *kinds)
      if (a->get_name() == ability_name) return a;
  return nullptr;
}

// Null before set-up, even if the body already has an AbilityRoot, so code that uses the list has
// to allow for that.
const std::vector<BaseAbility*>* AbilityController::ability_kinds() const {
  return context ? kinds_.of(get_body(), ABILITY_ROOT) : nullptr;
}

std::vector<BaseAbility*> AbilityController::get_abilities() const {
  std::vector<BaseAbility*> out;
  if (const std::vector<BaseAbility*>* kinds = ability_kinds())
    for (BaseAbility* a : *kinds)
      if (a->enabled) out.push_back(a);
  return out;
}


void AbilityController::notify_battle_started() { fan_out_hook(ability_kinds(), [](BaseAbility* a) { a->on_battle_started(); }); }

void AbilityController::notify_battle_teardown() {
  fan_out_hook(
      ability_kinds(),
      [](BaseAbility* a) {
        // Off before the hook, so an ability asking get_abilities() from it no longer finds itself
        // or those told earlier.
        a->enabled = false;
        a->on_battle_teardown();
      },
      /*skip_disabled=*/true);
}

void AbilityController::notify_battle_resolved() { fan_out_hook(ability_kinds(), [](BaseAbility* a) { a->on_battle_resolved(); }); }
void AbilityController::notify_battle_ended() { fan_out_hook(ability_kinds(), [](BaseAbility* a) { a->on_battle_ended(); }); }
void AbilityController::notify_actor_died() { fan_out_hook(ability_kinds(), [](BaseAbility* a) { a->on_actor_died(); }); }

void AbilityController::notify_physics_tick(double delta) {
  // Without a battle state nothing holds the tick back, so a fighter outside a battle still ticks
  // its abilities.
  if (BattleState* battle = get_battle()) {
    if (!battle->is_actor_motion_active()) return;
  }
  fan_out_hook(
      ability_kinds(), [delta](BaseAbility* a) { a->on_physics_tick(delta); }, /*skip_disabled=*/false,
      [](const BaseAbility* a) { return !a->has_no_physics_tick(); });
}

void AbilityController::notify_body_collided(ActorBody* other, Vec2 point) {
  // A hook may free the other fighter. The weak handle is read anew for each ability, so later
  // ones get null instead of a dangling pointer.
  engine::Weak<ActorBody> other_weak(other);
  fan_out_hook(ability_kinds(), [&](BaseAbility* a) { a->on_body_collided(other_weak.get(), point); });
}

void AbilityController::notify_damage_applied(double amount, ActorBody* source, const Tags& tags) {
  engine::Weak<ActorBody> w(source);
  fan_out_hook(ability_kinds(), [&](BaseAbility* a) { a->on_damage_applied(amount, w.get(), tags); });
}

void AbilityController::notify_damage_dealt(double amount, ActorBody* target, const Tags& tags) {
  engine::Weak<ActorBody> w(target);
  fan_out_hook(ability_kinds(), [&](BaseAbility* a) { a->on_damage_dealt(amount, w.get(), tags); });
}

double AbilityController::get_death_retire_delay() const {
  // Starting from 0 means a negative answer cannot win: 0.5, 1.2 and -1 give 1.2.
  double delay = 0.0;
  for (BaseAbility* a : get_abilities()) delay = std::max(delay, a->get_death_retire_delay());
  return delay;
}

bool AbilityController::is_out_of_bounds_exempt() const {
  for (BaseAbility* a : get_abilities())
    if (a->is_out_of_bounds_exempt()) return true;
  return false;
}

}  // namespace game
