#pragma once
// The battle's damage gate: drops hits outside the active battle, by or on
// dead fighters and between team-mates, announces each accepted hit and hands
// it to the target.
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "game/fighter/damage_gate.hpp"

namespace game {

class ActorBody;
class ActorRegistry;
class BattleController;

class CombatController : public DamageGate {
 public:
  CombatController() : DamageGate("CombatController") {}

  engine::Weak<ActorRegistry> registry;
  engine::Weak<BattleController> battle;

  engine::Signal<ActorBody*, ActorBody*, double> damage_dealt;  // source, target, amount

  void setup(ActorRegistry* p_registry, BattleController* p_battle);
  void submit_damage(const DamageRequestPtr& request) override;
};

}  // namespace game
