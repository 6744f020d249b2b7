// Runs one scene headless (no window, silent audio) with the game's global
// services and saves a picture of it.
//   screen_shot --scene PATH --out FILE
//               [--frames N]      frames to run first, and after each click (default 30)
//               [--size WxH]      picture and view size in pixels (default 1280x720)
//               [--mobile]        the phone forms of the screens
//               [--click X,Y]     repeatable: a left press and release there (pixels of --size),
//                                 each followed by --frames frames
//               [--data-dir DIR]  the per-user data folder (default: the game's own)
//               [--seed N]        the seed screens draw their random numbers from (default 1), so
//                                 the same arguments give the same picture
// Exit status: 0 picture written; 2 bad arguments or unknown scene; 1 picture not written.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_server.hpp"
#include "engine/core/headless.hpp"
#include "engine/core/input_event.hpp"
#include "engine/core/paths.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/app_runner.hpp"
#include "engine/render/view.hpp"
#include "game/core/scene_cache.hpp"
#include "game/startup/global_services.hpp"

namespace {

constexpr const char* kUsage =
    "usage: screen_shot --scene PATH --out FILE [--frames N] [--size WxH] [--mobile] [--click X,Y]... "
    "[--data-dir DIR] [--seed N]\n";

struct Options {
  std::string scene;
  std::string out;
  int frames = 30;
  int seed = 1;
  int width = 1280;
  int height = 720;
  bool mobile = false;
  std::vector<engine::Vec2> clicks;
  std::string data_dir;
};

int bad(const std::string& message) {
  std::fprintf(stderr, "screen_shot: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// A whole decimal number in [lo, hi]; false for anything else.
bool parse_int(const char* text, int lo, int hi, int& out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

// Two numbers joined by `sep` ("1280x720", "640,360").
bool parse_pair(const char* text, char sep, double& a, double& b) {
  const char* mid = std::strchr(text, sep);
  if (!mid) return false;
  std::string first(text, mid);
  char* end = nullptr;
  a = std::strtod(first.c_str(), &end);
  if (first.empty() || *end != '\0') return false;
  b = std::strtod(mid + 1, &end);
  // "nan" and "inf" parse too, and every range check passes a NaN.
  return mid[1] != '\0' && *end == '\0' && std::isfinite(a) && std::isfinite(b);
}

// 0 when the options are whole, else the exit status after the message.
int parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (arg == "--mobile") {
      o.mobile = true;
    } else if (arg == "--scene" || arg == "--out" || arg == "--frames" || arg == "--size" || arg == "--click" ||
               arg == "--data-dir" || arg == "--seed") {
      if (!value(v)) return bad(arg + " needs a value");
      if (arg == "--scene") {
        o.scene = v;
      } else if (arg == "--out") {
        o.out = v;
      } else if (arg == "--data-dir") {
        o.data_dir = v;
      } else if (arg == "--frames") {
        if (!parse_int(v, 0, 100000, o.frames)) return bad("--frames wants a whole number from 0 to 100000");
      } else if (arg == "--seed") {
        if (!parse_int(v, 0, 2147483647, o.seed)) return bad("--seed wants a whole number from 0");
      } else if (arg == "--size") {
        double w = 0, h = 0;
        if (!parse_pair(v, 'x', w, h) || w < 16 || h < 16 || w > 8192 || h > 8192 || w != static_cast<int>(w) ||
            h != static_cast<int>(h))
          return bad("--size wants WxH in whole pixels, 16 to 8192 each (e.g. 1280x720)");
        o.width = static_cast<int>(w);
        o.height = static_cast<int>(h);
      } else {
        double x = 0, y = 0;
        if (!parse_pair(v, ',', x, y)) return bad("--click wants X,Y in pixels (e.g. 640,360)");
        o.clicks.emplace_back(x, y);
      }
    } else {
      return bad("unknown argument \"" + arg + "\"");
    }
  }
  if (o.scene.empty()) return bad("--scene is required");
  if (o.out.empty()) return bad("--out is required");
  for (engine::Vec2 c : o.clicks)
    if (c.x < 0 || c.y < 0 || c.x >= o.width || c.y >= o.height) return bad("--click lies outside --size");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (int status = parse(argc, argv, o)) return status;
  if (!engine::scene_registry().has(o.scene)) {
    std::fprintf(stderr, "screen_shot: unknown scene \"%s\"\n", o.scene.c_str());
    return 2;
  }
  // Headless and silent whatever the caller's environment says.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!o.data_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(o.data_dir, ec);
    engine::set_user_data_dir_override(o.data_dir);
  }
  engine::set_mobile_platform_override(o.mobile);
  engine::rng().pin_seed(static_cast<std::uint64_t>(o.seed));
  engine::Vec2 size(o.width, o.height);
  engine::set_view_size(size);

  engine::SceneTree tree;
  engine::HeadlessDriver driver(tree);
  // Started up as the game starts: the sound output first, then the services.
  engine::AudioServer::get();
  game::create_global_services(tree);
  game::SceneCache::change_to(&tree, o.scene);
  driver.frame(o.frames);
  for (engine::Vec2 at : o.clicks) {
    tree.push_input(engine::InputEvent::mouse_motion(at, {}));
    tree.push_input(engine::InputEvent::mouse_button(at, engine::MouseButton::Left, true));
    driver.frame(o.frames);
    tree.push_input(engine::InputEvent::mouse_button(at, engine::MouseButton::Left, false));
    driver.frame(o.frames);
  }
  if (!engine::capture_png(tree, o.out, o.width, o.height, size)) {
    std::fprintf(stderr, "screen_shot: unable to write %s\n", o.out.c_str());
    return 1;
  }
  std::printf("screen_shot: saved %s\n", o.out.c_str());
  return 0;
}
