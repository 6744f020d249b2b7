// The kill effect: 0.2 slow motion shared by overlapping kills and restored
// through the debug settings when the last one ends; the caption's game-time
// animation; the one-shot kill sound on the tree's root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/core/game_speed.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/platform/app_runner.hpp"
#include "game/hud/kill_effect_overlay.hpp"
#include "support/hud_fixture.hpp"

using namespace game;

namespace {

// Puts one overlay on the HUD before each test and counts its finish signals. A test that needs
// another tree or target speed rebuilds both through make_tree() and make_overlay().
class KillEffectTest : public game::testing::HudTest {
 protected:
  // Points `overlay` at a new overlay and counts its endings in `finished`, which is not zeroed
  // here: a test that calls this again for a fresh count resets it itself.
  void make_overlay() {
    overlay = hud->add(make_kill_effect_overlay());
    overlay->kill_effect_finished.connect([this] { ++finished; });
  }
  // The base goes first because make_overlay() needs its `hud`.
  void SetUp() override {
    HudTest::SetUp();
    make_overlay();
  }
  // Null both when no caption is up and when a test has cleared `overlay` after freeing it.
  engine::Node* caption() const { return overlay ? overlay->get_child_by_name("KillLabelInstance") : nullptr; }
  int sound_players() const {
    int n = 0;
    for (engine::Node* c : tree->root()->get_children())
      if (dynamic_cast<engine::AudioPlayer*>(c)) ++n;
    return n;
  }

  KillEffectOverlay* overlay = nullptr;
  int finished = 0;
};

struct Kill {
  double at;  // real seconds
  bool slow;
};
struct Probe {
  double at;
  double scale;
};
// Both lists must be in time order, and no kill may come after the last probe: the test's loop
// walks forward and stops there, so such a kill would never be played and the count of endings
// would fall short.
struct OverlapCase {
  const char* what;
  std::vector<Kill> kills;
  std::vector<Probe> probes;
};

}  // namespace

// Each slow kill holds 0.2 for 1.2 s of real time from its own start. With slow kills at 0.0 and
// 0.5 the ends fall at 1.2 and 1.7, so 1.25 and 1.65 still read 0.2 and 1.75 reads 1.0.
TEST_F(KillEffectTest, SlowMotionLastsUntilTheLastSlowKillEnds) {
  const OverlapCase cases[] = {
      {"one slow kill: 0.2 for 1.2 s of real time", {{0.0, true}}, {{0.0, 0.2}, {1.15, 0.2}, {1.25, 1.0}}},
      {"two slow kills 0.5 s apart: the first end does not restore",
       {{0.0, true}, {0.5, true}},
       {{1.25, 0.2}, {1.65, 0.2}, {1.75, 1.0}}},
      {"a plain kill during slow motion neither slows nor ends it",
       {{0.0, true}, {0.5, false}},
       {{0.6, 0.2}, {1.15, 0.2}, {1.25, 1.0}, {1.75, 1.0}}},
      {"slow motion begun after a plain kill outlives the plain kill's end",
       {{0.0, false}, {0.5, true}},
       {{0.25, 1.0}, {1.25, 0.2}, {1.75, 1.0}}},
      {"plain kills never touch the time scale", {{0.0, false}, {0.3, false}}, {{0.1, 1.0}, {1.0, 1.0}}},
  };
  for (const OverlapCase& c : cases) {
    SCOPED_TRACE(c.what);
    make_tree();
    make_overlay();
    finished = 0;
    size_t next_kill = 0;
    for (const Probe& p : c.probes) {
      while (true) {
        // Due kills go first, so a probe at 0.0 already sees the kill at 0.0. The 1e-9 absorbs
        // rounding in the summed frame times.
        while (next_kill < c.kills.size() && c.kills[next_kill].at <= now() + 1e-9)
          overlay->play_kill_effect(c.kills[next_kill++].slow);
        if (now() + 1e-9 >= p.at) break;
        driver->frame();
      }
      EXPECT_NEAR(time_scale(), p.scale, 1e-9) << "at " << p.at << " s";
    }
    // The latest effect starts at 0.5 s and needs 1.2 s, so none is left running at 3.0 s.
    run_until(3.0);
    EXPECT_EQ(finished, static_cast<int>(c.kills.size())) << "each effect announces its end once";
    EXPECT_EQ(overlay->slow_motion_count(), 0);
    EXPECT_DOUBLE_EQ(time_scale(), 1.0);
  }
}

TEST_F(KillEffectTest, TheEndOfSlowMotionRestoresTheDebugTargetSpeed) {
  // SetUp() has already built a tree with the default speed; it is taken down so that
  // make_tree(2.0) can replace it.
  TearDown();
  make_tree(2.0);
  make_overlay();
  // 3.0 differs from both the target 2.0 and the plain 1.0, so the last check tells which of the
  // three comes back.
  GameTimeScale(*tree).set_game_speed(3.0);  // the speed widget's value before the kill
  overlay->play_kill_effect(true);
  EXPECT_DOUBLE_EQ(time_scale(), 0.2);
  run_until(1.3);
  EXPECT_DOUBLE_EQ(time_scale(), 2.0);
}

TEST_F(KillEffectTest, LeavingTheBattleDuringSlowMotionRestoresAtOnce) {
  TearDown();
  make_tree(2.0);
  make_overlay();
  overlay->play_kill_effect(true);
  // With two effects holding the slow motion, leaving must give up both holds and not just one.
  overlay->play_kill_effect(true);
  run_until(0.5);
  ASSERT_DOUBLE_EQ(time_scale(), 0.2);
  overlay->detach_and_free();
  overlay = nullptr;
  EXPECT_DOUBLE_EQ(time_scale(), 2.0) << "at once, not when the effects would have ended";
  // Well past 1.2 s, when both effects would have ended: a late end would show up in `finished` or
  // in the time scale.
  run_until(2.0);
  EXPECT_EQ(finished, 0) << "the waiting effects were abandoned with the overlay";
  EXPECT_DOUBLE_EQ(time_scale(), 2.0);
}

TEST_F(KillEffectTest, TheCaptionRunsOnGameTimeSoSlowMotionStretchesIt) {
  struct Case {
    bool slow;
    // Real seconds on either side of the caption's end. In slow motion 0.24 s of game time pass in
    // 1.2 s and the other 1.01 s pass at normal speed, so it ends near 2.21; at normal speed it
    // ends at 1.25.
    double still_shown_at, gone_by;
  } cases[] = {
      // 0.24 s of its 1.25 s of game time pass in the 1.2 s of slow motion.
      {true, 2.15, 2.25},
      {false, 1.2, 1.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slow ? "slow motion" : "normal speed");
    make_tree();
    make_overlay();
    auto* tmpl = overlay->get_node_as<engine::CanvasItem>("KillLabel");
    ASSERT_NE(tmpl, nullptr);
    EXPECT_FALSE(tmpl->is_visible()) << "the template is never shown itself";
    overlay->play_kill_effect(c.slow);
    auto* shown = dynamic_cast<KillCaption*>(caption());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->is_visible());
    EXPECT_FLOAT_EQ(shown->get_scale().x, 0.1f);
    EXPECT_EQ(shown->get_pivot_offset(), dynamic_cast<engine::Control*>(tmpl)->get_pivot_offset());
    run_until(c.still_shown_at);
    // Looked up again, since `shown` would dangle if the caption had been removed during the run.
    ASSERT_NE(caption(), nullptr);
    EXPECT_FLOAT_EQ(dynamic_cast<KillCaption*>(caption())->get_scale().x, 1.0f) << "popped and settled";
    run_until(c.gone_by);
    EXPECT_EQ(caption(), nullptr);
    EXPECT_FALSE(tmpl->is_visible());
  }
}

TEST_F(KillEffectTest, EveryKillPlaysItsOwnSoundOnTheRootThatOutlivesTheScene) {
  overlay->play_kill_effect(false);
  run_until(0.05);
  overlay->play_kill_effect(false);
  EXPECT_EQ(sound_players(), 2) << "overlapping kills each play in full";
  tree->change_scene_to_node(std::make_unique<engine::Node>("Elsewhere"));
  driver->frame();
  overlay = nullptr;
  EXPECT_EQ(sound_players(), 2) << "the sounds go on after the stage is gone";
  run_until(3.0);
  EXPECT_EQ(sound_players(), 0) << "each player is removed when its sound has ended";
}

TEST_F(KillEffectTest, WithoutCaptionOrSoundTheRestOfTheEffectRuns) {
  // Made directly and not through make_kill_effect_overlay(), so it has neither the KillLabel
  // template nor a sound.
  auto* bare = hud->make_child<KillEffectOverlay>("Bare");
  int ends = 0;
  bare->kill_effect_finished.connect([&] { ++ends; });
  bare->play_kill_effect(true);
  EXPECT_DOUBLE_EQ(time_scale(), 0.2);
  EXPECT_EQ(bare->get_child_count(), 0);
  EXPECT_EQ(sound_players(), 0);
  run_until(1.3);
  EXPECT_EQ(ends, 1);
  EXPECT_DOUBLE_EQ(time_scale(), 1.0);
}

TEST_F(KillEffectTest, TheCaptionPopsUpInTheUpperMiddle) {
  overlay->play_kill_effect(false);
  run_until(0.3);
  auto frame = engine::capture_frame(*tree, 1280, 720);
  if (const char* dir = std::getenv("ARENA_TEST_PNG_DIR")) {
    std::filesystem::create_directories(dir);
    engine::capture_png(*tree, (std::filesystem::path(dir) / "kill_effect.png").string(), 1280, 720);
  }
  auto* shown = dynamic_cast<KillCaption*>(caption());
  ASSERT_NE(shown, nullptr);
  engine::Rect2 r = shown->get_global_rect();
  EXPECT_NEAR(r.get_center().x, 640.0f, 1.0f);
  EXPECT_LT(r.get_center().y, 360.0f);
  // Some of the caption's picture is painted around its centre.
  int painted = 0;
  // Takes 31 samples, 10 px apart, on the horizontal line through the centre. Asking for more than
  // 5 bright ones allows for the gaps between and inside the glyphs.
  for (int dx = -150; dx <= 150; dx += 10) {
    engine::Color c = frame->get_pixel(static_cast<int>(r.get_center().x) + dx, static_cast<int>(r.get_center().y));
    if (c.r + c.g + c.b > 0.3f) ++painted;
  }
  EXPECT_GT(painted, 5);
}
