// The game's entry point. The window loop arrives with the drawing layer; for
// now the tree runs a handful of headless frames so the build links end to end.
#include "engine/core/headless.hpp"
#include "engine/core/scene_tree.hpp"

int main() {
  engine::SceneTree tree;
  engine::HeadlessDriver driver(tree);
  driver.frame(1);
  return 0;
}
