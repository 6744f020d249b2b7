#pragma once
// Scene layouts by path, loaded once and kept for the whole run, and the one
// way every screen switches the running scene. Screens warm their likely next
// scenes in the background, one per frame, so no frame carries more than one
// load and a later switch costs none.
//
// Scenes are registered builders (engine/core/registry.hpp): loading a layout
// resolves its builder, and switching to it builds a fresh scene from it.
// Not a node: one cache serves the whole process.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"

namespace game {

// A loaded scene layout: what builds the scene of one path.
class SceneLayout {
 public:
  SceneLayout(std::string path, engine::NodeFactory build) : path_(std::move(path)), build_(std::move(build)) {}
  const std::string& path() const { return path_; }
  bool is_valid() const { return static_cast<bool>(build_); }
  // A new scene, or nullptr when the builder makes none.
  std::unique_ptr<engine::Node> instantiate() const { return build_ ? build_() : nullptr; }

 private:
  std::string path_;
  engine::NodeFactory build_;
};

// The answer of a scene switch.
enum class SceneChangeCode { OK, ERR_INVALID_PARAMETER, ERR_CANT_OPEN, ERR_CANT_CREATE };

class SceneCache {
 public:
  static constexpr const char* START_SCREEN = "scenes/ui/start_screen";
  static constexpr const char* BATTLE_STAGE = "scenes/battle/battle_stage";

  // Loads the scene into the cache unless it is there already.
  static void warm_scene(const std::string& path);
  // Replaces the running scene of `tree` by the cached layout (loaded first
  // when needed). When the path loads nothing the tree is asked to switch by
  // path itself, and its answer is returned. No tree: ERR_INVALID_PARAMETER.
  static SceneChangeCode change_to(engine::SceneTree* tree, const std::string& path);
  static void clear_cache();
  static bool is_cached(const std::string& path);
  // Phone layouts are chosen by this.
  static bool is_mobile_platform();

  // The screens' warm-up: from the next frame on, warms one path per frame,
  // in order, while `owner` is in the tree (it stops when the owner leaves).
  static void warm_in_background(engine::Node* owner, std::vector<std::string> paths);

 private:
  static std::shared_ptr<const SceneLayout> get_scene(const std::string& path);
};

}  // namespace game
