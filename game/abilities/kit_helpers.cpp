/*
 * Shared lookups for ability code: the nearest living opponent, and requests handed to an actor's
 * audio and effect controllers. Each function accepts null pointers and quietly does nothing when
 * a needed controller is absent.
 */
#include "game/abilities/kit_helpers.hpp"

#include "game/battle/actor_registry.hpp"
#include "game/controllers/audio_controller.hpp"
#if __has_include("game/controllers/vfx_controller.hpp")
#include "game/controllers/vfx_controller.hpp"
// Set only when the header is found at compile time; otherwise show_actor_popup compiles to an
// empty body.
#define ARENA_HAS_VFX 1
#endif

namespace game {

ActorBody* find_nearest_enemy(const ActorBody* self, ActorRegistry* registry) {
  if (!self || !registry) return nullptr;
  const engine::Vec2 from = self->get_global_position();
  ActorBody* best = nullptr;
  float best_distance = 0.0f;
  for (ActorBody* actor : registry->get_alive_actors()) {
    if (!actor || actor == self || actor->team_id == self->team_id) continue;
    float d = from.distance_squared_to(actor->get_global_position());
    // Squared distances order the same as real ones, without a square root: 3 across and 4 down
    // gives 25, not 5. On a tie the earlier actor in the registry's list stays.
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
  auto* audio = actor->controller<AudioController>("AudioController");
  if (!audio) return nullptr;
  return audio->submit_request(AudioRequest::from_key(source, key, priority, cooldown_key, cooldown, volume_db));
}

void show_actor_popup(ActorBody* actor, const VfxRequestPtr& request) {
#ifdef ARENA_HAS_VFX
  if (!actor || !request) return;
  if (auto* vfx = actor->controller<VfxController>("VfxController")) vfx->submit_request(request);
#else
  (void)actor;
  (void)request;
#endif
}

}  // namespace game
