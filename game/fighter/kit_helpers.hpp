#pragma once
// Small services every kit uses: the nearest enemy, a sibling ability of the
// same fighter by node name, and a sound played through a fighter's audio
// (with the battle around a fighter, battle_view.hpp).
#include <cstdint>

#include "engine/core/string_name.hpp"
#include "engine/physics/physics_body.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/ability_controller.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/requests.hpp"

namespace engine {
class AudioPlayer;
class Label2D;
}

namespace game {

class FighterRoster;

// The nearest living enemy of `self`: the registry's living fighters in
// registration order, skipping `self` and its team-mates; a later fighter wins
// only when strictly nearer (squared distance), so ties go to the earlier one.
// No range limit. nullptr when there is none (or no self or registry).
ActorBody* find_nearest_enemy(const ActorBody* self, FighterRoster* registry);
// The same rule measured from `origin` in place of self's position (a summoned
// helper looking for its summoner's enemies).
ActorBody* find_nearest_enemy(const ActorBody* self, engine::Vec2 origin, FighterRoster* registry);
// The same search, also telling where the one found stands: the very value its
// get_global_position() gives now, read from the search's own record (left as
// it was when there is none).
ActorBody* find_nearest_enemy(const ActorBody* self, engine::Vec2 origin, FighterRoster* registry,
                              engine::Vec2& found_at);

// Another ability of the fighter `self` belongs to, looked up by node name on
// every call (abilities may be added or removed during a battle); nullptr when
// the fighter has none of that name and kind.
template <typename T>
T* find_sibling_ability(const ActorComponent& self, engine::StringName node_name) {
  ActorBody* body = self.get_body();
  AbilityController* abilities = body ? body->get_ability_controller() : nullptr;
  if (!abilities && body) self.warn_misuse_once("find_sibling_ability", "the fighter has no AbilityController");
  return abilities ? abilities->get_ability_as<T>(node_name) : nullptr;
}

// Plays `key` through `actor`'s AudioController, so the actor's library, volume
// settings and cooldown slots apply. nullptr when the key is empty, there is no
// actor or controller, or the controller refuses.
engine::AudioPlayer* play_actor_sound(ActorBody* actor, const engine::Node* source, engine::StringName key,
                                      int priority, engine::StringName cooldown_key, double cooldown,
                                      double volume_db = 0.0);

// How a kit's thrown rigid body moves: no gravity, no friction, `bounce` on
// every touch, on `layer` seeing `mask`, up to 8 contacts reported, drawn
// above the fighters.
struct ThrownBodyMotion {
  double mass = 1.0;
  float bounce = 1.0f;
  std::uint32_t layer = 0;
  std::uint32_t mask = 0;
  bool lock_rotation = true;
  bool contact_monitor = true;
};
void setup_thrown_body(engine::RigidBody2D& body, const ThrownBodyMotion& motion);

// Shows a popup through `actor`'s VfxController; the popup's label, or nullptr without one.
engine::Label2D* show_actor_popup(ActorBody* actor, const VfxRequestPtr& request);

}  // namespace game
