#pragma once
// The milk crate: a light rigid body that flies straight at a constant speed,
// hurts the first enemy it meets and bursts on that enemy or on a wall into a
// ring of milk bottles. Allies in its way are passed through unharmed.
#include <string>

#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "engine/core/string_name.hpp"
#include "engine/physics/physics_body.hpp"

namespace game {

class ActorBody;
class DamageGate;
class PelkoMilkAbility;

class PelkoMilkCrateProjectile : public engine::RigidBody2D, public engine::Tunable {
 public:
  static constexpr const char* SCENE = "scenes/projectiles/pelko_milk_crate_projectile";
  static constexpr const char* IMAGE = "assets/actors/pelko/milk_crate";
  static constexpr const char* DAMAGE_TAG = "pelko_milk_crate";
  // Projectiles sit on bit 2 and meet the walls (bit 0) and the fighters (bit 1).
  static constexpr std::uint32_t COLLISION_LAYER = 1u << 2;
  static constexpr std::uint32_t COLLISION_MASK = (1u << 0) | (1u << 1);
  static constexpr float HALF_SIZE = 18.0f;
  static constexpr double CRASH_AUDIO_COOLDOWN = 0.06;
  static constexpr int CRASH_AUDIO_PRIORITY = 12;
  // Most bottles one burst makes, whatever the counts say (3 to 5 shipped).
  static constexpr int MAX_BOTTLES_PER_BURST = 64;

  explicit PelkoMilkCrateProjectile(engine::StringName name = "PelkoMilkCrateProjectile");

  double speed = 1000.0;
  double crate_damage = 40.0;
  double lifetime = 5.0;
  int bottle_count_min = 3;
  int bottle_count_max = 5;
  double bottle_scatter_speed = 250.0;
  double bottle_initial_damage = 10.0;
  double bottle_tick_damage = 5.0;
  double bottle_sick_duration = 2.0;
  double bottle_sick_tick_interval = 0.25;
  std::string bottle_scene = "scenes/projectiles/pelko_milk_bottle_pickup";
  engine::StringName crash_audio_key = "pelko_crate_crash";
  engine::StringName crash_audio_cooldown_key = "pelko_crate_crash";

  ARENA_TUNABLES(PelkoMilkCrateProjectile, engine::Tunable, ARENA_FIELD(speed), ARENA_FIELD(crate_damage),
                 ARENA_FIELD(lifetime), ARENA_FIELD(bottle_count_min), ARENA_FIELD(bottle_count_max),
                 ARENA_FIELD(bottle_scatter_speed), ARENA_FIELD(bottle_initial_damage),
                 ARENA_FIELD(bottle_tick_damage), ARENA_FIELD(bottle_sick_duration),
                 ARENA_FIELD(bottle_sick_tick_interval), ARENA_FIELD(bottle_scene), ARENA_FIELD(crash_audio_key),
                 ARENA_FIELD(crash_audio_cooldown_key))

  void setup(ActorBody* owner, engine::Vec2 direction, PelkoMilkAbility* ability, DamageGate* combat);

  engine::Vec2 get_direction() const { return direction_; }

  void _integrate_forces(engine::PhysicsBodyState& state) override;

 private:
  void on_contact(engine::Node* other);
  void burst();

  engine::Weak<ActorBody> owner_;
  engine::Weak<PelkoMilkAbility> ability_;
  engine::Weak<DamageGate> combat_;
  engine::Vec2 direction_{1.0f, 0.0f};
  bool set_up_ = false;
  bool burst_ = false;
};

}  // namespace game
