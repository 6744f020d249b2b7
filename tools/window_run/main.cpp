// Runs the game in a real window (an X display, Xvfb will do) through a few
// 8 x 10 melees of the shipped fighters and back to the start screen each
// time, and reports how long the first frame took, how long each melee took
// to start (its scene change and first frame), the resident memory and what
// the image, text and sized-copy caches hold.
//   window_run [--melees N] [--seconds S] [--software | --gl] [--data-dir DIR] [--idle S] [--redraw-unchanged]
//                [--screen PATH] [--seed N] [--whole-frames] [--choose S]
//     --melees   how many melees in a row (default 3)
//     --choose   before each melee the team setup screen shows for S seconds while the melee's
//                fighters are prepared, as choosing each kind there prepares it (the player's
//                way in); without it a melee starts straight from the start screen, cold
//     --idle     instead: each menu screen left alone for S seconds (after 2 s to settle), with the
//                process CPU time it took, the frames drawn and skipped as unchanged and the
//                share of the window a drawn frame drew
//     --seed     pins the random seed (screens reseed when shown), so runs drift alike
//     --screen   with --idle: only this screen (repeatable; e.g. scenes/ui/start_screen)
//     --redraw-unchanged  draw every frame, also those that would show the same picture
//     --whole-frames  a software window draws every drawn frame whole, not just what changed
//     --software / --gl  draw in software / with OpenGL even where the game would not
//     --seconds  real seconds each melee plays before going back (default 20)
//     --data-dir the per-user data folder (default: a fresh temporary one)
// Prints one JSON line per phase and a summary line; exit 0, 1 when the
// window or a scene cannot be opened, 2 for bad arguments.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <vector>

#include "engine/audio/audio_server.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/core/paths.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/app_runner.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/render_target.hpp"
#include "engine/text/text_layout.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/fighter/fighter_preparation.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/stages/battle_stage.hpp"
#include "game/startup/global_services.hpp"
#include "game/core/scene_cache.hpp"
#include "game/menus/multiplayer_setup.hpp"
#include "game/menus/start_screen.hpp"

namespace {

using clock_type = std::chrono::steady_clock;

// Resident and peak resident memory in MB, from /proc/self/status.
struct Memory {
  double rss_mb = 0.0;
  double peak_mb = 0.0;
  double anon_mb = 0.0;   // of it: the process's own pages (heap, mappings, the driver's too)
  double shared_mb = 0.0;  // of it: shared memory (a window's pixels shown through the X server)
};

Memory read_memory() {
  Memory m;
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    double kb = 0.0;
    if (key == "VmRSS:" && in >> kb) m.rss_mb = kb / 1024.0;
    if (key == "VmHWM:" && in >> kb) m.peak_mb = kb / 1024.0;
    if (key == "RssAnon:" && in >> kb) m.anon_mb = kb / 1024.0;
    if (key == "RssShmem:" && in >> kb) m.shared_mb = kb / 1024.0;
  }
  return m;
}

// What the allocator holds: bytes handed out (blocks of their own pages
// included), bytes freed but kept, and how the in-use bytes split between the
// main arena (the main thread's, so ours and the driver's calls from it) and
// the arenas other threads made (the driver's rasteriser threads, decoders).
struct Heap {
  double in_use_mb = 0.0;
  double kept_free_mb = 0.0;
  double main_arena_mb = 0.0;
  double thread_arenas_mb = 0.0;
  int arenas = 0;
};

Heap read_heap() {
  Heap h;
#ifdef __GLIBC__
  const struct mallinfo2 mi = mallinfo2();
  h.in_use_mb = static_cast<double>(mi.uordblks + mi.hblkhd) / (1024.0 * 1024.0);
  h.kept_free_mb = static_cast<double>(mi.fordblks) / (1024.0 * 1024.0);
  char* xml = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&xml, &size);
  if (!out) return h;
  malloc_info(0, out);
  std::fclose(out);
  // Per arena: <heap nr="N"> ... <total type="fast" size=".."/><total type="rest" size=".."/>
  // <system type="current" size=".."/> ... </heap>; in use is what the system gave less what is free.
  std::istringstream lines(std::string(xml, size));
  std::free(xml);
  std::string line;
  int arena = -1;
  double free_bytes = 0.0;
  auto size_of = [](const std::string& l) {
    const std::size_t at = l.find("size=\"");
    return at == std::string::npos ? 0.0 : std::atof(l.c_str() + at + 6);
  };
  while (std::getline(lines, line)) {
    if (line.find("<heap nr=") != std::string::npos) {
      arena = std::atoi(line.c_str() + line.find("nr=") + 4);
      free_bytes = 0.0;
      ++h.arenas;
    } else if (arena >= 0 && line.find("<total type=") != std::string::npos) {
      free_bytes += size_of(line);
    } else if (arena >= 0 && line.find("<system type=\"current\"") != std::string::npos) {
      const double used = (size_of(line) - free_bytes) / (1024.0 * 1024.0);
      (arena == 0 ? h.main_arena_mb : h.thread_arenas_mb) += used;
    } else if (line.find("</heap>") != std::string::npos) {
      arena = -1;
    }
  }
#endif
  return h;
}

// Seconds since the process started (the kernel counts in clock ticks).
double seconds_since_launch() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  std::getline(stat, line);
  // Field 22 is the start time; the command name (field 2) may hold spaces, so count after its ')'.
  std::size_t at = line.rfind(')');
  if (at == std::string::npos) return -1.0;
  std::istringstream rest(line.substr(at + 2));
  std::string field;
  unsigned long long start_ticks = 0;
  for (int i = 3; i <= 22 && rest >> field; ++i)
    if (i == 22) start_ticks = std::stoull(field);
  std::ifstream uptime_file("/proc/uptime");
  double uptime = 0.0;
  uptime_file >> uptime;
  return uptime - static_cast<double>(start_ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

engine::ValueList melee_teams() {
  std::vector<std::string> roster;
  for (std::string& p : game::ActorCatalog::get_actor_paths())
    if (p != "data/actors/sparring_partner") roster.push_back(std::move(p));
  engine::ValueList teams;
  std::size_t next = 0;
  for (int t = 0; t < 8; ++t) {
    engine::ValueList paths;
    for (int i = 0; i < 10; ++i) paths.emplace_back(roster[next++ % roster.size()]);
    teams.emplace_back(engine::ValueMap{{"actor_paths", std::move(paths)}});
  }
  return teams;
}

int bad(const std::string& message) {
  std::fprintf(stderr,
               "window_run: %s\nusage: window_run [--melees N] [--seconds S] [--software | --gl] [--data-dir DIR] "
               "[--idle S] [--screen PATH] [--seed N] [--redraw-unchanged] [--whole-frames]\n",
               message.c_str());
  return 2;
}

// CPU seconds of this process so far, every thread counted.
double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The menu screens a viewer may leave open.
constexpr const char* kIdleScreens[] = {"scenes/ui/start_screen", "scenes/ui/character_select",
                                        "scenes/ui/multiplayer_setup", "scenes/ui/wheel_battle_setup",
                                        "scenes/ui/settings_screen"};

}  // namespace

int main(int argc, char** argv) {
  const auto launched = clock_type::now();
  int melees = 3;
  double seconds = 20.0;
  double idle_seconds = 0.0;
  double choose_seconds = 0.0;
  std::string data_dir;
  std::vector<std::string> idle_screens;
  engine::AppConfig config;
  config.title = "碰碰乱斗";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--melees") {
      const char* v = value();
      if (!v || (melees = std::atoi(v)) < 0) return bad("--melees needs a count");
    } else if (a == "--seconds") {
      const char* v = value();
      if (!v || (seconds = std::atof(v)) <= 0.0) return bad("--seconds needs a positive number");
    } else if (a == "--data-dir") {
      const char* v = value();
      if (!v) return bad("--data-dir needs a folder");
      data_dir = v;
    } else if (a == "--idle") {
      const char* v = value();
      if (!v || (idle_seconds = std::atof(v)) <= 0.0) return bad("--idle needs a positive number");
    } else if (a == "--choose") {
      const char* v = value();
      if (!v || (choose_seconds = std::atof(v)) <= 0.0) return bad("--choose needs a positive number");
    } else if (a == "--screen") {
      const char* v = value();
      if (!v) return bad("--screen needs a scene path");
      idle_screens.emplace_back(v);
    } else if (a == "--seed") {
      const char* v = value();
      if (!v) return bad("--seed needs a number");
      engine::rng().pin_seed(std::strtoull(v, nullptr, 10));
    } else if (a == "--redraw-unchanged") {
      config.redraw_unchanged = true;
    } else if (a == "--whole-frames") {
      config.partial_redraw = false;
    } else if (a == "--software") {
      config.software_renderer = true;
    } else if (a == "--gl") {
      config.force_accelerated = true;
    } else {
      return bad("unknown argument " + a);
    }
  }
  std::error_code ec;
  std::filesystem::path temp_dir;
  if (data_dir.empty()) {
    temp_dir = std::filesystem::temp_directory_path() / ("window_run_" + std::to_string(getpid()));
    data_dir = temp_dir.string();
  }
  std::filesystem::create_directories(data_dir, ec);
  engine::set_user_data_dir_override(data_dir);
  if (idle_seconds > 0.0) {
    // A returning viewer's start screen: the first-start questions answered.
    std::ofstream(std::filesystem::path(data_dir) / game::StartScreen::ANNOUNCEMENT_CONFIG_PATH)
        << "[agreement]\nuser_agreement_accepted=true\n\n[announcement]\nhide_start_announcement=true\n\n"
           "[free_notice]\nhide_start_free_notice=true\n";
  }

  engine::SceneTree tree;
  engine::AppRunner app(tree, config);
  auto ms_since = [](clock_type::time_point t) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
  };
  // The start-up the game's own entry point does, timed step by step.
  auto t = clock_type::now();
  if (!app.open()) return 1;
  const double open_ms = ms_since(t);
  t = clock_type::now();
  engine::AudioServer::get();
  const double audio_ms = ms_since(t);
  t = clock_type::now();
  game::create_global_services(tree);
  const double services_ms = ms_since(t);
  t = clock_type::now();
  if (game::SceneCache::change_to(&tree, game::SceneCache::START_SCREEN) != game::SceneChangeCode::OK) return 1;
  const double scene_ms = ms_since(t);
  t = clock_type::now();
  app.step();
  const double frame_ms = ms_since(t);
  const double first_frame_ms = ms_since(launched);
  const double since_launch_ms = seconds_since_launch() * 1000.0;
  std::printf(
      "{\"phase\":\"first_frame\",\"ms_from_main\":%.1f,\"ms_from_launch\":%.0f,\"window_ms\":%.1f,"
      "\"audio_ms\":%.1f,\"services_ms\":%.1f,\"scene_ms\":%.1f,\"frame_ms\":%.1f}\n",
      first_frame_ms, since_launch_ms, open_ms, audio_ms, services_ms, scene_ms, frame_ms);

  long frames = 0;  // drawn in the phase being reported
  double start_ms = -1.0;  // the melee's start, reported with its first phase
  double start_scene_ms = -1.0;  // of it: the scene change (the rest is its first frame)
  std::string starts_ms;   // every melee's, for the summary
  auto run_for = [&](double s) {
    const auto until = clock_type::now() + std::chrono::duration<double>(s);
    while (clock_type::now() < until) {
      if (!app.step()) return false;
      ++frames;
    }
    return true;
  };
  auto report = [&app, &frames, &start_ms, &start_scene_ms](const char* phase, int melee) {
    Memory m = read_memory();
    const Heap heap = read_heap();
    const double images_mb = static_cast<double>(engine::loaded_texture_bytes()) / (1024.0 * 1024.0);
    const double uploads_mb =
        app.target() ? static_cast<double>(app.target()->uploaded_bytes()) / (1024.0 * 1024.0) : 0.0;
    const double texts_mb = static_cast<double>(engine::text::text_cache_stats().bytes) / (1024.0 * 1024.0);
    const double sized_mb =
        app.target() ? static_cast<double>(app.target()->sized_images().bytes()) / (1024.0 * 1024.0) : 0.0;
    std::printf(
        "{\"phase\":\"%s\",\"melee\":%d,\"rss_mb\":%.1f,\"peak_mb\":%.1f,\"images_mb\":%.1f,\"uploads_mb\":%.1f,"
        "\"texts_mb\":%.1f,\"sized_copies_mb\":%.1f,\"frames\":%ld,\"decodes\":%llu,\"image_decodes\":%llu",
        phase, melee, m.rss_mb, m.peak_mb, images_mb, uploads_mb, texts_mb, sized_mb, frames,
        static_cast<unsigned long long>(engine::AudioStream::decode_count()),
        static_cast<unsigned long long>(engine::decoded_image_count()));
    std::printf(",\"anon_mb\":%.1f,\"shared_mb\":%.1f,\"heap_in_use_mb\":%.1f,\"heap_kept_free_mb\":%.1f,"
                "\"main_arena_mb\":%.1f,\"thread_arenas_mb\":%.1f,\"arenas\":%d",
                m.anon_mb, m.shared_mb, heap.in_use_mb, heap.kept_free_mb, heap.main_arena_mb, heap.thread_arenas_mb,
                heap.arenas);
    if (start_ms >= 0.0)
      std::printf(",\"start_ms\":%.1f,\"start_scene_ms\":%.1f,\"start_frame_ms\":%.1f", start_ms, start_scene_ms,
                  start_ms - start_scene_ms);
    std::printf("}\n");
    frames = 0;
    std::fflush(stdout);
    return m;
  };

  int code = 0;
  if (idle_seconds > 0.0) {
    if (idle_screens.empty()) idle_screens.assign(std::begin(kIdleScreens), std::end(kIdleScreens));
    for (const std::string& screen : idle_screens) {
      if (game::SceneCache::change_to(&tree, screen) != game::SceneChangeCode::OK || !run_for(2.0)) {
        code = 1;
        break;
      }
      const double cpu = process_cpu_seconds();
      const auto wall = clock_type::now();
      const std::int64_t drawn = app.frames_drawn(), skipped = app.frames_skipped();
      // Whole windows' worth of pixels drawn so far (the window keeps its size).
      const double windows = app.drawn_share() * static_cast<double>(drawn);
      if (!run_for(idle_seconds)) code = 1;
      const double wall_s = std::chrono::duration<double>(clock_type::now() - wall).count();
      const std::int64_t drawn_here = app.frames_drawn() - drawn;
      const double share =
          drawn_here > 0 ? (app.drawn_share() * static_cast<double>(app.frames_drawn()) - windows) / drawn_here : 0.0;
      std::printf("{\"phase\":\"idle\",\"screen\":\"%s\",\"cpu_percent\":%.1f,\"seconds\":%.1f,\"drawn\":%lld,"
                  "\"skipped\":%lld,\"drawn_share\":%.3f}\n",
                  screen.c_str(), 100.0 * (process_cpu_seconds() - cpu) / wall_s, wall_s, static_cast<long long>(drawn_here),
                  static_cast<long long>(app.frames_skipped() - skipped), share);
      std::fflush(stdout);
      frames = 0;
    }
    app.request_quit();
    if (!temp_dir.empty()) std::filesystem::remove_all(temp_dir, ec);
    return code;
  }
  run_for(3.0);
  const Memory start = report("start_screen", 0);
  for (int m = 1; m <= melees && code == 0; ++m) {
    const engine::ValueList teams = melee_teams();
    game::BattleSetup::instance()->configure_multiplayer(teams);
    std::vector<std::unique_ptr<game::FighterPreparation>> chosen;
    if (choose_seconds > 0.0) {
      if (game::SceneCache::change_to(&tree, game::MultiplayerSetup::SCENE_PATH) != game::SceneChangeCode::OK) code = 1;
      std::set<std::string> kinds;
      for (const engine::Value& team : teams)
        for (const engine::Value& path : team.as_map().get("actor_paths").as_list())
          if (kinds.insert(path.as_string()).second)
            if (game::ConstActorDefinitionPtr def = game::ActorCatalog::load_actor_definition(path.as_string()))
              chosen.push_back(std::make_unique<game::FighterPreparation>(std::vector<game::ConstActorDefinitionPtr>{def}));
      if (code == 0 && !run_for(choose_seconds)) code = 1;
    }
    // The melee's start as the player waits it out: the scene change and its first frame.
    const auto start_at = clock_type::now();
    if (game::SceneCache::change_to(&tree, game::BattleStage::SCENE) != game::SceneChangeCode::OK) code = 1;
    start_scene_ms = ms_since(start_at);
    if (code == 0 && !app.step()) code = 1;
    start_ms = ms_since(start_at);
    starts_ms += (starts_ms.empty() ? "" : ",") + std::to_string(static_cast<long>(start_ms + 0.5));
    ++frames;
    chosen.clear();
    if (code == 0 && !run_for(1.0)) code = 1;
    report("battle_started", m);
    start_ms = -1.0;
    if (code == 0 && !run_for(seconds)) code = 1;
    report("battle", m);
    if (code == 0 && game::SceneCache::change_to(&tree, game::SceneCache::START_SCREEN) != game::SceneChangeCode::OK)
      code = 1;
    // Long enough for the renderer to drop the battle's images (and the memory to go back).
    if (code == 0 && !run_for(6.0)) code = 1;
    report("back_on_start_screen", m);
  }
  const Memory end = read_memory();
  std::printf(
      "{\"summary\":true,\"first_frame_ms\":%.1f,\"start_screen_rss_mb\":%.1f,\"end_rss_mb\":%.1f,"
      "\"peak_rss_mb\":%.1f,\"melees\":%d,\"starts_ms\":[%s]}\n",
      first_frame_ms, start.rss_mb, end.rss_mb, end.peak_mb, melees, starts_ms.c_str());
  app.request_quit();
  if (!temp_dir.empty()) std::filesystem::remove_all(temp_dir, ec);
  return code;
}
