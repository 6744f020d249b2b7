/*
 * Runs short battles through the fixture's frame driver and reads hit points to check whom a
 * hitbox damages and how often. Each test places fighters around an attacker, submits damage
 * circles to its controller and advances frames. Health carries over between the stages of a test,
 * so later expectations build on earlier damage.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>

#include "engine/audio/audio_player.hpp"
#include "engine/core/log.hpp"
#include "engine/render/draw_tree.hpp"
#include "engine/render/label2d.hpp"
#include "engine/render/render_target.hpp"
#include "game/fighter/vfx_controller.hpp"
#include "game/settings/audio_settings.hpp"
#include "support/battle_fixture.hpp"
#include "support/damage_hook_ability.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

TEST(Hitboxes, HitEachEnemyOnceAndTestFiveTimes) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a"), {400, 300}, 0);
  ActorBody* enemy = f.spawn(make_definition("e"), {450, 300}, 1);
  ActorBody* mate = f.spawn(make_definition("m"), {350, 300}, 0);
  auto* hb = a->controller<HitboxController>();
  hb->submit_request(HitboxRequest::damage_circle(nullptr, 100, Vec2(), 10));
  int steps = 0;
  // The cap of 20 turns a hitbox that never expires into a failed count instead of a hang.
  while (hb->active_count() > 0 && steps < 20) {
    f.driver.frame();
    steps++;
  }
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(BattleFixture::health(enemy)->current_hp, 90);
  EXPECT_EQ(BattleFixture::health(mate)->current_hp, 100);
  EXPECT_EQ(BattleFixture::health(a)->current_hp, 100);
  f.battle->set_phase(BattlePhase::READY);
  hb->submit_request(HitboxRequest::damage_circle(nullptr, 100, Vec2(), 10));
  f.driver.frame(10);
  EXPECT_EQ(BattleFixture::health(enemy)->current_hp, 90) << "expired before the battle was active";
}

TEST(Hitboxes, LimitedResultsAndLateArrivalsHitOnce) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a"), {400, 300}, 0);
  ActorBody* near = f.spawn(make_definition("n"), {450, 300}, 1);
  ActorBody* far = f.spawn(make_definition("f"), {350, 300}, 2);
  auto* hb = a->controller<HitboxController>();
  auto one = HitboxRequest::damage_circle(nullptr, 100, Vec2(), 10);
  // Both enemies stand 50 from the centre, so only the limit separates them: 90 + 100 = 190, where
  // a second victim on a later test would give 180.
  one->max_results = 1;
  hb->submit_request(one);
  f.driver.frame(6);
  EXPECT_DOUBLE_EQ(BattleFixture::health(near)->current_hp + BattleFixture::health(far)->current_hp, 190)
      << "one body per test: one of the two is hit, once";
  // A fighter that walks into a live hitbox is hit at the first test that finds it, and only then.
  ActorBody* walker = f.spawn(make_definition("w"), {400, 500}, 3);
  // The centre is (400, 300) + (0, 100) = (400, 400): the walker starts 100 away and moves to 20
  // away, inside radius 60. The 0.5 matters because a default circle is gone after five frames,
  // before the walker moves.
  hb->submit_request(HitboxRequest::damage_circle(nullptr, 60, Vec2(0, 100), 10, 0.5));
  f.driver.frame(5);
  EXPECT_DOUBLE_EQ(BattleFixture::health(walker)->current_hp, 100);
  walker->move_now({400, 420});
  f.driver.frame(20);
  EXPECT_DOUBLE_EQ(BattleFixture::health(walker)->current_hp, 90);
}
