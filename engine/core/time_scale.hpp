#pragma once
// The global time scale, derived from parts its writers hold. Each writer
// holds only its own value of a named part, so no writer can undo another's;
// a part held by a node drops when the node is freed. How the parts combine
// is the game's rule; without one the scale is the product of every held
// value (1.0 when nothing is held).
#include <map>

#include "engine/core/object.hpp"
#include "engine/core/string_name.hpp"

namespace engine {

class TimeScale {
 public:
  using Holders = std::map<ObjectId, double>;
  // Turns the held parts into the scale.
  using Rule = double (*)(const TimeScale&);

  double get() const { return value_; }

  void set_rule(Rule rule);
  Rule get_rule() const { return rule_; }

  // Holder 0 is a part nobody frees (a setting).
  void hold(StringName part, ObjectId holder, double value);
  void release(StringName part, ObjectId holder);
  // The part's values by holder; empty when nobody holds it.
  const Holders& held(StringName part) const;
  bool is_held(StringName part) const { return !held(part).empty(); }

  // Drops every part held by an object (called when a node is destroyed).
  void drop_holder(ObjectId holder);
  // Drops every part; the rule stays.
  void reset();

 private:
  void recompute();
  std::map<StringName, Holders> parts_;
  Rule rule_ = nullptr;
  double value_ = 1.0;
};

}  // namespace engine
