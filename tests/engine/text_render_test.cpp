/*
 * Draws a Chinese string and one ending in an emoji, both outlined in black, over a plain
 * background, then hands the picture to the harness as text_outlined. It asserts nothing itself.
 */
#include <gtest/gtest.h>

#include "engine/text/fonts.hpp"
#include "engine/text/text_layout.hpp"
#include "render_fixture.hpp"

using namespace engine;

TEST(TextRender, OutlinedChineseAndEmoji) {
  RenderHarness h(420, 200);
  TextStyle big;
  big.font_size = 48;
  big.color = Color(1.0f, 0.85f, 0.0f);
  big.outline_size = 4;
  big.outline_color = Color::black();
  TextStyle emoji = big;
  h.root()->make_child<DrawFn>([&](Canvas& c) {
    c.draw_rect(Rect2(0, 0, 420, 200), Color(0.08f, 0.6f, 0.8f));
    c.draw_string("无人生还", Vec2(10, 10), big);
    c.draw_string("平局！🎉", Vec2(10, 100), emoji);
  });
  h.draw("text_outlined");
}
