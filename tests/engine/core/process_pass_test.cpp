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
