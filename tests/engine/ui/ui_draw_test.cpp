// Controls as drawn: clipping, and the router hitting what is drawn on top.
#include <gtest/gtest.h>

#include "engine/core/canvas_layer.hpp"
#include "engine/render/camera2d.hpp"
#include "engine/ui/gui.hpp"
#include "engine/ui/widgets.hpp"
#include "support/render_fixture.hpp"

using namespace engine;

namespace {

bool near(Color a, Color b) {
  return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
}

const Color kRed(1, 0, 0), kGreen(0, 1, 0), kBlue(0, 0, 1);

}  // namespace

TEST(UiDraw, ClippingControlsCutTheirChildrenAndTheirHits) {
  RenderHarness h(320, 200);
  auto* layer = h.root()->make_child<CanvasLayer>();
  auto* area = layer->make_child<Control>();
  area->set_rect(Rect2(20, 20, 100, 100));
  area->set_clip_contents(true);
  auto* wide = area->make_child<ColorRect>(kRed);
  wide->set_rect(Rect2(50, 10, 200, 40));
  h.draw("ui_clip");
  EXPECT_TRUE(near(h.px(100, 40), kRed));
  EXPECT_FALSE(near(h.px(160, 40), kRed)) << "cut at the area's right edge";
  Gui& gui = Gui::of(h.tree);
  EXPECT_EQ(gui.control_at({100, 40}), wide);
  EXPECT_NE(gui.control_at({160, 40}), wide);
}

TEST(UiDraw, TheControlHitIsTheOneDrawnOnTop) {
  RenderHarness h(320, 200);
  auto* world = h.root()->make_child<Node2D>();
  auto* cam = world->make_child<Camera2D>();
  cam->set_position({160, 100});
  cam->set_zoom({2, 2});
  cam->make_current();
  // In the world, seen through the camera: a red box, and a green one above it by draw order.
  auto* red = world->make_child<ColorRect>(kRed);
  red->set_rect(Rect2(140, 90, 20, 20));
  red->set_z_index(3);
  auto* green = world->make_child<ColorRect>(kGreen);
  green->set_rect(Rect2(150, 90, 20, 20));
  green->set_z_index(1);
  // A layer above the world with a blue box over part of them.
  auto* layer = h.root()->make_child<CanvasLayer>();
  layer->set_offset({10, 0});
  auto* blue = layer->make_child<ColorRect>(kBlue);
  blue->set_rect(Rect2(170, 60, 40, 40));
  h.draw("ui_hit_order");
  Gui& gui = Gui::of(h.tree);
  for (Vec2 p : {Vec2(130, 100), Vec2(150, 100), Vec2(170, 100), Vec2(185, 80), Vec2(200, 120), Vec2(300, 180)}) {
    Color drawn = h.px(static_cast<int>(p.x), static_cast<int>(p.y));
    Control* hit = gui.control_at(p);
    Control* expected = near(drawn, kBlue) ? blue : near(drawn, kRed) ? red : near(drawn, kGreen) ? green : nullptr;
    EXPECT_EQ(hit, expected) << "at " << p.x << "," << p.y;
  }
}
