/*
 * Checks DebugSettings as a bridge to a debug manager that is found through the module registry.
 * With a debug build and a real manager registered, getters and setters are forwarded to it;
 * otherwise getters give fixed defaults and setters do nothing. The tests set the build override
 * and the registry entry before they create the DebugSettings, and they use GameTimeScale to see
 * what restore_game_speed writes into the scene tree.
 */
#include <gtest/gtest.h>

#include "game/core/game_speed.hpp"
#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "game/core/debug_settings.hpp"
#include "support/fake_debug_manager.hpp"

using namespace game;
using engine::Vec2;
using game::testing::FakeManager;

namespace {

class DebugSettingsTest : public ::testing::Test {
 protected:
  // The registry entry, the build override and the fake's target speed are static or global, so
  // they would leak into the next test if they were not undone here.
  void TearDown() override {
    engine::module_registry().remove(DebugSettings::DEBUG_MANAGER_PATH);
    engine::set_debug_build_override(std::nullopt);
    FakeManager::target_speed.reset();
  }
  static void register_fake() {
    engine::module_registry().add(DebugSettings::DEBUG_MANAGER_PATH, [] { return std::make_unique<FakeManager>(); });
  }
  // Every answer of a bridge without a manager.
  static void expect_release_defaults(DebugSettings& d) {
    EXPECT_FALSE(d.is_debug_build());
    EXPECT_DOUBLE_EQ(d.get_target_speed(), 1.0);
    EXPECT_FALSE(d.is_speed_widget_enabled());
    EXPECT_FALSE(d.is_collision_shapes_visible());
    EXPECT_FALSE(d.is_9by16_mode());
    EXPECT_FALSE(d.is_multiplayer_9by16_mode());
    EXPECT_DOUBLE_EQ(d.get_multiplayer_9by16_map_width(), 1440.0);
    EXPECT_DOUBLE_EQ(d.get_multiplayer_9by16_map_height(), 1440.0);
    EXPECT_EQ(d.get_multiplayer_9by16_map_size(), Vec2(1440, 1440));
    EXPECT_DOUBLE_EQ(d.get_multiplayer_9by16_camera_zoom(), 0.5);
    EXPECT_FALSE(d.is_9by16_preset_text_visible());
    EXPECT_TRUE(d.get_multiplayer_9by16_custom_texts().empty());
  }
};

}  // namespace

// A manager can be absent in two ways: the build is not a debug build although the module is
// registered, or the build is right and the module is not there.
TEST_F(DebugSettingsTest, WithoutAManagerEveryAnswerIsTheDefault) {
  struct Case {
    const char* name;
    bool debug_build;
    bool module_present;
  } cases[] = {{"release build with the module", false, true}, {"debug build without it", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::set_debug_build_override(c.debug_build);
    if (c.module_present) register_fake();
    engine::SceneTree tree;
    auto* d = tree.root()->make_child<DebugSettings>();
    EXPECT_EQ(DebugSettings::instance(), d);
    expect_release_defaults(*d);
    // Setters change nothing.
    d->set_9by16_mode(true);
    d->set_speed_widget_enabled(true);
    d->set_multiplayer_9by16_camera_zoom(2.0);
    d->set_multiplayer_9by16_custom_texts({engine::ValueMap{{"text", "x"}}});
    d->save_settings();
    d->load_settings();
    d->clear_local_user_data();
    expect_release_defaults(*d);
    // 3.0 is set first so that the fall to 1.0 can be seen. Each GameTimeScale here is a
    // temporary: the speed itself is kept by the tree.
    GameTimeScale(tree).set_game_speed(3.0);
    d->restore_game_speed();
    EXPECT_EQ(GameTimeScale(tree).get_game_speed(), 1.0);
    // Without this the second case would find the module that the first one registered.
    engine::module_registry().remove(DebugSettings::DEBUG_MANAGER_PATH);
  }
}

TEST_F(DebugSettingsTest, ForwardsToTheManagerOfADebugBuild) {
  engine::set_debug_build_override(true);
  register_fake();
  FakeManager::target_speed = 2.0;
  engine::SceneTree tree;
  auto* d = tree.root()->make_child<DebugSettings>();
  ASSERT_TRUE(d->is_debug_build());
  auto* m = d->find_child_of_type<FakeManager>();
  ASSERT_NE(m, nullptr);
  GameTimeScale(tree).set_game_speed(0.5);
  d->restore_game_speed();
  EXPECT_EQ(GameTimeScale(tree).get_game_speed(), 2.0);
  d->set_9by16_mode(true);
  EXPECT_TRUE(d->is_9by16_mode());
  EXPECT_TRUE(m->saved_immediately);
  d->set_9by16_mode(false, false);
  EXPECT_FALSE(m->saved_immediately);
  d->set_multiplayer_9by16_map_width(800);
  // Only the width was set; 2000 is the fake's own height and differs from the default 1440, so
  // the answer must come from the manager.
  EXPECT_EQ(d->get_multiplayer_9by16_map_size(), Vec2(800, 2000));
  d->set_multiplayer_9by16_custom_texts({engine::ValueMap{{"text", "字幕"}}});
  ASSERT_EQ(d->get_multiplayer_9by16_custom_texts().size(), 1u);
  d->save_settings();
  EXPECT_EQ(m->saves, 1);

  FakeManager::target_speed.reset();  // a manager without a target speed means 1.0
  d->restore_game_speed();
  EXPECT_EQ(GameTimeScale(tree).get_game_speed(), 1.0);
}

TEST_F(DebugSettingsTest, AModuleThatIsNoManagerIsIgnoredWithAWarning) {
  engine::set_debug_build_override(true);
  engine::module_registry().add(DebugSettings::DEBUG_MANAGER_PATH, [] { return std::make_unique<engine::Node>(); });
  // Capturing starts before the DebugSettings exists, so a warning given while it is built is
  // caught too.
  engine::LogCapture log;
  DebugSettings d;
  EXPECT_FALSE(d.is_debug_build());
  EXPECT_EQ(d.get_child_count(), 0);
  EXPECT_TRUE(log.contains("is not a debug manager"));
}
