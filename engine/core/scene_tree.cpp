#include "engine/core/scene_tree.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/tween.hpp"

namespace engine {

namespace {
SceneTree* g_current_tree = nullptr;
constexpr double STEP_EPSILON = 1e-9;
}  // namespace

SceneTree* SceneTree::current() { return g_current_tree; }

SceneTree::SceneTree() {
  g_current_tree = this;
  root_ = std::make_unique<Node>(StringName("root"));
  root_->propagate_enter_tree(this);
  root_->propagate_ready();
}

SceneTree::~SceneTree() {
  // Tear the tree down while the tree is still the current one, so nodes can
  // drop their timers and time-scale parts.
  if (root_) {
    root_->propagate_exit_tree();
    root_.reset();
  }
  free_queue_.clear();
  tweens_.clear();
  timers_.clear();
  for (auto& list : waits_) list.clear();
  deferred_.clear();
  if (g_current_tree == this) g_current_tree = nullptr;
}

SceneChangeResult SceneTree::change_scene_to_path(const std::string& path) {
  if (!scene_registry().has(path)) return SceneChangeResult::CantOpen;
  std::unique_ptr<Node> scene = scene_registry().create(path);
  if (!scene) return SceneChangeResult::CantCreate;
  change_scene_to_node(std::move(scene));
  return SceneChangeResult::Ok;
}

void SceneTree::change_scene_to_node(std::unique_ptr<Node> scene) {
  if (!scene) return;
  // The swap happens at the next flush, so the caller's callback chain finishes
  // on the old scene.
  auto holder = std::make_shared<std::unique_ptr<Node>>(std::move(scene));
  call_deferred([this, holder] {
    if (current_scene_) {
      Node* old = current_scene_;
      current_scene_ = nullptr;
      std::unique_ptr<Node> owned = root_->remove_child(old);
      if (owned) {
        free_queue_.push_back(std::move(owned));
        scene_freed_ = true;
      }
    }
    Node* raw = holder->get();
    // Place the scene before nodes that live outside it? Keep it last: services were added first.
    root_->add_child(std::move(*holder));
    current_scene_ = raw;
    ++scene_changes_;
    scene_changed.emit(raw);
  });
}

void SceneTree::push_input(InputEvent event) { input_queue_.push_back(std::move(event)); }

std::uint64_t SceneTree::create_timer(double seconds, std::function<void()> callback, const Object* owner,
                                      TimeMode mode) {
  Timer t;
  t.id = next_timer_id_++;
  t.remaining = seconds;
  t.mode = mode;
  t.callback = std::move(callback);
  t.owner = owner ? owner->get_instance_id() : 0;
  t.has_owner = owner != nullptr;
  t.skip = share_already_passed(mode);
  timers_.push_back(std::move(t));
  return timers_.back().id;
}

bool SceneTree::cancel_timer(std::uint64_t id) {
  for (auto& t : timers_) {
    if (t.id == id && t.callback) {
      t.callback = nullptr;
      return true;
    }
  }
  return false;
}

void SceneTree::call_deferred(std::function<void()> fn, const Object* owner) {
  deferred_.push_back(Deferred{std::move(fn), owner ? owner->get_instance_id() : 0, owner != nullptr});
}

std::vector<Node*> SceneTree::get_nodes_in_group(StringName group) const {
  auto it = groups_.find(group);
  if (it == groups_.end()) return {};
  return it->second;
}

void SceneTree::add_wait(Wait wait) {
  if (wait.frames < 0) wait.skip = share_already_passed(wait.mode);
  waits_[wait_list_of(wait)].push_back(std::move(wait));
}

double SceneTree::share_already_passed(TimeMode mode) const {
  if (mode == TimeMode::Physics) return in_physics_ ? 1.0 : 0.0;
  if (advanced_clocks_ & (1u << static_cast<unsigned>(mode))) return 0.0;  // its next advance is next frame's
  if (paused_ && mode != TimeMode::RealAlways) return 0.0;
  return frame_share_;
}

double SceneTree::current_game_time() const {
  return stepping_ ? game_time_ + frame_share_ * frame_scaled_ : game_time_;
}

Tween* SceneTree::add_tween(std::unique_ptr<Tween> tween) {
  tween->clocks_with_tweens_ = &clocks_with_tweens_;
  clocks_with_tweens_ |= 1u << static_cast<unsigned>(tween->get_time_mode());
  tweens_.push_back(std::move(tween));
  return tweens_.back().get();
}

void SceneTree::_on_node_entered(Node* node) {
  structure_version_++;
  node_added.emit(node);
}

void SceneTree::_on_node_exiting(Node* node) {
  structure_version_++;
  if (node == current_scene_) current_scene_ = nullptr;
  node_removed.emit(node);
}

void SceneTree::_queue_free(std::unique_ptr<Node> node) {
  if (node) free_queue_.push_back(std::move(node));
}

void SceneTree::_mark_free(Node* node) {
  marked_free_.push_back(node->get_instance_id());
}

// --- frame ---

void SceneTree::iteration(double real_delta) {
  if (real_delta < 0.0) real_delta = 0.0;
  frame_count_++;
  // No tween has moved in this frame yet (input handlers included).
  walked_tweens_ = 0;

  // 1. input
  std::vector<InputEvent> events = std::move(input_queue_);
  input_queue_.clear();
  for (auto& e : events) {
    if (gui_input_hook && gui_input_hook(e)) continue;
    if (e.handled) continue;
    route_unhandled(root_.get(), e);
  }
  flush_deferred();

  // 2. physics steps, at the scale the frame started with
  const double scale = time_scale_.get();
  const double scaled = real_delta * scale;
  frame_scaled_ = scaled;
  advanced_clocks_ = 0;
  physics_accumulator_ += real_delta;
  int steps = 0;
  const double tick = 1.0 / PHYSICS_TICKS_PER_SECOND;
  while (physics_accumulator_ + STEP_EPSILON >= tick && steps < MAX_PHYSICS_STEPS_PER_FRAME) {
    physics_accumulator_ -= tick;
    ++steps;
    // A step stands for the moment it ends.
    frame_share_ = real_delta > 0.0 ? std::min(steps * tick / real_delta, 1.0) : 1.0;
    if (!paused_) physics_step(tick * scale);
  }
  if (steps == MAX_PHYSICS_STEPS_PER_FRAME) physics_accumulator_ = std::min(physics_accumulator_, tick);

  // 3. process, at the frame's end
  frame_share_ = 1.0;
  real_time_ += real_delta;
  if (!paused_) game_time_ += scaled;
  run_process(root_.get(), scaled);
  process_frame.emit();
  if (!paused_) advance_clock(TimeMode::Game, scaled);
  if (!paused_) advance_clock(TimeMode::Real, real_delta);
  advance_clock(TimeMode::RealAlways, real_delta);
  advance_frame_waits(false);
  frame_share_ = 0.0;

  // 4 + 5. deferred calls and frees
  flush_deferred();

  // 6. draw
  if (draw_hook) draw_hook();
}

void SceneTree::physics_step(double step) {
  stepping_ = true;
  in_physics_ = true;
  current_step_ = step;
  physics_steps_++;
  if (physics_integrate_hook) physics_integrate_hook(step);
  run_physics_process(root_.get(), step);
  flush_deferred();
  if (physics_solve_hook) physics_solve_hook(step);
  flush_deferred();
  in_physics_ = false;
  advance_clock(TimeMode::Physics, step);
  advance_frame_waits(true);
  physics_frame.emit();
  flush_deferred();
  stepping_ = false;
}

namespace {
template <typename Fn>
void collect_preorder(Node* node, std::vector<std::pair<Node*, ObjectId>>& out, Fn&& want) {
  if (want(node)) out.emplace_back(node, node->get_instance_id());
  for (int i = 0, n = node->get_child_count(); i < n; ++i) collect_preorder(node->get_child(i), out, want);
}

// The nodes of a pass in pre-order, with the process mode inherited on the
// way down (so no node walks up to the root to learn whether it may run). A
// node queued for deletion takes its whole subtree out of the pass.
template <typename Fn>
void collect_processable(Node* node, ProcessMode inherited, bool paused, std::vector<std::pair<Node*, ObjectId>>& out,
                         Fn&& want) {
  if (node->is_queued_for_deletion()) return;
  ProcessMode mode = node->get_process_mode() == ProcessMode::Inherit ? inherited : node->get_process_mode();
  ProcessMode effective = mode == ProcessMode::Inherit ? ProcessMode::Pausable : mode;
  bool can = effective != ProcessMode::Disabled && (!paused || effective == ProcessMode::Always);
  if (can && want(node)) out.emplace_back(node, node->get_instance_id());
  const auto& children = node->children_view();
  for (size_t i = 0; i < children.size(); ++i) collect_processable(children[i].get(), mode, paused, out, want);
}
}  // namespace

template <typename Wants, typename Call>
void SceneTree::run_pass(Node* start, Wants&& wants, Call&& call) {
  std::vector<std::pair<Node*, ObjectId>> list;
  list.swap(walk_buffer_);
  list.clear();
  // The mode `start` inherits comes from its ancestors (the root has none).
  ProcessMode inherited = ProcessMode::Inherit;
  for (const Node* n = start ? start->get_parent() : nullptr; n && inherited == ProcessMode::Inherit; n = n->get_parent())
    inherited = n->get_process_mode();
  if (start && start->is_inside_tree()) collect_processable(start, inherited, paused_, list, wants);
  std::uint64_t version = structure_version_;
  for (auto& [node, id] : list) {
    // Only a structural change during the pass can have removed or freed a node.
    if (structure_version_ != version && (!Object::exists(id) || !node->is_inside_tree() || !node->can_process()))
      continue;
    call(node);
  }
  list.swap(walk_buffer_);
}

// A node that keeps its children's shares apart stands in its caller's lists
// as one entry pointing at its own lists, so a change among its hundreds of
// effects rewrites its lists only, not every list above it as well. The
// passes read such an entry as the lists it points at.
void SceneTree::refer_to_lists(Node* node, std::vector<std::pair<Node*, ObjectId>>& physics,
                               std::vector<std::pair<Node*, ObjectId>>& process) {
  const Node::PassCache& c = *node->pass_cache_;
  Node* tagged = reinterpret_cast<Node*>(reinterpret_cast<std::uintptr_t>(node) | LISTS_TAG);
  if (!c.physics.empty()) physics.emplace_back(tagged, node->get_instance_id());
  if (!c.process.empty()) process.emplace_back(tagged, node->get_instance_id());
}

// Both lists in one walk: the same rules as collect_processable. A node with
// children keeps its subtree's share while nothing in it changed (each change
// marks the node and its ancestors stale), so a rebuild after an effect came
// or went copies the untouched fighters' lists instead of walking them. A
// node whose share is large (the root, a container of fighters) and changed
// writes straight into its caller's lists instead, so each entry is copied once.
void SceneTree::collect_both(Node* node, ProcessMode inherited, bool paused,
                             std::vector<std::pair<Node*, ObjectId>>& physics,
                             std::vector<std::pair<Node*, ObjectId>>& process, bool keep) {
  constexpr std::size_t PASS_THROUGH_SIZE = 64;
  // A subtree whose every callback is off or the default has nothing to call.
  if (node->is_queued_for_deletion() || (!node->subtree_may_process() && !node->subtree_may_physics_process()))
    return;
  const auto& children = node->children_view();
  Node::PassCache* cache = node->pass_cache_.get();
  if (cache && cache->usable && node->pass_cache_valid_ && cache->inherited == inherited && cache->paused == paused) {
    if (node->pass_by_child_) {
      refer_to_lists(node, physics, process);
      return;
    }
    physics.insert(physics.end(), cache->physics.begin(), cache->physics.end());
    process.insert(process.end(), cache->process.begin(), cache->process.end());
    return;
  }
  ProcessMode mode = node->get_process_mode() == ProcessMode::Inherit ? inherited : node->get_process_mode();
  ProcessMode effective = mode == ProcessMode::Inherit ? ProcessMode::Pausable : mode;
  bool can = effective != ProcessMode::Disabled && (!paused || effective == ProcessMode::Always);
  bool own_physics = can && node->is_physics_processing() && node->has_physics_process_callback();
  bool own_process = can && node->is_processing() && node->has_process_callback();
  if (children.empty()) {
    if (own_physics) physics.emplace_back(node, node->get_instance_id());
    if (own_process) process.emplace_back(node, node->get_instance_id());
    return;
  }
  // A node with many children (a stage full of effects) keeps each child's share
  // apart, so churn among them walks only the children that changed.
  constexpr std::size_t BY_CHILD_FROM = 64;
  if (node->pass_by_child_ || children.size() >= BY_CHILD_FROM) {
    collect_by_child(node, inherited, mode, paused, own_physics, own_process);
    refer_to_lists(node, physics, process);
    return;
  }
  // Only a large share that changed goes straight through: an unchanged one is kept again.
  // So does the share of a child whose parent keeps it already.
  if (!keep || (cache && cache->size >= PASS_THROUGH_SIZE && !node->pass_cache_valid_)) {
    const std::size_t before = physics.size() + process.size();
    if (own_physics) physics.emplace_back(node, node->get_instance_id());
    if (own_process) process.emplace_back(node, node->get_instance_id());
    for (size_t i = 0; i < children.size(); ++i) collect_both(children[i].get(), mode, paused, physics, process);
    if (!cache) return;  // walked again whenever it changes, which a list of its own would not spare
    cache->usable = false;
    cache->physics.clear();
    cache->process.clear();
    cache->size = physics.size() + process.size() - before;
    node->pass_cache_valid_ = true;
    return;
  }
  if (!cache) {
    node->pass_cache_ = std::make_unique<Node::PassCache>();
    cache = node->pass_cache_.get();
  }
  cache->physics.clear();
  cache->process.clear();
  if (own_physics) cache->physics.emplace_back(node, node->get_instance_id());
  if (own_process) cache->process.emplace_back(node, node->get_instance_id());
  for (size_t i = 0; i < children.size(); ++i) collect_both(children[i].get(), mode, paused, cache->physics, cache->process);
  cache->inherited = inherited;
  cache->paused = paused;
  cache->usable = true;
  cache->size = cache->physics.size() + cache->process.size();
  node->pass_cache_valid_ = true;
  physics.insert(physics.end(), cache->physics.begin(), cache->physics.end());
  process.insert(process.end(), cache->process.begin(), cache->process.end());
}

// The lists of a node that keeps its children's shares apart. After changes
// below it only, the children noted changed are walked again and every other
// child's entries are copied from the last lists, runs of neighbours at once;
// the result is what a walk of every child gives.
void SceneTree::collect_by_child(Node* node, ProcessMode inherited, ProcessMode mode, bool paused, bool own_physics,
                                 bool own_process) {
  using Share = Node::PassCache::Share;
  if (!node->pass_cache_) node->pass_cache_ = std::make_unique<Node::PassCache>();
  Node::PassCache& c = *node->pass_cache_;
  const bool whole = !node->pass_by_child_ || c.whole || c.inherited != inherited || c.paused != paused;
  node->pass_by_child_ = true;
  auto& physics = c.spare_physics;
  auto& process = c.spare_process;
  auto& shares = c.spare_shares;
  physics.clear();
  process.clear();
  shares.clear();
  if (own_physics) physics.emplace_back(node, node->get_instance_id());
  if (own_process) process.emplace_back(node, node->get_instance_id());
  // A changed child is walked again in any case: its own kept share would only be copied twice.
  auto walk_child = [&](Node* child) {
    const std::size_t p0 = physics.size(), q0 = process.size();
    collect_both(child, mode, paused, physics, process, false);
    if (physics.size() != p0 || process.size() != q0)
      shares.push_back(Share{child->order_key_, static_cast<std::uint32_t>(p0),
                             static_cast<std::uint32_t>(physics.size() - p0), static_cast<std::uint32_t>(q0),
                             static_cast<std::uint32_t>(process.size() - q0), false});
  };
  // A note whose node left (freed, or under another parent now) is passed over.
  auto still_here = [node](Node* n, ObjectId id) { return Object::exists(id) && n->parent_ == node && n->pass_noted_; };
  if (whole) {
    for (auto& [n, id] : c.changed)
      if (still_here(n, id)) n->pass_noted_ = false;
    c.changed.clear();
    c.dropped.clear();
    c.holes = 0;
    const auto& children = node->children_view();
    for (std::size_t i = 0; i < children.size(); ++i) walk_child(children[i].get());
  } else {
    auto& redo = c.redo;
    redo.clear();
    for (auto& [n, id] : c.changed)
      if (still_here(n, id)) {
        n->pass_noted_ = false;
        redo.push_back(n);
      }
    c.changed.clear();
    std::sort(redo.begin(), redo.end(), [](const Node* a, const Node* b) { return a->order_key_ < b->order_key_; });
    if (patch_by_child(c, redo, mode, paused)) {
      c.size = c.physics.size() + c.process.size();
      node->pass_cache_valid_ = true;
      return;
    }
    c.dropped.clear();
    c.holes = 0;
    // Neighbouring kept shares lie together in the last lists.
    auto copy_run = [&](std::size_t from, std::size_t to) {
      if (from == to) return;
      const Share& first = c.shares[from];
      const Share& last = c.shares[to - 1];
      const auto physics_shift = static_cast<std::int64_t>(physics.size()) - first.physics_at;
      const auto process_shift = static_cast<std::int64_t>(process.size()) - first.process_at;
      physics.insert(physics.end(), c.physics.begin() + first.physics_at,
                     c.physics.begin() + last.physics_at + last.physics_count);
      process.insert(process.end(), c.process.begin() + first.process_at,
                     c.process.begin() + last.process_at + last.process_count);
      const std::size_t at = shares.size();
      shares.insert(shares.end(), c.shares.begin() + static_cast<std::ptrdiff_t>(from),
                    c.shares.begin() + static_cast<std::ptrdiff_t>(to));
      for (std::size_t k = at; k < shares.size(); ++k) {
        shares[k].physics_at = static_cast<std::uint32_t>(shares[k].physics_at + physics_shift);
        shares[k].process_at = static_cast<std::uint32_t>(shares[k].process_at + process_shift);
      }
    };
    std::size_t r = 0, run = 0;
    for (std::size_t k = 0; k < c.shares.size(); ++k) {
      const Share& s = c.shares[k];
      if (r < redo.size() && redo[r]->order_key_ <= s.key) {
        copy_run(run, k);
        run = k;
        while (r < redo.size() && redo[r]->order_key_ < s.key) walk_child(redo[r++]);
        if (r < redo.size() && redo[r]->order_key_ == s.key) {
          walk_child(redo[r++]);
          run = k + 1;  // replaced
          continue;
        }
      }
      if (s.gone) {
        copy_run(run, k);
        run = k + 1;
      }
    }
    copy_run(run, c.shares.size());
    while (r < redo.size()) walk_child(redo[r++]);
  }
  c.physics.swap(physics);
  c.process.swap(process);
  c.shares.swap(shares);
  c.whole = false;
  c.inherited = inherited;
  c.paused = paused;
  c.usable = true;
  c.size = c.physics.size() + c.process.size();
  node->pass_cache_valid_ = true;
}

// Most frames of a stage full of effects only add some after all the others
// and free some: its lists are then patched where they lie instead of copied
// anew. A freed child's entries become holes the passes step over (closed up
// by the next copy once they are many), a changed child whose entry counts
// stayed is rewritten in its place, and the added ones go at the end. False:
// nothing was left half done that a copy would not redo.
bool SceneTree::patch_by_child(Node::PassCache& c, const std::vector<Node*>& redo, ProcessMode mode, bool paused) {
  using Share = Node::PassCache::Share;
  if (c.holes * 2 > c.physics.size() + c.process.size()) return false;
  auto by_key = [&c](std::uint64_t key) {
    return std::lower_bound(c.shares.begin(), c.shares.end(), key,
                            [](const Share& s, std::uint64_t k) { return s.key < k; });
  };
  const bool any = !c.shares.empty();
  const std::uint64_t last = any ? c.shares.back().key : 0;
  std::size_t r = 0;
  for (; r < redo.size() && any && redo[r]->order_key_ <= last; ++r) {
    const auto at = by_key(redo[r]->order_key_);
    const bool found = at != c.shares.end() && at->key == redo[r]->order_key_;
    if (found && at->gone) return false;  // a newcomer in the order key of one gone
    auto& physics = c.scratch_physics;
    auto& process = c.scratch_process;
    physics.clear();
    process.clear();
    collect_both(redo[r], mode, paused, physics, process, false);
    if (physics.size() != (found ? at->physics_count : 0) || process.size() != (found ? at->process_count : 0))
      return false;
    if (!found) continue;
    std::copy(physics.begin(), physics.end(), c.physics.begin() + at->physics_at);
    std::copy(process.begin(), process.end(), c.process.begin() + at->process_at);
  }
  for (std::uint64_t key : c.dropped) {
    const auto at = by_key(key);
    if (at == c.shares.end() || at->key != key || !at->gone) continue;
    const std::pair<Node*, ObjectId> hole{reinterpret_cast<Node*>(LISTS_TAG), 0};
    std::fill_n(c.physics.begin() + at->physics_at, at->physics_count, hole);
    std::fill_n(c.process.begin() + at->process_at, at->process_count, hole);
    c.holes += at->physics_count + at->process_count;
  }
  c.dropped.clear();
  for (; r < redo.size(); ++r) {
    const std::size_t p0 = c.physics.size(), q0 = c.process.size();
    collect_both(redo[r], mode, paused, c.physics, c.process, false);
    if (c.physics.size() != p0 || c.process.size() != q0)
      c.shares.push_back(Share{redo[r]->order_key_, static_cast<std::uint32_t>(p0),
                               static_cast<std::uint32_t>(c.physics.size() - p0), static_cast<std::uint32_t>(q0),
                               static_cast<std::uint32_t>(c.process.size() - q0), false});
  }
  return true;
}

template <typename Call>
void SceneTree::run_root_pass(bool physics, Call&& call) {
  RootPasses& p = root_passes_;
  if (!p.valid || !root_->pass_cache_valid_ || p.paused != paused_) {
    p.physics.clear();
    p.process.clear();
    collect_both(root_.get(), ProcessMode::Inherit, paused_, p.physics, p.process);
    p.valid = true;
    p.paused = paused_;
  }
  p.in_use = true;
  run_entries(physics ? p.physics : p.process, physics, structure_version_, call);
  p.in_use = false;
}

template <typename Call>
void SceneTree::run_entries(const std::vector<std::pair<Node*, ObjectId>>& list, bool physics, std::uint64_t version,
                            Call& call) {
  // Nodes lie all over the heap: the one a few places ahead is asked for early,
  // so its callback does not wait on memory.
  constexpr std::size_t AHEAD = 4;
  // No walk rebuilds a list while a pass reads it, so its length and place are read once.
  const std::pair<Node*, ObjectId>* entries = list.data();
  const std::size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    if (i + AHEAD < count) __builtin_prefetch(entries[i + AHEAD].first);
    auto [node, id] = entries[i];
    const auto bits = reinterpret_cast<std::uintptr_t>(node);
    if (bits & LISTS_TAG) [[unlikely]] {
      // Another node's lists, as they stood when this pass began: no walk
      // rebuilds them while a pass runs. Gone with their node if it was freed.
      // A hole left by a freed child points at no node.
      if (bits == LISTS_TAG || (structure_version_ != version && !Object::exists(id))) continue;
      const Node::PassCache& c = *reinterpret_cast<Node*>(bits & ~LISTS_TAG)->pass_cache_;
      run_entries(physics ? c.physics : c.process, physics, version, call);
      continue;
    }
    // Only a structural change during the pass can have removed or freed a node.
    if (structure_version_ != version && (!Object::exists(id) || !node->is_inside_tree() || !node->can_process()))
      continue;
    call(node);
  }
}

void SceneTree::run_process(Node* start, double delta) {
  if (start == root_.get() && !root_passes_.in_use) {
    run_root_pass(false, [delta](Node* n) { n->_process(delta); });
    return;
  }
  run_pass(start, [](Node* n) { return n->is_processing(); },
           [delta](Node* n) { n->_process(delta); });
}

void SceneTree::run_physics_process(Node* start, double delta) {
  if (start == root_.get() && !root_passes_.in_use) {
    run_root_pass(true, [delta](Node* n) { n->_physics_process(delta); });
    return;
  }
  run_pass(start, [](Node* n) { return n->is_physics_processing(); },
           [delta](Node* n) { n->_physics_process(delta); });
}

bool SceneTree::route_unhandled(Node* start, InputEvent& event) {
  std::vector<std::pair<Node*, ObjectId>> list;
  collect_preorder(start, list, [](Node* n) { return n->is_processing_unhandled_input() && n->can_process(); });
  std::uint64_t version = structure_version_;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (structure_version_ != version && !Object::exists(it->second)) continue;
    it->first->_unhandled_input(event);
    if (event.handled) return true;
  }
  return false;
}

void SceneTree::advance_clock(TimeMode mode, double delta) {
  if (mode != TimeMode::Physics) advanced_clocks_ |= 1u << static_cast<unsigned>(mode);
  // Timers: fire in creation order; callbacks may add or cancel timers.
  size_t count = timers_.size();
  bool any_dead = false;
  for (size_t i = 0; i < count; ++i) {
    if (timers_[i].mode != mode || !timers_[i].callback) {
      any_dead = any_dead || !timers_[i].callback;
      continue;
    }
    if (timers_[i].has_owner && !Object::exists(timers_[i].owner)) {
      timers_[i].callback = nullptr;
      any_dead = true;
      continue;
    }
    timers_[i].remaining -= delta * (1.0 - std::exchange(timers_[i].skip, 0.0));
    if (timers_[i].remaining <= STEP_EPSILON) {
      auto cb = std::move(timers_[i].callback);
      timers_[i].callback = nullptr;
      any_dead = true;
      cb();
    }
  }
  if (any_dead) {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.callback; }),
                  timers_.end());
  }

  // Coroutine waits on this clock.
  resume_due_waits(static_cast<std::size_t>(mode), [delta](Wait& w) {
    w.remaining -= delta * (1.0 - std::exchange(w.skip, 0.0));
    return w.remaining <= STEP_EPSILON ? WaitStep::Due : WaitStep::Pending;
  });

  // Tweens on this clock.
  const unsigned bit = 1u << static_cast<unsigned>(mode);
  walked_tweens_ |= bit;
  if (!tweens_.empty() && (clocks_with_tweens_ & bit)) {
    // Gathered again from the tweens walked; tweens made or moved to another
    // clock meanwhile add their bits themselves.
    clocks_with_tweens_ = 0;
    size_t n = tweens_.size();
    // As the passes: tweens a few places ahead are fetched early, level by level.
    for (size_t i = 0; i < n; ++i) {
      if (i + 8 < n) __builtin_prefetch(tweens_[i + 8].get());
      if (i + 6 < n) tweens_[i + 6]->prefetch(0);
      if (i + 4 < n) tweens_[i + 4]->prefetch(1);
      if (i + 2 < n) tweens_[i + 2]->prefetch(2);
      Tween* tw = tweens_[i].get();
      if (!tw->is_valid()) continue;
      clocks_with_tweens_ |= 1u << static_cast<unsigned>(tw->get_time_mode());
      if (tw->get_time_mode() != mode) continue;
      if (tw->bound_node() && !Object::exists(tw->bound_node())) {
        tw->kill();
        continue;
      }
      if (!tw->is_running()) continue;
      tw->advance(delta);
    }
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const std::unique_ptr<Tween>& t) {
                    return !t->is_valid();
                  }),
                  tweens_.end());
  }
}

void SceneTree::advance_frame_waits(bool physics) {
  resume_due_waits(physics ? STEP_WAITS : FRAME_WAITS, [](Wait& w) {
    return --w.frames <= 0 ? WaitStep::Due : WaitStep::Pending;
  });
}

template <typename Step>
void SceneTree::resume_due_waits(std::size_t list, Step&& step) {
  // Waits of a dead task are dropped; due ones resume after the walk, since a
  // resumed task may add waits of its own. The rest close up in one pass.
  std::vector<Wait>& waits = waits_[list];
  std::vector<Wait> due = std::move(due_spare_);  // a resumed task's own walk takes none
  due.clear();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < waits.size(); ++i) {
    Wait& w = waits[i];
    WaitStep r = step(w);
    if (!wait_alive(w)) continue;
    if (r == WaitStep::Due) {
      due.push_back(std::move(w));
    } else {
      if (kept != i) waits[kept] = std::move(w);
      ++kept;
    }
  }
  waits.erase(waits.begin() + static_cast<std::ptrdiff_t>(kept), waits.end());
  for (auto& w : due) {
    if (wait_alive(w)) w.handle.resume();
  }
  due.clear();
  if (due.capacity() > due_spare_.capacity()) due_spare_ = std::move(due);
}

void SceneTree::flush_deferred() {
  if (flushing_) return;
  flushing_ = true;
  for (int guard = 0; guard < 1000; ++guard) {
    flush_calls();
    if (marked_free_.empty() && free_queue_.empty()) break;
    flush_frees();
    if (deferred_.empty() && marked_free_.empty() && free_queue_.empty()) break;
  }
  flushing_ = false;
}

void SceneTree::flush_calls() {
  // Calls queued while flushing run in the same flush.
  for (size_t i = 0; i < deferred_.size(); ++i) {
    Deferred d = std::move(deferred_[i]);
    if (d.has_owner && !Object::exists(d.owner)) continue;
    if (d.fn) d.fn();
  }
  deferred_.clear();
}

void SceneTree::flush_frees() {
  auto marked = std::move(marked_free_);
  marked_free_.clear();
  for (ObjectId id : marked) {
    Node* n = Object::node_from_id(id);
    if (!n) continue;
    // A node whose ancestor is also marked goes with that ancestor.
    if (Node* p = n->get_parent()) {
      std::unique_ptr<Node> owned = p->remove_child(n);
      free_queue_.push_back(std::move(owned));
    } else if (n != root_.get()) {
      log_warning(strfmt("SceneTree: cannot free unparented node %s", n->get_name().c_str()));
    }
  }
  auto doomed = std::move(free_queue_);
  free_queue_.clear();
  doomed.clear();  // destructors run here
  if (scene_freed_) {
    scene_freed_ = false;
    // A screen or a battle just went: the caches drop what only it used, so
    // memory after a battle returns to what the menus need. Once more a few
    // seconds on, when the renderer has let go of the images it alone drew.
    prune_caches();
    create_timer(5.0, [] { prune_caches(); }, nullptr, TimeMode::RealAlways);
  }
}

}  // namespace engine
