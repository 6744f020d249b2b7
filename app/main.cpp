// The game's entry point: one window running the scene tree. The screens
// arrive with the game's scenes; until then the tree runs an empty scene.
//   comic_arena [--software] [--frames N]
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/log.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/app_runner.hpp"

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
  tree.change_scene_to_node(std::make_unique<engine::Node>("Empty"));
  engine::AppRunner app(tree, config);
  if (!app.open()) return 1;
  return app.run();
}
