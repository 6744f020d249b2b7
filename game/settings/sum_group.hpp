#pragma once
// Ability numbers that must add up to a fixed total (the shares of a choice).
// The settings store brings every group to its total when it builds a
// fighter, and the parameters panel shows and rebalances groups with the
// same routines, so what the panel shows is what the next battle reads.
#include <optional>
#include <string>
#include <vector>

#include "game/settings/parameter_spec.hpp"

namespace game::sum_group {

inline constexpr double DEFAULT_SUM_TOTAL = 100.0;
inline constexpr double SUM_EPSILON = 0.001;

// The value clamped into its parameter entry's range (capped at `cap` too), then put on
// the nearest step from the minimum (halves away from zero) when the step is
// above 0, and clamped again.
double snap(double value, const ParameterSpec& spec, std::optional<double> cap = std::nullopt);

// The members of each group of a list of parameter entries, groups in order of their first member.
struct Group {
  std::string name;
  std::vector<const ParameterSpec*> members;
  // The first member's "sum_total" that exists (negatives count as 0), else DEFAULT_SUM_TOTAL.
  double total() const;
  // The first member's "sum_label" that exists, else the group's name.
  std::string label() const;
};
std::vector<Group> groups_of(const std::vector<ParameterSpec>& specs);

// Brings `values` (one per member, in member order) to `total`: clamped, scaled
// to the total unless a member is fixed (an even split when they add up to
// nothing), snapped, and the rest put on the last member that is not fixed.
// Ranges or steps that cannot meet the total leave a small difference.
void normalise(std::vector<double>& values, const Group& group, double total, int fixed = -1);

// Member `changed` set to `value`: the others share what is left in
// proportion to `current` (equal shares when they hold nothing), then the
// group is normalised around the changed member.
std::vector<double> rebalance(const std::vector<double>& current, const Group& group, double total, int changed,
                              double value);

}  // namespace game::sum_group
