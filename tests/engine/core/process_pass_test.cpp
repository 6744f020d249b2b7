// Which nodes the process and physics passes call, by inherited process mode,
// pause state and pending deletion.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/headless.hpp"
#include "engine/core/scene_tree.hpp"

using namespace engine;

namespace {
struct Counts {
  int process = 0, physics = 0;
};
struct Counter : Node {
  Counter(StringName name, Counts* counts) : Node(name), counts_(counts) {}
  void _process(double) override { ++counts_->process; }
  void _physics_process(double) override { ++counts_->physics; }
  Counts* counts_;
};
}  // namespace

TEST(ProcessPass, ModesInheritDownTheTree) {
  struct Case {
    ProcessMode parent, child;
    bool paused;
    bool parent_queued;
    bool child_runs;
  } cases[] = {
      {ProcessMode::Inherit, ProcessMode::Inherit, false, false, true},
      {ProcessMode::Disabled, ProcessMode::Inherit, false, false, false},
      {ProcessMode::Disabled, ProcessMode::Always, false, false, true},
      {ProcessMode::Disabled, ProcessMode::Pausable, false, false, true},
      {ProcessMode::Always, ProcessMode::Inherit, true, false, true},
      {ProcessMode::Always, ProcessMode::Pausable, true, false, false},
      {ProcessMode::Inherit, ProcessMode::Inherit, true, false, false},
      {ProcessMode::Pausable, ProcessMode::Disabled, false, false, false},
      // A node queued for deletion takes its subtree out of the passes at once.
      {ProcessMode::Inherit, ProcessMode::Always, false, true, false},
  };
  for (const auto& c : cases) {
    SceneTree tree;
    HeadlessDriver driver(tree);
    Counts parent_counts, child_counts;
    auto* parent = tree.root()->add(std::make_unique<Counter>("Parent", &parent_counts));
    auto* child = parent->add(std::make_unique<Counter>("Child", &child_counts));
    parent->set_process_mode(c.parent);
    child->set_process_mode(c.child);
    tree.set_paused(c.paused);
    if (c.parent_queued) {
      parent->queue_free();
    } else {
      EXPECT_EQ(child->can_process(), c.child_runs);
    }
    driver.frame(c.parent_queued ? 1 : 3);
    int frames = c.parent_queued ? 1 : 3;
    EXPECT_EQ(child_counts.process, c.child_runs ? frames : 0)
        << static_cast<int>(c.parent) << " " << static_cast<int>(c.child) << " " << c.paused;
    if (!c.paused) {
      EXPECT_EQ(child_counts.physics, c.child_runs ? frames : 0);
    }
  }
}

// The passes leave out subtrees whose callbacks are all the defaults; a node
// with real callbacks must keep running wherever it moves and whatever its
// neighbours do.
TEST(ProcessPass, RealCallbacksRunAmongDefaultNodesThroughMovesAndToggles) {
  SceneTree tree;
  HeadlessDriver driver(tree);
  Node* plain = tree.root()->make_child<Node>("Plain");
  Node* deep = plain->make_child<Node>("A")->make_child<Node>("B");
  Node* other = tree.root()->make_child<Node>("Other");
  Counts counts;
  auto* counter = deep->make_child<Counter>("Counter", &counts);
  auto expect_runs = [&](const char* when, bool runs) {
    SCOPED_TRACE(when);
    Counts before = counts;
    driver.frame();
    EXPECT_EQ(counts.process - before.process, runs ? 1 : 0);
    EXPECT_EQ(counts.physics - before.physics, runs ? 1 : 0);
  };
  expect_runs("first frame", true);
  expect_runs("after its default ancestors were learned", true);
  counter->reparent(other);
  expect_runs("moved under another default node", true);
  plain->make_child<Node>("Late");
  counter->reparent(deep);
  expect_runs("moved back", true);
  counter->set_process(false);
  counter->set_physics_process(false);
  expect_runs("turned off", false);
  counter->set_process(true);
  counter->set_physics_process(true);
  expect_runs("turned on again", true);
  std::unique_ptr<Node> taken = plain->remove_child(plain->get_node("A"));
  expect_runs("its branch out of the tree", false);
  other->add_child(std::move(taken));
  expect_runs("its branch back under another node", true);
}

// Once a class's callbacks were found to be the defaults, its later nodes come
// and go without touching the kept lists; what they hold and the classes
// derived from theirs must still run, and stop with them.
TEST(ProcessPass, NodesOfKnownDefaultClassesStillCarryRealCallbacks) {
  struct Holder : Node {
    using Node::Node;
  };
  struct Busy : Holder {
    Busy(StringName name, Counts* counts) : Holder(name), counts_(counts) {}
    void _process(double) override { ++counts_->process; }
    void _physics_process(double) override { ++counts_->physics; }
    Counts* counts_;
  };
  SceneTree tree;
  HeadlessDriver driver(tree);
  Counts steady, busy, held;
  tree.root()->make_child<Counter>("Steady", &steady);  // so the tree keeps lists at all
  tree.root()->make_child<Holder>("First");
  driver.frame();  // Holder's defaults are found here
  driver.frame();  // and the kept lists are whole again
  tree.root()->add(std::make_unique<Busy>("Busy", &busy));
  auto holder = std::make_unique<Holder>("Second");
  holder->make_child<Counter>("Held", &held);
  Node* second = tree.root()->add(std::move(holder));
  Node* empty = tree.root()->make_child<Holder>("Empty");
  driver.frame();
  EXPECT_EQ(busy.process, 1);
  EXPECT_EQ(busy.physics, 1);
  EXPECT_EQ(held.process, 1);
  EXPECT_EQ(held.physics, 1);
  empty->queue_free();
  second->queue_free();
  driver.frame();
  EXPECT_EQ(held.process, 1);
  EXPECT_EQ(held.physics, 1);
  EXPECT_EQ(busy.process, 2);
  EXPECT_EQ(busy.physics, 2);
}

// The passes keep each subtree's share between changes; after any mix of
// changes they must call exactly whom a fresh walk of the tree would, in tree
// order. Many recorders, so large subtrees take the path that writes straight
// into the caller's lists too.
TEST(ProcessPass, KeptListsMatchAFreshWalkThroughRandomChanges) {
  struct Recorder : Node {
    Recorder(StringName name, std::vector<const Node*>* process, std::vector<const Node*>* physics)
        : Node(name), process_(process), physics_(physics) {}
    void _process(double) override { process_->push_back(this); }
    void _physics_process(double) override { physics_->push_back(this); }
    std::vector<const Node*>* process_;
    std::vector<const Node*>* physics_;
  };
  SceneTree tree;
  HeadlessDriver driver(tree);
  std::vector<const Node*> process_calls, physics_calls;
  // By id: freed nodes drop out, and detached ones wait for their free.
  std::vector<ObjectId> nodes{tree.root()->get_instance_id()};
  std::mt19937 rng(7);
  auto pick = [&]() -> Node* {
    std::erase_if(nodes, [](ObjectId id) { return !Object::exists(id); });
    for (;;) {
      auto* n = static_cast<Node*>(Object::from_id(nodes[std::uniform_int_distribution<std::size_t>(0, nodes.size() - 1)(rng)]));
      if (n->is_inside_tree()) return n;
    }
  };
  // Whom a fresh walk calls: recorders in pre-order that may run now, with the pass's switch on.
  auto expected = [&](bool physics) {
    std::vector<const Node*> out;
    std::function<void(Node*)> walk = [&](Node* n) {
      if (n->is_queued_for_deletion()) return;
      if (dynamic_cast<Recorder*>(n) && n->can_process() && (physics ? n->is_physics_processing() : n->is_processing()))
        out.push_back(n);
      for (const auto& c : n->children_view()) walk(c.get());
    };
    walk(tree.root());
    return out;
  };
  int counter = 0;
  std::size_t called = 0;
  for (int round = 0; round < 400; ++round) {
    for (int change = 0; change < 3; ++change) {
      Node* target = pick();
      switch (std::uniform_int_distribution<int>(0, 13)(rng)) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6: {  // a recorder or a plain node, sometimes with a few children
          std::unique_ptr<Node> n =
              rng() % 3 ? std::unique_ptr<Node>(std::make_unique<Recorder>(StringName("R"), &process_calls, &physics_calls))
                        : std::make_unique<Node>(StringName("N"));
          Node* raw = n.get();
          target->add_child(std::move(n), rng() % 2 ? -1 : 0);
          nodes.push_back(raw->get_instance_id());
          if (rng() % 4 == 0)
            nodes.push_back(raw->make_child<Recorder>(StringName("C"), &process_calls, &physics_calls)->get_instance_id());
          ++counter;
          break;
        }
        case 7:
          if (target != tree.root()) target->queue_free();
          break;
        case 8:
          if (target != tree.root() && target->get_parent()) target->detach_and_free();
          break;
        case 9: {
          Node* to = pick();
          if (target != tree.root() && to != target && !target->is_ancestor_of(to)) target->reparent(to, false);
          break;
        }
        case 10:
          target->set_process(!target->is_processing());
          break;
        case 11:
          target->set_physics_process(!target->is_physics_processing());
          break;
        case 12:
          target->set_process_mode(static_cast<ProcessMode>(rng() % 4));
          break;
        case 13:
          if (Node* p = target->get_parent()) p->move_child(target, 0);
          break;
      }
    }
    if (round % 50 == 49) tree.set_paused(!tree.is_paused());
    std::vector<const Node*> want_process = expected(false), want_physics = expected(true);
    // Now and then a node is queued for deletion inside the step, before the passes.
    // By id: the frame's first flush may free it (it was queued already) before the step.
    ObjectId victim = rng() % 3 == 0 ? pick()->get_instance_id() : 0;
    tree.physics_integrate_hook = [&](double) {
      auto* n = static_cast<Node*>(Object::from_id(victim));
      if (n && n != tree.root()) n->queue_free();
      want_process = expected(false);
      want_physics = expected(true);
    };
    process_calls.clear();
    physics_calls.clear();
    driver.frame();
    called += process_calls.size();
    ASSERT_EQ(process_calls, want_process) << "round " << round;
    if (!tree.is_paused()) {
      ASSERT_EQ(physics_calls, want_physics) << "round " << round;
    }
  }
  EXPECT_GT(counter, 300);
  EXPECT_GT(called, 3000u);  // the tree grew large enough to matter
}
