#include "engine/render/software_pixels.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/render/canvas.hpp"
#include "engine/render/sprite2d.hpp"
#include "engine/render/view.hpp"
#include "support/render_fixture.hpp"

using namespace engine;

namespace {

std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}
std::uint32_t channel(std::uint32_t px, int shift) { return (px >> shift) & 0xff; }

// Source over in floats: the premultiplied source scaled by the tint, then the rest of the destination.
std::uint32_t reference_over(std::uint32_t d, std::uint32_t s, soft::Tint t) {
  const float ka = t.a / 255.0f;
  const float k[4] = {t.b / 255.0f * ka, t.g / 255.0f * ka, t.r / 255.0f * ka, ka};
  const float sa = channel(s, 24) * ka / 255.0f;
  std::uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    const int shift = c * 8;
    const float v = channel(s, shift) * k[c] + channel(d, shift) * (1.0f - sa);
    out |= static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 255.0f))) << shift;
  }
  return out;
}

void expect_close(std::uint32_t got, std::uint32_t want, const std::string& what) {
  for (int shift = 0; shift < 32; shift += 8)
    EXPECT_NEAR(static_cast<int>(channel(got, shift)), static_cast<int>(channel(want, shift)), 2)
        << what << " channel at bit " << shift;
}

}  // namespace

// Spans of odd lengths run through both the four-pixel steps and the tail,
// so every lane and every tint channel is checked against the plain formula.
TEST(SoftwarePixels, BlendAndFillSpansMatchSourceOver) {
  const std::vector<std::uint32_t> src = {
      0,
      soft::premultiply(255, 0, 0, 255),
      soft::premultiply(0, 255, 0, 128),
      soft::premultiply(0, 0, 255, 64),
      soft::premultiply(200, 100, 50, 255),
      0,
      soft::premultiply(10, 220, 130, 1),
      soft::premultiply(255, 255, 255, 254),
      soft::premultiply(90, 30, 240, 200),
      soft::premultiply(255, 128, 0, 255),
      0,
      soft::premultiply(40, 40, 40, 100),
      soft::premultiply(250, 5, 120, 30),
  };
  std::vector<std::uint32_t> dst0;
  for (size_t i = 0; i < src.size(); ++i)
    dst0.push_back(argb(255, static_cast<std::uint32_t>(i * 19 % 256), static_cast<std::uint32_t>(i * 73 % 256),
                        static_cast<std::uint32_t>(255 - i * 11)));
  struct Case {
    const char* name;
    soft::Tint tint;
  };
  const Case cases[] = {{"plain", {}},
                        {"translucent", {255, 255, 255, 204}},
                        {"coloured", {40, 200, 120, 255}},
                        {"coloured and translucent", {230, 60, 10, 90}}};
  for (const Case& c : cases) {
    std::vector<std::uint32_t> dst = dst0;
    soft::blend_span(dst.data(), src.data(), static_cast<int>(src.size()), c.tint);
    for (size_t i = 0; i < src.size(); ++i)
      expect_close(dst[i], reference_over(dst0[i], src[i], c.tint), std::string(c.name) + " pixel " + std::to_string(i));
  }
  for (std::uint32_t colour : {soft::premultiply(255, 0, 0, 255), soft::premultiply(30, 160, 250, 77)}) {
    std::vector<std::uint32_t> dst = dst0;
    soft::fill_span(dst.data(), static_cast<int>(dst.size()), colour);
    for (size_t i = 0; i < dst.size(); ++i)
      expect_close(dst[i], reference_over(dst0[i], colour, {}), "fill pixel " + std::to_string(i));
  }
}

TEST(SoftwarePixels, SizedCopyIsMadeOnTheSecondAskAndBounded) {
  // 8x4: a clear column at each side, then a gradient.
  auto tex = Texture::create(8, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 1; x < 7; ++x) tex->set_pixel(x, y, Color(x / 8.0f, y / 4.0f, 0.5f, 1.0f));
  const soft::SizedKey half{tex->id(), tex->version(), 4, 2, 0, 0, 8, 4};

  soft::SizedImageCache cache(64 * 1024);
  EXPECT_EQ(cache.get(*tex, half), nullptr) << "a size seen once may be a passing one";
  const soft::SizedImage* img = cache.get(*tex, half);
  ASSERT_NE(img, nullptr);
  ASSERT_EQ(img->width, 4);
  ASSERT_EQ(img->height, 2);
  // Shrunk, each pixel holds the average of the 2x2 texels its square covers,
  // premultiplied; only wholly clear ends leave the row's span.
  auto channel = [&](int x, int y, int shift) {
    const Color c = tex->get_pixel(x, y);
    return (soft::premultiply(c.r8(), c.g8(), c.b8(), c.a8()) >> shift) & 0xffu;
  };
  std::uint32_t average = 0;
  for (int shift : {24, 16, 8, 0})
    average |= ((channel(2, 0, shift) + channel(3, 0, shift) + channel(2, 1, shift) + channel(3, 1, shift) + 2) / 4)
               << shift;
  EXPECT_EQ(img->pixels[1], average);
  EXPECT_EQ(img->pixels[0] >> 24, 128u) << "half of the first pixel's square is the clear column";
  EXPECT_EQ(img->row_begin[0], 0);
  EXPECT_EQ(img->row_end[0], 4);
  // Grown, each pixel holds the texel under its centre.
  const soft::SizedKey twice{tex->id(), tex->version(), 16, 8, 0, 0, 8, 4};
  cache.get(*tex, twice);
  const soft::SizedImage* grown = cache.get(*tex, twice);
  ASSERT_NE(grown, nullptr);
  for (int x = 0; x < 16; ++x) {
    const Color c = tex->get_pixel(x / 2, 1);
    EXPECT_EQ(grown->pixels[16 * 3 + x], soft::premultiply(c.r8(), c.g8(), c.b8(), c.a8())) << x;
  }
  EXPECT_EQ(grown->row_begin[0], 2);
  EXPECT_EQ(grown->row_end[0], 14);

  // A flipped region swaps the ends; the silhouette is white with the texture's alpha.
  soft::SizedKey flipped = half;
  std::swap(flipped.u0, flipped.u1);
  flipped.silhouette = true;
  cache.get(*tex, flipped);
  const soft::SizedImage* sil = cache.get(*tex, flipped);
  ASSERT_NE(sil, nullptr);
  EXPECT_EQ(sil->pixels[0], soft::premultiply(255, 255, 255, 128));  // texels 7 (clear) and 6
  EXPECT_EQ(sil->pixels[1], soft::premultiply(255, 255, 255, 255));

  // A write to the texture asks for a new copy.
  tex->set_pixel(0, 0, Color::white());
  soft::SizedKey edited = half;
  edited.version = tex->version();
  EXPECT_EQ(cache.get(*tex, edited), nullptr);

  // Copies unused for the time to live go; the budget keeps the latest.
  for (int i = 0; i < 5; ++i) cache.end_frame(3);
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);
  auto big = Texture::create(64, 64, Color::white());
  soft::SizedImageCache small(64 * 1024);  // a 64x64 copy takes 16 kB and a bit
  auto key_of = [&](int side) { return soft::SizedKey{big->id(), big->version(), side, side, 0, 0, 64, 64}; };
  for (int side : {63, 62, 61, 60, 59}) {
    small.get(*big, key_of(side));
    EXPECT_NE(small.get(*big, key_of(side)), nullptr) << side;
    EXPECT_LE(small.bytes(), 64u * 1024);
  }
  EXPECT_EQ(small.size(), 4u);
  EXPECT_EQ(small.get(*big, key_of(63)), nullptr) << "the least recently used went first";
  EXPECT_NE(small.get(*big, key_of(61)), nullptr);
}

// The cache's budget bounds what it holds at every moment: room is made before
// a copy is, and a copy too large to keep is never made.
TEST(SoftwarePixels, SizedCopiesNeverStandOverTheBudget) {
  auto tex = Texture::create(64, 64, Color::white());
  constexpr size_t budget = 64 * 1024;
  soft::SizedImageCache cache(budget);
  auto key_of = [&](int side) { return soft::SizedKey{tex->id(), tex->version(), side, side, 0, 0, 64, 64}; };
  // Each copy takes about a quarter of the budget: the fifth makes the first go.
  for (int side : {63, 62, 61, 60, 59, 58}) {
    cache.get(*tex, key_of(side));
    EXPECT_NE(cache.get(*tex, key_of(side)), nullptr) << side;
    cache.end_frame();
  }
  // Over a quarter of the budget: drawn straight from the texture, every time.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(cache.get(*tex, key_of(64)), nullptr);
    cache.end_frame();
  }
  EXPECT_LE(cache.bytes(), budget);
  EXPECT_LE(cache.peak_bytes(), budget);
  EXPECT_GT(cache.peak_bytes(), budget / 2);
}

// A picture over the whole window: an animation showing each of its pictures
// for two frames gets no copies (they held the whole budget and pushed every
// sprite's out), one that stays gets its copy after a few frames, and that
// copy goes soon after it stops being drawn, while a sprite's stays.
TEST(SoftwarePixels, WindowSizedCopiesOnlyForPicturesThatStay) {
  auto window_key = [](const Texture& t) {
    return soft::SizedKey{t.id(), t.version(), 1280, 720, 0, 0, static_cast<float>(t.get_width()),
                          static_cast<float>(t.get_height())};
  };
  ASSERT_GE(soft::SizedImage::bytes_for(1280, 720), soft::SizedImageCache::kLargeCopyBytes);
  soft::SizedImageCache cache;
  auto sprite = Texture::create(32, 32, Color::white());
  const soft::SizedKey sprite_key{sprite->id(), sprite->version(), 16, 16, 0, 0, 32, 32};
  cache.get(*sprite, sprite_key);
  ASSERT_NE(cache.get(*sprite, sprite_key), nullptr);

  std::vector<std::shared_ptr<Texture>> animation;
  for (int i = 0; i < 14; ++i) animation.push_back(Texture::create(48, 27, Color(i / 14.0f, 0.5f, 0.2f, 1.0f)));
  for (const auto& picture : animation)
    for (int frame = 0; frame < 2; ++frame) {
      EXPECT_EQ(cache.get(*picture, window_key(*picture)), nullptr) << "picture shown for two frames";
      EXPECT_NE(cache.get(*sprite, sprite_key), nullptr);
      cache.end_frame();
    }
  EXPECT_LT(cache.peak_bytes(), soft::SizedImageCache::kLargeCopyBytes);

  auto still = Texture::create(48, 27, Color::white());
  for (int frame = 1; frame <= 6; ++frame) {
    const soft::SizedImage* copy = cache.get(*still, window_key(*still));
    EXPECT_EQ(copy != nullptr, frame >= soft::SizedImageCache::kLargeCopyFrames) << "frame " << frame;
    cache.end_frame();
  }
  ASSERT_EQ(cache.size(), 2u);
  for (std::uint64_t frame = 0; frame <= soft::SizedImageCache::kLargeCopyTtlFrames; ++frame) cache.end_frame();
  EXPECT_EQ(cache.size(), 1u) << "the window-sized copy went once not drawn";
  EXPECT_NE(cache.get(*sprite, sprite_key), nullptr) << "the sprite's copy stays for the usual while";
  EXPECT_LT(cache.bytes(), soft::SizedImageCache::kLargeCopyBytes);
}

// A sprite drawn again at the same size comes from its sized copy: the frame
// must equal the first one, drawn before the copy was made, whether upright,
// between pixels, flipped, tinted, flashing or turned.
TEST(SoftwarePixels, SpritesDrawTheSameFromTheirSizedCopy) {
  // 40x40, every texel unlike its neighbours (so any texel sampled apart shows), a clear border.
  auto tex = Texture::create(40, 40);
  for (int y = 4; y < 36; ++y)
    for (int x = 4; x < 36; ++x)
      tex->set_pixel(x, y, Color((x * 7 % 10) / 10.0f, (y * 3 % 10) / 10.0f, ((x + y) % 3) / 2.0f, 1.0f));
  struct Case {
    const char* name;
    bool flip;
    float flash;
    Color tint;
    float rotation;
    Vec2 at{30, 30};
  };
  const Case cases[] = {
      {"upright", false, 0.0f, Color::white(), 0.0f},
      {"between pixels", false, 0.0f, Color::white(), 0.0f, Vec2{30.3f, 29.6f}},
      {"flipped", true, 0.0f, Color::white(), 0.0f},
      {"tinted and translucent", false, 0.0f, Color(0.5f, 1.0f, 0.8f, 0.7f), 0.0f},
      {"flashing", false, 0.6f, Color::white(), 0.0f},
      {"turned", false, 0.0f, Color::white(), 0.6f},
      {"turned between pixels", false, 0.3f, Color::white(), 2.0f, Vec2{29.7f, 30.45f}},
  };
  for (const Case& c : cases) {
    RenderHarness h(60, 60);
    auto* s = h.root()->make_child<Sprite2D>();
    s->set_texture(tex);
    s->set_position(c.at);
    s->set_scale(Vec2{0.25f, 0.25f});  // 20 of the target's pixels (it draws twice as large)
    s->set_rotation(c.rotation);
    s->set_flip_h(c.flip);
    s->set_flash_intensity(c.flash);
    s->set_modulate(c.tint);
    h.draw();
    std::shared_ptr<Texture> first = h.frame_pixels;
    h.draw();
    h.draw();
    EXPECT_GT(h.target->sized_images().size(), 0u) << c.name;
    int differing = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) {
        Color a = first->get_pixel(x, y), b = h.px(x, y);
        if (std::abs(a.r - b.r) > 0.02f || std::abs(a.g - b.g) > 0.02f || std::abs(a.b - b.b) > 0.02f) ++differing;
      }
    EXPECT_EQ(differing, 0) << c.name;
    // The sprite is there at all: its top-left block shows at the quarter point.
    EXPECT_GT(h.px(30, 30).g + h.px(30, 30).r + h.px(30, 30).b, 0.1f) << c.name;
  }
}

// A large turned image walks many rows of its copy at once: at every angle, drawn
// larger or smaller than its texels and translucent as the menus' portraits are,
// each pixel must be the one the first frame (drawn before the copy existed, row by
// row) shows, exactly.
TEST(SoftwarePixels, TurnedImagesDrawTheSameFromTheirSizedCopyAtEveryAngle) {
  struct Case {
    int side;     // texels
    float scale;  // of the texture, in the target's half-size units
  };
  for (const Case c : {Case{48, 1.3f}, Case{160, 0.3f}}) {
    auto tex = Texture::create(c.side, c.side);
    for (int y = 2; y < c.side - 3; ++y)
      for (int x = 1; x < c.side - 2; ++x)
        tex->set_pixel(x, y, Color((x * 7 % 11) / 10.0f, (y * 5 % 9) / 8.0f, ((x * 3 + y) % 4) / 3.0f,
                                   (x + y) % 5 == 0 ? 0.5f : 1.0f));
    for (float angle : {0.004f, 0.21f, 0.7854f, 1.3f, 1.5708f, 2.2f, 3.1416f, 3.9f, 4.71f, 5.95f}) {
      RenderHarness h(110, 110);
      auto* s = h.root()->make_child<Sprite2D>();
      s->set_texture(tex);
      s->set_position({55.3f + angle * 0.1f, 54.8f - angle * 0.07f});
      s->set_scale({c.scale, c.scale});
      s->set_rotation(angle);
      s->set_modulate(Color(1.0f, 1.0f, 1.0f, 0.26f));
      h.draw();
      std::shared_ptr<Texture> first = h.frame_pixels;
      h.draw();
      ASSERT_GT(h.target->sized_images().size(), 0u);
      int differing = 0, inked = 0;
      for (int y = 0; y < 110; ++y)
        for (int x = 0; x < 110; ++x) {
          const Color a = first->get_pixel(x, y), b = h.px(x, y);
          differing += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
          inked += a.r + a.g + a.b > 0.0f;
        }
      EXPECT_EQ(differing, 0) << c.side << " texels at " << angle;
      EXPECT_GT(inked, 600) << c.side << " texels at " << angle;
    }
  }
}

// A soft-edged circle is full inside, half covered on its contour and clear a
// pixel out, and a translucent one blends every pixel once.
TEST(SoftwarePixels, SoftEdgedCircleFadesOverOnePixel) {
  for (float alpha : {1.0f, 0.5f}) {
    SceneTree tree;
    auto target = RenderTarget::offscreen(80, 80, 1);
    tree.root()->make_child<DrawFn>([alpha](Canvas& c) {
      c.draw_rect(Rect2(0, 0, 80, 80), Color::black());
      c.draw_circle(Vec2(40, 40), 20, Color(1, 1, 1, alpha), true, 1, true);
    });
    draw_frame(tree, *target);
    std::shared_ptr<Texture> px = target->read_pixels();
    const std::string what = "alpha " + std::to_string(alpha);
    EXPECT_NEAR(px->get_pixel(59, 40).r, alpha, 0.01f) << what;
    EXPECT_NEAR(px->get_pixel(60, 40).r, alpha * 0.5f, 0.02f) << what;  // on the contour
    EXPECT_NEAR(px->get_pixel(61, 40).r, 0.0f, 0.01f) << what;
    EXPECT_NEAR(px->get_pixel(40, 20).r, alpha * 0.5f, 0.02f) << what;
    for (int y = 22; y < 58; ++y)
      for (int x = 22; x < 58; ++x)
        if ((Vec2(x, y) - Vec2(40, 40)).length() < 18.0f) {
          ASSERT_NEAR(px->get_pixel(x, y).r, alpha, 0.01f) << what << " at " << x << "," << y;
        }
  }
}

// A soft-edged line is full up to half a pixel inside its edge and fades to
// nothing half a pixel outside it, wherever it runs: straight, round-capped,
// thin, around a ring, and through a sharp turn, where its pieces meet and a
// translucent line must still be blended once.
TEST(SoftwarePixels, SoftLinesFadeOverOnePixelByDistance) {
  struct Case {
    const char* name;
    std::vector<Vec2> points;
    bool closed;
    float width, alpha;
  };
  std::vector<Vec2> ring;
  for (int i = 0; i < 64; ++i) ring.push_back(Vec2(40, 40) + Vec2::from_angle(static_cast<float>(TAU * i / 64)) * 25.0f);
  const Case cases[] = {
      {"slanted", {{10, 20}, {70, 57}}, false, 6.0f, 1.0f},
      {"translucent", {{12, 64}, {66, 14}}, false, 3.5f, 0.5f},
      {"hairline", {{8, 30}, {72, 41}}, false, 0.5f, 1.0f},
      {"sharp turn", {{10, 70}, {40, 10}, {20, 72}}, false, 5.0f, 0.5f},
      {"ring", ring, true, 4.0f, 0.8f},
  };
  for (const Case& k : cases) {
    SceneTree tree;
    auto target = RenderTarget::offscreen(80, 80, 1);
    tree.root()->make_child<DrawFn>([&k](Canvas& c) {
      c.draw_rect(Rect2(0, 0, 80, 80), Color::black());
      if (k.closed) {
        c.draw_ring(Vec2(40, 40), 25.0f, Color(1, 1, 1, k.alpha), k.width, true, 64);
      } else {
        c.draw_polyline(k.points, Color(1, 1, 1, k.alpha), k.width, true, true);
      }
    });
    draw_frame(tree, *target);
    std::shared_ptr<Texture> px = target->read_pixels();
    const float outer = k.width < 1.0f ? 1.0f : k.width * 0.5f + 0.5f;
    const float peak = k.alpha * std::min(k.width, 1.0f);
    const size_t segs = k.closed ? k.points.size() : k.points.size() - 1;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 80; ++x) {
        const Vec2 q(static_cast<float>(x), static_cast<float>(y));
        float d = 1e9f;
        for (size_t s = 0; s < segs; ++s) {
          const Vec2 a = k.points[s], b = k.points[(s + 1) % k.points.size()];
          const float t = std::clamp((q - a).dot(b - a) / (b - a).length_squared(), 0.0f, 1.0f);
          d = std::min(d, (a + (b - a) * t - q).length());
        }
        const float want = peak * std::clamp(outer - d, 0.0f, 1.0f);
        ASSERT_NEAR(px->get_pixel(x, y).r, want, 0.02f) << k.name << " at " << x << "," << y;
      }
  }
}

// A software frame clears its content on the first draw, or leaves the clear
// to an opaque backdrop over all of it; whatever the first draw is, what it
// leaves uncovered shows the clear colour.
TEST(SoftwarePixels, BackdropStandsInForTheClearOnlyWhereItCoversEverything) {
  const Color clear(0.0f, 0.0f, 1.0f), red(1.0f, 0.0f, 0.0f);
  struct Case {
    const char* name;
    std::function<void(Canvas&)> draw;
    Color corner;  // what the top-left pixel shows
  };
  const std::vector<Case> cases = {
      {"nothing drawn", [](Canvas&) {}, clear},
      {"a backdrop", [&](Canvas& c) { c.draw_rect(Rect2(-5, -5, 50, 50), red); }, red},
      {"a part", [&](Canvas& c) { c.draw_rect(Rect2(10, 10, 20, 20), red); }, clear},
      {"a translucent backdrop", [&](Canvas& c) { c.draw_rect(Rect2(0, 0, 40, 40), red.with_alpha(0.5f)); },
       Color(0.5f, 0.0f, 0.5f)},
      {"a clipped backdrop",
       [&](Canvas& c) {
         c.push_clip_rect(Rect2(10, 10, 30, 30));
         c.draw_rect(Rect2(0, 0, 40, 40), red);
         c.pop_clip_rect();
       },
       clear},
      {"a circle first", [&](Canvas& c) { c.draw_circle(Vec2(20, 20), 5, red); }, clear},
  };
  const Color previous = get_clear_color();
  set_clear_color(clear);
  for (const Case& c : cases) {
    RenderHarness h(40, 40);
    // An earlier frame in another colour must not show through.
    auto* earlier = h.root()->make_child<DrawFn>([](Canvas& cv) { cv.draw_rect(Rect2(0, 0, 40, 40), Color(0, 1, 0)); });
    h.draw();
    earlier->detach_and_free();
    h.root()->make_child<DrawFn>(c.draw);
    h.draw();
    const Color got = h.px(0, 0);
    EXPECT_NEAR(got.r, c.corner.r, 0.02f) << c.name;
    EXPECT_NEAR(got.g, 0.0f, 0.02f) << c.name;
    EXPECT_NEAR(got.b, c.corner.b, 0.02f) << c.name;
  }
  set_clear_color(previous);
}

// The wide paths (AVX2, SSE2) give the one-pixel path's results exactly, for
// every kind of source group (clear, opaque, translucent and mixed) and for
// opaque and translucent fills.
TEST(SoftwarePixels, WideSpansMatchOnePixelAtATime) {
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + static_cast<int>(next() % 61);
    std::vector<std::uint32_t> src(static_cast<size_t>(n)), dst(static_cast<size_t>(n));
    const int kind = round % 4;
    for (int i = 0; i < n; ++i) {
      std::uint32_t a = next() & 0xff;
      if (kind == 0) a = (next() % 3 == 0) ? 0 : 255;
      if (kind == 1) a = 255;
      if (kind == 2 && next() % 2 == 0) a = 0;
      const std::uint32_t r = next() & 0xff, g = next() & 0xff, b = next() & 0xff;
      src[static_cast<size_t>(i)] = a == 0 ? 0u : soft::premultiply(r, g, b, a);
      dst[static_cast<size_t>(i)] = soft::premultiply(next() & 0xff, next() & 0xff, next() & 0xff, next() & 0xff);
    }
    const soft::Tint tint = round % 3 == 0 ? soft::Tint{}
                                           : soft::Tint{next() & 0xff, next() & 0xff, next() & 0xff, next() & 0xff};
    std::vector<std::uint32_t> wide = dst, one = dst;
    soft::blend_span(wide.data(), src.data(), n, tint);
    for (int i = 0; i < n; ++i) soft::blend_span(one.data() + i, src.data() + i, 1, tint);
    ASSERT_EQ(wide, one) << "blend, round " << round;
    // Opaque fills take their own wide path: every other round is one.
    const std::uint32_t fill_alpha = round % 2 == 0 ? 255u : next() & 0xff;
    const std::uint32_t colour = soft::premultiply(next() & 0xff, next() & 0xff, next() & 0xff, fill_alpha);
    // A guard pixel past the span shows a wide write running over its end.
    wide = dst;
    wide.push_back(0x12345678u);
    one = wide;
    soft::fill_span(wide.data(), n, colour);
    for (int i = 0; i < n; ++i) soft::fill_span(one.data() + i, 1, colour);
    ASSERT_EQ(wide, one) << "fill, round " << round;
  }
}

// A rectangle stack gives the pixels of its rectangles drawn one by one, over
// any background, whether its layers are opaque or translucent.
TEST(SoftwarePixels, RectangleStackMatchesRectanglesDrawnOneByOne) {
  std::uint32_t seed = 777;
  auto unit = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int round = 0; round < 20; ++round) {
    std::vector<Rect2> rects;
    std::vector<Color> colors;
    for (int i = 0; i < 2 + round % 7; ++i) {
      rects.emplace_back(unit() * 60.0f - 5.0f, unit() * 40.0f - 5.0f, unit() * 50.0f, unit() * 30.0f);
      const float a = round % 2 ? (unit() < 0.4f ? 1.0f : unit()) : 1.0f - unit() * 0.3f;
      colors.emplace_back(unit(), unit(), unit(), a);
    }
    const float scale = 0.5f + unit() * 1.5f;
    auto draw = [&](bool stacked) {
      RenderHarness h(96, 64);
      h.target = RenderTarget::offscreen(96, 64, 1);
      auto* n = h.root()->make_child<DrawFn>([&](Canvas& c) {
        c.draw_rect(Rect2(0, 0, 96, 64), Color(0.3f, 0.5f, 0.7f, 1.0f));
        c.draw_rect(Rect2(10, 5, 30, 50), Color(0.9f, 0.1f, 0.2f, 0.6f));
        if (stacked) {
          c.draw_rect_stack(rects, colors);
        } else {
          for (size_t i = 0; i < rects.size(); ++i) c.draw_rect(rects[i], colors[i]);
        }
      });
      n->set_position(Vec2(3.3f, 2.6f));
      n->set_scale(Vec2(scale, scale));
      h.draw();
      return h.frame_pixels->data();
    };
    ASSERT_EQ(draw(true), draw(false)) << "round " << round;
  }
}
