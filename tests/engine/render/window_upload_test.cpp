// A window's uploaded copies of images drawn smaller than their pixels are
// halved (renderer memory), offscreen targets keep every texel, and a
// software window draws with the offscreen fast paths and shows the result.
#include <SDL.h>
#include <cstring>
#include <gtest/gtest.h>

#include "engine/render/canvas.hpp"
#include "engine/render/render_target.hpp"
#include "engine/render/sdl_canvas.hpp"

using namespace engine;

namespace {

struct WindowTarget : ::testing::Test {
  SDL_Window* window = nullptr;
  std::unique_ptr<RenderTarget> target;
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("upload", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    target = RenderTarget::for_window(window, true);
    ASSERT_TRUE(target);
  }
  void TearDown() override {
    target.reset();
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

constexpr size_t bytes(int side) { return static_cast<size_t>(side) * side * 4; }

}  // namespace

TEST_F(WindowTarget, CopiesShrinkToTheirDrawnSizeAndGrowBackWhenDrawnLarger) {
  auto image = Texture::create(64, 64, Color(1, 0, 0));
  struct Step {
    float scale;
    size_t uploaded;
  };
  // Quarter size: halved twice, and a sprite pulsing around it keeps that
  // copy. Twice as large: a copy halved once, and a sprite pulsing back below
  // its half keeps that one. Unknown size (0): every texel. A tenth: a copy
  // of its own, as every texel would be read more than two to a pixel.
  const Step steps[] = {{0.25f, bytes(16)},
                        {0.3f, bytes(16)},
                        {0.6f, bytes(16) + bytes(32)},
                        {0.55f, bytes(16) + bytes(32)},
                        {0.45f, bytes(16) + bytes(32)},
                        {0.0f, bytes(16) + bytes(32) + bytes(64)},
                        {0.1f, bytes(16) + bytes(32) + bytes(64) + bytes(8)},
                        {0.7f, bytes(16) + bytes(32) + bytes(64) + bytes(8)}};
  for (const Step& s : steps) {
    ASSERT_NE(target->gpu_texture(*image, false, s.scale), nullptr);
    EXPECT_EQ(target->uploaded_bytes(), s.uploaded) << "scale " << s.scale;
  }
  // The hit-flash silhouette is its own copy, sized the same way.
  const size_t before = target->uploaded_bytes();
  ASSERT_NE(target->gpu_texture(*image, true, 0.125f), nullptr);
  EXPECT_EQ(target->uploaded_bytes(), before + bytes(8));
}

TEST_F(WindowTarget, HalvingWeighsColoursByAlphaSoClearTexelsDoNotBleed) {
  // One opaque red texel among three clear green ones, drawn at one pixel.
  auto image = Texture::create(2, 2, Color(0, 1, 0, 0));
  image->set_pixel(0, 0, Color(1, 0, 0));
  SDL_Texture* copy = target->gpu_texture(*image, false, 0.5f);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(target->uploaded_bytes(), bytes(1));
  SDL_SetRenderDrawColor(target->sdl(), 0, 0, 0, 255);
  SDL_RenderClear(target->sdl());
  SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
  SDL_Rect one{0, 0, 1, 1};
  SDL_RenderCopy(target->sdl(), copy, nullptr, &one);
  std::uint8_t px[4] = {};
  ASSERT_EQ(SDL_RenderReadPixels(target->sdl(), &one, SDL_PIXELFORMAT_RGBA32, px, 4), 0) << SDL_GetError();
  // Red at a quarter cover over black; a plain average would give a dim olive.
  EXPECT_NEAR(px[0], 64, 2);
  EXPECT_LE(px[1], 1);
  EXPECT_LE(px[2], 1);
}

TEST_F(WindowTarget, HalvingAnOddSideKeepsTheImageInPlace) {
  // 3x3, only the right column inked: halved to 2x2, the right texel covers
  // the source's last one and a half columns, so two thirds of it is inked.
  // A last column averaged alone would widen the ink to half the image.
  auto image = Texture::create(3, 3, Color(0, 0, 0, 0));
  for (int y = 0; y < 3; ++y) image->set_pixel(2, y, Color(1, 0, 0));
  SDL_Texture* copy = target->gpu_texture(*image, false, 0.5f);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(target->uploaded_bytes(), bytes(2));
  SDL_SetRenderDrawColor(target->sdl(), 0, 0, 0, 255);
  SDL_RenderClear(target->sdl());
  SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
  SDL_Rect two{0, 0, 2, 2};
  SDL_RenderCopy(target->sdl(), copy, nullptr, &two);
  std::uint8_t px[16] = {};
  ASSERT_EQ(SDL_RenderReadPixels(target->sdl(), &two, SDL_PIXELFORMAT_RGBA32, px, 8), 0) << SDL_GetError();
  for (int y = 0; y < 2; ++y) {
    EXPECT_LE(px[y * 8 + 0], 1) << "left, row " << y;
    EXPECT_NEAR(px[y * 8 + 4], 170, 2) << "right, row " << y;
  }
}

// One soft circle over a backdrop, through the canvas, then shown.
void draw_scene(RenderTarget& t) {
  t.begin_frame(Color(0, 0, 0));
  SdlCanvas canvas(t);
  canvas.begin_item(Transform2D(), Color::white());
  canvas.draw_rect(Rect2(0, 0, 64, 64), Color(0.1f, 0.2f, 0.3f));
  canvas.draw_circle(Vec2(30, 34), 17.5f, Color(1, 0.5f, 0, 0.75f), true, 1.0f, true);
  canvas.end_items();
  t.end_frame();
}

TEST_F(WindowTarget, ASoftwareWindowDrawsWhatAnOffscreenFrameDrawsAndShowsIt) {
  ASSERT_NE(target->surface(), nullptr) << "a software window draws on a frame of its own";
  EXPECT_FALSE(target->is_offscreen());
  draw_scene(*target);
  auto reference = RenderTarget::offscreen(64, 64, 1);
  ASSERT_TRUE(reference);
  draw_scene(*reference);
  auto shown = target->read_pixels(), expected = reference->read_pixels();
  ASSERT_EQ(shown->get_width(), 64);
  EXPECT_EQ(shown->data(), expected->data()) << "the same fast paths, pixel for pixel";
  // The frame reached the window: its own surface holds the circle's centre.
  SDL_Surface* window_pixels = SDL_GetWindowSurface(window);
  ASSERT_NE(window_pixels, nullptr);
  Uint32 centre = 0;
  std::memcpy(&centre, static_cast<Uint8*>(window_pixels->pixels) + 34 * window_pixels->pitch + 30 * 4, 4);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(centre, window_pixels->format, &r, &g, &b);
  const Color c = expected->get_pixel(30, 34);
  EXPECT_NEAR(r, c.r8(), 1);
  EXPECT_NEAR(g, c.g8(), 1);
  EXPECT_NEAR(b, c.b8(), 1);
}

TEST_F(WindowTarget, AResizedSoftwareWindowGetsAFrameOfItsNewSize) {
  auto image = Texture::create(16, 16, Color(1, 0, 0));
  ASSERT_NE(target->gpu_texture(*image), nullptr);
  SDL_SetWindowSize(window, 96, 48);
  draw_scene(*target);
  EXPECT_EQ(target->output_size(), Vec2(96, 48));
  EXPECT_EQ(target->read_pixels()->get_width(), 96);
  // Copies made on the old frame's renderer went with it, and upload again.
  EXPECT_EQ(target->uploaded_bytes(), 0u);
  ASSERT_NE(target->gpu_texture(*image), nullptr);
  EXPECT_EQ(target->uploaded_bytes(), bytes(16));
}

TEST(OffscreenTarget, KeepsEveryTexelWhateverTheDrawnSize) {
  auto target = RenderTarget::offscreen(32, 32, 1);
  ASSERT_TRUE(target);
  auto image = Texture::create(64, 64, Color(1, 1, 1));
  ASSERT_NE(target->gpu_texture(*image, false, 0.125f), nullptr);
  EXPECT_EQ(target->uploaded_bytes(), bytes(64));
}

TEST(TexelScale, IsOutputPixelsPerTexelAlongTheLargerAxis) {
  auto image = Texture::create(64, 32);
  const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const Vec2 quarter[4] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};  // 64 texels over 16 px, 32 over 16
  EXPECT_FLOAT_EQ(RenderTarget::texel_scale(*image, quarter, uvs), 0.5f);
  const Vec2 turned[4] = {{0, 0}, {0, 32}, {-16, 32}, {-16, 0}};  // a quarter turn at half size
  EXPECT_FLOAT_EQ(RenderTarget::texel_scale(*image, turned, uvs), 0.5f);
  const Vec2 flat[4] = {{0, 0}, {16, 0}, {16, 0}, {0, 0}};
  const Vec2 no_rows[4] = {{0, 0}, {1, 0}, {1, 0}, {0, 0}};
  EXPECT_EQ(RenderTarget::texel_scale(*image, flat, no_rows), 0.0f);  // no texels along an edge: unknown
}
