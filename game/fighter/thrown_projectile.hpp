#pragma once
// What a throwing ability may ask of the thing it throws. A thrown layout whose
// root offers none of this still flies; its thrower then simply lets it go.
#include "engine/core/math.hpp"
#include "engine/core/signal.hpp"

namespace game {

class ActorBody;
class DamageGate;

class ThrownProjectile {
 public:
  virtual ~ThrownProjectile() = default;

  // Places the projectile, records who threw it and launches it toward the side of `target_pos`.
  virtual void setup(engine::Vec2 start_pos, engine::Vec2 target_pos, ActorBody* owner_actor,
                     DamageGate* combat) = 0;
  // Sends it away from `world_position`, as when its thrower strikes it.
  virtual void deflect_from(engine::Vec2 world_position) = 0;

  // The thrower touched it; the argument is the projectile's position at that moment.
  engine::Signal<engine::Vec2> owner_touched;
  // Its lifetime ran out; it is removed at the end of the frame.
  engine::Signal<> expired;
};

}  // namespace game
