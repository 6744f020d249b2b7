/*
 * Appends contours given in target pixels to a Mesh as vertices and index triples, so several
 * shapes can share one mesh. Indices are absolute, which is why builders start from the current
 * vertex count or from what add returns. fill_convex and stroke first pass their points through
 * dedupe_points, because a zero-length edge has no direction to take a normal from. Antialiased
 * edges put full colour half a pixel inside the true edge and zero alpha half a pixel outside, and
 * interpolation makes the fade; strokes thinner than a pixel use their own rule.
 */
#include "engine/render/geometry.hpp"

#include <cmath>

namespace engine {

namespace {

// Callers use only the sign, to treat both windings alike. The square (0,0) (1,0) (1,1) (0,1)
// gives +1 and the reverse order gives -1. For an empty span j wraps around, but the loop body
// does not run.
float signed_area(std::span<const Vec2> p) {
  float a = 0.0f;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += p[j].cross(p[i]);
  return a * 0.5f;
}

// Keeping the colour channels makes a fringe fade in alpha alone, with no dark rim.
Color faded(Color c) { return c.with_alpha(0.0f); }

}  // namespace

std::vector<Vec2> dedupe_points(std::span<const Vec2> points, bool closed) {
  std::vector<Vec2> out;
  out.reserve(points.size());
  for (Vec2 p : points) {
    // A NaN kept as the first point would fail every later distance test and so drop all the
    // points after it.
    if (!p.is_finite()) continue;
    // The distance is squared and runs from the last kept point, so small steps add up: of x = 0,
    // 0.006, 0.012 the first and third stay.
    if (out.empty() || out.back().distance_squared_to(p) > 1e-4f) out.push_back(p);
  }
  if (closed && out.size() > 1 && out.front().distance_squared_to(out.back()) <= 1e-4f) out.pop_back();
  return out;
}

namespace {

// A disc sector around `c` from angle a0 sweeping `sweep` radians, solid to
// `core` and fading to `outer`.
void sector(Mesh& m, Vec2 c, float core, float outer, float a0, float sweep, Color color, bool aa) {
  // The outer radius sets the count, so the fringe is as smooth as the core. The count shrinks
  // with the share of the circle swept.
  int segs = std::max(2, static_cast<int>(std::ceil(Mesh::circle_segments(outer) * std::abs(sweep) / TAU)));
  int centre = m.add(c, color);
  int prev_in = -1, prev_out = -1;
  for (int i = 0; i <= segs; ++i) {
    float a = a0 + sweep * static_cast<float>(i) / static_cast<float>(segs);
    Vec2 d = Vec2::from_angle(a);
    // With a core of 0 these points fall on the centre, and only the fringe has any area.
    int in = m.add(c + d * core, color);
    int out = aa ? m.add(c + d * outer, faded(color)) : -1;
    if (prev_in >= 0) {
      m.tri(centre, prev_in, in);
      if (aa) m.quad(prev_in, prev_out, out, in);
    }
    prev_in = in;
    prev_out = out;
  }
}

}  // namespace

int Mesh::circle_segments(float radius_px) {
  // About four pixels of arc per segment: radius 20 gives 125.7 / 4, rounded up to 32. Radius 5
  // would give 8 and is raised to 12.
  return std::clamp(static_cast<int>(std::ceil(TAU * std::abs(radius_px) / 4.0)), 12, 256);
}

void Mesh::fill_convex(std::span<const Vec2> points_in, Color color, bool aa) {
  std::vector<Vec2> p = dedupe_points(points_in, true);
  const size_t n = p.size();
  if (n < 3) return;
  if (!aa) {
    int base = add(p[0], color);
    for (size_t i = 1; i < n; ++i) add(p[i], color);
    for (size_t i = 1; i + 1 < n; ++i) tri(base, base + static_cast<int>(i), base + static_cast<int>(i) + 1);
    return;
  }
  // Outward normals: the edge normal points out when rotated against the winding.
  const float orient = signed_area(p) >= 0.0f ? 1.0f : -1.0f;
  // Vertices go in as pairs: base + 2i is the solid inner one and base + 2i + 1 the transparent
  // outer one.
  int base = static_cast<int>(vertices.size());
  for (size_t i = 0; i < n; ++i) {
    Vec2 prev = p[(i + n - 1) % n], cur = p[i], next = p[(i + 1) % n];
    Vec2 n0 = Vec2((cur - prev).y, -(cur - prev).x).normalized() * orient;
    Vec2 n1 = Vec2((next - cur).y, -(next - cur).x).normalized() * orient;
    Vec2 mid = (n0 + n1).normalized();
    // Dividing by this cosine moves both edges by exactly half a pixel. At a square corner it is
    // 0.707, so the offset is 0.707 long, or 0.5 along each axis. The floor of 0.3 keeps a
    // needle-sharp corner from shooting out more than 1.67 pixels.
    float c = std::max(mid.dot(n1), 0.3f);
    Vec2 off = mid * (0.5f / c);
    add(cur - off, color);
    add(cur + off, faded(color));
  }
  for (size_t i = 1; i + 1 < n; ++i)
    tri(base, base + 2 * static_cast<int>(i), base + 2 * static_cast<int>(i + 1));
  for (size_t i = 0; i < n; ++i) {
    int a = base + 2 * static_cast<int>(i), b = base + 2 * static_cast<int>((i + 1) % n);
    quad(a, a + 1, b + 1, b);
  }
}

void Mesh::fill_polygon(std::span<const Vec2> points, std::span<const Color> colors, std::span<const Vec2> uvs) {
  if (points.size() < 3 || colors.empty()) return;
  // The points are not deduplicated here: colours, uvs and the returned indices all refer to their
  // original positions.
  std::vector<int> tris = triangulate(points);
  int base = static_cast<int>(vertices.size());
  for (size_t i = 0; i < points.size(); ++i) {
    // A colour count that differs from the point count falls back to the first colour for the
    // whole polygon.
    Color c = colors.size() == points.size() ? colors[i] : colors[0];
    add(points[i], c, i < uvs.size() ? uvs[i] : Vec2{});
  }
  for (int t : tris) indices.push_back(base + t);
}

void Mesh::stroke(std::span<const Vec2> points_in, bool closed, float width, Color color, bool aa, bool round_caps) {
  std::vector<Vec2> p = dedupe_points(points_in, closed);
  if (width <= 0.0f || p.size() < 2) return;
  // Two points enclose nothing, and closing them would draw the same segment twice.
  if (p.size() == 2) closed = false;
  const float hw = width * 0.5f;
  // Hairlines keep a pixel of fringe and fade with their width instead.
  float core = aa ? std::max(hw - 0.5f, 0.0f) : hw;
  float outer = aa ? hw + 0.5f : hw;
  // A width of 0.5 draws a two-pixel fringe at half alpha. At width 1 the normal rule also gives
  // core 0 and outer 1, so there is no jump when a line crosses that width.
  if (aa && width < 1.0f) {
    color.a *= width;
    core = 0.0f;
    outer = 1.0f;
  }
  const size_t n = p.size();
  const size_t segs = closed ? n : n - 1;
  auto dir = [&](size_t s) { return (p[(s + 1) % n] - p[s]).normalized(); };
  auto nrm = [&](Vec2 d) { return Vec2(-d.y, d.x); };

  // Each piece is a run of points drawn as one mitred strip.
  struct Row {
    Vec2 point, offset;  // offset: unit miter times its length factor
  };
  std::vector<Row> rows;
  // The outermost rows of the whole stroke: [0] fringe -n, [1] core -n, [2] core +n, [3] fringe +n.
  int first_row[4] = {-1, -1, -1, -1}, last_row[4] = {-1, -1, -1, -1};
  // Writes the collected rows as one strip and empties them. first_row is set by the first strip
  // only, while last_row is overwritten by each, so in the end they hold the two ends of the whole
  // stroke for the caps.
  auto flush_strip = [&]() {
    if (rows.size() < 2) {
      rows.clear();
      return;
    }
    int prev[4] = {-1, -1, -1, -1};
    for (const Row& r : rows) {
      int cur[4];
      cur[0] = aa ? add(r.point - r.offset * outer, faded(color)) : -1;
      cur[1] = add(r.point - r.offset * core, color);
      cur[2] = add(r.point + r.offset * core, color);
      cur[3] = aa ? add(r.point + r.offset * outer, faded(color)) : -1;
      if (prev[1] >= 0) {
        quad(prev[1], cur[1], cur[2], prev[2]);
        if (aa) {
          quad(prev[0], cur[0], cur[1], prev[1]);
          quad(prev[2], cur[2], cur[3], prev[3]);
        }
      } else if (first_row[1] < 0) {
        std::copy(cur, cur + 4, first_row);
      }
      std::copy(cur, cur + 4, prev);
    }
    std::copy(prev, prev + 4, last_row);
    rows.clear();
  };
  // A half-disc cap that reuses the stroke's end vertices, so no seam opens between them.
  auto cap = [&](Vec2 c, float a0, int in_first, int in_last, int out_first, int out_last) {
    // The sweep is half a turn from a0, fanned from in_first. The last step adds no vertices but
    // lands on in_last and out_last.
    const int segs = std::max(4, Mesh::circle_segments(outer) / 2);
    int prev_in = in_first, prev_out = out_first;
    for (int i = 1; i <= segs; ++i) {
      int in = in_last, out = out_last;
      if (i < segs) {
        Vec2 d = Vec2::from_angle(a0 + static_cast<float>(PI) * static_cast<float>(i) / static_cast<float>(segs));
        in = add(c + d * core, color);
        out = aa ? add(c + d * outer, faded(color)) : -1;
        tri(in_first, prev_in, in);
      } else {
        tri(in_first, prev_in, in);
      }
      if (aa) quad(prev_in, prev_out, out, in);
      prev_in = in;
      prev_out = out;
    }
  };

  // A closed stroke visits point 0 twice, at i = 0 and i = segs, so that its strip ends where it
  // began.
  for (size_t i = 0; i <= segs; ++i) {
    const bool first = i == 0, last = i == segs;
    if (closed || (!first && !last)) {
      size_t at = i % n;
      Vec2 d0 = dir((at + n - 1) % n), d1 = dir(at);
      Vec2 n0 = nrm(d0), n1 = nrm(d1);
      Vec2 mid = (n0 + n1).normalized();
      // The cosine of half the turn. A right angle gives 0.707 and a miter 1.41 times as long;
      // below 0.3, a turn of more than about 145 degrees, the miter would exceed 3.33 times and
      // the stroke is split instead. In a full reversal the normals cancel and leave no miter
      // direction.
      float c = mid.dot(n1);
      if (c < 0.3f || mid.is_zero_approx()) {
        // A sharp turn: end this piece flat, start the next one flat, round joint between.
        if (!first) rows.push_back({p[at], n0});
        flush_strip();
        if (!last) rows.push_back({p[at], n1});
        // The closing visit skips the joint, since the visit at i = 0 has already drawn it.
        if (!(closed && last)) sector(*this, p[at], core, outer, 0.0f, static_cast<float>(TAU), color, aa);
      } else {
        rows.push_back({p[at], mid * (1.0f / c)});
      }
    } else if (first) {
      rows.push_back({p[0], nrm(dir(0))});
    } else {
      rows.push_back({p[n - 1], nrm(dir(n - 2))});
    }
  }
  flush_strip();
  if (round_caps && !closed && first_row[1] >= 0) {
    Vec2 n_start = nrm(dir(0));
    Vec2 n_end = nrm(dir(n - 2));
    // The half turn from +n runs behind the start; at the other end it begins at -n to run ahead
    // of the line. Swapping the sides would fold the cap back over the stroke.
    cap(p[0], n_start.angle(), first_row[2], first_row[1], first_row[3], first_row[0]);
    cap(p[n - 1], (-n_end).angle(), last_row[1], last_row[2], last_row[0], last_row[3]);
  }
}

void Mesh::band(std::span<const Vec2> inner, Color inner_color, std::span<const Vec2> outer, Color outer_color) {
  // Points are paired by index and the last pair joins the first. Extra points of the longer
  // contour are ignored.
  const size_t n = std::min(inner.size(), outer.size());
  if (n < 2) return;
  int base = static_cast<int>(vertices.size());
  for (size_t i = 0; i < n; ++i) {
    add(inner[i], inner_color);
    add(outer[i], outer_color);
  }
  for (size_t i = 0; i < n; ++i) {
    int a = base + 2 * static_cast<int>(i), b = base + 2 * static_cast<int>((i + 1) % n);
    quad(a, a + 1, b + 1, b);
  }
}

// Cuts off one convex corner with no other point in it at a time, until three points remain. For
// (0,0) (4,0) (1,1) (0,4), corner 0 is refused because point 2 lies inside it, corner 1 gives
// {0,1,2}, and {0,2,3} is left. Any input of n >= 3 points yields n - 2 triangles.
std::vector<int> triangulate(std::span<const Vec2> points) {
  std::vector<int> out;
  const size_t n = points.size();
  if (n < 3) return out;
  std::vector<int> idx(n);
  for (size_t i = 0; i < n; ++i) idx[i] = static_cast<int>(i);
  const float orient = signed_area(points) >= 0.0f ? 1.0f : -1.0f;
  auto convex = [&](int a, int b, int c) {
    // Strictly positive, so a point on a straight run is not taken as an ear.
    return (points[b] - points[a]).cross(points[c] - points[b]) * orient > 0.0f;
  };
  auto inside = [&](Vec2 q, int a, int b, int c) {
    float d1 = (points[b] - points[a]).cross(q - points[a]) * orient;
    float d2 = (points[c] - points[b]).cross(q - points[b]) * orient;
    float d3 = (points[a] - points[c]).cross(q - points[c]) * orient;
    // Points on the border count as inside, so a vertex touching the cut also blocks the ear.
    return d1 >= 0.0f && d2 >= 0.0f && d3 >= 0.0f;
  };
  size_t guard = 0;
  while (idx.size() > 3 && guard < n * n) {
    ++guard;
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      int a = idx[(i + idx.size() - 1) % idx.size()], b = idx[i], c = idx[(i + 1) % idx.size()];
      if (!convex(a, b, c)) continue;
      bool ear = true;
      for (int k : idx) {
        if (k == a || k == b || k == c) continue;
        if (inside(points[k], a, b, c)) {
          ear = false;
          break;
        }
      }
      if (!ear) continue;
      out.insert(out.end(), {a, b, c});
      // Erasing in place keeps the remaining indices in contour order, which the neighbour lookup
      // relies on.
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // degenerate or self-intersecting: fan the rest
  }
  for (size_t i = 1; i + 1 < idx.size(); ++i) out.insert(out.end(), {idx[0], idx[i], idx[i + 1]});
  return out;
}

}  // namespace engine
