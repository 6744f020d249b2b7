/*
 * Keeps the held values per part and holder and folds them into one cached scale on each change,
 * so reading the scale costs nothing. A release that removes nothing skips the recompute, and a
 * part is erased with its last holder.
 */
#include "engine/core/time_scale.hpp"

namespace engine {

void TimeScale::set_rule(Rule rule) {
  rule_ = rule;
  recompute();
}

void TimeScale::hold(StringName part, ObjectId holder, double value) {
  parts_[part][holder] = value;
  recompute();
}

void TimeScale::release(StringName part, ObjectId holder) {
  auto it = parts_.find(part);
  if (it == parts_.end() || it->second.erase(holder) == 0) return;
  if (it->second.empty()) parts_.erase(it);
  recompute();
}

const TimeScale::Holders& TimeScale::held(StringName part) const {
  static const Holders none;
  auto it = parts_.find(part);
  return it == parts_.end() ? none : it->second;
}

void TimeScale::drop_holder(ObjectId holder) {
  bool changed = false;
  for (auto it = parts_.begin(); it != parts_.end();) {
    // The erase stands left of the ||, so it still runs for later parts once changed is true.
    changed = it->second.erase(holder) > 0 || changed;
    it = it->second.empty() ? parts_.erase(it) : std::next(it);
  }
  if (changed) recompute();
}

void TimeScale::reset() {
  parts_.clear();
  recompute();
}

void TimeScale::recompute() {
  if (rule_) {
    value_ = rule_(*this);
    return;
  }
  // Held values 0.5 and 0.2 give 0.1.
  double product = 1.0;
  for (const auto& [part, holders] : parts_)
    for (const auto& [holder, value] : holders) product *= value;
  value_ = product;
}

}  // namespace engine
