#include <gtest/gtest.h>

#include "engine/render/geometry.hpp"
#include "support/render_fixture.hpp"

using namespace engine;

namespace {

constexpr Color kBg{0.0f, 0.0f, 0.0f, 1.0f};

bool near(Color a, Color b, float tol = 3.0f / 255.0f) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

struct CanvasFixture : ::testing::Test {
  RenderHarness h{200, 120};
  void draw_with(std::function<void(Canvas&)> fn, const char* name) {
    h.root()->make_child<DrawFn>([fn](Canvas& c) {
      c.draw_rect(Rect2(0, 0, 200, 120), kBg);
      fn(c);
    });
    h.draw(name);
  }
};

}  // namespace

TEST_F(CanvasFixture, ThickAntialiasedLineHasSolidCoreAndSoftEdge) {
  draw_with([](Canvas& c) { c.draw_line(Vec2(20, 60), Vec2(180, 60), Color(1, 1, 1), 10.0f, true); }, "aa_line");
  EXPECT_TRUE(near(h.px(100, 60), Color::white()));
  EXPECT_TRUE(near(h.px(100, 57), Color::white()));
  // Soft edges, and the column's total coverage is the width: the line is neither thinner nor thicker.
  float coverage = 0.0f;
  int partial = 0;
  for (int y = 40; y < 80; ++y) {
    coverage += h.px(100, y).r;
    partial += h.px(100, y).r > 0.1f && h.px(100, y).r < 0.9f;
  }
  EXPECT_NEAR(coverage, 10.0f, 0.6f);
  EXPECT_GE(partial, 1);
  EXPECT_TRUE(near(h.px(100, 53), kBg));
  EXPECT_TRUE(near(h.px(100, 67), kBg));
  EXPECT_TRUE(near(h.px(10, 60), kBg));  // no cap without round caps
}

TEST_F(CanvasFixture, RoundCapsReachPastTheEndsBySemicircles) {
  const Vec2 pts[] = {{40, 60}, {100, 30}, {160, 60}};
  draw_with([&](Canvas& c) { c.draw_polyline(pts, Color(0, 1, 0), 16.0f, true, true); }, "round_caps");
  EXPECT_TRUE(near(h.px(34, 62), Color(0, 1, 0)));   // inside the start cap, before the first point
  EXPECT_TRUE(near(h.px(166, 62), Color(0, 1, 0)));  // inside the end cap
  EXPECT_TRUE(near(h.px(100, 31), Color(0, 1, 0)));  // the mitred joint is filled
  EXPECT_TRUE(near(h.px(100, 90), kBg));
}

TEST_F(CanvasFixture, TranslucentPolylineDoesNotDoubleBlendAtJoints) {
  // Each pixel of a translucent line is covered once: a joint is as light as a straight part.
  const Vec2 pts[] = {{20, 100}, {100, 20}, {180, 100}};
  draw_with([&](Canvas& c) { c.draw_polyline(pts, Color(1, 1, 1, 0.5f), 12.0f, true, false); }, "joint");
  Color straight = h.px(60, 60);
  Color joint = h.px(100, 24);
  EXPECT_NEAR(straight.r, 0.5f, 0.02f);
  EXPECT_NEAR(joint.r, straight.r, 0.02f);
}

TEST_F(CanvasFixture, CirclesRingsArcsAndRects) {
  draw_with(
      [](Canvas& c) {
        c.draw_circle(Vec2(40, 60), 25, Color(1, 0, 0), true, 1, true);
        c.draw_ring(Vec2(110, 60), 25, Color(0, 0, 1), 6, true);
        c.draw_arc(Vec2(170, 60), 20, 0.0f, static_cast<float>(PI), 12, Color(1, 1, 0), 4, true);
        c.draw_rect(Rect2(5, 5, 30, 20), Color(0, 1, 1), false, 3);
      },
      "shapes");
  EXPECT_TRUE(near(h.px(40, 60), Color(1, 0, 0)));
  EXPECT_TRUE(near(h.px(40 + 23, 60), Color(1, 0, 0)));
  EXPECT_TRUE(near(h.px(40 + 28, 60), kBg));
  EXPECT_TRUE(near(h.px(110, 60), kBg));               // a ring is hollow
  EXPECT_TRUE(near(h.px(110 + 25, 60), Color(0, 0, 1)));  // on the ring
  EXPECT_TRUE(near(h.px(170, 80), Color(1, 1, 0)));    // arc from 0 to pi passes below (y down)
  EXPECT_TRUE(near(h.px(170, 40), kBg));               // not above
  EXPECT_TRUE(near(h.px(6, 15), Color(0, 1, 1)));      // outline inside the rect
  EXPECT_TRUE(near(h.px(20, 15), kBg));                // hollow
}

TEST_F(CanvasFixture, ClipAndPushedTransforms) {
  draw_with(
      [](Canvas& c) {
        c.push_clip_rect(Rect2(0, 0, 100, 120));
        c.draw_rect(Rect2(50, 10, 100, 20), Color(1, 0, 0));
        c.pop_clip_rect();
        c.push_transform(Transform2D::make(Vec2(100, 60), 0.0f, Vec2(2, 2)));
        c.draw_rect(Rect2(0, 0, 10, 10), Color(0, 1, 0));
        c.pop_transform();
        c.draw_rect(Rect2(0, 100, 10, 10), Color(0, 0, 1));
      },
      "clip");
  EXPECT_TRUE(near(h.px(90, 20), Color(1, 0, 0)));
  EXPECT_TRUE(near(h.px(110, 20), kBg));  // clipped
  EXPECT_TRUE(near(h.px(118, 78), Color(0, 1, 0)));  // 2x scaled from (100, 60)
  EXPECT_TRUE(near(h.px(5, 105), Color(0, 0, 1)));   // popped back
}

TEST_F(CanvasFixture, StyleBoxFillBorderRoundCornersAndShadow) {
  StyleBox sb;
  sb.bg_color = Color(0.2f, 0.4f, 0.8f, 0.5f);
  sb.border_width = 4;
  sb.border_color = Color(1, 1, 1);
  sb.corner_radius = 16;
  sb.shadow_size = 8;
  sb.shadow_color = Color(1, 0, 0, 1);
  draw_with([&](Canvas& c) { c.draw_style_box(Rect2(40, 30, 120, 60), sb); }, "stylebox");
  // Half-transparent fill over black.
  EXPECT_TRUE(near(h.px(100, 60), Color(0.1f, 0.2f, 0.4f), 0.02f));
  EXPECT_TRUE(near(h.px(100, 31), Color::white()));  // top border
  // The corner is cut round: the rectangle's own corner pixel shows the shadow, not the border.
  Color corner = h.px(41, 31);
  EXPECT_GT(corner.r, 0.3f);
  EXPECT_LT(corner.g, 0.3f);
  // The shadow fades outwards.
  EXPECT_GT(h.px(100, 26).r, h.px(100, 23).r);
  EXPECT_TRUE(near(h.px(100, 10), kBg));
}

TEST_F(CanvasFixture, ConcavePolygonFillsItsShapeOnly) {
  // An L shape: the notch must stay empty.
  const Vec2 l[] = {{20, 20}, {120, 20}, {120, 50}, {50, 50}, {50, 100}, {20, 100}};
  draw_with([&](Canvas& c) { c.draw_colored_polygon(l, Color(1, 0, 1)); }, "polygon");
  EXPECT_TRUE(near(h.px(100, 30), Color(1, 0, 1)));
  EXPECT_TRUE(near(h.px(30, 90), Color(1, 0, 1)));
  EXPECT_TRUE(near(h.px(90, 80), kBg));
}

TEST_F(CanvasFixture, TranslucentFanCoversEachPixelOnceAndBlendsVertexColours) {
  // A translucent many-sided polygon is a fan of triangles sharing edges; a pixel on a
  // shared edge blended twice, or by neither, would show as a line through it.
  std::vector<Vec2> ring;
  for (int i = 0; i < 12; ++i) ring.push_back(Vec2(100, 60) + Vec2::from_angle(static_cast<float>(TAU * i / 12)) * 45.0f);
  // A square's diagonal runs through pixel corners exactly.
  const Vec2 square[] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
  draw_with(
      [&](Canvas& c) {
        c.draw_colored_polygon(ring, Color(1, 1, 1, 0.5f));
        c.draw_colored_polygon(square, Color(1, 1, 1, 0.5f));
      },
      "fan");
  int off = 0;
  for (int y = 30; y < 90; ++y)
    for (int x = 70; x < 130; ++x) off += !near(h.px(x, y), Color(0.5f, 0.5f, 0.5f), 6.0f / 255.0f);
  for (int y = 12; y < 48; ++y)
    for (int x = 12; x < 48; ++x) off += !near(h.px(x, y), Color(0.5f, 0.5f, 0.5f), 6.0f / 255.0f);
  EXPECT_EQ(off, 0);
  const Vec2 tri[] = {{20, 20}, {180, 20}, {100, 110}};
  const Color colours[] = {Color(1, 0, 0), Color(0, 0, 1), Color(0, 0, 1)};
  draw_with([&](Canvas& c) { c.draw_polygon(tri, colours); }, "gradient");
  const Color mid = h.px(60, 30);
  EXPECT_GT(mid.r, 0.3f);
  EXPECT_GT(mid.b, 0.3f);
}

TEST(Triangulate, CoversTheAreaOfSimplePolygons) {
  struct Case {
    const char* name;
    std::vector<Vec2> pts;
  };
  const std::vector<Case> cases = {
      {"square ccw", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}},
      {"L", {{0, 0}, {10, 0}, {10, 3}, {3, 3}, {3, 10}, {0, 10}}},
      {"star", {{0, -10}, {2, -3}, {10, -3}, {4, 1}, {6, 9}, {0, 4}, {-6, 9}, {-4, 1}, {-10, -3}, {-2, -3}}},
      {"comb", {{0, 0}, {9, 0}, {9, 9}, {7, 9}, {7, 2}, {5, 2}, {5, 9}, {3, 9}, {3, 2}, {1, 2}, {1, 9}, {0, 9}}},
  };
  for (const Case& c : cases) {
    float area = 0.0f;
    for (size_t i = 0, j = c.pts.size() - 1; i < c.pts.size(); j = i++) area += c.pts[j].cross(c.pts[i]);
    area = std::abs(area) * 0.5f;
    std::vector<int> tris = triangulate(c.pts);
    ASSERT_EQ(tris.size(), (c.pts.size() - 2) * 3) << c.name;
    float sum = 0.0f;
    for (size_t t = 0; t < tris.size(); t += 3) {
      Vec2 a = c.pts[tris[t]], b = c.pts[tris[t + 1]], d = c.pts[tris[t + 2]];
      sum += std::abs((b - a).cross(d - a)) * 0.5f;
    }
    EXPECT_NEAR(sum, area, 1e-3f) << c.name;  // overlapping or outside triangles would add area
  }
}
