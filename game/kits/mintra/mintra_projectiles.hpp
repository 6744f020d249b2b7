#pragma once
// The wealth character's two projectiles, both trigger areas built in code.
// A note flies straight out, hurts the first enemy it meets and breaks on it or
// on a wall. A coin or an ingot flies straight at its owner through walls and
// allies, hurts the enemies it touches on the way and brings energy back:
// double when it struck an enemy, whether or not the hit was accepted.
#include <memory>
#include <string>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/physics/physics_body.hpp"

namespace engine {
class Canvas;
class Sprite2D;
class Texture;
}

namespace game {

class ActorBody;
class DamageGate;

// What both share: owner, combat gate, hit sound, a life timer and their bursts.
class MintraProjectileBase : public engine::Area2D {
 public:
  // They sit on the projectiles' layer and see the fighters and other kits' rigid projectiles.
  static constexpr std::uint32_t COLLISION_LAYER = 1u << 2;
  static constexpr std::uint32_t COLLISION_MASK = (1u << 1) | (1u << 2);

  // `with_sprite`: the image hangs on a sprite child (it turns on its own); without, the area draws it.
  MintraProjectileBase(engine::StringName name, float radius, bool with_sprite);

  double speed = 650.0;
  double lifetime = 4.0;
  double damage = 0.0;

  ActorBody* get_owner_actor() const { return owner_actor_.get(); }

  // What a body entering does; the physics calls it, tests may too.
  virtual void on_body_entered(engine::Node* other) = 0;

 protected:
  void _body_entered(engine::Node* other) final { on_body_entered(other); }
  void take_common(const std::shared_ptr<engine::Texture>& texture, engine::Vec2 start, ActorBody* owner,
                   DamageGate* combat, const std::string& hit_sound, double p_speed, float longer_side,
                   double rotation);
  DamageGate* combat_gate() const;
  void submit_hit(ActorBody* target, engine::StringName tag);
  void play_hit_sound();
  void burst(bool golden);
  void _draw(engine::Canvas& canvas) override;

  engine::Weak<ActorBody> owner_actor_;
  engine::Weak<DamageGate> combat_;
  std::string hit_sound_;
  engine::Sprite2D* sprite_ = nullptr;
  // Without a sprite: the image and the sprite's transform it would have had
  // (hundreds of notes fly at once, and a node each costs its making and freeing).
  std::shared_ptr<engine::Texture> image_;
  engine::Transform2D image_transform_ = engine::Transform2D::make(engine::Vec2(), 0.0f, engine::Vec2(1.0f, 1.0f));
  double life_ = 0.0;
  bool set_up_ = false;
};

class MintraNoteProjectile : public MintraProjectileBase {
 public:
  static constexpr float RADIUS = 16.0f;
  static constexpr float LONGER_SIDE = 36.0f;
  static constexpr double DEFAULT_SPEED = 650.0;

  explicit MintraNoteProjectile(engine::StringName name = "MintraNoteProjectile");

  engine::StringName damage_tag = "mintra_note";
  engine::Vec2 direction{1.0f, 0.0f};

  void setup(const std::shared_ptr<engine::Texture>& texture, engine::Vec2 start_position, engine::Vec2 p_direction,
             double p_damage, ActorBody* p_owner_actor, DamageGate* p_combat, const std::string& p_hit_audio,
             double p_speed = DEFAULT_SPEED);

  bool has_hit() const { return hit_; }
  void on_body_entered(engine::Node* other) override;
  void _physics_process(double delta) override;

 private:
  void break_apart();

  engine::Rect2 walls_;  // the arena's playable rectangle: the area sees no static walls
  bool walls_hold_a_note_ = false;  // a rectangle too small for a note breaks none
  bool hit_ = false;
};

class MintraWealthProjectile : public MintraProjectileBase {
 public:
  enum class WealthType { COIN, INGOT };
  static constexpr float RADIUS = 20.0f;
  static constexpr float COIN_LONGER_SIDE = 28.0f;
  static constexpr float INGOT_LONGER_SIDE = 32.0f;
  static constexpr double DEFAULT_SPEED = 750.0;

  explicit MintraWealthProjectile(engine::StringName name = "MintraWealthProjectile");

  double absorb_distance = 35.0;
  double hit_energy_multiplier = 2.0;
  WealthType wealth_type = WealthType::COIN;
  double energy_amount = 0.0;

  // Sent once, when the item is consumed (absorbed or spent on an enemy).
  engine::Signal<double> energy_gained;

  void setup(const std::shared_ptr<engine::Texture>& texture, engine::Vec2 start_position, WealthType p_wealth_type,
             double p_damage, double p_energy_amount, ActorBody* p_owner_actor, DamageGate* p_combat,
             const std::string& p_hit_audio, double p_speed = DEFAULT_SPEED);

  bool is_consumed() const { return consumed_; }
  void on_body_entered(engine::Node* other) override;
  void _physics_process(double delta) override;

 private:
  void absorb();
  void vanish();

  bool consumed_ = false;
};

}  // namespace game
