// Shape and ray queries against a brute-force answer on random scenes.
#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "support/physics_fixture.hpp"

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

// A shape as convex cores with a radius: a point (circle), a segment (capsule)
// or a polygon (rectangle, convex polygon), in world pixels.
struct Core {
  std::vector<Vec2> pts;
  float radius = 0.0f;
};

Vec2 place(Vec2 p, Vec2 at, float rot) { return p.rotated(rot) + at; }

std::vector<Core> cores_of(const Shape2D& s, Vec2 at, float rot) {
  switch (s.kind) {
    case Shape2D::Kind::Circle:
      return {{{at}, s.radius}};
    case Shape2D::Kind::Capsule: {
      // Half the length of the straight part. capsule(20, 100) gives 100 / 2 - 20 = 30, so the cap
      // centres lie 30 px either side of the middle. A height below the diameter is raised to it
      // and gives 0, a plain circle.
      float h = std::max(s.height, 2 * s.radius) / 2 - s.radius;
      return {{{place(Vec2{0.0f, -h}, at, rot), place(Vec2{0.0f, h}, at, rot)}, s.radius}};
    }
    case Shape2D::Kind::Rectangle: {
      Vec2 e = s.size * 0.5f;
      return {{{place({-e.x, -e.y}, at, rot), place({e.x, -e.y}, at, rot), place({e.x, e.y}, at, rot),
                place({-e.x, e.y}, at, rot)},
               0.0f}};
    }
    case Shape2D::Kind::ConvexPolygon: {
      Core c;
      // Random polygons may have dents, and the side tests below hold only for convex outlines.
      for (Vec2 p : convex_hull(s.points)) c.pts.push_back(place(p, at, rot));
      return {c};
    }
    case Shape2D::Kind::None:
      break;
  }
  return {};
}

float seg_point_distance(Vec2 a, Vec2 b, Vec2 p) {
  Vec2 ab = b - a;
  float len2 = ab.length_squared();
  // Clamping keeps the nearest point on the segment: from (0,0) to (10,0), the point (13,4) gives
  // t = 1.3, cut to 1, and a distance of 5. A segment of no length uses t = 0, which is how
  // circles come through here.
  float t = len2 > 0 ? std::clamp((p - a).dot(ab) / len2, 0.0f, 1.0f) : 0.0f;
  return (a + ab * t).distance_to(p);
}

bool segments_cross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  auto side = [](Vec2 o, Vec2 p, Vec2 q) { return (p - o).cross(q - o); };
  float d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  // Strict on both segments: touching at an end or lying in one line is no crossing. core_gap
  // loses nothing by it, as one of its endpoint distances is then 0.
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

bool inside_polygon(const std::vector<Vec2>& poly, Vec2 p) {
  if (poly.size() < 3) return false;
  bool pos = false, neg = false;
  for (size_t i = 0; i < poly.size(); ++i) {
    // For a point inside, the cross products share one sign, whichever way the outline runs. A
    // zero sets neither flag, so the border counts as inside.
    float c = (poly[(i + 1) % poly.size()] - poly[i]).cross(p - poly[i]);
    pos |= c > 0;
    neg |= c < 0;
  }
  return !(pos && neg);
}

std::vector<std::pair<Vec2, Vec2>> edges(const std::vector<Vec2>& pts) {
  if (pts.size() == 1) return {{pts[0], pts[0]}};
  if (pts.size() == 2) return {{pts[0], pts[1]}};
  std::vector<std::pair<Vec2, Vec2>> out;
  for (size_t i = 0; i < pts.size(); ++i) out.push_back({pts[i], pts[(i + 1) % pts.size()]});
  return out;
}

// Distance between the surfaces (negative or zero when the cores meet).
float core_gap(const Core& a, const Core& b) {
  float d = 1e30f;
  bool meet = false;
  for (auto [p, q] : edges(a.pts))
    for (auto [r, s] : edges(b.pts)) {
      meet |= segments_cross(p, q, r, s);
      // Two segments that do not cross are closest at an endpoint of one of them, so four point
      // distances are enough.
      d = std::min({d, seg_point_distance(r, s, p), seg_point_distance(r, s, q), seg_point_distance(p, q, r),
                    seg_point_distance(p, q, s)});
    }
  // A core lying wholly within another crosses none of its edges; only these tests notice it.
  for (Vec2 p : a.pts) meet |= inside_polygon(b.pts, p);
  for (Vec2 p : b.pts) meet |= inside_polygon(a.pts, p);
  // Circles of radius 10 and 15 with centres 20 px apart give 20 - 10 - 15 = -5. Cores that meet
  // count as distance 0 however deep they overlap.
  return (meet ? 0.0f : d) - a.radius - b.radius;
}

// First entry of the ray p + t·d (t in [0, 1]) into the core, if it starts outside.
std::optional<float> ray_entry(const Core& c, Vec2 p, Vec2 d) {
  // Clips the range lo to hi against the half plane of each edge. For a square from 0 to 10, a ray
  // from (-5,5) by (20,0) enters at the left edge at 0.25 and leaves at the right one at 0.75, so
  // the result is 0.25.
  if (c.pts.size() >= 3) {
    float lo = 0.0f, hi = 1.0f, area = 0.0f;
    bool entered = false;
    for (auto [a, b] : edges(c.pts)) area += a.cross(b);
    for (auto [a, b] : edges(c.pts)) {
      Vec2 n = area > 0 ? Vec2{b.y - a.y, a.x - b.x} : Vec2{a.y - b.y, b.x - a.x};  // outward
      float num = n.dot(a - p), den = n.dot(d);
      if (den == 0) {
        if (num < 0) return std::nullopt;
      } else if (den < 0 && num < lo * den) {
        // den is negative here, so the test above means num / den > lo. For a start inside, lo
        // does not rise above 0, entered stays false and no entry is returned.
        lo = num / den;
        entered = true;
      } else if (den > 0 && num < hi * den) {
        hi = num / den;
      }
      if (hi < lo) return std::nullopt;
    }
    return entered ? std::optional<float>(lo) : std::nullopt;
  }
  // Circles along the core (a capsule is swept by them; probe both ends and the box).
  std::optional<float> best;
  auto circle = [&](Vec2 centre) {
    Vec2 s = p - centre;
    float b = s.length_squared() - c.radius * c.radius;
    if (b <= 0) return;
    float cc = s.dot(d), rr = d.length_squared(), sigma = cc * cc - rr * b;
    if (sigma < 0) return;
    // The smaller root is the entry. Centre (0,0), radius 10, from (-30,0) by (40,0): b = 800, cc
    // = -1200, rr = 1600, sigma = 160000, so t = 0.5 and the hit lies at x = -10.
    float t = -(cc + std::sqrt(sigma)) / rr;
    if (t >= 0 && t <= 1 && (!best || t < *best)) best = t;
  };
  for (Vec2 q : c.pts) circle(q);
  if (c.pts.size() == 2) {
    Vec2 axis = (c.pts[1] - c.pts[0]).normalized(), side = axis.orthogonal() * c.radius;
    // The box stands for the straight sides. From outside the capsule, a ray that reaches an end
    // edge of the box has met a cap circle earlier, so the smallest t is still the true entry.
    Core box{{c.pts[0] + side, c.pts[1] + side, c.pts[1] - side, c.pts[0] - side}, 0.0f};
    if (auto t = ray_entry(box, p, d); t && (!best || *t < *best)) best = t;
  }
  return best;
}

bool inside_core(const Core& c, Vec2 p) {
  if (c.pts.size() >= 3) return inside_polygon(c.pts, p);
  // A circle's front and back are the same point, so one expression serves circles and capsules.
  return seg_point_distance(c.pts.front(), c.pts.back(), p) <= c.radius;
}

struct Placed {
  CollisionObject2D* obj;
  std::vector<std::vector<Core>> shapes;  // per CollisionShape2D
};

Shape2D random_shape(std::mt19937& rng) {
  std::uniform_real_distribution<float> size(6.0f, 45.0f);
  switch (rng() % 4) {
    case 0:
      return Shape2D::circle(size(rng));
    case 1:
      return Shape2D::capsule(size(rng) * 0.6f, size(rng) * 3.0f);
    case 2:
      return Shape2D::rectangle({size(rng) * 2, size(rng) * 2});
    default: {
      std::vector<Vec2> pts;
      int n = 5 + static_cast<int>(rng() % 12);  // often more than Box2D's 8 corners
      float r = size(rng) * 1.5f;
      for (int i = 0; i < n; ++i) {
        // The jitter of at most 0.3 is below the smallest step, TAU / 16 or about 0.39, so the
        // corners keep their order around the centre.
        float a = static_cast<float>(TAU) * i / n + std::uniform_real_distribution<float>(0, 0.3f)(rng);
        pts.push_back(Vec2::from_angle(a) * r * std::uniform_real_distribution<float>(0.8f, 1.0f)(rng));
      }
      return Shape2D::convex_polygon(pts);
    }
  }
}

struct QueryScene : PhysicsFixture {
  // The seed is fixed and each test starts from it again, so a reported scene and query number can
  // be reached once more. An added draw shifts all that follow.
  std::mt19937 rng{12345};
  std::vector<Placed> placed;

  float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }

  void build(int count) {
    for (auto& p : placed) p.obj->detach_and_free();
    tree.flush_deferred();
    placed.clear();
    for (int i = 0; i < count; ++i) {
      std::unique_ptr<CollisionObject2D> obj;
      int kind = static_cast<int>(rng() % 6);
      if (kind == 0)
        obj = std::make_unique<Area2D>();
      else if (kind == 1)
        obj = std::make_unique<StaticBody2D>();
      else
        obj = std::make_unique<RigidBody2D>();
      Vec2 at{uniform(0, 500), uniform(0, 500)};
      float rot = uniform(-3, 3);
      obj->set_position(at);
      obj->set_rotation(rot);
      obj->set_collision_layer(1u << (rng() % 3));
      Placed p{obj.get(), {}};
      int shapes = 1 + static_cast<int>(rng() % 2);
      for (int s = 0; s < shapes; ++s) {
        Shape2D shape = random_shape(rng);
        Vec2 offset = s == 0 ? Vec2{} : Vec2{uniform(-30, 30), uniform(-30, 30)};
        obj->add_shape(shape, offset);
        // The offset turns with the object, and the shape takes the object's rotation. Using at
        // and rot as world values holds only while the arena itself is not moved or turned.
        p.shapes.push_back(cores_of(shape, place(offset, at, rot), rot));
      }
      placed.push_back(p);
      arena->add(std::move(obj));
    }
  }
};

}  // namespace

TEST_F(QueryScene, ShapeQueriesMatchBruteForce) {
  int compared = 0, hits = 0;
  for (int scene = 0; scene < 40; ++scene) {
    build(30);
    for (int q = 0; q < 25; ++q) {
      Shape2D shape = random_shape(rng);
      Vec2 at{uniform(0, 500), uniform(0, 500)};
      float rot = uniform(-3, 3);
      std::uint32_t mask = (rng() % 3 == 0) ? 0x3u : 0xFFFFFFFFu;
      std::vector<const Node*> exclude;
      if (rng() % 2) exclude.push_back(placed[rng() % placed.size()].obj);
      int max_results = (rng() % 4 == 0) ? 2 : 0;
      std::vector<Core> query = cores_of(shape, at, rot);

      std::vector<PhysicsBody2D*> expected;
      bool ambiguous = false;
      for (const Placed& p : placed) {
        if (p.obj->is_area() || (p.obj->get_collision_layer() & mask) == 0 ||
            std::find(exclude.begin(), exclude.end(), p.obj) != exclude.end())
          continue;
        float gap = 1e30f;
        for (const auto& s : p.shapes)
          for (const Core& c : s)
            for (const Core& qc : query) gap = std::min(gap, core_gap(c, qc));
        if (std::abs(gap) < 1.5f) ambiguous = true;  // Box2D's polygon skin is half a pixel
        if (gap < 0) expected.push_back(static_cast<PhysicsBody2D*>(p.obj));
      }
      if (ambiguous) continue;
      // Zero means no limit. Bodies are expected in the order build added them, so a limit of 2
      // keeps the first two.
      if (max_results > 0 && expected.size() > static_cast<size_t>(max_results)) expected.resize(max_results);
      // No frame has run since build, so the world must know the objects as soon as they are in
      // the tree.
      EXPECT_EQ(world.intersect_shape(shape, at, rot, exclude, mask, max_results), expected)
          << "scene " << scene << " query " << q;
      ++compared;
      hits += !expected.empty();
    }
  }
  // Of the 1000 queries drawn, the ambiguous ones are skipped; these floors keep the test from
  // passing with little compared.
  EXPECT_GT(compared, 400);
  EXPECT_GT(hits, 200);
}

TEST_F(QueryScene, RayQueriesMatchBruteForce) {
  int compared = 0, hits = 0, started_inside = 0;
  for (int scene = 0; scene < 40; ++scene) {
    build(25);
    for (int q = 0; q < 25; ++q) {
      Vec2 from{uniform(0, 500), uniform(0, 500)};
      Vec2 to = from + Vec2::from_angle(uniform(-3.2f, 3.2f)) * uniform(50, 500);
      std::uint32_t mask = (rng() % 3 == 0) ? 0x5u : 0xFFFFFFFFu;
      std::vector<const Node*> exclude;
      if (rng() % 2) exclude.push_back(placed[rng() % placed.size()].obj);

      struct Candidate {
        float t;
        CollisionObject2D* obj;
      };
      std::vector<Candidate> candidates;
      for (const Placed& p : placed) {
        if (p.obj->is_area() || (p.obj->get_collision_layer() & mask) == 0 ||
            std::find(exclude.begin(), exclude.end(), p.obj) != exclude.end())
          continue;
        for (const auto& s : p.shapes) {
          bool inside = std::any_of(s.begin(), s.end(), [&](const Core& c) { return inside_core(c, from); });
          if (inside) {
            // Only this shape is passed over; the object's other shape can still be hit by the
            // same ray.
            ++started_inside;
            continue;
          }
          for (const Core& c : s)
            if (auto t = ray_entry(c, from, to - from)) candidates.push_back({*t, p.obj});
        }
      }
      // t is a fraction of a ray at most 500 px long, so the 1e-3 below is at most half a pixel.
      // Two entries into one body are no tie, as the answer is the same.
      std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.t < b.t; });
      // Two bodies entered at almost the same point: either answer is right.
      if (candidates.size() > 1 && candidates[1].obj != candidates[0].obj && candidates[1].t - candidates[0].t < 1e-3f)
        continue;
      RayHit hit = world.intersect_ray(from, to, exclude, mask);
      ++compared;
      if (candidates.empty()) {
        EXPECT_FALSE(hit) << "scene " << scene << " ray " << q;
        continue;
      }
      ++hits;
      ASSERT_TRUE(hit) << "scene " << scene << " ray " << q;
      EXPECT_EQ(hit.body, candidates[0].obj) << "scene " << scene << " ray " << q;
      Vec2 point = from + (to - from) * candidates[0].t;
      EXPECT_NEAR(hit.point.x, point.x, 0.05f);
      EXPECT_NEAR(hit.point.y, point.y, 0.05f);
      EXPECT_NEAR(hit.normal.length(), 1.0f, 1e-4f);
      EXPECT_LT(hit.normal.dot(to - from), 0.0f) << "the normal faces the ray";
    }
  }
  EXPECT_GT(compared, 800);
  EXPECT_GT(hits, 300);
  EXPECT_GT(started_inside, 30);
}

TEST_F(PhysicsFixture, RayStartingInsideAShapeSkipsItAndSeesWhatLiesBeyond) {
  auto* pill = add_body({100, 100}, Shape2D::capsule(20, 100));
  auto* wall = add_wall({300, 0, 20, 200});
  // From the capsule's straight middle along its axis into its round end, then out.
  RayHit along = world.intersect_ray({100, 100}, {100, 300});
  // The pill reaches down to y = 150. Skipping only the Box2D part that holds the start would
  // report that lower end.
  EXPECT_FALSE(along) << "the round end is part of the shape the ray starts in";
  RayHit out = world.intersect_ray({100, 100}, {400, 100});
  EXPECT_EQ(out.body, wall);
  EXPECT_NEAR(out.point.x, 300.0f, 1e-3f);
  // The pill's left side at x = 80 comes before the wall at 300.
  EXPECT_EQ(world.intersect_ray({0, 100}, {400, 100}).body, pill) << "from outside it is hit";
  EXPECT_FALSE(world.intersect_ray({0, 100}, {0, 100})) << "a zero-length ray hits nothing";
}
