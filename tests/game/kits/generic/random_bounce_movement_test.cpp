/*
 * Checks how a wandering fighter keeps its speed, notices that it is stuck and frees itself with a
 * jump toward the arena's centre. The tests slow the fighter from outside with movement requests
 * of a higher priority, either a timed stop or a brake ability that asks again on its physics
 * ticks, and then watch position, step velocity, stuck timer and direction hint. The arena is 600
 * px square, so its centre is (300, 300).
 */
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/render/camera2d.hpp"
#include "engine/render/view.hpp"
#include "game/kits/generic/random_bounce_movement_ability.hpp"
#include "support/battle_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

TEST(GenericAbilities, WanderingFreesItselfTowardTheCentre) {
  BattleFixture f({0, 0}, {600, 600});
  auto def = make_definition("w", {"scripts/abilities/random_bounce_movement_ability"}, 100, 300);
  ActorBody* a = f.spawn(def, {100, 100}, 0);
  f.start_battle();
  f.driver.frame(2);
  EXPECT_NEAR(a->get_linear_velocity().length(), 300, 1e-2) << "sets off at its own speed";
  // Hold it slow from outside (a priority-5 stop) for 0.12 s of ticks: it jumps 8 px toward the centre.
  auto hold = MovementRequest::stop(nullptr, 5);
  // Half a second is 30 frames, as long as the loop below may run, so the stop does not lapse
  // before the jump is due.
  hold->duration = 0.5;
  BattleFixture::movement(a)->submit_request(hold);
  Vec2 start = a->get_global_position();
  int frames = 0;
  auto* ab = a->get_ability_controller()->get_ability_as<RandomBounceMovementAbility>("RandomBounceMovementAbility");
  // A held fighter covers no ground by itself, so 4 px of movement means the 8 px jump has
  // happened. The cap of 30 frames ends the loop if it does not come.
  while (frames < 30 && a->get_global_position().distance_to(start) < 4.0f) {
    f.driver.frame();
    frames++;
  }
  EXPECT_LE(frames, 9);
  Vec2 to_center = (Vec2(300, 300) - start).normalized();
  EXPECT_GT(ab->direction_hint().dot(to_center), std::cos(engine::PI / 4.0) - 1e-3);
  // A fighter of speed 0 is never nudged.
  auto still = make_definition("s", {"scripts/abilities/random_bounce_movement_ability"}, 100, 0);
  ActorBody* s = f.spawn(still, {500, 500}, 1);
  ab = s->get_ability_controller()->get_ability_as<RandomBounceMovementAbility>("RandomBounceMovementAbility");
  // This fighter joins after start_battle has run, so its abilities are told of the start by hand.
  s->get_ability_controller()->notify_battle_started();
  // 30 frames are 0.5 s, over four times the 0.12 s that frees a slow fighter, so a nudge would
  // have shown by now.
  f.driver.frame(30);
  EXPECT_EQ(s->get_global_position(), Vec2(500, 500));
}

namespace {
// Brakes the fighter (a priority-5 crawl away from the centre) until the
// wandering ability frees itself, then lets go.
class BrakeAbility : public BaseAbility {
 public:
  BrakeAbility() : BaseAbility("BrakeAbility") {}
  bool engaged = false;
  bool released = false;
  int ticks_left = -1;  // -1: until the wanderer frees itself
  double last_timer = 0.0;
  // Asks anew for the crawl on each braked tick. With ticks_left at -1 it goes on until the
  // wanderer's timer falls back to 0; with a positive count it stops asking at 0 and leaves
  // released unset.
  void on_physics_tick(double) override {
    if (!engaged || released) return;
    if (ticks_left == 0) return;
    if (ticks_left > 0) ticks_left--;
    auto* wander =
        get_body()->get_ability_controller()->get_ability_as<RandomBounceMovementAbility>("RandomBounceMovementAbility");
    double t = wander->stuck_timer();
    // A timer that was running and now reads 0 has been reset, which is the sign that the wanderer
    // got free. The first tick cannot trigger this, as last_timer starts at 0.
    if (last_timer > 0.0 && t == 0.0) {
      released = true;
      return;
    }
    last_timer = t;
    get_body()->controller<MovementController>()
        ->submit_request(MovementRequest::set_velocity(this, Vec2(10, 0), 5));
  }
};
// The definitions below name the ability by this path, so the two strings must stay the same.
ARENA_REGISTER_COMPONENT("tests/brake_ability", BrakeAbility);
}  // namespace

TEST(GenericAbilities, AFreedWandererLeavesAtFullSpeedTowardTheCentre) {
  BattleFixture f({0, 0}, {600, 600});
  auto def = make_definition("w", {"scripts/abilities/random_bounce_movement_ability", "tests/brake_ability"}, 100, 300);
  // Right of the centre, so the brake's crawl along +x leads away from it and the way back is -x.
  ActorBody* a = f.spawn(def, {450, 300}, 0);
  auto* brake = a->get_ability_controller()->get_ability_as<BrakeAbility>("BrakeAbility");
  f.start_battle();
  f.driver.frame(2);
  brake->engaged = true;
  int frames = 0;
  Vec2 before;
  while (!brake->released && frames < 30) {
    // Taken anew before each frame, so after the loop it holds the place just before the step that
    // freed the fighter. The distance checked below is then that one step: 8 px of jump and 5 px
    // of travel.
    before = a->get_global_position();
    f.driver.frame();
    frames++;
  }
  ASSERT_TRUE(brake->released);
  // 7 slow ticks are 0.117 s, just short of 0.12; the eighth makes 0.133.
  EXPECT_EQ(frames, 9) << "the braking step, then 8 slow ticks reach 0.12 s";
  Vec2 v = a->get_step_velocity();
  EXPECT_NEAR(v.length(), 300, 1e-2);
  EXPECT_GT(v.normalized().dot(Vec2(-1, 0)), std::cos(engine::PI / 4.0) - 1e-3) << "within 45 degrees of the centre";
  EXPECT_NEAR(a->get_global_position().distance_to(before), 8.0 + 300.0 / 60.0, 0.5) << "8 px jump plus one step";
}

TEST(GenericAbilities, ShortSlowdownsAndPausesLeaveTheWandererAlone) {
  BattleFixture f({0, 0}, {600, 600});
  auto def = make_definition("w", {"scripts/abilities/random_bounce_movement_ability", "tests/brake_ability"}, 100, 300);
  ActorBody* a = f.spawn(def, {450, 300}, 0);
  auto* brake = a->get_ability_controller()->get_ability_as<BrakeAbility>("BrakeAbility");
  auto* wander = a->get_ability_controller()->get_ability_as<RandomBounceMovementAbility>("RandomBounceMovementAbility");
  f.start_battle();
  f.driver.frame(2);
  // Braked for 6 steps (a priority-5 request outranks the wandering): 5 slow ticks, under 0.12 s.
  brake->engaged = true;
  brake->ticks_left = 6;
  f.driver.frame(6);
  EXPECT_NEAR(a->get_step_velocity().x, 10, 1e-3) << "the higher priority holds the motion";
  EXPECT_NEAR(wander->stuck_timer(), 5.0 / 60.0, 1e-9);
  Vec2 before = a->get_global_position();
  // The timer goes by the speed of the step before. It still counts this frame up to 6 ticks,
  // though the fighter already moves at 300 again, and goes back to 0 one frame later.
  f.driver.frame();
  EXPECT_NEAR(wander->stuck_timer(), 6.0 / 60.0, 1e-9);
  EXPECT_NEAR(a->get_global_position().distance_to(before), 300.0 / 60.0, 0.1) << "no jump";
  f.driver.frame();
  EXPECT_EQ(wander->stuck_timer(), 0.0) << "fast again: the timer restarts";
  // Paused motion: no request, no timer, no motion.
  brake->last_timer = 0.0;
  // last_timer has to be cleared along with this. It was left above 0 by the first braking while
  // the wanderer's timer is back at 0, and the brake would take that pair for a release and stay
  // off.
  brake->ticks_left = 3;
  f.driver.frame(2);
  double t = wander->stuck_timer();
  ASSERT_GT(t, 0.0);
  f.battle->set_actor_motion_paused(true);
  // 20 frames are 0.33 s, so a timer that ran on during the pause would have passed 0.12 s and set
  // off a jump.
  f.driver.frame(20);
  EXPECT_EQ(wander->stuck_timer(), t);
  EXPECT_FALSE(BattleFixture::movement(a)->has_active_request());
  EXPECT_EQ(a->get_step_velocity(), Vec2());
}

TEST(GenericAbilities, AfterAFullStopTheWandererGoesOnTheWayItLastWent) {
  BattleFixture f({0, 0}, {600, 600});
  auto def = make_definition("w", {"scripts/abilities/random_bounce_movement_ability"}, 100, 300);
  ActorBody* a = f.spawn(def, {300, 300}, 0);
  auto* wander = a->get_ability_controller()->get_ability_as<RandomBounceMovementAbility>("RandomBounceMovementAbility");
  f.start_battle();
  f.driver.frame(2);
  const Vec2 first = wander->direction_hint();
  // Off the walls until its way differs from the one it set off on.
  int frames = 0;
  // A dot product of 0.5 is an angle of 60 degrees, enough to tell the new way from the first one
  // in the last check.
  while (wander->direction_hint().dot(first) > 0.5f && frames < 600) {
    f.driver.frame();
    frames++;
  }
  ASSERT_LE(wander->direction_hint().dot(first), 0.5f) << "no bounce turned it";
  f.driver.frame(3);  // away from the wall it just met
  const Vec2 way = wander->direction_hint();
  // Held still for three steps: too short to count as stuck, long enough to lose all speed.
  auto hold = MovementRequest::stop(nullptr, 5);
  hold->duration = 3.0 / 60.0;
  BattleFixture::movement(a)->submit_request(hold);
  f.driver.frame(3);
  ASSERT_EQ(a->get_step_velocity(), Vec2());
  // Gives the wanderer up to five frames to pick up its motion once the stop has lapsed, and
  // leaves at the first one with any speed.
  for (int i = 0; i < 5 && a->get_step_velocity() == Vec2(); ++i) f.driver.frame();
  const Vec2 v = a->get_step_velocity();
  EXPECT_NEAR(v.length(), 300, 1e-2);
  EXPECT_NEAR(v.normalized().dot(way), 1.0f, 1e-4) << "the way it last went, not the way it set off";
}
