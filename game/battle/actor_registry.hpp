#pragma once
// The battle's list of fighters (in registration order, which decides ties).
#include <vector>

#include "engine/core/signal.hpp"
#include "game/fighter/fighter_roster.hpp"

namespace game {

class ActorBody;

class ActorRegistry : public FighterRoster {
 public:
  ActorRegistry() : FighterRoster("ActorRegistry") {}

  void register_actor(ActorBody* actor) override;
  void unregister_actor(ActorBody* actor);
  bool is_registered(const ActorBody* actor) const;
  // Copies; dead fighters whose bodies still exist are included.
  std::vector<ActorBody*> get_actors() override;
  std::vector<ActorBody*> get_alive_actors() override;

 private:
  struct Entry {
    engine::Weak<ActorBody> body;
    engine::ConnectionId died_connection = 0;
    engine::ObjectId health_id = 0;
  };
  void prune();
  std::vector<Entry> actors_;
};

}  // namespace game
