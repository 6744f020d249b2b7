// Idle menu screens as a software window draws them, without the window: one
// frame of the screen (the tree's frame, its fingerprint and the partial
// redraw of what changed) into a 1280 x 720 target of one pixel per pixel,
// the drifting portraits placed by a pinned seed.
//  - BM_IdleMenuFrame/<screen>: per frame, after the screen's first 2 s.
//  - BM_IdleMenuFrameAt60Hz/<screen>: the same frames 60 a second, asleep between them as a
//    window is; the time is the frame's CPU time (what it costs with caches gone cold).
// Counters: the share of the window a frame redrew and the frames drawn.
// 300 frames each, so instruction counts under callgrind repeat.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "engine/core/headless.hpp"
#include "engine/core/paths.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/frame_signature.hpp"
#include "engine/render/render_target.hpp"
#include "engine/render/view.hpp"
#include "game/core/scene_cache.hpp"
#include "game/menus/start_screen.hpp"
#include "game/startup/global_services.hpp"

using namespace engine;

namespace {

constexpr const char* kScreens[] = {"start_screen", "character_select", "multiplayer_setup", "wheel_battle_setup",
                                    "settings_screen"};

// A returning viewer's user folder (no first-start dialogs), removed again.
struct UserFolder {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("menu_bench_" + std::to_string(::getpid()));
  UserFolder() {
    std::filesystem::create_directories(dir);
    set_user_data_dir_override(dir.string());
    std::ofstream(dir / game::StartScreen::ANNOUNCEMENT_CONFIG_PATH)
        << "[agreement]\nuser_agreement_accepted=true\n\n[announcement]\nhide_start_announcement=true\n\n"
           "[free_notice]\nhide_start_free_notice=true\n";
  }
  ~UserFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_IdleMenuFrame(benchmark::State& state, const std::string& screen, bool paced) {
  UserFolder folder;
  rng().pin_seed(3);
  set_view_size({1280, 720});
  {
    SceneTree tree;
    HeadlessDriver driver(tree);
    game::create_global_services(tree);
    if (game::SceneCache::change_to(&tree, "scenes/ui/" + screen) != game::SceneChangeCode::OK) {
      state.SkipWithError("the screen did not open");
      return;
    }
    auto target = RenderTarget::offscreen(1280, 720, 1);
    target->set_logical_size({1280, 720});
    ChangedFrameDrawer drawer;
    for (int i = 0; i < 120; ++i) {
      driver.frame();
      drawer.draw(tree, *target);
    }
    const std::int64_t drawn = drawer.frames_drawn();
    const double windows = drawer.drawn_share() * static_cast<double>(drawn);
    for (auto _ : state) {
      if (paced) {
        // As a window shows it: the frame's own CPU time, then the rest of a 60 Hz frame asleep,
        // so the caches hold what the rest of the machine left in them.
        const double cpu = thread_cpu_seconds();
        driver.frame();
        drawer.draw(tree, *target);
        const double took = thread_cpu_seconds() - cpu;
        state.SetIterationTime(took);
        std::this_thread::sleep_for(std::chrono::microseconds(16667) - std::chrono::duration<double>(took));
      } else {
        driver.frame();
        drawer.draw(tree, *target);
      }
    }
    const std::int64_t drawn_here = drawer.frames_drawn() - drawn;
    state.counters["drawn"] = static_cast<double>(drawn_here);
    state.counters["drawn_share"] =
        drawn_here > 0 ? (drawer.drawn_share() * static_cast<double>(drawer.frames_drawn()) - windows) / drawn_here
                       : 0.0;
    game::SceneCache::clear_cache();
  }
  rng().pin_seed(std::nullopt);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (const char* screen : kScreens)
    benchmark::RegisterBenchmark(("BM_IdleMenuFrame/" + std::string(screen)).c_str(), BM_IdleMenuFrame, screen, false)
        ->Iterations(300)
        ->Unit(benchmark::kMillisecond);
  for (const char* screen : kScreens)
    benchmark::RegisterBenchmark(("BM_IdleMenuFrameAt60Hz/" + std::string(screen)).c_str(), BM_IdleMenuFrame, screen,
                                 true)
        ->Iterations(300)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
