#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "engine/core/log.hpp"
#include "engine/core/paths.hpp"
#include "engine/render/canvas.hpp"
#include "support/scratch_dir.hpp"

using namespace engine;

namespace {

struct TextureFixture : ::testing::Test {
  ScratchDir dir;
  void SetUp() override {
    set_data_root(dir.path());
    clear_texture_cache();
    std::filesystem::create_directories(dir / "assets/fx");
  }
  void TearDown() override {
    set_data_root({});
    clear_texture_cache();
  }
  // A 3x2 PNG: red, green, blue on the top row, then transparent, half-white, black.
  void write_png(const std::string& rel) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    const std::uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                               0, 0, 0, 0, 255, 255, 255, 128, 0, 0, 0, 255};
    for (int y = 0; y < 2; ++y)
      std::memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch, px + y * 12, 12);
    ASSERT_EQ(IMG_SavePNG(s, (dir / rel).string().c_str()), 0);
    SDL_FreeSurface(s);
  }
};

}  // namespace

TEST_F(TextureFixture, LoadsByPathWithoutExtensionOnceWithPixelAccess) {
  write_png("assets/fx/spark.png");
  auto t = load_texture("assets/fx/spark");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->get_width(), 3);
  EXPECT_EQ(t->get_height(), 2);
  EXPECT_EQ(t->get_pixel(0, 0), Color(1, 0, 0));
  EXPECT_EQ(t->get_pixel(2, 0), Color(0, 0, 1));
  EXPECT_EQ(t->get_pixel(1, 1).a8(), 128);
  EXPECT_EQ(t->get_pixel(0, 1).a, 0.0f);
  EXPECT_EQ(t->get_pixel(5, 5), Color::transparent());  // outside reads as transparent
  EXPECT_EQ(load_texture("assets/fx/spark"), t);        // loaded once, shared
}

TEST_F(TextureFixture, MissingOrBrokenImagesLogOnceAndGiveNull) {
  std::ofstream(dir / "assets/fx/broken.png") << "not a png";
  LogCapture log;
  EXPECT_EQ(load_texture("assets/fx/none"), nullptr);
  EXPECT_EQ(load_texture("assets/fx/none"), nullptr);
  EXPECT_EQ(load_texture("assets/fx/broken"), nullptr);
  EXPECT_EQ(load_texture("../outside"), nullptr);  // refused: outside the data root
  int lines = 0;
  for (const auto& e : log.entries()) lines += e.text.find("assets/fx/none") != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(log.contains("assets/fx/broken"));
}

TEST(Texture, WritesBumpTheVersionSoUploadsRefresh) {
  auto t = Texture::create(2, 2, Color(1, 1, 1));
  auto v = t->version();
  t->set_pixel(1, 1, Color(0, 0, 0));
  EXPECT_GT(t->version(), v);
  EXPECT_EQ(t->get_pixel(1, 1), Color(0, 0, 0));
  t->set_pixel(9, 9, Color(0, 0, 0));  // ignored
  EXPECT_NE(Texture::create(1, 1)->id(), Texture::create(1, 1)->id());
}
