#pragma once
// Files a kit decodes when its fighter is made beyond the fighter's own lists
// (its data's sounds and its asset folder): a summoned helper's sounds, a
// shared effect. A kit names them once, by its ability kind, and both its set-up
// and FighterPreparation read that list.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class ActorDefinition;

struct KitFiles {
  std::vector<std::string> sounds;  // resource paths
  std::vector<std::string> images;
};

// Registered at start-up (a static in the kit's file); a later call for the same kind replaces the list.
bool register_kit_files(std::string_view ability_kind, std::function<KitFiles()> files);
// The files of one ability kind (empty when it names none).
KitFiles kit_files_of(std::string_view ability_kind);
// Those of every ability of a fighter record, in ability order.
KitFiles kit_files_of(const ActorDefinition& def);

}  // namespace game
