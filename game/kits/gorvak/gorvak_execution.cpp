// The heavy gunner's finisher: a weakened enemy anywhere in the arena is held
// in place through a countdown and then killed with the hand cannon.
#include <algorithm>
#include <cmath>

#include "engine/core/tween.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/kits/gorvak/gorvak_ability.hpp"
#include "game/kits/gorvak/gorvak_effects.hpp"
#include "game/kits/gorvak/gorvak_keys.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/movement_controller.hpp"

namespace game {

using namespace gorvak_keys;

namespace {
constexpr double SWAY_ANGLE = 0.13962634;  // 8 degrees
constexpr float SWAY_RISE = 10.0f;
// Muzzle offsets as fractions of the drawn animation size, measured from the body's position. A
// 200 by 100 image puts the muzzle 82.8 to the facing side and 25.7 up.
constexpr double HAND_CANNON_MUZZLE_X = 0.414;
constexpr double HAND_CANNON_MUZZLE_Y = 0.257;
}  // namespace

// Scans the enemies once and keeps the best so far: lowest health wins, and distance decides only
// between equals. Dead enemies and those above execute_hp_threshold are skipped; null means no
// candidate or no body.
ActorBody* GorvakAbility::find_low_hp_target() const {
  ActorBody* body = get_body();
  if (!body) return nullptr;
  const Vec2 own = body->get_global_position();
  ActorBody* best = nullptr;
  double best_hp = 0.0;
  float best_d2 = 0.0f;
  for (ActorBody* e : get_enemy_bodies()) {
    auto* health = e->controller<HealthController>();
    if (!health || !health->is_alive() || health->current_hp > execute_hp_threshold) continue;
    double hp = health->current_hp;
    float d2 = own.distance_squared_to(e->get_global_position());
    // The tolerance scales with health but never drops below 1e-9: at 200 health it is 2e-7.
    // Testing best first keeps the initial 0.0 from counting as a real health value.
    bool tie = best && std::abs(hp - best_hp) <= 1e-9 * std::max(1.0, std::abs(best_hp));
    // With candidates at 40 health and distance 300, 40 at 100, and 55 at 10, the second wins: it
    // ties the first on health and is nearer, while the third loses on health despite being
    // closest.
    if (!best || (tie && d2 < best_d2) || (!tie && hp < best_hp)) {
      best = e;
      best_hp = hp;
      best_d2 = d2;
    }
  }
  return best;
}

// Starts the hold, or returns false with no state changed: the phase, target and action request
// are all checked before the first write. From then on advance_execution drives it.
bool GorvakAbility::begin_execution_hold(ActorBody* target) {
  if (execution_phase_ != ExecutionPhase::NONE || !is_valid_target(target)) return false;
  const double lock = execution_countdown + execution_line_lock_time;
  if (!request_action(ACTION_EXECUTION, lock, execution_priority)) return false;
  // Also bumped on cancel, so a number remembered from one hold does not match the next.
  ++execution_sequence_id_;
  execution_phase_ = ExecutionPhase::COUNTDOWN;
  execution_locked_target_ = target;
  // Fixed once here; advance_execution pins the target to this spot, not to wherever it has moved
  // since.
  execution_locked_position_ = target->get_global_position();
  // A negative setting becomes zero, which makes the first advance fire.
  execution_countdown_left_ = std::max(execution_countdown, 0.0);
  is_executing_ = true;
  is_attacking_ = true;
  cooldown_remaining_ = fire_cooldown;
  face_direction(target->get_global_position() - get_body()->get_global_position());
  set_sprite_rotation(0.0);
  // The request carries is_facing_left_ as it stands at this call, so the facing has to be settled
  // before it.
  request_animation(ANIM_EXECUTION, lock, execution_priority, is_facing_left_);
  face_direction(target->get_global_position() - get_body()->get_global_position());
  return true;
}

// Runs one step of the hold. The target is looked up and validated again each time, because it can
// become invalid during the countdown. Turning and pinning go on after the shot too, for as long
// as the phase is set and the target stays valid.
void GorvakAbility::advance_execution(double delta) {
  if (execution_phase_ == ExecutionPhase::NONE) return;
  ActorBody* target = execution_locked_target_.get();
  if (!is_valid_target(target)) {
    cancel_execution_state();
    return;
  }
  face_direction(target->get_global_position() - get_body()->get_global_position());
  // Limited to the countdown because after the shot the recoil sway drives the rotation, and a
  // reset every step would flatten it.
  if (execution_phase_ == ExecutionPhase::COUNTDOWN) set_sprite_rotation(0.0);
  // Pin: a teleport held for one step, so the target's own next step resolves it.
  if (auto* movement = target->controller<MovementController>()) {
    auto pin = MovementRequest::teleport(this, execution_locked_position_, EXECUTION_PIN_PRIORITY, MOVE_EXECUTION_LOCK);
    // Lasting just one step, the pin must be submitted again on each advance. That is also how it
    // ends: cancelling needs no release call, since the requests simply stop.
    pin->duration = delta;
    pin->remaining_duration = delta;
    movement->submit_request(pin);
  }
  if (execution_phase_ == ExecutionPhase::COUNTDOWN) {
    // With 0.03 left and a step of 0.05 this clamps to zero and the shot goes off in the same
    // step.
    execution_countdown_left_ = std::max(execution_countdown_left_ - delta, 0.0);
    if (execution_countdown_left_ <= 0.0) fire_hand_cannon();
  }
}

// Clears the hold from whichever phase it is in. The fire cooldown begun in begin_execution_hold
// is left alone, so a broken-off execution still costs it.
void GorvakAbility::cancel_execution_state() {
  ++execution_sequence_id_;
  execution_phase_ = ExecutionPhase::NONE;
  execution_countdown_left_ = 0.0;
  is_executing_ = false;
  is_attacking_ = false;
  execution_locked_target_.reset();
  execution_locked_position_ = Vec2();
}

void GorvakAbility::fire_hand_cannon() {
  ActorBody* target = execution_locked_target_.get();
  ActorBody* body = get_body();
  if (!body || !is_valid_target(target)) return;
  // Set before the damage is submitted: the kill can run the cancel from inside that call, and a
  // later write would overwrite its NONE.
  execution_phase_ = ExecutionPhase::HAND_CANNON;
  engine::Weak<ActorBody> self(body);
  // Copied because the recoil below still needs it after the damage call, when the target pointer
  // may no longer be good.
  const Vec2 target_position = target->get_global_position();
  face_direction(target_position - body->get_global_position());
  request_animation(ANIM_EXECUTION, hand_cannon_recoil_hold + hand_cannon_recoil_push_time + 0.2, execution_priority,
                    is_facing_left_);
  play_audio(SFX_HAND_CANNON, execution_priority, hand_cannon_volume_db);
  play_audio(SFX_FLESH_SPLATTER, execution_priority, flesh_splatter_volume_db);

  engine::Node* root = world_effects_layer(*this);
  Vec2 size = own_animation_size(ANIM_EXECUTION);
  float side = is_facing_left_ ? -1.0f : 1.0f;
  Vec2 muzzle = body->get_presented_global_position() +
                Vec2(HAND_CANNON_MUZZLE_X * size.x * side, -HAND_CANNON_MUZZLE_Y * size.y);
  gorvak_fx::spawn_hand_cannon_beam(root, muzzle, target_position);
  gorvak_fx::spawn_blood_burst(root, target_position);

  auto* health = target->controller<HealthController>();
  double hp = health ? health->current_hp : (target->definition ? target->definition->max_hp : execute_hp_threshold);
  // Covers a target that healed during the countdown: with a threshold of 150, one at 80 takes 150
  // and one at 220 takes 220.
  double amount = std::max(hp, execute_hp_threshold);
  if (DamageGate* combat = get_damage_gate())
    combat->submit_damage(DamageRequest::create(body, target, amount, target_position, {TAG_EXECUTION}));
  else if (health)  // no battle around the fighter, so no gate to ask
    health->apply_damage(amount, body, {TAG_EXECUTION});

  // The kill may have resolved the battle (and run the cancel); the recoil plays anyway.
  body = self.get();
  if (!body) return;
  Vec2 away = body->get_global_position() - target_position;
  Vec2 push_dir = away.length_squared() > 0.0001f ? away.normalized()
                                                  : (is_facing_left_ ? Vec2(-1.0f, 0.0f) : Vec2(1.0f, 0.0f));
  if (auto* movement = body->controller<MovementController>()) {
    double move_speed = body->definition ? body->definition->move_speed : 0.0;
    movement->submit_request(MovementRequest::set_velocity_recovering_speed(
        this, push_dir * hand_cannon_recoil_push_speed, move_speed, hand_cannon_recoil_push_time, execution_priority,
        MOVE_RECOIL_PUSH));
  }
  play_recoil_sway();
}

// Tilts and lifts the sprite in 0.08 seconds, then settles it in 0.18.
void GorvakAbility::play_recoil_sway() {
  ActorBody* body = get_body();
  engine::AnimatedSprite2D* sprite = body ? body->get_animated_sprite() : nullptr;
  if (!sprite) return;
  // With y pointing down, a positive angle raises the left side, so the sign flips with the facing
  // and the gun side kicks up either way.
  const double k = is_facing_left_ ? 1.0 : -1.0;
  const Vec2 base = sprite->get_position();
  // The tween is created on the body but moves the sprite, so each setter checks that the sprite
  // still exists.
  engine::Weak<engine::AnimatedSprite2D> weak(sprite);
  auto rotate = [weak](double r) {
    if (auto* s = weak.get()) s->set_rotation(r);
  };
  auto move = [weak](Vec2 p) {
    if (auto* s = weak.get()) s->set_position(p);
  };
  engine::Tween* t = body->create_tween();
  t->tween_float(rotate, sprite->get_rotation(), SWAY_ANGLE * k, 0.08);
  // parallel() joins the lift to the tilt above; the next plain tween waits for both.
  t->parallel()->tween_vec2(move, base, base + Vec2(0.0f, -SWAY_RISE), 0.08);
  t->tween_float(rotate, SWAY_ANGLE * k, 0.0, 0.18);
  t->parallel()->tween_vec2(move, base + Vec2(0.0f, -SWAY_RISE), base, 0.18);
  t->tween_callback([weak] {
    if (auto* s = weak.get()) s->set_rotation(0.0);
  });
}

}  // namespace game
