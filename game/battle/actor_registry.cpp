#include "game/battle/actor_registry.hpp"

#include <algorithm>

#include "game/actor/actor_body.hpp"
#include "game/controllers/ability_controller.hpp"
#include "game/controllers/health_controller.hpp"

namespace game {

void ActorRegistry::register_actor(ActorBody* actor) {
  if (!actor || is_registered(actor)) return;
  Entry e;
  e.body = actor;
  if (auto* health = actor->controller<HealthController>()) {
    e.health_id = health->get_instance_id();
    e.died_connection = health->died.connect(
        [this](ActorBody* body) {
          if (body && !body->is_queued_for_deletion()) actor_died.emit(body);
        },
        this);
  }
  actors_.push_back(e);
}

void ActorRegistry::unregister_actor(ActorBody* actor) {
  if (!actor) return;
  for (auto it = actors_.begin(); it != actors_.end(); ++it) {
    if (it->body.id() != actor->get_instance_id()) continue;
    if (auto* health = dynamic_cast<HealthController*>(engine::Object::from_id(it->health_id)))
      health->died.disconnect(it->died_connection);
    actors_.erase(it);
    return;
  }
}

bool ActorRegistry::is_registered(const ActorBody* actor) const {
  if (!actor) return false;
  for (const auto& e : actors_)
    if (e.body.id() == actor->get_instance_id()) return true;
  return false;
}

void ActorRegistry::prune() {
  actors_.erase(std::remove_if(actors_.begin(), actors_.end(),
                               [](const Entry& e) {
                                 ActorBody* b = e.body.get();
                                 return !b || b->is_queued_for_deletion();
                               }),
                actors_.end());
}

std::vector<ActorBody*> ActorRegistry::get_actors() {
  prune();
  std::vector<ActorBody*> out;
  out.reserve(actors_.size());
  for (const auto& e : actors_) out.push_back(e.body.get());
  return out;
}

std::vector<ActorBody*> ActorRegistry::get_alive_actors() {
  prune();
  std::vector<ActorBody*> out;
  for (const auto& e : actors_) {
    ActorBody* b = e.body.get();
    if (b->is_alive()) out.push_back(b);
  }
  return out;
}

void CollisionRouter::register_actor(ActorBody* actor) {
  if (!actor || is_registered(actor)) return;
  engine::ObjectId id = actor->get_instance_id();
  Entry e;
  e.body = actor;
  // Bound to the fighter: the subscription dies with it.
  e.connection = actor->body_entered.connect([this, id](engine::Node* other) { route(id, other); }, actor);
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

void CollisionRouter::route(engine::ObjectId self_id, engine::Node* other_node) {
  auto* other = dynamic_cast<ActorBody*>(other_node);
  if (!other) return;
  auto* self = dynamic_cast<ActorBody*>(engine::Object::from_id(self_id));
  if (!self || !self->is_alive() || !other->is_alive()) return;
  engine::Weak<ActorBody> self_w(self), other_w(other);
  Vec2 point = (self->get_global_position() + other->get_global_position()) * 0.5f;
  if (auto* a = self->get_ability_controller()) a->notify_body_collided(other, point);
  self = self_w.get();
  other = other_w.get();
  if (!self || !other) return;
  if (auto* a = other->get_ability_controller()) a->notify_body_collided(self, point);
}

}  // namespace game
