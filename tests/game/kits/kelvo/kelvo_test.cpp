/*
 * Runs small battles between a kelvo and dummies and checks its laser: how damage and fire rate
 * grow from shot to shot, homing, what a laser strikes, and when lasers and the shot count are
 * cleared. The helpers build the fighter and find its ability and latest laser, while
 * record_shots() steps the battle and turns the ability's shot counter into times, damages and
 * gaps. Tests spawn the fighters, start the battle and then step it, since shots leave during
 * frames. The ramp is kept in the ability and not in the lasers, so the reset tests look at both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/fighter/wheel_round_hooks.hpp"
#include "game/kits/kelvo/kelvo_laser_ability.hpp"
#include "game/kits/kelvo/kelvo_laser_projectile.hpp"
#include "support/kit_test_support.hpp"
#include "support/wheel_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {

// One driver.frame() advances the game by this much. Shots leave on whole steps, so the time
// checks below allow an error of about one STEP.
constexpr double STEP = 1.0 / 60.0;

// The kelvo as its data file has it, standing still, with only its laser.
ActorDefinitionPtr kelvo_definition(ValueMap params = {}) {
  // The parameters are keyed by the ability's name and replace whatever the base definition held.
  // A key left out of params keeps the ability's default, so a test names just what it changes.
  auto d = fighter_definition("kelvo", {"scripts/abilities/kelvo_laser_ability"});
  d->ability_parameters = ValueMap();
  d->ability_parameters.set("KelvoLaserAbility", std::move(params));
  return d;
}

KelvoLaserAbility* laser_of(ActorBody* a) {
  return a->get_ability_controller()->get_ability_as<KelvoLaserAbility>(KelvoLaserAbility::NODE_NAME);
}

// Relies on the ability listing its lasers in firing order, so that the last entry is the latest
// shot. The result is null when no laser is in flight or the entry has another type.
KelvoLaserProjectile* newest_laser(KelvoLaserAbility* ability) {
  auto lasers = ability->get_active_projectiles();
  return lasers.empty() ? nullptr : dynamic_cast<KelvoLaserProjectile*>(lasers.back());
}

// The time counts the frames of one record_shots() call, so a recording begun late in a battle
// starts near zero too.
struct Shot {
  double time;    // game seconds since the battle started
  double damage;  // of the laser it launched
  double gap;     // until the next shot may leave
};

// Steps the battle until `count` shots have left, noting each as it leaves.
std::vector<Shot> record_shots(BattleFixture& f, KelvoLaserAbility* ability, int count, int max_frames) {
  // The shot counter is watched instead of the list of lasers, because a laser leaves the list
  // when it hits. A frame adds one entry at most, so gaps must be longer than a step; the shortest
  // used here, 0.05 s, spans three. When max_frames runs out the list is shorter than count, which
  // is why callers check its size before they index it.
  std::vector<Shot> shots;
  int frames = 0;
  while (static_cast<int>(shots.size()) < count && frames < max_frames) {
    int before = ability->get_shot_count();
    f.driver.frame();
    ++frames;
    if (ability->get_shot_count() == before) continue;
    KelvoLaserProjectile* laser = newest_laser(ability);
    // The interval is read after the shot, so it is the wait that follows it. A shot without a
    // laser gets -1, which matches no expected damage and fails the comparison.
    shots.push_back({frames * STEP, laser ? laser->get_damage() : -1.0, ability->get_current_attack_interval()});
  }
  return shots;
}

}  // namespace

// With the defaults the gap after shot n is 2.0 - 0.095 × n, but at least 0.1: 1.905 after shot 1,
// 0.195 after shot 19, 0.1 from shot 20 on. A row's time is the sum of the gaps before it, so shot
// 3 is due at 1.905 + 1.81 = 3.715 s, and shot 100 follows shot 20 by 80 × 0.1 = 8 s, at 27.95 s.
TEST(KelvoLaser, RampOfTheDefaults) {
  BattleFixture f;
  ActorBody* kelvo = f.spawn(kelvo_definition(), {300, 360}, 0);
  // The 101 shots add up to 5150 (1 + 2 + ... + 100, then 100 again), so the target outlives them
  // and the battle goes on.
  f.spawn(dummy_definition("target", 1e7), {900, 360}, 1);
  f.start_battle();
  KelvoLaserAbility* ability = laser_of(kelvo);
  std::vector<Shot> shots = record_shots(f, ability, 101, 4000);
  ASSERT_EQ(shots.size(), 101u);
  EXPECT_NEAR(shots[0].time, STEP, 1e-9) << "the first laser leaves on the first tick";

  struct Row {
    int shot;
    double time, damage, gap;
  } table[] = {
      {1, 0.0, 1, 1.905},     {2, 1.905, 2, 1.81},   {3, 3.715, 3, 1.715},  {5, 7.05, 5, 1.525},
      {10, 13.725, 10, 1.05}, {19, 19.755, 19, 0.195}, {20, 19.95, 20, 0.1}, {100, 27.95, 100, 0.1},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(::testing::Message() << "shot " << row.shot);
    const Shot& s = shots[row.shot - 1];
    // Each shot leaves on the first step at which its timer has run out, so a time lies within one step.
    EXPECT_NEAR(s.time - shots[0].time, row.time, STEP + 1e-9);
    EXPECT_DOUBLE_EQ(s.damage, row.damage);
    EXPECT_NEAR(s.gap, row.gap, 1e-9);
  }
  EXPECT_DOUBLE_EQ(shots[100].damage, 100.0) << "capped from shot 100 on";
  // Actor 1 is the target, spawned second. The bound is below 101 because the last lasers may
  // still be in flight when the recording stops.
  EXPECT_GT(hit_log(f.registry->get_actors()[1])->with_tag("kelvo_laser").size(), 90u);
}

// A max_damage of 0 lifts the cap, so shot 150 deals 150 where the default holds it at 100. In the
// last case the initial gap of 0.02 lies under the floor of 0.3, and the floor applies from the
// first shot on.
TEST(KelvoLaser, DamageCapAndIntervalFloor) {
  struct Case {
    const char* name;
    ValueMap params;
    int shot;
    double damage;
    double gap;  // after every shot
  } cases[] = {
      {"no cap: shot 150 deals 150", ValueMap{{"max_damage", 0.0}, {"initial_attack_interval", 0.05},
                                              {"min_attack_interval", 0.05}}, 150, 150.0, 0.05},
      {"cap 100", ValueMap{{"initial_attack_interval", 0.05}, {"min_attack_interval", 0.05}}, 150, 100.0, 0.05},
      {"initial gap below the floor", ValueMap{{"initial_attack_interval", 0.02}, {"min_attack_interval", 0.3}}, 5,
       5.0, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own battle, so its ramp begins at shot 1.
    BattleFixture f;
    ActorBody* kelvo = f.spawn(kelvo_definition(c.params), {300, 360}, 0);
    f.spawn(dummy_definition("target", 1e7), {900, 360}, 1);
    f.start_battle();
    std::vector<Shot> shots = record_shots(f, laser_of(kelvo), c.shot, 20000);
    ASSERT_EQ(static_cast<int>(shots.size()), c.shot);
    EXPECT_DOUBLE_EQ(shots.back().damage, c.damage);
    for (const Shot& s : shots) EXPECT_NEAR(s.gap, c.gap, 1e-9);
  }
}

// Waiting neither advances the ramp nor shortens the next gap: after 90 frames (1.5 s) without an
// enemy, the first shot still deals 1 and the second follows 1.905 s later.
TEST(KelvoLaser, WaitsForATargetThenKeepsTheNormalGap) {
  BattleFixture f;
  ActorBody* kelvo = f.spawn(kelvo_definition(), {300, 360}, 0);
  f.spawn(dummy_definition("mate", 1e7), {500, 360}, 0);
  f.start_battle();
  KelvoLaserAbility* ability = laser_of(kelvo);
  f.driver.frame(90);
  EXPECT_EQ(ability->get_shot_count(), 0) << "a team-mate is no target";
  f.spawn(dummy_definition("late", 1e7), {900, 360}, 1);
  // The recording starts as the enemy arrives, so its first frame is the first tick with a target.
  std::vector<Shot> shots = record_shots(f, ability, 2, 400);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_NEAR(shots[0].time, STEP, 1e-9) << "the shot leaves on the first tick with a target";
  EXPECT_NEAR(shots[1].time - shots[0].time, 1.905, STEP + 1e-9);
  EXPECT_DOUBLE_EQ(shots[0].damage, 1.0);
}

// The mate at x = 420 and the crosser, once moved to x = 600, both stand on the line from the
// kelvo at 300 to the target at 800. The laser passes the first and ends on the second, so the
// target it was aimed at is not hit.
TEST(KelvoLaser, StrikesAnEnemyCrossingItsPathAndPassesTeamMates) {
  BattleFixture f;
  ActorBody* kelvo = f.spawn(kelvo_definition(), {300, 200}, 0);
  ActorBody* mate = f.spawn(dummy_definition("mate", 1e6), {420, 200}, 0);
  ActorBody* target = f.spawn(dummy_definition("target", 1e6), {800, 200}, 1);
  ActorBody* crosser = f.spawn(dummy_definition("crosser", 1e6), {1000, 620}, 1);
  f.start_battle();
  KelvoLaserAbility* ability = laser_of(kelvo);
  f.driver.frame();
  ASSERT_EQ(ability->get_shot_count(), 1);
  KelvoLaserProjectile* laser = newest_laser(ability);
  ASSERT_NE(laser, nullptr);
  EXPECT_EQ(laser->current_target(), target);
  // Moved in after the launch, when the laser has already chosen its target; the hit then comes
  // from the path and not from the aim.
  crosser->move_now({600, 200});
  f.driver.frame(40);  // well before the second shot
  EXPECT_EQ(ability->get_active_projectiles().size(), 0u) << "gone with its one hit";
  EXPECT_TRUE(hit_log(mate)->hits.empty());
  EXPECT_TRUE(hit_log(target)->hits.empty());
  ASSERT_EQ(hit_log(crosser)->hits.size(), 1u);
  EXPECT_EQ(hit_log(crosser)->hits[0].tag, "kelvo_laser");
  EXPECT_EQ(hit_log(crosser)->hits[0].source, "kelvo");
  EXPECT_DOUBLE_EQ(hit_log(crosser)->hits[0].amount, 1.0);
}

TEST(KelvoLaser, HomesOntoAMovingTarget) {
  BattleFixture f;
  ActorBody* kelvo = f.spawn(kelvo_definition(), {300, 360}, 0);
  ActorBody* target = f.spawn(dummy_definition("target", 1e6), {700, 360}, 1);
  f.start_battle();
  f.driver.frame();
  KelvoLaserProjectile* laser = newest_laser(laser_of(kelvo));
  ASSERT_NE(laser, nullptr);
  target->move_now({700, 560});  // off to the side: the laser must turn, at most 4 rad/s
  Vec2 last = laser->get_direction();
  bool hit = false;
  for (int i = 0; i < 120 && !hit; ++i) {
    f.driver.frame();
    hit = !hit_log(target)->hits.empty();
    // A laser is gone once it hits, so its pointer must not be read after that.
    if (hit) break;
    Vec2 now = laser->get_direction();
    // The signed angle between two successive directions. At 4 rad/s one step allows 4 / 60 =
    // 0.067 rad; the extra 1e-4 takes up rounding.
    EXPECT_LE(std::abs(std::atan2(last.cross(now), last.dot(now))), 4.0 * STEP + 1e-4);
    last = now;
  }
  EXPECT_TRUE(hit);
}

TEST(KelvoLaser, WithItsTargetDeadItFliesStraightAndEndsAfterItsLifetime) {
  BattleFixture f;
  ActorBody* kelvo = f.spawn(kelvo_definition(), {300, 360}, 0);
  ActorBody* target = f.spawn(dummy_definition("target", 100), {900, 100}, 1);
  f.spawn(dummy_definition("far", 1e6), {1000, 620}, 1);  // keeps the battle going, never in the laser's path
  f.start_battle();
  KelvoLaserAbility* ability = laser_of(kelvo);
  f.driver.frame();
  // Held weakly because the laser is freed before the test ends: get() then gives null, where a
  // plain pointer would dangle.
  engine::Weak<KelvoLaserProjectile> laser(newest_laser(ability));
  ASSERT_TRUE(laser.get());
  f.health(target)->apply_damage(1000.0, nullptr);
  f.driver.frame();
  ASSERT_TRUE(laser.get());
  EXPECT_EQ(laser.get()->current_target(), nullptr) << "no new target is chosen";
  Vec2 heading = laser.get()->get_direction();
  double second_damage = 0.0;
  // Stops 1.5 steps short of 8 s, while the laser must still exist; the two frames afterwards
  // carry it past the limit. The predicate also notes the damage of shot 2 while that is the
  // newest laser, about 1.9 s in, and the 0.0 test keeps this first reading.
  f.driver.run_until(
      [&] {
        if (ability->get_shot_count() == 2 && second_damage == 0.0) second_damage = newest_laser(ability)->get_damage();
        return !laser.get() || laser.get()->get_time_lived() >= 8.0 - 1.5 * STEP;
      },
      600);
  ASSERT_TRUE(laser.get());
  EXPECT_LT(laser.get()->get_direction().distance_to(heading), 1e-6) << "straight on";
  f.driver.frame(2);
  EXPECT_FALSE(laser.get()) << "gone 8 s after it was fired";
  EXPECT_DOUBLE_EQ(second_damage, 2.0) << "the target's death reset nothing: shot 2 went to the other enemy";
}

// The hooks are called by hand, so the kelvo stays alive in a running battle and can fire on the
// next tick. A reset ramp therefore shows a count of 1, not 0. on_battle_resolved() clears the
// lasers too, but keeps the count at 3 and the next damage at 4.
TEST(KelvoLaser, RoundResetAndBattleHooksClearLasersAndTheRamp) {
  struct Case {
    const char* name;
    void (*hook)(KelvoLaserAbility*);
    bool ramp_resets;
  } cases[] = {
      {"reset_round", [](KelvoLaserAbility* a) { dynamic_cast<RoundResetListener*>(a)->reset_round(); }, true},
      {"battle started", [](KelvoLaserAbility* a) { a->on_battle_started(); }, true},
      {"teardown", [](KelvoLaserAbility* a) { a->teardown(); }, true},
      {"fighter died", [](KelvoLaserAbility* a) { a->on_actor_died(); }, true},
      {"battle resolved", [](KelvoLaserAbility* a) { a->on_battle_resolved(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleFixture f;
    // Slow lasers stay in flight: in the 3.715 s up to shot 3, the first covers about 186 of the
    // 700 pixels at speed 50, so three are there to be cleared.
    ActorBody* kelvo = f.spawn(kelvo_definition({{"projectile_speed", 50.0}}), {300, 360}, 0);
    f.spawn(dummy_definition("target", 1e6), {1000, 360}, 1);
    f.start_battle();
    KelvoLaserAbility* ability = laser_of(kelvo);
    ASSERT_EQ(record_shots(f, ability, 3, 600).size(), 3u);
    ASSERT_EQ(ability->get_active_projectiles().size(), 3u);
    std::vector<engine::Weak<engine::Node>> lasers;
    for (engine::Node* l : ability->get_active_projectiles()) lasers.emplace_back(l);
    c.hook(ability);
    f.tree.flush_deferred();
    f.driver.frame();
    for (const auto& l : lasers) EXPECT_FALSE(l.get());
    if (c.ramp_resets) {
      EXPECT_EQ(ability->get_shot_count(), 1) << "shot 1 again, on the next tick";
      KelvoLaserProjectile* laser = newest_laser(ability);
      ASSERT_NE(laser, nullptr);
      EXPECT_DOUBLE_EQ(laser->get_damage(), 1.0);
    } else {
      EXPECT_EQ(ability->get_shot_count(), 3);
      EXPECT_DOUBLE_EQ(ability->next_shot_damage(), 4.0);
    }
  }
}

// The ramp follows shots fired, not lasers launched: no projectile appears, yet the count is 1 and
// the next damage 2.
TEST(KelvoLaser, WithoutALayoutShotsStillAdvanceTheRamp) {
  BattleFixture f;
  ActorBody* kelvo = f.spawn(kelvo_definition({{"projectile_scene", std::string()}}), {300, 360}, 0);
  f.spawn(dummy_definition("target", 1e6), {900, 360}, 1);
  f.start_battle();
  KelvoLaserAbility* ability = laser_of(kelvo);
  f.driver.frame();
  EXPECT_EQ(ability->get_shot_count(), 1);
  EXPECT_TRUE(ability->get_active_projectiles().empty());
  EXPECT_EQ(f.projectile_root->get_child_count(), 0);
  EXPECT_DOUBLE_EQ(ability->next_shot_damage(), 2.0);
}

// Checks the reset through the stage's own change of round. The second sparring partner is needed
// for another round to follow the first kill.
TEST(KelvoLaser, TheSurvivorOfAWheelRoundStartsTheNextAtShotOne) {
  WheelFixture w({"data/actors/kelvo"}, {"data/actors/sparring_partner", "data/actors/sparring_partner"});
  ASSERT_NE(w.stage, nullptr);
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  ActorBody* kelvo = w.active(0);
  KelvoLaserAbility* ability = laser_of(kelvo);
  ASSERT_TRUE(w.driver.run_until([&] { return ability->get_shot_count() >= 3; }, 600));
  // Without live projectiles at this point, the later check that they were cleared would prove
  // nothing.
  ASSERT_GT(w.projectile_count(), 0);
  std::vector<engine::Weak<engine::Node>> lasers;
  for (engine::Node* l : ability->get_active_projectiles()) lasers.emplace_back(l);

  WheelFixture::kill(w.active(1));
  ASSERT_EQ(w.stage->get_phase(), WheelBattleStage::Phase::INTERMISSION);
  w.driver.frame();
  EXPECT_EQ(ability->get_shot_count(), 0) << "the ramp starts again";
  for (const auto& l : lasers) EXPECT_FALSE(l.get()) << "its live lasers are gone";
  EXPECT_EQ(w.projectile_count(), 0);

  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  ActorBody* next = w.active(1);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(w.active(0), kelvo) << "the same fighter fights on";
  // A ramp carried over from the first round would stand at 4 or more by now and could not equal
  // 1.
  ASSERT_TRUE(w.driver.run_until([&] { return ability->get_shot_count() == 1; }, 3));
  KelvoLaserProjectile* first = newest_laser(ability);
  ASSERT_NE(first, nullptr);
  EXPECT_DOUBLE_EQ(first->get_damage(), 1.0);
  EXPECT_EQ(first->current_target(), next);
}
