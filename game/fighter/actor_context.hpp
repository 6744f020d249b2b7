#pragma once
// The bundle every controller, ability and status of a fighter is set up with.
// It refers to the fighter and the battle services without owning them.
#include <memory>

#include "engine/core/node2d.hpp"
#include "engine/core/object.hpp"
#include "engine/core/string_name.hpp"
#include "game/fighter/actor_definition.hpp"

namespace game {

class ActorBody;
class FighterRoster;
class DamageGate;
class BattleState;
class ActorController;

struct ActorContext {
  engine::Weak<ActorBody> body;
  ActorDefinitionPtr definition;
  engine::Weak<FighterRoster> registry;
  engine::Weak<DamageGate> combat;
  engine::Weak<BattleState> battle;
  engine::Weak<engine::Node2D> projectile_root;

  // The fighter's controller of that node name, or nullptr (also without a body).
  ActorController* get_controller(StringName controller_name) const;
  template <typename T>
  T* controller(StringName controller_name) const {
    return dynamic_cast<T*>(get_controller(controller_name));
  }
  // The same, through the casts the body keeps (defined with ActorBody): abilities ask it every tick.
  template <typename T>
  T* controller() const;
};

using ActorContextPtr = std::shared_ptr<ActorContext>;

}  // namespace game
