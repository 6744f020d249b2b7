#pragma once
// The fighters of the battle as kits see them (to find enemies and allies).
// The battle's registry is one; fighters hold it weakly.
#include <vector>

#include "engine/core/node.hpp"

namespace game {

class ActorBody;

class FighterRoster : public engine::Node {
 public:
  // Copies in registration order (which decides ties); dead fighters whose bodies still exist are included.
  virtual std::vector<ActorBody*> get_actors() = 0;
  // The same without the dead.
  virtual std::vector<ActorBody*> get_alive_actors() = 0;

 protected:
  explicit FighterRoster(engine::StringName name) : engine::Node(name) {}
};

}  // namespace game
