/*
 * Keeps the hit points and turns their reaching zero into a single death. Damage, healing and
 * direct setting drop NaN and whatever arrives after death, change the value and emit hp_changed;
 * damage and direct setting then check for death. die runs the hooks, requests the death animation
 * and action, calls retire and emits died. retire leaves a task on the body that waits, fades it
 * out and frees it.
 */
#include "game/fighter/health_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/task.hpp"
#include "engine/core/tween.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/ability_controller.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/status_controller.hpp"

namespace game {

namespace {
// A broken computation must not turn the hit points into NaN: such a fighter could never die.
bool not_a_number(double amount, const char* what, const ActorBody* body) {
  if (!std::isnan(amount)) return false;
  engine::log_warning(engine::strfmt("HealthController: %s of %s is not a number; ignored", what,
                                     body ? body->actor_id.c_str() : "?"));
  return true;
}
}  // namespace

void HealthController::setup(const ActorContextPtr& p_context) {
  ActorController::setup(p_context);
  if (context && context->definition) max_hp = context->definition->max_hp;
  current_hp = max_hp;
  dead_ = false;
  ++life_epoch_;
  hp_changed.emit(current_hp, max_hp);
}

void HealthController::apply_damage(double amount, ActorBody* source, const Tags& tags) {
  // NaN fails every comparison, so the test for amount <= 0.0 alone would let it through. Death is
  // tested first, so hits on a dead fighter log no warning.
  if (dead_ || not_a_number(amount, "damage", get_body()) || amount <= 0.0) return;
  // Listeners and hooks below may free the attacker, so it is fetched again through this handle
  // before each later use.
  engine::Weak<ActorBody> source_weak(source);
  damage_received.emit(amount, source, tags);
  // The hooks hear the full amount, not the part that fitted: a hit of 50 on 30 hit points leaves
  // 0 and is reported as 50.
  current_hp = std::max(current_hp - amount, 0.0);
  hp_changed.emit(current_hp, max_hp);
  ActorBody* body = get_body();
  if (body) {
    if (auto* abilities = body->get_ability_controller()) abilities->notify_damage_applied(amount, source_weak.get(), tags);
  }
  if (ActorBody* src = source_weak.get()) {
    if (src->is_alive()) {
      if (auto* abilities = src->get_ability_controller()) abilities->notify_damage_dealt(amount, get_body(), tags);
    }
  }
  // Read after the hooks: a hook that restored hit points averts the death.
  if (current_hp <= 0.0) die();
}

void HealthController::submit_heal(const HealRequestPtr& request) {
  if (!request) return;
  ActorBody* target = request->target_actor.get();
  // An id of 0 means no target was named, and the heal goes to this fighter. A set id with a null
  // pointer means the named fighter no longer exists.
  if (request->target_actor.id() != 0 && target != get_body()) {
    warn_misuse_once("submit_heal", target ? "the request names another fighter" : "the fighter it names is gone");
    return;
  }
  heal_from(request->amount, request->source_actor.get(), request->tags);
}

void HealthController::heal(double amount) { heal_from(amount, nullptr, {}); }

void HealthController::heal_from(double amount, ActorBody* source, const Tags& tags) {
  if (dead_ || not_a_number(amount, "heal", get_body()) || amount <= 0.0) return;
  heal_received.emit(amount, source, tags);
  // At 90 of 100 a heal of 30 is announced as 30 but adds only 10.
  current_hp = std::min(current_hp + amount, max_hp);
  hp_changed.emit(current_hp, max_hp);
}

void HealthController::set_current_hp(double amount) {
  if (dead_ || not_a_number(amount, "hit points set", get_body())) return;
  current_hp = std::clamp(amount, 0.0, max_hp);
  hp_changed.emit(current_hp, max_hp);
  if (current_hp <= 0.0) die();
}

void HealthController::die() {
  if (dead_) return;
  // Set before the hooks run, so damage or healing they send back here is ignored and a second
  // call returns early.
  dead_ = true;
  ++life_epoch_;
  ActorBody* body = get_body();
  if (!body) return;
  engine::Weak<ActorBody> body_weak(body);
  AbilityController* abilities = body->get_ability_controller();
  StatusController* statuses = body->get_status_controller();
  if (abilities) abilities->notify_actor_died();
  if (statuses && body_weak) statuses->notify_actor_died();
  if (!body_weak) return;
  if (auto* anim = body->controller<AnimationController>())
    anim->submit_request(AnimationRequest::play(this, "death", 100, 9999.0));
  if (auto* action = body->controller<ActionController>())
    action->submit_request(ActionRequest::start(this, "death", 9999.0, 100));
  // The longer wait wins: 1.5 s from the abilities and 0.4 s from the statuses give 1.5 s, and a
  // negative value counts as 0.
  double delay = 0.0;
  if (abilities) delay = std::max(delay, abilities->get_death_retire_delay());
  if (statuses) delay = std::max(delay, statuses->get_death_retire_delay());
  retire(delay);
  died.emit(body);
}

namespace {
// The handle is taken by value because the coroutine outlives the call that started it; a
// reference could dangle after the first suspension.
engine::Task retire_sequence(engine::Weak<ActorBody> body_weak, double delay) {
  if (delay > 0.0) co_await engine::wait_seconds(delay, engine::TimeMode::Real);
  ActorBody* body = body_weak.get();
  if (!body) co_return;
  body->call_deferred([body_weak] {
    if (ActorBody* b = body_weak.get()) b->freeze_after_death();
  });
  engine::Tween* fade = body->create_tween();
  if (!fade) co_return;
  fade->set_time_mode(engine::TimeMode::Real);
  fade->tween_float([body_weak](double v) {
        if (ActorBody* b = body_weak.get()) b->set_opacity(v);
      },
      body->get_opacity(), 0.0, HealthController::DEFAULT_DEATH_FADE_DURATION);
  fade->tween_callback([body_weak] {
    if (ActorBody* b = body_weak.get()) b->queue_free();
  });
}
}  // namespace

void HealthController::retire(double delay) {
  ActorBody* body = get_body();
  if (!body) return;
  engine::Weak<ActorBody> body_weak(body);
  // Collision goes once the running callback is over (never inside the physics solve).
  body->call_deferred([body_weak] {
    if (ActorBody* b = body_weak.get()) b->disable_collision_after_death();
  });
  // The wait belongs to the body: if it is freed meanwhile, nothing resumes.
  body->start_task(retire_sequence(body_weak, delay));
}

}  // namespace game
