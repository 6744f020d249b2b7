#pragma once
// A thrown video: flies straight at its launch speed, spinning, until it hits
// an enemy of its thrower, touches a wall or lives out its lifetime. Allies and
// the thrower pass through it unharmed.
#include <memory>
#include <string>

#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/physics/physics_body.hpp"

namespace engine {
class Texture;
}

namespace game {

class ActorBody;
class DamageGate;

class VoxelonZintuVideoProjectile : public engine::Area2D, public engine::Tunable {
 public:
  static constexpr std::uint32_t COLLISION_LAYER = 1u << 2;
  // Fighters' bodies (bit 1) to hit, walls (bit 0) to vanish on.
  static constexpr std::uint32_t COLLISION_MASK = (1u << 0) | (1u << 1);
  static constexpr double SHAPE_RADIUS = 12.0;

  explicit VoxelonZintuVideoProjectile(engine::StringName name = "VoxelonZintuVideoProjectile");

  double damage = 10.0;
  double launch_speed = 780.0;
  double lifetime = 3.0;
  engine::StringName damage_tag = "voxelon_zintu_video_projectile";
  double spin_speed = 14.0;
  double projectile_scale = 0.09;

  ARENA_TUNABLES(VoxelonZintuVideoProjectile, engine::Tunable, ARENA_FIELD(damage), ARENA_FIELD(launch_speed),
                 ARENA_FIELD(lifetime), ARENA_FIELD(damage_tag), ARENA_FIELD(spin_speed),
                 ARENA_FIELD(projectile_scale))

  // Emitted once, whenever it ends.
  engine::Signal<> expired;

  void setup(engine::Vec2 start_position, engine::Vec2 target_position, ActorBody* owner, DamageGate* combat,
             const std::string& p_video_id, int p_texture_index, std::shared_ptr<engine::Texture> texture);
  engine::Vec2 get_velocity() const { return velocity_; }
  void on_body_entered(engine::Node* body);
  void _physics_process(double delta) override;

 private:
  void finish(bool flash);
  std::string video_id_;
  int texture_index_ = 0;
  engine::Weak<ActorBody> owner_;
  engine::Weak<DamageGate> combat_;
  engine::Vec2 velocity_;
  double time_lived_ = 0.0;
  bool set_up_ = false;
  bool done_ = false;
};

}  // namespace game
