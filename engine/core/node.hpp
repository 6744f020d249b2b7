#pragma once
// The node tree: a parent owns its children, names are unique among siblings,
// nodes receive enter/ready/exit notifications and per-frame and per-physics-
// step callbacks. Freeing is deferred to the tree's flush points.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/input_event.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"

namespace engine {

class SceneTree;
class Task;
class Tween;

enum class ProcessMode { Inherit, Pausable, Always, Disabled };

class Node;

// A parent's children in order. A child taken out leaves its slot empty instead
// of moving the siblings after it; the empty slots are closed up together at the
// next read in order (or once they outnumber the children), so effects freed
// from the middle of thousands of siblings cost the same as from either end.
// Each slot keeps its child's order key, so a child is found by a binary search
// while slots are empty too.
class ChildList {
 public:
  using Ptr = std::unique_ptr<Node>;
  static constexpr std::size_t NOT_FOUND = static_cast<std::size_t>(-1);
  std::size_t size() const { return store_.size() - holes_; }
  bool empty() const { return size() == 0; }
  Ptr& operator[](std::size_t i) {
    close_up();
    return store_[i];
  }
  const Ptr& operator[](std::size_t i) const {
    close_up();
    return store_[i];
  }
  const Ptr* begin() const {
    close_up();
    return store_.data();
  }
  const Ptr* end() const {
    close_up();
    return store_.data() + store_.size();
  }
  Ptr& back() {
    close_up();
    return store_.back();
  }
  void pop_back();
  // Appends with an order key above every other.
  void push_back(Ptr p);
  // Inserts at place i; every child gets its place as its order key.
  void insert(std::size_t i, Ptr p);
  // Takes the i-th child out; the later ones move up one place.
  Ptr take(std::size_t i);
  // Takes `child` out, found by its order key, leaving its slot empty; null when it is not here.
  Ptr take_child(const Node* child);
  // The place of `child` among the children, or NOT_FOUND.
  std::size_t index_of(const Node* child) const;

 private:
  void close_up() const {
    if (holes_) close_up_slots();
  }
  void close_up_slots() const;
  std::size_t slot_of(const Node* child) const;
  // Mutable: reading in order closes up the empty slots, which changes no child's place.
  mutable std::vector<Ptr> store_;
  mutable std::vector<std::uint64_t> keys_;  // the order key of each slot, empty ones too
  mutable std::size_t holes_ = 0;
};

class Node : public Object {
 public:
  Node* as_node() override { return this; }
  Node();
  explicit Node(StringName name);
  ~Node() override;

  // --- naming ---
  StringName get_name() const { return name_; }
  // Renames; a clash among siblings gets a distinct generated name.
  void set_name(StringName name);

  // --- hierarchy ---
  Node* get_parent() const { return parent_; }
  // Takes ownership. index < 0 appends. Returns the child.
  Node* add_child(std::unique_ptr<Node> child, int index = -1);
  template <typename T>
  T* add(std::unique_ptr<T> child, int index = -1) {
    T* raw = child.get();
    add_child(std::unique_ptr<Node>(std::move(child)), index);
    return raw;
  }
  template <typename T, typename... A>
  T* make_child(A&&... args) {
    return add(std::make_unique<T>(std::forward<A>(args)...));
  }
  // Detaches and hands back ownership; exit-tree runs when the child was in the tree.
  std::unique_ptr<Node> remove_child(Node* child);
  void move_child(Node* child, int index);
  int get_index() const;
  int get_child_count() const { return static_cast<int>(children_.size()); }
  // Bumped whenever a direct child is added, removed, moved or renamed, so callers can cache look-ups.
  std::uint64_t children_version() const { return children_version_; }
  Node* get_child(int index) const;  // negative counts from the end
  std::vector<Node*> get_children() const;
  // The children in order, without a copy (for hot walks; do not hold across changes).
  std::span<const std::unique_ptr<Node>> children_view() const { return {children_.begin(), children_.size()}; }
  // Relative path with "/" ("Controllers/HealthController", "..", "../Sibling").
  Node* get_node(std::string_view path) const;
  template <typename T>
  T* get_node_as(std::string_view path) const {
    return dynamic_cast<T*>(get_node(path));
  }
  Node* get_child_by_name(StringName name) const;
  // First descendant (pre-order) with that name.
  Node* find_child(StringName name, bool recursive = true) const;
  template <typename T>
  T* find_child_of_type(bool recursive = true) const;
  bool is_ancestor_of(const Node* node) const;
  // Moves under another parent. Node2D subclasses keep their global transform.
  void reparent(Node* new_parent, bool keep_global_transform = true);

  // --- tree ---
  SceneTree* get_tree() const { return tree_; }
  bool is_inside_tree() const { return tree_ != nullptr; }
  bool is_ready() const { return ready_done_; }

  // --- groups ---
  void add_to_group(StringName group);
  void remove_from_group(StringName group);
  bool is_in_group(StringName group) const;
  const std::vector<StringName>& get_groups() const { return groups_; }

  // --- lifetime ---
  // Stops processing at once; stays in its parent (look-ups still find it) and is
  // destroyed with its subtree at the next flush (after the physics step's
  // phases or after the frame's deferred calls).
  void queue_free();
  bool is_queued_for_deletion() const { return queued_free_; }
  // Removed from the parent at once (look-ups stop finding it), destroyed at the next flush.
  void detach_and_free();
  // A deferred call bound to this node (dropped if the node is gone by then).
  void call_deferred(std::function<void()> fn);

  // --- processing ---
  void set_process(bool on);
  void set_physics_process(bool on);
  bool is_processing() const { return process_enabled_; }
  bool is_physics_processing() const { return physics_process_enabled_; }
  // Nothing sets it yet; the unhandled-input pass honours it.
  void set_process_unhandled_input(bool on) { unhandled_input_enabled_ = on; }
  bool is_processing_unhandled_input() const { return unhandled_input_enabled_; }
  void set_process_mode(ProcessMode mode);
  ProcessMode get_process_mode() const { return process_mode_; }
  // Whether callbacks run now, given the pause state and the inherited mode.
  bool can_process() const;
  // For the tree's passes: whether a node of this subtree (this one included) may still have
  // work in them, and whether this node's own callbacks are more than the defaults.
  bool subtree_may_process() const { return process_nodes_ != 0; }
  bool subtree_may_physics_process() const { return physics_nodes_ != 0; }
  bool has_process_callback() const { return !process_default_; }
  bool has_physics_process_callback() const { return !physics_default_; }

  // --- coroutines and tweens owned by this node ---
  // Runs the task to its first suspension; it dies with this node.
  void start_task(Task task);
  int running_task_count() const { return static_cast<int>(tasks_.size()); }
  // A tween bound to this node: killed when the node is freed.
  Tween* create_tween();

  // Raised by removals, free requests and destructions of any node: for lists
  // of nodes that drop the ones going away but care nothing for nodes coming.
  static std::uint64_t removal_epoch() { return removal_epoch_; }

  // --- signals ---
  Signal<> tree_entered;
  Signal<> ready_signal;
  Signal<> tree_exiting;

  // Drawable nodes answer themselves; cheaper than a dynamic_cast on hot paths.
  // canvas_item() is the same answer without a virtual call (world transforms walk it).
  class CanvasItem* canvas_item() const { return canvas_item_; }
  virtual class CanvasItem* as_canvas_item() { return nullptr; }
  virtual const class CanvasItem* as_canvas_item() const { return nullptr; }
  // Interface controls answer themselves the same way.
  virtual class Control* as_control() { return nullptr; }
  virtual const class Control* as_control() const { return nullptr; }
  // Screen-space layers likewise (the draw walks every node each frame).
  virtual class CanvasLayer* as_canvas_layer() { return nullptr; }
  // Physics objects likewise (every contact a fighter begins asks what it touched).
  virtual class CollisionObject2D* as_collision_object() { return nullptr; }

  // --- overridables ---
  // Lifecycle, when a subtree joins a tree (add_child under a node in the tree,
  // or a scene change): first _enter_tree on every node, parents before
  // children (pre-order), then _ready on every node, children before parents,
  // so a node's _ready finds its children ready. _ready runs once in a node's
  // life (a node that leaves and enters again is not made ready twice). When a
  // subtree leaves, _exit_tree runs children first, last child first, before
  // the node is detached. Each may add or remove children (those added get
  // their own enter and ready at once) and queue frees; none may free its own
  // node at once.
  virtual void _enter_tree() {}
  virtual void _ready() {}
  virtual void _exit_tree() {}
  // The defaults do nothing and note so: a pass skips a node whose callback is the
  // default from its first call on (an override must not call these).
  virtual void _process(double delta);
  virtual void _physics_process(double delta);
  virtual void _unhandled_input(InputEvent& /*event*/) {}
  // Called before a reparent so 2D nodes can remember their global transform.
  virtual void _on_reparent_begin() {}
  virtual void _on_reparent_end() {}

 protected:
  // For engine classes that follow the tree themselves (a physics object joins
  // and leaves its world): entering runs after _enter_tree and before any
  // tree_entered listener, leaving before any tree_exiting listener and
  // _exit_tree. Unlike a connection per object, it costs nothing to set up;
  // classes using it mark their override final, so no subclass can lose it.
  virtual void entered_tree_notice() {}
  virtual void exiting_tree_notice() {}

 public:

  // Internal: task bookkeeping (used by the coroutine machinery).
  struct TaskSlot {
    std::uint64_t id;
    std::coroutine_handle<> handle;
    std::shared_ptr<bool> alive;
  };
  void _task_finished(std::uint64_t id);

 protected:
  class CanvasItem* canvas_item_ = nullptr;  // set by CanvasItem's constructors

 private:
  friend class SceneTree;
  friend class ChildList;
  void propagate_enter_tree(SceneTree* tree);
  void propagate_ready();
  void propagate_exit_tree();
  // A free name among the children for `wanted`: itself, or the smallest free
  // suffix from 2 ("Popup" -> "Popup2"). `except` does not count as taken.
  StringName unique_child_name(StringName wanted, const Node* except) const;
  // The names index of a large parent: the child of each name and, per name that
  // clashed, the suffixes to hand out, so neither a name check nor a generated
  // name walks the siblings. Made once the parent has many children.
  struct ChildNames;
  void index_child_name(Node* child);
  void unindex_child_name(const Node* child);
  void destroy_tasks();
  // Marks the callbacks this node's class is known to leave at the default (once per node).
  void take_known_defaults();
  // Whether this subtree has a node the passes may call.
  bool has_pass_work() const { return process_nodes_ != 0 || physics_nodes_ != 0; }
  // Adds to the pass counts of this node and every ancestor.
  void adjust_pass_counts(int process, int physics);
  // Something that decides who the passes call changed here: this node's and
  // every ancestor's kept lists are stale.
  void invalidate_passes();
  // As invalidate_passes, for a change below this node only: a node that keeps
  // its children's shares apart walks again only the children noted changed.
  void mark_passes_stale();
  // `child`'s share changed (it came, or something in it changed).
  void child_share_changed(Node* child);
  void note_changed_child(Node* child);
  // `child` leaves: its kept share goes with it.
  void drop_child_share(Node* child);

  static inline std::uint64_t removal_epoch_ = 0;

  StringName name_;
  Node* parent_ = nullptr;
  ChildList children_;
  std::unique_ptr<ChildNames> child_names_;
  // Increases along the parent's children, so a child's place is found by a binary search (ChildList).
  std::uint64_t order_key_ = 0;
  SceneTree* tree_ = nullptr;
  std::vector<StringName> groups_;
  std::vector<TaskSlot> tasks_;
  ProcessMode process_mode_ = ProcessMode::Inherit;
  bool process_enabled_ = true;
  bool physics_process_enabled_ = true;
  bool process_default_ = false;
  bool physics_default_ = false;
  bool defaults_checked_ = false;
  // Nodes of this subtree with processing on and a callback not known to be the default.
  std::uint32_t process_nodes_ = 1;
  std::uint32_t physics_nodes_ = 1;
  // This subtree's share of the root passes, kept so a change elsewhere rebuilds
  // them without walking it again (see SceneTree::collect_both). Valid: nothing
  // in the subtree changed since its last walk.
  struct PassCache {
    std::vector<std::pair<Node*, ObjectId>> physics;
    std::vector<std::pair<Node*, ObjectId>> process;
    ProcessMode inherited = ProcessMode::Inherit;
    bool paused = false;
    bool usable = false;    // false: the lists were written straight to the caller's
    std::size_t size = 0;   // entries at the last walk
    // For a node with many children (see pass_by_child_): where each child's
    // entries lie in the lists, in child order; children with no entries have
    // none. A child taken out leaves its share marked gone until the next walk.
    struct Share {
      std::uint64_t key;  // the child's order key
      std::uint32_t physics_at, physics_count, process_at, process_count;
      bool gone;
    };
    std::vector<Share> shares;
    // Children whose share changed since the last walk (each marked pass_noted_).
    std::vector<std::pair<Node*, ObjectId>> changed;
    // Every child walked again next time: this node's own settings changed, or
    // an insertion gave the children new order keys.
    bool whole = true;
    // Buffers the next walk fills, kept to spare allocations.
    std::vector<std::pair<Node*, ObjectId>> spare_physics, spare_process;
    std::vector<Share> spare_shares;
    std::vector<Node*> redo;
    // Order keys of the children taken out since the last walk, and the holes
    // their entries left in the lists (see SceneTree::patch_by_child).
    std::vector<std::uint64_t> dropped;
    std::size_t holes = 0;
    std::vector<std::pair<Node*, ObjectId>> scratch_physics, scratch_process;
  };
  std::unique_ptr<PassCache> pass_cache_;
  bool pass_cache_valid_ = false;
  // This node keeps its children's shares apart in pass_cache_ (set once it had
  // many children): churn among them walks only the children that changed.
  bool pass_by_child_ = false;
  // This node is on its parent's list of changed children.
  bool pass_noted_ = false;
  bool unhandled_input_enabled_ = true;
  std::uint64_t children_version_ = 1;
  bool queued_free_ = false;
  bool ready_done_ = false;
  bool ready_pending_ = true;
};

template <typename T>
T* Node::find_child_of_type(bool recursive) const {
  for (const auto& c : children_) {
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
    if (recursive)
      if (auto* t = c->find_child_of_type<T>(true)) return t;
  }
  return nullptr;
}

// A parent's children of one kind, in order, cast again only after its children
// changed: for lists read several times a step.
template <typename T>
class ChildrenOfKind {
 public:
  const std::vector<T*>& of(const Node& parent) const {
    if (parent.get_instance_id() != parent_ || parent.children_version() != version_) {
      list_.clear();
      for (int i = 0, n = parent.get_child_count(); i < n; ++i)
        if (auto* c = dynamic_cast<T*>(parent.get_child(i))) list_.push_back(c);
      parent_ = parent.get_instance_id();
      version_ = parent.children_version();
      ++builds_;
    }
    return list_;
  }
  // Moves with every rebuild, for caches made from the list.
  std::uint64_t builds() const { return builds_; }

 private:
  mutable std::vector<T*> list_;
  mutable ObjectId parent_ = 0;
  mutable std::uint64_t version_ = 0;
  mutable std::uint64_t builds_ = 0;
};

}  // namespace engine
