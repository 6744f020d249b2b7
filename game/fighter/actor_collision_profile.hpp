#pragma once
// The rule for a fighter's collision shape: circle (default), upright capsule,
// rectangle, a convex outline traced around the opaque pixels of its image, or
// a hand-made convex polygon. Shapes are plain descriptions in the fighter's
// local frame; the body turns them into physics shapes.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/string_name.hpp"

namespace game {

class ActorDefinition;

struct CollisionShapeSpec {
  enum class Kind { Circle, Capsule, Rectangle, ConvexPolygon };
  Kind kind = Kind::Circle;
  double radius = 32.0;             // circle and capsule
  double height = 0.0;              // capsule: total height including both round ends
  engine::Vec2 size;                // rectangle
  std::vector<engine::Vec2> points; // convex polygon corners
};

// Pixel opacity access for tracing: width, height and alpha (0..1) at (x, y).
struct AlphaImage {
  int width = 0;
  int height = 0;
  std::vector<float> alpha;  // row-major
  float at(int x, int y) const { return alpha[static_cast<size_t>(y) * width + x]; }
};

class ActorCollisionProfile {
 public:
  enum class ShapeMode { CIRCLE, CAPSULE, RECTANGLE, CONVEX_HULL_FROM_SPRITE, MANUAL_CONVEX_POLYGON };
  static constexpr double FALLBACK_RADIUS = 32.0;

  ShapeMode shape_mode = ShapeMode::CIRCLE;
  double padding = 0.0;
  engine::Vec2 shape_offset;
  double circle_radius = 0.0;
  double capsule_radius = 0.0;
  double capsule_height = 0.0;
  engine::Vec2 rectangle_size;
  double alpha_threshold = 0.1;
  int sample_step = 10;
  int max_hull_points = 24;
  std::vector<engine::Vec2> manual_points;

  CollisionShapeSpec create_shape(const ActorDefinition* definition) const;
  CollisionShapeSpec create_shape_for_animation(const ActorDefinition* definition, engine::StringName anim_name) const;
  engine::Vec2 get_shape_offset() const { return shape_offset; }

  // Reads images for tracing; defaults to the engine's image loader. Tests replace it.
  using ImageLoader = std::function<std::optional<AlphaImage>(const std::string& path)>;
  static void set_image_loader(ImageLoader loader);
  static ImageLoader get_image_loader();

  // Geometry helpers, public for tests and for kits that change form.
  static std::vector<engine::Vec2> convex_hull(std::vector<engine::Vec2> points);
  static std::vector<engine::Vec2> push_out(const std::vector<engine::Vec2>& hull, double amount);
  static std::vector<engine::Vec2> limit_corners(const std::vector<engine::Vec2>& hull, int n);
  std::vector<engine::Vec2> boundary_points(const AlphaImage& image, double scale) const;

 private:
  double effective_radius(const ActorDefinition* d) const;
  CollisionShapeSpec circle(const ActorDefinition* d) const;
  // Nothing when the image cannot be read; the circle when the outline is degenerate.
  std::optional<CollisionShapeSpec> trace(const ActorDefinition* d, const std::string& image_path) const;
};

}  // namespace game
