// Which nodes the process and physics passes call, by inherited process mode,
// pause state and pending deletion.
#include <gtest/gtest.h>

#include <algorithm>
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

namespace {
// The passes keep each subtree's share between changes; after any mix of
// changes they must call exactly whom a fresh walk of the tree would, in tree
// order. Many recorders, so large subtrees take the path that writes straight
// into the caller's lists too. `stages` parents start with many recorders and
// take half the adds, so churn among many siblings is patched, not walked.
void random_changes_match_a_fresh_walk(int stages) {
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
  std::vector<ObjectId> stage_ids;
  for (int i = 0; i < stages; ++i) {
    Node* stage = tree.root()->make_child<Node>("Stage");
    stage_ids.push_back(stage->get_instance_id());
    for (int k = 0; k < 80; ++k)
      nodes.push_back(stage->make_child<Recorder>(StringName("R"), &process_calls, &physics_calls)->get_instance_id());
  }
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
          if (stages > 0 && rng() % 2) {
            auto* stage = static_cast<Node*>(Object::from_id(stage_ids[rng() % stage_ids.size()]));
            if (stage && stage->is_inside_tree()) target = stage;
          }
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
}  // namespace

TEST(ProcessPass, KeptListsMatchAFreshWalkThroughRandomChanges) { random_changes_match_a_fresh_walk(0); }

TEST(ProcessPass, KeptListsOfManySiblingsMatchAFreshWalkThroughRandomChanges) { random_changes_match_a_fresh_walk(3); }

namespace {
// Records the order the passes call it in; may act once from its physics callback.
struct PassRecorder : Node {
  PassRecorder(StringName name, std::vector<const Node*>* process, std::vector<const Node*>* physics)
      : Node(name), process_(process), physics_(physics) {}
  void _process(double) override { process_->push_back(this); }
  void _physics_process(double) override {
    physics_->push_back(this);
    if (auto act = std::move(on_physics)) act();
  }
  std::vector<const Node*>* process_;
  std::vector<const Node*>* physics_;
  std::function<void()> on_physics;
};

// Two stages with many children each (effects under a battle stage), some of
// the children holding recorders of their own, some plain holders.
struct Stages {
  SceneTree tree;
  HeadlessDriver driver{tree};
  std::vector<const Node*> process_calls, physics_calls;
  PassRecorder* a = nullptr;
  Node* b = nullptr;
  std::unique_ptr<Node> kept;        // taken out of the tree, not freed
  std::vector<const Node*> left;     // taken out during the physics pass: skipped from then on
  PassRecorder* recorder(Node* parent, const char* name, int index = -1) {
    auto r = std::make_unique<PassRecorder>(StringName(name), &process_calls, &physics_calls);
    return static_cast<PassRecorder*>(parent->add_child(std::move(r), index));
  }
  Stages() {
    a = recorder(tree.root(), "StageA");
    b = tree.root()->make_child<Node>("StageB");
    for (int i = 0; i < 200; ++i) {
      if (i % 7 == 3) {
        recorder(a->make_child<Node>("Holder"), "Held");
        continue;
      }
      Node* r = recorder(a, "R");
      if (i % 5 == 0) recorder(r, "Inner");
    }
    for (int i = 0; i < 120; ++i) recorder(b, "S");
  }
  Node* child(Node* stage, int i) { return stage->get_child(i); }
  // Whom a fresh walk calls now: recorders in pre-order that may run, with the pass's switch on.
  std::vector<const Node*> fresh(bool physics) {
    std::vector<const Node*> out;
    std::function<void(Node*)> walk = [&](Node* n) {
      if (n->is_queued_for_deletion()) return;
      if (dynamic_cast<PassRecorder*>(n) && n->can_process() &&
          (physics ? n->is_physics_processing() : n->is_processing()))
        out.push_back(n);
      for (const auto& c : n->children_view()) walk(c.get());
    };
    walk(tree.root());
    return out;
  }
  // One frame; the calls must be those of a fresh walk at each pass's start.
  void expect_frame_matches_fresh_walk(const char* when) {
    SCOPED_TRACE(when);
    std::vector<const Node*> want_physics = fresh(true), want_process;
    tree.physics_integrate_hook = [&](double) { want_physics = fresh(true); };
    // After the physics pass and its flush: what it added or freed counts from here.
    tree.physics_solve_hook = [&](double) { want_process = fresh(false); };
    process_calls.clear();
    physics_calls.clear();
    const bool stepped = !tree.is_paused();
    if (!stepped) want_process = fresh(false);
    left.clear();
    driver.frame();
    std::erase_if(want_physics, [&](const Node* n) { return std::find(left.begin(), left.end(), n) != left.end(); });
    EXPECT_EQ(process_calls, want_process);
    if (stepped) {
      EXPECT_EQ(physics_calls, want_physics);
    }
  }
};
}  // namespace

// A parent with many children keeps each child's share of the passes apart and
// patches it on churn; after each kind of change, and again a frame later, the
// passes must call exactly whom a fresh walk would, in tree order.
TEST(ProcessPass, ManyChildrenCallWhomAFreshWalkWouldAfterEachChange) {
  struct Case {
    const char* name;
    std::function<void(Stages&)> change;
  } cases[] = {
      {"added at the end", [](Stages& s) { s.recorder(s.a, "New"); }},
      {"added first (every child gets a new order key)", [](Stages& s) { s.recorder(s.a, "New", 0); }},
      {"added in the middle", [](Stages& s) { s.recorder(s.a, "New", 77); }},
      {"several added, one inserted", [](Stages& s) {
         s.recorder(s.a, "New");
         s.recorder(s.a, "New", 40);
         s.recorder(s.b, "New");
       }},
      {"a holder's recorder swapped for a new one (the same number of entries)", [](Stages& s) {
         Node* holder = s.child(s.a, 3);  // a holder with one recorder inside
         holder->get_child(0)->detach_and_free();
         s.recorder(holder, "Held");
       }},
      {"a holder added with a recorder inside",
       [](Stages& s) { s.recorder(s.a->make_child<Node>("Holder"), "Held"); }},
      {"a subtree with many children of its own added", [](Stages& s) {
         auto sub = std::make_unique<Node>(StringName("Burst"));
         for (int i = 0; i < 90; ++i) sub->add_child(std::make_unique<PassRecorder>(StringName("P"), &s.process_calls, &s.physics_calls));
         s.a->add_child(std::move(sub), 10);
       }},
      {"queued for deletion in the middle", [](Stages& s) { s.child(s.a, 50)->queue_free(); }},
      {"detached and freed first and last", [](Stages& s) {
         s.child(s.a, 0)->detach_and_free();
         s.child(s.a, -1)->detach_and_free();
       }},
      {"taken out and kept", [](Stages& s) { s.kept = s.a->remove_child(s.child(s.a, 60)); }},
      {"taken out and put back at the end", [](Stages& s) {
         Node* c = s.child(s.a, 30);
         s.a->add_child(s.a->remove_child(c));
       }},
      {"taken out and put back first", [](Stages& s) {
         Node* c = s.child(s.a, 30);
         s.a->add_child(s.a->remove_child(c), 0);
       }},
      {"the last taken out and a new one added in its order key", [](Stages& s) {
         s.child(s.a, -1)->detach_and_free();
         s.recorder(s.a, "New");
       }},
      {"every child freed and new ones added", [](Stages& s) {
         while (s.b->get_child_count() > 0) s.child(s.b, 0)->detach_and_free();
         for (int i = 0; i < 5; ++i) s.recorder(s.b, "Again");
       }},
      {"moved to another stage", [](Stages& s) { s.child(s.a, 20)->reparent(s.b, false); }},
      {"changed, then moved to another stage", [](Stages& s) {
         Node* c = s.child(s.a, 20);
         c->set_physics_process(false);
         c->reparent(s.b, false);
       }},
      {"changed, moved away and back", [](Stages& s) {
         Node* c = s.child(s.b, 8);
         c->set_process(false);
         c->reparent(s.a, false);
         c->reparent(s.b, false);
       }},
      {"a stage child moved under a sibling", [](Stages& s) { s.child(s.b, 5)->reparent(s.child(s.a, 100), false); }},
      {"an inner recorder moved up onto the stage", [](Stages& s) { s.child(s.a, 0)->get_child(0)->reparent(s.b, false); }},
      {"moved first and last among its siblings", [](Stages& s) {
         s.a->move_child(s.child(s.a, 90), 0);
         s.b->move_child(s.child(s.b, 3), -1);
       }},
      {"a plain holder moved first", [](Stages& s) { s.a->move_child(s.child(s.a, 3), 0); }},
      {"switched off and on", [](Stages& s) {
         s.child(s.a, 10)->set_process(false);
         s.child(s.a, 11)->set_physics_process(false);
         s.child(s.a, 0)->get_child(0)->set_process(false);
         s.child(s.b, 7)->set_process(false);
         s.child(s.b, 7)->set_process(true);
       }},
      {"the stage itself switched off", [](Stages& s) { s.a->set_process(false); }},
      {"a child disabled", [](Stages& s) { s.child(s.a, 15)->set_process_mode(ProcessMode::Disabled); }},
      {"a stage disabled with one child always on", [](Stages& s) {
         s.a->set_process_mode(ProcessMode::Disabled);
         s.child(s.a, 42)->set_process_mode(ProcessMode::Always);
       }},
      {"paused with a few children always on", [](Stages& s) {
         s.child(s.a, 12)->set_process_mode(ProcessMode::Always);
         s.child(s.b, 100)->set_process_mode(ProcessMode::Always);
         s.tree.set_paused(true);
       }},
      {"a later sibling freed during the physics pass", [](Stages& s) {
         Node* victim = s.child(s.a, 151);  // a recorder with nothing inside
         s.recorder(s.a, "Actor", 1);  // renumbers keys once more
         static_cast<PassRecorder*>(s.child(s.a, 2))->on_physics = [&s, victim] {
           s.left.push_back(victim);
           victim->detach_and_free();
         };
       }},
      {"a sibling added during the physics pass", [](Stages& s) {
         static_cast<PassRecorder*>(s.child(s.a, 5))->on_physics = [&s] {
           s.recorder(s.a, "Late");
           s.recorder(s.a, "Early", 0);
         };
       }},
      {"a later sibling moved first during the physics pass", [](Stages& s) {
         static_cast<PassRecorder*>(s.child(s.b, 5))->on_physics = [&s] { s.b->move_child(s.child(s.b, 60), 0); };
       }},
      {"the later stage destroyed at once during the physics pass", [](Stages& s) {
         static_cast<PassRecorder*>(s.child(s.a, 5))->on_physics = [&s] {
           for (const auto& c : s.b->children_view()) s.left.push_back(c.get());
           s.tree.root()->remove_child(s.b);  // the owner handed back goes at once, its kept lists with it
           s.b = nullptr;
         };
       }},
      // Once the tree changed during a pass, each node is asked again whether it may run.
      {"the stage disabled by a child after another added a node during the physics pass", [](Stages& s) {
         static_cast<PassRecorder*>(s.child(s.a, 5))->on_physics = [&s] { s.recorder(s.b, "Late"); };
         static_cast<PassRecorder*>(s.child(s.a, 6))->on_physics = [&s] {
           std::function<void(Node*)> later = [&](Node* n) {
             if (dynamic_cast<PassRecorder*>(n)) s.left.push_back(n);
             for (const auto& c : n->children_view()) later(c.get());
           };
           for (int i = 7; i < s.a->get_child_count(); ++i) later(s.child(s.a, i));
           s.a->set_process_mode(ProcessMode::Disabled);
         };
       }},
      {"an inner stage queued for freeing by a child after another added a node during the physics pass",
       [](Stages& s) {
         Node* inner = s.a->make_child<Node>("Inner");
         for (int i = 0; i < 70; ++i) s.recorder(inner, "P");
         s.driver.frame();  // its lists kept apart
         static_cast<PassRecorder*>(inner->get_child(3))->on_physics = [&s] { s.recorder(s.b, "Late"); };
         static_cast<PassRecorder*>(inner->get_child(4))->on_physics = [&s, inner] {
           for (int i = 5; i < inner->get_child_count(); ++i) s.left.push_back(inner->get_child(i));
           inner->queue_free();
         };
       }},
      {"a later stage inside a stage destroyed at once during the physics pass", [](Stages& s) {
         Node* inner = s.a->make_child<Node>("Inner");
         for (int i = 0; i < 70; ++i) s.recorder(inner, "P");
         s.driver.frame();  // its lists kept apart
         static_cast<PassRecorder*>(s.child(s.a, 5))->on_physics = [&s, inner] {
           for (const auto& c : inner->children_view()) s.left.push_back(c.get());
           s.a->remove_child(inner);
         };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stages s;
    s.driver.frame(2);  // the holders' defaults learned, the lists kept
    c.change(s);
    s.expect_frame_matches_fresh_walk("the frame of the change");
    s.expect_frame_matches_fresh_walk("the frame after");
    s.recorder(s.a, "After");
    s.child(s.a, 1)->queue_free();
    s.expect_frame_matches_fresh_walk("after one more add and free");
  }
}

// Whether a node may run is asked of siblings in a row (the passes after a
// change, sound players); each change above them counts at the next asking.
TEST(ProcessPass, WhetherANodeMayRunFollowsEveryChangeAboveItsParent) {
  struct Tree {
    SceneTree tree;
    Node* g = tree.root()->make_child<Node>("G");
    Node* p = g->make_child<Node>("P");
    Node* a = p->make_child<Node>("A");
    Node* b = p->make_child<Node>("B");
    Node* off = tree.root()->make_child<Node>("Off");
    Tree() { off->set_process_mode(ProcessMode::Disabled); }
  };
  struct Case {
    const char* name;
    std::function<void(Tree&)> change;  // made between asking A and asking B
    bool b_runs;
  } cases[] = {
      {"nothing", [](Tree&) {}, true},
      {"the parent disabled", [](Tree& t) { t.p->set_process_mode(ProcessMode::Disabled); }, false},
      {"the grandparent disabled", [](Tree& t) { t.g->set_process_mode(ProcessMode::Disabled); }, false},
      {"the grandparent disabled, B always on", [](Tree& t) {
         t.g->set_process_mode(ProcessMode::Disabled);
         t.b->set_process_mode(ProcessMode::Always);
       }, true},
      {"the parent queued for freeing", [](Tree& t) { t.p->queue_free(); }, false},
      {"the grandparent queued for freeing", [](Tree& t) { t.g->queue_free(); }, false},
      {"paused", [](Tree& t) { t.tree.set_paused(true); }, false},
      {"paused, the grandparent always on", [](Tree& t) {
         t.tree.set_paused(true);
         t.g->set_process_mode(ProcessMode::Always);
       }, true},
      {"the parent moved under a disabled node", [](Tree& t) { t.p->reparent(t.off, false); }, false},
      {"the parent moved under a disabled node, asked as it left", [](Tree& t) {
         t.b->tree_exiting.connect([&t] { (void)t.a->can_process(); });  // B leaves first, A still in
         t.p->reparent(t.off, false);
       }, false},
      {"the grandparent moved under a disabled node and out again", [](Tree& t) {
         t.g->reparent(t.off, false);
         (void)t.b->can_process();
         t.g->reparent(t.tree.root(), false);
       }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t;
    ASSERT_TRUE(t.a->can_process());
    c.change(t);
    EXPECT_EQ(t.b->can_process(), c.b_runs);
  }
}
