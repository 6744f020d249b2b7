/*
 * Builds small scenes of coloured squares, draws them through RenderHarness and reads single
 * pixels back to tell which square ended on top or where one landed. The draw order tests place
 * squares over one shared point, so the colour found there stands for the whole ordering. The
 * camera tests check the mapping between world and screen first as plain arithmetic, then in a
 * drawn frame. Scene changes show only after another draw, so each change is followed by one
 * before its pixels are read.
 */
#include <gtest/gtest.h>

#include "engine/core/canvas_layer.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera2d.hpp"
#include "engine/render/view.hpp"
#include "support/render_fixture.hpp"

using namespace engine;

namespace {

// A 20x20 square of one colour centred on the node.
class Square : public Node2D {
 public:
  explicit Square(Color c) : color(c) {}
  void _draw(Canvas& canvas) override { canvas.draw_rect(Rect2(-10, -10, 20, 20), color); }
  Color color;
};

constexpr Color kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1};

// Allows about five steps of 255 per channel and ignores alpha.
bool near(Color a, Color b) {
  return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
}

// The position is local to the parent, so a square under a moved parent must subtract the parent's
// place to land on the sampled point.
Square* square(Node* parent, Color c, Vec2 pos, int z = 0) {
  auto* s = parent->make_child<Square>(c);
  s->set_position(pos);
  s->set_z_index(z);
  return s;
}

}  // namespace

// Which colour ends on top where squares overlap, for each way of ordering them.
TEST(DrawOrder, ZIndexLayersAndTreeOrder) {
  // The build function fills an empty root, and top is the colour expected at pixel (50, 50).
  struct Case {
    const char* name;
    std::function<void(Node*)> build;
    Color top;
  };
  const Vec2 c{50, 50};
  const std::vector<Case> cases = {
      {"later sibling on top", [&](Node* r) { square(r, kRed, c); square(r, kGreen, c); }, kGreen},
      {"higher z on top despite tree order", [&](Node* r) { square(r, kRed, c, 5); square(r, kGreen, c, 1); }, kRed},
      {"relative z adds the parent's",
       [&](Node* r) {
         // At the origin the blue parent covers only -10 to 10, so it lends its z without touching
         // the sampled pixel.
         auto* p = square(r, kBlue, {0, 0}, 100);
         square(p, kRed, c, -50);  // 50 overall
         square(r, kGreen, c, 60);
       },
       kGreen},
      {"absolute z ignores the parent's",
       [&](Node* r) {
         auto* p = square(r, kBlue, {0, 0}, 100);
         auto* child = square(p, kRed, c, 10);
         // Were the parent's 100 still added, red would stand at 110 and cover green.
         child->set_z_as_relative(false);  // 10, below green's 20
         square(r, kGreen, c, 20);
       },
       kGreen},
      {"z values in the thousands", [&](Node* r) { square(r, kRed, c, 1500); square(r, kGreen, c, 1400); }, kRed},
      {"layer above the world whatever the z",
       [&](Node* r) {
         auto* layer = r->make_child<CanvasLayer>();
         square(layer, kRed, c, -4000);
         square(r, kGreen, c, 4000);
       },
       kRed},
      {"negative layer below the world",
       [&](Node* r) {
         auto* layer = r->make_child<CanvasLayer>();
         layer->set_layer(-1);
         square(layer, kRed, c, 4000);
         square(r, kGreen, c);
       },
       kGreen},
      {"higher layer number on top",
       [&](Node* r) {
         // The higher layer is added first, so tree order alone would give the wrong winner.
         auto* hi = r->make_child<CanvasLayer>();
         hi->set_layer(3);
         auto* lo = r->make_child<CanvasLayer>();
         lo->set_layer(2);
         square(hi, kRed, c);
         square(lo, kGreen, c);
       },
       kRed},
      {"hidden parent hides its children",
       [&](Node* r) {
         square(r, kGreen, c);
         auto* p = square(r, kBlue, {200, 200});
         // Local -150 plus the parent's 200 gives 50; with z 10 red would cover green if it were
         // still drawn.
         square(p, kRed, c - Vec2{200, 200})->set_z_index(10);
         p->hide();
       },
       kGreen},
      {"modulate inherits, self modulate does not",
       [&](Node* r) {
         auto* p = square(r, kBlue, {200, 200});
         // If this zero alpha reached the child, the pixel would show the grey background instead
         // of black.
         p->set_self_modulate(Color(0, 0, 0, 0));
         p->set_modulate(Color(1, 1, 1, 1));
         auto* child = square(p, kRed, c - Vec2{200, 200});
         child->set_modulate(Color(0, 1, 1, 1));  // red times cyan: black
       },
       Color(0, 0, 0)},
  };
  for (const Case& cs : cases) {
    RenderHarness h(100, 100);
    // Grey matches none of the expected colours, so a square that fails to draw cannot pass.
    set_clear_color(Color(0.5f, 0.5f, 0.5f));
    cs.build(h.root());
    h.draw();
    EXPECT_TRUE(near(h.px(50, 50), cs.top)) << cs.name;
  }
}

TEST(DrawOrder, TopLevelIgnoresTheParentTransformButKeepsItsVisibility) {
  RenderHarness h(100, 100);
  auto* parent = square(h.root(), kBlue, {80, 80});
  parent->set_scale(Vec2{0.5f, 0.5f});
  auto* child = square(parent, kRed, {20, 20});
  child->set_top_level(true);
  // Under the parent's transform this position would land at 80 + 20 * 0.5 = 90.
  child->set_position(Vec2{20, 20});
  child->set_scale(Vec2{1, 1});  // becoming top-level kept the global (half) scale
  h.draw();
  EXPECT_TRUE(near(h.px(20, 20), kRed));
  // At half scale the square would end at 25, short of this pixel.
  EXPECT_TRUE(near(h.px(28, 28), kRed));  // full size: the parent's scale does not apply
  parent->hide();
  h.draw();
  EXPECT_FALSE(near(h.px(20, 20), kRed));
}

TEST(Camera, WorldAndScreenWithZoomAndOffset) {
  SceneTree tree;
  set_view_size(Vec2{1280, 720});
  auto* cam = tree.root()->make_child<Camera2D>();
  cam->set_position(Vec2{640, 360});
  cam->make_current();
  struct Case {
    Vec2 zoom, offset, world, screen;
  };
  const std::vector<Case> cases = {
      {{1, 1}, {0, 0}, {640, 360}, {640, 360}},
      {{1, 1}, {0, 0}, {0, 0}, {0, 0}},
      {{0.6f, 0.6f}, {0, 0}, {0, 0}, {640 - 640 * 0.6f, 360 - 360 * 0.6f}},
      {{2, 2}, {0, 0}, {700, 360}, {760, 360}},
      {{1, 1}, {100, -50}, {740, 310}, {640, 360}},
      {{0.5f, 0.25f}, {0, 0}, {840, 460}, {740, 385}},
  };
  // Screen is (world - position - offset) * zoom + half the view, per axis: in the last case x is
  // (840 - 640) * 0.5 + 640 = 740 and y is (460 - 360) * 0.25 + 360 = 385.
  for (const Case& c : cases) {
    cam->set_zoom(c.zoom);
    cam->set_offset(c.offset);
    Vec2 s = cam->world_to_screen(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 1e-3) << c.zoom.x;
    EXPECT_NEAR(s.y, c.screen.y, 1e-3) << c.zoom.x;
    Vec2 back = cam->screen_to_world(s);
    EXPECT_NEAR(back.x, c.world.x, 1e-3);
    EXPECT_NEAR(back.y, c.world.y, 1e-3);
  }
  cam->set_offset({});
  cam->set_zoom(Vec2{0.6f, 0.6f});
  // The visible size is the view divided by the zoom: 1280 / 0.6 and 720 / 0.6.
  Rect2 vis = cam->get_visible_rect();
  EXPECT_NEAR(vis.size.x, 2133.333f, 0.01f);
  EXPECT_NEAR(vis.size.y, 1200.0f, 0.01f);
  EXPECT_NEAR(vis.get_center().x, 640.0f, 1e-3);
  {
    LogCapture log;
    cam->set_zoom(Vec2{0, 1});  // refused: the view would collapse
    EXPECT_TRUE(log.contains("zoom"));
  }
  // The refusal is whole: the valid y of 1 is not taken either.
  EXPECT_EQ(cam->get_zoom(), Vec2(0.6f, 0.6f));
}

TEST(Camera, WorldIsDrawnThroughTheCurrentCameraAndLayersAreNot) {
  RenderHarness h(200, 100);
  auto* cam = h.root()->make_child<Camera2D>();
  cam->set_position(Vec2{1000, 1000});
  cam->set_zoom(Vec2{2, 2});
  cam->make_current();
  // Adding a second camera must not take over from the current one, or the first draw would miss
  // the red square.
  auto* other = h.root()->make_child<Camera2D>();
  square(h.root(), kRed, {1020, 1000});           // 20 right of the centre, zoomed twice: x = 140
  auto* hud = h.root()->make_child<CanvasLayer>();
  square(hud, kGreen, {20, 20});
  h.draw("camera");
  EXPECT_TRUE(near(h.px(140, 50), kRed));
  EXPECT_TRUE(near(h.px(140 + 18, 50), kRed));  // 20 px square drawn 40 px wide
  EXPECT_TRUE(near(h.px(20, 20), kGreen));
  // Seen from the origin at zoom 1, red's centre falls at x = 1020 + 100, far outside the 200 wide
  // view.
  other->make_current();  // the other camera at the origin: the red square leaves the view
  EXPECT_FALSE(cam->is_current());
  h.draw();
  EXPECT_FALSE(near(h.px(140, 50), kRed));
}
