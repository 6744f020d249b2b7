/*
 * Flies a homing shot and turns its first contact into one damage request. setup() has to run
 * first: until then the physics step and the body signal both return at once. Each physics step
 * ages the shot, turns direction_ toward a still valid target, then tests the stretch flown in
 * that step for a near pass. A hit comes from that test or from body_entered, and both lead to
 * hit(), where hit_ lets one through. Target, owner and damage gate are weak references, looked up
 * again at each use because they may vanish in flight.
 */
#include "game/kits/kelvo/kelvo_laser_projectile.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/requests.hpp"

namespace game {

namespace {

constexpr float MIN_AIM_DISTANCE = 0.01f;
constexpr float MIN_SEGMENT_LENGTH = 0.01f;
// The picture points up: turned by the flight angle plus a quarter turn.
constexpr double IMAGE_ANGLE_OFFSET = engine::PI / 2.0;

std::unique_ptr<engine::Node> make_kelvo_laser_scene() {
  auto laser = std::make_unique<KelvoLaserProjectile>();
  laser->add_shape(engine::Shape2D::circle(static_cast<float>(KelvoLaserProjectile::SHAPE_RADIUS)));
  auto* sprite = laser->make_child<engine::Sprite2D>("Sprite");
  if (auto texture = engine::load_texture(KelvoLaserProjectile::IMAGE)) {
    sprite->set_texture(texture);
    // The scale is uniform and brings the picture's height to VISUAL_LENGTH: one 88 pixels high
    // gets 44 / 88 = 0.5. A height of zero keeps scale 1 instead of dividing by it.
    float s = texture->get_height() > 0 ? static_cast<float>(KelvoLaserProjectile::VISUAL_LENGTH /
                                                             texture->get_height())
                                        : 1.0f;
    sprite->set_scale(engine::Vec2(s, s));
  }
  return laser;
}

// Distance from `p` to the segment a-b (a segment too short to have a direction is its start point).
float distance_to_segment(engine::Vec2 p, engine::Vec2 a, engine::Vec2 b) {
  engine::Vec2 ab = b - a;
  float length_squared = ab.length_squared();
  if (length_squared < MIN_SEGMENT_LENGTH * MIN_SEGMENT_LENGTH) return p.distance_to(a);
  // t is how far along a-b the nearest point lies, clamped so that it stays between the ends. With
  // a = (0,0), b = (10,0), p = (15,0): 150 / 100 = 1.5 becomes 1, and the distance is 5.
  float t = std::clamp((p - a).dot(ab) / length_squared, 0.0f, 1.0f);
  return p.distance_to(a + ab * t);
}

}  // namespace

ARENA_REGISTER_SCENE(KelvoLaserProjectile::SCENE, make_kelvo_laser_scene);

KelvoLaserProjectile::KelvoLaserProjectile(engine::StringName name) : engine::Area2D(name) {
  set_collision_layer(COLLISION_LAYER);
  set_collision_mask(COLLISION_MASK);
  set_z_index(25);  // above the fighters
  body_entered.connect(this, &KelvoLaserProjectile::on_body_entered);
}

void KelvoLaserProjectile::setup(engine::Vec2 start_position, ActorBody* target, double p_damage, ActorBody* owner,
                                 DamageGate* combat) {
  set_global_position(start_position);
  target_ = target;
  damage_ = p_damage;
  owner_ = owner;
  combat_ = combat;
  set_up_ = true;
  // With no target, or one on top of the start point, direction_ keeps its earlier value, (1, 0)
  // on a new laser, so it is never a zero vector.
  if (target) {
    engine::Vec2 to_target = target->get_global_position() - start_position;
    if (to_target.length() > MIN_AIM_DISTANCE) direction_ = to_target.normalized();
  }
  face_direction();
}

// A dead or vanished owner makes this false for everyone, so the laser flies on without striking.
// Both is_living checks must come before the last line, which dereferences both pointers.
bool KelvoLaserProjectile::can_hit(const ActorBody* fighter) const {
  const ActorBody* owner = owner_.get();
  if (!is_living(owner)) return false;
  if (!is_living(fighter)) return false;
  return fighter != owner && fighter->team_id != owner->team_id;
}

ActorBody* KelvoLaserProjectile::current_target() const {
  ActorBody* target = target_.get();
  return can_hit(target) ? target : nullptr;
}

void KelvoLaserProjectile::_physics_process(double delta) {
  if (!set_up_ || hit_ || is_queued_for_deletion()) return;
  time_lived_ += delta;
  if (time_lived_ >= lifetime) {
    queue_free();
    return;
  }
  ActorBody* target = current_target();
  engine::Vec2 position = get_global_position();
  if (target) {
    engine::Vec2 to_target = target->get_global_position() - position;
    if (to_target.length() > MIN_AIM_DISTANCE) {
      // The signed angle from the flight direction to the target, between -pi and pi, so the turn
      // goes the shorter way round. At turn_speed 4 and a 1/60 s step the limit is about 0.067
      // rad, or 3.8 degrees.
      double wanted = std::atan2(static_cast<double>(direction_.cross(to_target.normalized())),
                                 static_cast<double>(direction_.dot(to_target.normalized())));
      double limit = std::max(turn_speed, 0.0) * delta;
      direction_ = direction_.rotated(static_cast<float>(std::clamp(wanted, -limit, limit))).normalized();
    }
  }
  engine::Vec2 end = position + direction_ * static_cast<float>(std::max(speed, 0.0) * delta);
  if (target) {
    engine::Vec2 target_position = target->get_global_position();
    // Tests the whole stretch flown this step, not just its end: at speed 1000 a 1/60 s step
    // covers about 16.7 px, and the target may lie beside the middle of it.
    if (distance_to_segment(target_position, position, end) <= hit_distance) {
      // Moved before hit(), which reports the laser's own position as the point of damage.
      set_global_position(target_position);
      hit(target);
      return;
    }
  }
  set_global_position(end);
  face_direction();
}

void KelvoLaserProjectile::on_body_entered(engine::Node* body) {
  if (!set_up_ || hit_) return;
  // A body that is no fighter gives null here, which can_hit turns away through is_living.
  auto* fighter = dynamic_cast<ActorBody*>(body);
  if (can_hit(fighter)) hit(fighter);
}

void KelvoLaserProjectile::hit(ActorBody* fighter) {
  if (hit_) return;
  // Set before anything else, because queue_free() is a deferred removal and another contact may
  // still arrive. Without a damage gate the laser still sounds and ends, but submits nothing.
  hit_ = true;
  ActorBody* owner = owner_.get();
  play_actor_sound(owner, this, hit_audio_key, AUDIO_PRIORITY, hit_audio_cooldown_key, HIT_AUDIO_COOLDOWN);
  if (DamageGate* combat = combat_.get())
    combat->submit_damage(DamageRequest::create(owner, fighter, damage_, get_global_position(), {damage_tag}));
  queue_free();
}

void KelvoLaserProjectile::face_direction() { set_rotation(direction_.angle() + IMAGE_ANGLE_OFFSET); }

}  // namespace game
