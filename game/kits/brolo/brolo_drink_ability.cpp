/*
 * Decides on each physics tick whether the fighter should drink and runs the drink as a coroutine
 * that heals, waits and ends with a thumbs-up. The tick, the coroutine and cancel() share
 * is_drinking_ and sequence_. Raising the sequence number makes a waiting coroutine stop at its
 * next check. The cooldown starts only after the thumbs-up has finished.
 */
#include "game/kits/brolo/brolo_drink_ability.hpp"

#include <algorithm>

#include "engine/core/registry.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/health_controller.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/brolo_drink_ability", BroloDrinkAbility);

namespace {
const StringName DRINK_TAG("brolo_drink");
}

double BroloDrinkAbility::drink_duration() const { return std::max(heal_count * heal_interval, 0.0); }

void BroloDrinkAbility::on_battle_started() {
  cancel();
  cooldown_remaining_ = 0.0;
}

void BroloDrinkAbility::on_battle_ended() { cancel(); }

void BroloDrinkAbility::on_actor_died() { cancel(); }

bool BroloDrinkAbility::can_act() const {
  ActorBody* body = get_body();
  BattleState* battle = get_battle();
  return body && body->is_alive() && battle && battle->is_battle_active();
}

bool BroloDrinkAbility::is_sequence_active(int seq) const {
  // A coroutine from before a cancel carries an old number, so it stays inactive even if a newer
  // drink has set is_drinking_ again.
  return is_drinking_ && seq == sequence_ && can_act();
}

void BroloDrinkAbility::on_physics_tick(double delta) {
  cooldown_remaining_ = std::max(cooldown_remaining_ - delta, 0.0);
  if (is_drinking_ || !can_act()) return;
  auto* health = context->controller<HealthController>();
  if (!health) return;
  // With 500 maximum hit points and a threshold of 0.3, drinking starts at 150 or less, but not at
  // 0.
  if (health->current_hp <= 0.0 || health->current_hp > health->max_hp * hp_threshold) return;
  if (cooldown_remaining_ > 0.0) return;
  if (!start_action(drink_action, drink_duration())) return;
  // The flag must be set before the task starts, because drink() checks it ahead of the first
  // heal.
  is_drinking_ = true;
  start_task(drink(++sequence_));
}

engine::Task BroloDrinkAbility::drink(int seq) {
  play_animation(drink_animation, drink_duration());
  // The hit points are not read again: once started, the drink runs to its end.
  for (int i = 0; i < heal_count; ++i) {
    // Checked anew after each wait, as the battle may have ended or the fighter died meanwhile. It
    // returns without touching is_drinking_, which may by then belong to a newer drink.
    if (!is_sequence_active(seq)) co_return;
    ActorBody* body = get_body();
    play_sound(drink_audio_key);
    if (auto* health = context->controller<HealthController>())
      health->submit_heal(HealRequest::create(body, body, heal_amount, {DRINK_TAG}));
    show_actor_popup(body, VfxRequest::heal_popup(this, heal_amount, body->get_presented_global_position()));
    // The wait follows the heal, so the default heals fall at 0, 1.2 and 2.4 seconds and the
    // thumbs-up begins at 3.6. A heal_count of 0 goes straight to the thumbs-up.
    co_await engine::wait_seconds(heal_interval);
  }
  if (!is_sequence_active(seq)) co_return;

  if (!start_action(thumbs_up_action, thumbs_up_duration)) {
    cancel();
    co_return;
  }
  play_animation(thumbs_up_animation, thumbs_up_duration);
  play_sound(thumbs_up_audio_key);
  co_await engine::wait_seconds(thumbs_up_duration);
  if (!is_sequence_active(seq)) co_return;
  // By default the next drink can thus begin no sooner than 14.4 seconds after this one did: 3.6
  // of drinking, 0.8 of thumbs-up and 10 of cooldown.
  cooldown_remaining_ = cooldown;
  is_drinking_ = false;
}

void BroloDrinkAbility::cancel() {
  ++sequence_;
  is_drinking_ = false;
  if (auto* actions = context ? context->controller<ActionController>() : nullptr)
    actions->clear_action({}, this);
}

bool BroloDrinkAbility::start_action(StringName action, double duration) {
  auto* actions = context->controller<ActionController>();
  if (action.empty() || !actions) return true;
  return actions->submit_request(ActionRequest::start(this, action, duration, animation_priority));
}

void BroloDrinkAbility::play_animation(StringName animation, double lock_time) {
  if (animation.empty()) return;
  if (auto* animations = context->controller<AnimationController>())
    animations->submit_request(AnimationRequest::play(this, animation, animation_priority, lock_time));
}

void BroloDrinkAbility::play_sound(StringName key) {
  // The sound key doubles as the cooldown key, so the drink and thumbs-up sounds are timed apart.
  play_actor_sound(get_body(), this, key, AUDIO_PRIORITY, key, AUDIO_COOLDOWN);
}

}  // namespace game
