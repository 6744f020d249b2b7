#include "game/fighter/kit_helpers.hpp"

#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/audio_controller.hpp"
#include "game/fighter/vfx_controller.hpp"

namespace game {

ActorBody* find_nearest_enemy(const ActorBody* self, FighterRoster* registry) {
  return self ? find_nearest_enemy(self, self->get_global_position(), registry) : nullptr;
}

ActorBody* find_nearest_enemy(const ActorBody* self, engine::Vec2 from, FighterRoster* registry) {
  if (!self || !registry) return nullptr;
  ActorBody* best = nullptr;
  float best_distance = 0.0f;
  for (ActorBody* actor : registry->alive_actors_view()) {
    if (!actor || actor == self || actor->team_id == self->team_id) continue;
    float d = from.distance_squared_to(actor->get_global_position());
    if (!best || d < best_distance) {
      best = actor;
      best_distance = d;
    }
  }
  return best;
}

engine::AudioPlayer* play_actor_sound(ActorBody* actor, const engine::Node* source, engine::StringName key,
                                      int priority, engine::StringName cooldown_key, double cooldown,
                                      double volume_db) {
  if (key.empty() || !actor) return nullptr;
  auto* audio = actor->controller<AudioController>();
  if (!audio) return nullptr;
  return audio->submit_request(AudioRequest::from_key(source, key, priority, cooldown_key, cooldown, volume_db));
}

engine::Label2D* show_actor_popup(ActorBody* actor, const VfxRequestPtr& request) {
  auto* vfx = actor ? actor->controller<VfxController>() : nullptr;
  return vfx ? vfx->submit_request(request) : nullptr;
}

void setup_thrown_body(engine::RigidBody2D& body, const ThrownBodyMotion& motion) {
  body.set_mass(motion.mass);
  body.set_bounce(motion.bounce);
  body.set_friction(0.0f);
  body.set_gravity_scale(0.0);
  if (motion.lock_rotation) body.set_lock_rotation(true);
  body.set_collision_layer(motion.layer);
  body.set_collision_mask(motion.mask);
  if (motion.contact_monitor) body.set_contact_monitor(true);
  body.set_max_contacts_reported(8);
  body.set_z_index(20);
}

}  // namespace game
