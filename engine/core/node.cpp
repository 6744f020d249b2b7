#include "engine/core/node.hpp"

#include <algorithm>
#include <functional>
#include <queue>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/scene_tree.hpp"
#include "engine/core/task.hpp"
#include "engine/core/tween.hpp"

namespace engine {

namespace {
// Classes whose process or physics callback turned out to be the default. An
// override never calls the default, so it holds for every node of the class:
// later ones join the tree already known to have nothing for the passes, and
// bringing them in or out leaves the kept pass lists alone.
// Keyed by the class's type_info object: hashing a pointer is cheap, and a
// class missed under a second type_info only costs its nodes one default call.
struct DefaultCallbackClasses {
  std::unordered_set<const std::type_info*> process, physics;
};
DefaultCallbackClasses& default_callback_classes() {
  static DefaultCallbackClasses classes;
  return classes;
}
}  // namespace

void ChildList::pop_back() {
  close_up();
  store_.pop_back();
  keys_.pop_back();
}

void ChildList::push_back(Ptr p) {
  p->order_key_ = keys_.empty() ? 0 : keys_.back() + 1;
  keys_.push_back(p->order_key_);
  store_.push_back(std::move(p));
}

void ChildList::insert(std::size_t i, Ptr p) {
  close_up();
  store_.insert(store_.begin() + static_cast<std::ptrdiff_t>(i), std::move(p));
  keys_.resize(store_.size());
  for (std::size_t k = 0; k < store_.size(); ++k) keys_[k] = store_[k]->order_key_ = k;
}

ChildList::Ptr ChildList::take(std::size_t i) {
  close_up();
  Ptr out = std::move(store_[i]);
  store_.erase(store_.begin() + static_cast<std::ptrdiff_t>(i));
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(i));
  return out;
}

std::size_t ChildList::slot_of(const Node* child) const {
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), child->order_key_);
  const auto slot = static_cast<std::size_t>(at - keys_.begin());
  return slot < store_.size() && store_[slot].get() == child ? slot : NOT_FOUND;
}

ChildList::Ptr ChildList::take_child(const Node* child) {
  const std::size_t slot = slot_of(child);
  if (slot == NOT_FOUND) return nullptr;
  Ptr out = std::move(store_[slot]);
  ++holes_;
  // Empty slots at the end go at once; all of them once the children are gone.
  while (!store_.empty() && !store_.back()) {
    store_.pop_back();
    keys_.pop_back();
    --holes_;
  }
  // Closed up once they outnumber the children: each child moves at most once per as many removals.
  if (holes_ >= 32 && holes_ > size()) close_up_slots();
  return out;
}

std::size_t ChildList::index_of(const Node* child) const {
  close_up();
  return slot_of(child);
}

void ChildList::close_up_slots() const {
  std::size_t to = 0;
  for (std::size_t from = 0; from < store_.size(); ++from) {
    if (!store_[from]) continue;
    if (to != from) {
      store_[to] = std::move(store_[from]);
      keys_[to] = keys_[from];
    }
    ++to;
  }
  store_.resize(to);
  keys_.resize(to);
  holes_ = 0;
}

Node::Node() : name_("Node") {}
Node::Node(StringName name) : name_(name.empty() ? StringName("Node") : name) {}

Node::~Node() {
  ++removal_epoch_;
  destroy_tasks();
  // Children go first, while this node is still whole.
  while (!children_.empty()) {
    std::unique_ptr<Node> c = std::move(children_.back());
    children_.pop_back();
    c->parent_ = nullptr;
    c.reset();
  }
  if (SceneTree* t = tree_ ? tree_ : SceneTree::current()) t->time_scale().drop_holder(get_instance_id());
}

void Node::destroy_tasks() {
  auto tasks = std::move(tasks_);
  tasks_.clear();
  for (auto& slot : tasks) {
    if (slot.alive) *slot.alive = false;
    if (slot.handle) slot.handle.destroy();
  }
}

void Node::_task_finished(std::uint64_t id) {
  for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
    if (it->id == id) {
      auto slot = *it;
      tasks_.erase(it);
      if (slot.alive) *slot.alive = false;
      slot.handle.destroy();
      return;
    }
  }
}

void Node::start_task(Task task) {
  static std::uint64_t next_slot = 1;
  auto h = task.release();
  if (!h) return;
  auto& p = h.promise();
  p.owner = this;
  p.alive = std::make_shared<bool>(true);
  p.slot_id = next_slot++;
  tasks_.push_back(TaskSlot{p.slot_id, h, p.alive});
  h.resume();  // runs to the first suspension (or to the end, which drops the slot)
}

Tween* Node::create_tween() {
  SceneTree* t = tree_ ? tree_ : SceneTree::current();
  if (!t) return nullptr;
  return t->add_tween(std::make_unique<Tween>(get_instance_id(), TimeMode::Game));
}

// A parent with this many children keeps an index of their names.
constexpr std::size_t NAME_INDEX_FROM = 32;

struct Node::ChildNames {
  std::unordered_map<StringName, Node*> by_name;
  // Per name that clashed: every suffix below `next` was handed out or found
  // taken, and those freed since wait in `freed` (smallest first; each is checked
  // again when taken, as a sibling may have been given that very name meanwhile).
  struct Suffixes {
    std::size_t next = 2;
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> freed;
    // Freed suffixes given out again, by suffix: effects hand the same ones out
    // again and again, and holding their names spares building and interning
    // the text anew each time the last sibling of that name has gone.
    std::vector<StringName> made;
    StringName suffixed(const std::string& base, std::size_t k) {
      if (k >= made.size()) made.resize(k + 1);
      if (made[k].empty()) made[k] = StringName(base + std::to_string(k));
      return made[k];
    }
  };
  std::unordered_map<StringName, Suffixes> suffixes;

  bool taken(StringName name, const Node* except) const {
    auto it = by_name.find(name);
    return it != by_name.end() && it->second != except;
  }
  // A name gone from the children: if it is a clashed name with a suffix, that suffix is free again.
  void note_freed(StringName name) {
    const std::string& n = name.str();
    for (auto& [base_name, s] : suffixes) {
      const std::string& base = base_name.str();
      if (n.size() <= base.size() || n.size() > base.size() + 9 || n.compare(0, base.size(), base) != 0 ||
          n[base.size()] == '0')
        continue;
      std::size_t suffix = 0;
      bool digits = true;
      for (std::size_t i = base.size(); i < n.size() && digits; ++i) {
        digits = n[i] >= '0' && n[i] <= '9';
        suffix = suffix * 10 + static_cast<std::size_t>(n[i] - '0');
      }
      if (digits && suffix >= 2 && suffix < s.next) s.freed.push(suffix);
    }
  }
};

void Node::index_child_name(Node* child) {
  if (!child_names_) {
    if (children_.size() + 1 < NAME_INDEX_FROM) return;
    child_names_ = std::make_unique<ChildNames>();
    child_names_->by_name.reserve(children_.size() * 2);
    for (const auto& c : children_) child_names_->by_name.emplace(c->name_, c.get());
  }
  child_names_->by_name[child->name_] = child;
}

void Node::unindex_child_name(const Node* child) {
  if (!child_names_) return;
  auto it = child_names_->by_name.find(child->name_);
  if (it == child_names_->by_name.end() || it->second != child) return;
  child_names_->by_name.erase(it);
  if (!child_names_->suffixes.empty()) child_names_->note_freed(child->name_);
}

StringName Node::unique_child_name(StringName wanted, const Node* except) const {
  if (child_names_) {
    ChildNames& names = *child_names_;
    if (!names.taken(wanted, except)) return wanted;
    // Candidates below the first free one are siblings' names, interned already.
    const std::string& base = wanted.str();
    ChildNames::Suffixes& s = names.suffixes[wanted];
    while (!s.freed.empty()) {
      const std::size_t k = s.freed.top();
      s.freed.pop();
      StringName candidate = s.suffixed(base, k);
      if (!names.taken(candidate, except)) return candidate;
    }
    for (;; ++s.next) {
      StringName candidate(base + std::to_string(s.next));
      if (!names.taken(candidate, except)) {
        ++s.next;
        return candidate;
      }
    }
  }
  // Names are interned, so the usual free name costs one pointer compare per sibling.
  bool free = true;
  for (const auto& c : children_)
    if (c.get() != except && c->name_ == wanted) {
      free = false;
      break;
    }
  if (free) return wanted;
  // Effects add many siblings of one name: mark the suffixes taken in one pass
  // (n siblings leave one of 2..n+2 free) instead of testing candidate after candidate.
  const std::string& base = wanted.str();
  std::vector<bool> taken(children_.size() + 3, false);
  for (const auto& c : children_) {
    if (c.get() == except) continue;
    const std::string& n = c->name_.str();
    if (n.size() <= base.size() || n.compare(0, base.size(), base) != 0 || n[base.size()] == '0') continue;
    std::size_t suffix = 0;
    bool digits = true;
    for (std::size_t i = base.size(); i < n.size() && digits; ++i) {
      digits = n[i] >= '0' && n[i] <= '9';
      suffix = suffix * 10 + static_cast<std::size_t>(n[i] - '0');
      if (suffix >= taken.size()) digits = false;  // too large to matter
    }
    if (digits) taken[suffix] = true;
  }
  std::size_t i = 2;
  while (taken[i]) ++i;
  return StringName(base + std::to_string(i));
}

void Node::set_name(StringName name) {
  if (name.empty()) return;
  if (!parent_) {
    name_ = name;
    return;
  }
  if (parent_->child_names_) {
    // Its own name (and suffix) is free while it picks one.
    parent_->unindex_child_name(this);
    name_ = parent_->unique_child_name(name, nullptr);
    parent_->child_names_->by_name[name_] = this;
  } else {
    name_ = parent_->unique_child_name(name, this);
  }
  parent_->children_version_++;
}

Node* Node::add_child(std::unique_ptr<Node> child, int index) {
  if (!child) return nullptr;
  // A node that already has an owner is refused; letting go of it here keeps
  // that owner's copy alive instead of deleting it under them.
  if (child->parent_ || child.get() == this) return child.release();
  Node* raw = child.get();
  raw->take_known_defaults();
  raw->name_ = unique_child_name(raw->name_, nullptr);
  index_child_name(raw);
  raw->parent_ = this;
  adjust_pass_counts(static_cast<int>(raw->process_nodes_), static_cast<int>(raw->physics_nodes_));
  // A subtree with nothing for the passes changes no list.
  if (raw->has_pass_work()) child_share_changed(raw);
  children_version_++;
  if (index < 0 || index >= static_cast<int>(children_.size())) {
    children_.push_back(std::move(child));
  } else {
    children_.insert(static_cast<std::size_t>(index), std::move(child));
    if (pass_by_child_) pass_cache_->whole = true;  // every child has a new order key
  }
  if (tree_) {
    tree_->structure_version_++;
    raw->propagate_enter_tree(tree_);
    raw->propagate_ready();
  }
  return raw;
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
  if (!child || child->parent_ != this) return nullptr;
  ++removal_epoch_;
  if (child->tree_) child->propagate_exit_tree();
  std::unique_ptr<Node> out = children_.take_child(child);
  if (!out) return nullptr;
  unindex_child_name(out.get());
  children_version_++;
  adjust_pass_counts(-static_cast<int>(out->process_nodes_), -static_cast<int>(out->physics_nodes_));
  drop_child_share(out.get());
  if (out->has_pass_work()) mark_passes_stale();
  out->parent_ = nullptr;
  if (tree_) tree_->structure_version_++;
  return out;
}

void Node::move_child(Node* child, int index) {
  if (!child || child->parent_ != this) return;
  int from = child->get_index();
  int n = static_cast<int>(children_.size());
  if (index < 0) index = n + index;
  index = std::clamp(index, 0, n - 1);
  if (from == index) return;
  auto owned = children_.take(static_cast<std::size_t>(from));
  children_.insert(static_cast<std::size_t>(index), std::move(owned));
  if (pass_by_child_) pass_cache_->whole = true;  // every child has a new order key
  if (child->has_pass_work()) invalidate_passes();
  children_version_++;
  if (tree_) tree_->structure_version_++;
}

int Node::get_index() const {
  if (!parent_) return -1;
  const std::size_t slot = parent_->children_.index_of(this);
  return slot == ChildList::NOT_FOUND ? -1 : static_cast<int>(slot);
}

Node* Node::get_child(int index) const {
  int n = static_cast<int>(children_.size());
  if (index < 0) index += n;
  if (index < 0 || index >= n) return nullptr;
  return children_[index].get();
}

std::vector<Node*> Node::get_children() const {
  std::vector<Node*> out;
  out.reserve(children_.size());
  for (const auto& c : children_) out.push_back(c.get());
  return out;
}

Node* Node::get_child_by_name(StringName name) const {
  if (child_names_) {
    auto it = child_names_->by_name.find(name);
    return it == child_names_->by_name.end() ? nullptr : it->second;
  }
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

Node* Node::get_node(std::string_view path) const {
  const Node* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == ".") {
      // nothing
    } else if (part == "..") {
      cur = cur->parent_;
    } else {
      cur = cur->get_child_by_name(StringName(part));
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return const_cast<Node*>(cur);
}

Node* Node::find_child(StringName name, bool recursive) const {
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
    if (recursive)
      if (Node* found = c->find_child(name, true)) return found;
  }
  return nullptr;
}

bool Node::is_ancestor_of(const Node* node) const {
  for (const Node* p = node ? node->parent_ : nullptr; p; p = p->parent_)
    if (p == this) return true;
  return false;
}

void Node::reparent(Node* new_parent, bool keep_global_transform) {
  if (!new_parent || new_parent == parent_ || new_parent == this || is_ancestor_of(new_parent)) return;
  if (keep_global_transform) _on_reparent_begin();
  std::unique_ptr<Node> self;
  if (parent_) self = parent_->remove_child(this);
  if (!self) return;  // an unowned root cannot move
  new_parent->add_child(std::move(self));
  if (keep_global_transform) _on_reparent_end();
}

void Node::add_to_group(StringName group) {
  if (group.empty() || is_in_group(group)) return;
  groups_.push_back(group);
  if (tree_) tree_->groups_[group].push_back(this);
}

void Node::remove_from_group(StringName group) {
  auto it = std::find(groups_.begin(), groups_.end(), group);
  if (it == groups_.end()) return;
  groups_.erase(it);
  if (tree_) {
    auto& v = tree_->groups_[group];
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

bool Node::is_in_group(StringName group) const {
  return std::find(groups_.begin(), groups_.end(), group) != groups_.end();
}

void Node::queue_free() {
  if (queued_free_) return;
  queued_free_ = true;
  if (has_pass_work()) invalidate_passes();
  ++removal_epoch_;
  if (SceneTree* t = tree_ ? tree_ : SceneTree::current()) t->_mark_free(this);
}

void Node::detach_and_free() {
  queued_free_ = true;
  if (has_pass_work()) invalidate_passes();
  ++removal_epoch_;
  SceneTree* t = tree_ ? tree_ : SceneTree::current();
  if (!parent_) {
    if (t) t->_mark_free(this);
    return;
  }
  std::unique_ptr<Node> self = parent_->remove_child(this);
  if (t && self) t->_queue_free(std::move(self));
}

void Node::call_deferred(std::function<void()> fn) {
  if (SceneTree* t = tree_ ? tree_ : SceneTree::current()) t->call_deferred(std::move(fn), this);
}

// The tree keeps the lists of nodes its passes call; these change who is on them.
void Node::set_process(bool on) {
  if (process_enabled_ == on) return;
  process_enabled_ = on;
  if (!process_default_) adjust_pass_counts(on ? 1 : -1, 0);
  invalidate_passes();
}

void Node::set_physics_process(bool on) {
  if (physics_process_enabled_ == on) return;
  physics_process_enabled_ = on;
  if (!physics_default_) adjust_pass_counts(0, on ? 1 : -1);
  invalidate_passes();
}

void Node::adjust_pass_counts(int process, int physics) {
  for (Node* n = this; n; n = n->parent_) {
    n->process_nodes_ = static_cast<std::uint32_t>(static_cast<int>(n->process_nodes_) + process);
    n->physics_nodes_ = static_cast<std::uint32_t>(static_cast<int>(n->physics_nodes_) + physics);
  }
}

void Node::invalidate_passes() {
  if (pass_by_child_) pass_cache_->whole = true;  // its own entries may change
  mark_passes_stale();
}

void Node::mark_passes_stale() {
  // Always up to the root: a rebuild leaves skipped subtrees stale under valid parents.
  for (Node* n = this; n; n = n->parent_) {
    n->pass_cache_valid_ = false;
    if (n->parent_ && n->parent_->pass_by_child_) n->parent_->note_changed_child(n);
  }
}

void Node::note_changed_child(Node* child) {
  if (child->pass_noted_) return;
  child->pass_noted_ = true;
  pass_cache_->changed.emplace_back(child, child->get_instance_id());
}

void Node::child_share_changed(Node* child) {
  if (pass_by_child_) note_changed_child(child);
  mark_passes_stale();
}

void Node::drop_child_share(Node* child) {
  child->pass_noted_ = false;  // a note of it left behind here is passed over (it has another parent or none)
  if (!pass_by_child_ || pass_cache_->whole) return;
  auto& shares = pass_cache_->shares;
  const auto at = std::lower_bound(shares.begin(), shares.end(), child->order_key_,
                                   [](const PassCache::Share& s, std::uint64_t key) { return s.key < key; });
  if (at != shares.end() && at->key == child->order_key_ && !at->gone) {
    at->gone = true;
    pass_cache_->dropped.push_back(child->order_key_);
  }
}

void Node::take_known_defaults() {
  if (defaults_checked_) return;
  defaults_checked_ = true;
  const DefaultCallbackClasses& known = default_callback_classes();
  const std::type_info* type = &typeid(*this);
  if (!process_default_ && known.process.count(type)) {
    process_default_ = true;
    if (process_enabled_) adjust_pass_counts(-1, 0);
  }
  if (!physics_default_ && known.physics.count(type)) {
    physics_default_ = true;
    if (physics_process_enabled_) adjust_pass_counts(0, -1);
  }
}

void Node::_process(double /*delta*/) {
  if (process_default_) return;
  process_default_ = true;
  default_callback_classes().process.insert(&typeid(*this));
  invalidate_passes();
  if (process_enabled_) adjust_pass_counts(-1, 0);
}

void Node::_physics_process(double /*delta*/) {
  if (physics_default_) return;
  physics_default_ = true;
  default_callback_classes().physics.insert(&typeid(*this));
  invalidate_passes();
  if (physics_process_enabled_) adjust_pass_counts(0, -1);
}

void Node::set_process_mode(ProcessMode mode) {
  if (process_mode_ == mode) return;
  process_mode_ = mode;
  invalidate_passes();
}

bool Node::can_process() const {
  if (!tree_) return false;
  ProcessMode mode = ProcessMode::Inherit;
  for (const Node* n = this; n; n = n->parent_) {
    if (n->queued_free_) return false;
    if (mode == ProcessMode::Inherit) mode = n->process_mode_;
  }
  if (mode == ProcessMode::Inherit) mode = ProcessMode::Pausable;
  if (mode == ProcessMode::Disabled) return false;
  if (tree_->is_paused()) return mode == ProcessMode::Always;
  return true;
}

void Node::propagate_enter_tree(SceneTree* tree) {
  tree_ = tree;
  for (StringName g : groups_) tree->groups_[g].push_back(this);
  _enter_tree();
  entered_tree_notice();
  tree_entered.emit();
  tree->_on_node_entered(this);
  // Children may be added or removed by the callbacks above; walk a snapshot of ids.
  for (size_t i = 0; i < children_.size(); ++i) {
    Node* c = children_[i].get();
    if (!c->tree_) c->propagate_enter_tree(tree);
  }
}

void Node::propagate_ready() {
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->propagate_ready();
  if (ready_pending_ && tree_) {
    ready_pending_ = false;
    _ready();
    ready_done_ = true;
    ready_signal.emit();
  }
}

void Node::propagate_exit_tree() {
  for (int i = static_cast<int>(children_.size()) - 1; i >= 0; --i) {
    if (i < static_cast<int>(children_.size()) && children_[i]->tree_) children_[i]->propagate_exit_tree();
  }
  SceneTree* tree = tree_;
  exiting_tree_notice();
  tree_exiting.emit();
  _exit_tree();
  if (tree) {
    for (StringName g : groups_) {
      auto& v = tree->groups_[g];
      v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    tree->_on_node_exiting(this);
  }
  tree_ = nullptr;
}

}  // namespace engine
