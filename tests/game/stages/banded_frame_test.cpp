// A software frame's pixel work runs band by band on several threads; the
// frame must come out bit for bit as drawing every call at once on one thread
// does, on the busiest scene the game has: an 8 x 10 melee of every kind, its
// popups, flashes, projectiles, HP crosses and soft shapes included.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/band_raster.hpp"
#include "engine/render/draw_tree.hpp"
#include "engine/render/render_target.hpp"
#include "engine/render/view.hpp"
#include "game/core/scene_cache.hpp"
#include "support/stage_fixture.hpp"

namespace {

using game::testing::StageFixture;

// Restores the thread count the process had.
struct ThreadsKept {
  int before = engine::soft::raster_threads();
  ~ThreadsKept() { engine::soft::set_raster_threads(before); }
};

// A hidden window drawn in software, as the game draws without a graphics device.
struct SoftwareWindow {
  SDL_Window* window = nullptr;
  SoftwareWindow(int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
      window = SDL_CreateWindow("bands", 0, 0, width, height, SDL_WINDOW_HIDDEN);
  }
  ~SoftwareWindow() {
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

// supersample 0: a software window's target instead of an offscreen one.
std::shared_ptr<engine::Texture> frame_with_threads(engine::SceneTree& tree, int width, int height, int supersample,
                                                    int threads) {
  engine::soft::set_raster_threads(threads);
  std::unique_ptr<SoftwareWindow> window;
  std::unique_ptr<engine::RenderTarget> target;
  if (supersample == 0) {
    window = std::make_unique<SoftwareWindow>(width, height);
    if (!window->window) return nullptr;
    target = engine::RenderTarget::for_window(window->window, true);
  } else {
    target = engine::RenderTarget::offscreen(width, height, supersample);
  }
  if (!target) return nullptr;
  target->set_logical_size({1280, 720});
  // Twice: the second frame draws from the sized copies the first one asked for.
  engine::draw_frame(tree, *target);
  target->end_frame();
  engine::draw_frame(tree, *target);
  return target->read_pixels();
}

}  // namespace

TEST(BandedFrame, MeleeFrameIsTheSameOnEveryThreadCount) {
  ThreadsKept kept;
  StageFixture f;
  engine::set_view_size({1280, 720});
  std::vector<std::string> roster;
  for (std::string& p : game::ActorCatalog::get_actor_paths())
    if (p != "data/actors/sparring_partner") roster.push_back(std::move(p));
  ASSERT_FALSE(roster.empty());
  engine::ValueList teams;
  size_t next = 0;
  for (int t = 0; t < 8; ++t) {
    engine::ValueList paths;
    for (int i = 0; i < 10; ++i) paths.emplace_back(roster[next++ % roster.size()]);
    teams.emplace_back(engine::ValueMap{{"actor_paths", std::move(paths)}});
  }
  f.setup->configure_multiplayer(teams);
  ASSERT_NE(f.open_and_start(), nullptr);
  struct Shot {
    int frames;  // driven before it
    int width, height, supersample;  // 0: a software window
  } shots[] = {
      {60, 1280, 720, 1},   // the window's frame, early in the fight
      {150, 1280, 720, 1},  // popups and effects everywhere
      {30, 1000, 600, 1},   // fractional pixels, bars around the content
      {0, 640, 360, 2},     // a screenshot's supersampled frame
      {20, 1280, 720, 0},   // a software window's frame
  };
  for (const Shot& s : shots) {
    f.driver.frame(s.frames);
    SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " x" << s.supersample << " after "
                                    << s.frames << " frames");
    const auto one = frame_with_threads(f.tree, s.width, s.height, s.supersample, 1);
    ASSERT_NE(one, nullptr);
    for (int threads : {2, 3, 4, 7}) {
      const auto many = frame_with_threads(f.tree, s.width, s.height, s.supersample, threads);
      ASSERT_NE(many, nullptr);
      ASSERT_EQ(one->data().size(), many->data().size());
      if (one->data() != many->data()) {
        size_t i = 0;
        while (one->data()[i] == many->data()[i]) ++i;
        const int px = static_cast<int>(i / 4);
        FAIL() << threads << " threads differ first at (" << px % s.width << ", " << px / s.width << ")";
      }
    }
  }
}
