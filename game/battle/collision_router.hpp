/*
 * Keeps one contact subscription per registered fighter, keyed by instance id, and has route pass
 * accepted contacts to the ability controllers.
 */
#pragma once
// Turns contacts between two living fighters into both fighters'
// on_body_collided hooks.
#include <unordered_map>

#include "engine/core/node.hpp"
#include "engine/core/object.hpp"
#include "game/fighter/fighter_roster.hpp"

namespace game {

class ActorBody;

class CollisionRouter : public engine::Node, public FighterContactRouting {
 public:
  CollisionRouter() : engine::Node("CollisionRouter") {}

  void register_actor(ActorBody* actor) override;
  void unregister_actor(ActorBody* actor);
  bool is_registered(const ActorBody* actor) const;

 private:
  void route(const engine::Weak<ActorBody>& self, engine::Node* other);
  struct Entry {
    engine::Weak<ActorBody> body;
    engine::ConnectionId connection = 0;
  };
  // An entry stays until unregister_actor removes it, even if its fighter is gone, so its body can
  // read as null.
  std::unordered_map<engine::ObjectId, Entry> registered_;
};

}  // namespace game
