/*
 * Writes small PNGs with SDL into a scratch directory, loads them back by path and compares
 * texels, object identity, log lines and decode counts. The data root and the texture cache
 * outlive a single test, so the fixture sets the root and empties the cache before a test and
 * resets both after it. Files have to be on disk before their path is first asked for. The version
 * and id test needs no files, so it runs without the fixture.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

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
    // Textures are looked up by a path relative to the root, so an entry left from another root
    // could answer for a file written here.
    clear_texture_cache();
    std::filesystem::create_directories(dir / "assets/fx");
  }
  void TearDown() override {
    // Runs before `dir` is destroyed, so the root no longer points at the directory when that
    // member goes.
    set_data_root({});
    clear_texture_cache();
  }
  // A 3x2 PNG: red, green, blue on the top row, then transparent, half-white, black.
  void write_png(const std::string& rel) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    const std::uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                               0, 0, 0, 0, 255, 255, 255, 128, 0, 0, 0, 255};
    // Row by row, because `pitch` may be larger than the 12 bytes (3 texels of 4) that a row of
    // `px` holds.
    for (int y = 0; y < 2; ++y)
      std::memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch, px + y * 12, 12);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(IMG_SavePNG(s, (dir / rel).string().c_str()), 0);
    SDL_FreeSurface(s);
  }
  // A noisy `side` x `side` PNG (slow enough to decode that decodes overlap),
  // its first texel's red `mark`.
  void write_noisy_png(const std::string& rel, int side, std::uint8_t mark) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
    // Seeding from `mark` gives each file different noise, the same on every run.
    std::uint32_t seed = 12345u + mark;
    for (int y = 0; y < side; ++y) {
      auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
      for (int i = 0; i < side * 4; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator, wrapping at 32 bits,
        // repeat after short cycles.
        row[i] = static_cast<std::uint8_t>(seed >> 24);
      }
    }
    // Has to follow the noise loop, which fills this byte too.
    static_cast<std::uint8_t*>(s->pixels)[0] = mark;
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
  // Texel (1, 1) starts at byte 1 * 12 + 1 * 4 = 16 of `px`: 255, 255, 255, 128.
  EXPECT_EQ(t->get_pixel(1, 1).a8(), 128);
  EXPECT_EQ(t->get_pixel(0, 1).a, 0.0f);
  EXPECT_EQ(t->get_pixel(5, 5), Color::transparent());  // outside reads as transparent
  EXPECT_EQ(load_texture("assets/fx/spark"), t);        // loaded once, shared
}

// Images stored with alpha are copied out as decoded, others converted first;
// both must give the same pixels, rows of any padding included (odd widths).
TEST_F(TextureFixture, DecodesWithAndWithoutAlphaToTheSamePixels) {
  const struct {
    const char* name;
    Uint32 format;
    int bytes_per_pixel;
  } cases[] = {{"with_alpha", SDL_PIXELFORMAT_RGBA32, 4}, {"without_alpha", SDL_PIXELFORMAT_RGB24, 3}};
  // 3 x 3 opaque texels, each its own colour: (x * 80, y * 90, 200 - x * 10 - y * 50).
  auto expected = [](int x, int y) {
    // With x and y up to 2 the channels stay within a byte: the largest red is 160, the largest
    // green 180, and blue runs from 200 down to 80. Texel (2, 1) is (160, 90, 130).
    return Color::rgba8(static_cast<std::uint8_t>(x * 80), static_cast<std::uint8_t>(y * 90),
                        static_cast<std::uint8_t>(200 - x * 10 - y * 50), 255);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Three RGB24 texels take 9 bytes, which SDL pads to a pitch of 12, so code that ignores the
    // pitch skews the second and third rows.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 3, c.bytes_per_pixel * 8, c.format);
    ASSERT_TRUE(s);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) {
        const Color e = expected(x, y);
        std::uint8_t* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * c.bytes_per_pixel;
        const std::uint8_t px[] = {e.r8(), e.g8(), e.b8(), e.a8()};
        // For RGB24 this copies three bytes and drops the alpha, which is 255 anyway, so
        // `expected` holds for both formats.
        std::memcpy(p, px, static_cast<std::size_t>(c.bytes_per_pixel));
      }
    const std::string rel = std::string("assets/fx/") + c.name + ".png";
    ASSERT_EQ(IMG_SavePNG(s, (dir / rel).string().c_str()), 0);
    SDL_FreeSurface(s);
    auto t = load_texture(std::string("assets/fx/") + c.name);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->get_width(), 3);
    ASSERT_EQ(t->get_height(), 3);
    // Both formats must end up as four bytes per texel with no row padding: 36 bytes here.
    ASSERT_EQ(t->data().size(), 3u * 3u * 4u);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(t->get_pixel(x, y), expected(x, y)) << x << "," << y;
  }
}

TEST_F(TextureFixture, MissingOrBrokenImagesLogOnceAndGiveNull) {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // load.
  std::ofstream(dir / "assets/fx/broken.png") << "not a png";
  LogCapture log;
  EXPECT_EQ(load_texture("assets/fx/none"), nullptr);
  EXPECT_EQ(load_texture("assets/fx/none"), nullptr);
  EXPECT_EQ(load_texture("assets/fx/broken"), nullptr);
  EXPECT_EQ(load_texture("../outside"), nullptr);  // refused: outside the data root
  int lines = 0;
  // Each entry naming the path adds one; the two loads of it above must total 1.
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

// Images asked for ahead decode on worker threads while the asking thread and
// another load the same paths: every file is decoded once, and every caller
// gets the one image, with the file's pixels.
TEST_F(TextureFixture, DecodesAheadSideBySideEachFileOnce) {
  constexpr int kFiles = 24;
  std::vector<std::string> paths;
  for (int i = 0; i < kFiles; ++i) {
    paths.push_back("assets/fx/frame_" + std::to_string(i));
    write_noisy_png(paths.back() + ".png", 256, static_cast<std::uint8_t>(i));
  }
  std::vector<std::string> asked = paths;
  // Request i and request i + 24 now name the same file, and the missing path comes last, at index
  // 48.
  asked.insert(asked.end(), paths.begin(), paths.end());  // each path twice
  asked.push_back("assets/fx/missing");
  LogCapture log;
  // The counter runs on across loads, so only the difference from here is checked.
  const std::uint64_t before = decoded_image_count();
  auto ahead = load_textures_async(asked);
  std::vector<std::shared_ptr<Texture>> here(kFiles), there(kFiles);
  // Each thread fills its own vector, and `there` is read only after the join.
  std::thread other([&] {
    for (int i = 0; i < kFiles; ++i) there[static_cast<size_t>(i)] = load_texture(paths[static_cast<size_t>(i)]);
  });
  for (int i = 0; i < kFiles; ++i) here[static_cast<size_t>(i)] = load_texture(paths[static_cast<size_t>(i)]);
  other.join();
  ASSERT_EQ(ahead.size(), asked.size());
  for (int i = 0; i < kFiles; ++i) {
    const auto& t = here[static_cast<size_t>(i)];
    ASSERT_TRUE(t) << paths[static_cast<size_t>(i)];
    EXPECT_EQ(there[static_cast<size_t>(i)], t);
    EXPECT_EQ(ahead[static_cast<size_t>(i)].get(), t);
    EXPECT_EQ(ahead[static_cast<size_t>(i + kFiles)].get(), t);
    EXPECT_EQ(t->get_width(), 256);
    // The red mark is the file's index, so a texture delivered under the wrong path shows up here.
    EXPECT_EQ(t->get_pixel(0, 0).r8(), i);
  }
  EXPECT_EQ(ahead.back().get(), nullptr);
  EXPECT_TRUE(log.contains("assets/fx/missing"));
  // 48 requests ahead plus 24 loads on each of two threads make 96 for existing files, yet 24
  // decodes; the missing path adds none.
  EXPECT_EQ(decoded_image_count() - before, static_cast<std::uint64_t>(kFiles));
}
