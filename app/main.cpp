// The game's entry point: one window running the scene tree, the global
// services under its root, opening on the start screen.
//   comic_arena [--software] [--frames N]
//     --software  draw in software even where a graphics device is found
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/audio/audio_server.hpp"
#include "engine/core/log.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/app_runner.hpp"
#include "game/startup/global_services.hpp"
#include "game/core/scene_cache.hpp"
#include "game/core/window_shape.hpp"

int main(int argc, char** argv) {
  engine::AppConfig config;
  config.title = "碰碰乱斗";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--software") == 0) {
      config.software_renderer = true;
    } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      config.max_frames = std::atoi(argv[++i]);
    } else {
      engine::log_warning(engine::strfmt("unknown argument \"%s\" ignored", argv[i]));
    }
  }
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
