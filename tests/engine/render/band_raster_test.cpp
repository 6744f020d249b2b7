// A software canvas records its pixel work and runs it later on band threads;
// what a draw shows must still be what the image held when it was drawn,
// even when the image changes or goes before the frame ends.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/band_raster.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/render_target.hpp"
#include "engine/render/sdl_canvas.hpp"

using namespace engine;

namespace {

struct ThreadsKept {
  int before = soft::raster_threads();
  ~ThreadsKept() { soft::set_raster_threads(before); }
};

}  // namespace

TEST(BandRaster, DrawsShowImagesAsTheyWereWhenDrawn) {
  ThreadsKept kept;
  for (int threads : {1, 3}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    soft::set_raster_threads(threads);
    auto target = RenderTarget::offscreen(64, 64, 1);
    auto changing = Texture::create(8, 8, Color(1, 0, 0));
    auto going = Texture::create(8, 8, Color(0, 1, 0));
    target->begin_frame(Color(0, 0, 0));
    {
      SdlCanvas canvas(*target);
      canvas.begin_item(Transform2D(), Color::white());
      canvas.draw_texture_rect(*changing, Rect2(0, 0, 32, 32));
      // Repainted after its first draw: the first draw keeps the old colour.
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) changing->set_pixel(x, y, Color(0, 0, 1));
      canvas.draw_texture_rect(*changing, Rect2(32, 32, 32, 32));
      // Gone before the frame ends.
      canvas.draw_texture_rect(*going, Rect2(32, 0, 32, 32));
      going.reset();
      canvas.end_items();
    }
    target->end_frame();
    auto px = target->read_pixels();
    EXPECT_EQ(px->get_pixel(10, 10), Color::rgba8(255, 0, 0, 255));
    EXPECT_EQ(px->get_pixel(50, 50), Color::rgba8(0, 0, 255, 255));
    EXPECT_EQ(px->get_pixel(50, 10), Color::rgba8(0, 255, 0, 255));
  }
}
