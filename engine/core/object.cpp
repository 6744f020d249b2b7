#include "engine/core/object.hpp"

#include <cstddef>
#include <vector>

namespace engine {

namespace {
// Live objects by id. Weak handles ask it on every use, many times a step, so
// it is an open-addressing table (ids hashed by a multiply, linear probing,
// deletion by shifting back) instead of a node-based map.
class Registry {
 public:
  ObjectId next = 1;

  void insert(ObjectId id, Object* object) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    size_t i = home(id);
    while (slots_[i].id != 0) i = (i + 1) & mask();
    slots_[i] = {id, object};
    ++count_;
  }
  Object* find(ObjectId id) const {
    if (slots_.empty() || id == 0) return nullptr;
    for (size_t i = home(id);; i = (i + 1) & mask()) {
      if (slots_[i].id == id) return slots_[i].object;
      if (slots_[i].id == 0) return nullptr;
    }
  }
  void erase(ObjectId id) {
    if (slots_.empty()) return;
    size_t i = home(id);
    while (slots_[i].id != id) {
      if (slots_[i].id == 0) return;
      i = (i + 1) & mask();
    }
    // Later entries of the run move back so no probe meets a hole before its entry.
    for (size_t j = (i + 1) & mask(); slots_[j].id != 0; j = (j + 1) & mask()) {
      size_t h = home(slots_[j].id);
      bool stays = (i <= j) ? (i < h && h <= j) : (i < h || h <= j);
      if (stays) continue;
      slots_[i] = slots_[j];
      i = j;
    }
    slots_[i] = {};
    --count_;
  }

 private:
  struct Slot {
    ObjectId id = 0;
    Object* object = nullptr;
  };
  size_t mask() const { return slots_.size() - 1; }
  size_t home(ObjectId id) const { return static_cast<size_t>((id * 0x9E3779B97F4A7C15ull) >> shift_); }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    size_t size = old.empty() ? 1024 : old.size() * 2;
    slots_.assign(size, Slot{});
    shift_ = 64;
    for (size_t s = size; s > 1; s >>= 1) --shift_;
    count_ = 0;
    for (const Slot& slot : old)
      if (slot.id != 0) insert(slot.id, slot.object);
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
  int shift_ = 64;
};
Registry& registry() {
  static Registry* r = new Registry();  // outlives every static object
  return *r;
}
}  // namespace

Object::Object() : id_(registry().next++) { registry().insert(id_, this); }

Object::~Object() { registry().erase(id_); }

Object* Object::from_id(ObjectId id) { return registry().find(id); }

void Object::set_meta(StringName key, Value value) {
  if (!meta_) meta_ = std::make_unique<std::unordered_map<StringName, Value>>();
  (*meta_)[key] = std::move(value);
}

const Value& Object::get_meta(StringName key) const {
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

Object& process_object() {
  static Object* obj = new Object();
  return *obj;
}

}  // namespace engine
