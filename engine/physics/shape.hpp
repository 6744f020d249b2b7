#pragma once
// Collision shapes as plain values in pixels, and their conversion into
// Box2D shapes in metres. A shape may become several Box2D parts: a capsule is
// two circles and a box, and a convex polygon with more corners than Box2D
// allows is split into a fan of convex pieces that share its first corner.
#include <vector>

#include <box2d/box2d.h>

#include "engine/core/math.hpp"

namespace engine {

// Box2D is tuned for bodies of 0.1 to 10 m; at this scale a radius-32 fighter is 0.64 m.
constexpr float PIXELS_PER_METER = 50.0f;
inline b2Vec2 to_b2(Vec2 px) { return {px.x / PIXELS_PER_METER, px.y / PIXELS_PER_METER}; }
inline Vec2 from_b2(b2Vec2 m) { return {m.x * PIXELS_PER_METER, m.y * PIXELS_PER_METER}; }

struct Shape2D {
  enum class Kind { None, Circle, Capsule, Rectangle, ConvexPolygon };
  Kind kind = Kind::None;
  float radius = 0.0f;        // circle, capsule
  float height = 0.0f;        // capsule: total height including both round ends; long axis vertical
  Vec2 size;                  // rectangle: width and height, centred
  std::vector<Vec2> points;   // convex polygon corners (any order; the hull is taken)

  static Shape2D circle(float radius);
  static Shape2D capsule(float radius, float height);
  static Shape2D rectangle(Vec2 size);
  static Shape2D convex_polygon(std::vector<Vec2> points);
  bool is_none() const { return kind == Kind::None; }
};

// One Box2D piece of a shape.
struct ShapePart {
  bool is_circle = true;
  b2CircleShape circle;
  b2PolygonShape polygon;
  const b2Shape& shape() const {
    if (is_circle) return circle;
    return polygon;
  }
};

// The Box2D parts of `shape` placed at `offset` with `rotation` (pixels, radians)
// in the owner's frame. Bad sizes are logged and raised to usable minimums; a
// polygon with too few distinct corners logs and gives no parts.
std::vector<ShapePart> make_shape_parts(const Shape2D& shape, Vec2 offset = {}, float rotation = 0.0f);

// Convex hull (counter-clockwise in a y-down frame as Box2D expects), corners
// closer than half a pixel merged, collinear corners dropped.
std::vector<Vec2> convex_hull(std::vector<Vec2> points);

// Whether a convex polygon of these corners has the area the physics needs
// (make_shape_parts refuses one without, and the body then has no collision).
bool convex_polygon_has_area(const std::vector<Vec2>& points);

}  // namespace engine
