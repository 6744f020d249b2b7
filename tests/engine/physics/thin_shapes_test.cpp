// Shapes so thin that the physics would weld their corners together: they
// must come out as usable pieces or as none, never reach the physics' own
// assertion (which aborts the game).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/shape.hpp"

using engine::Shape2D;
using engine::Vec2;

TEST(ThinShapes, PiecesThePhysicsWouldWeldAreLeftOut) {
  struct Case {
    const char* what;
    Shape2D shape;
    float rotation;
  } cases[] = {
      // The straight part is 0.02 px: 0.8 px² of area, but its corners are closer than the weld distance.
      {"capsule barely longer than its ends", Shape2D::capsule(20.0f, 40.02f), 0.0f},
      {"the same capsule turned", Shape2D::capsule(20.0f, 40.02f), 0.21f},
      {"a long sliver", Shape2D::convex_polygon({{0, 0}, {900, 0}, {900, 0.002f}, {0, 0.003f}}), 0.7f},
      {"a sliver of a triangle", Shape2D::convex_polygon({{-400, 0}, {400, 0}, {0, 0.004f}}), 1.3f},
  };
  for (const auto& c : cases) {
    std::vector<engine::ShapePart> parts = engine::make_shape_parts(c.shape, {3, 4}, c.rotation);
    for (const auto& p : parts) {
      if (p.is_circle) continue;
      EXPECT_GE(p.polygon.m_count, 3) << c.what;
      for (int i = 0; i < p.polygon.m_count; ++i) EXPECT_TRUE(p.polygon.m_vertices[i].IsValid()) << c.what;
    }
  }
  // The round ends of the capsule still collide.
  EXPECT_EQ(engine::make_shape_parts(Shape2D::capsule(20.0f, 40.02f)).size(), 2u);
}
