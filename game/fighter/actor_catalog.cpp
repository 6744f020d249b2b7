/*
 * Finds the actor records in the data folder and hands them out as paths, as path and record
 * pairs, or as records ordered by label. The folder scan runs on first need and its sorted result
 * is kept; records load one by one when asked for and are then kept under their path. Both
 * listings of records go through the path list and then the loader, skipping what fails to load.
 * Hiding applies to the scan alone, so a hidden actor still loads when its path is given directly.
 */
#include "game/fighter/actor_catalog.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"

namespace game {

namespace {

struct Caches {
  // An empty list means the scan ran and found nothing, which is different from no value.
  std::optional<std::vector<std::string>> paths;  // nothing until discovery ran
  std::map<std::string, ConstActorDefinitionPtr, std::less<>> records;
};

Caches& caches() {
  // Never deleted, so it stays usable while other statics are destroyed at exit.
  static Caches* c = new Caches();
  return *c;
}

bool ends_with(std::string_view s, std::string_view end) {
  // The size test must come first: with a shorter s the subtraction would wrap and compare would
  // throw.
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool is_hidden(std::string_view path) {
  const auto& hidden = ActorCatalog::hidden_actor_paths();
  return std::find(hidden.begin(), hidden.end(), path) != hidden.end();
}

// The reference points into the cache, so it must not be held across clear_cache().
const std::vector<std::string>& discovered_paths() {
  Caches& c = caches();
  if (c.paths) return *c.paths;
  c.paths.emplace();
  auto names = engine::list_resource_dir(ActorCatalog::ACTOR_DATA_DIR);
  if (!names) {
    // Not retried: a missing folder stays missing for the run.
    engine::log_warning(engine::strfmt("ActorCatalog: unable to open %s", ActorCatalog::ACTOR_DATA_DIR));
    return *c.paths;
  }
  for (std::string_view name : *names) {
    // The export suffix sits outside the actor extension, so it has to come off before the
    // extension is tested.
    if (ends_with(name, ActorCatalog::EXPORTED_RESOURCE_SUFFIX))
      name.remove_suffix(std::string_view(ActorCatalog::EXPORTED_RESOURCE_SUFFIX).size());
    if (!ends_with(name, ActorCatalog::ACTOR_RESOURCE_EXTENSION)) continue;
    name.remove_suffix(std::string_view(ActorCatalog::ACTOR_RESOURCE_EXTENSION).size());
    if (name.empty()) continue;
    std::string path = std::string(ActorCatalog::ACTOR_DATA_DIR) + "/" + std::string(name);
    if (is_hidden(path)) continue;
    // A record listed both with and without the export suffix ends up as the same path twice.
    if (std::find(c.paths->begin(), c.paths->end(), path) != c.paths->end()) continue;
    c.paths->push_back(std::move(path));
  }
  std::sort(c.paths->begin(), c.paths->end());  // bytewise on UTF-8 is code point order
  return *c.paths;
}

// Lowercases ASCII only, leaving UTF-8 multibyte characters intact. "Zed" and "amy" become "zed"
// and "amy", so amy sorts first, where raw bytes would put Z (0x5A) before a (0x61).
std::string sort_label(const ActorDefinition& d) {
  std::string label = d.display_name.empty() ? d.id.str() : d.display_name;
  std::transform(label.begin(), label.end(), label.begin(),
                 [](unsigned char ch) { return static_cast<char>(ch < 0x80 ? std::tolower(ch) : ch); });
  return label;
}

}  // namespace

const std::vector<std::string>& ActorCatalog::hidden_actor_paths() {
  // The sparring partner never attacks: it is for headless runs and tests, not a fighter to pick.
  static const auto* hidden = new std::vector<std::string>{"data/actors/noxley", "data/actors/hoodlum_scooter",
                                                           "data/actors/sparring_partner"};
  return *hidden;
}

std::vector<std::string> ActorCatalog::get_actor_paths(std::string_view default_path, bool default_first) {
  std::vector<std::string> paths = discovered_paths();
  if (default_path.empty()) return paths;
  if (paths.empty()) return {std::string(default_path)};
  // Here the default is not added, even if the scan did not find it.
  if (!default_first) return paths;
  std::vector<std::string> out{std::string(default_path)};
  for (auto& p : paths)
    if (p != default_path) out.push_back(std::move(p));
  return out;
}

std::vector<ActorCatalogEntry> ActorCatalog::get_actor_entries(std::string_view default_path, bool default_first) {
  std::vector<ActorCatalogEntry> out;
  for (std::string& path : get_actor_paths(default_path, default_first)) {
    if (auto d = load_actor_definition(path)) out.push_back({std::move(path), std::move(d)});
  }
  return out;
}

std::vector<ConstActorDefinitionPtr> ActorCatalog::get_actor_definitions() {
  std::vector<std::pair<std::string, ConstActorDefinitionPtr>> labelled;
  for (const std::string& path : discovered_paths()) {
    if (auto d = load_actor_definition(path)) labelled.emplace_back(sort_label(*d), std::move(d));
  }
  // Equal labels keep their path order.
  std::stable_sort(labelled.begin(), labelled.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ConstActorDefinitionPtr> out;
  out.reserve(labelled.size());
  for (auto& [label, d] : labelled) out.push_back(std::move(d));
  return out;
}

ConstActorDefinitionPtr ActorCatalog::load_actor_definition(std::string_view actor_path) {
  if (actor_path.empty()) return nullptr;
  Caches& c = caches();
  if (auto it = c.records.find(actor_path); it != c.records.end()) return it->second;
  std::string path(actor_path);
  ConstActorDefinitionPtr record = load_actor_definition_file(path);
  if (!record) {
    // Failures are not cached, so each later request tries the file again and warns again.
    engine::log_warning(engine::strfmt("ActorCatalog: unable to load actor at %s", path.c_str()));
    return nullptr;
  }
  c.records.emplace(path, record);
  return record;
}

void ActorCatalog::clear_cache() {
  caches().paths.reset();
  caches().records.clear();
}

}  // namespace game
