/*
 * Steers a body through movement requests and turns its collisions into damage and a shove. Each
 * tick reads the body's real velocity back into heading_, raises current_speed_ and submits the
 * two as a keep-speed request, so a bounce becomes the new course. The collision callback shares
 * that state: current_speed_ feeds the ram damage, and ram_cooldowns_ is filled by the callback
 * and run down by the tick.
 */
#include "game/kits/kravo/kravo_truck_ability.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/fighter/status_controller.hpp"
#include "game/kits/kravo/kravo_keys.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/kravo_truck_ability", KravoTruckAbility);

namespace {
// Below any animation a kit could ask for, so the facing never cuts one short.
constexpr int FACING_PRIORITY = -1;
}  // namespace

void KravoTruckAbility::on_battle_started() {
  current_speed_ = initial_speed;
  heading_ = Vec2(1.0f, 0.0f).rotated(static_cast<float>(engine::rng().randf_range(0.0, engine::TAU)));
  stuck_timer_ = 0.0;
  play_actor_sound(get_body(), this, kravo_keys::HORN, 0, StringName(), 0.0, horn_volume_db);
  // The first tick sends the keep-speed request: one sent from here, outside the physics step, would be dropped.
}

void KravoTruckAbility::on_physics_tick(double delta) {
  BattleState* battle = get_battle();
  ActorBody* body = get_body();
  if (!body || !battle || !battle->is_actor_motion_active()) return;

  // The cooldowns run down only while motion is active, since the guard above returns first.
  // erase() hands back the next valid iterator, so the loop must not advance again after it.
  for (auto it = ram_cooldowns_.begin(); it != ram_cooldowns_.end();) {
    it->second -= delta;
    it = it->second <= 0.0 ? ram_cooldowns_.erase(it) : std::next(it);
  }

  Vec2 velocity = body->get_linear_velocity();
  if (velocity.length_squared() > MOVING_SPEED_SQUARED) {
    heading_ = velocity.normalized();
    stuck_timer_ = 0.0;
  } else {
    // Any tick above the moving speed clears this timer, so the slow time must be unbroken. At
    // 1/60 s steps the truck is freed on the eighth slow tick.
    stuck_timer_ += delta;
    if (stuck_timer_ >= STUCK_TIME) {
      stuck_timer_ = 0.0;
      unstick();
    }
  }

  // From 80 to 650 at 25 per second takes 22.8 seconds. The speed grows even while the truck is
  // stuck.
  if (current_speed_ < max_speed) current_speed_ = std::min(max_speed, current_speed_ + accel_rate * delta);
  send_keep_speed();
  face_heading();
}

void KravoTruckAbility::send_keep_speed() {
  ActorBody* body = get_body();
  auto* movement = body ? body->controller<MovementController>() : nullptr;
  if (!movement) return;
  movement->submit_request(
      MovementRequest::keep_speed(this, current_speed_, heading_, MOVEMENT_PRIORITY, kravo_keys::MOVEMENT_TAG));
}

void KravoTruckAbility::unstick() {
  ActorBody* body = get_body();
  if (!body) return;
  Vec2 centre = get_playable_arena_rect().get_center();
  Vec2 pos = body->get_global_position();
  Vec2 to_centre = centre - pos;
  Vec2 dir = to_centre.length_squared() > 0.0f ? to_centre.normalized() : Vec2(1.0f, 0.0f);
  // Points within 45 degrees either side of the arena's centre; the random part keeps a truck from
  // retrying one blocked line. A truck exactly at the centre starts from (1, 0), as a zero vector
  // has no direction. The tick's keep-speed request then carries this new heading_ too.
  heading_ = dir.rotated(static_cast<float>(engine::rng().randf_range(-engine::PI / 4.0, engine::PI / 4.0)));
  body->move_now(pos + heading_ * static_cast<float>(UNSTICK_STEP));
  body->set_linear_velocity(heading_ * static_cast<float>(std::max(current_speed_, initial_speed)));
  if (auto* movement = body->controller<MovementController>()) {
    movement->submit_request(MovementRequest::set_velocity(this, heading_ * static_cast<float>(current_speed_),
                                                           MOVEMENT_PRIORITY, kravo_keys::MOVEMENT_TAG));
  }
}

void KravoTruckAbility::face_heading() {
  // On a nearly vertical course the last facing stays, so the picture does not flip back and
  // forth.
  if (std::abs(heading_.x) <= 0.01f) return;
  auto* animation = context ? context->controller<AnimationController>() : nullptr;
  if (!animation) return;
  const ActorDefinition* definition = get_definition();
  StringName idle = definition ? definition->default_animation : StringName("idle");
  // Drawn facing left: mirrored while it heads right.
  animation->submit_request(AnimationRequest::play(this, idle, FACING_PRIORITY, 0.0, heading_.x > 0.0f));
}

double KravoTruckAbility::ram_damage(double ram_speed) const {
  // Grows faster than the speed itself: 0 gives 15, 100 gives 15 + 16 = 31, and 650 gives about
  // 181 with the default values. The clamp matters because pow() of a negative base with exponent
  // 1.25 is not a number.
  return base_damage + speed_damage_factor * std::pow(std::max(0.0, ram_speed) / 100.0, 1.25);
}

bool KravoTruckAbility::is_on_ram_cooldown(const ActorBody* other) const {
  // An entry's presence is the whole test, as the tick erases it once its time is up. Keying by
  // instance id avoids holding a pointer to a fighter that may be gone.
  return other && ram_cooldowns_.count(other->get_instance_id()) > 0;
}

void KravoTruckAbility::on_body_collided(ActorBody* other, Vec2 point) {
  ActorBody* body = get_body();
  DamageGate* combat = get_damage_gate();
  if (!body || !combat || !is_living(other)) return;
  if (is_on_ram_cooldown(other)) return;
  double s = body->get_linear_velocity().length();
  // Returns before the cooldown is written, so a touch too slow to count does not block a real ram
  // right after it.
  if (s < MIN_RAM_SPEED && current_speed_ < MIN_RAM_SPEED) return;
  // Each touch between two registered fighters is reported from both bodies;
  // the second notice falls inside this cooldown.
  ram_cooldowns_[other->get_instance_id()] = collision_cooldown;

  // The larger of the two speeds counts, so a truck whose body was slowed by the contact still
  // rams at its drive speed.
  double ram_speed = std::max(s, current_speed_);
  combat->submit_damage(DamageRequest::create(body, other, ram_damage(ram_speed), point,
                                              {kravo_keys::COLLISION_TAG, kravo_keys::RAM_TAG}));

  Vec2 from = body->get_global_position();
  Vec2 away = point - from;
  // A contact point exactly on the truck's own centre gives no direction, so the other fighter's
  // position is used, and (1, 0) if that coincides as well.
  if (away.length_squared() <= 0.0f) away = other->get_global_position() - from;
  away = away.length_squared() > 0.0f ? away.normalized() : Vec2(1.0f, 0.0f);
  // Checked after the damage was submitted, since the fighter may be on its way out by then. A ram
  // at 400 pushes with an impulse of 800 at the default factor.
  if (!other->is_queued_for_deletion())
    other->apply_central_impulse(away * static_cast<float>(ram_speed * knockback_factor));
  play_actor_sound(body, this, kravo_keys::CRASH, 0, kravo_keys::CRASH_COOLDOWN, CRASH_SOUND_COOLDOWN);
}

bool KravoTruckAbility::is_status_immune(StringName status_name) const {
  return StatusController::is_fear_name(status_name);
}

void KravoTruckAbility::reset_round() {
  // The heading and the running ram cooldowns carry over into the next round.
  current_speed_ = initial_speed;
  stuck_timer_ = 0.0;
  send_keep_speed();
}

}  // namespace game
