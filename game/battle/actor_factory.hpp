#pragma once
// Turns a fighter record into a ready fighter: the body scene, a runtime copy
// of the record with the viewer's overrides applied, and initialize(). The
// fighter is not yet in the tree and stands at the origin; the caller adds
// it, places it and registers it.
#include <memory>

#include "engine/core/node2d.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/actor_definition.hpp"

namespace game {
class ActorRegistry;
class BattleController;
class CombatController;
}  // namespace game

namespace game {

class ActorFactory {
 public:
  static constexpr const char* ACTOR_SCENE = ActorBody::SCENE;

  // Nullptr without a record. The battle services may be null.
  static std::unique_ptr<ActorBody> create_actor(const ConstActorDefinitionPtr& definition, int player_index,
                                                 int team_id, ActorRegistry* registry, CombatController* combat,
                                                 BattleController* battle, engine::Node2D* projectile_root = nullptr);
};

}  // namespace game
