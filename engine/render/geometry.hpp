#pragma once
// Triangle meshes for the renderer, built in target pixels so that the soft
// edges of antialiased shapes are one pixel wide at any zoom. Antialiasing is
// a fringe of triangles fading to transparent along the shape's edge.
#include <span>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

struct MeshVertex {
  Vec2 pos;
  Color color;
  Vec2 uv;
};

class Mesh {
 public:
  std::vector<MeshVertex> vertices;
  std::vector<int> indices;

  void clear() {
    vertices.clear();
    indices.clear();
  }
  bool empty() const { return indices.empty(); }
  int add(Vec2 p, Color c, Vec2 uv = {}) {
    vertices.push_back({p, c, uv});
    return static_cast<int>(vertices.size()) - 1;
  }
  void tri(int a, int b, int c) { indices.insert(indices.end(), {a, b, c}); }
  void quad(int a, int b, int c, int d) {
    tri(a, b, c);
    tri(a, c, d);
  }

  // A convex polygon (either winding), with a soft edge when `aa`.
  void fill_convex(std::span<const Vec2> points, Color color, bool aa);
  // A simple polygon of any shape (ear clipping), one colour per vertex or one
  // for all, optional uvs; hard edges.
  void fill_polygon(std::span<const Vec2> points, std::span<const Color> colors, std::span<const Vec2> uvs);
  // A line of `width` pixels through the points: mitred joins (sharp turns
  // break into separate pieces with a round joint), optional round caps.
  void stroke(std::span<const Vec2> points, bool closed, float width, Color color, bool aa, bool round_caps);
  // The band between two contours with equal point counts (borders, shadows).
  void band(std::span<const Vec2> inner, Color inner_color, std::span<const Vec2> outer, Color outer_color);

  // A circle's contour with enough points for a smooth edge at this radius (in pixels).
  static int circle_segments(float radius_px);
};

// The points without those closer than a hundredth of a pixel to the previous
// one (or, closed, the last to the first) and without non-finite ones.
std::vector<Vec2> dedupe_points(std::span<const Vec2> points, bool closed);

// Triangles (index triples) of a simple polygon; empty for fewer than 3 points.
std::vector<int> triangulate(std::span<const Vec2> points);

}  // namespace engine
