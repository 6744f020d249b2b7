#include "engine/core/object.hpp"

namespace engine {

namespace {
struct Registry {
  std::unordered_map<ObjectId, Object*> live;
  ObjectId next = 1;
};
Registry& registry() {
  static Registry* r = new Registry();  // outlives every static object
  return *r;
}
}  // namespace

Object::Object() : id_(registry().next++) { registry().live.emplace(id_, this); }

Object::~Object() { registry().live.erase(id_); }

Object* Object::from_id(ObjectId id) {
  auto& live = registry().live;
  auto it = live.find(id);
  return it == live.end() ? nullptr : it->second;
}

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
