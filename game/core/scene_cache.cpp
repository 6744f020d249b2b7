/*
 * Resolves scene paths to layouts through the scene registry, keeps them in one process-wide map,
 * and switches scenes by building a fresh node tree from the layout. Warming and switching share
 * the same look-up, so a warmed path skips the registry later. A path that resolves to nothing is
 * not stored, so it is looked up again next time.
 */
#include "game/core/scene_cache.hpp"

#include <map>

#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/task.hpp"

namespace game {

namespace {

// Allocated on first use and not deleted, so static destructors that run at exit can still reach
// it.
std::map<std::string, std::shared_ptr<const SceneLayout>>& cache() {
  static auto* c = new std::map<std::string, std::shared_ptr<const SceneLayout>>();
  return *c;
}

SceneChangeCode code_of(engine::SceneChangeResult r) {
  switch (r) {
    case engine::SceneChangeResult::Ok:
      return SceneChangeCode::OK;
    case engine::SceneChangeResult::CantOpen:
      return SceneChangeCode::ERR_CANT_OPEN;
    case engine::SceneChangeResult::CantCreate:
      return SceneChangeCode::ERR_CANT_CREATE;
  }
  return SceneChangeCode::ERR_CANT_OPEN;
}

// Both parameters are held by value because the coroutine outlives the caller's frame. The wait
// comes first in the loop, so the owner is checked anew after each one.
engine::Task warm_one_per_frame(engine::Weak<engine::Node> owner, std::vector<std::string> paths) {
  for (const std::string& path : paths) {
    co_await engine::next_frame();
    engine::Node* node = owner.get();
    if (!node || !node->is_inside_tree()) co_return;
    SceneCache::warm_scene(path);
  }
}

}  // namespace

std::shared_ptr<const SceneLayout> SceneCache::get_scene(const std::string& path) {
  if (path.empty()) return nullptr;
  auto& map = cache();
  if (auto it = map.find(path); it != map.end()) {
    if (it->second && it->second->is_valid()) return it->second;
    map.erase(it);
  }
  engine::NodeFactory build = engine::scene_registry().factory(path);
  if (!build) {
    engine::log_warning(engine::strfmt("SceneCache: unable to load scene at %s", path.c_str()));
    return nullptr;
  }
  auto layout = std::make_shared<const SceneLayout>(path, std::move(build));
  map[path] = layout;
  return layout;
}

void SceneCache::warm_scene(const std::string& path) { get_scene(path); }

SceneChangeCode SceneCache::change_to(engine::SceneTree* tree, const std::string& path) {
  if (!tree) return SceneChangeCode::ERR_INVALID_PARAMETER;
  if (std::shared_ptr<const SceneLayout> layout = get_scene(path)) {
    std::unique_ptr<engine::Node> scene = layout->instantiate();
    if (!scene) return SceneChangeCode::ERR_CANT_CREATE;
    tree->change_scene_to_node(std::move(scene));
    return SceneChangeCode::OK;
  }
  // Reached for an empty or unregistered path; the tree then decides the result.
  return code_of(tree->change_scene_to_path(path));
}

void SceneCache::clear_cache() { cache().clear(); }

bool SceneCache::is_cached(const std::string& path) { return cache().count(path) > 0; }

bool SceneCache::is_mobile_platform() { return engine::is_mobile_platform(); }

void SceneCache::warm_in_background(engine::Node* owner, std::vector<std::string> paths) {
  if (!owner || paths.empty()) return;
  owner->start_task(warm_one_per_frame(engine::Weak<engine::Node>(owner), std::move(paths)));
}

}  // namespace game
