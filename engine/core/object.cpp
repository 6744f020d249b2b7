/*
 * Gives each object its id, keeps the paged table that turns ids back into pointers, and holds
 * metadata in a map made on first write. The constructor enters the object and the destructor
 * takes it out, after which weak handles answer null. Id 1000, for example, lies on page 1 in slot
 * 488.
 */
#include "engine/core/object.hpp"

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

namespace detail {

void ObjectRegistry::insert(ObjectId id, Object* object) {
  std::size_t p = static_cast<std::size_t>(id >> PAGE_BITS);
  if (p >= pages_.size()) {
    pages_.resize(p + 1);
    // Resizing may move the array, so the copies that find() reads are refreshed at once.
    pages_at_ = pages_.data();
    page_count_ = pages_.size();
  }
  if (!pages_[p]) pages_[p] = std::make_unique<Page>();
  Page& page = *pages_[p];
  page.slots[id & PAGE_MASK] = object;
  ++page.live;
}

void ObjectRegistry::erase(ObjectId id) {
  std::size_t p = static_cast<std::size_t>(id >> PAGE_BITS);
  if (p >= pages_.size() || !pages_[p]) return;
  Page& page = *pages_[p];
  Object*& slot = page.slots[id & PAGE_MASK];
  if (!slot) return;
  slot = nullptr;
  // A page no later id can land on goes with its last object.
  if (--page.live == 0 && (static_cast<ObjectId>(p + 1) << PAGE_BITS) <= next) pages_[p].reset();
}

}  // namespace detail

namespace {
detail::ObjectRegistry& registry() { return detail::object_registry(); }
}  // namespace

Object::Object() : id_(registry().next++) { registry().insert(id_, this); }

// Runs after the derived destructors, so the id still resolves while they run.
Object::~Object() { registry().erase(id_); }


void Object::set_meta(StringName key, Value value) {
  if (!meta_) meta_ = std::make_unique<std::unordered_map<StringName, Value>>();
  (*meta_)[key] = std::move(value);
}

const Value& Object::get_meta(StringName key) const {
  // Never destroyed, so the returned reference stays valid during static destruction too.
  static const Value* nil = new Value();
  if (!meta_) return *nil;
  auto it = meta_->find(key);
  return it == meta_->end() ? *nil : it->second;
}

Value Object::get_meta(StringName key, const Value& fallback) const {
  if (!meta_) return fallback;
  auto it = meta_->find(key);
  return it == meta_->end() ? fallback : it->second;
}

bool Object::has_meta(StringName key) const { return meta_ && meta_->count(key) > 0; }

void Object::remove_meta(StringName key) {
  if (meta_) meta_->erase(key);
}

}  // namespace engine
