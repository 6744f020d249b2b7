/*
 * Moves a bullet by casting rays along its path, passing through fighters and bouncing off
 * whatever else it meets. Each physics step checks the owner, the lifetime and the per-fighter
 * cooldowns before move_by spends the step's distance. Fighters on the way go to try_hit_actor,
 * which submits the damage and emits enemy_hit. setup must run before the first step, because a
 * bullet without a living owner expires at once.
 */
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/kits/agent/agent_bullet_projectile.hpp"

#include <algorithm>

#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/requests.hpp"

namespace game {

namespace {

std::unique_ptr<engine::Node> make_agent_bullet_scene() {
  auto bullet = std::make_unique<AgentBulletProjectile>();
  // The sprite is attached while the bullet is still outside the tree, so _enter_tree finds it and
  // can scale it.
  auto* sprite = bullet->make_child<engine::Sprite2D>("Sprite");
  sprite->set_texture(engine::load_texture(AgentBulletProjectile::IMAGE));
  return bullet;
}

constexpr float MIN_DIRECTION_SQUARED = 0.0001f;

}  // namespace

ARENA_REGISTER_SCENE(AgentBulletProjectile::SCENE, make_agent_bullet_scene);

ActorBody* AgentBulletProjectile::get_owner_actor() const { return owner_actor_.get(); }

AgentBulletProjectile::AgentBulletProjectile(engine::StringName name) : engine::Node2D(name) {
  set_z_index(30);  // above the fighters
}

void AgentBulletProjectile::_enter_tree() {
  auto* sprite = find_child_of_type<engine::Sprite2D>(false);
  if (!sprite || !sprite->get_texture()) return;
  int width = sprite->get_texture()->get_width();
  // Guards the division below. The scale makes any texture visual_width wide and keeps its
  // proportions.
  if (width <= 0) return;
  float s = static_cast<float>(visual_width / width);
  sprite->set_scale(engine::Vec2(s, s));
}

void AgentBulletProjectile::setup(engine::Vec2 start_pos, engine::Vec2 p_direction, ActorBody* p_owner_actor,
                                  DamageGate* p_combat, double p_damage) {
  set_global_position(start_pos);
  direction = p_direction.length_squared() <= MIN_DIRECTION_SQUARED ? engine::Vec2(1.0f, 0.0f)
                                                                    : p_direction.normalized();
  owner_actor_ = p_owner_actor;
  combat_ = p_combat;
  damage = p_damage;
  set_rotation(direction.angle());
}

bool AgentBulletProjectile::has_hit_cooldown(const engine::Object* fighter) const {
  return fighter && hit_cooldowns_.count(fighter->get_instance_id()) > 0;
}

void AgentBulletProjectile::_physics_process(double delta) {
  // expire() queues the removal, so a step may still arrive before the node is gone.
  if (expired_) return;
  ActorBody* owner = owner_actor_.get();
  if (!is_living(owner)) {
    expire();
    return;
  }
  // Tested before moving, so the bullet neither travels nor hits anything on the step in which its
  // time runs out.
  lifetime_elapsed_ += delta;
  if (lifetime_elapsed_ >= lifetime) {
    expire();
    return;
  }
  // Cooldowns run down before the move, so a fighter whose wait ends in this step can be struck
  // again in it. erase returns the next entry, which keeps the loop valid.
  for (auto it = hit_cooldowns_.begin(); it != hit_cooldowns_.end();) {
    it->second -= delta;
    it = it->second <= 0.0 ? hit_cooldowns_.erase(it) : std::next(it);
  }
  move_by(speed * delta);
  // Set after the move because a bounce changes the direction.
  set_rotation(direction.angle());
}

void AgentBulletProjectile::move_by(double distance) {
  if (distance <= 0.0) return;
  engine::PhysicsWorld* world = get_tree() ? engine::find_physics_world(*get_tree()) : nullptr;
  if (!world) {
    set_global_position(get_global_position() + direction * static_cast<float>(distance));
    return;
  }
  float remaining = static_cast<float>(distance);
  engine::Vec2 p = get_global_position();
  std::vector<const engine::Node*>& exclude = exclude_;
  // The list is rebuilt each step. A fighter passed in this step can be met again in the next
  // while the bullet is still inside it, and then hit_cooldowns_ is what prevents a second hit.
  exclude.clear();
  // The owner is left out because the bullet can start inside or next to its body.
  if (ActorBody* owner = owner_actor_.get()) exclude.push_back(owner);

  // At least one ray is cast, so a setting of 0 or less cannot freeze the bullet.
  int budget = std::max(max_query_steps_per_frame, 1);
  for (int i = 0; i < budget && remaining > 0.0f; ++i) {
    engine::Vec2 end = p + direction * remaining;
    engine::RayHit hit = world->intersect_ray(p, end, exclude);
    if (!hit) {
      p = end;
      break;
    }
    remaining = std::max(remaining - p.distance_to(hit.point), 0.0f);
    if (auto* actor = dynamic_cast<ActorBody*>(hit.body)) {
      // Through every fighter, hurting only the enemies.
      try_hit_actor(actor, hit.point);
      exclude.push_back(actor);
      // Steps up to one unit past the contact. With 10 units to go and a fighter met after 4, 6
      // remain; the nudge takes 1, so the next ray starts 5 units along with 5 left.
      float nudge = std::min(1.0f, remaining);
      p = hit.point + direction * nudge;
      remaining -= nudge;
      continue;
    }
    // Without a usable normal there is nothing to reflect from, so the bullet finishes its ray in
    // a straight line.
    if (hit.normal.length_squared() <= MIN_DIRECTION_SQUARED) {
      p = end;
      break;
    }
    engine::Vec2 n = hit.normal.normalized();
    // Mirrors the part of the direction along the normal: (0.6, 0.8) meeting a floor with normal
    // (0, -1) has a dot product of -0.8 and becomes (0.6, -0.8).
    direction = (direction - n * (2.0f * direction.dot(n))).normalized();
    if (!bounce_audio_key.empty() && engine::rng().randf() <= bounce_sfx_chance)
      play_sound(bounce_audio_key, "agent_bullet_bounce", BOUNCE_AUDIO_COOLDOWN, sfx_volume_db + bounce_volume_db);
    // Moves off the surface along the new direction, so the next ray does not start on the point
    // just hit.
    float nudge = std::min(1.0f, remaining);
    p = hit.point + direction * nudge;
    remaining -= nudge;
  }
  // Travel left over when the query budget ran out is dropped for this step.
  set_global_position(p);
}

void AgentBulletProjectile::try_hit_actor(ActorBody* actor, engine::Vec2 hit_point) {
  ActorBody* owner = owner_actor_.get();
  if (!owner || !actor || actor == owner || actor->team_id == owner->team_id) return;
  if (!owner->is_alive() || !actor->is_alive() || has_hit_cooldown(actor)) return;
  // The hit may free the fighter: keep what is needed first.
  engine::Weak<ActorBody> target(actor);
  // Recorded before the damage goes in, while the actor is certain to exist.
  hit_cooldowns_[actor->get_instance_id()] = hit_cooldown;
  if (!hit_audio_keys.empty()) {
    engine::StringName key = hit_audio_keys[engine::rng().index(hit_audio_keys.size())];
    play_sound(key, "agent_bullet_hit", HIT_AUDIO_COOLDOWN, sfx_volume_db);
  }
  if (DamageGate* combat = combat_.get())
    combat->submit_damage(DamageRequest::create(owner, actor, damage, hit_point, {damage_tag}));
  // Listeners receive a live pointer or no call: a fighter already freed by the damage emits
  // nothing.
  if (ActorBody* still = target.get()) enemy_hit.emit(still);
}

void AgentBulletProjectile::play_sound(engine::StringName key, engine::StringName cooldown_key, double cooldown,
                                       double volume_db) {
  play_actor_sound(owner_actor_.get(), this, key, AUDIO_PRIORITY, cooldown_key, cooldown, volume_db);
}

void AgentBulletProjectile::expire() {
  if (expired_) return;
  // Set before the signal, so a listener that leads back here returns at once. The signal goes out
  // ahead of queue_free, while the bullet still exists.
  expired_ = true;
  expired.emit();
  queue_free();
}

}  // namespace game
