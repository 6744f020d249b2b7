#include "game/core/global_services.hpp"

#include "game/battle/battle_setup.hpp"
#include "game/core/debug_settings.hpp"
#include "game/settings/actor_settings.hpp"
#include "game/settings/audio_settings.hpp"
#include "game/settings/map_settings.hpp"
#include "game/ui/menu_audio.hpp"

namespace game {

void create_global_services(engine::SceneTree& tree) {
  engine::Node* root = tree.root();
  // The bridge first: the battle setup passes its portrait switches through to it.
  root->make_child<DebugSettings>();
  root->make_child<ActorSettings>();
  root->make_child<AudioSettings>();
  root->make_child<MapSettings>();
  root->make_child<BattleSetup>();
  root->make_child<MenuAudioController>();
}

}  // namespace game
