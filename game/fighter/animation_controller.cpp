#include "game/fighter/animation_controller.hpp"

#include <algorithm>

#include "engine/core/tween.hpp"
#include "game/fighter/actor_body.hpp"

namespace game {

void AnimationController::setup(const ActorContextPtr& p_context) {
  ActorController::setup(p_context);
  ActorBody* body = get_body();
  has_material_ = body && body->has_sprite();
  flash_ = 0.0;
  purple_ = 0.0;
  push_material();
  ticking_ = true;
}

void AnimationController::submit_request(const AnimationRequestPtr& request) {
  ActorBody* body = get_body();
  if (request && !body) warn_misuse_once("submit_request", "called before the controller's set-up");
  if (!request || !body || !body->has_sprite_frames()) return;
  if (lock_time_ > 0.0 && request->priority < lock_priority_) return;
  if (!body->sprite_has_animation(request->animation)) return;
  play(request->animation, request->flip_h);
  lock_priority_ = request->priority;
  lock_time_ = request->lock_time;
}

void AnimationController::play(StringName name, bool flip_h) {
  ActorBody* body = get_body();
  if (!body) return;
  Vec2 scale = body->definition ? body->definition->get_animation_scale_vector(name) : Vec2(1.0f, 1.0f);
  body->play_sprite_animation(name, flip_h, scale);
}

void AnimationController::_process(double delta) {
  if (!ticking_ || lock_time_ <= 0.0) return;
  lock_time_ -= delta;
  if (lock_time_ > 0.0) return;
  lock_priority_ = IDLE_LOCK_PRIORITY;
  ActorBody* body = get_body();
  if (body && body->definition && body->sprite_has_animation(body->definition->default_animation)) {
    play(body->definition->default_animation, false);
  }
}

void AnimationController::request_flash(double duration) {
  if (!has_material_) return;
  if (auto* running = dynamic_cast<engine::Tween*>(engine::Object::from_id(flash_tween_id_))) running->kill();
  flash_ = 1.0;
  push_material();
  engine::Tween* t = create_tween();
  if (!t) return;
  flash_tween_id_ = t->get_instance_id();
  t->tween_float(
      [this](double v) {
        flash_ = v;
        push_material();
      },
      1.0, 0.0, duration);
}

void AnimationController::set_purple_intensity(double intensity) {
  purple_ = std::clamp(intensity, 0.0, 1.0);
  push_material();
}

void AnimationController::push_material() {
  if (!has_material_) return;
  if (ActorBody* body = get_body()) body->set_sprite_material(flash_, purple_);
}

}  // namespace game
