#pragma once
// One tomato of the tomato thrower: it flies in during his entrance, circles
// him, homes in on an enemy when thrown, bounces off the one it hits to a spot
// on the floor and lies there until he walks over it, which puts it back into
// his orbit. A trigger area that reports fighters only while homing or lying.
#include <limits>

#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "engine/core/string_name.hpp"
#include "engine/physics/physics_body.hpp"

namespace game {

class ActorBody;
class DamageGate;
class RovikAbility;

class RovikTomatoProjectile : public engine::Area2D, public engine::Tunable {
 public:
  enum class TomatoState { SUMMONING, ORBITING, HOMING, LANDING, GROUNDED };

  static constexpr double VISUAL_SIZE = 54.0;
  static constexpr double IMPACT_RADIUS = 34.0;
  static constexpr double LANDING_DURATION = 0.34;
  static constexpr double LANDING_ARC_HEIGHT = 38.0;
  static constexpr double GROUND_RADIUS_MIN = 70.0;
  static constexpr double GROUND_RADIUS_MAX = 145.0;
  static constexpr double ORBIT_REBALANCE_SPEED = 8.5;
  static constexpr double NO_TARGET_AHEAD = 40.0;
  // A resting point keeps this far inside the playable arena, so every tomato stays in reach.
  static constexpr double GROUND_EDGE_MARGIN = 24.0;
  static constexpr float SHAPE_RADIUS = 22.0f;
  static constexpr std::uint32_t COLLISION_LAYER = 1u << 2;  // projectiles
  static constexpr std::uint32_t COLLISION_MASK = 1u << 1;   // fighters' bodies
  static constexpr const char* IMAGE_NODE = "Sprite";

  explicit RovikTomatoProjectile(engine::StringName name = "RovikTomatoProjectile");

  double homing_speed = 820.0;
  double homing_turn_speed = 8.0;
  double damage_amount = 25.0;
  double spin_speed = 9.0;

  ARENA_TUNABLES(RovikTomatoProjectile, engine::Tunable, ARENA_FIELD(homing_speed), ARENA_FIELD(homing_turn_speed),
                 ARENA_FIELD(damage_amount), ARENA_FIELD(spin_speed))

  engine::Weak<ActorBody> owner_actor;
  engine::Weak<RovikAbility> ability;
  engine::Weak<DamageGate> combat;
  int tomato_index = -1;
  engine::StringName voice_key;
  engine::StringName hit_audio_key;
  TomatoState state = TomatoState::ORBITING;
  engine::Weak<ActorBody> target_actor;

  void setup(ActorBody* owner, RovikAbility* owner_ability, DamageGate* combat_gate, int index,
             engine::StringName voice, engine::StringName hit_audio, double damage);
  void set_summon_pose(engine::Vec2 point, double angle);
  // The same pose, with the parent's inverse already worked out (see summon_to_parent).
  void set_summon_pose(engine::Vec2 point, double angle, const engine::Transform2D& to_parent);
  // The parent whose inverse a global set works out (none for a top-level tomato), and that inverse.
  const engine::Node* summon_parent() const { return is_top_level() ? nullptr : get_parent(); }
  engine::Transform2D summon_to_parent() const { return parent_global_transform().affine_inverse(); }
  void enter_orbit();
  // Fixed slot: placed at `point`, moving with the thrower. `thrower_at` is where the caller just read
  // `thrower` to stand (the orbit places all tomatoes from one read). `to_parent`, when given, is
  // summon_to_parent() read this frame.
  void set_orbit_pose(engine::Vec2 point, double step, const ActorBody* thrower, engine::Vec2 thrower_at,
                      const engine::Transform2D* to_parent = nullptr);
  // Rebalanced slot: carried along with `centre` while its offset glides toward `offset`. `to_parent`, when
  // given, is summon_to_parent() read this frame.
  void set_orbit_target_offset(engine::Vec2 centre, engine::Vec2 offset, double step,
                               const engine::Transform2D* to_parent = nullptr);
  void throw_to_target(ActorBody* target);
  bool is_valid_target(const ActorBody* candidate) const;

  engine::Vec2 get_homing_direction() const { return direction_; }
  engine::Vec2 get_bounce_end() const { return bounce_end_; }

  void _ready() override;
  void _physics_process(double delta) override;

 private:
  void on_body_entered(engine::Node* body);
  void homing_step(double delta);
  void bounce_step(double delta);
  void hit(ActorBody* fighter);
  void bounce_to(engine::Vec2 point);
  void set_contacts(bool on);
  void scale_image();
  ActorBody* ask_ability_for_target() const;

  engine::Vec2 direction_{1.0f, 0.0f};
  engine::Vec2 bounce_start_;
  engine::Vec2 bounce_end_;
  double bounce_progress_ = 0.0;
  engine::Vec2 orbit_centre_;
  bool has_orbit_centre_ = false;
  double blend_step_ = std::numeric_limits<double>::quiet_NaN();  // the step `blend_` was worked out for
  float blend_ = 0.0f;
  bool set_up_ = false;
};

}  // namespace game
