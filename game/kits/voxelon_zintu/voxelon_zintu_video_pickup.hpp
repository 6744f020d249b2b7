#pragma once
// A finished video on the floor: tossed in an arc to its landing point, then
// rocking gently until a follower of any team takes it. It never expires.
#include <memory>
#include <string>

#include "engine/core/math.hpp"
#include "engine/physics/physics_body.hpp"

namespace engine {
class Sprite2D;
class Texture;
}  // namespace engine

namespace game {

class VoxelonZintuVideoPickup : public engine::Area2D {
 public:
  static constexpr std::uint32_t COLLISION_LAYER = 1u << 2;
  static constexpr std::uint32_t COLLISION_MASK = 1u << 1;  // fighters' bodies
  static constexpr double SHAPE_RADIUS = 20.0;

  explicit VoxelonZintuVideoPickup(engine::StringName name = "VoxelonZintuVideoPickup");

  std::string video_id;
  int texture_index = 0;
  std::shared_ptr<engine::Texture> texture;
  double pickup_scale = 0.22;
  double toss_height = 64.0;
  double toss_duration = 0.42;

  void setup(const std::string& p_video_id, int p_texture_index, std::shared_ptr<engine::Texture> p_texture,
             engine::Vec2 landing_position);
  // Touches are handled here (the area's entering bodies call it; tests may too).
  void on_body_entered(engine::Node* body);
  void _process(double delta) override;

 private:
  void set_image_scale(double s);
  engine::Vec2 landing_;
  bool landed_ = false;
  bool taken_ = false;
};

}  // namespace game
