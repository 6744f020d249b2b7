#pragma once
// Which fighters exist: the fighter data files of "data/actors", their records
// loaded once and kept for the whole run, offered as paths, as path-and-record
// entries with the default fighter first, or sorted by display name.
//
// A fighter path is "data/actors/" plus the file's name without ".json"
// ("data/actors/brolo"). Cached records are shared by every caller and never
// changed; a fighter gets its own copy through ActorSettings.
//
// Stateless apart from the process-wide caches; one game thread.
#include <string>
#include <string_view>
#include <vector>

#include "game/fighter/actor_definition.hpp"

namespace game {

struct ActorCatalogEntry {
  std::string path;
  ConstActorDefinitionPtr definition;
};

class ActorCatalog {
 public:
  static constexpr const char* ACTOR_DATA_DIR = "data/actors";
  static constexpr const char* DEFAULT_ACTOR_PATH = "data/actors/brolo";
  static constexpr const char* ACTOR_RESOURCE_EXTENSION = ".json";
  // Packaged builds may add this to data file names; it is ignored.
  static constexpr const char* EXPORTED_RESOURCE_SUFFIX = ".remap";
  // Fighters that no list offers (made by other fighters' kits, or only for tests).
  static const std::vector<std::string>& hidden_actor_paths();

  // The discovered paths in ascending order. With a default path: the list is
  // just that path when nothing was found, and with `default_first` it comes
  // first (once), found or not.
  static std::vector<std::string> get_actor_paths(std::string_view default_path = {}, bool default_first = false);
  // One entry per path of get_actor_paths whose record loads, in that order.
  static std::vector<ActorCatalogEntry> get_actor_entries(std::string_view default_path = {},
                                                          bool default_first = false);
  // Every discovered fighter's record that loads, sorted by display name in
  // lower case (the id when the name is empty); equal names keep path order.
  static std::vector<ConstActorDefinitionPtr> get_actor_definitions();
  // The record of a path, hidden ones included; nullptr for an empty path or
  // a file that does not load (warned about at every attempt, never cached).
  static ConstActorDefinitionPtr load_actor_definition(std::string_view actor_path);
  // Forgets the discovered paths and every loaded record.
  static void clear_cache();
};

}  // namespace game
