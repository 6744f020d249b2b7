/*
 * Runs small Box2D-backed scenes frame by frame and checks what game code sees of them: speeds and
 * positions after a step, touch events, contacts and queries. Scripted bodies run a lambda before
 * each solve, and listeners append to string logs whose content and order the tests compare. A
 * touch found in one solve is heard in the next step, so event tests run on past the moment of
 * contact. At normal speed a frame is 1/60 s, so 120 px/s is 2 px a frame. Tests that change the
 * time scale build their own tree; the others share the fixture's.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "support/physics_fixture.hpp"

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

// A body whose integration callback runs a test-supplied function.
class ScriptedBody : public RigidBody2D {
 public:
  // May stay empty, and the body then moves as a plain rigid body. Assigning a new function drops
  // what make_pusher installed, unless the old one is copied and called from the new one.
  std::function<void(PhysicsBodyState&)> on_integrate;
  void _integrate_forces(PhysicsBodyState& state) override {
    if (on_integrate) on_integrate(state);
  }
};

// Holds a velocity every step, as a fighter's movement requests do.
// Without bounce, two pushers stay pressed together.
ScriptedBody* make_pusher(PhysicsFixture& f, Vec2 pos, Vec2 push, float radius = 20.0f) {
  auto* b = f.add_body<ScriptedBody>(pos, Shape2D::circle(radius), push);
  b->set_bounce(0.0f);
  // Writing the velocity before each solve undoes what the last one left: a blocked pusher reads a
  // low speed after a frame, yet presses again in the next. push is captured by value because the
  // lambda outlives this call.
  b->on_integrate = [push](PhysicsBodyState& s) { s.linear_velocity = push; };
  return b;
}

// Keeps touches as text, A+B when A hears of B entering and A-B when B leaves, with the listener
// named first. One vector comparison then checks content, order and repeats.
struct TouchLog {
  std::vector<std::string> lines;
  void watch(CollisionObject2D* obj, const PhysicsWorld& world) {
    std::string me = obj->get_name().str();
    // The handlers keep this log's address, so the log must be alive whenever the watched object
    // reports a touch. me was copied above, so the object needs its name before watch is called.
    // The suffix makes a comparison with a plain A+B fail if the event is delivered during the
    // solve.
    obj->body_entered.connect([this, me, &world](Node* other) {
      lines.push_back(me + "+" + other->get_name().str() + (world.is_solving() ? " (inside Box2D)" : ""));
    });
    obj->body_exited.connect([this, me](Node* other) { lines.push_back(me + "-" + other->get_name().str()); });
  }
  int count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
};

struct BounceCase {
  double time_scale;
  float arena_rotation;
  Shape2D shape;
  const char* label;
};

}  // namespace

// No bounce is set on the ball, so this also covers the default of a rigid body: the walls must
// give back all its speed. Length is compared because each bounce turns the direction.
TEST_F(PhysicsFixture, BodyBouncingBetweenWallsKeepsItsSpeed) {
  const BounceCase cases[] = {
      {1.0, 0.0f, Shape2D::circle(32), "circle, straight walls"},
      {10.0, 0.0f, Shape2D::circle(32), "circle, straight walls, speed 10"},
      {1.0, 0.5f, Shape2D::circle(32), "circle, turned walls"},
      {10.0, 0.5f, Shape2D::rectangle({40, 30}), "box, turned walls, speed 10"},
      {10.0, 0.0f, Shape2D::capsule(16, 60), "capsule, straight walls, speed 10"},
  };
  for (const BounceCase& c : cases) {
    SCOPED_TRACE(c.label);
    SceneTree t;
    HeadlessDriver d{t};
    auto* box = t.root()->make_child<Node2D>();
    box->set_position({640, 360});
    box->set_rotation(c.arena_rotation);
    // Takes a rectangle in the arena's own coordinates. The four walls leave 1280 by 720 px free
    // around the origin, so the ball is inside while x is within 640 and y within 360 of it,
    // turned or not.
    auto wall = [&](Rect2 r) {
      auto* w = box->make_child<StaticBody2D>();
      w->set_position(r.get_center());
      w->add_shape(Shape2D::rectangle(r.size));
    };
    wall({-680, -400, 1360, 40});
    wall({-680, 360, 1360, 40});
    wall({-680, -360, 40, 720});
    wall({640, -360, 40, 720});
    auto* ball = box->make_child<RigidBody2D>();
    // Free to spin, a box or capsule striking a wall off centre would turn part of its linear
    // speed into rotation, and the drift check would fail.
    ball->set_lock_rotation(true);
    ball->add_shape(c.shape);
    const Vec2 v0{700.0f, 500.0f};
    ball->set_linear_velocity(v0);
    t.time_scale().hold(StringName("speed"), 0, c.time_scale);

    int x_flips = 0, y_flips = 0;
    double worst = 0.0;
    Vec2 last = v0;
    for (int i = 0; i < 600; ++i) {
      d.frame();
      Vec2 v = ball->get_linear_velocity();
      // A flip is a change of sign since the last frame; a there-and-back within one frame goes
      // uncounted, so the bounds below are minimums. With straight walls at speed 1 the circle's
      // centre crosses 1216 px at 700 px/s; 600 frames last 10 s, which gives about six flips in x
      // against a bound of 3.
      x_flips += (v.x > 0) != (last.x > 0);
      y_flips += (v.y > 0) != (last.y > 0);
      last = v;
      worst = std::max(worst, std::abs(static_cast<double>(v.length()) - v0.length()));
      Vec2 p = ball->get_position();
      // The position is relative to the arena, so one check fits straight and turned walls. It is
      // needed beside the speed check, since a ball that slipped out would keep its speed.
      ASSERT_TRUE(std::abs(p.x) < 640 && std::abs(p.y) < 360) << "escaped the box at frame " << i;
    }
    EXPECT_LT(worst, 1e-3) << "speed drifted (float rounding alone stays below this)";
    EXPECT_GE(x_flips, c.time_scale > 1 ? 20 : 3);
    EXPECT_GE(y_flips, c.time_scale > 1 ? 20 : 3);
  }
}

TEST_F(PhysicsFixture, StoppingCollisionBetweenTouchingBodiesTakesEffectAtOnce) {
  struct Case {
    const char* label;
    std::function<void(ScriptedBody*, ScriptedBody*)> stop;
    std::function<void(ScriptedBody*, ScriptedBody*)> restore;
  };
  const Case cases[] = {
      {"exception on the first", [](auto* a, auto* b) { a->add_collision_exception_with(b); },
       [](auto* a, auto* b) { a->remove_collision_exception_with(b); }},
      {"exception on the second", [](auto* a, auto* b) { b->add_collision_exception_with(a); },
       [](auto* a, auto* b) { b->remove_collision_exception_with(a); }},
      {"layer and mask zeroed, then restored",
       [](auto* a, auto*) {
         a->set_collision_layer(0);
         a->set_collision_mask(0);
       },
       [](auto* a, auto*) {
         a->set_collision_layer(1);
         a->set_collision_mask(1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PhysicsFixture& f = *this;
    auto* a = make_pusher(f, {500, 300}, {120, 0});
    auto* b = make_pusher(f, {541, 300}, {-120, 0});
    a->set_name(StringName("A"));
    b->set_name(StringName("B"));
    a->set_contact_monitor(true);
    TouchLog log;
    log.watch(a, world);
    driver.frame(3);
    ASSERT_EQ(log.lines, std::vector<std::string>{"A+B"});
    // This is the speed the solve left, not the 120 the callback wrote: equal and opposite pushes
    // without bounce nearly cancel.
    ASSERT_LT(a->get_linear_velocity().x, 60.0f) << "pressed together, the solve stops them";

    c.stop(a, b);
    // Read after the stop and before the next frame, so the change in the gap belongs to that
    // single solve.
    float gap = b->get_position().x - a->get_position().x;
    driver.frame();
    EXPECT_NEAR(b->get_position().x - a->get_position().x, gap - 4.0f, 1e-3) << "both moved 2 px through each other";
    EXPECT_FLOAT_EQ(a->get_linear_velocity().x, 120.0f);
    driver.frame(2);
    EXPECT_EQ(log.count("A-B"), 1);

    // Still overlapping: the pair collides again in the very next solve.
    c.restore(a, b);
    // Three free frames have brought the centres 12 px closer, well under the 40 px at which the
    // circles meet. The restored pair must be solved as touching without having to separate first.
    driver.frame();
    EXPECT_LT(a->get_linear_velocity().x, 60.0f);
    // Both must be gone before the next case puts its bodies on the same spots.
    a->detach_and_free();
    b->detach_and_free();
    tree.flush_deferred();
  }
}

TEST_F(PhysicsFixture, TouchEventsArriveAfterTheStepRightAfterTheReceiversCallback) {
  std::vector<std::string> order;
  auto* a = make_pusher(*this, {500, 300}, {120, 0});
  // B stands still and the surfaces are 1 px apart. The first solve starts with the centres at 41
  // px and moves A to 39; the second finds the overlap.
  auto* b = make_pusher(*this, {541, 300}, {0, 0});
  a->set_name(StringName("A"));
  b->set_name(StringName("B"));
  for (ScriptedBody* body : {a, b}) {
    body->set_contact_monitor(true);
    // Copied before on_integrate is replaced. Calling the member from the new lambda would
    // recurse, and leaving the call out would stop the body holding its velocity.
    auto push = body->on_integrate;
    std::string me = body->get_name().str();
    body->on_integrate = [&order, push, me](PhysicsBodyState& s) {
      order.push_back("step " + me);
      push(s);
    };
    body->body_entered.connect([&order, me, this](Node* other) {
      order.push_back(me + "+" + other->get_name().str() + (world.is_solving() ? " inside Box2D" : ""));
    });
  }
  // Marks the moment the tree runs ordinary physics callbacks. order is used unchecked, so it has
  // to be set before the first frame.
  struct Watcher : Node {
    std::vector<std::string>* order;
    void _physics_process(double) override { order->push_back("nodes"); }
  };
  tree.root()->make_child<Watcher>()->order = &order;

  driver.frame(3);
  // The touch began in the second solve; both hear it in the third step, each
  // right after its own callback and before the nodes' physics callbacks.
  EXPECT_EQ(order, (std::vector<std::string>{"step A", "step B", "nodes", "step A", "step B", "nodes", "step A", "A+B",
                                             "step B", "B+A", "nodes"}));
}

TEST_F(PhysicsFixture, OneTouchIsReportedOncePerBodyWhateverTheShapesOrStepLength) {
  // A capsule is three Box2D parts that all meet a flat wall at once.
  for (double scale : {1.0, 10.0}) {
    SCOPED_TRACE(scale);
    SceneTree t;
    HeadlessDriver d{t};
    t.time_scale().hold(StringName("speed"), 0, scale);
    auto* wall = t.root()->make_child<StaticBody2D>(StringName("Wall"));
    wall->set_position({800, 300});
    wall->add_shape(Shape2D::rectangle({40, 400}));
    // A second, identical shape multiplies the contact pairs: three capsule parts against two wall
    // shapes can make six. Each side must still report one enter and one exit.
    wall->add_shape(Shape2D::rectangle({40, 400}), {0, 0}, StringName("Lining"));
    wall->set_contact_monitor(true);
    auto* pill = t.root()->make_child<RigidBody2D>(StringName("Pill"));
    pill->set_position({700, 300});
    pill->set_lock_rotation(true);
    pill->add_shape(Shape2D::capsule(20, 80));
    pill->set_contact_monitor(true);
    pill->set_linear_velocity({600, 0});
    TouchLog log;
    log.watch(pill, physics_world(t));
    log.watch(wall, physics_world(t));
    // The pill's edge starts 60 px from the wall. At 600 px/s that is 6 frames, and at speed 10
    // less than one, so both counts leave room for the bounce and the exit report.
    d.frame(scale > 1 ? 4 : 20);
    EXPECT_EQ(log.count("Pill+Wall"), 1);
    EXPECT_EQ(log.count("Wall+Pill"), 1);
    EXPECT_EQ(log.count("Pill-Wall"), 1);
    EXPECT_EQ(log.count("Wall-Pill"), 1);
    // The total catches what the four counts miss, such as a line carrying the solving suffix.
    EXPECT_EQ(log.lines.size(), 4u) << testing::PrintToString(log.lines);
    EXPECT_LT(pill->get_linear_velocity().x, 0.0f);
  }
}

TEST_F(PhysicsFixture, ReplacingTheShapeOfATouchingBodyIsNoNewTouch) {
  auto* a = make_pusher(*this, {500, 300}, {60, 0});
  auto* b = make_pusher(*this, {541, 300}, {-60, 0});
  a->set_name(StringName("A"));
  b->set_name(StringName("B"));
  a->set_contact_monitor(true);
  TouchLog log;
  log.watch(a, world);
  driver.frame(3);
  ASSERT_EQ(log.lines, std::vector<std::string>{"A+B"});
  auto* shape = a->find_child_of_type<CollisionShape2D>();
  // The square reaches 22 px from the centre where the circle reached 20, so the bodies do not
  // come apart in the swap and no exit or second enter may appear.
  shape->set_shape(Shape2D::rectangle({44, 44}));
  driver.frame(3);
  EXPECT_EQ(log.lines, std::vector<std::string>{"A+B"});
  shape->set_disabled(true);
  driver.frame(2);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"A+B", "A-B"})) << "a disabled shape touches nothing";
  EXPECT_TRUE(a->get_contacts().empty());
}

TEST_F(PhysicsFixture, IntegrationStateSeesContactsAndATeleportActsInTheSameStep) {
  add_wall({600, 0, 40, 600});
  // The right edge starts at 580 and gains 5 px a step, so it reaches the wall after about 4 of
  // the 10 frames.
  auto* body = add_body<ScriptedBody>({560, 300}, Shape2D::circle(20), {300, 0});
  body->set_max_contacts_reported(8);
  std::vector<PhysicsContact> seen;
  bool teleport = false;
  body->on_integrate = [&](PhysicsBodyState& s) {
    // Keeps just the contacts of the first step that has some; later steps must not add to the
    // list.
    if (s.get_contact_count() > 0 && seen.empty())
      for (int i = 0; i < s.get_contact_count(); ++i) seen.push_back(s.get_contact(i));
    if (teleport) {
      s.position = {200, 100};
      s.linear_velocity = {60, 0};
      teleport = false;
    }
  };
  driver.frame(10);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].collider()->get_name(), StringName("Wall"));
  EXPECT_NEAR(seen[0].normal.x, -1.0f, 1e-5) << "the normal points from the wall into the body";
  EXPECT_NEAR(seen[0].position.x, 600.0f, 4.0f) << "the wall's face, give or take this step's overlap";
  EXPECT_NEAR(seen[0].local_position.x, seen[0].position.x - 580.0f, 5.0f);
  EXPECT_NEAR(seen[0].collider_position.x, 620.0f, 1e-3);

  teleport = true;
  driver.frame();
  // From x = 200 at 60 px/s one step ends at 201, so both values written in the callback went into
  // that step's solve. A position applied only after the solve would read 200.
  EXPECT_NEAR(body->get_position().x, 201.0f, 1e-3) << "moved from the new place in the same step";
  EXPECT_NEAR(body->get_position().y, 100.0f, 1e-3);

  // A contact kept past its step names nothing once the other is gone.
  seen[0].collider()->queue_free();
  driver.frame();
  EXPECT_EQ(seen[0].collider(), nullptr);
}

TEST_F(PhysicsFixture, WritesFromOutsideTheStepActAtOnce) {
  auto* body = add_body({100, 100}, Shape2D::circle(10), {300, 0});
  body->set_mass(2.0);
  body->set_position({400, 400});
  EXPECT_EQ(world.intersect_shape(Shape2D::circle(1), {400, 400}), std::vector<PhysicsBody2D*>{body})
      << "the world knows the new position before any step";
  body->apply_central_impulse({0, 100});
  // An impulse of 100 on a mass of 2 adds 50 px/s, and it shows before a step has run.
  EXPECT_NEAR(body->get_linear_velocity().y, 50.0f, 1e-4);
  // The second argument clears the velocity. Without that, the frame would carry the body 5 px on
  // in x.
  body->teleport({200, 200}, true);
  driver.frame();
  EXPECT_EQ(body->get_position(), Vec2(200, 200));
  EXPECT_EQ(body->get_linear_velocity(), Vec2());
}

TEST_F(PhysicsFixture, FrozenBodyStandsLikeAWallAndGetsNoCallback) {
  auto* frozen = add_body<ScriptedBody>({400, 300}, Shape2D::circle(20), {100, 0});
  int calls = 0;
  frozen->on_integrate = [&](PhysicsBodyState&) { ++calls; };
  frozen->set_freeze(true);
  auto* ball = add_body({300, 300}, Shape2D::circle(20), {300, 0});
  driver.frame(30);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(frozen->get_position(), Vec2(400, 300));
  EXPECT_LT(ball->get_linear_velocity().x, 0.0f) << "bounced off";
  frozen->set_freeze(false);
  // Given anew, so the check below does not depend on whether freezing kept the old velocity.
  frozen->set_linear_velocity({50, 0});
  driver.frame();
  EXPECT_EQ(calls, 1);
  EXPECT_GT(frozen->get_position().x, 400.0f);
}

TEST_F(PhysicsFixture, BodiesMayBeAddedAndRemovedFromEventsAndCallbacks) {
  auto* a = make_pusher(*this, {300, 300}, {200, 0});
  auto* b = make_pusher(*this, {360, 300}, {-200, 0});
  // The pointer b dangles once A's handler has freed the body, so its end is checked through the
  // id.
  const ObjectId b_id = b->get_instance_id();
  auto* c = make_pusher(*this, {600, 300}, {0, 0});
  a->set_name(StringName("A"));
  b->set_name(StringName("B"));
  a->set_contact_monitor(true);
  b->set_contact_monitor(true);
  int spawned = 0;
  RigidBody2D* child = nullptr;
  // A frees its partner at once and spawns a body on the spot of the touch.
  a->body_entered.connect([&](Node* other) {
    // The child appears overlapping A, which makes a second touch for A to hear. Without this
    // guard the handler would free the child too.
    if (spawned) return;
    other->detach_and_free();
    child = add_body({330, 300}, Shape2D::circle(15), {0, 100});
    ++spawned;
  });
  // C, later in the walk, removes itself from inside its own callback.
  c->on_integrate = [&](PhysicsBodyState&) {
    if (spawned) c->detach_and_free();
  };
  const int before = world.body_count();
  driver.frame(30);
  EXPECT_EQ(spawned, 1);
  EXPECT_EQ(world.body_count(), before - 1) << "B and C gone, the child added";
  ASSERT_NE(child, nullptr);
  EXPECT_GT(child->get_position().y, 330.0f) << "the child is simulated";
  EXPECT_FALSE(Object::exists(b_id));
}

TEST_F(PhysicsFixture, RemovingABodyEndsItsTouchesAndDestroysItsBox2DBody) {
  auto* a = make_pusher(*this, {300, 300}, {60, 0});
  auto* b = make_pusher(*this, {341, 300}, {-60, 0});
  a->set_name(StringName("A"));
  b->set_name(StringName("B"));
  a->set_contact_monitor(true);
  TouchLog log;
  log.watch(a, world);
  driver.frame(3);
  const int before = world.body_count();
  // kept owns the body now, so b stays valid although it has left the tree.
  std::unique_ptr<Node> kept = arena->remove_child(b);  // out of the tree, not freed
  EXPECT_EQ(world.body_count(), before - 1);
  EXPECT_EQ(b->get_b2body(), nullptr);
  driver.frame(2);  // reported once a solve has run since
  EXPECT_EQ(log.lines, (std::vector<std::string>{"A+B", "A-B"}));
  arena->add_child(std::move(kept));
  EXPECT_EQ(world.body_count(), before) << "entering again makes a new Box2D body";
}

TEST_F(PhysicsFixture, AreaReportsRigidBodiesPassingAndCanBeSwitchedOff) {
  auto* area = arena->make_child<Area2D>(StringName("Zone"));
  area->set_position({400, 300});
  // The zone spans x from 350 to 450. At 10 px a frame the ball's edge enters after about 4 frames
  // and leaves after about 16.
  area->add_shape(Shape2D::rectangle({100, 100}));
  add_wall({300, 0, 10, 10});  // static bodies are never seen by areas
  auto* ball = add_body({300, 300}, Shape2D::circle(10), {600, 0});
  ball->set_name(StringName("Ball"));
  ball->set_contact_monitor(true);
  TouchLog log;
  log.watch(area, world);
  log.watch(ball, world);
  driver.frame(30);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Zone+Ball", "Zone-Ball"})) << "the ball hears nothing of areas";
  EXPECT_FLOAT_EQ(ball->get_linear_velocity().x, 600.0f) << "areas never block";
  EXPECT_TRUE(world.intersect_shape(Shape2D::circle(5), {400, 300}).empty()) << "areas are never reported";

  log.lines.clear();
  ball->teleport({400, 300}, true);
  // Switched off before a frame has run, so the ball's new place in the zone goes unseen. The
  // teleport also stopped the ball, so it is still there when monitoring returns.
  area->set_monitoring(false);
  driver.frame(3);
  EXPECT_TRUE(log.lines.empty());
  area->set_monitoring(true);
  driver.frame(3);
  EXPECT_EQ(log.lines, std::vector<std::string>{"Zone+Ball"}) << "a body still inside enters again";
}

namespace {
// What an object's own callbacks and its listeners find of the world while it
// enters and leaves the tree.
std::string world_state(CollisionObject2D* o) {
  if (!o->get_world()) return "out";
  return o->get_b2body() && o->get_b2body()->GetFixtureList() ? "shaped" : "in";
}
// Overrides both hooks without calling Base's versions, so a pass also shows that joining and
// leaving the world does not rely on a subclass forwarding them. The log is borrowed and must
// outlive the object.
template <typename Base>
struct TreeProbe : Base {
  explicit TreeProbe(std::vector<std::string>* log) : log_(log) {}
  void _enter_tree() override { log_->push_back("_enter_tree " + world_state(this)); }
  void _exit_tree() override { log_->push_back("_exit_tree " + world_state(this)); }
  std::vector<std::string>* log_;
};
}  // namespace

// An object joins its world after its own _enter_tree and before anyone
// listening to tree_entered hears of it (so listeners may use its body), and
// leaves it before tree_exiting's listeners and _exit_tree; its shapes join
// its body before their own listeners hear of them.
TEST_F(PhysicsFixture, ObjectsJoinAndLeaveTheWorldBeforeTheirListenersHear) {
  struct Case {
    const char* kind;
    std::function<std::unique_ptr<CollisionObject2D>(std::vector<std::string>*)> make;
  } cases[] = {
      {"rigid", [](auto* log) { return std::make_unique<TreeProbe<RigidBody2D>>(log); }},
      {"static", [](auto* log) { return std::make_unique<TreeProbe<StaticBody2D>>(log); }},
      {"kinematic", [](auto* log) { return std::make_unique<TreeProbe<KinematicBody2D>>(log); }},
      {"area", [](auto* log) { return std::make_unique<TreeProbe<Area2D>>(log); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    std::vector<std::string> log;
    auto made = c.make(&log);
    CollisionObject2D* o = made.get();
    o->add_shape(Shape2D::circle(10.0f));
    auto* shape = static_cast<CollisionShape2D*>(o->get_child(0));
    o->tree_entered.connect([&log, o] { log.push_back("entered " + world_state(o)); });
    o->tree_exiting.connect([&log, o] { log.push_back("exiting " + world_state(o)); });
    shape->tree_entered.connect([&log, o] { log.push_back("shape entered " + world_state(o)); });
    shape->tree_exiting.connect([&log, o] { log.push_back("shape exiting " + world_state(o)); });
    arena->add_child(std::move(made));
    driver.frame();
    std::unique_ptr<Node> out = arena->remove_child(o);
    // An area has no Box2D body to hold its shape: the area tests show what it sees.
    const std::string shape_entered = std::string("shape entered ") + (o->is_area() ? "in" : "shaped");
    // Leaving runs from the inside out: the shape drops off first, so its listener finds a body
    // without fixtures, and only then does the object leave its world.
    EXPECT_EQ(log, (std::vector<std::string>{"_enter_tree out", "entered in", shape_entered, "shape exiting in",
                                             "exiting out", "_exit_tree out"}));
  }
}

// Bodies moving side by side under different parents, written back in one
// pass: siblings share their parent's frame, so a body must never take the
// frame of another parent, of a top-level neighbour or of a parent body.
TEST_F(PhysicsFixture, BodiesWrittenBackTogetherLandWhereBox2DHasThemWhateverTheirParent) {
  auto* turned = arena->make_child<Node2D>(StringName("Turned"));
  turned->set_position({300, -120});
  turned->set_rotation(0.7);
  auto* shifted = arena->make_child<Node2D>(StringName("Shifted"));
  shifted->set_position({-250, 90});
  auto place = [](Node2D* parent, Vec2 at, Vec2 velocity, bool top_level) {
    auto* b = parent->make_child<RigidBody2D>();
    // Set before the global position, whose conversion to a local one depends on whether the
    // parent's frame applies.
    b->set_top_level(top_level);
    b->set_lock_rotation(true);
    b->add_shape(Shape2D::circle(8));
    b->set_global_position(at);
    b->set_linear_velocity(velocity);
    return b;
  };
  struct Case {
    const char* parent;
    bool top_level;
  };
  // Created in this order, so the write-back meets them in this order.
  const Case cases[] = {{"Turned", false}, {"Turned", false}, {"Shifted", false}, {"Turned", false},
                        {"Turned", true},  {"Turned", false}, {"Body", false},    {"Body", false},
                        {"Shifted", false}, {"Shifted", true}, {"Shifted", false}};
  // A moving body that is also a parent: its own transform changes in the same pass as those of
  // its children.
  auto* carrier = place(arena, {0, 0}, {35, -20}, false);
  std::vector<RigidBody2D*> bodies;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Node2D* parent = std::string(cases[i].parent) == "Turned"    ? static_cast<Node2D*>(turned)
                     : std::string(cases[i].parent) == "Shifted" ? static_cast<Node2D*>(shifted)
                                                                 : static_cast<Node2D*>(carrier);
    const float k = static_cast<float>(i);
    // Neighbours start about 78 px apart with radii of 8 and drift further apart, so no collision
    // bends their paths.
    bodies.push_back(place(parent, {-400 + 70 * k, 200 - 35 * k}, {20 + 5 * k, 40 - 9 * k}, cases[i].top_level));
  }
  for (int frame = 0; frame < 30; ++frame) {
    driver.frame();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "body " << i << " under " << cases[i].parent
                                      << (cases[i].top_level ? ", top level" : "") << ", frame " << frame);
      // Box2D's position, at 50 px to the unit, is the reference. A body converted with the wrong
      // parent's frame would show an offset in its global transform.
      const b2Vec2 p = bodies[i]->get_b2body()->GetPosition();
      const Vec2 where = bodies[i]->get_global_transform().origin;
      EXPECT_NEAR(where.x, p.x * 50.0f, 1e-3f);
      EXPECT_NEAR(where.y, p.y * 50.0f, 1e-3f);
    }
  }
}
