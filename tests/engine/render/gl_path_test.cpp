// The OpenGL path draws what the software path draws: one scene (a backdrop,
// translucent and opaque rectangles, an image at its own size and scaled, a
// soft circle, a rectangle stack, text upright and under the arena zooms)
// into a window's OpenGL renderer (SDL's offscreen video driver, through
// EGL: Mesa's software GL where there is no graphics device) and into a
// software target, compared pixel by pixel within a small tolerance.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "engine/core/headless.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/draw_tree.hpp"
#include "engine/render/render_target.hpp"
#include "support/render_fixture.hpp"
#include "support/sanitizer.hpp"

using namespace engine;

namespace {

constexpr int kW = 480, kH = 270;

std::shared_ptr<Texture> gradient_image() {
  auto img = Texture::create(48, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      const bool inside = (x - 24) * (x - 24) + (y - 24) * (y - 24) < 22 * 22;
      img->set_pixel(x, y, inside ? Color(x / 47.0f, y / 47.0f, 0.5f, 1.0f) : Color::transparent());
    }
  return img;
}

void build_scene(SceneTree& tree, const std::shared_ptr<Texture>& img) {
  tree.root()->make_child<DrawFn>([img](Canvas& c) {
    c.draw_rect(Rect2(0, 0, kW, kH), Color(0.12f, 0.3f, 0.45f));
    c.draw_rect(Rect2(10, 10, 120, 60), Color(0.9f, 0.2f, 0.1f));
    c.draw_rect(Rect2(60, 40, 120, 60), Color(0.1f, 0.9f, 0.3f, 0.5f));
    c.draw_texture_rect(*img, Rect2(Vec2(200, 12), img->get_size()));
    c.draw_texture_rect(*img, Rect2(260, 12, 96, 96));
    c.draw_circle(Vec2(420, 60), 30, Color(1, 1, 0.2f, 0.8f), true, 1.0f, true);
    const Rect2 rects[] = {Rect2(20, 120, 60, 60), Rect2(24, 124, 52, 52), Rect2(30, 150, 40, 26)};
    const Color colors[] = {Color(0, 0, 0, 0.85f), Color(0.2f, 0.2f, 0.2f, 0.92f), Color(1, 1, 1)};
    c.draw_rect_stack(rects, colors);
    TextStyle s;
    s.font_size = 20;
    s.color = Color::white();
    s.outline_size = 2;
    s.outline_color = Color::black();
    c.draw_string("下一个 最后1人", Vec2(100, 120), s);
  });
  float y = 160;
  for (float zoom : {0.92f, 0.6f, 0.5f}) {
    auto* n = tree.root()->make_child<DrawFn>([](Canvas& c) {
      TextStyle s;
      s.font_size = 24;
      s.color = Color(1.0f, 0.85f, 0.0f);
      c.draw_string("下一个 最后1人 Round 3", Vec2(0, 0), s);
    });
    n->set_position(Vec2(100, y));
    n->set_scale(Vec2(zoom, zoom));
    y += 30 * zoom + 4;
  }
}

// Two frames (the second draws zoomed text at its size), read before it is shown.
std::shared_ptr<Texture> draw_twice(SceneTree& tree, RenderTarget& target) {
  draw_frame(tree, target);
  target.end_frame();
  draw_frame(tree, target);
  std::shared_ptr<Texture> px = target.read_pixels();
  target.end_frame();
  return px;
}

// A hidden window on SDL's offscreen video driver and its OpenGL target; the
// reason there is none, for a skip, otherwise.
class GlWindow {
 public:
  GlWindow() {
#if defined(ARENA_UNDER_ASAN)
    skip_ = "Mesa's GL and EGL are not built for the sanitizer (their own allocations read as leaks)";
    return;
#endif
    // Over the tests' dummy driver, which has no OpenGL; put back for the tests after this one.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      skip_ = std::string("no offscreen video: ") + SDL_GetError();
      return;
    }
    video_ = true;
    window_ = SDL_CreateWindow("gl", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
      skip_ = std::string("no OpenGL window: ") + SDL_GetError();
      return;
    }
    target = RenderTarget::for_window(window_, false);
    SDL_RendererInfo info{};
    if (!target || target->surface() || SDL_GetRendererInfo(target->sdl(), &info) != 0 ||
        (info.flags & SDL_RENDERER_SOFTWARE)) {
      target.reset();
      skip_ = "no OpenGL renderer";
      return;
    }
    target->set_logical_size(Vec2(kW, kH));
  }
  ~GlWindow() {
    target.reset();
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;
  const std::string& skip() const { return skip_; }

  std::unique_ptr<RenderTarget> target;

 private:
  std::string skip_;
  bool video_ = false;
  SDL_Window* window_ = nullptr;
};

// The largest block SDL asks for while one is alive; SDL's own allocations
// still go to the functions it had, only the size is noted on the way.
class LargestSdlBlock {
 public:
  LargestSdlBlock() {
    SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
    active_ = this;
    SDL_SetMemoryFunctions(
        [](size_t n) { return note(n), active_->malloc_(n); },
        [](size_t count, size_t n) { return note(count * n), active_->calloc_(count, n); },
        [](void* p, size_t n) { return note(n), active_->realloc_(p, n); }, [](void* p) { active_->free_(p); });
  }
  ~LargestSdlBlock() {
    SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_);
    active_ = nullptr;
  }
  LargestSdlBlock(const LargestSdlBlock&) = delete;
  LargestSdlBlock& operator=(const LargestSdlBlock&) = delete;
  size_t bytes() const { return largest_; }

 private:
  static void note(size_t n) { active_->largest_ = std::max(active_->largest_, n); }
  static inline LargestSdlBlock* active_ = nullptr;
  SDL_malloc_func malloc_ = nullptr;
  SDL_calloc_func calloc_ = nullptr;
  SDL_realloc_func realloc_ = nullptr;
  SDL_free_func free_ = nullptr;
  size_t largest_ = 0;
};

}  // namespace

TEST(OpenGlPath, DrawsTheSceneTheSoftwareTargetDraws) {
  std::shared_ptr<Texture> gl_px, soft_px;
  {
    GlWindow window;
    if (!window.skip().empty()) GTEST_SKIP() << window.skip();
    RenderTarget* gl = window.target.get();
    auto img = gradient_image();
    SceneTree gl_tree;
    HeadlessDriver gl_driver{gl_tree};
    build_scene(gl_tree, img);
    gl_px = draw_twice(gl_tree, *gl);

    auto soft = RenderTarget::offscreen(kW, kH, 1);
    soft->set_logical_size(Vec2(kW, kH));
    SceneTree soft_tree;
    HeadlessDriver soft_driver{soft_tree};
    build_scene(soft_tree, img);
    soft_px = draw_twice(soft_tree, *soft);
    if (const char* dir = std::getenv("ARENA_TEST_PNG_DIR")) soft->save_png(std::string(dir) + "/gl_path_soft.png");
  }

  ASSERT_EQ(gl_px->get_width(), soft_px->get_width());
  ASSERT_EQ(gl_px->get_height(), soft_px->get_height());
  if (const char* dir = std::getenv("ARENA_TEST_PNG_DIR")) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(gl_px->data().data()), kW, kH, 32,
                                                        kW * 4, SDL_PIXELFORMAT_RGBA32);
    if (s) {
      SDL_SaveBMP(s, (std::string(dir) + "/gl_path_gl.bmp").c_str());
      SDL_FreeSurface(s);
    }
  }
  int close = 0, far = 0, worst = 0;
  const int total = kW * kH;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Color a = gl_px->get_pixel(x, y), b = soft_px->get_pixel(x, y);
      const int d = static_cast<int>(std::lround(
          255.0f * std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)})));
      worst = std::max(worst, d);
      if (d <= 3) ++close;
      if (d > 48) ++far;
    }
  // The image drawn twice its size is filtered by the GL (linear) and not in software (nearest), so
  // its rim differs; the rest within a few steps.
  EXPECT_GE(close, total * 99 / 100) << "pixels within 3 of 255: " << close << " of " << total;
  EXPECT_LE(far, total / 200) << "pixels off by more than 48: " << far << ", worst " << worst;
  // The text, upright and zoomed, drawn pixel for pixel by both: within a few steps everywhere.
  int text_worst = 0, text_off = 0;
  for (int y = 112; y < kH; ++y)
    for (int x = 96; x < kW; ++x) {
      const Color a = gl_px->get_pixel(x, y), b = soft_px->get_pixel(x, y);
      const int d = static_cast<int>(std::lround(
          255.0f * std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)})));
      text_worst = std::max(text_worst, d);
      if (d > 3) ++text_off;
    }
  EXPECT_LE(text_worst, 8) << "text pixels off by more than 3: " << text_off;
}

// A battle frame hands the renderer far more geometry than a menu frame. The
// renderer queues a frame's geometry in one buffer that keeps the largest size
// it ever grew to, so a busy frame must reach it in batches.
TEST(OpenGlPath, ABusyFrameReachesTheRendererInBatches) {
  GlWindow window;
  if (!window.skip().empty()) GTEST_SKIP() << window.skip();
  SceneTree tree;
  HeadlessDriver driver{tree};
  tree.root()->make_child<DrawFn>([](Canvas& c) {
    for (int i = 0; i < 6000; ++i)  // some fifty thousand soft-edged triangles
      c.draw_circle(Vec2(static_cast<float>(i % kW), static_cast<float>(i / kW % kH)), 12.0f,
                    Color(1.0f, 0.5f, 0.2f, 0.6f), true, 1.0f, true);
  });
  LargestSdlBlock largest;
  draw_frame(tree, *window.target);
  window.target->end_frame();
  EXPECT_LT(largest.bytes(), std::size_t{1} << 20);
}
