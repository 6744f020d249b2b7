#pragma once
// A fighter in the arena: a rigid body with child containers for controllers,
// abilities, statuses, presentation and audio. It does no fighting itself: it
// builds itself from a runtime definition and drives its controllers in a
// fixed order every physics step.
#include <memory>
#include <string>

#include "engine/core/node2d.hpp"
#include "game/actor/actor_context.hpp"
#include "game/actor/actor_definition.hpp"

namespace game {

class ActorController;
class AbilityController;
class StatusController;
class ActorRegistry;
class CombatController;
class BattleController;

class ActorBody : public engine::Node2D {
 public:
  ActorBody();

  StringName actor_id;
  int player_index = -1;
  int team_id = -1;
  std::string battle_label_override;
  ActorDefinitionPtr definition;
  ActorContextPtr context;

  ActorController* get_controller(StringName controller_name) const;
  template <typename T>
  T* controller(StringName controller_name) const {
    return dynamic_cast<T*>(get_controller(controller_name));
  }
  AbilityController* get_ability_controller() const;
  StatusController* get_status_controller() const;
};

}  // namespace game
