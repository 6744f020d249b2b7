#pragma once
// The evolving gunner's two projectiles. Both fly for their owner, hurt its
// enemies through the battle's combat gate, play their hit sound through the
// owner's audio and report each hit and their own end, which the ability
// counts toward the next stage.
//
// StarveilProjectile (spear, cleaver, rifle bullet) is a trigger area flying
// straight at a constant speed. Besides its contacts it sweeps its hit shape
// along each step's path, and a round one also tests the path's distance to
// every fighter, so fast shots never tunnel through a body. It may pierce,
// strikes each fighter at most once per cooldown, may stop at its aim point
// and linger there fading, harmless.
//
// StarveilStoneProjectile is a rigid body that keeps its speed through every
// bounce and breaks on the first enemy it touches.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/string_name.hpp"
#include "engine/physics/physics_body.hpp"

namespace engine {
class Sprite2D;
class Texture;
}

namespace game {

class ActorBody;
class DamageGate;

// What the thrower hears from both kinds.
class StarveilShotEvents {
 public:
  virtual ~StarveilShotEvents() = default;
  // After each hit, once per fighter hit, whether or not the gate took the damage.
  engine::Signal<ActorBody*, engine::Node*> hit_actor;
  // Once, at the projectile's own end, just before it is removed. Not when its thrower frees it.
  engine::Signal<engine::Node*> expired;
};

class StarveilProjectile : public engine::Area2D, public StarveilShotEvents {
 public:
  enum class HitShape { CIRCLE, RECTANGLE };

  // Projectiles sit on bit 2 and notice the fighters (bit 1).
  static constexpr std::uint32_t COLLISION_LAYER = 1u << 2;
  static constexpr std::uint32_t COLLISION_MASK = 1u << 1;
  static constexpr int AUDIO_PRIORITY = 10;
  static constexpr double HIT_AUDIO_COOLDOWN = 0.06;
  static constexpr int MAX_QUERY_RESULTS = 16;
  static constexpr const char* SPRITE_NAME = "Sprite";
  static constexpr const char* SHAPE_NAME = "HitShape";

  struct Settings {
    std::shared_ptr<engine::Texture> texture;
    double damage = 0.0;
    double speed = 0.0;
    double lifetime = 0.0;
    double hit_radius = 0.0;
    double spin_speed = 0.0;
    engine::StringName damage_tag;
    engine::StringName hit_audio_key;
    double visual_scale = 1.0;
    bool expires_on_hit = true;
    bool finish_at_target = true;
    double per_actor_hit_cooldown = 0.45;
    HitShape hit_shape = HitShape::CIRCLE;
    engine::Vec2 hit_rect_size;
    double visual_rotation_offset = 0.0;
    bool fade_on_finish = false;
    double fade_duration = 0.18;
  };

  explicit StarveilProjectile(engine::StringName name = "StarveilProjectile");

  // Once the projectile is in the tree and placed, before setup.
  void configure(const Settings& settings);
  // Starts the flight from `start_pos` toward `target_position`.
  void setup(engine::Vec2 start_pos, engine::Vec2 target_position, ActorBody* owner_actor, DamageGate* combat);

  const Settings& settings() const { return settings_; }
  engine::Vec2 get_direction() const { return direction_; }
  bool is_finished() const { return finished_; }
  bool is_fading() const { return fading_; }
  ActorBody* get_owner_actor() const { return owner_actor_.get(); }
  // A fighter this projectile may not strike again yet.
  bool has_hit_cooldown(const engine::Object* fighter) const;
  // The hit shape as configured (sides and radius at least 1 px), before any turn.
  engine::Shape2D hit_shape() const;

  void _physics_process(double delta) override;
  void _draw(engine::Canvas& canvas) override;

 private:
  bool can_hit(const ActorBody* fighter) const;
  bool try_hit(ActorBody* fighter, engine::Vec2 point);
  void line_scan(engine::Vec2 from, engine::Vec2 to);
  void swept_test(engine::Vec2 from, engine::Vec2 to);
  void on_body_entered(engine::Node* body);
  void finish(bool skip_fade);
  void end_now();
  // The layout's image and hit shape, looked up once.
  engine::Sprite2D* sprite();
  engine::CollisionShape2D* shape();

  Settings settings_;
  engine::Weak<engine::Sprite2D> sprite_;
  engine::Weak<engine::CollisionShape2D> shape_;
  bool parts_found_ = false;
  engine::Weak<ActorBody> owner_actor_;
  engine::Weak<DamageGate> combat_;
  engine::Vec2 start_position_;
  engine::Vec2 target_position_;
  engine::Vec2 direction_{1.0f, 0.0f};
  double travel_duration_ = 0.05;
  double elapsed_ = 0.0;
  bool set_up_ = false;
  bool hit_done_ = false;
  bool finished_ = false;
  bool fading_ = false;
  std::uint64_t lifetime_timer_ = 0;
  std::unordered_map<engine::ObjectId, double> hit_cooldowns_;
};

class StarveilStoneProjectile : public engine::RigidBody2D, public StarveilShotEvents {
 public:
  // Stones meet the walls, the fighters and other thrown bodies.
  static constexpr std::uint32_t COLLISION_LAYER = 1u << 2;
  static constexpr std::uint32_t COLLISION_MASK = (1u << 0) | (1u << 1) | (1u << 2);
  static constexpr double MASS = 0.2;  // light, so a fighter it hits is hardly pushed
  static constexpr int AUDIO_PRIORITY = 10;
  static constexpr double HIT_AUDIO_COOLDOWN = 0.06;
  static constexpr const char* SPRITE_NAME = "Sprite";
  static constexpr const char* SHAPE_NAME = "BodyCollision";

  explicit StarveilStoneProjectile(engine::StringName name = "StarveilStoneProjectile");

  double damage = 28.0;
  double launch_speed = 760.0;
  double lifetime = 2.2;
  engine::StringName damage_tag = "starveil_stone";
  engine::StringName hit_audio_key = "stone_hit";
  engine::StringName hit_audio_cooldown_key = "starveil_hit";
  double spin_speed = 10.0;
  engine::Vec2 visual_scale{0.36f, 0.36f};
  engine::Vec2 collision_size_pixels{219.0f, 161.0f};
  double owner_collision_delay = 0.2;

  // Once the stone is in the tree and placed, before setup.
  void configure(std::shared_ptr<engine::Texture> texture, double p_damage, double speed, double p_lifetime,
                 double hit_radius, double p_spin_speed, engine::StringName p_damage_tag,
                 engine::StringName p_hit_audio_key, engine::Vec2 p_visual_scale);
  void setup(engine::Vec2 start_pos, engine::Vec2 target_pos, ActorBody* owner_actor, DamageGate* combat);

  ActorBody* get_owner_actor() const { return owner_actor_.get(); }
  bool is_finished() const { return finished_; }
  // The radius of the stone's round body.
  double body_radius() const;

  void _integrate_forces(engine::PhysicsBodyState& state) override;

 private:
  void on_contact_started(engine::Node* other);
  void finish();

  engine::Weak<ActorBody> owner_actor_;
  engine::Weak<DamageGate> combat_;
  bool set_up_ = false;
  bool finished_ = false;
  std::uint64_t lifetime_timer_ = 0;
  std::uint64_t owner_timer_ = 0;
};

}  // namespace game
