/*
 * Plays the gunner's shotgun, rockets, execution and counter blink in small headless battles and
 * compares the hits that the dummies log, with their amounts and times, to numbers worked out by
 * hand. A test spawns the gunner and its dummies, starts the battle, then runs frames until a
 * condition holds or a frame cap is reached. Which attack comes first follows from the dummies'
 * distance and health. Shot spacing and the execution are measured in game time, the counter in
 * real time, so tests that slow the game tell the two apart.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/game_speed.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/kits/gorvak/gorvak_ability.hpp"
#include "game/fighter/blinkdrive_dash_warning.hpp"
#include "game/kits/generic/random_bounce_movement_ability.hpp"
#include "support/kit_test_support.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {

constexpr double FRAME = 1.0 / 60.0;
constexpr double DEG = M_PI / 180.0;

// The cone damage as the gunner's numbers give it (defaults), worked out here.
double expected_cone(double eff, double angle_deg) {
  // At 200 px between centres eff is 154, closeness 0.572 and the amount on the axis about 42.8.
  // Both ratios are clamped, so amounts stop falling past 360 px or 28 degrees; whether a body is
  // hit at all is not decided here.
  double closeness = 1.0 - std::clamp(eff / 360.0, 0.0, 1.0);
  double falloff = 1.0 - 0.25 * std::clamp(angle_deg / 28.0, 0.0, 1.0);
  return (15.0 + 85.0 * closeness * closeness) * falloff;
}

// The gunner stands 40 px tall above its centre (160 px frames at half scale);
// dummies have the default 32 px body radius.
constexpr double GORVAK_HALF_HEIGHT = 40.0;
constexpr double DUMMY_RADIUS = 32.0;
// Takes the distance between centres to the one the damage curve uses: 200 px becomes 200 - 32 -
// 14 = 154.
double eff_of(double distance) { return distance - DUMMY_RADIUS - 0.35 * GORVAK_HALF_HEIGHT; }

struct GorvakBattle : BattleFixture {
  using BattleFixture::BattleFixture;
  // Both pointers stay null until spawn_gorvak has run, so a test must call it before it uses
  // them.
  ActorBody* gorvak = nullptr;
  GorvakAbility* ability = nullptr;

  GorvakAbility* spawn_gorvak(Vec2 at, int team = 0) {
    gorvak = spawn(fighter_definition("gorvak", {"scripts/abilities/gorvak_ability"}), at, team);
    ability = gorvak->get_ability_controller()->get_ability_as<GorvakAbility>("GorvakAbility");
    return ability;
  }
  // Team 1 is the default, the enemy of a gunner on team 0. What the dummy suffers is read back
  // through hit_log; extra adds abilities by their registered paths.
  ActorBody* dummy(const std::string& id, Vec2 at, double hp, int team = 1, std::vector<std::string> extra = {}) {
    return spawn(dummy_definition(id, hp, std::move(extra)), at, team);
  }
  double now() { return tree.get_game_time(); }
};

// A stand-in for the dashing fighter: it warns the listening abilities of
// every living enemy, as the dasher does just before time slows down.
class FakeDasherAbility : public BaseAbility {
 public:
  FakeDasherAbility() : BaseAbility("FakeDasherAbility") {}
  // Returns how many abilities heard the warning, so a test can tell that exactly one listener was
  // reached. Team-mates and the dead are left out here, which means that a test of the listener's
  // own refusals has to call the listener directly.
  int warn(Vec2 end, bool immediate = false) {
    int heard = 0;
    ActorBody* self = get_body();
    for (ActorBody* a : context->registry->get_alive_actors()) {
      if (a == self || a->team_id == self->team_id) continue;
      for (BaseAbility* ability : a->get_ability_controller()->get_abilities())
        if (auto* listener = dynamic_cast<BlinkdriveDashWarningListener*>(ability)) {
          listener->on_running_man_blinkdrive_dash_warning(self, end, {}, immediate, false);
          ++heard;
        }
    }
    return heard;
  }
};
// Dummies get this ability by naming the same path in their extra list.
ARENA_REGISTER_COMPONENT("tests/fake_dasher_ability", FakeDasherAbility);

FakeDasherAbility* dasher_of(ActorBody* a) {
  return a->get_ability_controller()->get_ability_as<FakeDasherAbility>("FakeDasherAbility");
}

}  // namespace

TEST(GorvakShotgun, RhythmQuickensAndEveryBlastFromTheSeventhIsADoubleTap) {
  GorvakBattle f;
  f.spawn_gorvak({400, 360});
  ActorBody* target = f.dummy("target", {600, 360}, 100000);
  f.start_battle();
  // The first wait differs from battle to battle within 0.15 to 0.45 s, so it is read here and the
  // first shot is timed against it.
  double first_cooldown = f.ability->get_cooldown_remaining();
  EXPECT_GE(first_cooldown, 0.15);
  EXPECT_LE(first_cooldown, 0.45);

  // Nine blasts need at most 0.45 s of first wait and 9.815 s of cooldowns, about 10.3 s, so 11 s
  // hold them with room for frame rounding.
  f.driver.run_real_seconds(11.0);
  auto shots = hit_log(target)->with_tag("gorvak_shot");
  ASSERT_GE(shots.size(), 9u);
  EXPECT_NEAR(shots[0].game_time, first_cooldown, 2 * FRAME);
  // Blasts (a double tap counts once) and their spacing.
  std::vector<double> blasts;
  std::vector<int> taps;
  for (const auto& s : shots) {
    // A gap under 0.2 s can only be a second tap, since the shortest cooldown is 0.82 s. Spacing
    // is measured from the first tap, which stays in blasts.
    if (!blasts.empty() && s.game_time - blasts.back() < 0.2) {
      taps.back()++;
      // 0.12 real seconds end at the first frame at or after them, 8 frames on.
      EXPECT_NEAR(s.game_time - blasts.back(), std::ceil(0.12 / FRAME) * FRAME, 1e-9) << "second tap";
      continue;
    }
    blasts.push_back(s.game_time);
    taps.push_back(1);
  }
  // Each blast takes 0.155 s off the wait until it reaches its floor: 1.75 - 6 * 0.155 = 0.82,
  // which then repeats.
  const double cooldowns[] = {1.75, 1.595, 1.44, 1.285, 1.13, 0.975, 0.82, 0.82};
  ASSERT_GE(blasts.size(), 9u);
  // Stops before the last blast: it has no next one to measure to, and the run may have ended
  // before its second tap.
  for (size_t i = 0; i + 1 < blasts.size() && i < 8; ++i) {
    EXPECT_NEAR(blasts[i + 1] - blasts[i], cooldowns[i], 1.5 * FRAME) << "after blast " << i + 1;
    EXPECT_EQ(taps[i], i < 6 ? 1 : 2) << "blast " << i + 1;
  }
  // Every pellet load on the axis at 200 px: the same amount.
  for (const auto& s : shots) EXPECT_NEAR(s.amount, expected_cone(eff_of(200), 0), 1e-3);
}

TEST(GorvakShotgun, ConeHitsEveryEnemyInsideTheConeAndRangeOnly) {
  GorvakBattle f;
  const Vec2 at(480, 360);
  f.spawn_gorvak(at);
  // The cases sit just on either side of a limit: 25 and 31 degrees around the 28 degree half
  // cone, 360 and 361 px around the range. Range goes by the distance between centres, so the
  // dummy at 360 px is hit, while its amount is worked out from an eff of 314.
  struct Case {
    const char* id;
    double distance;
    double angle_deg;
    int team;
    bool hit;
  } cases[] = {
      {"nearest_on_axis", 160, 0, 1, true},  {"inside_edge", 300, 25, 1, true},
      {"outside_cone", 250, -31, 1, false},  {"exact_range", 360, 0, 1, true},
      {"beyond_range", 361, -12, 1, false},  {"behind", 180, 180, 1, false},
      {"team_mate_in_cone", 230, 14, 0, false},
  };
  std::vector<ActorBody*> bodies;
  for (const Case& c : cases) {
    Vec2 p = at + Vec2::from_angle(static_cast<float>(c.angle_deg * DEG)) * static_cast<float>(c.distance);
    bodies.push_back(f.dummy(c.id, p, 100000, c.team));
  }
  f.start_battle();
  ASSERT_TRUE(f.driver.run_until([&] { return !hit_log(bodies[0])->hits.empty(); }, 60));
  // One more frame lets the whole blast land. The next is 1.75 s away, so a body in the cone must
  // have exactly one hit.
  f.driver.frame();
  for (size_t i = 0; i < bodies.size(); ++i) {
    const Case& c = cases[i];
    auto hits = hit_log(bodies[i])->with_tag("gorvak_shot");
    if (!c.hit) {
      EXPECT_TRUE(hits.empty()) << c.id;
      continue;
    }
    ASSERT_EQ(hits.size(), 1u) << c.id;
    // For the dummy at 300 px and 25 degrees eff is 254, which gives 22.37 on the axis and, times
    // a falloff of 0.777, about 17.4.
    EXPECT_NEAR(hits[0].amount, expected_cone(eff_of(c.distance), std::abs(c.angle_deg)), 0.05) << c.id;
  }
  // Worked numbers of the curve: 100 point blank, 36.25 at 180, 15 at the end, three quarters at the edge.
  EXPECT_DOUBLE_EQ(f.ability->cone_damage(0, 0), 100.0);
  EXPECT_DOUBLE_EQ(f.ability->cone_damage(180, 0), 36.25);
  EXPECT_DOUBLE_EQ(f.ability->cone_damage(360, 28 * DEG), 15.0 * 0.75);
}

TEST(GorvakShotgun, ASecondTapNeverFiresOnceTheBattleIsOver) {
  GorvakBattle f;
  f.spawn_gorvak({400, 360});
  ActorBody* target = f.dummy("target", {560, 360}, 100000);
  f.start_battle();
  // The seventh blast is the first double tap, so the run stops while its second tap is still 0.12
  // s away.
  ASSERT_TRUE(f.driver.run_until([&] { return f.ability->get_shotgun_shots_fired() >= 7; }, 60 * 20));
  size_t before = hit_log(target)->hits.size();
  f.battle->set_phase(BattlePhase::RESOLVED);
  f.gorvak->get_ability_controller()->notify_battle_resolved();
  // A second is longer than both the 0.12 s to the second tap and the 0.82 s cooldown, so either
  // shot would show in the log.
  f.driver.run_real_seconds(1.0);
  EXPECT_EQ(hit_log(target)->hits.size(), before);
  EXPECT_EQ(f.ability->get_shotgun_shots_fired(), 0);
  EXPECT_FALSE(f.ability->is_attacking());
}

TEST(GorvakRockets, BeyondRangeEightRocketsSplashTheTargetAndItsNeighbours) {
  GorvakBattle f;
  f.spawn_gorvak({300, 360});
  f.ability->rocket_target_random_radius = 0.0;  // every rocket lands on the target's centre
  // 500 px away, past the shotgun's 360, so the gunner turns to rockets. The two neighbours stand
  // 76 and 77 px from the landing point, one on each side of the reach.
  ActorBody* target = f.dummy("target", {800, 360}, 100000);
  ActorBody* near_edge = f.dummy("near_edge", {800, 436}, 100000);
  ActorBody* outside = f.dummy("outside", {800, 283}, 100000);
  f.start_battle();
  ASSERT_TRUE(f.driver.run_until([&] { return f.ability->active_rocket_count() > 0; }, 60));
  EXPECT_TRUE(f.ability->is_attacking());
  EXPECT_NEAR(f.ability->get_cooldown_remaining(), 1.75, 1e-9);
  // Long enough for all eight rockets to land and shorter than the 1.75 s cooldown, so the log
  // holds a single barrage.
  f.driver.run_real_seconds(1.2);
  EXPECT_EQ(f.ability->active_rocket_count(), 0);

  auto on_target = hit_log(target)->with_tag("gorvak_rocket");
  ASSERT_EQ(on_target.size(), 8u);
  for (const auto& h : on_target) EXPECT_DOUBLE_EQ(h.amount, 50.0);
  // 76 px from the landing point: eff 64.8 of the 65 reach.
  auto grazed = hit_log(near_edge)->with_tag("gorvak_rocket");
  ASSERT_EQ(grazed.size(), 8u);
  // A third or so of the body radius, 0.35 * 32 = 11.2 px, comes off the distance: 76 - 11.2 =
  // 64.8 is inside 65, while 77 - 11.2 = 65.8 is not. The amount here is about 5.14.
  EXPECT_NEAR(grazed[0].amount, 5.0 + 45.0 * (0.2 / 65.0), 1e-3);
  EXPECT_TRUE(hit_log(outside)->hits.empty()) << "77 px away is beyond the reach";
  EXPECT_TRUE(hit_log(target)->with_tag("gorvak_shot").empty());
  // Halfway out the amount is 5 + 45 * 0.5 = 27.5. Past the reach the result is negative, which
  // stands for no hit and is no amount to deal.
  EXPECT_DOUBLE_EQ(f.ability->rocket_damage(32.5), 27.5);
  EXPECT_LT(f.ability->rocket_damage(65.01), 0.0);
}

TEST(GorvakRockets, ScatteredRocketsLandWithinTheDiscAndAllHit) {
  GorvakBattle f;
  f.spawn_gorvak({300, 360});
  ActorBody* target = f.dummy("target", {700, 360}, 100000);
  f.start_battle();
  f.driver.run_real_seconds(1.2);
  auto hits = hit_log(target)->with_tag("gorvak_rocket");
  // The 70 px scatter keeps every landing inside the 65 px reach grown by a third of the body radius.
  ASSERT_EQ(hits.size(), 8u);
  // The worst landing is 70 px off, an eff of 58.8, and still deals about 9.3, so the bounds leave
  // some room.
  for (const auto& h : hits) {
    EXPECT_GE(h.amount, 5.0);
    EXPECT_LE(h.amount, 50.0);
  }
}

TEST(GorvakRockets, ResolvingMidBarrageRemovesRocketsWithoutExploding) {
  GorvakBattle f;
  f.spawn_gorvak({300, 360});
  ActorBody* target = f.dummy("target", {800, 360}, 100000);
  f.start_battle();
  // Two rockets must be in the air at once, so that the removal is seen to cover more than one.
  ASSERT_TRUE(f.driver.run_until([&] { return f.ability->active_rocket_count() >= 2; }, 60));
  size_t before = hit_log(target)->hits.size();
  f.battle->set_phase(BattlePhase::RESOLVED);
  f.gorvak->get_ability_controller()->notify_battle_resolved();
  f.driver.frame();
  EXPECT_EQ(f.projectile_root->get_child_count() > 0 ? f.ability->active_rocket_count() : 0, 0);
  int rockets_left = 0;
  // Looks at the nodes themselves too, as the ability's own count could be 0 with rockets still in
  // the tree. Nodes already queued for deletion are as good as gone.
  for (engine::Node* n : f.projectile_root->get_children())
    if (n->get_name() == engine::StringName("GorvakRocket") && !n->is_queued_for_deletion()) ++rockets_left;
  EXPECT_EQ(rockets_left, 0);
  f.driver.run_real_seconds(1.0);
  EXPECT_EQ(hit_log(target)->hits.size(), before);
}

TEST(GorvakExecution, ChoosesTheWeakestEnemyAtOrBelowTheThreshold) {
  // 200 hp still counts as weak and 200.5 does not. With both weak, the lower health wins over the
  // shorter distance; on a tie it is the near one, which was also spawned first.
  struct Case {
    double near_hp, far_hp;
    const char* chosen;  // "near", "far" or "" for none
  } cases[] = {
      {200.0, 5000, "near"}, {200.5, 5000, ""}, {150, 150, "near"}, {150, 120, "far"}, {5000, 199, "far"},
  };
  for (const Case& c : cases) {
    GorvakBattle f;
    f.spawn_gorvak({300, 360});
    ActorBody* near_one = f.dummy("near", {420, 360}, c.near_hp);
    ActorBody* far_one = f.dummy("far", {900, 560}, c.far_hp);
    f.start_battle();
    // The wait at the start is at most 0.45 s, so a cooldown above 0.5 means that the gunner has
    // made its first choice.
    ASSERT_TRUE(f.driver.run_until([&] { return f.ability->get_cooldown_remaining() > 0.5; }, 60));
    ActorBody* chosen = f.ability->get_execution_target();
    std::string name = chosen == near_one ? "near" : chosen == far_one ? "far" : "";
    EXPECT_EQ(name, c.chosen) << c.near_hp << " vs " << c.far_hp;
  }
}

TEST(GorvakExecution, PinsTheTargetAndKillsItOneAndAHalfSecondsLater) {
  GorvakBattle f;
  f.spawn_gorvak({300, 360});
  // Its 180 hp are under the threshold of 200, and its wandering ability gives the pin something
  // to hold against.
  ActorBody* victim = f.dummy("victim", {800, 500}, 180, 1, {"scripts/abilities/random_bounce_movement_ability"});
  // Within shotgun range at about 171 px and healthy, so a gunner free to attack would shoot it.
  // Its empty log shows that the execution keeps the gunner busy.
  ActorBody* other = f.dummy("other", {360, 200}, 100000);
  f.start_battle();
  ASSERT_TRUE(f.driver.run_until([&] { return f.ability->is_executing(); }, 60));
  const double begun = f.now();
  const Vec2 locked = victim->get_global_position();
  EXPECT_EQ(f.ability->get_execution_target(), victim);
  // The pin acts from the next step on; its own wandering keeps asking to move, the pin holds it.
  f.driver.frame(2);
  const Vec2 held = victim->get_global_position();
  EXPECT_LT(held.distance_to(locked), 6.0f);
  EXPECT_TRUE(f.driver.run_until([&] { return !hit_log(victim)->hits.empty(); }, 200));
  EXPECT_LT(victim->get_global_position().distance_to(held), 0.01f);
  auto shot = hit_log(victim)->hits.at(0);
  EXPECT_EQ(shot.tag, "gorvak_execution");
  EXPECT_DOUBLE_EQ(shot.amount, 200.0) << "at least the threshold, whatever is left";
  EXPECT_NEAR(shot.game_time - begun, 1.5, 1.5 * FRAME);
  EXPECT_FALSE(victim->is_alive());
  EXPECT_TRUE(hit_log(other)->hits.empty()) << "no other attack during the hold";
  // Free again once the cooldown set at the begin runs out: 0.25 s after the shot.
  ASSERT_TRUE(f.driver.run_until([&] { return !hit_log(other)->hits.empty(); }, 120));
  // The cooldown of 1.75 s starts with the execution and 1.5 s of it pass during the hold, which
  // leaves 0.25.
  EXPECT_NEAR(hit_log(other)->hits[0].game_time - shot.game_time, 0.25, 1e-9);
}

TEST(GorvakExecution, CountdownIsGameTimeAndStretchesUnderSlowMotion) {
  GorvakBattle f;
  f.spawn_gorvak({300, 360});
  ActorBody* victim = f.dummy("victim", {700, 360}, 150);
  GameTimeScale(f.tree).set_game_speed(0.2);
  f.start_battle();
  ASSERT_TRUE(f.driver.run_until([&] { return f.ability->is_executing(); }, 300));
  const double begun_real = f.tree.get_real_time();
  ASSERT_TRUE(f.driver.run_until([&] { return !hit_log(victim)->hits.empty(); }, 60 * 10));
  // 1.5 s of game time at a speed of 0.2 take 1.5 / 0.2 = 7.5 real seconds.
  EXPECT_NEAR(hit_log(victim)->hits[0].real_time - begun_real, 7.5, 2 * FRAME);
  GameTimeScale(f.tree).set_game_speed(1.0);
}

TEST(GorvakExecution, EndsWithoutAShotWhenTheTargetDiesFirst) {
  GorvakBattle f;
  f.spawn_gorvak({300, 360});
  ActorBody* victim = f.dummy("victim", {700, 360}, 150);
  f.dummy("other", {360, 600}, 100000);
  f.start_battle();
  ASSERT_TRUE(f.driver.run_until([&] { return f.ability->is_executing(); }, 60));
  // 20 frames are 0.33 s, well inside the hold of 1.5 s.
  f.driver.frame(20);
  // Goes straight to the health, past the gunner, so an execution hit in the log could only come
  // from the gunner's own shot.
  BattleFixture::health(victim)->apply_damage(1000, nullptr);
  f.driver.frame();
  EXPECT_FALSE(f.ability->is_executing());
  EXPECT_EQ(f.ability->get_execution_phase(), GorvakAbility::ExecutionPhase::NONE);
  EXPECT_TRUE(hit_log(victim)->with_tag("gorvak_execution").empty());
}

TEST(GorvakCounter, BlinksToAScoredSafePointWithAFadingAfterimageTrail) {
  GorvakBattle f;
  const Vec2 start(640, 360);
  f.spawn_gorvak(start);
  ActorBody* runner = f.dummy("runner", {540, 360}, 100000, 1, {"tests/fake_dasher_ability"});
  const Vec2 dash_end(760, 400);
  f.start_battle();
  f.driver.frame();
  // Worked out before the warning, from the gunner's starting place. The runner stands still, so
  // the same point must hold when the blink comes 0.3 s later.
  const Vec2 expected = f.ability->counter_safe_position(runner, dash_end, {});
  const double warned = f.tree.get_real_time();
  ASSERT_EQ(dasher_of(runner)->warn(dash_end), 1);
  EXPECT_TRUE(f.ability->is_countering());

  // The blink comes 0.3 real seconds after the warning.
  f.driver.run_until([&] { return f.ability->active_afterimage_count() > 0; }, 60);
  EXPECT_NEAR(f.tree.get_real_time() - warned, 0.3, 1e-9);
  EXPECT_LT(f.gorvak->get_global_position().distance_to(expected), 1.0f);
  engine::Rect2 arena = f.ability->get_playable_arena_rect();
  EXPECT_TRUE(arena.grow(-82.0f).has_point(f.gorvak->get_global_position()));
  // The dash runs from (540, 360) to (760, 400), so its middle is (650, 380), close to where the
  // gunner stood.
  EXPECT_GT(expected.distance_to((runner->get_global_position() + dash_end) * 0.5f), 250.0f);
  EXPECT_FALSE(f.gorvak->presentation_root->is_visible());

  // The trail: the first child of the actor root, faintest at the start, most opaque at the blink point.
  auto* layer = dynamic_cast<engine::Node2D*>(f.actor_root->get_child(0));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->get_name(), engine::StringName("GorvakAfterimageLayer"));
  ASSERT_EQ(layer->get_child_count(), 12);
  auto* first = dynamic_cast<engine::Sprite2D*>(layer->get_child(0));
  auto* last = dynamic_cast<engine::Sprite2D*>(layer->get_child(11));
  ASSERT_TRUE(first && last);
  EXPECT_NEAR(first->get_modulate().a, 0.18, 1e-4);
  EXPECT_NEAR(last->get_modulate().a, 0.72, 1e-4);
  EXPECT_LT(first->get_global_position().distance_to(start), 0.5f);
  EXPECT_LT(last->get_global_position().distance_to(expected), 0.5f);

  // Visible again 0.12 s after the blink; the whole counter takes about 0.767 s.
  f.driver.run_real_seconds(0.13);
  EXPECT_TRUE(f.gorvak->presentation_root->is_visible());
  ASSERT_TRUE(f.driver.run_until([&] { return !f.ability->is_countering(); }, 60));
  // 0.767 s of waits, each ending on a frame boundary.
  EXPECT_GE(f.tree.get_real_time() - warned, 0.76);
  EXPECT_LE(f.tree.get_real_time() - warned, 0.85);
  // A few frames for the last images to go. The layer itself stays in the tree with no children,
  // so the pointer can still be read.
  f.driver.frame(3);
  EXPECT_EQ(layer->get_child_count(), 0);
}

TEST(GorvakCounter, KeepsItsPaceUnderTheDashersSlowedTime) {
  GorvakBattle f;
  f.spawn_gorvak({640, 360});
  ActorBody* runner = f.dummy("runner", {540, 360}, 100000, 1, {"tests/fake_dasher_ability"});
  f.start_battle();
  f.driver.frame();
  // Slowed after the battle has begun, as a dash would do it. Waits in game time would stretch
  // 0.767 s to about 3.8 s, past the cap of 120 frames below.
  GameTimeScale(f.tree).set_game_speed(0.2);
  const double warned = f.tree.get_real_time();
  dasher_of(runner)->warn({760, 360});
  ASSERT_TRUE(f.driver.run_until([&] { return !f.ability->is_countering(); }, 120));
  EXPECT_GE(f.tree.get_real_time() - warned, 0.76);
  EXPECT_LE(f.tree.get_real_time() - warned, 0.85) << "real-time waits do not stretch";
  GameTimeScale(f.tree).set_game_speed(1.0);
}

TEST(GorvakCounter, RefusesWarningsItCannotAnswer) {
  struct Case {
    const char* what;
    int runner_team;
    bool runner_dead;
    bool executing;
    bool already_countering;
  } cases[] = {
      {"team-mate", 0, false, false, false},
      {"dead runner", 1, true, false, false},
      {"during an execution", 1, false, true, false},
      {"second warning", 1, false, false, true},
  };
  for (const Case& c : cases) {
    GorvakBattle f;
    f.spawn_gorvak({640, 360});
    ActorBody* runner = f.dummy("runner", {540, 360}, 100000, c.runner_team, {"tests/fake_dasher_ability"});
    // There is an enemy besides the runner in all four cases: a weak one to bring on the
    // execution, or a healthy one whose team differs from the gunner's even when the runner is a
    // team-mate.
    if (c.executing) f.dummy("weak", {900, 560}, 100);
    else f.dummy("far", {1000, 620}, 100000, c.runner_team == 0 ? 1 : 2);
    f.start_battle();
    // 40 frames are 0.67 s: past the longest first wait of 0.45 s, and too early for an
    // execution's 1.5 s to have run out.
    f.driver.frame(c.executing ? 40 : 1);
    ASSERT_EQ(f.ability->is_executing(), c.executing) << c.what;
    Vec2 first_safe;
    if (c.already_countering) {
      first_safe = f.ability->counter_safe_position(runner, {760, 360}, {});
      f.ability->on_running_man_blinkdrive_dash_warning(runner, {760, 360}, {}, false, false);
      f.driver.frame();
    }
    if (c.runner_dead) BattleFixture::health(runner)->apply_damage(1e9, nullptr);
    const Vec2 before = f.gorvak->get_global_position();
    // Called on the ability directly, since warn would leave out the team-mate and could not come
    // from a dead runner's side of the check; the refusal has to be the listener's own.
    f.ability->on_running_man_blinkdrive_dash_warning(runner, {400, 200}, {}, false, false);
    // Just past the 0.3 s at which an accepted warning would make the gunner blink.
    f.driver.run_real_seconds(0.35);
    if (c.already_countering) {
      // The first counter's blink stands; the second warning changed nothing.
      ASSERT_GT(first_safe.distance_to(f.ability->counter_safe_position(runner, {400, 200}, {})), 50.0f);
      EXPECT_LT(f.gorvak->get_global_position().distance_to(first_safe), 1.0f) << c.what;
      EXPECT_EQ(f.ability->active_afterimage_count(), 12) << c.what;
    } else {
      EXPECT_FALSE(f.ability->is_countering()) << c.what;
      EXPECT_LT(f.gorvak->get_global_position().distance_to(before), 1.0f) << c.what;
    }
  }
}

TEST(GorvakCounter, CorneredItStillBlinksInsideTheSafeRectangleClearOfTheSweep) {
  // Two cases put the gunner near opposite corners. In the third, gunner, runner and dash end
  // share one point, so the dash has no length and gives no direction to flee from.
  struct Case {
    Vec2 gorvak, runner, dash_end;
  } cases[] = {
      {{300, 120}, {380, 130}, {290, 110}},
      {{980, 600}, {900, 600}, {990, 610}},
      {{640, 360}, {640, 360}, {640, 360}},
  };
  for (const Case& c : cases) {
    GorvakBattle f;
    f.spawn_gorvak(c.gorvak);
    ActorBody* runner = f.dummy("runner", c.runner, 100000);
    // Asked for without starting the battle: the choice needs just the bodies' places and the
    // arena.
    Vec2 safe = f.ability->counter_safe_position(runner, c.dash_end, {});
    engine::Rect2 safe_rect = f.ability->get_playable_arena_rect().grow(-82.0f);
    EXPECT_TRUE(safe_rect.grow(0.01f).has_point(safe)) << safe.x << "," << safe.y;
    EXPECT_GT(safe.distance_to(c.dash_end), 160.0f + 70.0f - 1.0f) << "clear of the sweep";
  }
}

TEST(GorvakCounter, InATinyArenaTheCandidatesAreNotClamped) {
  // The safe rectangle lies 82 px inside the arena on each side, and 150 - 2 * 82 is below zero.
  // With no room to clamp into, the point may lie outside the arena.
  GorvakBattle f({500, 300}, {150, 150});
  f.spawn_gorvak({575, 375});
  ActorBody* runner = f.dummy("runner", {545, 375}, 100000);
  f.start_battle();
  Vec2 safe = f.ability->counter_safe_position(runner, {600, 375}, {});
  EXPECT_FALSE(f.ability->get_playable_arena_rect().has_point(safe));
}
