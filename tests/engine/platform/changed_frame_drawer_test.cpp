// The window's frame drawer: a frame that would show the picture already in
// the window is neither drawn nor presented; any change draws exactly once.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/canvas_layer.hpp"
#include "engine/core/headless.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/platform/frame_signature.hpp"
#include "engine/render/render_target.hpp"
#include "engine/render/view.hpp"
#include "engine/ui/widgets.hpp"

using namespace engine;

TEST(ChangedFrameDrawer, NothingMovingDrawsNothingAndEachChangeDrawsOnce) {
  set_view_size({320, 180});
  SceneTree tree;
  HeadlessDriver driver(tree);
  auto* layer = tree.root()->make_child<CanvasLayer>("Layer");
  auto* box = layer->make_child<ColorRect>(Color(0.2f, 0.4f, 0.8f));
  box->set_rect(Rect2(10, 10, 100, 50));
  auto* label = layer->make_child<Label>("碰碰队");
  label->set_rect(Rect2(120, 10, 150, 40));
  auto target = RenderTarget::offscreen(320, 180, 1);
  target->set_logical_size({320, 180});
  ChangedFrameDrawer drawer;
  auto frame = [&] {
    driver.frame();
    return drawer.draw(tree, *target);
  };
  EXPECT_TRUE(frame()) << "the first frame draws";
  for (int i = 0; i < 30; ++i) ASSERT_FALSE(frame()) << "nothing moved, frame " << i;

  struct Change {
    const char* what;
    std::function<void()> apply;
  } changes[] = {
      {"a colour", [&] { box->set_color(Color(0.9f, 0.1f, 0.1f)); }},
      {"a position", [&] { box->set_position(Vec2(12, 10)); }},
      {"a text", [&] { label->set_text("乱斗队"); }},
      {"an opacity", [&] { label->set_opacity(0.5); }},
      {"a hidden control", [&] { box->set_visible(false); }},
      {"a new control", [&] { layer->make_child<ColorRect>()->set_rect(Rect2(0, 100, 20, 20)); }},
      {"a layer moved", [&] { layer->set_offset(Vec2(1, 0)); }},
      {"a window uncovered", [&] { drawer.invalidate(); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply();
    EXPECT_TRUE(frame());
    EXPECT_FALSE(frame()) << "and then nothing again";
  }

  // A tween running draws every frame it changes something, and stops drawing with it.
  box->set_visible(true);
  Tween* t = box->create_tween();
  t->tween_float([box](double v) { box->set_opacity(v); }, 1.0, 0.0, 0.25);
  int drawn = 0;
  for (int i = 0; i < 30; ++i) drawn += frame();
  EXPECT_GE(drawn, 14);
  EXPECT_LE(drawn, 17);
  EXPECT_FALSE(frame());
  EXPECT_EQ(drawer.frames_drawn() + drawer.frames_skipped(), 1 + 30 + 16 + 30 + 1);
}
