#include "game/fighter/data_bounds.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "game/fighter/actor_definition.hpp"
#include "game/fighter/base_ability.hpp"

namespace game {

long long bounded_data_count(const BaseAbility& ability, std::string_view field, long long value, int most) {
  if (value <= most) return value;
  // Said once per ability: a count is asked for on every throw or hand. The
  // mark lives on the node, so it goes with the fighter.
  const engine::StringName mark("_bound_logged/" + std::string(field));
  auto& node = const_cast<BaseAbility&>(ability);  // the mark is bookkeeping, not the ability's state
  if (!node.has_meta(mark)) {
    node.set_meta(mark, engine::Value(true));
    const ActorDefinition* def = ability.get_definition();
    const std::string file = !def ? std::string("?") : def->origin.empty() ? def->id.str() : def->origin;
    engine::log_warning(engine::strfmt("%s: %s: \"%.*s\" is %lld, more than the %d it may drive; %d is used",
                                       ability.get_name().c_str(), file.c_str(), static_cast<int>(field.size()),
                                       field.data(), value, most, most));
  }
  return most;
}

}  // namespace game
