#pragma once
// Base of every engine object: a unique id that is never reused, weak handles
// that answer whether the object still exists, and metadata by interned key.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/string_name.hpp"
#include "engine/core/value.hpp"

namespace engine {

using ObjectId = std::uint64_t;
class Object;

namespace detail {
// Live objects by id. Weak handles ask it on every use, many times a step, so
// the look-up is inline. Ids are handed out in order and never reused, so the
// table is a list of pages indexed straight by id: objects made together share
// a page (a lookup touches what its neighbours just touched), and a page goes
// once every object on it has.
class ObjectRegistry {
 public:
  ObjectId next = 1;

  void insert(ObjectId id, Object* object);
  Object* find(ObjectId id) const {
    std::size_t p = static_cast<std::size_t>(id >> PAGE_BITS);
    if (p >= page_count_) return nullptr;
    const Page* page = pages_at_[p].get();
    return page ? page->slots[id & PAGE_MASK] : nullptr;
  }
  void erase(ObjectId id);

 private:
  static constexpr unsigned PAGE_BITS = 9;
  static constexpr ObjectId PAGE_MASK = (ObjectId{1} << PAGE_BITS) - 1;
  struct Page {
    Object* slots[std::size_t{1} << PAGE_BITS] = {};
    std::size_t live = 0;
  };
  std::vector<std::unique_ptr<Page>> pages_;
  // Where pages_ lies and how long it is, kept as they are read: the look-up
  // then compares with one number instead of working out the vector's length.
  const std::unique_ptr<Page>* pages_at_ = nullptr;
  std::size_t page_count_ = 0;
};

// Made before any code runs and never destroyed, so objects made or freed by
// other statics find it; and a look-up reads it in place, without first asking
// whether it was made yet.
union RegistryStorage {
  ObjectRegistry registry;
  constexpr RegistryStorage() : registry() {}
  ~RegistryStorage() {}
};
inline constinit RegistryStorage g_object_registry;
inline ObjectRegistry& object_registry() { return g_object_registry.registry; }
}  // namespace detail

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId get_instance_id() const { return id_; }
  // The live object with that id, or nullptr once it was destroyed.
  static Object* from_id(ObjectId id) { return detail::object_registry().find(id); }
  static bool exists(ObjectId id) { return from_id(id) != nullptr; }
  // This object as a node, or nullptr: what dynamic_cast<Node*> answers, without
  // its walk over the class names (ids of touching bodies and of nodes to free
  // are turned back into nodes every step).
  virtual class Node* as_node() { return nullptr; }
  static class Node* node_from_id(ObjectId id) {
    Object* o = from_id(id);
    return o ? o->as_node() : nullptr;
  }

  void set_meta(StringName key, Value value);
  const Value& get_meta(StringName key) const;  // nil when absent
  Value get_meta(StringName key, const Value& fallback) const;
  bool has_meta(StringName key) const;
  void remove_meta(StringName key);

 private:
  ObjectId id_;
  std::unique_ptr<std::unordered_map<StringName, Value>> meta_;
};

// Holds an object's id; get() answers nullptr once the object is gone.
template <typename T>
class Weak {
 public:
  Weak() = default;
  Weak(const T* obj)  // NOLINT: implicit on purpose
      : id_(obj ? obj->get_instance_id() : 0), ptr_(const_cast<T*>(obj)) {}
  // Ids are never reused, so a live id still names the very object it was made from.
  // An empty handle's id 0 is never handed out, so the look-up answers it too.
  T* get() const { return Object::exists(id_) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectId id() const { return id_; }
  void reset() {
    id_ = 0;
    ptr_ = nullptr;
  }
  bool operator==(const Weak& o) const { return id_ == o.id_; }

 private:
  ObjectId id_ = 0;
  T* ptr_ = nullptr;
};


}  // namespace engine
