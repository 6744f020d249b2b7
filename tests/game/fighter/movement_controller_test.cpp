#include <gtest/gtest.h>

#include <cmath>

#include "support/battle_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {
// A controller with no fighter: counts as alive and always in motion.
struct Bare {
  MovementController mc;
  BodyStepState state;
  Bare() { mc.setup(std::make_shared<ActorContext>()); }
  void step(double delta = 1.0 / 60.0) {
    state.teleported = false;
    mc.begin_frame(delta);
  }
};
}  // namespace

TEST(MovementController, HighestPriorityWinsAndLaterWinsTies) {
  struct Case {
    int p1, p2;
    float expect_x;
  } cases[] = {{0, 0, 2}, {5, 0, 1}, {0, 5, 2}, {-1, -1, 2}};
  for (const auto& c : cases) {
    Bare b;
    b.step();
    b.mc.submit_request(MovementRequest::set_velocity(nullptr, Vec2(1, 0), c.p1));
    b.mc.submit_request(MovementRequest::set_velocity(nullptr, Vec2(2, 0), c.p2));
    b.mc.resolve_forces(b.state);
    EXPECT_EQ(b.state.linear_velocity.x, c.expect_x);
  }
  // A fresh request beats a timed one of equal priority.
  Bare b;
  b.step();
  b.mc.submit_request(MovementRequest::set_velocity_for_duration(nullptr, Vec2(5, 0), 1.0));
  b.mc.resolve_forces(b.state);
  b.step();
  b.mc.submit_request(MovementRequest::set_velocity(nullptr, Vec2(7, 0)));
  b.mc.resolve_forces(b.state);
  EXPECT_EQ(b.state.linear_velocity.x, 7);
}

TEST(MovementController, TimedRequestsLastTheirStepCounts) {
  struct Case {
    double duration;
    int steps;  // the submitting step plus the later ones
  } cases[] = {{0.12, 9}, {0.4, 26}};
  for (const auto& c : cases) {
    Bare b;
    b.step();
    auto r = MovementRequest::set_velocity_for_duration(nullptr, Vec2(100, 0), c.duration, 3);
    b.mc.submit_request(r);
    int acted = 0;
    for (int i = 0; i < 60; ++i) {
      b.state.linear_velocity = Vec2();
      b.mc.resolve_forces(b.state);
      if (b.state.linear_velocity.x != 0) acted++;
      b.step();
    }
    EXPECT_EQ(acted, c.steps) << c.duration;
  }
}

TEST(MovementController, RecoveringSpeedEasesOut) {
  Bare b;
  b.step();
  b.mc.submit_request(MovementRequest::set_velocity_recovering_speed(nullptr, Vec2(900, 0), 300, 0.4));
  std::vector<double> speeds;
  for (int i = 0; i < 30; ++i) {
    b.mc.resolve_forces(b.state);
    speeds.push_back(b.state.linear_velocity.length());
    b.step();
  }
  EXPECT_NEAR(speeds[0], 900, 1e-3);
  EXPECT_NEAR(speeds[1], 851.04, 0.01);
  EXPECT_NEAR(speeds[2], 804.17, 0.01);
  EXPECT_NEAR(speeds[6], 637.5, 0.01);
  EXPECT_NEAR(speeds[12], 450.0, 0.01);
  EXPECT_NEAR(speeds[18], 337.5, 0.01);
  EXPECT_NEAR(speeds[24], 300.0, 0.01);
  EXPECT_NEAR(speeds[29], 300.0, 0.01) << "no request left: the physics keeps the last velocity";
}

TEST(MovementController, UntimedRequestsOutsideTheStepAreDropped) {
  Bare b;
  b.mc.resolve_forces(b.state);
  b.mc.submit_request(MovementRequest::set_velocity(nullptr, Vec2(50, 0)));  // e.g. from a contact hook
  b.step();
  b.state.linear_velocity = Vec2(10, 0);
  b.mc.resolve_forces(b.state);
  EXPECT_EQ(b.state.linear_velocity.x, 10) << "a step with no requests leaves the velocity alone";
  // Teleports pin, stops zero; the hard stop beats everything and timed requests run out meanwhile.
  b.step();
  auto pin = MovementRequest::teleport(nullptr, Vec2(40, 40));
  pin->duration = 0.05;
  b.mc.submit_request(pin);
  b.mc.resolve_forces(b.state);
  EXPECT_TRUE(b.state.teleported);
  EXPECT_EQ(b.state.position, Vec2(40, 40));
  EXPECT_EQ(b.state.linear_velocity, Vec2());
  b.mc.stop();
  for (int i = 0; i < 5; ++i) {
    b.step();
    b.state.linear_velocity = Vec2(3, 3);
    b.mc.resolve_forces(b.state);
    EXPECT_EQ(b.state.linear_velocity, Vec2());
    EXPECT_FALSE(b.state.teleported);
  }
  b.mc.resume();
  b.step();
  EXPECT_FALSE(b.mc.has_active_request()) << "the timed teleport ran out during the hard stop";
}

TEST(MovementController, KeepSpeedFallsBackAndTurnsAwayFromWalls) {
  engine::SceneTree tree;
  auto* wall = tree.root()->make_child<engine::StaticBody2D>("WallRight");
  wall->set_position({100, 0});
  Bare b;
  b.state.position = Vec2(80, 0);
  b.state.contacts.push_back({wall, Vec2(-1, 0)});
  struct Case {
    Vec2 velocity, hint;
    double speed;
    Vec2 expect;
  } cases[] = {
      {{0, 0}, {0, 0}, 200, {-200, 0}},     // at rest, no hint: +x, which the wall mirrors
      {{300, 0}, {0, 1}, 200, {-200, 0}},   // into the wall: mirrored
      {{-10, 0}, {0, 1}, 200, {-200, 0}},   // already leaving: kept
      {{0, 0}, {0, -1}, 150, {0, -150}},    // hint used at rest
      {{0, 0}, {0, 0}, 0, {0, 0}},          // speed 0 holds still
  };
  for (const auto& c : cases) {
    b.step();
    b.state.linear_velocity = c.velocity;
    b.mc.submit_request(MovementRequest::keep_speed(nullptr, c.speed, c.hint));
    b.mc.resolve_forces(b.state);
    EXPECT_NEAR(b.state.linear_velocity.x, c.expect.x, 1e-3) << c.velocity.x << "," << c.hint.y;
    EXPECT_NEAR(b.state.linear_velocity.y, c.expect.y, 1e-3) << c.velocity.x << "," << c.hint.y;
  }
  // An untimed set-velocity into the wall is applied unchanged.
  b.step();
  b.mc.submit_request(MovementRequest::set_velocity(nullptr, Vec2(300, 0)));
  b.mc.resolve_forces(b.state);
  EXPECT_EQ(b.state.linear_velocity, Vec2(300, 0));
  // A timed one is mirrored at once by anything but another fighter; a node that is no 2D node counts for nothing.
  auto* fighter = tree.root()->make_child<ActorBody>();
  fighter->set_position({80, 20});
  auto* crate = tree.root()->make_child<engine::RigidBody2D>("Crate");
  crate->set_position({100, 0});
  auto* lift = tree.root()->make_child<engine::KinematicBody2D>("Lift");
  lift->set_position({100, 0});
  auto* plain = tree.root()->make_child<engine::Node>("Plain");
  struct Touch {
    const char* what;
    engine::Node* other;
    bool mirrors;
  } touches[] = {
      {"a wall", wall, true},
      {"another fighter", fighter, false},
      {"a rigid body that is no fighter", crate, true},
      {"a kinematic body", lift, true},
      {"a plain node", plain, false},
  };
  for (const auto& t : touches) {
    b.state.contacts = {{t.other, Vec2(-1, 0)}};
    b.step();
    b.mc.submit_request(MovementRequest::set_velocity_for_duration(nullptr, Vec2(300, 50), 0.5, 1));
    b.mc.resolve_forces(b.state);
    EXPECT_EQ(b.state.linear_velocity, t.mirrors ? Vec2(-300, 50) : Vec2(300, 50)) << t.what;
  }
}

TEST(MovementController, TimedRequestsRestartOnlyOnceRunOut) {
  Bare b;
  b.step();
  auto r = MovementRequest::set_velocity_for_duration(nullptr, Vec2(100, 0), 0.05);
  b.mc.submit_request(r);
  b.mc.resolve_forces(b.state);
  EXPECT_EQ(b.state.linear_velocity, Vec2(100, 0));
  // Re-submitted while in force: no restart, no second initial velocity (it keeps speed).
  b.step();
  double left = r->remaining_duration;
  b.state.linear_velocity = Vec2(0, 40);
  b.mc.submit_request(r);
  b.mc.resolve_forces(b.state);
  EXPECT_DOUBLE_EQ(r->remaining_duration, left);
  EXPECT_NEAR(b.state.linear_velocity.y, 100, 1e-3);
  EXPECT_NEAR(b.state.linear_velocity.x, 0, 1e-3);
  for (int i = 0; i < 4; ++i) b.step();
  EXPECT_LE(r->remaining_duration, 0.0);
  // Re-submitted after it ran out: full duration and its velocity again.
  b.state.linear_velocity = Vec2(0, 40);
  b.mc.submit_request(r);
  EXPECT_DOUBLE_EQ(r->remaining_duration, 0.05);
  b.mc.resolve_forces(b.state);
  EXPECT_EQ(b.state.linear_velocity, Vec2(100, 0));
}

namespace {
class KeepSpeedAbility : public BaseAbility {
 public:
  KeepSpeedAbility() : BaseAbility("KeepSpeedAbility") {}
  double speed = 200.0;
  void on_physics_tick(double) override {
    if (auto* m = get_body()->controller<MovementController>())
      m->submit_request(MovementRequest::keep_speed(this, speed, Vec2(1, 0.3f)));
  }
};
ARENA_REGISTER_COMPONENT("tests/keep_speed_ability", KeepSpeedAbility);
}  // namespace

TEST(ActorBodyPhysics, KeepSpeedHoldsThroughWallAndFighterBounces) {
  BattleFixture f({0, 0}, {400, 300});
  auto def = make_definition("runner", {"tests/keep_speed_ability"});
  ActorBody* a = f.spawn(def, {100, 150}, 0);
  ActorBody* b = f.spawn(make_definition("blocker"), {250, 160}, 1);
  int wall_touches = 0, fighter_touches = 0;
  a->body_entered.connect([&](engine::Node* other) {
    if (dynamic_cast<ActorBody*>(other)) fighter_touches++;
    else wall_touches++;
  });
  for (int i = 0; i < 600; ++i) {
    f.driver.frame();
    if (i > 2) {
      ASSERT_NEAR(a->get_step_velocity().length(), 200.0, 1e-3) << "frame " << i;
    }
  }
  EXPECT_GT(wall_touches, 2);
  EXPECT_GE(fighter_touches, 1);
  (void)b;
}

namespace {
// Writes the body's velocity straight from its tick (as a kit freeing itself
// from a corner does), with or without a keep-speed request after it.
class DirectVelocityAbility : public BaseAbility {
 public:
  DirectVelocityAbility() : BaseAbility("DirectVelocityAbility") {}
  bool active = false;
  bool keep_speed = false;
  void on_physics_tick(double) override {
    if (!active) return;
    get_body()->set_linear_velocity(Vec2(0, -120));
    if (keep_speed)
      get_body()->controller<MovementController>()
          ->submit_request(MovementRequest::keep_speed(this, 200, Vec2(1, 0)));
  }
};
ARENA_REGISTER_COMPONENT("tests/direct_velocity_ability", DirectVelocityAbility);
}  // namespace

TEST(ActorBodyPhysics, DirectVelocityChangesInATickCountForTheStep) {
  struct Case {
    bool keep_speed;
    Vec2 expect;
  } cases[] = {
      {false, {0, -120}},  // no request: the velocity stays as the tick left it
      {true, {0, -200}},   // keep-speed continues the direction the tick set
  };
  for (const auto& c : cases) {
    BattleFixture f({0, 0}, {600, 600});
    ActorBody* a = f.spawn(make_definition("d", {"tests/direct_velocity_ability"}), {300, 300}, 0);
    auto* ab = a->get_ability_controller()->get_ability_as<DirectVelocityAbility>("DirectVelocityAbility");
    a->set_linear_velocity(Vec2(90, 0));
    ab->keep_speed = c.keep_speed;
    ab->active = true;
    f.driver.frame();
    EXPECT_NEAR(a->get_step_velocity().x, c.expect.x, 1e-3) << c.keep_speed;
    EXPECT_NEAR(a->get_step_velocity().y, c.expect.y, 1e-3) << c.keep_speed;
    EXPECT_NEAR(a->get_linear_velocity().y, c.expect.y, 1e-3) << c.keep_speed;
  }
}

TEST(MovementController, HoldsEachRequestThroughTheStepItActsIn) {
  // The submitter lets go at once; the controller keeps the request alive
  // through the step that resolves it and not past the next one.
  struct Case {
    const char* name;
    bool timed;
    int steps_after_submit;  // steps it still acts in after the submitting one
  } cases[] = {{"untimed", false, 0}, {"timed, one more step", true, 1}, {"timed, three more steps", true, 3}};
  for (const auto& c : cases) {
    Bare b;
    b.step();
    std::weak_ptr<MovementRequest> seen;
    {
      auto r = c.timed ? MovementRequest::set_velocity_for_duration(nullptr, Vec2(9, 0), (c.steps_after_submit - 0.5) / 60.0)
                       : MovementRequest::set_velocity(nullptr, Vec2(9, 0));
      seen = r;
      b.mc.submit_request(r);
    }
    for (int i = 0; i <= c.steps_after_submit; ++i) {
      if (i > 0) b.step();
      ASSERT_FALSE(seen.expired()) << c.name << " step " << i;
      b.state.linear_velocity = Vec2();
      b.mc.resolve_forces(b.state);
      EXPECT_EQ(b.state.linear_velocity.x, 9) << c.name << " step " << i;
    }
    b.step();
    EXPECT_TRUE(seen.expired()) << c.name;
    b.state.linear_velocity = Vec2();
    b.mc.resolve_forces(b.state);
    EXPECT_EQ(b.state.linear_velocity.x, 0) << c.name;
    EXPECT_FALSE(b.mc.has_active_request()) << c.name;
  }
}
