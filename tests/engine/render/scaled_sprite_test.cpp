// Images drawn smaller or larger than their texels (a sprite's own scale, a
// camera zoom, a resized window) keep every row and column with ink: in a
// software target at one sample per pixel (as a window draws), each row and
// column that has ink in the drawn image has ink in the same image shrunk
// straight to the drawn size by averaging the texels each pixel covers, and
// the other way round. Fixtures with 1-texel lines show a dropped row at
// once; a real fighter image shows it on what the player sees.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/render_target.hpp"
#include "support/render_fixture.hpp"
#include "support/sanitizer.hpp"

using namespace engine;

namespace {

using Alpha = std::vector<std::vector<float>>;  // [y][x], 0..255

// 1-texel lines across the image, with gaps of `gap` to `gap` + 3 texels
// between them (1 to 4: as a fighter's outline and its thin details are).
std::shared_ptr<Texture> row_lines(int w, int h, int gap = 1) {
  auto t = Texture::create(w, h);
  for (int y = 0, i = 0; y < h; y += gap + i % 4 + 1, ++i)
    for (int x = 0; x < w; ++x) t->set_pixel(x, y, Color::white());
  return t;
}

// The same lines standing up.
std::shared_ptr<Texture> column_lines(int w, int h, int gap = 1) {
  auto rows = row_lines(h, w, gap);
  auto t = Texture::create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t->set_pixel(x, y, rows->get_pixel(y, x));
  return t;
}

// A checkerboard of 1-texel squares whose last row and column are its edge.
std::shared_ptr<Texture> checker(int w, int h) {
  auto t = Texture::create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x + y) % 2 == 0) t->set_pixel(x, y, Color::white());
  return t;
}

// `texture`'s alpha shrunk or grown to `w` x `h` pixels, each the average over
// the part of the image its square covers (read mirrored when flipped).
Alpha box_scaled(const Texture& texture, int w, int h, bool flip) {
  const int tw = texture.get_width(), th = texture.get_height();
  const double sx = static_cast<double>(tw) / w, sy = static_cast<double>(th) / h;
  Alpha out(static_cast<size_t>(h), std::vector<float>(static_cast<size_t>(w)));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double x0 = x * sx, x1 = x0 + sx, y0 = y * sy, y1 = y0 + sy;
      double sum = 0;
      for (int ty = static_cast<int>(y0); ty < std::min<double>(th, std::ceil(y1)); ++ty)
        for (int tx = static_cast<int>(x0); tx < std::min<double>(tw, std::ceil(x1)); ++tx) {
          const double cover = (std::min<double>(tx + 1, x1) - std::max<double>(tx, x0)) *
                               (std::min<double>(ty + 1, y1) - std::max<double>(ty, y0));
          sum += cover * texture.get_pixel(flip ? tw - 1 - tx : tx, ty).a;
        }
      out[static_cast<size_t>(y)][static_cast<size_t>(x)] = static_cast<float>(255.0 * sum / (sx * sy));
    }
  return out;
}

struct Drawn {
  Alpha first, again;  // the first frame (sampled on the way) and a later one (from the sized copy)
  int left = 0, top = 0, width = 0, height = 0;  // the pixels the image covers
};

// `texture` drawn at `scale` of its size by a node zoomed by `zoom`, into
// `target` (its logical size 1280 x 720), tinted black over white: what the
// image covers is read back as its darkness. `larger_first` draws it twice its
// size for a frame before (a portrait shown large, then the fighter in the arena).
Drawn draw_scaled(RenderTarget& target, const std::shared_ptr<Texture>& texture, float scale, float zoom, bool flip,
                  bool larger_first = false) {
  SceneTree tree;
  HeadlessDriver driver{tree};
  target.set_logical_size(Vec2(1280, 720));
  const Vec2 size = texture->get_size() * scale;
  tree.root()->make_child<DrawFn>([](Canvas& c) { c.draw_rect(Rect2(0, 0, 1280, 720), Color::white()); });
  auto* node = tree.root()->make_child<DrawFn>(
      [=](Canvas& c) { c.draw_texture_rect(*texture, Rect2(Vec2(0, 0), size), Color::black(), flip); });
  const Vec2 at{13.3f, 17.6f};
  node->set_position(at);
  if (larger_first) {
    node->set_scale(Vec2(2.0f, 2.0f) / scale);
    draw_frame(tree, target);
    target.end_frame();
  }
  node->set_scale(Vec2(zoom, zoom));
  // The pixels whose centres the image covers.
  const Transform2D frame = target.logical_to_output();
  const Vec2 from = frame.xform(at), to = frame.xform(at + size * zoom);
  Drawn d;
  d.left = static_cast<int>(std::ceil(from.x - 0.5f));
  d.top = static_cast<int>(std::ceil(from.y - 0.5f));
  d.width = static_cast<int>(std::ceil(to.x - 0.5f)) - d.left;
  d.height = static_cast<int>(std::ceil(to.y - 0.5f)) - d.top;
  auto read = [&] {
    draw_frame(tree, target);
    std::shared_ptr<Texture> px = target.read_pixels();
    target.end_frame();
    Alpha a(static_cast<size_t>(d.height), std::vector<float>(static_cast<size_t>(d.width)));
    for (int y = 0; y < d.height; ++y)
      for (int x = 0; x < d.width; ++x)
        a[static_cast<size_t>(y)][static_cast<size_t>(x)] = (1.0f - px->get_pixel(d.left + x, d.top + y).r) * 255.0f;
    return a;
  };
  d.first = read();
  read();
  d.again = read();
  if (const char* dir = std::getenv("ARENA_TEST_PNG_DIR"); dir && target.surface()) {
    std::filesystem::create_directories(dir);
    const std::string name = "scaled_" + std::to_string(texture->id()) + "_" + std::to_string(std::lround(zoom * 100)) +
                             "_" + std::to_string(std::lround(target.output_size().x)) + ".png";
    target.save_png((std::filesystem::path(dir) / name).string());
  }
  if (target.surface()) {
    EXPECT_GT(target.sized_images().size(), 0u) << "the later frame draws from a sized copy";
  }
  return d;
}

// Rows (or columns) whose most inked pixel passes `threshold`.
std::set<int> inked(const Alpha& a, bool columns, float threshold) {
  std::set<int> out;
  for (size_t y = 0; y < a.size(); ++y)
    for (size_t x = 0; x < a[y].size(); ++x)
      if (a[y][x] > threshold) out.insert(static_cast<int>(columns ? x : y));
  return out;
}

// Every row and column with ink in one has ink in the other. Ink is a tenth of
// full alpha; the other side may show it down to half that, so a pixel the
// two round apart on the threshold does not count as lost. Along a side drawn
// larger than its texels, averaging smears a line over the pixels next to it
// while no texel is lost: there the texel rows under the drawn ink rows'
// centres are the texture's inked rows, none missing and none added.
// `slack` lets ink stand that many pixels off (a linear filter puts a line
// across the pixels nearest its centre, not those whose squares cover it).
void expect_same_ink(const Alpha& drawn, const Alpha& straight, const Texture& texture, bool flip, int slack,
                     const std::string& what) {
  constexpr float kInk = 25.5f;
  for (bool columns : {false, true}) {
    const char* axis = columns ? " column " : " row ";
    const int pixels = static_cast<int>(columns ? drawn[0].size() : drawn.size());
    const int texels = columns ? texture.get_width() : texture.get_height();
    std::set<int> drawn_ink = inked(drawn, columns, kInk), drawn_faint = inked(drawn, columns, kInk / 2);
    std::set<int> straight_ink = inked(straight, columns, kInk), straight_faint = inked(straight, columns, kInk / 2);
    if (pixels >= texels) {
      Alpha own(static_cast<size_t>(texture.get_height()), std::vector<float>(static_cast<size_t>(texture.get_width())));
      for (int y = 0; y < texture.get_height(); ++y)
        for (int x = 0; x < texture.get_width(); ++x)
          own[static_cast<size_t>(y)][static_cast<size_t>(x)] =
              texture.get_pixel(flip ? texture.get_width() - 1 - x : x, y).a * 255.0f;
      auto under = [&](const std::set<int>& rows) {
        std::set<int> out;
        for (int i : rows) out.insert(static_cast<int>((i + 0.5) * texels / pixels));
        return out;
      };
      drawn_ink = under(drawn_ink);
      drawn_faint = under(drawn_faint);
      straight_ink = inked(own, columns, kInk);
      straight_faint = inked(own, columns, kInk / 2);
    }
    ASSERT_FALSE(straight_ink.empty()) << what;
    auto near = [slack](const std::set<int>& set, int i) {
      auto it = set.lower_bound(i - slack);
      return it != set.end() && *it <= i + slack;
    };
    int lost = 0, extra = 0;
    for (int i : straight_ink)
      if (!near(drawn_faint, i) && lost++ < 3) ADD_FAILURE() << what << ":" << axis << i << " lost its ink";
    for (int i : drawn_ink)
      if (!near(straight_faint, i) && extra++ < 3) ADD_FAILURE() << what << ":" << axis << i << " has ink it should not";
  }
}

void expect_keeps_ink_in(RenderTarget& target, const char* name, const std::shared_ptr<Texture>& texture, float scale,
                         float zoom, bool flip, bool larger_first = false, int slack = 0) {
  const Drawn d = draw_scaled(target, texture, scale, zoom, flip, larger_first);
  const Vec2 out = target.output_size();
  const std::string what = std::string(name) + " at " + std::to_string(scale) + ", zoom " + std::to_string(zoom) +
                           (flip ? ", flipped" : "") + (larger_first ? ", drawn larger first" : "") + ", window " +
                           std::to_string(static_cast<int>(out.x)) + "x" + std::to_string(static_cast<int>(out.y)) +
                           " (" + std::to_string(d.width) + "x" + std::to_string(d.height) + " pixels)";
  const Alpha straight = box_scaled(*texture, d.width, d.height, flip);
  expect_same_ink(d.first, straight, *texture, flip, slack, what + ", first frame");
  expect_same_ink(d.again, straight, *texture, flip, slack, what + ", later frame");
}

// In a software target of that many pixels, at one sample per pixel as a window draws.
void expect_keeps_ink(const char* name, const std::shared_ptr<Texture>& texture, float scale, float zoom,
                      bool flip = false, int out_w = 1280, int out_h = 720) {
  auto target = RenderTarget::offscreen(out_w, out_h, 1);
  expect_keeps_ink_in(*target, name, texture, scale, zoom, flip);
}

}  // namespace

// The wheel's camera (0.92), the team arena's (0.6), a half and a quarter
// zoom, and zooms in, on fixtures drawn at their size and at a fighter's half.
TEST(ScaledSprite, KeepsEveryRowAndColumnUnderTheArenaZooms) {
  const struct {
    const char* name;
    std::shared_ptr<Texture> texture;
  } fixtures[] = {{"row lines", row_lines(40, 97)}, {"column lines", column_lines(97, 40)},
                  {"checker", checker(61, 61)}};
  for (const auto& f : fixtures)
    for (float scale : {1.0f, 0.5f})
      for (float zoom : {0.92f, 0.6f, 0.5f, 0.25f, 0.33f, 0.7f, 0.97f, 1.1f, 1.6f, 2.0f})
        expect_keeps_ink(f.name, f.texture, scale, zoom, f.texture->get_width() % 2 == 1);
}

// A resized window scales the whole frame: smaller and larger than the layout.
TEST(ScaledSprite, KeepsEveryRowAndColumnInAResizedWindow) {
  for (auto [w, h] : {std::pair{640, 360}, std::pair{960, 540}, std::pair{1753, 986}, std::pair{2560, 1440}})
    for (float zoom : {1.0f, 0.92f, 0.6f}) {
      expect_keeps_ink("row lines", row_lines(40, 97), 0.5f, zoom, false, w, h);
      expect_keeps_ink("column lines", column_lines(97, 40), 0.5f, zoom, true, w, h);
    }
}

// A fighter's frames as a battle draws them: half their size, under each camera.
TEST(ScaledSprite, AFighterKeepsItsOutlineUnderTheArenaZooms) {
  for (const char* path : {"assets/actors/tiger/idle_0", "assets/actors/brolo/idle_0"}) {
    std::shared_ptr<Texture> fighter = load_texture(path);
    ASSERT_TRUE(fighter) << path;
    for (float zoom : {1.0f, 0.92f, 0.6f, 0.5f, 0.25f, 1.6f}) expect_keeps_ink(path, fighter, 0.5f, zoom, zoom == 0.6f);
  }
}

// At its own size, or a whole number of times larger, an upright image shows
// its texels unchanged: a filter that only shrinking needs must not soften
// what was sharp.
TEST(ScaledSprite, AtItsSizeOrLargerEveryPixelIsATexel) {
  auto tex = Texture::create(23, 17);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 23; ++x) tex->set_pixel(x, y, Color((x * 7 % 10) / 10.0f, (y * 3 % 10) / 10.0f, 0.5f, 1.0f));
  for (int times : {1, 2, 3}) {
    ClearColorScope clear;
    set_clear_color(Color::black());
    SceneTree tree;
    HeadlessDriver driver{tree};
    auto target = RenderTarget::offscreen(100, 80, 1);
    tree.root()->make_child<DrawFn>([&](Canvas& c) {
      c.draw_texture_rect(*tex, Rect2(Vec2(5.3f, 4.6f), tex->get_size() * static_cast<float>(times)));
    });
    for (int frame = 0; frame < 3; ++frame) {
      draw_frame(tree, *target);
      std::shared_ptr<Texture> px = target->read_pixels();
      target->end_frame();
      int off = 0;
      for (int y = 0; y < 17 * times; ++y)
        for (int x = 0; x < 23 * times; ++x) {
          const Color want = tex->get_pixel(x / times, y / times), got = px->get_pixel(5 + x, 5 + y);
          off += std::lround(want.r * 255) != std::lround(got.r * 255) ||
                 std::lround(want.g * 255) != std::lround(got.g * 255) ||
                 std::lround(want.b * 255) != std::lround(got.b * 255);
        }
      EXPECT_EQ(off, 0) << times << " times its size, frame " << frame;
    }
  }
}

// The same through a window's OpenGL renderer (SDL's offscreen video driver,
// through EGL: Mesa's software GL where there is no graphics device), whose
// copies of images drawn small are uploaded halved and filtered linearly by
// the GL; also when the image was drawn larger first and a finer copy made
// then. The linear filter may put a line one pixel off where averaging puts
// it, so lines stand apart here by more than that (6 to 9 texels) and may
// show a pixel off: a line lost leaves its pixels and their neighbours blank.
TEST(ScaledSprite, KeepsEveryRowAndColumnOnTheOpenGlPath) {
#if defined(ARENA_UNDER_ASAN)
  GTEST_SKIP() << "Mesa's GL and EGL are not built for the sanitizer (their own allocations read as leaks)";
#endif
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  struct ResetHint {
    ~ResetHint() { SDL_ResetHint(SDL_HINT_VIDEODRIVER); }
  } reset_hint;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("gl", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    GTEST_SKIP() << "no OpenGL window: " << SDL_GetError();
  }
  bool has_gl = false;
  {
    auto gl = RenderTarget::for_window(window, false);
    ASSERT_TRUE(gl);
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(gl->sdl(), &info), 0);
    has_gl = !gl->surface() && !(info.flags & SDL_RENDERER_SOFTWARE);
    if (has_gl) {
      for (bool larger_first : {false, true})
        for (float zoom : {0.92f, 0.6f, 0.5f, 0.25f, 1.0f, 1.6f}) {
          // Fresh images each time: a window keeps its copies by image.
          expect_keeps_ink_in(*gl, "row lines", row_lines(40, 197, 6), 0.5f, zoom, false, larger_first, 1);
          expect_keeps_ink_in(*gl, "column lines", column_lines(197, 40, 6), 0.5f, zoom, true, larger_first, 1);
        }
      std::shared_ptr<Texture> fighter = load_texture("assets/actors/tiger/idle_0");
      ASSERT_TRUE(fighter);
      for (float zoom : {1.0f, 0.6f, 0.25f}) expect_keeps_ink_in(*gl, "tiger", fighter, 0.5f, zoom, false, true, 1);
    }
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (!has_gl) GTEST_SKIP() << "no OpenGL renderer";
}
