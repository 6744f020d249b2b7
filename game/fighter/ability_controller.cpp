#include "game/fighter/ability_controller.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_state.hpp"

namespace game {

engine::Node* AbilityController::ability_root() const {
  ActorBody* body = get_body();
  static const StringName ABILITY_ROOT("AbilityRoot");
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
  StringName node_name(engine::to_upper_camel(engine::kind_key_of(ability_script)));
  node->set_name(node_name);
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
  ability->enabled = false;
  ability->teardown();
  ability->detach_and_free();
}

BaseAbility* AbilityController::get_ability(StringName ability_name) const {
  if (!context) return nullptr;
  engine::Node* root = ability_root();
  if (!root) return nullptr;
  return dynamic_cast<BaseAbility*>(root->get_child_by_name(ability_name));
}

const std::vector<BaseAbility*>* AbilityController::ability_kinds() const {
  engine::Node* root = context ? ability_root() : nullptr;
  if (!root) return nullptr;
  // Asked several times a step per fighter: the casts are redone only when the children change.
  return &kinds_.of(*root);
}

std::vector<BaseAbility*> AbilityController::get_abilities() const {
  std::vector<BaseAbility*> out;
  if (const std::vector<BaseAbility*>* kinds = ability_kinds())
    for (BaseAbility* a : *kinds)
      if (a->enabled) out.push_back(a);
  return out;
}

namespace {
// Walks the list of enabled abilities taken at the start. An ability removed
// meanwhile is skipped; one merely switched off meanwhile still hears this
// pass (only teardown skips those). The list is taken on the stack: every
// fighter fans out several times a step.
template <typename Fn>
void fan_out(const std::vector<BaseAbility*>* kinds, Fn&& fn, bool skip_disabled = false) {
  if (!kinds) return;
  constexpr std::size_t INLINE = 16;
  engine::Weak<BaseAbility> inline_handles[INLINE];
  std::vector<engine::Weak<BaseAbility>> more;
  std::size_t count = 0;
  for (BaseAbility* a : *kinds) {
    if (!a->enabled) continue;
    if (count < INLINE) {
      inline_handles[count] = engine::Weak<BaseAbility>(a);
    } else {
      more.emplace_back(a);
    }
    ++count;
  }
  for (std::size_t i = 0; i < count; ++i) {
    BaseAbility* a = (i < INLINE ? inline_handles[i] : more[i - INLINE]).get();
    if (!a || a->is_queued_for_deletion() || (skip_disabled && !a->enabled)) continue;
    fn(a);
  }
}
}  // namespace

void AbilityController::notify_battle_started() { fan_out(ability_kinds(), [](BaseAbility* a) { a->on_battle_started(); }); }

void AbilityController::notify_battle_teardown() {
  fan_out(
      ability_kinds(),
      [](BaseAbility* a) {
        a->enabled = false;
        a->on_battle_teardown();
      },
      /*skip_disabled=*/true);
}

void AbilityController::notify_battle_resolved() { fan_out(ability_kinds(), [](BaseAbility* a) { a->on_battle_resolved(); }); }
void AbilityController::notify_battle_ended() { fan_out(ability_kinds(), [](BaseAbility* a) { a->on_battle_ended(); }); }
void AbilityController::notify_actor_died() { fan_out(ability_kinds(), [](BaseAbility* a) { a->on_actor_died(); }); }

void AbilityController::notify_physics_tick(double delta) {
  if (BattleState* battle = get_battle()) {
    if (!battle->is_actor_motion_active()) return;
  }
  fan_out(ability_kinds(), [delta](BaseAbility* a) { a->on_physics_tick(delta); });
}

void AbilityController::notify_body_collided(ActorBody* other, Vec2 point) {
  engine::Weak<ActorBody> other_weak(other);
  fan_out(ability_kinds(), [&](BaseAbility* a) { a->on_body_collided(other_weak.get(), point); });
}

void AbilityController::notify_damage_applied(double amount, ActorBody* source, const Tags& tags) {
  engine::Weak<ActorBody> w(source);
  fan_out(ability_kinds(), [&](BaseAbility* a) { a->on_damage_applied(amount, w.get(), tags); });
}

void AbilityController::notify_damage_dealt(double amount, ActorBody* target, const Tags& tags) {
  engine::Weak<ActorBody> w(target);
  fan_out(ability_kinds(), [&](BaseAbility* a) { a->on_damage_dealt(amount, w.get(), tags); });
}

double AbilityController::get_death_retire_delay() const {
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
