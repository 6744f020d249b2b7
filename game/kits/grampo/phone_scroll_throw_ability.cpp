/*
 * Drives the throwing half of the ability: the battle hooks, the per-step cooldown and the birth
 * of each phone. Every physics step runs the lasting effects and the panel first, then counts the
 * cooldown down; at zero it starts a scroll that an earlier throw made due, or else throws. The
 * delayed spawn and the scroll are tasks that share sequence_id_: raising the number makes an
 * older waiting task give up when it resumes. What a scroll changes comes back here as multipliers
 * on interval, damage and launch speed.
 */
#include "game/kits/grampo/phone_scroll_throw_ability.hpp"

#include <algorithm>

#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/thrown_projectile.hpp"
#include "game/kits/grampo/phone_scroll_panel.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/phone_scroll_throw_ability", PhoneScrollThrowAbility);

namespace {
constexpr int THROW_AUDIO_PRIORITY = 12;
constexpr double THROW_AUDIO_COOLDOWN = 0.06;
constexpr double START_COOLDOWN_MIN = 0.15;
constexpr double START_COOLDOWN_MAX = 0.35;
constexpr float MIN_AIM_DISTANCE = 0.01f;
constexpr double SPAWN_GAP = 8.0;
}  // namespace

void PhoneScrollThrowAbility::setup(const ActorContextPtr& ctx) {
  BaseAbility::setup(ctx);
  // The list must exist before the chances are reset, because the chances are keyed by its
  // entries.
  build_videos();
  reset_video_probabilities();
  ensure_status_ui();
}

void PhoneScrollThrowAbility::stop_sequences() {
  // A spawn or scroll still waiting holds the old number, finds the mismatch when it wakes and
  // ends without effect.
  ++sequence_id_;
  scrolling_ = false;
  should_scroll_after_throw_ = false;
  successful_throw_count_ = 0;
}

void PhoneScrollThrowAbility::on_battle_started() {
  stop_sequences();
  // The first throw waits 0.15 to 0.35 s instead of coming on the first step.
  attack_cooldown_ = engine::rng().randf_range(START_COOLDOWN_MIN, START_COOLDOWN_MAX);
  roll_index_ = 0;
  roll_steps_ = 0;
  roll_elapsed_ = 0.0;
  result_timer_ = 0.0;
  panel_flash_timer_ = 0.0;
  reset_video_probabilities();
  reset_match_modifiers();
  ensure_status_ui();
  update_status_ui(0.0);
}

// Decided: he acts no more, but what the videos gave him stays (the funny speed goes on while he roams).
void PhoneScrollThrowAbility::on_battle_resolved() {
  stop_sequences();
  health_regen_remaining_ = 0.0;
  result_timer_ = 0.0;
  update_status_ui(0.0);
}

void PhoneScrollThrowAbility::on_battle_ended() {
  stop_sequences();
  reset_match_modifiers();
  result_timer_ = 0.0;
  update_status_ui(0.0);
}

void PhoneScrollThrowAbility::on_actor_died() {
  stop_sequences();
  health_regen_remaining_ = 0.0;
  result_timer_ = 0.0;
  // Hidden directly, without waiting for the next panel update.
  if (PhoneScrollPanel* panel = panel_.get()) panel->set_visible(false);
}

void PhoneScrollThrowAbility::teardown() {
  stop_sequences();
  reset_match_modifiers();
  video_probabilities_.clear();
  clear_status_ui();
}

bool PhoneScrollThrowAbility::can_act() const {
  ActorBody* body = get_body();
  BattleState* battle = get_battle();
  return is_living(body) && battle && battle->is_battle_active();
}

double PhoneScrollThrowAbility::effective_attack_interval() const {
  // With the defaults one beauty video gives 1.05 * 0.8 = 0.84 s; five would give 0.344 s, so the
  // floor of 0.35 s holds.
  return std::max(attack_interval * attack_interval_multiplier_, min_attack_interval);
}

void PhoneScrollThrowAbility::on_physics_tick(double delta) {
  ensure_status_ui();
  // Runs ahead of the gate below, so healing and the speed bonus go on during a scroll while the
  // throw cooldown stands still.
  tick_permanent_effects(delta);
  update_status_ui(delta);
  if (!can_act() || scrolling_) return;
  attack_cooldown_ = std::max(attack_cooldown_ - delta, 0.0);
  if (attack_cooldown_ > 0.0) return;
  // A refused scroll stays due: the cooldown is 0, so it is tried again next step.
  if (should_scroll_after_throw_) {
    try_start_scroll();
    return;
  }
  try_throw_phone();
}

// The nearest enemy in range is the nearest enemy, when that one is in range (a fighter exactly at
// the range counts).
ActorBody* PhoneScrollThrowAbility::find_target() const {
  ActorBody* self = get_body();
  ActorBody* nearest = find_nearest_enemy(self, get_roster());
  if (!nearest) return nullptr;
  double d = static_cast<double>(self->get_global_position().distance_squared_to(nearest->get_global_position()));
  return d <= acquire_range * acquire_range ? nearest : nullptr;
}

void PhoneScrollThrowAbility::try_throw_phone() {
  ActorBody* target = find_target();
  if (!target) return;
  // A refusal returns before anything has changed: the cooldown is still 0 and the throw is tried
  // again next step. Without an action controller the throw needs no permission.
  if (auto* actions = context->controller<ActionController>()) {
    if (!actions->can_start(THROW_ACTION, action_priority)) return;
    if (!actions->submit_request(ActionRequest::start(this, THROW_ACTION, throw_animation_lock, action_priority)))
      return;
  }
  ActorBody* body = get_body();
  // The aim is fixed now; a target that moves during the spawn delay is not followed.
  const Vec2 target_position = target->get_global_position();
  if (auto* animation = context->controller<AnimationController>()) {
    bool mirror = target_position.x < body->get_global_position().x;
    animation->submit_request(
        AnimationRequest::play(this, throw_animation, action_priority, throw_animation_lock, mirror));
  }
  play_actor_sound(body, this, throw_audio_key, THROW_AUDIO_PRIORITY, THROW_ACTION, THROW_AUDIO_COOLDOWN);
  start_task(delayed_spawn(++sequence_id_, target_position));
  // Counted before the roll below, which reads the count with this throw included.
  ++successful_throw_count_;
  should_scroll_after_throw_ = should_roll_scroll_after_throw();
  attack_cooldown_ = effective_attack_interval();
}

engine::Task PhoneScrollThrowAbility::delayed_spawn(int seq, Vec2 target_position) {
  if (throw_spawn_delay > 0.0) {
    co_await engine::wait_seconds(throw_spawn_delay);
    // Death, the end of the battle or a newer sequence during the wait has raised the number, and
    // the phone is dropped.
    if (seq != sequence_id_) co_return;
  }
  spawn_phone(target_position);
}

void PhoneScrollThrowAbility::spawn_phone(Vec2 target_position) {
  ActorBody* body = get_body();
  engine::Node2D* root = context ? context->projectile_root.get() : nullptr;
  if (!body || projectile_scene.empty() || !root || root->is_queued_for_deletion()) return;
  std::unique_ptr<engine::Node> made = engine::scene_registry().create(projectile_scene);
  if (!made) return;

  const Vec2 position = body->get_global_position();
  Vec2 direction = target_position - position;
  // On top of the target there is no usable direction, so the phone goes right instead of
  // normalizing a near-zero vector.
  direction = direction.length() < MIN_AIM_DISTANCE ? Vec2(1.0f, 0.0f) : direction.normalized();
  const ActorDefinition* definition = get_definition();
  // Puts the phone clear of the thrower's own body: with the fallback radius 42 + 23 + 8 = 73
  // units from his centre.
  double reach = (definition ? definition->body_radius : FALLBACK_BODY_RADIUS) + projectile_radius + SPAWN_GAP;
  const Vec2 spawn_position = position + direction * static_cast<float>(reach);

  engine::Node* phone = root->add_child(std::move(made));
  if (auto* phone_2d = dynamic_cast<engine::Node2D*>(phone)) phone_2d->set_global_position(spawn_position);
  // Read now, so a phone keeps the numbers of the moment it left the hand.
  if (auto* fields = dynamic_cast<engine::Tunable*>(phone)) {
    // Fields are looked up by name, so a projectile scene that lacks one still works. After one
    // beauty video the damage is 28 * 1.2 = 33.6.
    if (fields->has_field("damage")) fields->set_field("damage", projectile_damage * damage_multiplier_);
    if (fields->has_field("launch_speed"))
      fields->set_field("launch_speed", projectile_speed * projectile_speed_multiplier_);
    if (fields->has_field("hit_audio_key")) fields->set_field("hit_audio_key", hit_audio_key);
    if (fields->has_field("bounce_audio_key")) fields->set_field("bounce_audio_key", StringName());
  }
  if (auto* thrown = dynamic_cast<ThrownProjectile*>(phone))
    thrown->setup(spawn_position, target_position, body, get_damage_gate());
}

}  // namespace game
