#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/headless.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/line2d.hpp"
#include "game/kits/gorvak/gorvak_effects.hpp"

using namespace game;
using engine::Vec2;

namespace {

// A stand-in animated by tweens of its own, the way any other effect animates.
struct Twin {
  engine::Node2D* part;
  engine::Node2D* twin;
  bool faded_and_grown;  // else only thinned (a streak fades over a time of its own)
};

struct GorvakEffects : ::testing::Test {
  engine::SceneTree tree;
  engine::HeadlessDriver driver{tree};
  engine::Node2D* stage = nullptr;

  void SetUp() override {
    engine::rng().seed(11);
    auto root = std::make_unique<engine::Node2D>("Stage");
    root->set_position(Vec2(30.0f, -20.0f));  // the effect is placed in world terms whatever the root's place
    stage = tree.root()->add(std::move(root));
  }

  std::vector<engine::Node2D*> parts(engine::Node* effect) {
    std::vector<engine::Node2D*> out;
    for (const auto& child : effect->children_view())
      if (auto* part = dynamic_cast<engine::Node2D*>(child.get())) out.push_back(part);
    return out;
  }

  // A twin of `part` whose opacity and scale (and width, for a line) go where `part`'s known courses go.
  engine::Node2D* twin_of(engine::Node2D* part, double opacity_time, Vec2 scale_to, double scale_time,
                          double width_time) {
    engine::Node2D* twin = nullptr;
    if (auto* line = dynamic_cast<engine::Line2D*>(part)) {
      auto* t = stage->make_child<engine::Line2D>("Twin");
      t->set_width(line->get_width());
      t->create_tween()->tween_float_from_current([t] { return t->get_width(); },
                                                  [t](double w) { t->set_width(w); }, 0.35, width_time);
      twin = t;
    } else {
      twin = stage->make_child<engine::Node2D>("Twin");
    }
    if (opacity_time > 0.0)
      twin->create_tween()->tween_float_from_current([twin] { return twin->get_opacity(); },
                                                     [twin](double a) { twin->set_opacity(a); }, 0.0, opacity_time);
    if (scale_time > 0.0)
      twin->create_tween()->tween_vec2_from_current([twin] { return twin->get_scale(); },
                                                    [twin](Vec2 s) { twin->set_scale(s); }, scale_to, scale_time);
    return twin;
  }
};

TEST_F(GorvakEffects, TheBlastsPartsRunTheirCoursesAsTweensOfTheirOwnAndTheBlastLeavesAfterItsTime) {
  gorvak_fx::BlastParams params;
  params.muzzle = Vec2(200.0f, 150.0f);
  params.direction = Vec2(1.0f, 0.0f);
  params.half_cone = 0.45;
  params.pellet_count = 8;
  params.spark_count = 3;
  params.impact_sparks_per_hit = 2;
  params.smoke_count = 2;
  // An enemy straight ahead cuts some streaks short: their bursts and impact sparks appear.
  engine::Node2D* blast = gorvak_fx::spawn_shotgun_blast(stage, params, {{Vec2(300.0f, 150.0f), 20.0f}});
  ASSERT_NE(blast, nullptr);
  engine::Weak<engine::Node2D> alive(blast);
  const std::vector<engine::Node2D*> all = parts(blast);
  ASSERT_GE(all.size(), 2u + 8u + 3u + 2u);

  // The muzzle flash and its core have fixed courses; every streak thins to the same width over the blast.
  std::vector<Twin> twins = {{all[0], twin_of(all[0], 0.12, Vec2(1.25f, 1.35f), 0.12, 0.0), true},
                             {all[1], twin_of(all[1], 0.08, Vec2(1.35f, 1.2f), 0.08, 0.0), true}};
  int streaks = 0, cut = 0;
  for (engine::Node2D* part : all) {
    auto* line = dynamic_cast<engine::Line2D*>(part);
    if (line && line->get_z_index() == 3) {
      twins.push_back({part, twin_of(part, 0.0, Vec2(), 0.0, params.blast_duration), false});
      ++streaks;
    }
    if (dynamic_cast<engine::Polygon2D*>(part) && part->get_z_index() == 7) ++cut;
  }
  ASSERT_EQ(streaks, params.pellet_count);
  ASSERT_GT(cut, 0) << "the enemy ahead stops some streaks";
  ASSERT_LT(cut, params.pellet_count) << "and some pass beside it";

  for (int frame = 1; frame <= 24; ++frame) {
    if (frame == 10) {
      // The flash's courses ended at 0.12 s while the streaks' go on: an ended course writes no more.
      for (engine::Node2D* n : {twins[0].part, twins[0].twin}) {
        n->set_opacity(0.5);
        n->set_scale(Vec2(2.0f, 2.0f));
      }
    }
    driver.frame();
    for (const Twin& t : twins) {
      const std::string at = "frame " + std::to_string(frame) + ", part " + std::string(t.part->get_name().str());
      if (t.faded_and_grown) {
        ASSERT_EQ(t.part->get_opacity(), t.twin->get_opacity()) << at;
        ASSERT_EQ(t.part->get_scale(), t.twin->get_scale()) << at;
      } else {
        auto* line = static_cast<engine::Line2D*>(t.part);
        ASSERT_EQ(line->get_width(), static_cast<engine::Line2D*>(t.twin)->get_width()) << at;
      }
    }
  }
  // By 0.4 s every other part has faded out: a course ends on its end value, whatever its length.
  for (std::size_t i = 1; i < all.size(); ++i) EXPECT_EQ(all[i]->get_opacity(), 0.0) << all[i]->get_name().str();
  EXPECT_EQ(all[0]->get_opacity(), 0.5);
  ASSERT_TRUE(alive) << "the blast stays for 0.42 s";
  driver.frame(2);
  EXPECT_FALSE(alive);
}

// The parts come with their names made: they must be the names the tree itself would have given them, on a
// blast small enough for the tree to search its children and on one big enough for it to index them.
TEST_F(GorvakEffects, PartsAreNamedAsTheTreeWouldNameThem) {
  for (int pellets : {3, 18}) {
    SCOPED_TRACE(::testing::Message() << pellets << " pellets");
    gorvak_fx::BlastParams params;
    params.muzzle = Vec2(200.0f, 150.0f);
    params.direction = Vec2(0.0f, 1.0f);
    params.half_cone = 0.5;
    params.pellet_count = pellets;
    engine::Node2D* blast = gorvak_fx::spawn_shotgun_blast(stage, params, {{Vec2(200.0f, 260.0f), 25.0f}});
    engine::Node2D* boom = gorvak_fx::spawn_rocket_explosion(stage, Vec2(500.0f, 300.0f), 90.0);
    for (engine::Node* effect : {static_cast<engine::Node*>(blast), static_cast<engine::Node*>(boom)}) {
      auto* named_by_tree = stage->make_child<engine::Node2D>("NamedByTree");
      std::vector<std::string> given, by_tree;
      for (const auto& part : effect->children_view()) {
        given.push_back(part->get_name().str());
        const char* base = dynamic_cast<engine::Polygon2D*>(part.get()) ? "Polygon"
                           : given.back() == "Ring"                      ? "Ring"
                                                                         : "Line";
        by_tree.push_back(named_by_tree->make_child<engine::Node2D>(engine::StringName(base))->get_name().str());
      }
      if (effect == blast) {
        EXPECT_GE(given.size(), pellets == 18 ? 39u : 10u);  // the tree indexes a parent's names from 32
      }
      EXPECT_EQ(given, by_tree);
    }
  }
}

TEST_F(GorvakEffects, TheRocketExplosionsPartsEndWhereTheyAreSentAndTheExplosionLeaves) {
  engine::Node2D* boom = gorvak_fx::spawn_rocket_explosion(stage, Vec2(400.0f, 300.0f), 120.0);
  ASSERT_NE(boom, nullptr);
  engine::Weak<engine::Node2D> alive(boom);
  const std::vector<engine::Node2D*> all = parts(boom);
  ASSERT_EQ(all.size(), 3u + 18u);
  EXPECT_EQ(boom->get_global_position(), Vec2(400.0f, 300.0f));
  // The blast disc and the ring start small and grow to full size.
  EXPECT_EQ(all[1]->get_scale(), Vec2(0.2f, 0.2f));
  EXPECT_EQ(all[2]->get_scale(), Vec2(0.25f, 0.25f));
  driver.frame();
  EXPECT_GT(all[1]->get_scale().x, 0.2f);
  EXPECT_LT(all[1]->get_scale().x, 1.0f);
  EXPECT_GT(all[1]->get_opacity(), 0.0);
  EXPECT_LT(all[1]->get_opacity(), 1.0);
  driver.frame(13);  // 0.23 s: every growth is over, the explosion not yet gone
  ASSERT_TRUE(alive);
  EXPECT_EQ(all[0]->get_scale(), Vec2(2.4f, 2.4f));
  EXPECT_EQ(all[1]->get_scale(), Vec2(1.0f, 1.0f));
  EXPECT_EQ(all[2]->get_scale(), Vec2(1.0f, 1.0f));
  EXPECT_EQ(all[0]->get_opacity(), 0.0);
  for (std::size_t i = 3; i < all.size(); ++i) EXPECT_EQ(all[i]->get_opacity(), 0.0) << "spark " << i;
  EXPECT_GT(all[2]->get_opacity(), 0.0) << "the ring fades for 0.28 s";
  driver.frame(3);  // 0.28 s
  EXPECT_FALSE(alive);
}

}  // namespace
