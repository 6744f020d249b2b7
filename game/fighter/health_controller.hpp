#pragma once
// A fighter's hit points, the damage and heal hooks, and its death: death
// hooks, the death animation and action, loss of collision, a retire delay
// (real time), a 0.5 s real-time fade and the removal of the body.
#include <cstdint>

#include "engine/core/signal.hpp"
#include "game/fighter/actor_component.hpp"
#include "game/fighter/requests.hpp"

namespace game {

class HealthController : public ActorController {
 public:
  static constexpr double DEFAULT_DEATH_FADE_DURATION = 0.5;

  // The node name it is installed and found under, interned once.
  static inline const StringName NODE_NAME{"HealthController"};

  HealthController() : ActorController(NODE_NAME) {}

  double max_hp = 100.0;
  double current_hp = 100.0;

  engine::Signal<double, double> hp_changed;  // current, max
  engine::Signal<ActorBody*> died;
  // Each hit and heal that counts, as received (before it is applied): amount, source or null, tags.
  engine::Signal<double, ActorBody*, const Tags&> damage_received;
  engine::Signal<double, ActorBody*, const Tags&> heal_received;

  void setup(const ActorContextPtr& p_context) override;
  // Straight to the hit points, past the battle's gate: ignored when dead, NaN or not positive; the hooks
  // run first and the death check after them (a hook that restores hit points averts the death).
  void apply_damage(double amount, ActorBody* source, const Tags& tags = {});
  // Ignored when the request names another fighter, or one that is gone (said once); otherwise as heal().
  void submit_heal(const HealRequestPtr& request);
  // Ignored when dead, NaN or not positive; capped at max_hp.
  void heal(double amount);
  // Ignored when dead or NaN; clamped to 0..max_hp, and 0 kills.
  void set_current_hp(double amount);
  bool is_alive() const { return !dead_; }
  // Raised whenever any fighter dies or is set up alive, so lists of the living can be kept.
  static std::uint64_t life_epoch() { return life_epoch_; }

 private:
  static inline std::uint64_t life_epoch_ = 0;
  void heal_from(double amount, ActorBody* source, const Tags& tags);
  void die();
  void retire(double delay);
  bool dead_ = false;
};

}  // namespace game
