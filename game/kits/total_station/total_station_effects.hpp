#pragma once
// The drawn pieces of the total station's kit: boxes, rings and the short
// bursts (slam, dirt chips) that free themselves.
#include <vector>

#include "engine/core/node2d.hpp"

namespace engine {
class Line2D;
}

namespace game::total_station_fx {

using engine::Color;
using engine::Vec2;

// A filled box centred on the node's origin (scale turns about its centre).
class FilledBox : public engine::Node2D {
 public:
  FilledBox(engine::StringName name, Vec2 size, Color color);
  void set_color(Color c) { color_ = c; }
  Color get_color() const { return color_; }
  void _draw(engine::Canvas& canvas) override;

 private:
  Vec2 size_;
  Color color_;
};

// Points of an ellipse of `segments` corners about the origin.
std::vector<Vec2> ellipse_points(float radius_x, float radius_y, int segments);
// A closed ring line under `parent`.
engine::Line2D* add_ring(engine::Node* parent, engine::StringName name, float radius_x, float radius_y,
                         int segments, float width, Color color);
// Grows a node to `scale` times and fades it out over `seconds` of game time, then frees it.
void grow_fade_and_free(engine::Node2D* node, Vec2 scale, double seconds);
// Five brown strokes flying up and a pale ring, at `at` in `scene` (the shovel's blow).
void spawn_slam_effect(engine::Node* scene, Vec2 at);
// `count` earth chips flying up and out of `parent`'s origin, `force` times their usual reach.
void spawn_dirt_chips(engine::Node* parent, int count, double force);

}  // namespace game::total_station_fx
