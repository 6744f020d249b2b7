#pragma once
// The battle's list of fighters (in registration order, which decides ties).
#include <cstdint>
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
  const std::vector<ActorBody*>& alive_actors_view() override;
  std::uint64_t alive_version() const override { return alive_version_; }

 private:
  struct Entry {
    engine::Weak<ActorBody> body;
    engine::ConnectionId died_connection = 0;
    engine::ObjectId health_id = 0;
  };
  // Kits ask for the living many times per step; the lists are rebuilt only
  // when a node was removed or freed (or asked to be), a fighter registered, died or
  // came to life.
  void refresh();
  std::vector<Entry> actors_;
  std::vector<ActorBody*> present_;
  std::vector<ActorBody*> alive_;
  std::vector<ActorBody*> alive_before_;
  // Moves only when a rebuild changed the living (rebuilds follow any removal anywhere, most change nothing).
  std::uint64_t alive_version_ = 0;
  bool fresh_ = false;
  std::uint64_t seen_removals_ = 0;
  std::uint64_t seen_life_ = 0;
};

}  // namespace game
