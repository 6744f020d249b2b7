#pragma once
// find_sibling_ability's answer for an ability that asks it every tick. The
// node that answers to the name beside the asking ability is looked up each
// time (one map look-up); the casts run again only when another node, or none,
// answers. Ids are never reused, so the same id is the same node and the same
// answer.
#include "engine/core/node.hpp"
#include "engine/core/object.hpp"
#include "engine/core/string_name.hpp"
#include "game/fighter/kit_helpers.hpp"

namespace game {

template <typename T>
class KeptSibling {
 public:
  KeptSibling() : name_(T::NODE_NAME) {}

  T* of(const ActorComponent& self) const {
    const engine::Node* root = self.get_parent();
    const engine::Node* named = root ? root->get_child_by_name(name_) : nullptr;
    if (named && named->get_instance_id() == id_) return found_;
    found_ = find_sibling_ability<T>(self, name_);
    // Kept only when the ability found is that very node beside this one.
    const engine::Node* found_node = found_;
    id_ = found_ && found_node == named ? named->get_instance_id() : 0;
    return found_;
  }

 private:
  engine::StringName name_;
  mutable engine::ObjectId id_ = 0;
  mutable T* found_ = nullptr;
};

}  // namespace game
