// Start-up and the start screen: the six services under the root, the
// screen's music and warm-up, and its button starting a default duel.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/headless.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/view.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/core/debug_settings.hpp"
#include "game/core/global_services.hpp"
#include "game/core/scene_cache.hpp"
#include "game/settings/actor_settings.hpp"
#include "game/settings/audio_settings.hpp"
#include "game/settings/map_settings.hpp"
#include "game/ui/menu_audio.hpp"
#include "game/ui/start_screen.hpp"
#include "settings_fixture.hpp"

using namespace game;

namespace {

// Runs the start screen headless, from the scene change through its first two frames to a click on
// its button. The real battle stage is swapped for a bare node in the scene registry, so warming
// the stage and starting a duel need none of its content. SetUp() creates the services, and the
// tests reach them through their instance() calls.
class StartScreenTest : public UserDirTest {
 protected:
  void SetUp() override {
    UserDirTest::SetUp();
    engine::set_view_size({1280, 720});
    SceneCache::clear_cache();
    // A stand-in stage, whatever the build registers there; put back afterwards.
    saved_stage_ = engine::scene_registry().factory(SceneCache::BATTLE_STAGE);
    // The cache is emptied before this, so no stage made by the former factory can be handed out.
    // The node's name is how the test recognises where the button led.
    engine::scene_registry().add(SceneCache::BATTLE_STAGE,
                                 [] { return std::make_unique<engine::Node>(engine::StringName("StandInStage")); });
    create_global_services(tree);
  }
  void TearDown() override {
    engine::scene_registry().remove(SceneCache::BATTLE_STAGE);
    if (saved_stage_) engine::scene_registry().add(SceneCache::BATTLE_STAGE, saved_stage_);
    SceneCache::clear_cache();
    UserDirTest::TearDown();
  }

  engine::SceneTree tree;
  engine::HeadlessDriver driver{tree};
  engine::NodeFactory saved_stage_;
};

}  // namespace

TEST_F(StartScreenTest, StartUpMakesTheSixServicesOnceUnderTheRoot) {
  // SetUp() has already made the first call.
  create_global_services(tree);
  EXPECT_EQ(tree.root()->get_child_count(), 6) << "a second call makes none again";
  EXPECT_EQ(DebugSettings::instance()->get_parent(), tree.root());
  EXPECT_EQ(ActorSettings::instance()->get_parent(), tree.root());
  EXPECT_EQ(AudioSettings::instance()->get_parent(), tree.root());
  EXPECT_EQ(MapSettings::instance()->get_parent(), tree.root());
  EXPECT_EQ(BattleSetup::instance()->get_parent(), tree.root());
  EXPECT_EQ(MenuAudioController::instance()->get_name(), engine::StringName("MenuAudio"));
}

TEST_F(StartScreenTest, TheScreenAsksForMusicWarmsTheStageAndStartsADefaultDuel) {
  ASSERT_EQ(SceneCache::change_to(&tree, StartScreen::SCENE), SceneChangeCode::OK);
  // The first frame sets the screen up and the second one warms the stage; the two are checked
  // apart.
  driver.frame();
  auto* screen = dynamic_cast<StartScreen*>(tree.get_current_scene());
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(MenuAudioController::instance()->is_menu_bgm_requested());
  EXPECT_TRUE(MenuAudioController::instance()->get_bgm_player()->is_playing());
  EXPECT_TRUE(screen->get_start_button()->get_meta(MenuAudioController::META_BOUND).as_bool());
  driver.frame();
  EXPECT_TRUE(SceneCache::is_cached(SceneCache::BATTLE_STAGE)) << "warmed the frame after the screen was set up";

  BattleSetup* setup = BattleSetup::instance();
  // Leaves a multiplayer battle and a different fighter behind on purpose. Without them the checks
  // after the click would pass even if the button reset nothing.
  setup->configure_multiplayer({TeamConfig{"A", {"data/actors/brolo"}, 0}.to_value(),
                                TeamConfig{"B", {"data/actors/brolo"}, 1}.to_value()});
  setup->set_player_actor_path(0, "data/actors/other");
  // Clicks where the button really lies, so its layout and input handling are tested as well.
  driver.click(screen->get_start_button()->get_global_rect().get_center());
  EXPECT_FALSE(setup->is_multiplayer_mode());
  EXPECT_EQ(setup->get_player_actor_path(0), BattleSetup::DEFAULT_ACTOR_PATH);
  EXPECT_EQ(tree.get_current_scene()->get_name(), engine::StringName("StandInStage"));
}
