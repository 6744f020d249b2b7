/*
 * Finds a fighter's controllers through its context and logs calls that had no effect. Both public
 * warning functions end in one local helper, so they share a single record of what has been said.
 */
#include "game/fighter/actor_component.hpp"

#include <string>
#include <unordered_set>

#include "engine/core/log.hpp"

#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/fighter_roster.hpp"

namespace game {

ActorController* ActorContext::get_controller(StringName controller_name) const {
  ActorBody* b = body.get();
  return b ? b->get_controller(controller_name) : nullptr;
}

namespace {

void warn_once(const engine::Node& caller, const ActorBody* body, const ActorDefinition* definition, const char* call,
               const char* why) {
  // Kept for the whole run and never emptied, so a message stays silent even if its cause goes
  // away and returns.
  static std::unordered_set<std::string> said;
  // Ids are never reused, so one key per caller and call.
  std::string key = std::to_string(caller.get_instance_id()) + ':' + call;
  if (!said.insert(key).second) return;
  // Callers without a definition pass nullptr, and the body's own is used. The body's actor_id
  // still takes precedence as the name.
  if (!definition && body) definition = body->definition.get();
  std::string fighter = body && !body->actor_id.empty() ? body->actor_id.str()
                        : definition                      ? definition->id.str()
                                                          : std::string("no fighter");
  engine::log_warning(
      engine::strfmt("%s of %s: %s did nothing: %s", caller.get_name().c_str(), fighter.c_str(), call, why));
}

}  // namespace

void ActorComponent::warn_misuse_once(const char* call, const char* why) const {
  warn_once(*this, get_body(), get_definition(), call, why);
}

// `fighter` may be null; the message then says "no fighter".
void warn_misuse_once(const engine::Node& caller, const ActorBody* fighter, const char* call, const char* why) {
  warn_once(caller, fighter, nullptr, call, why);
}

}  // namespace game
