#pragma once
// The notebook lying in the arena: a trigger only its owner can take. Taken,
// it tells its ability, stops noticing bodies, fades out and goes.
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/physics/physics_body.hpp"

namespace game {

class ActorBody;
class NoxleyAbility;

class FateLedgerPickup : public engine::Area2D {
 public:
  static constexpr const char* SCENE = "scenes/projectiles/fate_ledger_pickup";
  static constexpr const char* IMAGE = "assets/actors/noxley/fate_ledger";
  static constexpr std::uint32_t COLLISION_LAYER = 1u << 2;
  static constexpr std::uint32_t COLLISION_MASK = 1u << 1;  // fighters' bodies
  static constexpr double SHAPE_RADIUS = 22.0;
  static constexpr double FADE_SECONDS = 0.15;

  explicit FateLedgerPickup(engine::StringName name = "FateLedgerPickup");

  // Announced once, when the owner has taken it.
  engine::Signal<> picked_up;

  void setup(ActorBody* owner_actor, NoxleyAbility* ability);
  bool is_consumed() const { return consumed_; }
  ActorBody* get_owner_actor() const { return owner_actor_.get(); }
  // Touches are handled here (the area's entering bodies call it; tests may too).
  void on_body_entered(engine::Node* body);

 private:
  engine::Weak<ActorBody> owner_actor_;
  engine::Weak<NoxleyAbility> ability_;
  bool consumed_ = false;
};

}  // namespace game
