// The menus' drifting-portrait background: which images it takes from the
// fighter catalog, where portraits start and head, how many live at once,
// their fade envelope, and the layer's place among the screen's controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "support/data_root_fixture.hpp"
#include "engine/core/headless.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/view.hpp"
#include "engine/ui/ui.hpp"
#include "game/menus/drifting_actor_layer.hpp"

using namespace game;

namespace {

class DriftingLayerTest : public DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    engine::clear_texture_cache();
    engine::set_view_size({1280, 720});
    engine::rng().seed(7);
    auto scene = std::make_unique<engine::Control>("Screen");
    screen = scene.get();
    screen->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    backdrop = screen->make_child<engine::ColorRect>(engine::Color::rgba8(11, 99, 182), "Background");
    backdrop->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    button = screen->make_child<engine::Button>("开始", "Menu");
    tree.change_scene_to_node(std::move(scene));
    tree.flush_deferred();
  }
  void TearDown() override {
    engine::clear_texture_cache();
    DataRootTest::TearDown();
  }

  // An image in the scratch root, copied from one of the game's portraits.
  void write_image(const std::string& res_path) const {
    std::filesystem::path to = data_root_.path() / (res_path + ".png");
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(std::filesystem::path(ARENA_DATA_ROOT) / "assets/actors/brolo/idle_0.png", to);
  }
  // A fighter whose animations each hold the given frame paths.
  void write_animated(const std::string& id, const std::string& default_animation,
                      const std::vector<std::pair<std::string, std::string>>& animations) const {
    std::string frames;
    for (const auto& [name, frame] : animations) {
      if (!frames.empty()) frames += ", ";
      frames += "\"" + name + "\": {\"frames\": [" + (frame.empty() ? "" : "\"" + frame + "\"") + "]}";
    }
    write_data("data/actors/" + id + ".json", "{\"id\": \"" + id + "\", \"display_name\": \"" + id +
                                                  "\", \"default_animation\": \"" + default_animation +
                                                  "\", \"sprite_frames\": {" + frames + "}}");
  }
  // One fighter with one usable image, loaded, and the layer set up.
  void one_fighter_layer() {
    write_image("assets/drift/solo");
    write_animated("solo", "idle", {{"idle", "assets/drift/solo"}});
    drift.load_actor_textures();
    ASSERT_EQ(drift.textures().size(), 1u);
    drift.setup_drift_layer(screen, backdrop);
  }
  static bool inside(engine::Vec2 p, engine::Vec2 field) {
    return p.x >= 0 && p.y >= 0 && p.x <= field.x && p.y <= field.y;
  }
  static engine::Vec2 centre(const DriftingActorLayer::Drifter& d) {
    engine::TextureRect* n = d.node.get();
    return n->get_position() + n->get_size() * 0.5f;
  }

  engine::SceneTree tree;
  engine::HeadlessDriver driver{tree};
  engine::Control* screen = nullptr;
  engine::ColorRect* backdrop = nullptr;
  engine::Button* button = nullptr;
  DriftingActorLayer drift;
};

}  // namespace

TEST_F(DriftingLayerTest, PortraitImagesAreFrameZeroOfEachFighterOnceEach) {
  write_image("assets/drift/shared");
  write_image("assets/drift/own");
  write_image("assets/drift/walk");
  write_animated("a_twin", "idle", {{"idle", "assets/drift/shared"}});
  write_animated("b_twin", "idle", {{"idle", "assets/drift/shared"}, {"run", "assets/drift/own"}});
  write_animated("c_no_default", "stand", {{"walk", "assets/drift/walk"}, {"idle", "assets/drift/own"}});
  write_animated("d_no_frames", "idle", {{"idle", ""}});
  write_fighter("e_no_frame_set.json", "e_no_frame_set");
  drift.load_actor_textures();
  std::vector<std::string> paths;
  for (const auto& t : drift.textures()) paths.push_back(std::filesystem::path(t->get_path()).stem().string());
  EXPECT_EQ(paths, (std::vector<std::string>{"shared", "walk"}))
      << "the twins share one entry; without its default animation a fighter shows its first one";
  drift.load_actor_textures();
  EXPECT_EQ(drift.textures().size(), 2u) << "reloading starts afresh";
}

TEST_F(DriftingLayerTest, TheLayerLiesRightAboveTheBackdropAndNeverTakesTheMouse) {
  one_fighter_layer();
  engine::Control* layer = drift.layer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->get_name(), engine::StringName(DriftingActorLayer::LAYER_NAME));
  EXPECT_EQ(layer->get_index(), backdrop->get_index() + 1);
  EXPECT_LT(layer->get_index(), button->get_index());
  EXPECT_EQ(layer->get_mouse_filter(), engine::MouseFilter::Ignore);
  EXPECT_TRUE(layer->is_clipping_contents());
  EXPECT_EQ(layer->get_size(), engine::Vec2(1280, 720));
  for (const auto& d : drift.drifters()) EXPECT_EQ(d.node->get_mouse_filter(), engine::MouseFilter::Ignore);
  button->set_rect(engine::Rect2(0, 0, 1280, 720));
  int presses = 0;
  button->pressed.connect([&presses] { ++presses; });
  driver.click({640, 360});
  EXPECT_EQ(presses, 1) << "portraits lie beneath the screen's controls";
}

TEST_F(DriftingLayerTest, SixStartInsideTheFieldUnseenAndASeventhEntersFromAnEdgeOnTheFirstFrame) {
  one_fighter_layer();
  engine::Vec2 field = drift.field_size();
  ASSERT_EQ(drift.drifters().size(), 6u);
  for (const auto& d : drift.drifters()) {
    EXPECT_TRUE(inside(centre(d), field));
    EXPECT_EQ(d.node->get_opacity(), 0.0);
    EXPECT_EQ(d.node->get_texture(), drift.textures()[0]) << "one usable image: every portrait shows it";
  }
  drift.tick_drifters(1.0 / 60.0);
  ASSERT_EQ(drift.drifters().size(), 7u);
  EXPECT_FALSE(inside(centre(drift.drifters().back()), field));
  EXPECT_GE(drift.spawn_countdown(), 0.35 - 1e-9);
  EXPECT_LE(drift.spawn_countdown(), 0.8);
}

TEST_F(DriftingLayerTest, NeverMoreThanFourteenAliveAndEachKeepsItsSizeWhileItDrifts) {
  one_fighter_layer();
  std::map<engine::ObjectId, engine::Vec2> sizes;
  size_t most = 0;
  int freed = 0;
  for (int frame = 0; frame < 60 * 40; ++frame) {
    drift.tick_drifters(1.0 / 60.0);
    most = std::max(most, drift.drifters().size());
    for (const auto& d : drift.drifters()) {
      engine::Vec2 s = d.node->get_size();
      auto [it, fresh] = sizes.emplace(d.node.id(), s);
      // Moving edges in floats may round the last bit of the side, never more.
      EXPECT_NEAR(s.x, it->second.x, 1e-3);
      EXPECT_NEAR(s.x, s.y, 1e-3);
      EXPECT_GE(s.x, 86.0f);
      EXPECT_LE(s.x, 142.0f);
      EXPECT_GE(d.velocity.length(), 82.0f - 1e-3f);
      EXPECT_LE(d.velocity.length(), 148.0f + 1e-3f);
    }
    if (frame % 60 == 0) driver.frame();  // lets the freed portraits go
  }
  freed = static_cast<int>(sizes.size() - drift.drifters().size());
  EXPECT_EQ(most, 14u);
  EXPECT_GT(freed, 14) << "portraits end their way and make room";
  EXPECT_EQ(drift.layer()->get_child_count(), static_cast<int>(drift.drifters().size()));
}

TEST_F(DriftingLayerTest, OpacityFadesInOverTheFirst12PercentAndOutOverTheLast18) {
  const double peak = 0.26;
  struct Case {
    double age;  // fraction of the life gone
    double alpha;
  } cases[] = {{0.0, 0.0}, {0.06, peak * 0.5}, {0.12, peak}, {0.5, peak},
               {0.82, peak}, {0.91, peak * 0.5}, {1.0, 0.0}, {1.3, 0.0}};
  for (double lifetime : {2.0, 15.0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "lifetime " << lifetime << ", age " << c.age);
      double life = lifetime * (1.0 - c.age);
      EXPECT_NEAR(DriftingActorLayer::get_drifter_alpha(life, lifetime, peak), c.alpha, 1e-9);
    }
  }
  EXPECT_EQ(DriftingActorLayer::get_drifter_alpha(5.0, 5.0, peak), 0.0);
}

TEST_F(DriftingLayerTest, APortraitStartedInsideHasAShorterWayThanOneEnteringFromAnEdge) {
  one_fighter_layer();
  double inside_total = 0, edge_total = 0;
  engine::Vec2 field = drift.field_size();
  for (int i = 0; i < 400; ++i) {
    auto [a, target_a] = drift.make_drift_path(true);
    auto [b, target_b] = drift.make_drift_path(false);
    EXPECT_TRUE(inside(a, field));
    EXPECT_FALSE(inside(b, field));
    EXPECT_FALSE(inside(target_a, field));
    EXPECT_FALSE(inside(target_b, field));
    inside_total += a.distance_to(target_a);
    edge_total += b.distance_to(target_b);
  }
  EXPECT_LT(inside_total, edge_total * 0.8);
}

TEST_F(DriftingLayerTest, APortraitFreedBySomeoneElseIsDroppedOnTheNextFrame) {
  one_fighter_layer();
  drift.drifters()[2].node->detach_and_free();
  drift.tick_drifters(0.0);
  // The first tick also spawns the edge portrait: six left of the seven.
  EXPECT_EQ(drift.drifters().size(), 6u);
}

TEST_F(DriftingLayerTest, WithoutAnyUsableImageTheLayerStaysEmpty) {
  write_fighter("plain.json", "plain");
  drift.load_actor_textures();
  EXPECT_TRUE(drift.textures().empty());
  engine::Control* layer = drift.setup_drift_layer(screen, backdrop);
  ASSERT_NE(layer, nullptr);
  for (int i = 0; i < 120; ++i) drift.tick_drifters(1.0 / 60.0);
  EXPECT_TRUE(drift.drifters().empty());
  EXPECT_EQ(layer->get_child_count(), 0);
}

TEST_F(DriftingLayerTest, AFixedFieldIgnoresTheWindowAndTheLayerMayDrawOutsideItsRect) {
  DriftParams p;
  p.fixed_field = engine::Vec2(1280, 720);
  p.clip = false;
  p.layer_min_size = engine::Vec2(1280, 720);
  DriftingActorLayer fixed(p);
  engine::set_view_size({640, 360});
  EXPECT_EQ(fixed.field_size(), engine::Vec2(1280, 720));
  EXPECT_EQ(drift.field_size(), engine::Vec2(640, 360));
  engine::Control* layer = fixed.setup_drift_layer(screen, backdrop);
  EXPECT_FALSE(layer->is_clipping_contents());
  EXPECT_EQ(layer->get_size(), engine::Vec2(1280, 720)) << "its minimum size holds in a smaller window";
}
