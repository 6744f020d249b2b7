/*
 * Turns loosely typed data maps into specs, keeping the struct's own default for each range number
 * that is unusable.
 */
#include "game/settings/parameter_spec.hpp"

#include "game/settings/settings_io.hpp"

namespace game {

// The comparison is exact, and defaults count: a spec giving only a key and max 1 has min 0 and
// step 1, so it is a switch.
bool ParameterSpec::is_switch() const {
  return type == "bool" || (min == 0.0 && max == 1.0 && step == 1.0);
}

std::optional<ParameterSpec> ParameterSpec::from_value(const engine::Value& value) {
  if (!value.is_map()) return std::nullopt;
  const engine::ValueMap& m = value.as_map();
  ParameterSpec s;
  s.key = m.get("key").as_string();
  if (s.key.empty()) return std::nullopt;
  s.label = m.get("label").as_string();
  // Each number is checked alone, so a text "min" beside max 5 still gives the range 0 to 5.
  if (auto d = finite_real(m.get("min"))) s.min = *d;
  if (auto d = finite_real(m.get("max"))) s.max = *d;
  if (auto d = finite_real(m.get("step"))) s.step = *d;
  s.hint = m.get("hint").as_string();
  s.type = m.get("type").as_string();
  s.sum_group = m.get("sum_group").as_string();
  s.sum_total = finite_real(m.get("sum_total"));
  s.sum_label = m.get("sum_label").as_string();
  return s;
}

std::vector<ParameterSpec> ParameterSpec::list_from_values(const engine::ValueList& list) {
  std::vector<ParameterSpec> out;
  for (const engine::Value& v : list)
    if (auto s = from_value(v)) out.push_back(std::move(*s));
  return out;
}

}  // namespace game
