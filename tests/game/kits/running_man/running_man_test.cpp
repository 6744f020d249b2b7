// The running man's kit in a small headless battle: a running man with only
// his own ability (he stands still unless the kit moves him) against still
// dummies that log every hit they take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/range.hpp"
#include "engine/ui/widgets.hpp"
#include "game/core/game_speed.hpp"
#include "game/fighter/blinkdrive_dash_warning.hpp"
#include "game/kits/gorvak/gorvak_ability.hpp"
#include "game/kits/running_man/running_man_icecream_ability.hpp"
#include "game/kits/running_man/running_man_icecream_projectile.hpp"
#include "game/kits/running_man/running_man_slow_status.hpp"
#include "support/kit_test_support.hpp"
#include "support/wheel_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {

// Drives the ice cream ability through its public methods and through simulated frames, then reads
// back state, hit logs, time scale and positions. Most tests build a RunnerBattle, place fighters,
// call start_battle and step the driver frame by frame, while the last one runs whole rounds on a
// wheel stage. Hits are often fed straight to on_icecream_projectile_hit and dashes started with
// start_blinkdrive_trigger, so a test need not wait for a throw to land. The time scale belongs to
// the tree that the fighters share, so several tests check that a dash gives back what it took
// from it.
const std::string RUNNER = "scripts/abilities/running_man_icecream_ability";
const engine::StringName SLOW("RunningManSlowStatus");

// Hears the dash warning and notes the time scale at that moment.
class WarningRecorder : public BaseAbility, public BlinkdriveDashWarningListener {
 public:
  // The string given to BaseAbility is the key under which the dash test later finds the recorder
  // with get_ability_as, so the two must stay equal.
  WarningRecorder() : BaseAbility("RunningManWarningRecorder") {}
  int heard = 0;
  double scale_when_warned = -1.0;
  Vec2 end;
  void on_running_man_blinkdrive_dash_warning(ActorBody*, Vec2 recall_end_pos, const std::vector<Vec2>& starts,
                                              bool immediate, bool trap) override {
    ++heard;
    // Read inside the callback, because later in the dash the scale drops to 0.1. The test
    // compares this value with 1.0 to prove that the warning came first.
    scale_when_warned = get_tree()->get_time_scale();
    end = recall_end_pos;
    // These checks run on every warning heard, so any test that carries a recorder also fails when
    // a dash warns with start points or with either flag set.
    EXPECT_TRUE(starts.empty());
    EXPECT_FALSE(immediate);
    EXPECT_FALSE(trap);
  }
};
ARENA_REGISTER_COMPONENT("tests/running_man_warning_recorder", WarningRecorder);

// A listener of another class (its own node name), and an ability that is none.
class OtherWarningRecorder : public WarningRecorder {
 public:
  // Runs after the base constructor has set its name and replaces it, so both recorders can sit on
  // one fighter under separate names. A dynamic_cast to WarningRecorder still finds this one.
  OtherWarningRecorder() { set_name(engine::StringName("RunningManOtherWarningRecorder")); }
};
ARENA_REGISTER_COMPONENT("tests/running_man_other_warning_recorder", OtherWarningRecorder);
// Has no listener base, so it stands for the abilities that the warning has to pass over without
// stopping.
class DeafAbility : public BaseAbility {
 public:
  DeafAbility() : BaseAbility("RunningManDeafAbility") {}
};
ARENA_REGISTER_COMPONENT("tests/running_man_deaf_ability", DeafAbility);

struct RunnerBattle : BattleFixture {
  // The arena spans 1400 by 1000 from the origin. The wall positions expected further down are
  // worked out from these two numbers.
  RunnerBattle() : BattleFixture({0, 0}, {1400, 1000}) {}
  // The first running man spawned, and the one that ability() and run_dash() act on. Later spawns
  // leave it alone, so a test with two of them has to keep the returned ability pointers.
  ActorBody* runner = nullptr;

  // Adds the extra abilities after his own, then flushes the deferred calls queued by the spawn
  // before looking the ability up. The result belongs to the fighter just made, even when runner
  // already points at an earlier one.
  RunningManIcecreamAbility* spawn_runner(Vec2 at, int team = 0, std::vector<std::string> extra = {}) {
    std::vector<std::string> abilities = {RUNNER};
    abilities.insert(abilities.end(), extra.begin(), extra.end());
    ActorBody* r = spawn(fighter_definition("running_man", abilities), at, team);
    tree.flush_deferred();
    if (!runner) runner = r;
    return of(r);
  }
  static RunningManIcecreamAbility* of(ActorBody* a) {
    return a->get_ability_controller()->get_ability_as<RunningManIcecreamAbility>("RunningManIcecreamAbility");
  }
  RunningManIcecreamAbility* ability() const { return of(runner); }
  // Stands on the enemy side by default, as the running man is on team 0. The large default health
  // keeps a dummy alive through a whole dash, so that damage totals are not cut short by a death.
  ActorBody* dummy(const std::string& id, Vec2 at, double hp = 100000.0, std::vector<std::string> extra = {},
                   int team = 1) {
    ActorBody* d = spawn(dummy_definition(id, hp, std::move(extra)), at, team);
    tree.flush_deferred();
    return d;
  }
  // Gives null once the last layer has run out, which the tests use as proof that the status is
  // gone. Ask again after stepping frames instead of keeping an older pointer.
  static RunningManSlowStatus* slow(ActorBody* a) {
    return a->get_status_controller()->get_status_as<RunningManSlowStatus>(SLOW);
  }
  double scale() const { return tree.get_time_scale(); }
  // Runs a whole dash from its trigger to its finish; the most afterimages seen at once.
  size_t run_dash() {
    ability()->start_blinkdrive_trigger();
    size_t most = 0;
    // The dash is not yet active right after the trigger. Without this flag the loop could take
    // that idle moment for the finish and leave before anything happened.
    bool began = false;
    // The 600 frames only keep a stuck dash from hanging the test. The two checks after the loop
    // tell a dash that did not start from one that did not end.
    for (int i = 0; i < 600; ++i) {
      driver.frame();
      most = std::max(most, ability()->get_live_afterimages().size());
      began = began || ability()->is_blinkdrive_active();
      if (began && !ability()->is_blinkdrive_active()) break;
    }
    EXPECT_TRUE(began);
    EXPECT_FALSE(ability()->is_blinkdrive_active());
    return most;
  }
  // Sums only the hits tagged as dash damage, so ice creams that land during the same frames do
  // not disturb the totals.
  static double blinkdrive_damage(ActorBody* a) {
    double total = 0.0;
    for (const auto& h : hit_log(a)->with_tag("running_man_blinkdrive")) total += h.amount;
    return total;
  }
};

}  // namespace

// The offsets lie 8 degrees apart around the aim line: with four shots the first is 1.5 steps to
// one side, -12, then -4, 4 and 12. The target stands level with him on the right, so the aim line
// is 0 degrees and the measured angles are the offsets themselves.
TEST(RunningManIcecream, FansCentreOnTheTargetEightDegreesApart) {
  struct Case {
    int shots;
    std::vector<double> degrees;
  } cases[] = {{1, {0.0}}, {2, {-4.0, 4.0}}, {3, {-8.0, 0.0, 8.0}}, {4, {-12.0, -4.0, 4.0, 12.0}}};
  for (const Case& c : cases) {
    RunnerBattle f;
    RunningManIcecreamAbility* rm = f.spawn_runner({300, 500});
    f.dummy("d", {1300, 500});
    // Set before the battle starts, so that the first cast already throws the wanted number.
    rm->initial_shots_per_cast = c.shots;
    f.start_battle();
    f.driver.frame();
    EXPECT_EQ(rm->get_cast_state(), RunningManIcecreamAbility::CastState::EATING);
    ASSERT_TRUE(f.driver.run_until([&] { return !rm->get_live_projectiles().empty(); }, 60)) << c.shots;
    // The eat lasts 0.45 s, and the allowance of two frames covers the step on which the throw
    // falls.
    EXPECT_NEAR(f.tree.get_game_time(), 0.45, 2.0 / 60.0) << "thrown after the eat";
    EXPECT_NEAR(rm->get_cooldown_remaining(), 1.35, 1e-9);
    std::vector<double> seen;
    for (RunningManIcecreamProjectile* p : rm->get_live_projectiles())
      seen.push_back(std::atan2(p->get_direction().y, p->get_direction().x) * 180.0 / engine::PI);
    // Sorted so that the order in which the ice creams were launched does not matter, only the
    // angles.
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), c.degrees.size());
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.degrees[i], 1e-3) << c.shots;
  }
}

TEST(RunningManIcecream, FliesThroughTeamMatesAndTheDeadAndEndsAtTheWall) {
  RunnerBattle f;
  RunningManIcecreamAbility* rm = f.spawn_runner({300, 500});
  ActorBody* mate = f.dummy("mate", {500, 500}, 100000.0, {}, 0);
  ActorBody* corpse = f.dummy("corpse", {700, 500});
  ActorBody* far = f.dummy("far", {1000, 300});  // the nearest living enemy is the one aimed at
  // The corpse is about 400 px away and the living enemy about 728 px, so aiming at the far one
  // shows that a dead fighter is skipped as a target.
  BattleFixture::health(corpse)->set_current_hp(0.0);
  f.start_battle();
  f.driver.run_until([&] { return !rm->get_live_projectiles().empty(); }, 60);
  ASSERT_EQ(rm->get_live_projectiles().size(), 1u);
  // Turn the lone ice cream along +x, through the team-mate and the corpse, to the right wall.
  RunningManIcecreamProjectile* p = rm->get_live_projectiles().front();
  p->set_global_position({400, 500});
  // Calling setup again gives the flying ice cream a new direction and speed. The far dummy at y
  // 300 is off this line, so it has to stay unhit.
  p->setup(f.runner, {1, 0}, rm, 760.0, 3.0);
  ASSERT_TRUE(f.driver.run_until([&] { return rm->get_live_projectiles().empty(); }, 120));
  EXPECT_TRUE(hit_log(mate)->hits.empty());
  EXPECT_TRUE(hit_log(far)->hits.empty());
  // From x 400 to the wall is 1000 px, about 1.3 s at 760 px/s. The check asks for 900 px less a
  // tenth of a second, so a time past about 1.53 s. Stopping at the team-mate would have taken
  // only about 0.13 s.
  EXPECT_GT(f.tree.get_game_time(), 0.45 + 900.0 / 760.0 - 0.1) << "it flew on to the wall";
}

TEST(RunningManSlow, EachLayerMultipliesTheSpeedDownToAQuarter) {
  RunnerBattle f;
  ActorBody* source = f.dummy("source", {300, 500}, 1000.0, {}, 0);
  ActorBody* victim = f.dummy("victim", {700, 500});
  f.start_battle();
  auto* slow = victim->get_status_controller()->add_status_as<RunningManSlowStatus>(
      "scripts/status/running_man_slow_status", SLOW);
  ASSERT_NE(slow, nullptr);
  // Starts from a move speed of 300: 300 x 0.8 = 240, then 192, and so on. The seventh layer would
  // give about 62.9, below the floor of 0.25 x 300 = 75, so the speed stays at 75 from there.
  const double expected[] = {240.0, 192.0, 153.6, 122.88, 98.304, 78.6432, 75.0, 75.0};
  for (int i = 0; i < 8; ++i) {
    slow->add_layer(source, 1.0, 0.8, 0.25, 22);
    EXPECT_NEAR(slow->slowed_speed(), expected[i], 1e-9) << i + 1 << " layers";
  }
  f.driver.frame(3);
  // The number computed above must also reach the body: after a few frames the victim really moves
  // at the slowed speed.
  EXPECT_NEAR(victim->get_linear_velocity().length(), 75.0, 0.5);
  EXPECT_GT(victim->get_linear_velocity().x, 0.0f) << "a still victim is pushed away from the source";
}

TEST(RunningManSlow, LayersRunOutOneByOneAndTheStatusGoesWithTheLast) {
  RunnerBattle f;
  ActorBody* source = f.dummy("source", {300, 500}, 1000.0, {}, 0);
  ActorBody* victim = f.dummy("victim", {700, 500});
  f.start_battle();
  auto* slow = victim->get_status_controller()->add_status_as<RunningManSlowStatus>(
      "scripts/status/running_man_slow_status", SLOW);
  slow->add_layer(source, 1.0, 0.8, 0.25, 22);
  // Half a second between two layers of one second each, so the first ends at frame 60 and the
  // second at frame 90.
  f.driver.frame(30);
  slow->add_layer(source, 1.0, 0.8, 0.25, 22);
  EXPECT_EQ(slow->layer_count(), 2);
  // Frame 59 in total, just before the first layer ends. The next two frames step past it to 61,
  // with a frame of slack on either side.
  f.driver.frame(29);
  EXPECT_EQ(RunnerBattle::slow(victim)->layer_count(), 2);
  f.driver.frame(2);
  // The status is fetched anew after the frames have run, because it is removed with its last
  // layer and the pointer kept from above would then be stale.
  ASSERT_NE(RunnerBattle::slow(victim), nullptr);
  EXPECT_EQ(RunnerBattle::slow(victim)->layer_count(), 1);
  f.driver.frame(30);
  EXPECT_EQ(RunnerBattle::slow(victim), nullptr);
}

TEST(RunningManIcecream, HitsChargeTheDashGrowTheFanAndFillThePanel) {
  RunnerBattle f;
  RunningManIcecreamAbility* rm = f.spawn_runner({300, 500});
  ActorBody* d = f.dummy("d", {700, 500});
  f.start_battle();
  ASSERT_NE(rm->get_evolution_bar(), nullptr);
  EXPECT_EQ(rm->get_shot_label()->get_text(), "x1");
  // The bar's maximum is the number of hits needed for the next ice cream: two for the second, as
  // the steps below show, then four for the third.
  EXPECT_DOUBLE_EQ(rm->get_evolution_bar()->get_max(), 2.0);

  rm->on_icecream_projectile_hit(d, {700, 500});
  EXPECT_TRUE(rm->is_blinkdrive_trigger_pending()) << "the first hit of a battle fills the charge";
  EXPECT_EQ(rm->get_shots_per_cast(), 1);
  EXPECT_DOUBLE_EQ(rm->get_evolution_bar()->get_value(), 1.0) << "half full";
  EXPECT_EQ(RunnerBattle::slow(d)->layer_count(), 1);
  EXPECT_DOUBLE_EQ(hit_log(d)->total(), 20.0);

  rm->on_icecream_projectile_hit(d, {700, 500});
  EXPECT_EQ(rm->get_shots_per_cast(), 2);
  // The count starts again from zero when the fan grows, so the next four hits are counted from
  // here and not from the start of the battle.
  EXPECT_EQ(rm->get_hits_toward_evolution(), 0);
  EXPECT_EQ(rm->get_shot_label()->get_text(), "x2");
  for (int i = 0; i < 3; ++i) rm->on_icecream_projectile_hit(d, {700, 500});
  EXPECT_EQ(rm->get_shots_per_cast(), 2);
  rm->on_icecream_projectile_hit(d, {700, 500});
  EXPECT_EQ(rm->get_shots_per_cast(), 3) << "four more hits: three ice creams";

  // After the first dash has begun, it takes five hits.
  f.run_dash();
  EXPECT_FALSE(rm->is_first_blinkdrive_cast());
  EXPECT_EQ(rm->get_blinkdrive_charge(), 0);
  // No frame runs between these calls, so the count holds exactly the hits given here and no
  // thrown ice cream can add to it.
  for (int i = 0; i < 4; ++i) rm->on_icecream_projectile_hit(d, {700, 500});
  EXPECT_FALSE(rm->is_blinkdrive_trigger_pending());
  rm->on_icecream_projectile_hit(d, {700, 500});
  EXPECT_TRUE(rm->is_blinkdrive_trigger_pending());
}

TEST(RunningManIcecream, ADroppedHitStillSlowsAndCounts) {
  RunnerBattle f;
  RunningManIcecreamAbility* rm = f.spawn_runner({300, 500});
  ActorBody* d = f.dummy("d", {700, 500});
  f.start_battle();
  // Outside the active phase the damage is refused, which the empty log proves. The slow, the
  // growth count and the dash charge must not depend on damage having been dealt.
  f.battle->set_phase(BattlePhase::READY);
  rm->on_icecream_projectile_hit(d, {700, 500});
  EXPECT_TRUE(hit_log(d)->hits.empty());
  ASSERT_NE(RunnerBattle::slow(d), nullptr);
  EXPECT_EQ(rm->get_hits_toward_evolution(), 1);
  EXPECT_EQ(rm->get_blinkdrive_charge(), 1);
}

TEST(RunningManTimeScale, TheStrongestDashWinsAndEachEndGivesItsPartBack) {
  RunnerBattle f;
  RunningManIcecreamAbility* a = f.spawn_runner({300, 300});
  RunningManIcecreamAbility* b = f.spawn_runner({300, 700});
  a->blinkdrive_time_scale = 0.1;
  b->blinkdrive_time_scale = 0.5;
  GameTimeScale scale(f.tree);
  a->_begin_time_scale();
  EXPECT_DOUBLE_EQ(f.scale(), 0.1);
  b->_begin_time_scale();
  // Dashes do not multiply with each other: the lower factor, 0.1, holds, and not 0.1 x 0.5 =
  // 0.05.
  EXPECT_DOUBLE_EQ(f.scale(), 0.1);
  a->_begin_time_scale();  // a second begin changes nothing
  a->_end_time_scale();
  // What remains is the part of the dash still running, so ending one dash must not set the scale
  // straight back to 1.
  EXPECT_DOUBLE_EQ(f.scale(), 0.5);
  a->_end_time_scale();  // nor does an end without a begin
  b->_end_time_scale();
  EXPECT_DOUBLE_EQ(f.scale(), 1.0);

  // A factor of 0 counts as 0.01, and the whole is floored at 0.01.
  scale.set_game_speed(0.5);
  a->blinkdrive_time_scale = 0.0;
  a->_begin_time_scale();
  EXPECT_DOUBLE_EQ(f.scale(), 0.01);
  a->_end_time_scale();
  EXPECT_DOUBLE_EQ(f.scale(), 0.5);
  scale.set_game_speed(1.0);

  // A dash that starts during a kill's slow motion and ends after it.
  a->blinkdrive_time_scale = 0.1;
  // Slow motion is held under the id of its owner and must be released with the same id. It
  // multiplies with the dash, so 0.2 x 0.1 gives 0.02.
  scale.hold_slow_motion(f.battle->get_instance_id());
  EXPECT_DOUBLE_EQ(f.scale(), 0.2);
  a->_begin_time_scale();
  EXPECT_NEAR(f.scale(), 0.02, 1e-12);
  scale.release_slow_motion(f.battle->get_instance_id());
  EXPECT_DOUBLE_EQ(f.scale(), 0.1) << "the slow motion's end leaves the dash's slow";
  a->_end_time_scale();
  EXPECT_DOUBLE_EQ(f.scale(), 1.0) << "and the dash's end gives normal speed back, not 0.2";

  // A running man removed mid-dash without any hook takes his part with him.
  b->_begin_time_scale();
  // The body is only queued for deletion here, so a frame has to pass before he is gone. His
  // _end_time_scale is not called by the test, yet normal speed has to return.
  b->get_body()->queue_free();
  f.driver.frame();
  EXPECT_DOUBLE_EQ(f.scale(), 1.0);
}

TEST(RunningManDash, WarnsFirstThenSlowsSweepsAndReappearsBehindTheTarget) {
  RunnerBattle f;
  RunningManIcecreamAbility* rm = f.spawn_runner({400, 500});
  ActorBody* d = f.dummy("d", {700, 500}, 100000.0, {"tests/running_man_warning_recorder"});
  auto* recorder = d->get_ability_controller()->get_ability_as<WarningRecorder>("RunningManWarningRecorder");
  f.start_battle();
  rm->start_blinkdrive_trigger();
  double lowest = 1.0;
  size_t most = 0;
  bool hidden_seen = false, video_seen = false;
  // The i < 2 part keeps the loop alive over the first two frames even if neither flag is set at
  // that moment. After that it ends on the frame where the dash is over.
  for (int i = 0; i < 400 && (rm->is_blinkdrive_trigger_pending() || rm->is_blinkdrive_active() || i < 2); ++i) {
    f.driver.frame();
    lowest = std::min(lowest, f.scale());
    most = std::max(most, rm->get_live_afterimages().size());
    hidden_seen = hidden_seen || rm->is_hidden();
    video_seen = video_seen || f.scene->get_child_by_name("RunningManBlinkdriveCanvasLayer") != nullptr;
    // While time is slowed he must be out of the collision layers and out of sight. The warning
    // must also have been heard exactly once already, which fixes its order before the slow.
    if (rm->is_time_scaled()) {
      EXPECT_EQ(recorder->heard, 1);
      EXPECT_EQ(f.runner->get_collision_layer(), 0u);
      EXPECT_FALSE(f.runner->presentation_root->is_visible());
    }
  }
  EXPECT_EQ(recorder->heard, 1);
  EXPECT_DOUBLE_EQ(recorder->scale_when_warned, 1.0) << "warned before time slows";
  // The target stands at x 700 and the dash comes from the left, so the recall point is 700 + 150
  // = 850.
  EXPECT_LT(recorder->end.distance_to({850, 500}), 0.01f) << "150 px behind the target";
  EXPECT_DOUBLE_EQ(lowest, 0.1);
  EXPECT_DOUBLE_EQ(f.scale(), 1.0) << "time restored";
  EXPECT_TRUE(hidden_seen);
  EXPECT_TRUE(video_seen);
  EXPECT_EQ(most, 11u);
  const double dealt = RunnerBattle::blinkdrive_damage(d);
  EXPECT_GT(dealt, 0.0);
  EXPECT_LE(dealt, 100.0);
  // Damage arrives in whole steps of 10, so any remainder would mean that a hit was cut or scaled.
  EXPECT_DOUBLE_EQ(std::fmod(dealt, 10.0), 0.0);
  // One finish adds 0.35. It is read as soon as the loop stops, before the load has had time to
  // decay.
  EXPECT_NEAR(rm->get_overload(), 0.35, 1e-9);
  EXPECT_EQ(f.runner->get_collision_layer(), ActorBody::COLLISION_LAYER);
  EXPECT_TRUE(f.runner->presentation_root->is_visible());

  // On the route's end (the teleport wins its two steps), then pushed along its last leg at his move speed.
  f.driver.frame();
  EXPECT_LT(f.runner->get_global_position().distance_to({850, 500}), 0.5f);
  f.driver.frame();
  EXPECT_NEAR(f.runner->get_linear_velocity().x, 300.0, 1.0);
  EXPECT_NEAR(f.runner->get_linear_velocity().y, 0.0, 1.0);
}

TEST(RunningManDash, TheGorvakHearsTheWarningAndCounters) {
  RunnerBattle f;
  RunningManIcecreamAbility* rm = f.spawn_runner({400, 500});
  ActorBody* gorvak = f.spawn(fighter_definition("gorvak", {"scripts/abilities/gorvak_ability"}), {900, 500}, 1);
  f.tree.flush_deferred();
  auto* counter = gorvak->get_ability_controller()->get_ability_as<GorvakAbility>("GorvakAbility");
  f.start_battle();
  rm->start_blinkdrive_trigger();
  // Stops as soon as time is slowed, since the warning precedes that moment. The counter must be
  // up by then, not merely at some point of the dash.
  ASSERT_TRUE(f.driver.run_until([&] { return rm->is_time_scaled(); }, 200));
  EXPECT_TRUE(counter->is_countering());
}

TEST(RunningManDash, AfterimagesPerTargetAndTheDamageCap) {
  // Heavier afterimages reach the cap in a few hits; the cap holds, and a negative one lifts it.
  struct Case {
    // Two and three targets stand 60 px apart, so that the same trail can reach several of them.
    std::vector<Vec2> targets;
    double damage;
    double cap;
    size_t afterimages;
    // An upper bound for any single target. Without a cap in play it is one hit short of the full
    // trail: 11 images at 10 give 100, and 14 at 50 give 650.
    double most_per_target;
    // Set where the hardest hit target must end exactly on the cap. With hits of 50 and a cap of
    // 120 the damage runs 50, 100, 120, so the last hit is trimmed to 20 and not dropped.
    bool reaches;
  } cases[] = {
      {{{700, 500}}, 10.0, 120.0, 11, 100.0, false},
      {{{500, 500}, {560, 500}}, 50.0, 120.0, 14, 120.0, true},
      {{{500, 500}, {560, 500}}, 50.0, -1.0, 14, 650.0, false},
      {{{500, 500}, {560, 500}, {620, 500}}, 50.0, 120.0, 21, 120.0, true},
  };
  for (const Case& c : cases) {
    RunnerBattle f;
    RunningManIcecreamAbility* rm = f.spawn_runner({300, 500});
    rm->blinkdrive_target_damage_cap = c.cap;
    rm->blinkdrive_afterimage_damage = c.damage;
    std::vector<ActorBody*> targets;
    for (size_t i = 0; i < c.targets.size(); ++i) targets.push_back(f.dummy("d" + std::to_string(i), c.targets[i]));
    f.start_battle();
    EXPECT_EQ(f.run_dash(), c.afterimages) << c.targets.size() << " targets";
    // Only the highest total is held to the cap exactly, because the targets need not be struck
    // equally often.
    double top = 0.0;
    for (ActorBody* t : targets) {
      const double dealt = RunnerBattle::blinkdrive_damage(t);
      EXPECT_LE(dealt, c.most_per_target);
      top = std::max(top, dealt);
    }
    if (c.reaches) {
      EXPECT_DOUBLE_EQ(top, c.most_per_target) << "cap " << c.cap;
    } else if (c.cap < 0.0) {
      // More than the 120 of the other rows, which shows that a negative cap really means none.
      EXPECT_GT(top, 120.0);
    }
  }
}

// The afterimages keep the size of each target's picture between frames; a
// target whose picture grows (its scale, or another animation with a larger
// image) after the first hits must be measured again. Moved out of the trail's
// way after the first hit, the target is only reached again by a picture grown
// over the arena; a dead one takes nothing more.
TEST(RunningManDash, AfterimagesMeasureATargetAgainWhenItsPictureChanges) {
  enum class Change { NONE, SCALE, ANIMATION, DEATH };
  struct Case {
    const char* what;
    Change change;
    bool hit_again;
  } cases[] = {
      {"moved away only", Change::NONE, false},
      {"moved away, its picture scaled over the arena", Change::SCALE, true},
      {"moved away, playing an animation with a larger image", Change::ANIMATION, true},
      {"dead", Change::DEATH, false},
  };
  for (const Case& c : cases) {
    RunnerBattle f;
    RunningManIcecreamAbility* rm = f.spawn_runner({300, 500});
    rm->blinkdrive_afterimage_damage = 1.0;
    // A still fighter with pictures: the sparring partner's frames, its abilities only the hit log.
    ActorBody* target = f.spawn(fighter_definition("sparring_partner", {HIT_LOG}), {700, 500}, 1);
    f.tree.flush_deferred();
    engine::AnimatedSprite2D* sprite = target->get_animated_sprite();
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->get_sprite_frames(), nullptr);
    // Its own frames (the kind's are shared) with a one-image animation, so only the changes below change the picture.
    auto frames = std::make_shared<engine::SpriteFrames>(*sprite->get_sprite_frames());
    frames->add_frame("still", engine::Texture::create(90, 90));
    sprite->set_sprite_frames(frames);
    sprite->play("still");
    // Counted here, not in the hit log: a dead fighter is freed with its abilities.
    int dash_hits = 0;
    f.health(target)->damage_received.connect([&](double, ActorBody*, const std::vector<engine::StringName>& tags) {
      if (std::find(tags.begin(), tags.end(), engine::StringName("running_man_blinkdrive")) != tags.end()) ++dash_hits;
    });
    f.start_battle();
    rm->start_blinkdrive_trigger();
    // Stops within the dash, right after the first hit, so that the change below falls between two
    // afterimages of the same trail.
    ASSERT_TRUE(f.driver.run_until([&] { return dash_hits > 0; }, 600)) << c.what;
    const int first = dash_hits;
    ASSERT_EQ(sprite->get_animation(), engine::StringName("still"));
    // Puts the target 440 px below the route. The dead one stays where it is, so that only its
    // death can explain why the hits stop.
    if (c.change != Change::DEATH) target->move_now({700, 940});
    // A 90 px image made 60 times larger spans 5400 px before the sprite's own scale, far more
    // than the arena, so it reaches the trail from its new place.
    if (c.change == Change::SCALE) sprite->set_scale(sprite->get_scale() * 60.0f);
    if (c.change == Change::ANIMATION) {
      frames->add_frame("huge", engine::Texture::create(4000, 4000));
      sprite->play("huge");
    }
    if (c.change == Change::DEATH) f.health(target)->apply_damage(1e9, nullptr);
    ASSERT_TRUE(f.driver.run_until([&] { return !rm->is_blinkdrive_active(); }, 600)) << c.what;
    // Counts only what came after the change. An outdated picture size would leave this at zero in
    // the two growing cases.
    const int later = dash_hits - first;
    if (c.hit_again)
      EXPECT_GT(later, 0) << c.what;
    else
      EXPECT_EQ(later, 0) << c.what;
  }
}

// The afterimages strike the target where it is drawn, which a hop or a sway may lift off its body: the
// route runs through the body, so a picture lifted well clear of it is never reached. The fighters' own layer
// may stand shifted in the scene: where they are drawn is still mapped through it.
TEST(RunningManDash, AfterimagesStrikeWhereTheTargetIsDrawn) {
  struct Case {
    const char* what;
    Vec2 lift;
    Vec2 layer_shift;
    bool hit;
  } cases[] = {
      {"drawn on its body", {0, 0}, {0, 0}, true},
      {"drawn far above its body", {0, -400}, {0, 0}, false},
      {"drawn on its body, in a shifted layer", {0, 0}, {0, 300}, true},
      {"drawn far above its body, in a shifted layer", {0, -400}, {-250, 120}, false},
  };
  for (const Case& c : cases) {
    RunnerBattle f;
    f.actor_root->set_position(c.layer_shift);  // the fighters are placed where the scene has them
    f.spawn_runner({300, 500});
    ActorBody* target = f.dummy("d", {700, 500});
    target->set_presentation_offset(c.lift);
    // The drawn place may differ from the body only by the lift. If the layer's shift leaked into
    // global positions, this distance would be wrong before the dash even starts.
    ASSERT_NEAR(target->get_presented_global_position().distance_to({700, 500}), c.lift.length(), 1e-3) << c.what;
    f.start_battle();
    f.run_dash();
    // Only whether damage was dealt is compared, since how many images strike is the subject of
    // other tests.
    EXPECT_EQ(RunnerBattle::blinkdrive_damage(target) > 0.0, c.hit) << c.what;
  }
}

TEST(RunningManDash, RouteVisitsNearestFirstAndStaysClearOfTheWalls) {
  RunnerBattle f;
  RunningManIcecreamAbility* rm = f.spawn_runner({300, 500});
  // The far dummy is spawned first on purpose, so keeping the order of spawning would fail the
  // check below.
  ActorBody* far = f.dummy("far", {1000, 500});
  ActorBody* near = f.dummy("near", {500, 500});
  f.start_battle();
  std::vector<ActorBody*> order = rm->collect_blinkdrive_targets();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], near);
  EXPECT_EQ(order[1], far);
  std::vector<Vec2> route = rm->build_route(order);
  // The route is his own position followed by one point for each target, 150 px behind it: 500 +
  // 150 = 650, then 1000 + 150 = 1150.
  ASSERT_EQ(route.size(), 3u);
  EXPECT_LT(route[1].distance_to({650, 500}), 0.01f);
  EXPECT_LT(route[2].distance_to({1150, 500}), 0.01f);

  // Pressed against the right wall (margin 32 + 36): the straight point is too close,
  // so the farthest of the turned ones wins, the first of equals kept.
  struct Case {
    // The margin of 68 leaves x up to 1332 and y up to 932. For the target at x 1350 the straight
    // point is pulled back from 1500 to 1332, only 18 px away. Turned a quarter it becomes (1332,
    // 650), about 151 px away; its mirror at y 350 is just as far but comes later.
    Vec2 target, direction, expected;
  } cases[] = {
      {{700, 500}, {1, 0}, {850, 500}},
      {{1350, 500}, {1, 0}, {1332, 650}},
      {{1000, 980}, {0, 1}, {850, 932}},
  };
  for (const Case& c : cases) {
    EXPECT_LT(rm->point_behind_target(c.target, c.direction).distance_to(c.expected), 0.01f)
        << c.target.x << "," << c.target.y;
  }
}

// The trail is laid along the dash's route, one afterimage at each growing share of its length: with
// legs of very different lengths, some afterimages share a leg and some legs get none.
TEST(RunningManDash, TheTrailLiesAlongTheRouteAtItsShares) {
  RunnerBattle f;
  RunningManIcecreamAbility* rm = f.spawn_runner({200, 500});
  f.dummy("a", {320, 520});
  f.dummy("b", {900, 300});
  f.dummy("c", {1010, 380});
  f.dummy("d", {1200, 800});
  f.start_battle();
  // Built before the trigger. He stands still until the dash, so the dash's own route starts from
  // the same point and can be compared with this one.
  const std::vector<Vec2> route = rm->build_route(rm->collect_blinkdrive_targets());
  ASSERT_EQ(route.size(), 5u);
  const int n = rm->afterimage_count_for(4);
  rm->start_blinkdrive_trigger();
  // Waits for the one moment at which the full trail is alive together, because images that had
  // already faded could not be compared by index.
  ASSERT_TRUE(f.driver.run_until([&] { return rm->get_live_afterimages().size() == static_cast<size_t>(n); }, 600));
  const std::vector<engine::Sprite2D*> images = rm->get_live_afterimages();
  for (int i = 0; i < n; ++i) {
    // The share runs from 0 for the first image to 1 for the last, growing quickly and then
    // slowly: halfway through the images, 1 - 0.5^2.2 is about 0.78 of the route. The images
    // therefore crowd toward its end.
    const double t = 1.0 - std::pow(1.0 - static_cast<double>(i) / (n - 1), 2.2);
    Vec2 expected, direction;
    RunningManIcecreamAbility::sample_route(route, t, Vec2(), expected, direction);
    EXPECT_LT(images[static_cast<size_t>(i)]->get_global_position().distance_to(expected), 1e-3f) << i;
    // An image is mirrored when its leg leads to the right, so its facing follows the leg it lies
    // on and not the route as a whole.
    EXPECT_EQ(images[static_cast<size_t>(i)]->is_flipped_h(), direction.x > 0.0f) << i;
  }
}

// The trail is laid over its length of real time while the game runs at a tenth, one afterimage a frame at
// the most.
TEST(RunningManDash, TheTrailTakesItsRealTimeWhileTheGameIsSlowed) {
  RunnerBattle f;
  RunningManIcecreamAbility* rm = f.spawn_runner({300, 500});
  f.dummy("d", {700, 500});
  f.start_battle();
  const std::size_t n = static_cast<std::size_t>(rm->afterimage_count_for(1));
  rm->start_blinkdrive_trigger();
  ASSERT_TRUE(f.driver.run_until([&] { return rm->get_live_afterimages().size() == 1; }, 600));
  // The clock starts when the first image is already down, so the measured span runs from the
  // first image to the last.
  const double first = f.tree.get_real_time();
  for (std::size_t laid = 1, frames = 0; laid < n && frames < 600; ++frames) {
    f.driver.frame();
    const std::size_t now = rm->get_live_afterimages().size();
    ASSERT_TRUE(now == laid || now == laid + 1) << "frame " << frames << ": from " << laid << " to " << now;
    laid = now;
  }
  // Still slowed when the last image is laid. A trail timed in game time would have taken ten
  // times as long on the real clock.
  EXPECT_DOUBLE_EQ(f.scale(), 0.1);
  const double took = f.tree.get_real_time() - first;
  EXPECT_GE(took, rm->blinkdrive_trace_duration - 1e-9);
  // Allows one frame of delay per image, so 11 images may add about 0.18 s.
  EXPECT_LE(took, rm->blinkdrive_trace_duration + static_cast<double>(n) / 60.0);
}

// Every listening ability of every enemy hears each dash's warning once, whatever abilities stand
// before it; an ally's listener hears none.
TEST(RunningManDash, EveryListeningAbilityOfEveryEnemyHearsEachWarning) {
  RunnerBattle f;
  RunningManIcecreamAbility* rm = f.spawn_runner({300, 500});
  const std::string HEARS = "tests/running_man_warning_recorder", OTHER = "tests/running_man_other_warning_recorder",
                    DEAF = "tests/running_man_deaf_ability";
  struct Fighter {
    std::vector<std::string> abilities;
    int team;
    int hears_per_dash;  // of each listener it has
  };
  // The deaf ability stands before a listener in one fighter and after one in another, and a third
  // has two listeners. The last fighter is an ally, whose listener must stay at zero.
  const Fighter fighters[] = {
      {{DEAF, HEARS}, 1, 1}, {{OTHER, DEAF}, 1, 1}, {{DEAF}, 1, 0}, {{HEARS, OTHER}, 1, 1}, {{HEARS}, 0, 0}};
  std::vector<std::vector<WarningRecorder*>> listeners;
  for (std::size_t i = 0; i < std::size(fighters); ++i) {
    ActorBody* d = f.dummy("d" + std::to_string(i), {700.0f + 120.0f * static_cast<float>(i % 3), 250.0f + 150.0f * i},
                           100000.0, fighters[i].abilities, fighters[i].team);
    std::vector<WarningRecorder*> found;
    // Goes through the children by type instead of looking them up by name, so it finds recorders
    // under either name and more than one on a fighter.
    for (engine::Node* child : d->ability_root->get_children())
      if (auto* r = dynamic_cast<WarningRecorder*>(child)) found.push_back(r);
    listeners.push_back(found);
  }
  f.start_battle();
  for (int dash = 1; dash <= 2; ++dash) {
    rm->start_blinkdrive_trigger();
    // Both waits are needed: right after the trigger the dash is not yet active, so waiting only
    // for its end would return at once.
    ASSERT_TRUE(f.driver.run_until([&] { return rm->is_blinkdrive_active(); }, 300)) << "dash " << dash;
    ASSERT_TRUE(f.driver.run_until([&] { return !rm->is_blinkdrive_active(); }, 900)) << "dash " << dash;
    for (std::size_t i = 0; i < std::size(fighters); ++i)
      for (const WarningRecorder* r : listeners[i])
        EXPECT_EQ(r->heard, fighters[i].hears_per_dash * dash) << "fighter " << i << ", dash " << dash;
  }
  // Makes sure that the loops above had something to check: one, one and two listeners among the
  // enemies. With empty lists they would pass without testing anything.
  EXPECT_EQ(listeners[0].size() + listeners[1].size() + listeners[3].size(), 4u);
}

// A wanderer through and through, yet held still for the whole dash, every step of it, until its
// finish pushes him out along the route's last leg.
TEST(RunningManDash, HeStandsStillEveryStepOfTheDash) {
  RunnerBattle f;
  RunningManIcecreamAbility* rm = f.spawn_runner({300, 500}, 0, {"scripts/abilities/random_bounce_movement_ability"});
  f.dummy("d", {800, 500});
  f.start_battle();
  f.driver.frame(10);
  // He has to be moving beforehand, otherwise standing still during the dash would prove nothing.
  ASSERT_GT(f.runner->get_step_velocity().length(), 1.0f) << "he wanders before the dash";
  rm->start_blinkdrive_trigger();
  ASSERT_TRUE(f.driver.run_until([&] { return rm->is_blinkdrive_active(); }, 60));
  int steps = 0;
  // The load rises from zero at the finish, so it marks the point where the push may start. It is
  // tested again after the frame, because the finish can fall inside that frame.
  while (rm->is_blinkdrive_active() && rm->get_overload() == 0.0 && steps < 600) {
    f.driver.frame();
    if (rm->get_overload() > 0.0) break;  // the finish: from here the push
    EXPECT_EQ(f.runner->get_step_velocity(), Vec2()) << "step " << steps;
    ++steps;
  }
  // Guards against a dash that ends so early that hardly any step was looked at.
  EXPECT_GT(steps, 30);
}

TEST(RunningManDash, EnemiesGoneDuringTheDrinkMeansNoSlowButThePushAndTheLoad) {
  RunnerBattle f;
  RunningManIcecreamAbility* rm = f.spawn_runner({400, 500});
  ActorBody* d = f.dummy("d", {700, 500});
  // An ally remains on the field, so the test also shows that he is not taken for a target once
  // the enemy is gone.
  f.dummy("ally", {400, 800}, 1000.0, {}, 0);
  f.start_battle();
  rm->start_blinkdrive_trigger();
  ASSERT_TRUE(f.driver.run_until([&] { return rm->is_blinkdrive_active(); }, 60));
  // Gone from the battle's list as a beaten fighter is.
  f.registry->unregister_actor(d);
  d->queue_free();
  bool slowed = false, video = false;
  for (int i = 0; i < 120 && rm->is_blinkdrive_active(); ++i) {
    f.driver.frame();
    slowed = slowed || f.scale() < 1.0;
    video = video || f.scene->get_child_by_name("RunningManBlinkdriveCanvasLayer") != nullptr;
  }
  EXPECT_FALSE(rm->is_blinkdrive_active());
  EXPECT_FALSE(slowed);
  EXPECT_FALSE(video);
  EXPECT_NEAR(rm->get_overload(), 0.35, 1e-9);
  f.driver.frame(2);
  // With no target there is no last leg to follow, yet he is still pushed, at his full move speed
  // of 300.
  EXPECT_NEAR(f.runner->get_linear_velocity().x, 300.0, 1.0) << "pushed toward +x";
}

TEST(RunningManDash, TheBattleEndMidDashGivesTimeBackAndShowsHimWhereHeStood) {
  RunnerBattle f;
  RunningManIcecreamAbility* rm = f.spawn_runner({400, 500});
  f.dummy("d", {700, 500});
  f.start_battle();
  rm->start_blinkdrive_trigger();
  ASSERT_TRUE(f.driver.run_until([&] { return !rm->get_live_afterimages().empty(); }, 200));
  // Confirms that time is slowed at this point, so that the return to 1.0 below is a real change.
  ASSERT_DOUBLE_EQ(f.scale(), 0.1);
  // The hook is called directly and its effects are checked without a frame in between: time,
  // visibility and trail must be restored by the call itself.
  rm->on_battle_resolved();
  EXPECT_DOUBLE_EQ(f.scale(), 1.0);
  EXPECT_FALSE(rm->is_hidden());
  EXPECT_TRUE(f.runner->presentation_root->is_visible());
  EXPECT_TRUE(rm->get_live_afterimages().empty());
  f.driver.frame(3);
  // He must be where he started and not at the route's end near x 850. A broken-off dash does not
  // teleport him, and it adds no load either.
  EXPECT_LT(f.runner->get_global_position().distance_to({400, 500}), 1.0f);
  EXPECT_DOUBLE_EQ(rm->get_overload(), 0.0);
}

TEST(RunningManOverload, ThreeFinishesBurnHimOutOnlyInAnActiveBattle) {
  for (bool active : {true, false}) {
    RunnerBattle f;
    RunningManIcecreamAbility* rm = f.spawn_runner({400, 500}, 0, {HIT_LOG});
    f.dummy("d", {900, 500});
    // Without decay the three additions stay exact: 0.35, 0.70 and 1.05.
    rm->overload_decay_per_second = 0.0;
    f.start_battle();
    f.driver.frame();
    auto* animation = f.runner->controller<AnimationController>();
    rm->_add_overload();
    EXPECT_EQ(rm->get_load_label()->get_text(), "负载：35.00%");
    // The tint is 0.9 times the load, 0.9 x 0.35 = 0.315, and stops at 0.9: a load of 1.05 would
    // otherwise give 0.945.
    EXPECT_NEAR(animation->get_purple_intensity(), 0.315, 1e-9);
    rm->_add_overload();
    EXPECT_FALSE(rm->is_fatal_overload_pending());
    rm->_add_overload();
    EXPECT_NEAR(rm->get_overload(), 1.05, 1e-9);
    EXPECT_EQ(rm->get_load_label()->get_text(), "负载：105.00%");
    EXPECT_NEAR(animation->get_purple_intensity(), 0.9, 1e-9);
    ASSERT_TRUE(rm->is_fatal_overload_pending());
    ASSERT_NE(rm->get_overload_text(), nullptr);
    EXPECT_EQ(rm->get_overload_text()->get_text(), "超过极限！！！");
    // The phase changes only after the countdown has begun, so the test shows that the phase is
    // judged when the countdown ends and not when it starts.
    if (!active) f.battle->set_phase(BattlePhase::RESOLVED);
    float widest = 0.0f;
    // 119 frames are just under two seconds, and the two frames after the loop step past the end.
    // The shake is sampled on each frame, as its widest point may fall on any of them.
    for (int i = 0; i < 119; ++i) {
      f.driver.frame();
      widest = std::max(widest, std::abs(f.runner->get_presentation_offset().x));
    }
    EXPECT_TRUE(rm->is_fatal_overload_pending()) << "two seconds of game time";
    EXPECT_GT(widest, 5.0f);
    EXPECT_LE(widest, 7.0f);
    f.driver.frame(2);
    EXPECT_FALSE(rm->is_fatal_overload_pending());
    EXPECT_EQ(f.runner->is_alive(), !active);
    if (active) {
      ASSERT_EQ(hit_log(f.runner)->with_tag("running_man_overload").size(), 1u);
    } else {
      EXPECT_EQ(f.runner->get_presentation_offset(), Vec2()) << "the shake ends on the base offset";
      EXPECT_EQ(rm->get_overload_text(), nullptr);
    }
  }
}

TEST(RunningManOverload, ExactlyTheLimitIsNotFatalAndALoadDecaysInGameTime) {
  RunnerBattle f;
  RunningManIcecreamAbility* rm = f.spawn_runner({400, 500});
  f.dummy("d", {900, 500});
  // Two halves add up to exactly 1.0 in floating point, so the limit is hit without rounding and
  // only a load above it may count as fatal.
  rm->overload_per_use = 0.5;
  rm->overload_decay_per_second = 0.0;
  f.start_battle();
  rm->_add_overload();
  rm->_add_overload();
  EXPECT_DOUBLE_EQ(rm->get_overload(), 1.0);
  EXPECT_FALSE(rm->is_fatal_overload_pending());

  // A second battle without any enemy, so that no dash can add load while it decays.
  RunnerBattle g;
  RunningManIcecreamAbility* decaying = g.spawn_runner({400, 500});
  g.start_battle();
  decaying->_add_overload();
  // 0.35 / 0.055 x 60 is about 381.8 frames. Frame 378 leaves roughly 0.0035 of the load, and six
  // frames later it would be slightly negative, so the exact zero also shows that it is clamped.
  g.driver.frame(static_cast<int>(0.35 / 0.055 * 60.0) - 3);
  EXPECT_GT(decaying->get_overload(), 0.0);
  g.driver.frame(6);
  EXPECT_DOUBLE_EQ(decaying->get_overload(), 0.0) << "0.35 / 0.055 s, about 6.36 s";
}

TEST(RunningManWheel, ARoundEndingMidDashClearsTheTrailAndTheSurvivorKeepsHisFan) {
  WheelFixture w({"data/actors/running_man"}, {"data/actors/sparring_partner", "data/actors/sparring_partner"});
  ASSERT_NE(w.stage, nullptr);
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  ActorBody* runner = w.active(0);
  ActorBody* first = w.active(1);
  // The id is noted while the fighter still exists, since his pointer must not be used once he has
  // been removed after the round.
  const engine::ObjectId first_id = first->get_instance_id();
  RunningManIcecreamAbility* rm = RunnerBattle::of(runner);
  // Two hits do both jobs: the first fills the charge, so the dash comes by itself, and the second
  // brings the fan to two.
  rm->on_icecream_projectile_hit(first, first->get_global_position());
  rm->on_icecream_projectile_hit(first, first->get_global_position());
  ASSERT_EQ(rm->get_shots_per_cast(), 2);
  ASSERT_TRUE(w.driver.run_until([&] { return !rm->get_live_afterimages().empty(); }, 300));
  engine::Node* scene = w.tree.get_current_scene();
  // The trail hangs under the scene and not under a fighter, so it does not vanish with one and
  // has to be cleared by the dash itself.
  ASSERT_NE(scene->get_child_by_name("BlinkdriveAfterimageLayer"), nullptr);
  WheelFixture::kill(first);
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::INTERMISSION, 600));
  // Checked only in the next countdown, when the survivor has been taken over into the new round.
  // The dash state must be gone by then, while the grown fan stays.
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::COUNTDOWN, 600));
  EXPECT_EQ(scene->get_child_by_name("BlinkdriveAfterimageLayer"), nullptr);
  EXPECT_TRUE(rm->get_live_afterimages().empty());
  EXPECT_FALSE(rm->is_blinkdrive_active()) << "the dash finished with its trail gone";
  EXPECT_FALSE(rm->is_time_scaled());
  EXPECT_EQ(rm->get_shots_per_cast(), 2) << "the fan carries over";
  ASSERT_NE(w.active(1), nullptr);
  EXPECT_NE(w.active(1)->get_instance_id(), first_id) << "the next fighter of the beaten side";
}
