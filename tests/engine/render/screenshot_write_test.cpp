// A saved picture is either whole or reported as not saved: a full disk must
// not pass for success with a truncated PNG left behind.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/render_target.hpp"
#include "support/render_fixture.hpp"
#include "support/scratch_dir.hpp"

TEST(ScreenshotWrite, AWholePictureOrAFailure) {
  RenderHarness h(64, 48);
  h.tree.root()->make_child<DrawFn>(
      [](engine::Canvas& c) { c.draw_rect({8, 8, 20, 12}, engine::Color(1.0f, 0.2f, 0.1f)); });
  h.draw();

  ScratchDir dir;
  const std::filesystem::path ok = dir / "shot.png";
  ASSERT_TRUE(h.target->save_png(ok.string()));
  SDL_Surface* back = IMG_Load(ok.c_str());
  ASSERT_NE(back, nullptr) << IMG_GetError();
  EXPECT_EQ(back->w, 64);
  EXPECT_EQ(back->h, 48);
  SDL_FreeSurface(back);

  // /dev/full takes the file open and fails every write, as a full disk does.
  engine::LogCapture log;
  EXPECT_FALSE(h.target->save_png("/dev/full"));
  EXPECT_TRUE(log.contains("/dev/full")) << "the failure is logged";

  const std::filesystem::path nowhere = dir / "missing_folder" / "shot.png";
  EXPECT_FALSE(h.target->save_png(nowhere.string()));
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}
