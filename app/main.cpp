// The game's entry point: one window running the scene tree, the global
// services under its root, opening on the start screen. `comic_arena --help`
// prints what it takes (game/startup/launch_options.cpp).
#include <cstdio>
#include <memory>
#include <string>

#include "engine/audio/audio_server.hpp"
#include "engine/core/log.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/app_runner.hpp"
#include "game/startup/global_services.hpp"
#include "game/startup/launch_options.hpp"
#include "game/core/scene_cache.hpp"
#include "game/core/window_shape.hpp"

int main(int argc, char** argv) {
  const game::LaunchOptions options = game::parse_launch_options(argc, argv);
  if (options.help) {
    std::fputs(game::LAUNCH_USAGE, stdout);
    return 0;
  }
  for (const std::string& arg : options.unknown)
    engine::log_warning(engine::strfmt("unknown argument \"%s\" ignored", arg.c_str()));
  if (!options.unknown.empty()) std::fputs(game::LAUNCH_USAGE, stderr);
  engine::AppConfig config;
  config.title = "碰碰乱斗";
  config.software_renderer = options.software_renderer;
  config.max_frames = options.max_frames;
  engine::SceneTree tree;
  engine::AppRunner app(tree, config);
  if (!app.open()) return 1;
  // The battle's portrait presentation reshapes the window (and the content) and centres it.
  game::set_window_resizer([&app](engine::Vec2 size) {
    app.set_window_size(static_cast<int>(size.x), static_cast<int>(size.y));
    app.set_logical_size(size);
    engine::Vec2 p = game::centred_window_position(app.get_usable_screen_area(), size);
    app.set_window_position(static_cast<int>(p.x), static_cast<int>(p.y));
  });
  // The sound output is chosen before the first screen, and the services exist before it.
  engine::AudioServer::get();
  game::create_global_services(tree);
  if (game::SceneCache::change_to(&tree, game::SceneCache::START_SCREEN) != game::SceneChangeCode::OK) {
    engine::log_error("the start screen could not be opened");
    return 1;
  }
  return app.run();
}
