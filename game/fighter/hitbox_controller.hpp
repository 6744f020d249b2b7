#pragma once
// Short-lived damage areas around the fighter: each live hitbox is tested
// against the physics world once per step of its fighter and hurts every
// enemy fighter it overlaps through the battle's damage gate.
#include <vector>

#include "game/fighter/actor_component.hpp"
#include "game/fighter/requests.hpp"

namespace game {

class HitboxController : public ActorController {
 public:
  // The node name it is installed and found under, interned once.
  static inline const StringName NODE_NAME{"HitboxController"};

  HitboxController() : ActorController(NODE_NAME) {}

  // Ignored without a shape or with no damage. After its delay it tests every step of its duration while the
  // battle is active and hits living enemies through the battle's gate (each once with hit_once_per_target).
  void submit_request(const HitboxRequestPtr& request);
  // Asked of every fighter every step, most with no hitbox live: that answer is given inline.
  void physics_tick(double delta) {
    if (!active_.empty()) tick_active(delta);
  }
  int active_count() const { return static_cast<int>(active_.size()); }

 private:
  struct Entry {
    HitboxRequestPtr request;
    double remaining = 0.0;
    double elapsed = 0.0;
    std::vector<engine::ObjectId> hit_actors;
  };
  void tick_active(double delta);
  void test(Entry& entry);
  std::vector<Entry> active_;
};

}  // namespace game
