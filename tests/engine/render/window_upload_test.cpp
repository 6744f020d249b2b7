// A window's uploaded copies of images drawn smaller than their pixels are
// halved (renderer memory), and offscreen targets keep every texel.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/render/canvas.hpp"
#include "engine/render/render_target.hpp"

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
  // Quarter size: halved twice. Unknown size (0): every texel. Smaller again:
  // never coarser than it was, so a sprite that pulses does not upload each frame.
  const Step steps[] = {{0.25f, bytes(16)}, {0.3f, bytes(16)}, {0.6f, bytes(32)}, {0.0f, bytes(64)}, {0.1f, bytes(64)}};
  for (const Step& s : steps) {
    ASSERT_NE(target->gpu_texture(*image, false, s.scale), nullptr);
    EXPECT_EQ(target->uploaded_bytes(), s.uploaded) << "scale " << s.scale;
  }
  // The hit-flash silhouette is its own copy, sized the same way.
  ASSERT_NE(target->gpu_texture(*image, true, 0.125f), nullptr);
  EXPECT_EQ(target->uploaded_bytes(), bytes(64) + bytes(8));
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
