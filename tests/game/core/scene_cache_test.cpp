// The scene cache: layouts loaded once and kept, switches through the cache
// or by path, the screens' one-scene-per-frame warm-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/headless.hpp"
#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "game/core/scene_cache.hpp"

using namespace game;

namespace {

// The cache and the scene registry outlive a test, so the fixture empties the cache on both sides
// of it and takes out the paths it registered. A switch is judged by the current scene's name,
// read after a frame has run.
class SceneCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { SceneCache::clear_cache(); }
  void TearDown() override {
    SceneCache::clear_cache();
    // registered_ also lists paths that a test has already taken out with unregister; they are
    // simply removed again.
    for (const std::string& p : registered_) engine::scene_registry().remove(p);
    engine::set_mobile_platform_override(std::nullopt);
  }
  // A scene whose root is named after the path's last part.
  void register_scene(const std::string& path) {
    // "scenes/test/cache_a" gives "cache_a". Without a slash rfind returns npos, and npos + 1
    // wraps to 0, so the whole path is the name.
    std::string name = path.substr(path.rfind('/') + 1);
    // name is captured by value because the builder runs after this method has returned.
    engine::scene_registry().add(path, [name] { return std::make_unique<engine::Node>(engine::StringName(name)); });
    registered_.push_back(path);
  }
  // Only the cache can build it from now on.
  static void unregister(const std::string& path) { engine::scene_registry().remove(path); }
  std::string current_name() const {
    engine::Node* s = tree.get_current_scene();
    return s ? std::string(s->get_name().c_str()) : std::string();
  }

  // Must stay above driver, which is built from it: members are initialised in the order they are
  // declared.
  engine::SceneTree tree;
  engine::HeadlessDriver driver{tree};
  std::vector<std::string> registered_;
};

}  // namespace

TEST_F(SceneCacheTest, ALayoutIsLoadedOnceAndKeptForEveryLaterSwitch) {
  register_scene("scenes/test/cache_a");
  engine::LogCapture log;
  SceneCache::warm_scene("scenes/test/cache_a");
  // With the builder gone, the second warm-up and both switches below can only succeed from the
  // cache.
  unregister("scenes/test/cache_a");
  SceneCache::warm_scene("scenes/test/cache_a");
  EXPECT_TRUE(SceneCache::is_cached("scenes/test/cache_a"));
  EXPECT_TRUE(log.entries().empty()) << "the second warm-up loaded nothing";

  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(SceneCache::change_to(&tree, "scenes/test/cache_a"), SceneChangeCode::OK);
    driver.frame();
    EXPECT_EQ(current_name(), "cache_a");
  }
}

TEST_F(SceneCacheTest, ASwitchToAPathNeverWarmedLoadsAndKeepsIt) {
  register_scene("scenes/test/cache_b");
  EXPECT_FALSE(SceneCache::is_cached("scenes/test/cache_b"));
  EXPECT_EQ(SceneCache::change_to(&tree, "scenes/test/cache_b"), SceneChangeCode::OK);
  EXPECT_TRUE(SceneCache::is_cached("scenes/test/cache_b"));
  driver.frame();
  EXPECT_EQ(current_name(), "cache_b");
  unregister("scenes/test/cache_b");
  // Another scene comes in between, so the name seen at the end must come from the second switch.
  tree.change_scene_to_node(std::make_unique<engine::Node>("Other"));
  driver.frame();
  EXPECT_EQ(SceneCache::change_to(&tree, "scenes/test/cache_b"), SceneChangeCode::OK) << "from the cache";
  driver.frame();
  EXPECT_EQ(current_name(), "cache_b");
}

TEST_F(SceneCacheTest, FailedSwitchesAnswerTheirCodeAndKeepTheRunningScene) {
  register_scene("scenes/test/running");
  // This path is known but its builder returns null, which must be told apart from a path that
  // cannot be opened.
  engine::scene_registry().add("scenes/test/empty_builder", [] { return std::unique_ptr<engine::Node>(); });
  registered_.push_back("scenes/test/empty_builder");
  ASSERT_EQ(SceneCache::change_to(&tree, "scenes/test/running"), SceneChangeCode::OK);
  driver.frame();
  struct Case {
    const char* what;
    engine::SceneTree* tree;
    std::string path;
    SceneChangeCode code;
    const char* logged;  // null: nothing
  } cases[] = {
      {"unknown path", &tree, "scenes/test/nowhere", SceneChangeCode::ERR_CANT_OPEN,
       "SceneCache: unable to load scene at scenes/test/nowhere"},
      {"empty path", &tree, "", SceneChangeCode::ERR_CANT_OPEN, nullptr},
      {"a builder that makes nothing", &tree, "scenes/test/empty_builder", SceneChangeCode::ERR_CANT_CREATE, nullptr},
      {"no tree", nullptr, "scenes/test/running", SceneChangeCode::ERR_INVALID_PARAMETER, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opened anew for each case, so the entry count covers that case alone.
    engine::LogCapture log;
    EXPECT_EQ(SceneCache::change_to(c.tree, c.path), c.code);
    if (c.logged) {
      ASSERT_EQ(log.entries().size(), 1u);
      EXPECT_EQ(log.entries()[0].text, c.logged);
      EXPECT_EQ(log.entries()[0].level, engine::LogLevel::Warning);
    } else {
      EXPECT_TRUE(log.entries().empty());
    }
    // A switch that had been queued in spite of the error would show after this frame.
    driver.frame();
    EXPECT_EQ(current_name(), "running");
  }
  EXPECT_FALSE(SceneCache::is_cached("scenes/test/nowhere"));
}

TEST_F(SceneCacheTest, ScreensWarmOneScenePerFrameWhileTheyAreInTheTree) {
  const std::vector<std::string> paths = {"scenes/test/warm_1", "scenes/test/warm_2", "scenes/test/warm_3"};
  for (const std::string& p : paths) register_scene(p);
  auto cached = [&] {
    int n = 0;
    for (const std::string& p : paths) n += SceneCache::is_cached(p) ? 1 : 0;
    return n;
  };
  engine::Node* screen = tree.root()->make_child<engine::Node>("Screen");
  SceneCache::warm_in_background(screen, paths);
  EXPECT_EQ(cached(), 0) << "nothing in the frame the screen was set up";
  for (int frame = 1; frame <= 3; ++frame) {
    driver.frame();
    EXPECT_EQ(cached(), frame) << "after frame " << frame;
    EXPECT_TRUE(SceneCache::is_cached(paths[static_cast<size_t>(frame - 1)])) << "in order";
  }

  SceneCache::clear_cache();
  // The screen is taken out and put back, then asks for the same three paths again with an empty
  // cache.
  auto owned = tree.root()->remove_child(screen);
  tree.root()->add_child(std::move(owned));
  SceneCache::warm_in_background(screen, paths);
  driver.frame();
  EXPECT_EQ(cached(), 1);
  // owned keeps the node alive, so the warming stops because the screen left the tree, not because
  // it was freed. Three frames would have been enough for the two paths left.
  owned = tree.root()->remove_child(screen);  // the screen leaves the tree, but lives on
  driver.frame(3);
  EXPECT_EQ(cached(), 1) << "a screen that has left stops warming";
}

TEST_F(SceneCacheTest, PhoneLayoutsFollowThePlatform) {
  EXPECT_FALSE(SceneCache::is_mobile_platform()) << "this desktop build";
  // The override is shared by the whole process; TearDown takes it off again.
  engine::set_mobile_platform_override(true);
  EXPECT_TRUE(SceneCache::is_mobile_platform());
}
