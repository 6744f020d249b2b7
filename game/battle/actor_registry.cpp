#include "game/battle/actor_registry.hpp"

#include <algorithm>

#include "game/fighter/actor_body.hpp"
#include "game/fighter/health_controller.hpp"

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

}  // namespace game
