// Start-up: the six services under the root, made once.
#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/core/debug_settings.hpp"
#include "game/startup/global_services.hpp"
#include "game/settings/actor_settings.hpp"
#include "game/settings/audio_settings.hpp"
#include "game/settings/map_settings.hpp"
#include "game/audio/menu_audio.hpp"
#include "support/settings_fixture.hpp"

using namespace game;

namespace {

// Calls the start-up function on a bare tree and checks what hangs under its root, with no scene
// or frame involved.
class GlobalServicesTest : public UserDirTest {
 protected:
  engine::SceneTree tree;
};

}  // namespace

TEST_F(GlobalServicesTest, StartUpMakesTheSixServicesOnceUnderTheRoot) {
  create_global_services(tree);
  // The repeat is the point of the test: services made anew would bring the root to 12 children
  // instead of 6. The parent checks then show that the instances handed out are the ones in this
  // tree.
  create_global_services(tree);
  EXPECT_EQ(tree.root()->get_child_count(), 6) << "a second call makes none again";
  EXPECT_EQ(DebugSettings::instance()->get_parent(), tree.root());
  EXPECT_EQ(ActorSettings::instance()->get_parent(), tree.root());
  EXPECT_EQ(AudioSettings::instance()->get_parent(), tree.root());
  EXPECT_EQ(MapSettings::instance()->get_parent(), tree.root());
  EXPECT_EQ(BattleSetup::instance()->get_parent(), tree.root());
  EXPECT_EQ(MenuAudioController::instance()->get_name(), engine::StringName("MenuAudio"));
}
