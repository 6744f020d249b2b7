#pragma once
// Calls one hook on the enabled components of a list (abilities, statuses) in
// list order. The enabled ones are taken when the call starts: one added
// meanwhile waits for the next call, one removed meanwhile (freed or queued
// for freeing) is skipped, one merely switched off meanwhile still hears this
// call unless `skip_disabled`. Every fighter fans out several times a step, so
// the list is taken on the stack, uninitialised past what is written.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/core/object.hpp"

namespace game {

// The components of kind T under one of a fighter's containers (its direct
// child of that name), in child order. The container is looked up again only
// when the fighter's children change, its components only when the
// container's do: the controllers ask for them on every step.
template <typename T>
class ContainerKinds {
 public:
  // nullptr without a fighter or without that container. The usual case (no
  // change since the last call) is a few compares inline; the look-ups and the
  // casts sit out of line, so the common path saves no registers.
  template <typename Body>
  const std::vector<T*>* of(const Body* body, const engine::StringName& container) const {
    if (!body) return nullptr;
    if (body->get_instance_id() != body_id_ || body->children_version() != body_version_) [[unlikely]]
      refind(body, container);
    if (!root_) return nullptr;
    if (root_->children_version() != root_version_) [[unlikely]]
      recast();
    return list_;
  }

 private:
  template <typename Body>
  [[gnu::noinline]] void refind(const Body* body, const engine::StringName& container) const {
    root_ = body->child_container(container);
    body_id_ = body->get_instance_id();
    body_version_ = body->children_version();
    if (root_) recast();
  }
  // Another container under the same name, or its children changed.
  [[gnu::noinline]] void recast() const {
    list_ = &kinds_.of(*root_);
    root_version_ = root_->children_version();
  }

  mutable engine::Node* root_ = nullptr;
  mutable engine::ObjectId body_id_ = 0;
  mutable std::uint64_t body_version_ = 0;
  mutable std::uint64_t root_version_ = 0;
  mutable const std::vector<T*>* list_ = nullptr;
  engine::ChildrenOfKind<T> kinds_;
};

// Takes every enabled component of the list.
struct TakeEnabled {
  template <typename T>
  bool operator()(const T*) const { return true; }
};

template <typename T, typename Fn, typename Take>
[[gnu::noinline]] void fan_out_taken(const std::vector<T*>& kinds, Fn& fn, bool skip_disabled, Take take);

// `take` may leave out, when the call starts, components the hook is known to do nothing for.
// An empty list (most fighters carry no status) is answered inline, before the
// list is taken on the stack.
template <typename T, typename Fn, typename Take = TakeEnabled>
void fan_out_hook(const std::vector<T*>* kinds, Fn&& fn, bool skip_disabled = false, Take take = {}) {
  if (kinds && !kinds->empty()) fan_out_taken(*kinds, fn, skip_disabled, take);
}

template <typename T, typename Fn, typename Take>
void fan_out_taken(const std::vector<T*>& kinds_list, Fn& fn, bool skip_disabled, Take take) {
  const std::vector<T*>* kinds = &kinds_list;
  struct Taken {
    T* component;
    engine::ObjectId id;
  };
  constexpr std::size_t INLINE = 16;
  Taken inline_taken[INLINE];
  std::unique_ptr<Taken[]> more;
  Taken* taken = inline_taken;
  if (kinds->size() > INLINE) {
    more = std::make_unique_for_overwrite<Taken[]>(kinds->size());
    taken = more.get();
  }
  std::size_t count = 0;
  for (T* c : *kinds)
    if (c->enabled && take(c)) taken[count++] = Taken{c, c->get_instance_id()};
  for (std::size_t i = 0; i < count; ++i) {
    // Ids are never reused: a live id is still the very component taken. The
    // first was taken just now and no hook ran since: it is there.
    if (i > 0 && !engine::Object::exists(taken[i].id)) continue;
    T* c = taken[i].component;
    if (c->is_queued_for_deletion() || (skip_disabled && !c->enabled)) continue;
    fn(c);
  }
}

}  // namespace game
