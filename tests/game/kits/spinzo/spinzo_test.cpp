// The ping-pong master's kit in a small headless battle: the master with his
// one ball, and still dummies that log every hit they take.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "game/kits/spinzo/ping_pong_ball_projectile.hpp"
#include "game/kits/spinzo/ping_pong_master_ability.hpp"
#include "support/kit_test_support.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {

// Script path handed to fighter_definition as the spawned fighter's only ability.
const std::string MASTER = "scripts/abilities/ping_pong_master_ability";

// Call spawn_master before ability(), ball() or the kill steps, since they all go through the
// master pointer, which stays null until then. The master joins team 0 and dummies default to team
// 1, so a dummy is an enemy unless a test passes 0.
struct PingPongBattle : BattleFixture {
  ActorBody* master = nullptr;

  ActorBody* spawn_master(Vec2 at) {
    master = spawn(fighter_definition("spinzo", {MASTER}), at, 0);
    tree.flush_deferred();
    return master;
  }
  ActorBody* dummy(const std::string& id, Vec2 at, int team = 1) {
    ActorBody* d = spawn(dummy_definition(id, 100000.0), at, team);
    tree.flush_deferred();
    return d;
  }
  PingPongMasterAbility* ability() const {
    return master->get_ability_controller()->get_ability_as<PingPongMasterAbility>(PingPongMasterAbility::NODE_NAME);
  }
  // The dynamic_cast gives null when the ability holds no ball as well as when it holds another
  // type, so a null result reads as "no ball" in the tests.
  PingPongBallProjectile* ball() const { return dynamic_cast<PingPongBallProjectile*>(ability()->get_ball()); }
  // Counts every live child of the projectile root, not just the ball the ability knows of, so a
  // stray second ball shows up. Nodes already queued for deletion are left out, because they
  // linger until the queue is flushed.
  int balls_in_play() const {
    int n = 0;
    for (engine::Node* c : projectile_root->get_children())
      if (!c->is_queued_for_deletion()) ++n;
    return n;
  }
};

}  // namespace

TEST(PingPongMaster, ServesFrom62PixelsAtTheNearestEnemyAt1250) {
  PingPongBattle f;
  f.spawn_master({400, 360});
  // The far dummy is 260 px below and the near one 200 px above. Spawning the far one first means
  // that picking by spawn order would fail, and since y grows downward the right serve has a
  // negative y velocity.
  f.dummy("far", {400, 620});
  f.dummy("near", {400, 160});
  f.start_battle();
  PingPongBallProjectile* ball = f.ball();
  ASSERT_TRUE(ball);
  EXPECT_NEAR(ball->get_global_position().x, 400.0f, 0.01f);
  EXPECT_NEAR(ball->get_global_position().y, 360.0f - 62.0f, 0.01f);
  EXPECT_NEAR(ball->get_linear_velocity().length(), 1250.0f, 0.5f);
  EXPECT_LT(ball->get_linear_velocity().y, -1249.0f) << "straight at the nearer enemy";
  EXPECT_EQ(f.balls_in_play(), 1);
}

TEST(PingPongMaster, EachReturnAdds200WithinTheServeAndTheCap) {
  PingPongBattle f;
  f.spawn_master({400, 360});
  f.dummy("enemy", {800, 360});
  f.start_battle();
  PingPongBallProjectile* ball = f.ball();
  ASSERT_TRUE(ball);
  // A ball that keeps its held speed between touches.
  std::vector<double> speeds;
  for (int i = 0; i < 19; ++i) {
    // A return builds on the ball's actual velocity, so it is set back to the held speed before
    // each one. After n returns the speed is 1250 + 200n: 4850 after eighteen, while the
    // nineteenth would give 5050 and is cut to 5000.
    ball->set_linear_velocity(Vec2(1.0f, 0.0f) * static_cast<float>(ball->get_current_speed()));
    ball->rally_toward({800, 360});
    speeds.push_back(ball->get_current_speed());
  }
  EXPECT_NEAR(speeds[0], 1450.0, 0.5);
  EXPECT_NEAR(speeds[1], 1650.0, 0.5);
  EXPECT_NEAR(speeds[17], 4850.0, 0.5);
  EXPECT_DOUBLE_EQ(speeds[18], 5000.0) << "the nineteenth return is capped";

  // A heavy collision left it slow: it comes back at the serve speed.
  ball->set_linear_velocity({800.0f, 0.0f});
  ball->rally_toward({800, 360});
  EXPECT_DOUBLE_EQ(ball->get_current_speed(), 1250.0);
  EXPECT_NEAR(ball->get_linear_velocity().length(), 1250.0f, 0.5f);
}

TEST(PingPongMaster, TheMasterReturnsHisBallFasterAtTheEnemy) {
  PingPongBattle f;
  f.spawn_master({400, 360});
  f.dummy("enemy", {800, 200});
  f.start_battle();
  PingPongBallProjectile* ball = f.ball();
  ASSERT_TRUE(ball);
  // The ball is placed 50 px to the master's right and flying at him, then the contact handler is
  // called directly, so no physics step can shift it before the checks. The expected heading
  // starts from this spot, not from the master.
  ball->teleport({450, 360});
  ball->set_linear_velocity({-1250.0f, 0.0f});
  ball->on_contact_started(f.master);
  EXPECT_NEAR(ball->get_current_speed(), 1450.0, 0.5);
  Vec2 heading = ball->get_linear_velocity().normalized();
  Vec2 expected = (Vec2(800, 200) - Vec2(450, 360)).normalized();
  EXPECT_GT(heading.dot(expected), 0.999f);
  EXPECT_GT(ball->owner_touch_cooldown_remaining(), 0.0);
  // Touching him again at once is no new return.
  ball->on_contact_started(f.master);
  EXPECT_NEAR(ball->get_current_speed(), 1450.0, 0.5);
}

TEST(PingPongMaster, WithNoEnemyLeftATouchOnlyBouncesAndIsNotReportedAgainSoon) {
  PingPongBattle f;
  f.spawn_master({400, 360});
  ActorBody* enemy = f.dummy("enemy", {800, 360});
  f.start_battle();
  PingPongBallProjectile* ball = f.ball();
  ASSERT_TRUE(ball);
  int touches = 0;
  ball->owner_touched.connect([&](Vec2) { ++touches; });
  // With the only enemy dead there is no one to aim at. The touch is still signalled once, but the
  // speed stays at the serve's 1250.
  BattleFixture::health(enemy)->set_current_hp(0);
  ball->on_contact_started(f.master);
  EXPECT_EQ(touches, 1);
  EXPECT_DOUBLE_EQ(ball->get_current_speed(), 1250.0) << "no return";
  ball->on_contact_started(f.master);
  EXPECT_EQ(touches, 1) << "within 0.2 s";
}

TEST(PingPongMaster, AnEnemyIsHurtAtMostOncePerHitCooldownAndATeammateNever) {
  PingPongBattle f;
  f.spawn_master({200, 360});
  ActorBody* enemy = f.dummy("enemy", {800, 360});
  ActorBody* mate = f.dummy("mate", {800, 500}, 0);
  f.start_battle();
  PingPongBallProjectile* ball = f.ball();
  ASSERT_TRUE(ball);
  // Contacts fall at 0, 10 and 22 frames, or 0, 0.17 and 0.37 s at 60 frames a second. Only the
  // middle one is swallowed, which places the hit cooldown between those last two times.
  ball->on_contact_started(enemy);
  f.driver.frame(10);  // 0.17 s
  ball->on_contact_started(enemy);
  EXPECT_EQ(hit_log(enemy)->hits.size(), 1u);
  f.driver.frame(12);  // 0.37 s after the first hit
  ball->on_contact_started(enemy);
  ASSERT_EQ(hit_log(enemy)->hits.size(), 2u);
  EXPECT_EQ(hit_log(enemy)->hits[0].amount, 25.0);
  EXPECT_EQ(hit_log(enemy)->hits[0].tag, "ping_pong_ball");
  EXPECT_EQ(hit_log(enemy)->hits[0].source, "spinzo");
  ball->on_contact_started(mate);
  EXPECT_TRUE(hit_log(mate)->hits.empty());
}

TEST(PingPongMaster, AfterAWallBounceItTurnsToTheMasterOnlyWhenAlreadyHeadingHisWay) {
  struct Case {
    const char* what;
    Vec2 ball_at;
    Vec2 wall_at;
    bool turns;
  } cases[] = {
      // master at (400, 360); the wall's centre below the ball
      {"a rebound toward the master's side", {600, 600}, {600, 700}, true},
      {"a rebound away from him", {600, 300}, {600, 400}, false},
  };
  for (const auto& c : cases) {
    PingPongBattle f;
    f.spawn_master({400, 360});
    f.dummy("enemy", {900, 360});
    f.start_battle();
    PingPongBallProjectile* ball = f.ball();
    ASSERT_TRUE(ball);
    auto* wall = f.arena_root->make_child<engine::StaticBody2D>("TestWall");
    wall->set_global_position(c.wall_at);
    ball->teleport(c.ball_at);
    // The wall lies straight below the ball, so the normal is (0, -1) and the rebound (0.6, -0.8),
    // a unit vector. From (600, 600) the master lies along (-0.64, -0.77), a dot product of about
    // 0.23, so the ball turns. From (600, 300) he lies along (-0.96, 0.29), about -0.8, so it
    // keeps its course.
    Vec2 rebound(0.6f, (c.ball_at - c.wall_at).normalized().y * 0.8f);
    ball->set_linear_velocity(rebound * 1250.0f);
    ball->on_contact_started(wall);
    Vec2 to_master = (Vec2(400, 360) - c.ball_at).normalized();
    bool turned = ball->get_linear_velocity().normalized().dot(to_master) > 0.999f;
    EXPECT_EQ(turned, c.turns) << c.what;
    // Turning changes the direction only; the speed must survive it in both cases.
    EXPECT_NEAR(ball->get_linear_velocity().length(), 1250.0f, 0.5f) << c.what;
  }
}

TEST(PingPongMaster, ABallOutOfTheArenaIsDestroyedLoggedAndServedAgain) {
  PingPongBattle f;
  f.spawn_master({400, 360});
  f.dummy("enemy", {800, 360});
  f.start_battle();
  PingPongBallProjectile* first = f.ball();
  ASSERT_TRUE(first);
  // The id is kept because the first ball gets destroyed: its pointer must not be used afterwards,
  // and a new ball could reuse the address.
  engine::ObjectId first_id = first->get_instance_id();
  engine::LogCapture log;
  f.driver.frame(30);
  // Far beyond the 64 px margin left of the arena, out of every wall's way.
  first->set_collision_mask(0);
  first->teleport({-400.0f, 360.0f});
  // The ball may be null between destruction and the new serve, so the predicate tests for it
  // before reading the id.
  f.driver.run_until([&] { return f.ball() && f.ball()->get_instance_id() != first_id; }, 90);
  ASSERT_EQ(log.entries().size(), 1u);
  const std::string& line = log.entries()[0].text;
  // rfind with position 0 is a starts-with test. The ball's coordinates in between are left
  // unchecked.
  EXPECT_EQ(line.rfind("[PingPongMaster] Ball at (", 0), 0u) << line;
  EXPECT_NE(line.find(") is out of bounds (201.0, 16.0, 878.0 x 688.0) - destroying and re-serving."),
            std::string::npos)
      << line;
  f.tree.flush_deferred();
  EXPECT_EQ(f.balls_in_play(), 1);
  EXPECT_FALSE(engine::Object::exists(first_id));
}

TEST(PingPongMaster, ABallFreedBySomeoneElseIsReplacedAtTheNextCheck) {
  PingPongBattle f;
  f.spawn_master({400, 360});
  f.dummy("enemy", {800, 360});
  f.start_battle();
  f.driver.frame(30);
  ASSERT_TRUE(f.ball());
  f.ball()->queue_free();  // as the wheel stage clears the projectiles between rounds
  f.driver.frame();
  EXPECT_FALSE(f.ability()->get_ball());
  // This brings the total to 62 frames, just past the one-second check.
  f.driver.frame(31);
  EXPECT_TRUE(f.ball());
  EXPECT_EQ(f.balls_in_play(), 1);
}

TEST(PingPongMaster, HisBallGoesWhenHeDies) {
  PingPongBattle f;
  f.spawn_master({400, 360});
  f.dummy("enemy", {800, 360});
  f.start_battle();
  ASSERT_TRUE(f.ball());
  BattleFixture::health(f.master)->set_current_hp(0);
  EXPECT_FALSE(f.ability()->get_ball()) << "forgotten at once";
  f.tree.flush_deferred();
  EXPECT_EQ(f.balls_in_play(), 0);
  // One and a half seconds, long enough for a check to come round if the dead master still ran
  // them.
  f.driver.frame(90);
  EXPECT_EQ(f.balls_in_play(), 0) << "and never served again";
}

TEST(PingPongMaster, RalliesInARealDuelHurtTheEnemy) {
  PingPongBattle f;
  f.spawn_master({400, 360});
  ActorBody* enemy = f.dummy("enemy", {800, 360});
  f.start_battle();
  f.driver.run_real_seconds(6.0);
  EXPECT_FALSE(hit_log(enemy)->hits.empty());
  EXPECT_EQ(f.balls_in_play(), 1) << "one ball at a time";
}

// Between wheel rounds the stage pauses fighter motion and clears the projectiles;
// the surviving master serves anew at his first ball check once motion resumes,
// the check timer carrying over.
TEST(PingPongMaster, BetweenRoundsHisClearedBallIsServedAgainWhenMotionResumes) {
  PingPongBattle f;
  f.spawn_master({400, 360});
  ActorBody* first = f.dummy("first", {800, 360});
  f.start_battle();
  f.driver.frame(30);  // half a second into the check timer
  const double timer = f.ability()->get_check_timer();
  EXPECT_NEAR(timer, 0.5, 0.02);

  f.battle->set_actor_motion_paused(true);
  for (engine::Node* n : f.projectile_root->get_children()) n->queue_free();
  first->detach_and_free();
  // Two seconds is twice the check period, so a timer that kept running would have served by now.
  f.driver.frame(120);
  EXPECT_EQ(f.balls_in_play(), 0) << "no serve while motion is paused";
  EXPECT_FALSE(f.ability()->get_ball());
  EXPECT_NEAR(f.ability()->get_check_timer(), timer, 1e-9) << "the timer halts with the steps";

  f.dummy("second", {400, 600});
  f.battle->set_actor_motion_paused(false);
  int frames = 0;
  // The comma expression counts each evaluation of the predicate, which gives the wait in frames.
  ASSERT_TRUE(f.driver.run_until([&] { return ++frames, f.ball() != nullptr; }, 60));
  // With about 0.5 s already on the timer, the serve is due after roughly 30 more frames, give or
  // take two. A timer restarted on resume would take about 60.
  EXPECT_NEAR(frames / 60.0, 1.0 - timer, 2.0 / 60.0);
  // The second dummy stands straight below the master, so the whole serve speed is in y; a serve
  // at the first one's old place would have almost none.
  EXPECT_GT(f.ball()->get_linear_velocity().y, 1249.0f) << "served at the new round's enemy";
}
