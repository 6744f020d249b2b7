#pragma once
// The truck has no attack of its own: it drives. It starts slowly in a random
// direction, keeps straight between bounces, gains speed all battle long, and
// rams whatever fighter it runs into for damage that grows with its speed,
// shoving it away. Wedged in a corner it frees itself; it cannot be frightened;
// between wheel rounds it drops back to its starting speed.
#include <unordered_map>

#include "engine/core/object.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/fighter/wheel_round_hooks.hpp"

namespace game {

class KravoTruckAbility : public BaseAbility, public RoundResetListener {
 public:
  static constexpr const char* NODE_NAME = "KravoTruckAbility";
  static constexpr int MOVEMENT_PRIORITY = 0;
  // Moving means faster than 20 px/s; stuck after 0.12 s at or below that.
  static constexpr double MOVING_SPEED_SQUARED = 400.0;
  static constexpr double STUCK_TIME = 0.12;
  static constexpr double UNSTICK_STEP = 12.0;
  // A contact with both the body and the drive slower than this is no ram.
  static constexpr double MIN_RAM_SPEED = 5.0;
  static constexpr double CRASH_SOUND_COOLDOWN = 0.15;

  KravoTruckAbility() : BaseAbility(NODE_NAME) {}

  double initial_speed = 80.0;
  double max_speed = 650.0;
  double accel_rate = 25.0;
  double base_damage = 15.0;
  double speed_damage_factor = 16.0;
  double knockback_factor = 2.0;
  double collision_cooldown = 0.25;
  double horn_volume_db = -12.0;

  ARENA_TUNABLES(KravoTruckAbility, BaseAbility, ARENA_FIELD(initial_speed), ARENA_FIELD(max_speed),
                 ARENA_FIELD(accel_rate), ARENA_FIELD(base_damage), ARENA_FIELD(speed_damage_factor),
                 ARENA_FIELD(knockback_factor), ARENA_FIELD(collision_cooldown), ARENA_FIELD(horn_volume_db))

  void on_battle_started() override;
  void on_physics_tick(double delta) override;
  void on_body_collided(ActorBody* other, Vec2 point) override;
  bool is_fear_immune() const override { return true; }
  bool is_status_immune(StringName status_name) const override;
  void reset_round() override;

  // The damage of a ram at speed S (px/s).
  double ram_damage(double ram_speed) const;

  double get_current_speed() const { return current_speed_; }
  Vec2 get_heading() const { return heading_; }
  double get_stuck_timer() const { return stuck_timer_; }
  bool is_on_ram_cooldown(const ActorBody* other) const;

 private:
  void send_keep_speed();
  void unstick();
  void face_heading();

  double current_speed_ = 80.0;
  Vec2 heading_{1.0f, 0.0f};
  double stuck_timer_ = 0.0;
  std::unordered_map<engine::ObjectId, double> ram_cooldowns_;
};

}  // namespace game
