/*
 * Turns shapes given in pixels into Box2D circles and convex polygons in metres. make_shape_parts
 * raises undersized radii and sides, then places every part in the owner's frame through one
 * Placement. Free-form corners pass through convex_hull before they are cut up, and every polygon,
 * boxes included, must get through add_polygon, which drops what Box2D would refuse. The list
 * returned can therefore be empty or lack a piece, and callers have to cope with that.
 */
#include "engine/physics/shape.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace engine {

namespace {

constexpr float MIN_EXTENT = 1.0f;      // smallest radius, side or height we hand to Box2D, px
constexpr float MERGE_DISTANCE = 0.5f;  // Box2D welds closer corners itself; merge them first, px
constexpr float MIN_PIECE_AREA = 0.5f;  // a thinner piece would give Box2D a degenerate centroid, px²

// A NaN fails the comparison too, so it also comes out as the minimum, with a warning.
float at_least(float value, float minimum, const char* what) {
  if (value >= minimum) return value;
  log_warning(strfmt("Physics: %s %g is too small; using %g", what, static_cast<double>(value),
                     static_cast<double>(minimum)));
  return minimum;
}

// Positive when o→a→b turns from +x towards +y, zero when the three are in line: (0,0), (1,0),
// (0,1) gives 1.
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Shoelace sum; the absolute value makes the winding irrelevant. The triangle (0,0), (1,0), (0,1)
// sums to 1, so its area is 0.5, which just meets MIN_PIECE_AREA.
float polygon_area(const std::vector<Vec2>& p) {
  float twice = 0.0f;
  for (size_t i = 0; i < p.size(); ++i) twice += p[i].cross(p[(i + 1) % p.size()]);
  return std::abs(twice) * 0.5f;
}

// Turns first, then moves. With a quarter turn (c = 0, s = 1) and offset (10,0), the point (5,0)
// becomes (0,5) and ends at (10,5).
struct Placement {
  Vec2 offset;
  float c, s;
  Vec2 apply(Vec2 v) const { return Vec2{v.x * c - v.y * s, v.x * s + v.y * c} + offset; }
};

void add_circle(std::vector<ShapePart>& out, const Placement& at, Vec2 centre, float radius) {
  ShapePart part;
  part.is_circle = true;
  part.circle.m_p = to_b2(at.apply(centre));
  part.circle.m_radius = radius / PIXELS_PER_METER;
  out.push_back(part);
}

// Box2D asserts (and aborts) on a polygon it cannot use, so its own weld,
// hull and centroid steps are repeated here on the very corners it would get:
// the same float operations give the same answers. A thin sliver that passes
// the area test in pixels can still fail them once placed and turned.
bool box2d_accepts(const b2Vec2* corners, int count) {
  // The upper bound also keeps the fixed arrays below from overflowing.
  if (count < 3 || count > b2_maxPolygonVertices) return false;
  b2Vec2 ps[b2_maxPolygonVertices];
  int n = 0;
  const float weld = 0.5f * b2_linearSlop;
  for (int i = 0; i < count; ++i) {
    if (!corners[i].IsValid()) return false;
    bool unique = true;
    for (int j = 0; j < n; ++j) {
      if (b2DistanceSquared(corners[i], ps[j]) < weld * weld) {
        unique = false;
        break;
      }
    }
    if (unique) ps[n++] = corners[i];
  }
  if (n < 3) return false;
  // The rightmost corner, lowest y on a tie, is certain to lie on the hull, so the wrap can start
  // there and stop when it returns.
  int i0 = 0;
  float x0 = ps[0].x;
  for (int i = 1; i < n; ++i) {
    float x = ps[i].x;
    if (x > x0 || (x == x0 && ps[i].y < ps[i0].y)) {
      i0 = i;
      x0 = x;
    }
  }
  int hull[b2_maxPolygonVertices];
  int m = 0;
  int ih = i0;
  for (;;) {
    // Rounding could keep the wrap from meeting its start again; this bound ends the loop before
    // it writes past hull.
    if (m >= b2_maxPolygonVertices) return false;
    hull[m] = ih;
    int ie = 0;
    for (int j = 1; j < n; ++j) {
      if (ie == ih) {
        ie = j;
        continue;
      }
      b2Vec2 r = ps[ie] - ps[hull[m]];
      b2Vec2 v = ps[j] - ps[hull[m]];
      float c = b2Cross(r, v);
      // A negative cross puts j outside the candidate edge, so j becomes the candidate. On a tie
      // the farther corner wins, which skips corners in the middle of a side.
      if (c < 0.0f) ie = j;
      if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) ie = j;
    }
    ++m;
    ih = ie;
    if (ie == i0) break;
  }
  if (m < 3) return false;
  for (int i = 0; i < m; ++i) {
    b2Vec2 edge = ps[hull[(i + 1) % m]] - ps[hull[i]];
    if (edge.LengthSquared() <= b2_epsilon * b2_epsilon) return false;
  }
  // The centroid's area, as Box2D sums it: triangles fanned from the first corner.
  b2Vec2 s = ps[hull[0]];
  float area = 0.0f;
  for (int i = 0; i < m; ++i) {
    b2Vec2 e1 = ps[hull[i]] - s;
    b2Vec2 e2 = (i + 1 < m ? ps[hull[i + 1]] : ps[hull[0]]) - s;
    area += 0.5f * b2Cross(e1, e2);
  }
  // The sum is signed, so this also demands counter-clockwise order, not just enough area.
  return area > b2_epsilon;
}

// Takes at most b2_maxPolygonVertices corners, because v is filled before the count is checked.
// Pieces under the pixel area go silently; those that fail only once placed are logged.
void add_polygon(std::vector<ShapePart>& out, const Placement& at, const std::vector<Vec2>& corners) {
  if (corners.size() < 3 || polygon_area(corners) < MIN_PIECE_AREA) return;
  b2Vec2 v[b2_maxPolygonVertices];
  int n = 0;
  for (Vec2 c : corners) v[n++] = to_b2(at.apply(c));
  if (!box2d_accepts(v, n)) {
    log_warning(strfmt("Physics: a polygon piece of %d corners is too thin for the physics; it gets no collision", n));
    return;
  }
  ShapePart part;
  part.is_circle = false;
  part.polygon.Set(v, n);
  out.push_back(part);
}

void add_box(std::vector<ShapePart>& out, const Placement& at, Vec2 half) {
  add_polygon(out, at, {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}});
}

}  // namespace

Shape2D Shape2D::circle(float radius) {
  Shape2D s;
  s.kind = Kind::Circle;
  s.radius = radius;
  return s;
}

Shape2D Shape2D::capsule(float radius, float height) {
  Shape2D s;
  s.kind = Kind::Capsule;
  s.radius = radius;
  s.height = height;
  return s;
}

Shape2D Shape2D::rectangle(Vec2 size) {
  Shape2D s;
  s.kind = Kind::Rectangle;
  s.size = size;
  return s;
}

Shape2D Shape2D::convex_polygon(std::vector<Vec2> points) {
  Shape2D s;
  s.kind = Kind::ConvexPolygon;
  s.points = std::move(points);
  return s;
}

std::vector<Vec2> convex_hull(std::vector<Vec2> points) {
  // A NaN would break the strict ordering std::sort relies on, so non-finite points go first.
  points.erase(std::remove_if(points.begin(), points.end(), [](Vec2 p) { return !p.is_finite(); }), points.end());
  std::sort(points.begin(), points.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (points.size() < 3) return points;
  // Monotone chain: one pass over the sorted points builds one side of the hull, a pass back
  // builds the other. Each point is pushed at most once per pass, so twice the count is enough
  // room.
  std::vector<Vec2> hull(points.size() * 2);
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0f) --k;
    hull[k++] = points[i];
  }
  // The way back starts at the second to last point, as the last is already on the hull. The bound
  // lower stops this pass from popping corners of the first chain.
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0f) --k;
    hull[k++] = points[i];
  }
  // The pass back ends on the starting point again, so the repeated last entry is cut off.
  hull.resize(k - 1);
  // Merge corners that Box2D would weld, then drop corners left collinear.
  std::vector<Vec2> merged;
  // Distance is measured to the last corner kept, not to the previous one: of corners at x = 0,
  // 0.3 and 0.6 in a row, 0.3 is dropped and 0.6 stays.
  for (Vec2 p : hull)
    if (merged.empty() || merged.back().distance_to(p) >= MERGE_DISTANCE) merged.push_back(p);
  while (merged.size() > 1 && merged.back().distance_to(merged.front()) < MERGE_DISTANCE) merged.pop_back();
  return merged;
}

bool convex_polygon_has_area(const std::vector<Vec2>& points) {
  std::vector<Vec2> hull = convex_hull(points);
  return hull.size() >= 3 && polygon_area(hull) >= MIN_PIECE_AREA;
}

std::vector<ShapePart> make_shape_parts(const Shape2D& shape, Vec2 offset, float rotation) {
  std::vector<ShapePart> out;
  Placement at{offset, std::cos(rotation), std::sin(rotation)};
  switch (shape.kind) {
    case Shape2D::Kind::None:
      break;
    case Shape2D::Kind::Circle:
      add_circle(out, at, {}, at_least(shape.radius, MIN_EXTENT, "circle radius"));
      break;
    case Shape2D::Kind::Capsule: {
      float r = at_least(shape.radius, MIN_EXTENT, "capsule radius");
      // Radius 10 and height 50 give 25 - 10 = 15: circles at y = ±15 and a box 20 wide and 30
      // high. A height below the diameter is raised to it, which gives 0 and a single circle.
      float half_straight = std::max(shape.height, 2.0f * r) * 0.5f - r;
      add_circle(out, at, {0.0f, -half_straight}, r);
      if (half_straight > 0.0f) {
        add_circle(out, at, {0.0f, half_straight}, r);
        add_box(out, at, {r, half_straight});
      }
      break;
    }
    case Shape2D::Kind::Rectangle:
      add_box(out, at,
              Vec2{at_least(shape.size.x, MIN_EXTENT, "rectangle width"),
                   at_least(shape.size.y, MIN_EXTENT, "rectangle height")} *
                  0.5f);
      break;
    case Shape2D::Kind::ConvexPolygon: {
      std::vector<Vec2> hull = convex_hull(shape.points);
      if (!convex_polygon_has_area(hull)) {
        log_warning(strfmt("Physics: convex polygon of %zu points has no area; it gets no collision",
                           shape.points.size()));
        break;
      }
      // A fan of pieces around corner 0, each within Box2D's corner limit.
      const size_t n = hull.size();
      // Each piece starts at the corner where the previous one ended, so neighbours share an edge
      // from corner 0 and leave no gap. With a limit of 8, a hull of 12 becomes corners 0 to 7,
      // then 0 and 7 to 11.
      for (size_t first = 1; first + 1 < n;) {
        size_t last = std::min(first + b2_maxPolygonVertices - 2, n - 1);
        std::vector<Vec2> piece{hull[0]};
        piece.insert(piece.end(), hull.begin() + static_cast<long>(first), hull.begin() + static_cast<long>(last) + 1);
        add_polygon(out, at, piece);
        first = last;
      }
      break;
    }
  }
  return out;
}

}  // namespace engine
