#pragma once
// The battle's phase keeper, which every other part consults.
#include "engine/core/node.hpp"
#include "game/battle/battle_phase.hpp"

namespace game {

class BattleController : public engine::Node {
 public:
  BattleController() : engine::Node("BattleController") {}

  BattlePhase get_phase() const { return phase_; }
  // Damage counts only while the battle is active.
  bool is_battle_active() const { return phase_ == BattlePhase::ACTIVE; }
  // Fighters move and their abilities tick while active or resolved, unless motion is paused.
  bool is_actor_motion_active() const {
    return (phase_ == BattlePhase::ACTIVE || phase_ == BattlePhase::RESOLVED) && !motion_paused_;
  }
  void set_actor_motion_paused(bool paused) { motion_paused_ = paused; }
  bool is_actor_motion_paused() const { return motion_paused_; }

  // Direct phase control, for the stage's own flow and for tests.
  void set_phase(BattlePhase phase) { phase_ = phase; }

 protected:
  BattlePhase phase_ = BattlePhase::READY;
  bool motion_paused_ = false;
};

}  // namespace game
