/*
 * Opens the sound output and then adds the six services to the root. Nothing checks for services
 * already there, so a second call would add a second set, and instance() would answer the newer
 * ones.
 */
#include "game/core/startup.hpp"

#include "engine/audio/audio_server.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/core/debug_settings.hpp"
#include "game/settings/actor_settings.hpp"
#include "game/settings/audio_settings.hpp"
#include "game/settings/map_settings.hpp"
#include "game/ui/menu_audio.hpp"

namespace game {

void create_global_services(engine::SceneTree& tree) {
  engine::AudioServer::get();
  engine::Node* root = tree.root();
  // They do not depend on each other's order of creation.
  root->make_child<ActorSettings>();
  root->make_child<AudioSettings>();
  root->make_child<MapSettings>();
  root->make_child<DebugSettings>();
  root->make_child<BattleSetup>();
  root->make_child<MenuAudioController>();
}

}  // namespace game
