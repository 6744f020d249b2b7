// Which nodes the process and physics passes call, by inherited process mode,
// pause state and pending deletion.
#include <gtest/gtest.h>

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
