/*
 * Turns physics ticks into casts and landed hits into slows, fan growth and dash charge.
 * on_physics_tick drives run_cast, a three-state timer that ends its eating phase in throw_fan,
 * which spawns one projectile per shot. Each projectile is given this ability at setup, and
 * on_icecream_projectile_hit takes its hit through damage and slow to count_hit, which may widen
 * the next fan or start the dash trigger. The battle hooks share the cancelling of a dash and the
 * freeing of live projectiles, and on_battle_started also returns every counter to its starting
 * value.
 */
#include "game/kits/running_man/running_man_icecream_ability.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/fighter/status_controller.hpp"
#include "game/kits/running_man/running_man_icecream_projectile.hpp"
#include "game/kits/running_man/running_man_keys.hpp"
#include "game/kits/running_man/running_man_slow_status.hpp"

namespace game {

using namespace running_man_keys;

ARENA_REGISTER_COMPONENT("scripts/abilities/running_man_icecream_ability", RunningManIcecreamAbility);

namespace {
constexpr int EAT_SOUND_PRIORITY = 12;
constexpr double EAT_SOUND_COOLDOWN = 0.08;
constexpr int HIT_SOUND_PRIORITY = 14;
constexpr double HIT_SOUND_COOLDOWN = 0.04;
constexpr int LEVEL_UP_SOUND_PRIORITY = 16;
constexpr double LEVEL_UP_SOUND_COOLDOWN = 0.05;
const Color EVOLUTION_TEXT_COLOR(1.0f, 0.9f, 0.28f);
}  // namespace

void RunningManIcecreamAbility::setup(const ActorContextPtr& p_context) {
  BaseAbility::setup(p_context);
  _ensure_status_ui();
  _apply_overload_tint();
}

// Clears the cast state machine alone. Fan size, charge and overload survive it, so a new battle
// has to reset those itself, as on_battle_started does.
void RunningManIcecreamAbility::reset_for_battle() {
  cast_state_ = CastState::READY;
  state_timer_ = 0.0;
  cooldown_remaining_ = 0.0;
}

void RunningManIcecreamAbility::on_battle_started() {
  _cancel_blinkdrive_runtime();
  free_live_projectiles();
  stop_fatal_feedback();
  reset_for_battle();
  // A tunable of zero or less still gives one shot, which keeps the evolution threshold and the
  // fan built on this count.
  shots_per_cast_ = std::max(initial_shots_per_cast, 1);
  hits_toward_evolution_ = 0;
  blinkdrive_charge_ = 0;
  is_first_blinkdrive_cast_ = true;
  blinkdrive_trigger_pending_ = false;
  is_blinkdrive_active_ = false;
  overload_ = 0.0;
  fatal_overload_pending_ = false;
  fatal_timer_ = 0.0;
  exit_velocity_ = Vec2();
  exit_velocity_time_ = 0.0;
  has_pending_teleport_ = false;
  pending_teleport_steps_ = 0;
  // Dash tasks are started with a sequence number; raising it here leaves a task from an earlier
  // battle holding an old one.
  ++blinkdrive_sequence_id_;
  _ensure_status_ui();
  _update_status_ui();
  _apply_overload_tint();
}

void RunningManIcecreamAbility::on_battle_resolved() {
  _cancel_blinkdrive_runtime();
  free_live_projectiles();
}

void RunningManIcecreamAbility::on_battle_ended() {
  _cancel_blinkdrive_runtime();
  free_live_projectiles();
}

// The cast state stays as it was: can_act demands a living body, so run_cast is no longer reached
// from the tick.
void RunningManIcecreamAbility::on_actor_died() {
  _cancel_blinkdrive_runtime();
  free_live_projectiles();
  _clear_status_ui();
}

void RunningManIcecreamAbility::teardown() {
  _cancel_blinkdrive_runtime();
  free_live_projectiles();
  reset_for_battle();
  _clear_status_ui();
}

void RunningManIcecreamAbility::_exit_tree() {
  // Removed with the scene, without any battle hook: no slow may outlive him.
  _end_time_scale();
  BaseAbility::_exit_tree();
}

bool RunningManIcecreamAbility::can_act() const {
  if (!enabled) return false;
  ActorBody* body = get_body();
  BattleState* battle = get_battle();
  return is_living(body) && battle && battle->is_battle_active();
}

ActorBody* RunningManIcecreamAbility::find_target() const {
  return context ? find_nearest_enemy(get_body(), get_roster()) : nullptr;
}

void RunningManIcecreamAbility::on_physics_tick(double delta) {
  _ensure_status_ui();
  _update_status_ui_position();
  // Comes before the early returns below, so dash movement is still submitted during a burnout or
  // an active dash.
  submit_dash_movement(delta);
  if (fatal_overload_pending_) {
    _tick_fatal_overload(delta);
    return;
  }
  // An active dash ends the tick here, which freezes overload decay, the cooldown and the cast
  // timers until it is over.
  if (is_blinkdrive_active_) {
    if (auto* movement = context->controller<MovementController>()) {
      // A use count of 1 means nobody else holds the request, so the same object can be submitted
      // again instead of allocating one each tick. A changed priority also forces a new one, since
      // the old request carries the old value.
      if (!dash_stop_ || dash_stop_.use_count() != 1 || dash_stop_->priority != blinkdrive_priority)
        dash_stop_ = MovementRequest::stop(this, blinkdrive_priority, MOVE_BLINKDRIVE);
      movement->submit_request(dash_stop_);
    }
    return;
  }
  // Decays ahead of the can_act check, so the overload keeps falling while he may not cast.
  _update_overload_decay(delta);
  if (!can_act()) return;
  cooldown_remaining_ = std::max(cooldown_remaining_ - delta, 0.0);
  run_cast(delta);
}

void RunningManIcecreamAbility::face_request(StringName animation, double lock, int priority, ActorBody* toward) {
  auto* animations = context ? context->controller<AnimationController>() : nullptr;
  ActorBody* body = get_body();
  if (!animations || !body) return;
  // Flips only when the target is strictly to the left; a null target or an equal x leaves the
  // picture unflipped.
  bool flip = toward && toward->get_global_position().x < body->get_global_position().x;
  animations->submit_request(AnimationRequest::play(this, animation, priority, lock, flip));
}

void RunningManIcecreamAbility::run_cast(double delta) {
  switch (cast_state_) {
    case CastState::READY: {
      // A pending dash blocks only new casts. One already in EATING or RECOVERY runs on.
      if (cooldown_remaining_ > 0.0 || blinkdrive_trigger_pending_) return;
      ActorBody* target = find_target();
      if (!target) return;
      auto* actions = context->controller<ActionController>();
      if (actions && !actions->can_start(ACTION_EAT, action_priority)) return;
      cast_state_ = CastState::EATING;
      state_timer_ = std::max(eat_duration, 0.01);
      // The lock covers eating and recovery together: 0.45 + 0.2 = 0.65 seconds with the defaults.
      const double lock = state_timer_ + std::max(recovery_duration, 0.0);
      // The request can still be refused after can_start agreed. Going back to READY lets the next
      // tick try again, with no cooldown spent.
      if (actions && !actions->submit_request(ActionRequest::start(this, ACTION_EAT, lock, action_priority))) {
        cast_state_ = CastState::READY;
        return;
      }
      face_request(ANIM_EAT, lock, action_priority, target);
      play_actor_sound(get_body(), this, SFX_EAT, EAT_SOUND_PRIORITY, SFX_EAT_COOLDOWN, EAT_SOUND_COOLDOWN);
      return;
    }
    case CastState::EATING: {
      state_timer_ -= delta;
      if (state_timer_ > 0.0) return;
      // The target is looked up afresh, so the fan goes to whoever is nearest now, not when eating
      // began. With nobody to aim at, nothing is thrown, yet recovery and cooldown still follow.
      if (ActorBody* target = find_target(); target && can_act()) throw_fan(target);
      cast_state_ = CastState::RECOVERY;
      state_timer_ = std::max(recovery_duration, 0.01);
      // The cooldown starts at the throw and runs alongside recovery. With the defaults, casts
      // start about 0.45 + 1.35 = 1.8 seconds apart, and the 0.2 of recovery adds nothing.
      cooldown_remaining_ = std::max(cast_cooldown, 0.0);
      return;
    }
    case CastState::RECOVERY:
      state_timer_ -= delta;
      if (state_timer_ <= 0.0) cast_state_ = CastState::READY;
      return;
  }
}

void RunningManIcecreamAbility::throw_fan(ActorBody* target) {
  ActorBody* body = get_body();
  Vec2 to_target = target->get_global_position() - body->get_global_position();
  // Fighters standing on the same spot give no direction to normalize, so the fan then points
  // right.
  Vec2 direction = to_target.length() < 0.01f ? Vec2(1.0f, 0.0f) : to_target.normalized();
  const int count = std::max(shots_per_cast_, 1);
  const double step = shot_spread_degrees * engine::PI / 180.0;
  for (int i = 0; i < count; ++i) {
    // Centres the fan on the aim line. At 8 degrees, three shots turn by -8, 0 and 8, and two by
    // -4 and 4, so an even fan has no shot straight at the target.
    double turn = (static_cast<double>(i) - static_cast<double>(count - 1) / 2.0) * step;
    spawn_icecream(direction.rotated(static_cast<float>(turn)));
  }
}

void RunningManIcecreamAbility::spawn_icecream(Vec2 direction) {
  engine::Node2D* root = context->projectile_root.get();
  if (projectile_scene.empty() || !root || root->is_queued_for_deletion()) return;
  std::unique_ptr<engine::Node> made = engine::scene_registry().create(projectile_scene);
  // The type is checked while the unique_ptr still owns the node, so a scene of another type is
  // destroyed here without entering the tree.
  if (!dynamic_cast<RunningManIcecreamProjectile*>(made.get())) return;
  auto* icecream = static_cast<RunningManIcecreamProjectile*>(root->add_child(std::move(made)));
  ActorBody* body = get_body();
  const ActorDefinition* definition = get_definition();
  const double radius = definition ? definition->body_radius : FALLBACK_BODY_RADIUS;
  icecream->set_global_position(body->get_presented_global_position() +
                                direction * static_cast<float>(radius + SPAWN_GAP));
  icecream->setup(body, direction, this, projectile_speed, projectile_lifetime);
  live_projectiles_.emplace_back(icecream);
  // The callbacks capture the id, not the pointer, so they can find the entry without touching the
  // projectile.
  const engine::ObjectId id = icecream->get_instance_id();
  auto forget = [this, id] {
    std::erase_if(live_projectiles_, [id](const auto& p) { return p.id() == id; });
  };
  // Both signals lead to the same removal. Whichever comes second finds no matching id and changes
  // nothing.
  icecream->expired.connect([forget](RunningManIcecreamProjectile*) { forget(); }, this);
  icecream->tree_exiting.connect(forget, this);
}

// Skips entries already destroyed or queued for deletion, which the list may still hold.
std::vector<RunningManIcecreamProjectile*> RunningManIcecreamAbility::get_live_projectiles() const {
  std::vector<RunningManIcecreamProjectile*> out;
  for (const auto& p : live_projectiles_)
    if (RunningManIcecreamProjectile* icecream = p.get(); icecream && !icecream->is_queued_for_deletion())
      out.push_back(icecream);
  return out;
}

void RunningManIcecreamAbility::free_live_projectiles() {
  // Take the list first: a freed ice cream forgets itself.
  std::vector<engine::Weak<RunningManIcecreamProjectile>> doomed;
  doomed.swap(live_projectiles_);
  for (const auto& p : doomed)
    if (RunningManIcecreamProjectile* icecream = p.get()) icecream->queue_free();
}

void RunningManIcecreamAbility::on_icecream_projectile_hit(ActorBody* target, Vec2 hit_point) {
  ActorBody* body = get_body();
  if (!is_living(body) || !is_living(target)) return;
  play_actor_sound(body, this, SFX_HIT, HIT_SOUND_PRIORITY, SFX_HIT, HIT_SOUND_COOLDOWN);
  if (projectile_damage > 0.0)
    if (DamageGate* combat = get_damage_gate())
      combat->submit_damage(DamageRequest::create(body, target, projectile_damage, hit_point, {TAG_ICECREAM}));
  // The hit may have ended the battle (and so torn this fighter down); the slow and the count still apply.
  if (is_living(target))
    if (StatusController* statuses = target->get_status_controller()) {
      // One status per target is reused and gains a layer with each hit; it is added only when the
      // target has none.
      auto* slow = statuses->get_status_as<RunningManSlowStatus>(SLOW_STATUS_NAME);
      if (!slow) slow = statuses->add_status_as<RunningManSlowStatus>(SLOW_STATUS_SCRIPT, SLOW_STATUS_NAME);
      if (slow)
        slow->add_layer(body, slow_layer_duration, slow_multiplier_per_layer, slow_min_speed_factor,
                        action_priority - 2);
    }
  // Reached even if the damage killed the target or no slow was applied; only the living checks at
  // the top leave a hit uncounted.
  count_hit();
}

// The first dash of a battle costs a single hit, later ones the tunable, never less than one.
int RunningManIcecreamAbility::get_blinkdrive_hits_required() const {
  return is_first_blinkdrive_cast_ ? 1 : std::max(blinkdrive_hits_required, 1);
}

// The price grows with the fan. With a multiplier of 2, going from one shot to two takes 2 hits,
// and from two to three takes 4 more.
int RunningManIcecreamAbility::get_hits_for_next_evolution() const {
  return std::max(shots_per_cast_ * std::max(hits_per_evolution_multiplier, 1), 1);
}

void RunningManIcecreamAbility::count_hit() {
  const int required = get_blinkdrive_hits_required();
  // Charge stops at the requirement, so extra hits are not saved toward a later dash.
  blinkdrive_charge_ = std::min(blinkdrive_charge_ + 1, required);
  ++hits_toward_evolution_;
  if (hits_toward_evolution_ >= get_hits_for_next_evolution()) {
    hits_toward_evolution_ = 0;
    ++shots_per_cast_;
    _update_status_ui();
    ActorBody* body = get_body();
    play_actor_sound(body, this, SFX_LEVEL_UP, LEVEL_UP_SOUND_PRIORITY, SFX_LEVEL_UP, LEVEL_UP_SOUND_COOLDOWN);
    if (body)
      show_actor_popup(body, VfxRequest::text_popup(this, "雪糕进化！", body->get_presented_global_position(),
                                                    EVOLUTION_TEXT_COLOR, 34, 0.9, Vec2(-128.0f, -130.0f),
                                                    Vec2(0.0f, -74.0f), Vec2(10.0f, 4.0f), Color::black(), 5));
  } else {
    _update_status_ui();
  }
  // Hits that land while a dash is pending or running still count above, but cannot start a second
  // one.
  if (blinkdrive_charge_ >= required && !blinkdrive_trigger_pending_ && !is_blinkdrive_active_)
    start_blinkdrive_trigger();
}

}  // namespace game
