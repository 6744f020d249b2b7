#include "game/battle/collision_router.hpp"

#include "game/fighter/ability_controller.hpp"
#include "game/fighter/actor_body.hpp"

namespace game {

void CollisionRouter::register_actor(ActorBody* actor) {
  if (!actor || is_registered(actor)) return;
  engine::ObjectId id = actor->get_instance_id();
  Entry e;
  e.body = actor;
  // Bound to the fighter: the subscription dies with it.
  e.connection =
      actor->body_entered.connect([this, self = e.body](engine::Node* other) { route(self, other); }, actor);
  registered_[id] = e;
}

void CollisionRouter::unregister_actor(ActorBody* actor) {
  if (!actor) return;
  auto it = registered_.find(actor->get_instance_id());
  if (it == registered_.end()) return;
  if (ActorBody* b = it->second.body.get()) b->body_entered.disconnect(it->second.connection);
  registered_.erase(it);
}

bool CollisionRouter::is_registered(const ActorBody* actor) const {
  return actor && registered_.count(actor->get_instance_id()) > 0;
}

void CollisionRouter::route(const engine::Weak<ActorBody>& self_weak, engine::Node* other_node) {
  // The fighter itself first: it is known without a cast, and a dead one hears nothing.
  ActorBody* self = self_weak.get();
  if (!self || !self->is_alive()) return;
  // A fighter is a rigid body: walls and other kinds are turned away before any cast.
  const engine::CollisionObject2D* object = other_node ? other_node->as_collision_object() : nullptr;
  if (object && object->get_kind() != engine::CollisionObject2D::Kind::Rigid) return;
  // Most touches are between registered fighters, known by id; ids are never reused, so the entry is that node.
  ActorBody* other = nullptr;
  if (!other_node) return;
  if (auto known = registered_.find(other_node->get_instance_id()); known != registered_.end())
    other = known->second.body.get();
  else
    other = dynamic_cast<ActorBody*>(other_node);
  if (!other || !other->is_alive()) return;
  engine::Weak<ActorBody> self_w(self), other_w(other);
  Vec2 point = (self->get_global_position() + other->get_global_position()) * 0.5f;
  if (auto* a = self->get_ability_controller()) a->notify_body_collided(other, point);
  self = self_w.get();
  other = other_w.get();
  if (!self || !other) return;
  if (auto* a = other->get_ability_controller()) a->notify_body_collided(self, point);
}

}  // namespace game
