/*
 * Shares a total among grouped parameters. groups_of collects the members that carry the same
 * sum_group, and a Group supplies its total and label. rebalance fixes one member's new value,
 * splits what is left among the others and hands over to normalise. There each value goes through
 * snap, and what rounding left over lands on one member.
 */
#include "game/settings/sum_group.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/settings/settings_io.hpp"

namespace game::sum_group {

double snap(double value, const ParameterSpec& spec, std::optional<double> cap) {
  double lo = spec.min;
  double hi = cap ? std::min(spec.max, *cap) : spec.max;
  double v = clamp_real(value, lo, hi);
  if (spec.step > 0.0 && std::isfinite(lo)) {
    double steps = std::round((v - lo) / spec.step);
    // With min 0, max 10 and step 4, a value of 10 is 2.5 steps, rounds to 3 and lands on 12. The
    // second clamp brings it back to 10, so a result at the upper bound may lie off the step grid.
    double snapped = lo + steps * spec.step;
    if (std::isfinite(snapped)) v = clamp_real(snapped, lo, hi);
  }
  return v;
}

double Group::total() const {
  for (const ParameterSpec* m : members)
    if (m->sum_total) return std::max(*m->sum_total, 0.0);
  return DEFAULT_SUM_TOTAL;
}

std::string Group::label() const {
  for (const ParameterSpec* m : members)
    if (!m->sum_label.empty()) return m->sum_label;
  return name;
}

std::vector<Group> groups_of(const std::vector<ParameterSpec>& specs) {
  std::vector<Group> groups;
  for (const ParameterSpec& s : specs) {
    if (s.sum_group.empty()) continue;
    auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.name == s.sum_group; });
    if (it == groups.end()) it = groups.insert(groups.end(), Group{s.sum_group, {}});
    // The group keeps the address of an element of `specs`, so that vector must outlive the groups
    // and must not reallocate meanwhile.
    it->members.push_back(&s);
  }
  return groups;
}

namespace {

// Huge bounds and totals must never turn a member into something that is no number.
double finite(double v) {
  constexpr double kLimit = std::numeric_limits<double>::max();
  return clamp_real(v, -kLimit, kLimit);
}

double sum_of(const std::vector<double>& values) {
  double s = 0.0;
  for (double v : values) s = finite(s + v);
  return s;
}

}  // namespace

void normalise(std::vector<double>& values, const Group& group, double total, int fixed) {
  const std::size_t n = group.members.size();
  values.resize(n, 0.0);
  if (n == 0) return;
  for (std::size_t i = 0; i < n; ++i) values[i] = clamp_real(values[i], group.members[i]->min, group.members[i]->max);
  double sum = sum_of(values);
  if (sum <= SUM_EPSILON) {
    for (std::size_t i = 0; i < n; ++i) values[i] = snap(total / static_cast<double>(n), *group.members[i]);
  } else if (fixed < 0) {
    double factor = total / sum;
    for (double& v : values) v = finite(v * factor);
  }
  for (std::size_t i = 0; i < n; ++i) values[i] = snap(values[i], *group.members[i]);
  // Three members of 0 to 100 with step 1 and values 1, 1, 1 scale to 33.33 for a total of 100,
  // snap to 33 and leave a rest of 1, so the last becomes 34.
  double rest = total - sum_of(values);
  if (std::abs(rest) <= SUM_EPSILON) return;
  int last = static_cast<int>(n) - 1;
  if (last == fixed) --last;
  if (last < 0) return;
  values[static_cast<std::size_t>(last)] =
      snap(finite(values[static_cast<std::size_t>(last)] + rest), *group.members[static_cast<std::size_t>(last)]);
}

std::vector<double> rebalance(const std::vector<double>& current, const Group& group, double total, int changed,
                              double value) {
  const std::size_t n = group.members.size();
  std::vector<double> out(current);
  out.resize(n, 0.0);
  if (changed < 0 || static_cast<std::size_t>(changed) >= n) return out;
  const auto c = static_cast<std::size_t>(changed);
  out[c] = snap(value, *group.members[c], total);
  if (n == 1) {
    out[c] = total;
    return out;
  }
  double others = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i == c) continue;
    out[i] = snap(out[i], *group.members[i]);
    others = finite(others + out[i]);
  }
  // With 50, 30, 20 and the first set to 60, 40 is left for others holding 50, so they become 24
  // and 16.
  double rest = std::max(total - out[c], 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    if (i == c) continue;
    out[i] = others <= SUM_EPSILON ? rest / static_cast<double>(n - 1) : finite(out[i] * (rest / others));
  }
  normalise(out, group, total, changed);
  return out;
}

}  // namespace game::sum_group
