#pragma once
// Registries by path, filled by static registration at start-up:
//  - component kinds (`scripts/abilities/random_bounce_movement_ability`),
//  - scene layouts built by C++ builder functions (`scenes/battle/battle_stage`),
//  - optional modules (`scripts/debug/debug_manager`), present only when compiled in.
// The game never loads code from files.
//
//   ARENA_REGISTER_COMPONENT("scripts/abilities/elbow_ability", ElbowAbility);
//   ARENA_REGISTER_SCENE("scenes/ui/start_screen", [] { return std::make_unique<StartScreen>(); });
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.hpp"

namespace engine {

using NodeFactory = std::function<std::unique_ptr<Node>()>;

class PathRegistry {
 public:
  bool add(const std::string& path, NodeFactory factory);
  bool has(const std::string& path) const;
  // A new node of the kind, or nullptr for an unknown path.
  std::unique_ptr<Node> create(const std::string& path) const;
  // The builder registered for the path; empty for an unknown one.
  NodeFactory factory(const std::string& path) const;
  std::vector<std::string> paths() const;
  void remove(const std::string& path);

 private:
  std::map<std::string, NodeFactory> factories_;
};

PathRegistry& component_registry();
PathRegistry& scene_registry();
PathRegistry& module_registry();

// The kind key of a path: its base name without extension ("scripts/x/tiger_fear_status.gd" -> "tiger_fear_status").
std::string kind_key_of(const std::string& path);

namespace detail {
struct Registrar {
  Registrar(PathRegistry& reg, const char* path, NodeFactory f) { reg.add(path, std::move(f)); }
};
}  // namespace detail

}  // namespace engine

#define ARENA_CONCAT_INNER(a, b) a##b
#define ARENA_CONCAT(a, b) ARENA_CONCAT_INNER(a, b)
#define ARENA_REGISTER_COMPONENT(path, Type)                                                              \
  static ::engine::detail::Registrar ARENA_CONCAT(arena_component_registrar_, __LINE__)(                  \
      ::engine::component_registry(), path, [] { return std::unique_ptr<::engine::Node>(new Type()); })
#define ARENA_REGISTER_SCENE(path, builder) \
  static ::engine::detail::Registrar ARENA_CONCAT(arena_scene_registrar_, __LINE__)(::engine::scene_registry(), path, builder)
#define ARENA_REGISTER_MODULE(path, builder)                                                                 \
  static ::engine::detail::Registrar ARENA_CONCAT(arena_module_registrar_, __LINE__)(::engine::module_registry(), \
                                                                                   path, builder)
