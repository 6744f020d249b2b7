// The game's entry point: one window running the scene tree, opened on the
// start screen once the global services exist.
//   comic_arena [--software] [--frames N]
#include <cstdlib>
#include <cstring>

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/app_runner.hpp"
#include "game/core/scene_cache.hpp"
#include "game/core/startup.hpp"

int main(int argc, char** argv) {
  engine::AppConfig config;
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
  game::create_global_services(tree);
  game::SceneCache::change_to(&tree, game::SceneCache::START_SCREEN);
  return app.run();
}
