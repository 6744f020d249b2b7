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

void ActorComponent::warn_misuse_once(const char* call, const char* why) const {
  static std::unordered_set<std::string> said;
  // Ids are never reused, so one key per component and call.
  std::string key = std::to_string(get_instance_id()) + ':' + call;
  if (!said.insert(key).second) return;
  ActorBody* body = get_body();
  const ActorDefinition* definition = get_definition();
  std::string fighter = body && !body->actor_id.empty() ? body->actor_id.str()
                        : definition                      ? definition->id.str()
                                                          : std::string("no fighter");
  engine::log_warning(engine::strfmt("%s of %s: %s did nothing: %s", get_name().c_str(), fighter.c_str(), call, why));
}

}  // namespace game
