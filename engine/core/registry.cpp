/*
 * Stores node factories in a map by exact path and builds a new node on each create() by calling
 * the stored one. Three separate registries share this class, so the same path may stand in more
 * than one of them. kind_key_of only shortens a path to a name; no lookup here uses it.
 */
#include "engine/core/registry.hpp"

namespace engine {

bool PathRegistry::add(const std::string& path, NodeFactory factory) {
  if (path.empty() || !factory) return false;
  // A second registration for a path replaces the first and still answers true.
  factories_[path] = std::move(factory);
  return true;
}

bool PathRegistry::has(const std::string& path) const { return factories_.count(path) > 0; }

std::unique_ptr<Node> PathRegistry::create(const std::string& path) const {
  auto it = factories_.find(path);
  if (it == factories_.end()) return nullptr;
  return it->second();
}

NodeFactory PathRegistry::factory(const std::string& path) const {
  auto it = factories_.find(path);
  // Hands out a copy, which stays callable after remove().
  return it == factories_.end() ? NodeFactory() : it->second;
}

std::vector<std::string> PathRegistry::paths() const {
  std::vector<std::string> out;
  for (const auto& [p, f] : factories_) out.push_back(p);
  return out;
}

void PathRegistry::remove(const std::string& path) { factories_.erase(path); }

// Function-local statics: registration runs from other translation units' static
// initialisers, so the registries must exist before their first use.
PathRegistry& component_registry() {
  // Never deleted, so it can still be used while other statics are destroyed at exit.
  static PathRegistry* r = new PathRegistry();
  return *r;
}
PathRegistry& scene_registry() {
  static PathRegistry* r = new PathRegistry();
  return *r;
}
PathRegistry& module_registry() {
  static PathRegistry* r = new PathRegistry();
  return *r;
}

std::string kind_key_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.find('.');
  // Cuts at the first dot, not the last: "x/claw.big.gd" gives "claw".
  if (dot != std::string::npos) base = base.substr(0, dot);
  return base;
}

}  // namespace engine
