#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/headless.hpp"
#include "engine/core/node2d.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/task.hpp"
#include "engine/core/tween.hpp"

using namespace engine;

namespace {

std::vector<std::string>* g_log = nullptr;

class Probe : public Node {
 public:
  explicit Probe(StringName n) : Node(n) {}
  void _enter_tree() override { log("enter"); }
  void _ready() override { log("ready"); }
  void _exit_tree() override { log("exit"); }
  void _process(double) override { log("process"); }
  void _physics_process(double) override { log("physics"); }
  void log(const char* what) {
    if (g_log) g_log->push_back(get_name().str() + ":" + what);
  }
};

// A drawable that makes its transform when read, as labels do.
class Label2DLike : public Node2D {
 public:
  explicit Label2DLike(StringName n) : Node2D(n) { kept_local_ = nullptr; }
  Transform2D get_local_transform() const override {
    return Transform2D::make(get_position() + Vec2(0.375f, -1.5f), 0.2f, Vec2(1.5f, 1.5f));
  }
};

struct TreeFixture : ::testing::Test {
  SceneTree tree;
  HeadlessDriver driver{tree};
  std::vector<std::string> log;
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }
};

}  // namespace

TEST_F(TreeFixture, NotificationsAndCallbackOrderWithinAFrame) {
  auto a = std::make_unique<Probe>("A");
  a->make_child<Probe>("B");
  tree.root()->add_child(std::move(a));
  EXPECT_EQ(log, (std::vector<std::string>{"A:enter", "B:enter", "B:ready", "A:ready"}));
  log.clear();
  tree.physics_integrate_hook = [&](double) { log.push_back("integrate"); };
  tree.physics_solve_hook = [&](double) { log.push_back("solve"); };
  tree.call_deferred([&] { log.push_back("deferred"); });
  driver.frame();
  EXPECT_EQ(log, (std::vector<std::string>{"deferred", "integrate", "A:physics", "B:physics", "solve", "A:process",
                                           "B:process"}));
  log.clear();
  tree.physics_integrate_hook = nullptr;
  tree.physics_solve_hook = nullptr;
  Node* a_node = tree.root()->get_node("A");
  a_node->queue_free();
  EXPECT_TRUE(a_node->is_queued_for_deletion());
  EXPECT_NE(tree.root()->get_node("A"), nullptr) << "stays readable until the flush";
  Weak<Node> weak(a_node);
  driver.frame();
  EXPECT_FALSE(weak);
  EXPECT_EQ(log, (std::vector<std::string>{"B:exit", "A:exit"})) << "a queued node no longer processes";
}

TEST_F(TreeFixture, NamesStayUniqueAndPathsResolve) {
  Node* parent = tree.root()->make_child<Node>("Parent");
  Node* first = parent->make_child<Node>("Child");
  Node* second = parent->make_child<Node>("Child");
  EXPECT_NE(first->get_name(), second->get_name());
  Node* leaf = first->make_child<Node>("Leaf");
  EXPECT_EQ(tree.root()->get_node("Parent/Child/Leaf"), leaf);
  EXPECT_EQ(leaf->get_node("../.."), parent);
  EXPECT_EQ(tree.root()->find_child("Leaf"), leaf);
  EXPECT_EQ(tree.root()->get_node("Parent/Nope"), nullptr);
  parent->move_child(second, 0);
  EXPECT_EQ(parent->get_child(0), second);
  leaf->detach_and_free();
  EXPECT_EQ(tree.root()->find_child("Leaf"), nullptr) << "detached at once";
}

// Small parents and large ones (which keep an index of their children's names) agree.
class NameSuffixes : public TreeFixture, public ::testing::WithParamInterface<int> {};

TEST_P(NameSuffixes, ATakenNameGetsTheSmallestFreeSuffixFromTwo) {
  Node* parent = tree.root()->make_child<Node>("Parent");
  for (int i = 0; i < GetParam(); ++i) parent->make_child<Node>(StringName("Filler" + std::to_string(i)));
  for (const char* n : {"Fx", "Fx1", "Fx2", "Fx3", "Fx5", "Fx02", "Fxy4", "Other"}) parent->make_child<Node>(n);
  EXPECT_EQ(parent->make_child<Node>("Fx")->get_name().str(), "Fx4") << "1, leading zeros and other names do not count";
  EXPECT_EQ(parent->make_child<Node>("Fx")->get_name().str(), "Fx6");
  parent->get_node("Fx3")->detach_and_free();
  EXPECT_EQ(parent->make_child<Node>("Fx")->get_name().str(), "Fx3") << "a freed suffix is used again";
  Node* renamed = parent->make_child<Node>("Solo");
  renamed->set_name("Solo");
  EXPECT_EQ(renamed->get_name().str(), "Solo") << "a node's own name does not block it";
  renamed->set_name("Fx");
  EXPECT_EQ(renamed->get_name().str(), "Fx7");
  parent->get_node("Fx4")->set_name("Moved");
  parent->make_child<Node>("Fx4");
  EXPECT_EQ(parent->make_child<Node>("Fx")->get_name().str(), "Fx8") << "a freed suffix taken by a plain name is skipped";
  EXPECT_EQ(parent->get_node("Moved")->get_name().str(), "Moved");
  EXPECT_EQ(parent->get_node("Fx4")->get_name().str(), "Fx4");
}

INSTANTIATE_TEST_SUITE_P(SmallAndLargeParents, NameSuffixes, ::testing::Values(0, 40));

// A large parent keeps the suffixed names it handed out for the next time; they
// must still be given out smallest free first and leave the name table with the parent.
TEST_F(TreeFixture, SuffixedNamesHandedOutAgainLeaveWithTheirParent) {
  Node* parent = tree.root()->make_child<Node>("Layer");
  parent->make_child<Node>("Fx");
  const std::size_t before = StringName::interned_count();
  for (int i = 2; i <= 60; ++i) parent->make_child<Node>("Fx");
  for (int round = 0; round < 3; ++round) {
    for (int k : {40, 12, 33}) parent->get_node("Fx" + std::to_string(k))->detach_and_free();
    driver.frame();
    for (int k : {12, 33, 40}) EXPECT_EQ(parent->make_child<Node>("Fx")->get_name().str(), "Fx" + std::to_string(k));
    EXPECT_EQ(parent->make_child<Node>("Fx")->get_name().str(), "Fx" + std::to_string(61 + round));
  }
  parent->detach_and_free();
  driver.frame();
  EXPECT_EQ(StringName::interned_count(), before) << "only the literals stay";
}

// Random adds, removals, renames and moves under a parent that grows past the
// index and shrinks again: every generated name is the smallest free one, and look-ups by name
// and index find every child in its place.
TEST_F(TreeFixture, NamesAndPlacesHoldUnderRandomChanges) {
  Node* parent = tree.root()->make_child<Node>("Parent");
  const std::vector<std::string> wanted{"Fx", "Fx2", "Fx1", "Hit", "Hit3", "Other"};
  auto expected_name = [&](const std::string& w, const Node* except) {
    auto taken = [&](const std::string& n) {
      for (Node* c : parent->get_children())
        if (c != except && c->get_name().str() == n) return true;
      return false;
    };
    if (!taken(w)) return w;
    for (int i = 2;; ++i)
      if (!taken(w + std::to_string(i))) return w + std::to_string(i);
  };
  unsigned state = 7;
  auto next = [&](unsigned n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  };
  for (int round = 0; round < 3000; ++round) {
    const int count = parent->get_child_count();
    // Grows to about 120, then mostly shrinks, then grows again.
    const unsigned grow = (round / 1000) % 2 == 0 ? 6 : 3;
    const unsigned op = next(10);
    const std::string& w = wanted[next(static_cast<unsigned>(wanted.size()))];
    if (count == 0 || op < grow) {
      const std::string expect = expected_name(w, nullptr);
      const int at = count > 0 && next(4) == 0 ? static_cast<int>(next(static_cast<unsigned>(count))) : -1;
      Node* added = parent->add(std::make_unique<Node>(StringName(w)), at);
      ASSERT_EQ(added->get_name().str(), expect) << "round " << round;
    } else if (op < 8) {
      parent->get_child(static_cast<int>(next(static_cast<unsigned>(count))))->detach_and_free();
    } else if (op < 9) {
      Node* c = parent->get_child(static_cast<int>(next(static_cast<unsigned>(count))));
      const std::string expect = expected_name(w, c);
      c->set_name(StringName(w));
      ASSERT_EQ(c->get_name().str(), expect) << "round " << round;
    } else {
      parent->move_child(parent->get_child(static_cast<int>(next(static_cast<unsigned>(count)))),
                         static_cast<int>(next(static_cast<unsigned>(count))));
    }
    if (round % 50 == 0) driver.frame();
    ASSERT_EQ(parent->children_view().size(), static_cast<std::size_t>(parent->get_child_count()));
    for (int i = 0; i < parent->get_child_count(); ++i) {
      Node* c = parent->get_child(i);
      ASSERT_EQ(parent->children_view()[static_cast<std::size_t>(i)].get(), c) << "round " << round;
      ASSERT_EQ(c->get_index(), i) << "round " << round;
      ASSERT_EQ(parent->get_child_by_name(c->get_name()), c) << "round " << round;
    }
  }
}

// Removals leave empty slots that the next read in order closes up; many
// removals with only appends between them (as trails freed from the middle of
// a big layer while others are laid) must still read back in order, with every
// child at its index and found by name, whether the slots are closed up by a
// read, by outnumbering the children, or dropped at the end.
TEST_F(TreeFixture, ChildrenTakenOutBetweenReadsKeepTheirOrder) {
  Node* parent = tree.root()->make_child<Node>("Layer");
  std::vector<Node*> model;
  auto add = [&](int n) {
    for (int i = 0; i < n; ++i) model.push_back(parent->make_child<Node>("Image"));
  };
  auto remove_at = [&](std::size_t i) {
    model[i]->detach_and_free();
    model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
  };
  auto expect_model = [&](const char* what) {
    ASSERT_EQ(parent->get_child_count(), static_cast<int>(model.size())) << what;
    ASSERT_EQ(parent->children_view().size(), model.size()) << what;
    for (std::size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(parent->children_view()[i].get(), model[i]) << what << ", child " << i;
      ASSERT_EQ(model[i]->get_index(), static_cast<int>(i)) << what << ", child " << i;
      ASSERT_EQ(parent->get_child_by_name(model[i]->get_name()), model[i]) << what << ", child " << i;
    }
  };
  unsigned state = 11;
  auto next = [&](std::size_t n) {
    state = state * 1103515245u + 12345u;
    return static_cast<std::size_t>((state >> 8) % n);
  };
  add(300);
  // A few from the middle, appends between them, no read.
  for (int k = 0; k < 20; ++k) {
    remove_at(100 + next(100));
    if (k % 3 == 0) add(2);
  }
  expect_model("a few from the middle, then a read");
  // More than half, so the empty slots outnumber the children before any read.
  for (int k = 0; k < 200; ++k) remove_at(next(model.size()));
  add(5);
  expect_model("most of them, then a read");
  // One taken out between reads, then an insertion at a place: the place counts the children only.
  remove_at(3);
  remove_at(10);
  model.insert(model.begin() + 4, parent->add(std::make_unique<Node>(StringName("Inserted")), 4));
  expect_model("an insertion after removals");
  // From the end back to none, then new ones.
  for (std::size_t i = model.size(); i-- > 40;) remove_at(i);
  for (int k = 0; k < 20; ++k) remove_at(next(model.size()));
  expect_model("from the end");
  while (!model.empty()) remove_at(next(model.size()));
  expect_model("none left");
  add(3);
  expect_model("new ones after all were taken out");
}

TEST_F(TreeFixture, ReparentKeepsGlobalTransform) {
  auto* a = tree.root()->make_child<Node2D>("A");
  a->set_position({100, 50});
  auto* b = tree.root()->make_child<Node2D>("B");
  b->set_position({-20, 10});
  b->set_scale({2, 2});
  auto* c = a->make_child<Node2D>("C");
  c->set_position({5, 5});
  c->reparent(b);
  EXPECT_EQ(c->get_parent(), b);
  EXPECT_NEAR(c->get_global_position().x, 105, 1e-4);
  EXPECT_NEAR(c->get_global_position().y, 55, 1e-4);
}

// A transform's rotation is read from its first basis column many times a
// step; whatever shortcut reads it must give atan2's very bits, the sign of a
// zero and the half turn of a flipped basis included.
TEST(Transform2DRotation, IsAtan2OfTheFirstColumnBitForBit) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const std::pair<float, float> columns[] = {
      {1.0f, 0.0f},  {1.0f, -0.0f}, {2.5f, 0.0f},  {1e-30f, -0.0f}, {inf, 0.0f},  {-1.0f, 0.0f}, {-1.0f, -0.0f},
      {0.0f, 0.0f},  {0.0f, -0.0f}, {-0.0f, 0.0f}, {-0.0f, -0.0f},  {nan, 0.0f},  {0.0f, 1.0f},  {0.6f, -0.8f},
      {1.0f, 1e-7f}, {1.0f, nan},   {-inf, 0.0f}};
  for (const auto& [cx, cy] : columns) {
    Transform2D t;
    t.x = Vec2(cx, cy);
    const float got = t.get_rotation(), want = std::atan2(cy, cx);
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
        << "column (" << cx << ", " << cy << "): " << got << " against " << want;
  }
  // A node never turned keeps a rotation of exactly zero through its world transform.
  Transform2D made = Transform2D::make(Vec2(3.0f, 4.0f), -0.0f, Vec2(2.0f, 2.0f));
  EXPECT_TRUE(std::signbit(made.get_rotation()));
}

// A move keeps the basis made from the node's turn and scale: whatever order the
// parts are set in, the kept transform is the one made from all three, to the bit.
TEST_F(TreeFixture, AMovedNodeKeepsTheTransformMadeFromItsPartsToTheBit) {
  auto* n = tree.root()->make_child<Node2D>("N");
  struct Step {
    enum { Position, Rotation, Scale, Both } what;
    Vec2 v;
    double r;
  } steps[] = {{Step::Position, {3.5f, -2.25f}, 0},  {Step::Rotation, {}, 0.7},
               {Step::Position, {-41.0f, 8.0f}, 0},  {Step::Scale, {2.0f, -0.5f}, 0},
               {Step::Position, {1e6f, 1e-6f}, 0},   {Step::Both, {7.0f, 7.0f}, -2.9},
               {Step::Position, {0.1f, 0.2f}, 0},    {Step::Rotation, {}, -0.0},
               {Step::Position, {-0.0f, 5.0f}, 0},   {Step::Scale, {1.0f, 1.0f}, 0},
               {Step::Position, {12.0f, 13.0f}, 0}};
  for (const Step& s : steps) {
    switch (s.what) {
      case Step::Position: n->set_position(s.v); break;
      case Step::Rotation: n->set_rotation(s.r); break;
      case Step::Scale: n->set_scale(s.v); break;
      case Step::Both: n->set_position_and_rotation(s.v, s.r); break;
    }
    const Transform2D want =
        Transform2D::make(n->get_position(), static_cast<float>(n->get_rotation()), n->get_scale());
    const Transform2D got = n->local_transform();
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
        << "after a change of kind " << s.what << " to (" << n->get_position().x << ", " << n->get_position().y
        << ") turned " << n->get_rotation();
  }
}

// World transforms and positions come out to the bit as the product of the
// local transforms taken from the node up, one ancestor at a time, over chains
// of turned, mirrored, tiny, huge and signed-zero transforms, through an item
// that makes its transform when read, and stopping at a top-level item.
TEST_F(TreeFixture, WorldTransformsAreTheProductOfTheLocalOnesToTheBit) {
  struct Part {
    Vec2 position;
    double rotation;
    Vec2 scale;
    bool top_level;
  };
  const float tiny = std::numeric_limits<float>::denorm_min();
  const std::vector<std::vector<Part>> chains = {
      {{{3.5f, -2.25f}, 0.0, {1, 1}, false}, {{10, 20}, 0.0, {1, 1}, false}, {{-0.0f, 0.0f}, 0.0, {1, 1}, false}},
      {{{1e7f, -3e-7f}, 0.7, {2, 0.5f}, false}, {{0.1f, 0.2f}, -2.9, {-1, 1}, false}, {{7, 7}, 1e-4, {3, -3}, false},
       {{-5, 1}, 3.1, {1e-3f, 1e3f}, false}},
      {{{tiny, -tiny}, -0.0, {1, 1}, false}, {{0.3f, -0.7f}, 0.25, {1, 1}, false}, {{2, 2}, 0.0, {-0.0f, 1}, false}},
      {{{4, 5}, 0.5, {1, 1}, false}, {{6, 7}, -0.5, {2, 2}, true}, {{100, 100}, 1.0, {5, 5}, false}},
  };
  for (std::size_t c = 0; c < chains.size(); ++c) {
    SCOPED_TRACE(c);
    Node* top = tree.root()->make_child<Node>("Holder");  // not drawable: the chain stops there
    std::vector<Node2D*> nodes;
    Node* parent = top;
    for (const Part& p : chains[c]) {
      auto* n = parent->make_child<Node2D>("N");
      n->set_position(p.position);
      n->set_rotation(p.rotation);
      n->set_scale(p.scale);
      if (p.top_level) n->set_top_level(true);
      nodes.push_back(n);
      parent = n;
    }
    // One that makes its transform when read, with a child below it.
    auto* label = parent->make_child<Label2DLike>("Made");
    auto* leaf = label->make_child<Node2D>("Leaf");
    leaf->set_position_and_rotation({0.125f, -9.5f}, -1.3);
    std::vector<const CanvasItem*> items(nodes.begin(), nodes.end());
    items.push_back(label);
    items.push_back(leaf);
    for (std::size_t i = 0; i < items.size(); ++i) {
      Transform2D want = items[i]->get_local_transform();
      Vec2 at = want.origin;
      for (std::size_t up = i; up-- > 0 && !items[up + 1]->is_top_level();) {
        const Transform2D l = items[up]->get_local_transform();
        want = l * want;
        at = l.xform(at);
      }
      const Transform2D got = items[i]->get_global_transform();
      EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "item " << i;
      if (const auto* n2 = dynamic_cast<const Node2D*>(items[i])) {
        const Vec2 pos = n2->get_global_position();
        EXPECT_EQ(std::memcmp(&pos, &at, sizeof pos), 0) << "item " << i;
      }
    }
    top->detach_and_free();
  }
}

TEST_F(TreeFixture, SignalSurvivesListenerFreeingAndReentrantEmission) {
  Signal<int> sig;
  auto* receiver = tree.root()->make_child<Node>("R");
  int calls = 0, nested = 0;
  sig.connect([&](int v) {
    calls++;
    if (v == 1) sig.emit(2);  // re-entrant
  });
  sig.connect(
      [&](int) {
        nested++;
        receiver->detach_and_free();
      },
      receiver);
  sig.emit(1);
  driver.frame();  // destroys the receiver
  sig.emit(3);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(nested, 2) << "the receiver's connection is cut once it is destroyed";
  EXPECT_EQ(sig.connection_count(), 1u);
}

// Whatever the first listener does to the signal from inside an emit, that emit
// calls only the listeners it started with that are still connected, and the
// next emit sees the change: alike for one listener, a handful and many.
TEST(SignalEmit, ListenersChangingTheSignalMidEmitActFromTheNextEmit) {
  enum class Act { DisconnectSelf, DisconnectAll, ConnectAnother, EmitAgain };
  struct Case {
    const char* name;
    Act act;
    // Calls per listener after the first and after the second emit, from the count of listeners.
    std::function<std::vector<int>(int)> first, second;
  } cases[] = {
      {"disconnects itself", Act::DisconnectSelf, [](int n) { return std::vector<int>(n, 1); },
       [](int n) {
         std::vector<int> v(n, 2);
         v[0] = 1;
         return v;
       }},
      {"disconnects all", Act::DisconnectAll,
       [](int n) {
         std::vector<int> v(n, 0);
         v[0] = 1;
         return v;
       },
       [](int n) {
         std::vector<int> v(n, 0);
         v[0] = 2;  // only the listener connected afresh
         return v;
       }},
      {"connects another", Act::ConnectAnother,
       [](int n) {
         std::vector<int> v(n + 1, 1);
         v[n] = 0;
         return v;
       },
       [](int n) {
         std::vector<int> v(n + 1, 2);
         v[n] = 1;
         return v;
       }},
      {"emits again", Act::EmitAgain, [](int n) { return std::vector<int>(n, 2); },
       [](int n) { return std::vector<int>(n, 3); }},
  };
  for (const auto& c : cases) {
    for (int n : {1, 3, 6}) {
      SCOPED_TRACE(std::string(c.name) + ", listeners " + std::to_string(n));
      Signal<int> sig;
      std::vector<int> calls(static_cast<std::size_t>(n) + 1, 0);
      bool acted = false;
      ConnectionId first_id = 0;
      for (int i = 0; i < n; ++i) {
        ConnectionId id = sig.connect([&, i, tag = std::string("listener ") + std::to_string(i)](int) {
          ++calls[static_cast<std::size_t>(i)];
          if (i != 0 || acted) return;
          acted = true;
          switch (c.act) {
            case Act::DisconnectSelf: sig.disconnect(first_id); break;
            case Act::DisconnectAll: sig.disconnect_all(); break;
            case Act::ConnectAnother: sig.connect([&calls, n](int) { ++calls[static_cast<std::size_t>(n)]; }); break;
            case Act::EmitAgain: sig.emit(0); break;
          }
          EXPECT_EQ(tag, "listener 0");  // the running listener outlives its own disconnection
        });
        if (i == 0) first_id = id;
      }
      sig.emit(1);
      std::vector<int> want = c.first(n);
      calls.resize(want.size());
      EXPECT_EQ(calls, want) << "after the first emit";
      if (c.act == Act::DisconnectAll) sig.connect([&calls](int) { ++calls[0]; });  // the signal still works
      sig.emit(2);
      EXPECT_EQ(calls, c.second(n)) << "after the second emit";
    }
  }
}

TEST_F(TreeFixture, WaitsFollowTheirClockAtAnyTimeScale) {
  struct Case {
    TimeMode mode;
    double seconds;
    double scale;
    int expected_frames;
  } cases[] = {
      {TimeMode::Real, 1.2, 0.2, 72},  {TimeMode::Real, 1.2, 1.0, 72},  {TimeMode::Game, 0.6, 0.2, 180},
      {TimeMode::Game, 0.6, 1.0, 36},  {TimeMode::Physics, 0.5, 0.2, 150}, {TimeMode::RealAlways, 0.5, 0.2, 30},
  };
  for (const auto& c : cases) {
    tree.time_scale().reset();
    tree.time_scale().hold(StringName("speed"), 0, c.scale);
    auto* owner = tree.root()->make_child<Node>("Owner");
    int frames = 0;
    bool done = false;
    owner->start_task([](double s, TimeMode m, bool* flag) -> Task {
      co_await wait_seconds(s, m);
      *flag = true;
    }(c.seconds, c.mode, &done));
    while (!done && frames < 1000) {
      driver.frame();
      frames++;
    }
    EXPECT_EQ(frames, c.expected_frames) << "mode " << static_cast<int>(c.mode) << " scale " << c.scale;
    owner->queue_free();
    driver.frame();
  }
}

// A timer or wait counts from the moment it starts: one started inside a
// physics step or a process callback is owed none of the time that passed
// before it, so 0.5 s started in frame 1 ends in frame 31 on every clock.
TEST_F(TreeFixture, WaitsCountFromTheMomentTheyStartInAnyPhase) {
  struct Starter : Node {
    using Node::Node;
    std::function<void()> in_physics, in_process;
    void _physics_process(double) override {
      if (in_physics) std::exchange(in_physics, nullptr)();
    }
    void _process(double) override {
      if (in_process) std::exchange(in_process, nullptr)();
    }
  };
  for (bool physics_phase : {true, false}) {
    for (TimeMode mode : {TimeMode::Game, TimeMode::Physics, TimeMode::Real, TimeMode::RealAlways}) {
      for (bool timer : {true, false}) {
        auto* starter = tree.root()->make_child<Starter>("Starter");
        int frame = 1, ended_in = -1;
        auto start = [&, starter, mode, timer] {
          if (timer) {
            tree.create_timer(0.5, [&] { ended_in = frame; }, nullptr, mode);
            return;
          }
          starter->start_task([](TimeMode m, int* out, const int* now) -> Task {
            co_await wait_seconds(0.5, m);
            *out = *now;
          }(mode, &ended_in, &frame));
        };
        (physics_phase ? starter->in_physics : starter->in_process) = start;
        for (; frame <= 40 && ended_in < 0; ++frame) driver.frame();
        EXPECT_EQ(ended_in, 31) << (physics_phase ? "physics" : "process") << " mode " << static_cast<int>(mode)
                                << (timer ? " timer" : " wait");
        starter->queue_free();
        driver.frame();
      }
    }
  }
}

// The game clock of a frame agrees with the physics it ran: a time scale set
// inside a step acts from the next frame on, for the steps and the clock alike.
TEST_F(TreeFixture, AScaleSetInsideAStepActsFromTheNextFrame) {
  struct Slower : Node {
    using Node::Node;
    std::vector<double> steps;
    void _physics_process(double delta) override {
      steps.push_back(delta);
      get_tree()->time_scale().hold(engine::StringName("test_speed"), 0, 0.2);
    }
  };
  auto* slower = tree.root()->make_child<Slower>("Slower");
  driver.frame();
  EXPECT_DOUBLE_EQ(tree.get_game_time(), 1.0 / 60.0);
  driver.frame();
  EXPECT_DOUBLE_EQ(tree.get_game_time(), 1.0 / 60.0 + 0.2 / 60.0);
  ASSERT_EQ(slower->steps.size(), 2u);
  EXPECT_DOUBLE_EQ(slower->steps[1], 0.2 / 60.0);
}

TEST_F(TreeFixture, TaskOfAFreedOwnerNeverResumes) {
  auto* owner = tree.root()->make_child<Node>("Owner");
  int stage = 0;
  owner->start_task([](int* s) -> Task {
    *s = 1;
    co_await wait_seconds(0.1);
    *s = 2;
  }(&stage));
  EXPECT_EQ(stage, 1) << "runs to its first suspension at once";
  owner->queue_free();
  driver.frame(30);
  EXPECT_EQ(stage, 1);
}

namespace {
// Logs its waking and its second waking; frees `doomed` (if any) at once on waking.
template <typename First, typename Again>
Task sleeper(First first, Again again, int i, std::vector<std::string>* out, Node* doomed) {
  co_await first;
  out->push_back("woke " + std::to_string(i));
  if (doomed) doomed->get_parent()->remove_child(doomed).reset();  // gone now, not at the frame's end
  co_await again;
  out->push_back("again " + std::to_string(i));
}
}  // namespace

// Waits due in the same walk resume in the order they were made; a task gone
// by the time its turn comes (freed by one resumed before it) stays asleep,
// and a wait made by a resumed task waits for the next walk of its clock.
TEST_F(TreeFixture, WaitsDueTogetherResumeInOrderAndSkipTasksGoneMeanwhile) {
  struct Case {
    const char* what;
    bool frames;  // frame waits instead of time waits
  } cases[] = {{"time waits", false}, {"frame waits", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> order;
    Node* owners[4] = {};
    for (int i = 0; i < 4; ++i) owners[i] = tree.root()->make_child<Node>(StringName("W" + std::to_string(i)));
    auto start = [&](int i, Node* doomed) {
      // Due at once after waking, yet not in the walk that woke it.
      if (c.frames)
        owners[i]->start_task(sleeper(next_frame(2), next_frame(), i, &order, doomed));
      else
        owners[i]->start_task(sleeper(wait_seconds(0.03), wait_seconds(0.0), i, &order, doomed));
    };
    // The second frees the third as it wakes: the third was due in the same walk.
    start(0, nullptr);
    start(1, owners[2]);
    start(2, nullptr);
    start(3, nullptr);
    int frames = 0;
    while (order.empty() && frames < 10) {
      driver.frame();
      ++frames;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"woke 0", "woke 1", "woke 3"}));
    driver.frame();
    EXPECT_EQ(order, (std::vector<std::string>{"woke 0", "woke 1", "woke 3", "again 0", "again 1", "again 3"}));
    for (int i : {0, 1, 3}) tree.root()->remove_child(owners[i]).reset();
  }
}

TEST_F(TreeFixture, TasksAwaitTasksAndSignals) {
  auto* owner = tree.root()->make_child<Node>("Owner");
  Signal<int, double> hit;
  std::vector<std::string> steps;
  auto inner = [](std::vector<std::string>* out) -> Task {
    out->push_back("inner-start");
    co_await next_frame();
    out->push_back("inner-end");
  };
  owner->start_task([](std::vector<std::string>* out, Signal<int, double>* sig, auto inner_fn) -> Task {
    co_await inner_fn(out);
    auto [a, b] = co_await wait_signal(*sig);
    out->push_back("signal " + std::to_string(a) + " " + std::to_string(static_cast<int>(b)));
  }(&steps, &hit, inner));
  EXPECT_EQ(steps, (std::vector<std::string>{"inner-start"}));
  driver.frame();
  hit.emit(7, 2.0);
  EXPECT_EQ(steps, (std::vector<std::string>{"inner-start", "inner-end", "signal 7 2"}));
  EXPECT_EQ(owner->running_task_count(), 0);
}

TEST_F(TreeFixture, PauseModesAndPausedTimers) {
  auto* pausable = tree.root()->make_child<Probe>("P");
  auto* always = tree.root()->make_child<Probe>("W");
  always->set_process_mode(ProcessMode::Always);
  auto* child = always->make_child<Probe>("C");
  int game_fired = 0, real_fired = 0, always_fired = 0;
  tree.create_timer(0.05, [&] { game_fired++; });
  tree.create_timer(0.05, [&] { real_fired++; }, nullptr, TimeMode::Real);
  tree.create_timer(0.05, [&] { always_fired++; }, nullptr, TimeMode::RealAlways);
  tree.set_paused(true);
  log.clear();
  driver.frame(10);
  EXPECT_EQ(std::count(log.begin(), log.end(), "P:process"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "W:process"), 10);
  EXPECT_EQ(std::count(log.begin(), log.end(), "C:process"), 10) << "children inherit Always";
  EXPECT_EQ(std::count(log.begin(), log.end(), "W:physics"), 0) << "no physics steps while paused";
  EXPECT_EQ(game_fired + real_fired, 0);
  EXPECT_EQ(always_fired, 1);
  tree.set_paused(false);
  driver.frame(4);
  EXPECT_EQ(game_fired, 1);
  EXPECT_EQ(real_fired, 1);
  (void)pausable;
  (void)child;
}

TEST_F(TreeFixture, DeferredCallsRunAtTheEndOfTheFrameInOrder) {
  std::vector<int> order;
  auto* n = tree.root()->make_child<Node>("N");
  n->call_deferred([&] {
    order.push_back(1);
    tree.call_deferred([&] { order.push_back(3); });  // queued while flushing: same flush
  });
  tree.call_deferred([&] { order.push_back(2); });
  EXPECT_TRUE(order.empty());
  driver.frame();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  auto* gone = tree.root()->make_child<Node>("Gone");
  gone->call_deferred([&] { order.push_back(99); });
  tree.root()->remove_child(gone).reset();
  driver.frame();
  EXPECT_EQ(order.size(), 3u) << "a call bound to a destroyed node is dropped";
}

TEST_F(TreeFixture, TweensReachExactEndValuesAndDieWithTheirNode) {
  auto* n = tree.root()->make_child<Node2D>("N");
  struct Case {
    Ease ease;
  } eases[] = {{Ease::Linear}, {Ease::QuadOut}, {Ease::CubicOut}, {Ease::SineInOut}, {Ease::BackOut}};
  for (auto c : eases) {
    n->set_position({0, 0});
    Tween* t = n->create_tween();
    t->tween_vec2([n](Vec2 v) { n->set_position(v); }, Vec2{0, 0}, Vec2{123.25f, -7.5f}, 0.37)->set_ease(c.ease);
    bool fin = false;
    t->finished.connect([&] { fin = true; });
    driver.frame(40);
    EXPECT_TRUE(fin);
    EXPECT_EQ(n->get_position(), (Vec2{123.25f, -7.5f}));
  }
  // Sequence, parallel, interval and callback.
  double a = 0, b = 0;
  bool called = false;
  Tween* t = n->create_tween();
  t->tween_float([&](double v) { a = v; }, 0, 1, 0.5);
  t->parallel()->tween_float([&](double v) { b = v; }, 0, 2, 0.25);
  t->tween_interval(0.25);
  t->tween_callback([&] { called = true; });
  driver.frame(31);
  EXPECT_DOUBLE_EQ(a, 1.0);
  EXPECT_DOUBLE_EQ(b, 2.0);
  EXPECT_FALSE(called);
  driver.frame(15);
  EXPECT_TRUE(called);
  // A tween bound to a freed node stops.
  double c = 0;
  Tween* dies = n->create_tween();
  dies->tween_float([&](double v) { c = v; }, 0, 10, 1.0);
  driver.frame(6);
  double before = c;
  n->queue_free();
  driver.frame(60);
  EXPECT_EQ(c, before);
}

// A step that ends inside a frame hands the rest of that frame to the next
// step, and a step that takes no time (a callback) runs in that same frame.
TEST_F(TreeFixture, AStepEndingMidFrameHandsTheRestOfTheFrameOn) {
  auto* n = tree.root()->make_child<Node2D>("N");
  double a = 0, b = -1;
  int frame = 0, called_in = -1;
  Tween* t = n->create_tween();
  t->tween_float([&](double v) { a = v; }, 0, 1, 0.11);
  t->tween_callback([&] { called_in = frame; });
  t->tween_float([&](double v) { b = v; }, 0, 1, 1.0);
  for (frame = 1; frame <= 7; ++frame) driver.frame();  // the first step ends in the 7th
  EXPECT_DOUBLE_EQ(a, 1.0);
  EXPECT_EQ(called_in, 7);
  EXPECT_NEAR(b, 7.0 / 60.0 - 0.11, 1e-9) << "the last step starts with what the first left of frame 7";
}

// Clocks with no tweens skip the tween walk; a tween must still run on the
// clock it is moved to later, or on one first used by a tween made mid-walk.
TEST_F(TreeFixture, TweensRunOnAClockTheyJoinAfterTheyWereMade) {
  auto* n = tree.root()->make_child<Node2D>("N");
  double game = 0, moved = 0, made_inside = 0;
  n->create_tween()->tween_float([&](double v) { game = v; }, 0, 1, 1.0);
  Tween* later = n->create_tween();
  later->tween_float([&](double v) { moved = v; }, 0, 1, 0.5);
  later->pause();
  driver.frame(3);  // only the game clock has tweens now
  tree.set_paused(true);
  later->set_time_mode(TimeMode::RealAlways);
  later->play();
  Tween* spawner = n->create_tween()->set_time_mode(TimeMode::RealAlways);
  spawner->tween_callback([&] {
    Tween* inner = n->create_tween()->set_time_mode(TimeMode::RealAlways);
    inner->tween_float([&](double v) { made_inside = v; }, 0, 1, 0.25);
  });
  const double game_before = game;
  driver.frame(40);  // paused: only the always-running clock moves
  EXPECT_DOUBLE_EQ(moved, 1.0);
  EXPECT_DOUBLE_EQ(made_inside, 1.0);
  EXPECT_EQ(game, game_before);
  tree.set_paused(false);
  driver.frame(60);
  EXPECT_DOUBLE_EQ(game, 1.0);
}

TEST_F(TreeFixture, TimeScaleWritersHoldOnlyTheirPartAndARuleCombinesThem) {
  TimeScale& ts = tree.time_scale();
  auto* a = tree.root()->make_child<Node>("A");
  auto* b = tree.root()->make_child<Node>("B");
  const StringName speed("speed"), slow("slow");
  ts.hold(speed, 0, 3.0);
  ts.hold(slow, a->get_instance_id(), 0.5);
  ts.hold(slow, b->get_instance_id(), 0.1);
  EXPECT_NEAR(ts.get(), 0.15, 1e-12) << "without a rule every held value multiplies in";
  ts.release(slow, a->get_instance_id());
  EXPECT_NEAR(ts.get(), 0.3, 1e-12) << "a release drops only the releaser's value";
  b->queue_free();
  driver.frame();
  EXPECT_DOUBLE_EQ(ts.get(), 3.0) << "a freed holder's part drops";
  EXPECT_FALSE(ts.is_held(slow));
  ts.hold(slow, a->get_instance_id(), 0.5);
  ts.set_rule([](const TimeScale& t) { return t.is_held(StringName("slow")) ? 0.2 : 1.0; });
  EXPECT_DOUBLE_EQ(ts.get(), 0.2) << "a rule replaces the product at once";
  ts.reset();
  EXPECT_DOUBLE_EQ(ts.get(), 1.0) << "reset drops the parts and keeps the rule";
  EXPECT_NE(ts.get_rule(), nullptr);
  ts.set_rule(nullptr);
}

TEST_F(TreeFixture, SceneChangeReplacesTheCurrentSceneAtTheFlush) {
  auto first = std::make_unique<Node>("First");
  Weak<Node> first_weak(first.get());
  tree.change_scene_to_node(std::move(first));
  auto* service = tree.root()->make_child<Node>("Service");
  driver.frame();
  ASSERT_EQ(tree.get_current_scene(), first_weak.get());
  tree.change_scene_to_node(std::make_unique<Node>("Second"));
  EXPECT_EQ(tree.get_current_scene(), first_weak.get());
  driver.frame();
  EXPECT_FALSE(first_weak);
  EXPECT_EQ(tree.get_current_scene()->get_name(), StringName("Second"));
  EXPECT_EQ(tree.root()->get_node("Service"), service) << "nodes outside the scene survive";
  EXPECT_EQ(tree.change_scene_to_path("scenes/does/not/exist"), SceneChangeResult::CantOpen);
}

// Ids are looked up in a probing table: objects freed out of creation order,
// across its growth, must leave every other id answering for its own object.
TEST(ObjectIds, LiveObjectsAnswerAndFreedOnesDoNotAcrossGrowthAndRemovals) {
  std::vector<std::unique_ptr<Node>> nodes;
  for (int i = 0; i < 5000; ++i) nodes.push_back(std::make_unique<Node>());
  std::vector<ObjectId> freed;
  for (size_t i = 0; i < nodes.size(); i += (i % 7) + 1) {
    freed.push_back(nodes[i]->get_instance_id());
    nodes[i].reset();
  }
  for (int i = 0; i < 3000; ++i) nodes.push_back(std::make_unique<Node>());
  for (const auto& n : nodes) {
    if (n) {
      EXPECT_EQ(Object::from_id(n->get_instance_id()), n.get());
    }
  }
  for (ObjectId id : freed) EXPECT_EQ(Object::from_id(id), nullptr);
  EXPECT_EQ(Object::from_id(0), nullptr);
}

// Touch events and the free queue turn ids back into nodes: a node of any kind
// answers as itself, an object that is no node (a tween) and a freed id as nothing.
TEST_F(TreeFixture, AnIdNamesItsNodeOnlyWhileItIsANode) {
  Node2D* drawn = tree.root()->make_child<Node2D>("Drawn");
  Node* plain = drawn->make_child<Node>("Plain");
  Tween* tween = drawn->create_tween();
  ASSERT_NE(tween, nullptr);
  EXPECT_EQ(Object::node_from_id(drawn->get_instance_id()), drawn);
  EXPECT_EQ(Object::node_from_id(plain->get_instance_id()), plain);
  EXPECT_EQ(Object::node_from_id(tween->get_instance_id()), nullptr) << "a tween is an object but no node";
  EXPECT_EQ(Object::node_from_id(tree.root()->get_instance_id()), tree.root());
  const ObjectId gone = plain->get_instance_id();
  plain->queue_free();
  driver.frame();
  EXPECT_EQ(Object::node_from_id(gone), nullptr);
  EXPECT_EQ(Object::node_from_id(0), nullptr);
}
