/*
 * Keeps a fighter's statuses as child nodes of its StatusRoot, so the tree owns them and this
 * controller only looks them up. Adding runs from the immunity question through creation and
 * attachment to setup(); the hooks and get_statuses() then work from one cached list of the root's
 * children. The `enabled` flag, not presence under the root, decides whether a status still counts
 * as active.
 */
#include "game/fighter/status_controller.hpp"

#include <algorithm>

#include "engine/core/registry.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/ability_controller.hpp"
#include "game/fighter/hook_fan_out.hpp"

namespace game {

bool StatusController::is_fear_name(StringName name) {
  static const StringName tiger_fear("TigerFearStatus"), fear("fear");
  return name == tiger_fear || name == fear;
}

namespace {
const StringName STATUS_ROOT("StatusRoot");
}  // namespace

engine::Node* StatusController::status_root() const {
  ActorBody* body = get_body();
  return body ? body->child_container(STATUS_ROOT) : nullptr;
}

// Missing context, body or abilities count as no objection; add_status checks the first two itself
// before it asks.
bool StatusController::can_apply_status(StringName status_name) const {
  if (!context) return true;
  ActorBody* body = get_body();
  AbilityController* abilities = body ? body->get_ability_controller() : nullptr;
  if (!abilities) return true;
  bool fear = is_fear_name(status_name);
  for (BaseAbility* a : abilities->get_abilities()) {
    if (a->is_status_immune(status_name)) return false;
    if (fear && a->is_fear_immune()) return false;
  }
  return true;
}

BaseStatus* StatusController::add_status(const std::string& status_script, StringName status_name) {
  if (status_script.empty()) return nullptr;
  if (!context || !get_body()) {
    warn_misuse_once("add_status", "called before the controller's set-up or without a fighter");
    return nullptr;
  }
  engine::Node* root = status_root();
  if (!root) {
    warn_misuse_once("add_status", "the fighter has no StatusRoot");
    return nullptr;
  }
  // Settled before anything is created, because immunity is judged by this name: a custom
  // `status_name` can change the answer.
  StringName target = status_name.empty() ? StringName(engine::to_upper_camel(engine::kind_key_of(status_script)))
                                          : status_name;
  if (!can_apply_status(target)) return nullptr;
  std::unique_ptr<engine::Node> node = engine::component_registry().create(status_script);
  auto* status = dynamic_cast<BaseStatus*>(node.get());
  if (!status) return nullptr;  // not a status: discarded, nothing left behind
  node->set_name(target);
  root->add_child(std::move(node));
  // Comes after add_child, so the status already hangs under its carrier when setup() runs.
  status->setup(context);
  return status;
}

void StatusController::remove_status(BaseStatus* status) {
  if (!status || status->is_queued_for_deletion()) return;
  status->enabled = false;
  status->teardown();
  status->detach_and_free();
}

// Does not look at `enabled`: a status switched off by notify_battle_teardown is still found here,
// though get_statuses() leaves it out.
BaseStatus* StatusController::get_status(StringName status_name) const {
  if (!context) return nullptr;
  engine::Node* root = status_root();
  if (!root) return nullptr;
  return dynamic_cast<BaseStatus*>(root->get_child_by_name(status_name));
}

const std::vector<BaseStatus*>* StatusController::status_kinds() const {
  return context ? kinds_.of(get_body(), STATUS_ROOT) : nullptr;
}

std::vector<BaseStatus*> StatusController::get_statuses() const {
  std::vector<BaseStatus*> out;
  if (const std::vector<BaseStatus*>* kinds = status_kinds())
    for (BaseStatus* s : *kinds)
      if (s->enabled) out.push_back(s);
  return out;
}


// Each status is switched off before its hook runs, and disabled ones are skipped, so a repeated
// call does not run the hook on them again.
void StatusController::notify_battle_teardown() {
  fan_out_hook(
      status_kinds(),
      [](BaseStatus* s) {
        s->enabled = false;
        s->on_battle_teardown();
      },
      /*skip_disabled=*/true);
}
void StatusController::notify_battle_resolved() { fan_out_hook(status_kinds(), [](BaseStatus* s) { s->on_battle_resolved(); }); }
void StatusController::notify_battle_ended() { fan_out_hook(status_kinds(), [](BaseStatus* s) { s->on_battle_ended(); }); }
void StatusController::notify_actor_died() { fan_out_hook(status_kinds(), [](BaseStatus* s) { s->on_actor_died(); }); }
void StatusController::notify_physics_tick(double delta) {
  fan_out_hook(status_kinds(), [delta](BaseStatus* s) { s->on_physics_tick(delta); });
}

// Takes the longest delay, not the sum: 0.5 and 1.2 give 1.2. Without statuses, or with only
// negative answers, it is 0.
double StatusController::get_death_retire_delay() const {
  double delay = 0.0;
  for (BaseStatus* s : get_statuses()) delay = std::max(delay, s->get_death_retire_delay());
  return delay;
}

}  // namespace game
