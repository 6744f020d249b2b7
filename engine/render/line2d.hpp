#pragma once
// A polyline node: points that can be appended and trimmed (trails, ropes),
// with a width and colour that can be tweened through their setters.
#include <memory>
#include <vector>

#include "engine/core/node2d.hpp"
#include "engine/render/canvas.hpp"

namespace engine {

class Line2D : public Node2D {
 public:
  using Node2D::Node2D;

  void set_points(std::vector<Vec2> points) { points_ = std::move(points); }
  const std::vector<Vec2>& get_points() const { return points_; }
  // index < 0 or past the end appends.
  void add_point(Vec2 p, int index = -1);
  Vec2 get_point_position(int index) const;
  // Moves an existing point (an index out of range changes nothing).
  void set_point_position(int index, Vec2 p) {
    if (index >= 0 && index < static_cast<int>(points_.size())) points_[static_cast<std::size_t>(index)] = p;
  }
  int get_point_count() const { return static_cast<int>(points_.size()); }
  // Keeps only the newest `count` points (drops from the front).
  void trim_front(int count);

  void set_width(double w) { width_ = static_cast<float>(std::max(w, 0.0)); }
  double get_width() const { return width_; }
  void set_default_color(Color c) { color_ = c; }
  Color get_default_color() const { return color_; }
  void set_round_caps(bool on) { round_caps_ = on; }
  bool has_round_caps() const { return round_caps_; }
  void set_closed(bool on) { closed_ = on; }
  bool is_closed() const { return closed_; }
  void set_antialiased(bool on) { antialiased_ = on; }
  bool is_antialiased() const { return antialiased_; }

  void _draw(Canvas& canvas) override;

 private:
  std::vector<Vec2> points_;
  float width_ = 10.0f;
  Color color_ = Color::white();
  bool round_caps_ = false;
  bool closed_ = false;
  bool antialiased_ = false;
};

// A filled polygon node: flat or per-vertex colours, optional texture with uvs (0..1).
class Polygon2D : public Node2D {
 public:
  using Node2D::Node2D;

  void set_polygon(std::vector<Vec2> points) { polygon_ = std::move(points); }
  const std::vector<Vec2>& get_polygon() const { return polygon_; }
  void set_color(Color c) { color_ = c; }
  Color get_color() const { return color_; }
  // One per point, or empty for the flat colour.
  // Nothing sets vertex colours or UVs yet; drawing honours both (the polygon's face).
  void set_vertex_colors(std::vector<Color> colors) { vertex_colors_ = std::move(colors); }
  void set_texture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }
  void set_uv(std::vector<Vec2> uv) { uv_ = std::move(uv); }

  void _draw(Canvas& canvas) override;

 private:
  std::vector<Vec2> polygon_;
  Color color_ = Color::white();
  std::vector<Color> vertex_colors_;
  std::shared_ptr<Texture> texture_;
  std::vector<Vec2> uv_;
};

}  // namespace engine
