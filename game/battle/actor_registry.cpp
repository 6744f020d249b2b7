/*
 * Holds fighters weakly in registration order and derives two cached lists from them, the present
 * and the living. Registering and unregistering change the entries and mark the lists stale; the
 * getters go through refresh(), which compares shared removal and life counters with the values it
 * last saw and rebuilds when they no longer vouch for the lists. Deaths are relayed from each
 * fighter's health controller to actor_died.
 */
#include "game/battle/actor_registry.hpp"

#include <algorithm>

#include "game/fighter/actor_body.hpp"
#include "game/fighter/health_controller.hpp"

namespace game {

void ActorRegistry::register_actor(ActorBody* actor) {
  if (!actor || is_registered(actor)) return;
  Entry e;
  e.body = actor;
  // A body without a health controller is still listed, but no death of it is relayed and its
  // health_id stays 0.
  if (auto* health = actor->controller<HealthController>()) {
    e.health_id = health->get_instance_id();
    e.died_connection = health->died.connect(
        [this](ActorBody* body) {
          if (body && !body->is_queued_for_deletion()) actor_died.emit(body);
        },
        this);
  }
  actors_.push_back(e);
  fresh_ = false;
}

void ActorRegistry::unregister_actor(ActorBody* actor) {
  if (!actor) return;
  for (auto it = actors_.begin(); it != actors_.end(); ++it) {
    if (it->body.id() != actor->get_instance_id()) continue;
    if (auto* health = dynamic_cast<HealthController*>(engine::Object::from_id(it->health_id)))
      health->died.disconnect(it->died_connection);
    actors_.erase(it);
    fresh_ = false;
    return;
  }
}

bool ActorRegistry::is_registered(const ActorBody* actor) const {
  if (!actor) return false;
  for (const auto& e : actors_)
    if (e.body.id() == actor->get_instance_id()) return true;
  return false;
}

void ActorRegistry::refresh() {
  if (fresh_ && seen_life_ == HealthController::life_epoch()) {
    if (seen_removals_ == engine::Node::removal_epoch()) return;
    // Something somewhere was removed or freed (a spark, a sound): the lists hold unless it was one of ours.
    bool lost = false;
    for (const auto& e : actors_) {
      ActorBody* b = e.body.get();
      if (!b || b->is_queued_for_deletion()) {
        lost = true;
        break;
      }
    }
    if (!lost) {
      // Remembering the counter lets the next call return at the first comparison until something
      // else is removed.
      seen_removals_ = engine::Node::removal_epoch();
      return;
    }
  }
  actors_.erase(std::remove_if(actors_.begin(), actors_.end(),
                               [](const Entry& e) {
                                 ActorBody* b = e.body.get();
                                 return !b || b->is_queued_for_deletion();
                               }),
                actors_.end());
  present_.clear();
  // The swap must come before the clear: it keeps the previous living list for the version check
  // below.
  alive_before_.swap(alive_);
  alive_.clear();
  for (const auto& e : actors_) {
    ActorBody* b = e.body.get();
    present_.push_back(b);
    if (b->is_alive()) alive_.push_back(b);
  }
  // Numbers shared by every roster, so none is taken twice (a roster made where a freed one stood included).
  static std::uint64_t last_version = 0;
  // Version 0 means none was issued yet, so the first rebuild takes a number even with nobody
  // alive. Later, going from {A, B} to {A} moves it, while dropping an already dead body does not.
  if (alive_version_ == 0 || alive_ != alive_before_) alive_version_ = ++last_version;
  fresh_ = true;
  seen_removals_ = engine::Node::removal_epoch();
  seen_life_ = HealthController::life_epoch();
}

std::vector<ActorBody*> ActorRegistry::get_actors() {
  refresh();
  return present_;
}

std::vector<ActorBody*> ActorRegistry::get_alive_actors() {
  refresh();
  return alive_;
}

// The reference shows the member that later refreshes rewrite, so a caller that may kill or
// register fighters while iterating needs the copy from get_alive_actors().
const std::vector<ActorBody*>& ActorRegistry::alive_actors_view() {
  refresh();
  return alive_;
}

}  // namespace game
