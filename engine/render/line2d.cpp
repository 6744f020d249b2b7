/*
 * Edits the point list of a polyline node and hands the stored points, colours and options of
 * polyline and polygon nodes to the canvas at draw time.
 */
#include "engine/render/line2d.hpp"

#include "engine/render/canvas.hpp"

namespace engine {

void Line2D::add_point(Vec2 p, int index) {
  if (index < 0 || index >= static_cast<int>(points_.size())) {
    points_.push_back(p);
  } else {
    points_.insert(points_.begin() + index, p);
  }
}

Vec2 Line2D::get_point_position(int index) const {
  if (index >= 0 && index < static_cast<int>(points_.size())) return points_[static_cast<size_t>(index)];
  return {};
}

void Line2D::trim_front(int count) {
  count = std::max(count, 0);
  // With 5 points and a count of 2, the first three go. A count of zero or less empties the line.
  if (static_cast<int>(points_.size()) > count) points_.erase(points_.begin(), points_.end() - count);
}

void Line2D::_draw(Canvas& canvas) {
  if (points_.size() < 2 || width_ <= 0.0f) return;
  if (closed_ && points_.size() > 2) {
    std::vector<Vec2> loop(points_);
    // The repeated first point draws the closing segment; a loop has no free ends, so caps are
    // off.
    loop.push_back(points_.front());
    canvas.draw_polyline(loop, color_, width_, false, antialiased_);
  } else {
    canvas.draw_polyline(points_, color_, width_, round_caps_, antialiased_);
  }
}

void Polygon2D::_draw(Canvas& canvas) {
  if (polygon_.size() < 3) return;
  std::vector<Color> colors;
  // Vertex colours are tinted by the flat colour, and ignored unless there is exactly one per
  // point.
  if (vertex_colors_.size() == polygon_.size()) {
    for (Color c : vertex_colors_) colors.push_back(c * color_);
  } else {
    colors.push_back(color_);
  }
  // With too few uvs the polygon is drawn untextured.
  const bool textured = texture_ && uv_.size() >= polygon_.size();
  canvas.draw_polygon(polygon_, colors, textured ? texture_.get() : nullptr, textured ? std::span<const Vec2>(uv_)
                                                                                  : std::span<const Vec2>{});
}

}  // namespace engine
