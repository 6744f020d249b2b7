#pragma once
// Ordinary wandering: a random start direction, then constant speed, bouncing
// off whatever the fighter meets, nudged toward the arena's centre when stuck.
#include <memory>

#include "game/fighter/base_ability.hpp"

namespace game {

struct MovementRequest;

class RandomBounceMovementAbility : public BaseAbility {
 public:
  static constexpr int MOVEMENT_PRIORITY = 0;
  static constexpr double STUCK_SPEED_FRACTION = 0.35;
  static constexpr double STUCK_TIME = 0.12;
  static constexpr double UNSTICK_STEP = 8.0;

  RandomBounceMovementAbility() : BaseAbility("RandomBounceMovementAbility") {}

  void on_battle_started() override;
  void on_physics_tick(double delta) override;

  Vec2 direction_hint() const { return hint_; }
  double stuck_timer() const { return stuck_timer_; }

 private:
  double speed() const;
  void unstick();
  Vec2 hint_{1.0f, 0.0f};
  double stuck_timer_ = 0.0;
  // The keep-speed request of the last tick, filled in again once the controller has let go of it.
  std::shared_ptr<MovementRequest> request_;
};

}  // namespace game
