// Text drawn under a zoom (a camera's, a scale effect's, a resized window's)
// keeps every stroke: in a software target at one sample per pixel (as a
// window draws), each glyph row and column with ink in the drawn text has ink
// in the same text rasterised straight at the drawn size, and the other way
// round.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/headless.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/draw_tree.hpp"
#include "engine/render/render_target.hpp"
#include "engine/text/text_layout.hpp"
#include "support/render_fixture.hpp"

using namespace engine;

namespace {

const char* const kTexts[] = {"下一个", "最后1人", "第3轮 Round 12: 胜利 Win 98%"};

// Rows and columns with ink, counted from the first of each.
struct Ink {
  std::set<int> rows, cols;
  int height() const { return rows.empty() ? 0 : *rows.rbegin() + 1; }
};

// Ink where the alpha (0..255) passes a quarter.
Ink ink_of(const std::vector<std::vector<int>>& alpha) {
  Ink ink;
  int top = 1 << 30, left = 1 << 30;
  for (size_t y = 0; y < alpha.size(); ++y)
    for (size_t x = 0; x < alpha[y].size(); ++x)
      if (alpha[y][x] > 64) {
        top = std::min(top, static_cast<int>(y));
        left = std::min(left, static_cast<int>(x));
      }
  for (size_t y = 0; y < alpha.size(); ++y)
    for (size_t x = 0; x < alpha[y].size(); ++x)
      if (alpha[y][x] > 64) {
        ink.rows.insert(static_cast<int>(y) - top);
        ink.cols.insert(static_cast<int>(x) - left);
      }
  return ink;
}

TextStyle white(int size) {
  TextStyle s;
  s.font_size = size;
  s.color = Color::white();
  return s;
}

// `text` drawn by a node scaled by `zoom` (as a camera or a popup scales it)
// into a target of `out_w` x `out_h` pixels whose logical size is 1280 x 720;
// the second frame is read (the first of a new size may be drawn scaled up).
Ink drawn_ink(const std::string& text, const TextStyle& style, float zoom, int out_w, int out_h) {
  SceneTree tree;
  HeadlessDriver driver{tree};
  auto target = RenderTarget::offscreen(out_w, out_h, 1);
  target->set_logical_size(Vec2(1280, 720));
  auto* bg = tree.root()->make_child<DrawFn>([](Canvas& c) { c.draw_rect(Rect2(0, 0, 1280, 720), Color::black()); });
  (void)bg;
  auto* node = tree.root()->make_child<DrawFn>([=](Canvas& c) { c.draw_string(text, Vec2(0, 0), style); });
  node->set_position(Vec2(13.3f, 17.6f));
  node->set_scale(Vec2(zoom, zoom));
  std::shared_ptr<Texture> pixels;
  for (int frame = 0; frame < 2; ++frame) {
    draw_frame(tree, *target);
    target->end_frame();
  }
  pixels = target->read_pixels();
  // The corner the text is in (the content's last row may be the bars' or the clear's).
  const int w = std::min(pixels->get_width(), 900), h = std::min(pixels->get_height(), 300);
  std::vector<std::vector<int>> alpha(static_cast<size_t>(h), std::vector<int>(static_cast<size_t>(w)));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Color c = pixels->get_pixel(x, y);
      alpha[static_cast<size_t>(y)][static_cast<size_t>(x)] = static_cast<int>(std::lround(c.r * 255.0f));
    }
  return ink_of(alpha);
}

// The same text rasterised straight at `scale` pixels per layout unit.
Ink rasterised_ink(const std::string& text, const TextStyle& style, float scale) {
  text::TextImage img = text::text_image(text, style, 0.0f, 0.0f, scale);
  EXPECT_TRUE(img.texture);
  if (!img.texture) return {};
  std::vector<std::vector<int>> alpha(static_cast<size_t>(img.texture->get_height()),
                                      std::vector<int>(static_cast<size_t>(img.texture->get_width())));
  for (int y = 0; y < img.texture->get_height(); ++y)
    for (int x = 0; x < img.texture->get_width(); ++x)
      alpha[static_cast<size_t>(y)][static_cast<size_t>(x)] =
          static_cast<int>(std::lround(img.texture->get_pixel(x, y).a * 255.0f));
  return ink_of(alpha);
}

void expect_same_ink(const std::string& text, int size, float zoom, int out_w, int out_h) {
  const TextStyle style = white(size);
  const float scale = zoom * static_cast<float>(out_w) / 1280.0f;
  const Ink drawn = drawn_ink(text, style, zoom, out_w, out_h);
  const Ink straight = rasterised_ink(text, style, scale);
  const std::string what = text + " at " + std::to_string(size) + " px, zoom " + std::to_string(zoom) + ", window " +
                           std::to_string(out_w) + "x" + std::to_string(out_h);
  ASSERT_FALSE(straight.rows.empty()) << what;
  EXPECT_EQ(drawn.rows, straight.rows) << what;
  EXPECT_EQ(drawn.cols, straight.cols) << what;
}

}  // namespace

// The wheel board's camera (0.92), the team arena's (0.6) and a half zoom.
TEST(ZoomedText, KeepsEveryStrokeUnderTheArenaZooms) {
  for (const char* text : kTexts)
    for (float zoom : {0.92f, 0.6f, 0.5f})
      for (int size : {16, 20, 25}) expect_same_ink(text, size, zoom, 1280, 720);
}

// Zooms from a quarter to twice, and windows resized smaller and larger.
TEST(ZoomedText, KeepsEveryStrokeAtEveryZoomAndWindowSize) {
  for (float zoom : {0.25f, 0.33f, 0.45f, 0.7f, 0.8f, 0.97f, 1.1f, 1.3f, 1.6f, 2.0f})
    expect_same_ink("下一个", 20, zoom, 1280, 720);
  for (auto [w, h] : {std::pair{640, 360}, std::pair{960, 540}, std::pair{1753, 986}, std::pair{2560, 1440}}) {
    expect_same_ink("最后1人", 16, 1.0f, w, h);
    expect_same_ink("最后1人", 16, 0.92f, w, h);
  }
}

// In a window a size drawn for the first time (a popup growing) is rasterised
// at the quarter-octave step below it and scaled up, which drops no row; the
// next frame at the same size draws it rasterised at that size.
TEST(ZoomedText, ANewSizeInAWindowIsScaledUpThenRasterisedAtItsSize) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("zoom", 0, 0, 640, 360, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    auto target = RenderTarget::for_window(window, true);
    ASSERT_TRUE(target);
    target->set_logical_size(Vec2(640, 360));
    const TextStyle style = white(25);
    const float zoom = 0.92f;
    SceneTree tree;
    HeadlessDriver driver{tree};
    tree.root()->make_child<DrawFn>([](Canvas& c) { c.draw_rect(Rect2(0, 0, 640, 360), Color::black()); });
    auto* node = tree.root()->make_child<DrawFn>([=](Canvas& c) { c.draw_string("下一个", Vec2(0, 0), style); });
    node->set_position(Vec2(13.3f, 17.6f));
    node->set_scale(Vec2(zoom, zoom));
    auto frame_ink = [&] {
      draw_frame(tree, *target);
      std::shared_ptr<Texture> px = target->read_pixels();
      target->end_frame();
      std::vector<std::vector<int>> alpha(200, std::vector<int>(400));
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) alpha[static_cast<size_t>(y)][static_cast<size_t>(x)] =
            static_cast<int>(std::lround(px->get_pixel(x, y).r * 255.0f));
      return ink_of(alpha);
    };
    const Ink first = frame_ink(), second = frame_ink();
    // The step below 0.92 is 2^-0.25: every row and column of that raster shows, some twice.
    const Ink below = rasterised_ink("下一个", style, std::exp2(-0.25f));
    EXPECT_GE(first.rows.size(), below.rows.size());
    EXPECT_GE(first.cols.size(), below.cols.size());
    const Ink straight = rasterised_ink("下一个", style, zoom);
    EXPECT_EQ(second.rows, straight.rows);
    EXPECT_EQ(second.cols, straight.cols);
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
