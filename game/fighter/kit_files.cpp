/*
 * Keeps one map, shared by the whole program, from ability kind to a function that builds its file
 * lists, and joins those lists for a fighter record.
 */
#include "game/fighter/kit_files.hpp"

#include <map>

#include "game/fighter/actor_definition.hpp"

namespace game {

namespace {
std::map<std::string, std::function<KitFiles()>, std::less<>>& kit_file_lists() {
  // Made on first use, so a registration from another file's static initialiser finds it ready.
  static std::map<std::string, std::function<KitFiles()>, std::less<>> lists;
  return lists;
}
}  // namespace

bool register_kit_files(std::string_view ability_kind, std::function<KitFiles()> files) {
  kit_file_lists()[std::string(ability_kind)] = std::move(files);
  return true;
}

KitFiles kit_files_of(std::string_view ability_kind) {
  auto it = kit_file_lists().find(ability_kind);
  // Calling an empty std::function would throw, so one counts as no files.
  return it == kit_file_lists().end() || !it->second ? KitFiles{} : it->second();
}

KitFiles kit_files_of(const ActorDefinition& def) {
  KitFiles all;
  for (const std::string& script : def.ability_scripts) {
    KitFiles kit = kit_files_of(script);
    all.sounds.insert(all.sounds.end(), kit.sounds.begin(), kit.sounds.end());
    all.images.insert(all.images.end(), kit.images.begin(), kit.images.end());
  }
  return all;
}

}  // namespace game
