#pragma once
// The fighters of the battle as kits see them (to find enemies and allies).
// The battle's registry is one; fighters hold it weakly.
#include <cstdint>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"

namespace game {

class ActorBody;

class FighterRoster : public engine::Node {
 public:
  // Copies in registration order (which decides ties); dead fighters whose bodies still exist are included.
  virtual std::vector<ActorBody*> get_actors() = 0;
  // The same without the dead.
  virtual std::vector<ActorBody*> get_alive_actors() = 0;
  // The same list without a copy, for a loop that changes no fighter and no node
  // (the next change may rebuild it).
  virtual const std::vector<ActorBody*>& alive_actors_view() {
    alive_view_ = get_alive_actors();
    return alive_view_;
  }
  // A number that stays the same while the list alive_actors_view() last gave holds the same fighters in
  // the same order, and is never reused for another list (of any roster), so a copy kept with it needs no
  // compare; 0 when the roster keeps none.
  virtual std::uint64_t alive_version() const { return 0; }
  // Takes in a fighter that joins during the battle (one a kit makes, as a split).
  virtual void register_actor(ActorBody* actor) = 0;

  // A registered fighter's death, announced after its death hooks ran (not when it is being removed).
  engine::Signal<ActorBody*> actor_died;

 protected:
  explicit FighterRoster(engine::StringName name) : engine::Node(name) {}

 private:
  std::vector<ActorBody*> alive_view_;
};

// The battle's contact routing, for a fighter that joins during the battle:
// without it the newcomer's touches reach no ability. It sits next to the
// roster, under the name ROUTER_NAME.
class FighterContactRouting {
 public:
  static constexpr const char* ROUTER_NAME = "CollisionRouter";
  virtual ~FighterContactRouting() = default;
  virtual void register_actor(ActorBody* actor) = 0;
};

}  // namespace game
