/*
 * Checks the path from an SDL event to engine events, and the headless capture of a scene tree. An
 * InputMapping takes a window point to output pixels and then to logical pixels;
 * translate_sdl_event uses one to fill the caller's array and returns how many events it wrote.
 * The capture test stands apart from these and draws a large logical view into a small picture.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/platform/app_runner.hpp"
#include "engine/render/view.hpp"
#include "support/render_fixture.hpp"

using namespace engine;

namespace {

// A 1280x720 view shown in a 1000x1000 window on a screen with two pixels per
// point: letterboxed, 2000 px wide, so one logical pixel is 2000/1280 output pixels.
InputMapping letterboxed() {
  InputMapping m;
  m.window_size = Vec2{1000, 1000};
  m.output_size = Vec2{2000, 2000};
  float s = 2000.0f / 1280.0f;
  // The scaled view is 720 * 1.5625 = 1125 px high, so the bar above it is 437.5 px, floored to
  // 437. This transform goes from logical to output pixels, so the mapping needs its inverse.
  Transform2D to_out = Transform2D::make(Vec2{0.0f, std::floor((2000 - 720 * s) * 0.5f)}, 0.0f, Vec2{s, s});
  m.output_to_logical = to_out.affine_inverse();
  return m;
}

}  // namespace

TEST(InputTranslate, PointerPositionsLandInLogicalPixels) {
  InputMapping m = letterboxed();
  // Window point 500 is output pixel 1000: x gives 1000 / 1.5625 = 640, y gives (1000 - 437) /
  // 1.5625 = 360.3. The tolerance of half a pixel takes in what the floored bar adds.
  Vec2 centre = m.map(Vec2{500, 500});
  EXPECT_NEAR(centre.x, 640.0f, 0.5f);
  EXPECT_NEAR(centre.y, 360.0f, 0.5f);
  Vec2 top_left = m.map(Vec2{0.0f, (1000 - 720 * 1000.0f / 1280.0f) * 0.5f});
  EXPECT_NEAR(top_left.x, 0.0f, 0.5f);
  EXPECT_NEAR(top_left.y, 0.0f, 0.5f);
}

TEST(InputTranslate, SdlEventsBecomeEngineEvents) {
  InputMapping m;
  m.window_size = m.output_size = Vec2{1280, 720};
  // Two slots, because one wheel event yields a press and a release.
  InputEvent out[2];

  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.clicks = 2;
  e.button.x = 100;
  e.button.y = 50;
  ASSERT_EQ(translate_sdl_event(e, m, out), 1);
  EXPECT_TRUE(out[0].is_mouse_press(MouseButton::Left));
  EXPECT_TRUE(out[0].double_click);
  EXPECT_EQ(out[0].position, Vec2(100, 50));

  // The rest of the left press above is kept, so the touch id alone turns one event into none.
  e.button.which = SDL_TOUCH_MOUSEID;  // touch comes through the finger events instead
  EXPECT_EQ(translate_sdl_event(e, m, out), 0);

  // SDL_Event is a union: without clearing it, bytes of the mouse button event would be read as
  // wheel fields.
  e = SDL_Event{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -1;
  e.wheel.mouseX = 10;
  e.wheel.mouseY = 20;
  ASSERT_EQ(translate_sdl_event(e, m, out), 2);
  EXPECT_TRUE(out[0].is_mouse_press(MouseButton::WheelDown));
  EXPECT_FALSE(out[1].pressed);
  EXPECT_EQ(out[1].button, MouseButton::WheelDown);
  // Flipped means the sign is reversed, so the same y of -1 now has to come out as up.
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  ASSERT_EQ(translate_sdl_event(e, m, out), 2);
  EXPECT_EQ(out[0].button, MouseButton::WheelUp);

  e = SDL_Event{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  e.key.repeat = 1;
  ASSERT_EQ(translate_sdl_event(e, m, out), 1);
  EXPECT_TRUE(out[0].echo);
  EXPECT_FALSE(out[0].is_action_cancel());  // a held Escape does not cancel again
  e.key.repeat = 0;
  translate_sdl_event(e, m, out);
  EXPECT_TRUE(out[0].is_action_cancel());
  e.key.keysym.sym = SDLK_AC_BACK;  // a phone's back key
  translate_sdl_event(e, m, out);
  EXPECT_TRUE(out[0].is_action_cancel());
  e.key.repeat = 1;
  translate_sdl_event(e, m, out);
  EXPECT_FALSE(out[0].is_action_cancel());
  // Checked before any modifier is set, so the true below can only come from the right Ctrl key.
  EXPECT_FALSE(out[0].ctrl);
  e.key.keysym.sym = SDLK_a;
  e.key.keysym.mod = KMOD_RCTRL;
  translate_sdl_event(e, m, out);
  EXPECT_TRUE(out[0].ctrl) << "Ctrl+A reaches a text field as one key with the shortcut modifier";

  e = SDL_Event{};
  e.type = SDL_TEXTINPUT;
  std::strcpy(e.text.text, "胜");
  ASSERT_EQ(translate_sdl_event(e, m, out), 1);
  EXPECT_EQ(out[0].type, InputType::Text);
  EXPECT_EQ(out[0].text, "胜");
}

TEST(Capture, HeadlessFrameScalesTheLogicalViewIntoThePicture) {
  ClearColorScope keep_clear_color;
  SceneTree tree;
  set_clear_color(Color(0, 0, 1));
  // A 200x200 square in the middle of a 1280x720 view, captured at a twentieth of the size.
  tree.root()->make_child<DrawFn>([](Canvas& c) { c.draw_rect(Rect2(540, 260, 200, 200), Color(1, 0, 0)); });
  auto frame = capture_frame(tree, 64, 36, Vec2{1280, 720});
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->get_width(), 64);
  EXPECT_EQ(frame->get_height(), 36);
  // At 20 logical pixels to one, the square covers columns 27 to 36 and rows 13 to 22; column 26
  // must still show the clear colour.
  EXPECT_EQ(frame->get_pixel(32, 18), Color(1, 0, 0));
  EXPECT_EQ(frame->get_pixel(26, 18), Color(0, 0, 1));  // 540 / 20 = 27 is the square's left edge
  EXPECT_EQ(frame->get_pixel(28, 18), Color(1, 0, 0));
}
