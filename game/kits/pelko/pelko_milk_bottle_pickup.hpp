#pragma once
// A milk bottle on the floor: a trigger area that slides out of a burst crate
// and slows down. An enemy who touches it takes a hit and is poisoned for a
// while; its thrower who touches it drinks it back into his stock.
#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "engine/core/string_name.hpp"
#include "engine/core/task.hpp"
#include "engine/physics/physics_body.hpp"

namespace game {

class ActorBody;
class DamageGate;
class PelkoMilkAbility;

class PelkoMilkBottlePickup : public engine::Area2D, public engine::Tunable {
 public:
  static constexpr const char* SCENE = "scenes/projectiles/pelko_milk_bottle_pickup";
  static constexpr const char* IMAGE = "assets/actors/pelko/milk_bottle";
  static constexpr const char* HIT_TAG = "pelko_milk_bottle";
  static constexpr const char* DOT_TAG = "pelko_milk_bottle_dot";
  static constexpr const char* LAST_SICK_SFX_META = "pelko_last_sick_sfx_time";
  static constexpr std::uint32_t COLLISION_MASK = 1u << 1;  // fighters' bodies
  static constexpr float SHAPE_RADIUS = 14.0f;
  static constexpr double FADE_SECONDS = 0.15;
  static constexpr std::uint64_t SICK_SFX_GAP_MSEC = 200;
  // The poison counts frames of this length whatever the real frame rate, so a
  // headless run and a window at any refresh rate deal the same poison.
  static constexpr double POISON_FRAME = 1.0 / 60.0;

  explicit PelkoMilkBottlePickup(engine::StringName name = "PelkoMilkBottlePickup");

  double initial_damage = 10.0;
  double tick_damage = 5.0;
  double sick_duration = 2.0;
  double sick_tick_interval = 0.25;
  double friction = 0.98;
  double lifetime = 8.0;
  engine::StringName pickup_audio_key = "pelko_pickup";
  engine::StringName sick_audio_1_key = "pelko_sick_1";
  engine::StringName sick_audio_2_key = "pelko_sick_2";

  ARENA_TUNABLES(PelkoMilkBottlePickup, engine::Tunable, ARENA_FIELD(initial_damage), ARENA_FIELD(tick_damage),
                 ARENA_FIELD(sick_duration), ARENA_FIELD(sick_tick_interval), ARENA_FIELD(friction),
                 ARENA_FIELD(lifetime), ARENA_FIELD(pickup_audio_key), ARENA_FIELD(sick_audio_1_key),
                 ARENA_FIELD(sick_audio_2_key))

  void setup(ActorBody* owner, engine::Vec2 velocity, PelkoMilkAbility* ability, DamageGate* combat);

  engine::Vec2 get_velocity() const { return velocity_; }
  bool is_consumed() const { return consumed_; }

  void _physics_process(double delta) override;

 private:
  void on_body_entered(engine::Node* body);
  bool may_damage(const ActorBody* fighter) const;
  void damage(ActorBody* fighter, double amount, engine::StringName tag);
  void play_poison_sound(ActorBody* fighter);
  engine::Task poison(engine::Weak<ActorBody> victim);

  engine::Weak<ActorBody> owner_;
  engine::Weak<PelkoMilkAbility> ability_;
  engine::Weak<DamageGate> combat_;
  engine::Vec2 velocity_;
  bool consumed_ = false;
};

}  // namespace game
