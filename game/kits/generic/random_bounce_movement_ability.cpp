#include "game/kits/generic/random_bounce_movement_ability.hpp"

#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/movement_controller.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/random_bounce_movement_ability", RandomBounceMovementAbility);

namespace {
const StringName TAG("random_bounce");
}

double RandomBounceMovementAbility::speed() const {
  const ActorDefinition* d = get_definition();
  return d ? d->move_speed : 260.0;
}

void RandomBounceMovementAbility::on_battle_started() {
  hint_ = Vec2(1.0f, 0.0f).rotated(static_cast<float>(engine::rng().randf_range(0.0, engine::TAU)));
  stuck_timer_ = 0.0;
  // No request from here: the battle starts outside the fighter's physics step, where an untimed request is
  // dropped before it acts. The first tick's keep-speed request sets off along the hint.
}

void RandomBounceMovementAbility::on_physics_tick(double delta) {
  BattleState* battle = get_battle();
  if (!battle || !battle->is_actor_motion_active()) return;
  ActorBody* body = get_body();
  if (!body || !body->is_alive()) return;
  double s = speed();
  Vec2 v = body->get_linear_velocity();
  if (v.length() >= STUCK_SPEED_FRACTION * s) {
    if (v.length_squared() > 0.0f) hint_ = v.normalized();
    stuck_timer_ = 0.0;
  } else {
    stuck_timer_ += delta;
    if (stuck_timer_ >= STUCK_TIME) {
      stuck_timer_ = 0.0;
      unstick();
    }
  }
  if (auto* movement = body->controller<MovementController>()) {
    // Made anew only while the controller still holds the last one: most fighters wander, every step.
    if (!request_ || request_.use_count() != 1) {
      request_ = MovementRequest::keep_speed(this, s, hint_, MOVEMENT_PRIORITY, TAG);
    } else {
      request_->speed = s;
      request_->velocity = hint_.length_squared() > 0.0f ? hint_.normalized() * s : Vec2();
    }
    movement->submit_request(request_);
  }
}

void RandomBounceMovementAbility::unstick() {
  ActorBody* body = get_body();
  if (!body) return;
  Vec2 center = get_playable_arena_rect().get_center();
  Vec2 pos = body->get_global_position();
  Vec2 dir = (center - pos).length_squared() > 0.0f ? (center - pos).normalized() : Vec2(1.0f, 0.0f);
  hint_ = dir.rotated(static_cast<float>(engine::rng().randf_range(-engine::PI / 4.0, engine::PI / 4.0)));
  body->move_now(pos + hint_ * static_cast<float>(UNSTICK_STEP));
  body->set_linear_velocity(hint_ * static_cast<float>(speed()));
}

}  // namespace game
