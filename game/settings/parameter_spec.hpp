#pragma once
// One tunable number as the settings store and the settings screens see it.
// In data a spec is a map with the keys "key", "label", "min", "max", "step"
// and optionally "hint", "type", "sum_group", "sum_total" and "sum_label";
// this is its parsed form.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/value.hpp"

namespace game {

struct ParameterSpec {
  std::string key;
  std::string label;
  // A missing or non-numeric range is 0 to 100 in steps of 1, so a row can
  // always be drawn for it.
  double min = 0.0;
  double max = 100.0;
  double step = 1.0;  // 0 or less: no snapping
  std::string hint;
  std::string type;
  std::string sum_group;           // empty: not in a sum group
  std::optional<double> sum_total;  // as written; the group applies the floor at 0
  std::string sum_label;

  // An on/off switch: "type" "bool", or the range 0 to 1 in steps of 1.
  bool is_switch() const;

  // Nothing for a value that is not a map or has no key.
  static std::optional<ParameterSpec> from_value(const engine::Value& value);
  // The map entries of a spec list, in list order; other items are skipped.
  static std::vector<ParameterSpec> list_from_values(const engine::ValueList& list);
};

}  // namespace game
