// What an area sees and when it says so: which bodies, through which shapes,
// in which step, and in which order several arrive at once.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/headless.hpp"
#include "engine/core/node2d.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/physics_world.hpp"

using namespace engine;

namespace {

// A node whose physics and process callbacks run test-supplied functions
// (a copy, so a function may clear itself).
struct Hooks : Node {
  std::function<void()> physics, process;
  void _physics_process(double) override {
    if (auto fn = physics) fn();
  }
  void _process(double) override {
    if (auto fn = process) fn();
  }
};

// A rigid body whose integration callback runs a test-supplied function.
class ScriptedBody : public RigidBody2D {
 public:
  std::function<void(PhysicsBodyState&)> on_integrate;
  void _integrate_forces(PhysicsBodyState& state) override {
    if (on_integrate) on_integrate(state);
  }
};

// Event lines of an area, tagged with the frame they came in.
struct AreaLog {
  std::vector<std::string> lines;
  const int* frame = nullptr;
  void watch(Area2D* area) {
    area->body_entered.connect([this](Node* other) { add("+", other); });
    area->body_exited.connect([this](Node* other) { add("-", other); });
  }
  void add(const char* what, Node* other) {
    lines.push_back((frame ? std::to_string(*frame) + ":" : std::string()) + what + other->get_name().str());
  }
};

// A small world of its own per case: a tree, an arena, one area or more.
struct AreaWorld {
  SceneTree tree;
  HeadlessDriver driver{tree};
  PhysicsWorld& world = physics_world(tree);
  Node2D* arena = tree.root()->make_child<Node2D>(StringName("Arena"));
  Hooks* hooks = tree.root()->make_child<Hooks>();
  int frame_no = 0;
  AreaLog log;

  Area2D* add_area(Vec2 position, Shape2D shape = Shape2D::rectangle({100, 100})) {
    auto* area = arena->make_child<Area2D>(StringName("Zone"));
    area->set_position(position);
    area->add_shape(std::move(shape));
    return area;
  }
  template <typename Body = RigidBody2D>
  Body* add_named(const char* name, Vec2 position, float radius = 10.0f) {
    auto* body = arena->make_child<Body>();
    body->set_name(StringName(name));
    body->set_position(position);
    body->add_shape(Shape2D::circle(radius));
    return body;
  }
  void run(int frames) {
    log.frame = &frame_no;
    for (int i = 0; i < frames; ++i) {
      ++frame_no;
      driver.frame();
    }
  }
};

const Vec2 kZone{400, 300};
const Vec2 kFar{100, 100};

}  // namespace

TEST(PhysicsArea, SeesOnlyDynamicBodiesItsMaskAllows) {
  struct Case {
    const char* label;
    std::function<void(AreaWorld&, Area2D&)> place;  // puts one object named "X" on the area
    bool seen;
  };
  const Case cases[] = {
      {"rigid body", [](AreaWorld& f, Area2D&) { f.add_named("X", kZone); }, true},
      {"rigid body touching the edge only by its rim", [](AreaWorld& f, Area2D&) { f.add_named("X", {459, 300}); },
       true},
      {"rigid body just outside", [](AreaWorld& f, Area2D&) { f.add_named("X", {461, 300}); }, false},
      {"frozen rigid body",
       [](AreaWorld& f, Area2D&) { f.add_named("X", kZone)->set_freeze(true); }, false},
      {"static body", [](AreaWorld& f, Area2D&) { f.add_named<StaticBody2D>("X", kZone); }, false},
      {"kinematic body", [](AreaWorld& f, Area2D&) { f.add_named<KinematicBody2D>("X", kZone); }, false},
      {"another area",
       [](AreaWorld& f, Area2D&) { f.add_area(kZone)->set_name(StringName("X")); }, false},
      {"body on a layer outside the mask",
       [](AreaWorld& f, Area2D&) { f.add_named("X", kZone)->set_collision_layer(2); }, false},
      {"body sharing one layer bit with the mask",
       [](AreaWorld& f, Area2D& a) {
         a.set_collision_mask(4);
         f.add_named("X", kZone)->set_collision_layer(6);
       },
       true},
      {"the area's own layer does not matter",
       [](AreaWorld& f, Area2D& a) {
         a.set_collision_layer(0);
         f.add_named("X", kZone)->set_collision_mask(0);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    AreaWorld f;
    Area2D* area = f.add_area(kZone);
    f.log.watch(area);
    c.place(f, *area);
    f.run(3);
    EXPECT_EQ(f.log.lines, c.seen ? std::vector<std::string>{"2:+X"} : std::vector<std::string>{});
  }
}

TEST(PhysicsArea, ChangingTheMaskOrFreezingTakesEffectAtTheNextSolve) {
  AreaWorld f;
  Area2D* area = f.add_area(kZone);
  f.log.watch(area);
  RigidBody2D* body = f.add_named("X", kZone);
  f.run(2);
  ASSERT_EQ(f.log.lines, std::vector<std::string>{"2:+X"});
  area->set_collision_mask(2);
  f.run(2);
  area->set_collision_mask(1);
  f.run(2);
  body->set_freeze(true);
  f.run(2);
  body->set_freeze(false);
  f.run(6);
  EXPECT_EQ(f.log.lines, (std::vector<std::string>{"2:+X", "4:-X", "6:+X", "8:-X", "10:+X"}));
}

// A touch found in a step's solve is told in the next step, whatever moved the
// body or the area: before the solve is the same step, after it the next one.
TEST(PhysicsArea, EnterAndExitArriveInTheStepAfterTheSolveThatSawThem) {
  struct Case {
    const char* label;
    // Called on frame 3 to put the mover on the area, and on frame 6 to take it away.
    std::function<void(AreaWorld&, Area2D&, ScriptedBody&, bool onto)> move;
    std::vector<std::string> expected;
  };
  auto teleport_in = [](ScriptedBody& b, bool onto) { b.teleport(onto ? kZone : kFar, true); };
  const Case cases[] = {
      {"body teleported from a node's physics callback",
       [=](AreaWorld& f, Area2D&, ScriptedBody& b, bool onto) {
         f.hooks->physics = [&b, onto, teleport_in, &f] {
           teleport_in(b, onto);
           f.hooks->physics = nullptr;
         };
       },
       {"4:+X", "7:-X"}},
      {"body moved by its own integration callback",
       [](AreaWorld&, Area2D&, ScriptedBody& b, bool onto) {
         b.on_integrate = [&b, onto](PhysicsBodyState& s) {
           s.position = onto ? kZone : kFar;
           b.on_integrate = nullptr;
         };
       },
       {"4:+X", "7:-X"}},
      {"body teleported after the solve, in a process callback",
       [=](AreaWorld& f, Area2D&, ScriptedBody& b, bool onto) {
         f.hooks->process = [&b, onto, teleport_in, &f] {
           teleport_in(b, onto);
           f.hooks->process = nullptr;
         };
       },
       {"5:+X", "8:-X"}},
      {"area moved from a node's physics callback",
       [](AreaWorld& f, Area2D& a, ScriptedBody&, bool onto) {
         f.hooks->physics = [&a, onto, &f] {
           a.set_global_position(onto ? kFar : kZone);
           f.hooks->physics = nullptr;
         };
       },
       {"4:+X", "7:-X"}},
      {"area moved after the solve, in a process callback",
       [](AreaWorld& f, Area2D& a, ScriptedBody&, bool onto) {
         f.hooks->process = [&a, onto, &f] {
           a.set_global_position(onto ? kFar : kZone);
           f.hooks->process = nullptr;
         };
       },
       {"5:+X", "8:-X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    AreaWorld f;
    Area2D* area = f.add_area(kZone);
    f.log.watch(area);
    auto* body = f.add_named<ScriptedBody>("X", kFar);
    f.run(2);
    c.move(f, *area, *body, true);
    f.run(3);
    c.move(f, *area, *body, false);
    f.run(3);
    EXPECT_EQ(f.log.lines, c.expected);
  }
}

TEST(PhysicsArea, AreaMovedOntoABodyAndAwayBeforeTheSolveSeesNothing) {
  AreaWorld f;
  Area2D* area = f.add_area(kFar);
  f.log.watch(area);
  f.add_named("X", kZone);
  f.run(2);
  f.hooks->physics = [area] {
    area->set_global_position(kZone);
    area->set_global_position(kFar);
  };
  f.run(3);
  EXPECT_TRUE(f.log.lines.empty()) << testing::PrintToString(f.log.lines);
  f.hooks->physics = [area] { area->set_global_position(kZone); };
  f.run(2);
  EXPECT_EQ(f.log.lines, std::vector<std::string>{"7:+X"});
}

TEST(PhysicsArea, MonitoringOffForgetsAndOnAgainReentersBodiesStillInside) {
  struct Case {
    const char* label;
    std::function<void(Area2D&, AreaWorld&)> toggle;  // on frame 3
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"off for two steps, then on",
       [](Area2D& a, AreaWorld& f) {
         a.set_monitoring(false);
         f.run(2);
         a.set_monitoring(true);
       },
       {"2:+X", "6:+X"}},
      {"off and on again before a solve", [](Area2D& a, AreaWorld&) {
         a.set_monitoring(false);
         a.set_monitoring(true);
       },
       {"2:+X"}},
      {"off while the body leaves, on after it left",
       [](Area2D& a, AreaWorld& f) {
         a.set_monitoring(false);
         static_cast<RigidBody2D*>(f.arena->find_child(StringName("X"), false))->teleport(kFar, true);
         f.run(2);
         a.set_monitoring(true);
       },
       {"2:+X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    AreaWorld f;
    Area2D* area = f.add_area(kZone);
    f.log.watch(area);
    f.add_named("X", kZone);
    f.run(2);
    c.toggle(*area, f);
    f.run(3);
    EXPECT_EQ(f.log.lines, c.expected);
  }
}

// Bodies beginning or ending to touch one area in the same step come in one
// order fixed for that area, whatever order they were made to touch it in.
TEST(PhysicsArea, BodiesArrivingTogetherComeInAnOrderFixedPerArea) {
  const char* names[] = {"A", "B", "C", "D", "E"};
  auto home = [](int i) { return Vec2(100.0f + 60.0f * static_cast<float>(i), 700.0f); };
  // Spots on the area that differ in every axis.
  auto spot = [](int i) {
    return kZone + Vec2(40.0f * static_cast<float>((i * 3) % 5 - 2), 30.0f * static_cast<float>(2 - i));
  };
  AreaWorld f;
  Area2D* area = f.add_area(kZone, Shape2D::rectangle({300, 300}));
  std::vector<std::string> order;
  area->body_entered.connect([&](Node* other) { order.push_back("+" + other->get_name().str()); });
  area->body_exited.connect([&](Node* other) { order.push_back("-" + other->get_name().str()); });
  std::vector<RigidBody2D*> bodies;
  for (int i = 0; i < 5; ++i) bodies.push_back(f.add_named(names[i], spot(i)));  // made on it in one step
  auto move_all = [&](std::vector<int> sequence, bool onto) {
    f.hooks->physics = [&f, &bodies, sequence, onto, home, spot] {
      for (int i : sequence) bodies[static_cast<size_t>(i)]->teleport(onto ? spot(i) : home(i), true);
      f.hooks->physics = nullptr;
    };
    f.run(2);
  };
  f.run(2);
  const std::vector<std::string> made_together = order;
  ASSERT_EQ(made_together.size(), 5u);
  std::vector<std::string> exits;
  for (const std::string& e : made_together) exits.push_back("-" + e.substr(1));
  const std::vector<std::vector<int>> sequences = {{2, 4, 0, 3, 1}, {4, 3, 2, 1, 0}, {0, 1, 2, 3, 4}};
  for (const std::vector<int>& sequence : sequences) {
    SCOPED_TRACE(testing::PrintToString(sequence));
    order.clear();
    move_all(sequence, false);
    EXPECT_EQ(order, exits);
    order.clear();
    move_all(sequence, true);
    EXPECT_EQ(order, made_together);
  }
}

// Which of two bodies reaching an area at once is told first must not hang on
// which was made first (a pickup touching its owner and an enemy would then
// always favour one side of a duel): over many areas both come first.
TEST(PhysicsArea, NeitherTheOlderNorTheNewerBodyAlwaysComesFirst) {
  AreaWorld f;
  int older_first = 0, newer_first = 0;
  for (int i = 0; i < 16; ++i) {
    const Vec2 at(100.0f + 100.0f * static_cast<float>(i % 8), 200.0f + 300.0f * static_cast<float>(i / 8));
    Area2D* area = f.add_area(at, Shape2D::rectangle({60, 60}));
    RigidBody2D* older = f.add_named("Older", at + Vec2(-12, 0), 5.0f);
    f.add_named("Newer", at + Vec2(12, 0), 5.0f);
    std::shared_ptr<bool> first_told = std::make_shared<bool>(false);
    area->body_entered.connect([&, older, first_told](Node* other) {
      if (*first_told) return;
      *first_told = true;
      ++(other == older ? older_first : newer_first);
    });
  }
  f.run(2);
  EXPECT_GT(older_first, 0);
  EXPECT_GT(newer_first, 0);
}

// The order of bodies reaching an area together must not hang on how many
// other objects were made before them (ids count them all): otherwise a change
// that makes one object fewer anywhere would change which body a pickup serves.
TEST(PhysicsArea, OrderOfBodiesArrivingTogetherIgnoresObjectsMadeElsewhere) {
  std::vector<std::vector<std::string>> orders;
  for (int extra : {0, 1, 2, 3, 7}) {
    SCOPED_TRACE(extra);
    AreaWorld f;
    std::vector<std::unique_ptr<Node>> others;
    for (int i = 0; i < extra; ++i) others.push_back(std::make_unique<Node>());
    Area2D* area = f.add_area(kZone, Shape2D::rectangle({200, 200}));
    for (int i = 0; i < extra; ++i) others.push_back(std::make_unique<Node>());
    std::vector<std::string> order;
    area->body_entered.connect([&](Node* other) { order.push_back(other->get_name().str()); });
    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
      for (int k = 0; k < extra; ++k) others.push_back(std::make_unique<Node>());
      f.add_named(names[i], kZone + Vec2(30.0f * static_cast<float>(i) - 45.0f, 10.0f * static_cast<float>(i)));
    }
    f.run(2);
    ASSERT_EQ(order.size(), 4u);
    orders.push_back(order);
  }
  for (const auto& order : orders) EXPECT_EQ(order, orders.front());
}

TEST(PhysicsArea, AreaLeavingTheTreeInItsHandlerStopsItsEvents) {
  struct Case {
    const char* label;
    bool free_it;
  };
  for (const Case& c : {Case{"taken out, kept", false}, Case{"freed", true}}) {
    SCOPED_TRACE(c.label);
    AreaWorld f;
    Area2D* area = f.add_area(kZone);
    f.add_named("A", kZone);
    f.add_named("B", kZone + Vec2(20, 0));
    std::unique_ptr<Node> kept;
    bool taken_out = false;
    f.log.watch(area);
    area->body_entered.connect([&](Node*) {
      if (c.free_it) {
        area->detach_and_free();
      } else if (!taken_out) {
        taken_out = true;
        kept = f.arena->remove_child(area);
      }
    });
    f.run(3);
    ASSERT_EQ(f.log.lines.size(), 1u) << "the second event of that step is not told";
    const std::string first = f.log.lines[0];
    EXPECT_TRUE(first == "2:+A" || first == "2:+B") << first;
    if (!c.free_it) {
      ASSERT_TRUE(kept);
      f.arena->add_child(std::move(kept));
      f.run(2);
      const std::string other = first == "2:+A" ? "5:+B" : "5:+A";
      EXPECT_EQ(f.log.lines, (std::vector<std::string>{first, "5:" + first.substr(2), other}))
          << "back in the tree, bodies still inside enter again, in the same order";
    }
  }
}

TEST(PhysicsArea, ShapesCountWithTheirOffsetAndRotation) {
  struct Case {
    const char* label;
    double area_rotation;
    Vec2 body_at;
    bool seen;
  };
  // A 200 x 20 bar, 100 px to the right of the area's origin and turned upright.
  const Case cases[] = {
      {"on the upright bar, near its end", 0.0, {500, 385}, true},
      {"where the bar would lie unturned", 0.0, {580, 300}, false},
      {"on the area's origin", 0.0, {400, 300}, false},
      {"area turned a quarter: the bar lies below it", M_PI / 2, {480, 400}, true},
      {"area turned a quarter: nothing to the right", M_PI / 2, {500, 300}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    AreaWorld f;
    Area2D* area = f.add_area(kZone, Shape2D::rectangle({1, 1}));
    area->find_child_of_type<CollisionShape2D>()->set_disabled(true);  // disabled shapes see nothing
    area->set_rotation(c.area_rotation);
    CollisionShape2D* bar = area->add_shape(Shape2D::rectangle({200, 20}), {100, 0});
    bar->set_rotation(M_PI / 2);
    f.log.watch(area);
    f.add_named("X", c.body_at, 5.0f);
    f.run(3);
    EXPECT_EQ(f.log.lines, c.seen ? std::vector<std::string>{"2:+X"} : std::vector<std::string>{});
  }
}

TEST(PhysicsArea, DisabledShapeSeesNothingAndEnablingItEntersTheBody) {
  AreaWorld f;
  Area2D* area = f.add_area(kZone);
  f.log.watch(area);
  f.add_named("X", kZone);
  auto* shape = area->find_child_of_type<CollisionShape2D>();
  shape->set_disabled(true);
  f.run(3);
  EXPECT_TRUE(f.log.lines.empty());
  shape->set_disabled(false);
  f.run(2);
  shape->set_shape(Shape2D::circle(5));
  f.run(2);
  shape->set_position({200, 0});
  f.run(2);
  EXPECT_EQ(f.log.lines, (std::vector<std::string>{"5:+X", "9:-X"})) << "a replaced shape that still touches is no new touch";
}

// Round areas meeting round bodies are answered without Box2D's distance test
// unless they nearly graze: the answer must be Box2D's at every distance, also
// a hair inside or outside the rim.
TEST(PhysicsArea, RoundAreaSeesARoundBodyExactlyWhenBox2DSaysTheyOverlap) {
  AreaWorld f;
  const float area_r = 16.0f, body_r = 32.0f;
  RigidBody2D* body = f.add_named("X", kZone, body_r);
  struct Probe {
    Area2D* area;
    bool seen = false;
  };
  std::vector<Probe> probes;
  probes.reserve(400);
  // Centre distances from well inside to well outside the rim, most of them
  // within a twentieth of a pixel of it, in several directions.
  std::vector<float> offsets{-20.0f, -3.0f, -0.5f, 0.5f, 3.0f, 20.0f};
  for (int k = -25; k <= 25; ++k) offsets.push_back(0.004f * static_cast<float>(k));
  for (int dir = 0; dir < 7; ++dir) {
    const double a = 0.37 + dir * 0.9;
    const Vec2 unit(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
    for (float off : offsets) {
      auto* area = f.arena->make_child<Area2D>(StringName("Zone"));
      area->set_position(kZone + unit * (area_r + body_r + off));
      area->add_fixed_shape(Shape2D::circle(area_r));
      probes.push_back(Probe{area});
    }
  }
  for (Probe& p : probes) p.area->body_entered.connect([&p](Node*) { p.seen = true; });
  f.run(3);
  b2CircleShape area_shape, body_shape;
  area_shape.m_radius = area_r / PIXELS_PER_METER;
  body_shape.m_radius = body_r / PIXELS_PER_METER;
  int seen = 0;
  for (const Probe& p : probes) {
    const b2Transform area_xf(to_b2(p.area->get_global_position()), b2Rot(0.0f));
    const bool box2d = b2TestOverlap(&area_shape, 0, &body_shape, 0, area_xf, body->get_b2body()->GetTransform());
    EXPECT_EQ(p.seen, box2d) << "centre " << (p.area->get_global_position() - kZone).length() << " px away";
    seen += p.seen;
  }
  EXPECT_GT(seen, 0);
  EXPECT_LT(seen, static_cast<int>(probes.size()));
}

// An area's fixed shape sees what a child shape at its origin sees, and keeps
// doing so after the area left the tree and came back.
TEST(PhysicsArea, FixedShapeSeesAsAChildShapeAtTheOriginDoes) {
  struct Case {
    const char* label;
    Shape2D shape;
    Vec2 body_at;
    bool seen;
  };
  const Case cases[] = {
      {"circle over the body", Shape2D::circle(30.0f), kZone + Vec2(35, 0), true},
      {"circle beside it", Shape2D::circle(30.0f), kZone + Vec2(45, 0), false},
      {"box over the body", Shape2D::rectangle({60, 20}), kZone + Vec2(0, 15), true},
      {"box beside it", Shape2D::rectangle({60, 20}), kZone + Vec2(0, 25), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::vector<std::string>> logs;
    for (bool fixed : {false, true}) {
      AreaWorld f;
      auto* area = f.arena->make_child<Area2D>(StringName("Zone"));
      area->set_position(kZone);
      if (fixed)
        area->add_fixed_shape(c.shape);
      else
        area->add_shape(c.shape);
      f.log.watch(area);
      f.add_named("X", c.body_at, 10.0f);
      f.run(3);
      std::unique_ptr<Node> out = f.arena->remove_child(area);
      f.run(2);
      f.arena->add_child(std::move(out));
      f.run(3);
      logs.push_back(f.log.lines);
    }
    EXPECT_EQ(logs[1], logs[0]);
    // Leaving the tree says nothing; back in it, the body still inside enters again.
    EXPECT_EQ(logs[1], c.seen ? (std::vector<std::string>{"2:+X", "7:+X"}) : std::vector<std::string>{});
  }
}

// An area that answers entering bodies itself hears each one before the
// signal's listeners do, and once it left the world in that answer they hear nothing.
TEST(PhysicsArea, AnAreasOwnAnswerComesBeforeItsListeners) {
  struct Answering : Area2D {
    std::vector<std::string>* lines = nullptr;
    std::function<void()> then;
    void _body_entered(Node* other) override {
      lines->push_back("own " + other->get_name().str());
      if (then) then();
    }
  };
  for (bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "leaves in its answer" : "stays");
    AreaWorld f;
    auto* area = f.arena->make_child<Answering>();
    area->set_position(kZone);
    area->add_fixed_shape(Shape2D::circle(40.0f));
    std::vector<std::string> lines;
    area->lines = &lines;
    std::unique_ptr<Node> kept;
    if (leave) area->then = [&] { kept = f.arena->remove_child(area); };
    area->body_entered.connect([&](Node* other) { lines.push_back("signal " + other->get_name().str()); });
    f.add_named("X", kZone);
    f.run(3);
    EXPECT_EQ(lines, leave ? std::vector<std::string>{"own X"} : (std::vector<std::string>{"own X", "signal X"}));
  }
}

// Between two looks an area may find other bodies and other shapes than it
// saw last: each change counts from the next solve on.
TEST(PhysicsArea, BodiesMadeRemovedAndReshapedBetweenStepsAreSeenAsTheyNowAre) {
  struct Case {
    const char* label;
    std::function<void(AreaWorld&, RigidBody2D& on, RigidBody2D& off)> change;  // after frame 2
    std::vector<std::string> expected;
  };
  auto shape_of = [](RigidBody2D& b) { return b.find_child_of_type<CollisionShape2D>(false); };
  std::unique_ptr<Node> kept;  // a removed body, still alive
  const Case cases[] = {
      {"nothing changes", [](AreaWorld&, RigidBody2D&, RigidBody2D&) {}, {"2:+On"}},
      {"a body made on the area", [](AreaWorld& f, RigidBody2D&, RigidBody2D&) { f.add_named("New", kZone); },
       {"2:+On", "4:+New"}},
      {"a body far off grows onto it",
       [&](AreaWorld&, RigidBody2D&, RigidBody2D& off) { shape_of(off)->set_shape(Shape2D::circle(400)); },
       {"2:+On", "4:+Off"}},
      {"a body's shape moved off it",
       [&](AreaWorld&, RigidBody2D& on, RigidBody2D&) { shape_of(on)->set_position({500, 0}); },
       {"2:+On", "4:-On"}},
      {"a body's shape switched off",
       [&](AreaWorld&, RigidBody2D& on, RigidBody2D&) { shape_of(on)->set_disabled(true); }, {"2:+On", "4:-On"}},
      {"a body taken out of the tree",
       [&](AreaWorld& f, RigidBody2D& on, RigidBody2D&) { kept = f.arena->remove_child(&on); }, {"2:+On", "4:-On"}},
      {"a body frozen and another made", [](AreaWorld& f, RigidBody2D& on, RigidBody2D&) {
         on.set_freeze(true);
         f.add_named("New", kZone);
       },
       {"2:+On", "4:+New", "4:-On"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    AreaWorld f;
    Area2D* area = f.add_area(kZone);
    f.log.watch(area);
    RigidBody2D* on = f.add_named("On", kZone);
    RigidBody2D* off = f.add_named("Off", kFar);
    f.run(2);
    c.change(f, *on, *off);
    f.run(4);
    EXPECT_EQ(f.log.lines, c.expected);
    kept.reset();
  }
}

// A crowd on an area at once: every body is told, in the area's fixed order,
// however many events one delivery holds.
TEST(PhysicsArea, ACrowdComingAndGoingAtOnceIsToldWholeInTheAreasOrder) {
  AreaWorld f;
  Area2D* area = f.add_area(kZone, Shape2D::rectangle({400, 400}));
  std::vector<std::string> order;
  area->body_entered.connect([&](Node* other) { order.push_back("+" + other->get_name().str()); });
  area->body_exited.connect([&](Node* other) { order.push_back("-" + other->get_name().str()); });
  constexpr int CROWD = 13;
  auto on = [](int i) { return kZone + Vec2(25.0f * static_cast<float>(i % 6 - 3), 30.0f * static_cast<float>(i / 6 - 1)); };
  auto off = [](int i) { return Vec2(60.0f * static_cast<float>(i), 900.0f); };
  std::vector<RigidBody2D*> bodies;
  for (int i = 0; i < CROWD; ++i) bodies.push_back(f.add_named(("B" + std::to_string(i)).c_str(), on(i)));
  f.run(2);
  const std::vector<std::string> entered = order;
  ASSERT_EQ(entered.size(), static_cast<std::size_t>(CROWD));
  std::vector<std::string> exited;
  for (const std::string& e : entered) exited.push_back("-" + e.substr(1));
  auto move = [&](const std::vector<int>& which, bool onto) {
    f.hooks->physics = [&, which, onto] {
      for (int i : which) bodies[static_cast<std::size_t>(i)]->teleport(onto ? on(i) : off(i), true);
      f.hooks->physics = nullptr;
    };
    order.clear();
    f.run(2);
  };
  std::vector<int> all(CROWD);
  for (int i = 0; i < CROWD; ++i) all[static_cast<std::size_t>(i)] = CROWD - 1 - i;
  move(all, false);
  EXPECT_EQ(order, exited);
  move(all, true);
  EXPECT_EQ(order, entered);
  // Nine leave while the other four stay: the leaving ones in the same order.
  std::vector<int> nine = {0, 2, 3, 5, 6, 8, 9, 11, 12};
  move(nine, false);
  std::vector<std::string> nine_exits;
  for (const std::string& e : exited)
    if (std::find(nine.begin(), nine.end(), std::stoi(e.substr(2))) != nine.end()) nine_exits.push_back(e);
  EXPECT_EQ(order, nine_exits);
}
