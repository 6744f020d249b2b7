#pragma once
// The battle's list of fighters (in registration order, which decides ties),
// and the router that turns contacts between two living fighters into both
// fighters' on_body_collided hooks.
#include <unordered_map>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"

namespace game {

class ActorBody;

class ActorRegistry : public engine::Node {
 public:
  ActorRegistry() : engine::Node("ActorRegistry") {}

  engine::Signal<ActorBody*> actor_died;

  void register_actor(ActorBody* actor);
  void unregister_actor(ActorBody* actor);
  bool is_registered(const ActorBody* actor) const;
  // Copies; dead fighters whose bodies still exist are included.
  std::vector<ActorBody*> get_actors();
  std::vector<ActorBody*> get_alive_actors();

 private:
  struct Entry {
    engine::Weak<ActorBody> body;
    engine::ConnectionId died_connection = 0;
    engine::ObjectId health_id = 0;
  };
  void prune();
  std::vector<Entry> actors_;
};

class CollisionRouter : public engine::Node {
 public:
  CollisionRouter() : engine::Node("CollisionRouter") {}

  void register_actor(ActorBody* actor);
  void unregister_actor(ActorBody* actor);
  bool is_registered(const ActorBody* actor) const;

 private:
  void route(engine::ObjectId self_id, engine::Node* other);
  struct Entry {
    engine::Weak<ActorBody> body;
    engine::ConnectionId connection = 0;
  };
  std::unordered_map<engine::ObjectId, Entry> registered_;
};

}  // namespace game
