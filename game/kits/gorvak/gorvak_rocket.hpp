#pragma once
// One rocket of the heavy gunner's barrage: a drawn container flown on a
// straight line at constant speed to its landing point, touching nothing on
// the way. The image is drawn nose to the left, so the container's positive x
// axis points backward along the flight and the tail sits there.
#include <functional>

#include "engine/core/node2d.hpp"
#include "engine/core/task.hpp"
#include "engine/render/line2d.hpp"
#include "engine/render/sprite2d.hpp"

namespace game {

class GorvakRocket : public engine::Node2D {
 public:
  static constexpr int Z_INDEX = 125;

  // `visual_length`: drawn length of the rocket in pixels.
  explicit GorvakRocket(double visual_length);

  // Flies from `start` to `landing` in `duration` seconds of game time, then
  // calls `landed` with the landing point. A rocket freed on the way ends
  // silently.
  void fly(engine::Vec2 start, engine::Vec2 landing, double duration, std::function<void(GorvakRocket*, engine::Vec2)> landed);
  // Reshapes the flame and smoke behind the rocket (random flicker).
  void refresh_tail();
  // The rotation that points the nose along `direction`.
  static double rotation_for(engine::Vec2 direction);

  engine::Sprite2D* sprite() const { return sprite_; }

 private:
  engine::Task flight(engine::Vec2 start, engine::Vec2 landing, double duration,
                      std::function<void(GorvakRocket*, engine::Vec2)> landed);

  double visual_length_;
  engine::Polygon2D* tail_flame_ = nullptr;
  engine::Polygon2D* tail_flame_core_ = nullptr;
  engine::Line2D* tail_smoke_ = nullptr;
  engine::Sprite2D* sprite_ = nullptr;
};

}  // namespace game
