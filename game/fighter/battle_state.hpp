#pragma once
// What a fighter, its abilities and its statuses may ask of the battle they
// fight in: the phase, and whether fighters move. The battle controller is
// one; fighters hold it weakly and never include the battle itself.
#include "engine/core/node.hpp"
#include "game/fighter/battle_phase.hpp"

namespace game {

class BattleState : public engine::Node {
 public:
  BattlePhase get_phase() const { return phase_; }
  // Damage counts only while the battle is active.
  bool is_battle_active() const { return phase_ == BattlePhase::ACTIVE; }
  // Fighters move and their abilities tick while active or resolved, unless motion is paused.
  bool is_actor_motion_active() const {
    return (phase_ == BattlePhase::ACTIVE || phase_ == BattlePhase::RESOLVED) && !motion_paused_;
  }
  void set_actor_motion_paused(bool paused) { motion_paused_ = paused; }
  bool is_actor_motion_paused() const { return motion_paused_; }
  // Presentation locks hold the end of the battle while a kit finishes a show
  // (a bomb's blast); the battle controller counts them. Without one, nothing is held.
  virtual void begin_presentation() {}
  virtual void end_presentation() {}
  // Direct phase control, for tests.
  void set_phase(BattlePhase phase) { phase_ = phase; }

 protected:
  explicit BattleState(engine::StringName name) : engine::Node(name) {}

  BattlePhase phase_ = BattlePhase::READY;
  bool motion_paused_ = false;
};

}  // namespace game
