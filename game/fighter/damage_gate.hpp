#pragma once
// Where a fighter's hits go: the battle's combat controller decides whether a
// hit counts and hands it to the target. Fighters hold it weakly.
#include "engine/core/node.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/requests.hpp"

namespace game {

class DamageGate : public engine::Node {
 public:
  // Dropped outside the active battle, by or on dead fighters and between team-mates.
  virtual void submit_damage(const DamageRequestPtr& request) = 0;

 protected:
  explicit DamageGate(engine::StringName name) : engine::Node(name) {}
};

}  // namespace game
