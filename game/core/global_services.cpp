#include "game/core/global_services.hpp"

#include "game/battle/battle_setup.hpp"
#include "game/core/debug_settings.hpp"
#include "game/settings/actor_settings.hpp"
#include "game/settings/audio_settings.hpp"
#include "game/settings/map_settings.hpp"
#include "game/ui/menu_audio.hpp"

namespace game {

namespace {

template <typename T>
void install(engine::Node* root) {
  if (!root->find_child_of_type<T>(false)) root->make_child<T>();
}

}  // namespace

void install_global_services(engine::SceneTree& tree) {
  engine::Node* root = tree.root();
  // The debug bridge first: the battle setup passes its portrait switches through to it.
  install<DebugSettings>(root);
  install<ActorSettings>(root);
  install<AudioSettings>(root);
  install<MapSettings>(root);
  install<BattleSetup>(root);
  install<MenuAudioController>(root);
}

}  // namespace game
