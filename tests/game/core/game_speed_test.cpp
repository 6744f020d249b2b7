// The game's time-scale rule: game speed, slow motion in place of it, the
// strongest dash multiplied in, and the floor.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/headless.hpp"
#include "engine/core/scene_tree.hpp"
#include "game/core/game_speed.hpp"

using namespace game;

// Each part is held under its holder's instance id, so releasing one leaves the others in force.
TEST(GameTimeScale, WritersHoldOnlyTheirPart) {
  engine::SceneTree tree;
  engine::HeadlessDriver driver(tree);
  GameTimeScale ts(tree);
  auto* kill_a = tree.root()->make_child<engine::Node>("KillA");
  auto* kill_b = tree.root()->make_child<engine::Node>("KillB");
  auto* dash = tree.root()->make_child<engine::Node>("Dash");
  auto* dash2 = tree.root()->make_child<engine::Node>("Dash2");
  ts.set_game_speed(3.0);
  ts.hold_slow_motion(kill_a->get_instance_id());
  ts.hold_slow_motion(kill_b->get_instance_id());
  // The slow motion replaces the 3.0 rather than scaling it: 0.2, not 0.6.
  EXPECT_DOUBLE_EQ(ts.get(), 0.2) << "overlapping kills still 0.2";
  ts.hold_dash_factor(dash->get_instance_id(), 0.5);
  ts.hold_dash_factor(dash2->get_instance_id(), 0.1);
  // The smallest factor is the strongest: 0.2 * 0.1 = 0.02, with the 0.5 left out.
  EXPECT_NEAR(ts.get(), 0.02, 1e-12) << "strongest dash multiplied in";
  ts.release_slow_motion(kill_a->get_instance_id());
  EXPECT_NEAR(ts.get(), 0.02, 1e-12);
  dash2->queue_free();
  // queue_free takes effect in this frame, after which 0.2 * 0.5 is left.
  driver.frame();
  EXPECT_NEAR(ts.get(), 0.1, 1e-12) << "a freed holder's part drops";
  ts.release_slow_motion(kill_b->get_instance_id());
  // With both kills released the game speed returns under the remaining dash: 3.0 * 0.5.
  EXPECT_NEAR(ts.get(), 1.5, 1e-12) << "a dash that began in slow motion does not leave the game at 0.2";
  ts.release_dash_factor(dash->get_instance_id());
  ts.set_game_speed(1.0);
  EXPECT_DOUBLE_EQ(ts.get(), 1.0);
  ts.hold_dash_factor(dash->get_instance_id(), 0.001);
  EXPECT_DOUBLE_EQ(ts.get(), 0.01) << "floored";
  ts.set_game_speed(std::nan(""));
  EXPECT_DOUBLE_EQ(ts.get_game_speed(), 1.0) << "not a number: normal speed";
  tree.time_scale().reset();
  // The reset also drops the dash held at 0.001, which would otherwise keep this at 0.01.
  EXPECT_DOUBLE_EQ(GameTimeScale(tree).get(), 1.0) << "a stage exit's reset keeps the rule";
  EXPECT_EQ(tree.time_scale().get_rule(), &GameTimeScale::combine);
}
