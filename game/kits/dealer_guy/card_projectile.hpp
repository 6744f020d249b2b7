#pragma once
// A dealt card flying at one enemy: a trigger area that homes straight onto
// its target's position at a constant speed and deals its damage once, on
// arrival or when it touches that target. It never changes target; once the
// target or its dealer is gone, or its lifetime runs out, it vanishes unhit.
#include <memory>

#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "engine/core/string_name.hpp"
#include "engine/physics/physics_body.hpp"

namespace engine {
class Texture;
}

namespace game {

class ActorBody;
class DamageGate;

class CardProjectile : public engine::Area2D, public engine::Tunable {
 public:
  static constexpr const char* SCENE = "scenes/projectiles/card_projectile";
  // Projectiles sit on bit 2 and notice fighters' bodies (bit 1).
  static constexpr std::uint32_t COLLISION_LAYER = 1u << 2;
  static constexpr std::uint32_t COLLISION_MASK = 1u << 1;
  // The card's hit area and picture scale: as big as a dealt card in his hand.
  static constexpr double CARD_SCALE = 0.4;
  static constexpr float HIT_WIDTH = 40.0f;
  static constexpr float HIT_HEIGHT = 56.0f;
  static constexpr int AUDIO_PRIORITY = 10;
  static constexpr double HIT_AUDIO_COOLDOWN = 0.08;

  explicit CardProjectile(engine::StringName name = "CardProjectile");

  double speed = 2400.0;
  double lifetime = 2.0;
  double hit_distance = 35.0;
  engine::StringName hit_audio_key = "card_hit";
  engine::StringName hit_audio_cooldown_key = "dealer_card_hit";
  engine::StringName damage_tag = "dealer_card";

  ARENA_TUNABLES(CardProjectile, engine::Tunable, ARENA_FIELD(speed), ARENA_FIELD(lifetime),
                 ARENA_FIELD(hit_distance), ARENA_FIELD(hit_audio_key), ARENA_FIELD(hit_audio_cooldown_key),
                 ARENA_FIELD(damage_tag))

  // Places the card, shows its face, records what it needs and turns it toward the target.
  void setup(std::shared_ptr<engine::Texture> texture, engine::Vec2 start_position, ActorBody* target,
             double p_damage, ActorBody* owner, DamageGate* combat);

  double get_damage() const { return damage_; }
  double get_time_lived() const { return time_lived_; }
  bool has_hit() const { return hit_; }
  ActorBody* get_target() const { return target_.get(); }

  void _physics_process(double delta) override;

 private:
  bool is_valid_target() const;
  void on_body_entered(engine::Node* body);
  void hit_target();
  void face(engine::Vec2 toward);

  double damage_ = 0.0;
  engine::Weak<ActorBody> target_;
  engine::Weak<ActorBody> owner_;
  engine::Weak<DamageGate> combat_;
  double time_lived_ = 0.0;
  bool set_up_ = false;
  bool hit_ = false;
};

}  // namespace game
