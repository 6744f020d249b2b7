/*
 * Builds a scene tree with one window-sized control that ignores the mouse, then feeds synthetic
 * pointer events into it. Controls under test hang on that control at explicit rectangles, so a
 * test knows which coordinates hit them. The pointer helpers queue their events on the tree and
 * run a frame before returning, so a test can check the outcome straight after the call.
 */
#pragma once
// A tree with a screen-space layer holding a full-window root control, and
// pointer helpers that go through the headless driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/canvas_layer.hpp"
#include "engine/core/headless.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/view.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/gui.hpp"

struct UiFixture : ::testing::Test {
  engine::SceneTree tree;
  engine::HeadlessDriver driver{tree};
  engine::CanvasLayer* layer = nullptr;
  engine::Control* screen = nullptr;
  std::vector<std::string> log;

  UiFixture() {
    engine::set_view_size({1280, 720});
    layer = tree.root()->make_child<engine::CanvasLayer>("Hud");
    screen = layer->make_child<engine::Control>("Screen");
    screen->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    // The root covers the whole window, so it must not take pointer events itself; only the
    // controls a test adds should react.
    screen->set_mouse_filter(engine::MouseFilter::Ignore);
  }

  template <typename T, typename... A>
  T* add(engine::Rect2 rect, A&&... args) {
    T* c = screen->make_child<T>(std::forward<A>(args)...);
    c->set_rect(rect);
    return c;
  }

  engine::Gui& gui() { return engine::Gui::of(tree); }
  void move(engine::Vec2 p) {
    tree.push_input(engine::InputEvent::mouse_motion(p, {}));
    driver.frame();
  }
  void press(engine::Vec2 p, engine::MouseButton b = engine::MouseButton::Left, bool double_click = false) {
    tree.push_input(engine::InputEvent::mouse_button(p, b, true, double_click));
    driver.frame();
  }
  void release(engine::Vec2 p, engine::MouseButton b = engine::MouseButton::Left) {
    tree.push_input(engine::InputEvent::mouse_button(p, b, false));
    driver.frame();
  }
  // A press, moves in `steps` to `to`, and the release there.
  void drag(engine::Vec2 from, engine::Vec2 to, int steps = 4, bool touch = false) {
    auto ev = engine::InputEvent::mouse_button(from, engine::MouseButton::Left, true);
    ev.from_touch = touch;
    tree.push_input(ev);
    driver.frame();
    // With 4 steps from x 0 to x 100 the moves land on 25, 50, 75 and 100, so the last one is
    // already at the release point. With 0 steps the release directly follows the press.
    for (int i = 1; i <= steps; ++i) {
      engine::Vec2 p = from.lerp(to, static_cast<float>(i) / static_cast<float>(steps));
      auto m = engine::InputEvent::mouse_motion(p, {});
      m.from_touch = touch;
      tree.push_input(m);
      driver.frame();
    }
    auto up = engine::InputEvent::mouse_button(to, engine::MouseButton::Left, false);
    up.from_touch = touch;
    tree.push_input(up);
    driver.frame();
  }
  void wheel(engine::Vec2 p, bool down) {
    // One notch is a press and a release of a wheel button, both queued ahead of a single frame.
    tree.push_input(engine::InputEvent::mouse_button(p, down ? engine::MouseButton::WheelDown : engine::MouseButton::WheelUp,
                                                     true));
    tree.push_input(engine::InputEvent::mouse_button(p, down ? engine::MouseButton::WheelDown : engine::MouseButton::WheelUp,
                                                     false));
    driver.frame();
  }
};
