#include "game/startup/global_services.hpp"

#include "game/battle/battle_setup.hpp"
#include "game/core/debug_settings.hpp"
#include "game/settings/actor_settings.hpp"
#include "game/settings/audio_settings.hpp"
#include "game/settings/map_settings.hpp"
#include "game/audio/menu_audio.hpp"

namespace game {

namespace {

template <typename T>
void create_once(engine::Node* root) {
  if (!root->find_child_of_type<T>(false)) root->make_child<T>();
}

}  // namespace

void create_global_services(engine::SceneTree& tree) {
  engine::Node* root = tree.root();
  // The bridge first: the battle setup passes its portrait switches through to it.
  create_once<DebugSettings>(root);
  create_once<ActorSettings>(root);
  create_once<AudioSettings>(root);
  create_once<MapSettings>(root);
  create_once<BattleSetup>(root);
  create_once<MenuAudioController>(root);
}

}  // namespace game
