/*
 * Drives the cat's claw from the physics tick. While an enemy is in reach the cat holds a stance
 * and a timer runs up to an interval that shrinks with rage; then attack tries a swipe, and the
 * timer restarts only if the swipe went out. attack asks the sibling combat state whether this
 * claw is enhanced, submits the hitbox that carries the damage and plays the claw sprite, which is
 * only a picture and hurts nobody. The sprite and its tween are held weakly, and ensure_claw makes
 * the sprite again if it is lost.
 */
#include "game/kits/purrkin/purrkin_claw_attack_ability.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/hitbox_controller.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/kits/purrkin/purrkin_combat_state_ability.hpp"
#include "game/kits/purrkin/purrkin_keys.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/purrkin_claw_attack_ability", PurrkinClawAttackAbility);

namespace {

using namespace purrkin_keys;

constexpr int STANCE_PRIORITY = 5;
constexpr double STANCE_ENTER_LOCK = 0.28;
constexpr double STANCE_LEAVE_LOCK = 0.05;
constexpr double STANCE_REFRESH_LOCK = 0.24;
constexpr int CLAW_Z_INDEX = 8;
constexpr double CLAW_HOLD = 0.08;
const engine::Color ENHANCED_TINT(1.0f, 0.28f, 0.18f, 1.0f);

// Two bodies closer than 0.01 give no usable direction, so the claw then points right.
Vec2 direction_to(const ActorBody* from, const ActorBody* to) {
  Vec2 d = to->get_global_position() - from->get_global_position();
  return d.length_squared() <= 0.0001f ? Vec2(1.0f, 0.0f) : d.normalized();
}

}  // namespace

void PurrkinClawAttackAbility::setup(const ActorContextPtr& p_context) {
  BaseAbility::setup(p_context);
  // The timer starts full, so the first enemy in reach is clawed at once instead of after a whole
  // interval.
  attack_timer_ = attack_interval_base;
  ensure_claw();
}

void PurrkinClawAttackAbility::teardown() {
  // Hiding first kills the running tween, so it no longer drives a sprite that is about to be
  // freed.
  hide_claw();
  if (engine::Sprite2D* claw = claw_.get()) claw->queue_free();
  claw_.reset();
}

void PurrkinClawAttackAbility::on_battle_started() { attack_timer_ = attack_interval_base; }

// Can run more than once, for example at death and again at the end of the battle: leave_stance
// does nothing outside the stance and hide_claw copes with a missing sprite.
void PurrkinClawAttackAbility::on_battle_ended() {
  leave_stance();
  hide_claw();
}

void PurrkinClawAttackAbility::on_actor_died() { on_battle_ended(); }

bool PurrkinClawAttackAbility::can_act() const {
  ActorBody* body = get_body();
  BattleState* battle = get_battle();
  return body && body->is_alive() && battle && battle->is_battle_active();
}

ActorBody* PurrkinClawAttackAbility::find_target_in_reach() const {
  ActorBody* body = get_body();
  FighterRoster* registry = get_roster();
  if (!body || !registry) return nullptr;
  // The nearest enemy (the first of equally near ones), if it is within reach.
  const Vec2 at = body->get_global_position();
  ActorBody* nearest = find_nearest_enemy(body, at, registry);
  if (!nearest) return nullptr;
  // Both sides stay squared, which spares a square root; an enemy at exactly attack_range is still
  // in reach.
  const double d = (nearest->get_global_position() - at).length_squared();
  return d > attack_range * attack_range ? nullptr : nearest;
}

void PurrkinClawAttackAbility::on_physics_tick(double delta) {
  // The stance is not dropped here. on_battle_ended and on_actor_died do that, as this tick does
  // nothing more once the cat cannot act.
  if (!can_act()) return;
  ensure_claw();
  ActorBody* target = find_target_in_reach();
  if (!target) {
    leave_stance();
    // Refilled while nobody is in reach, so the next enemy to come near is clawed without a wait.
    attack_timer_ = attack_interval_base;
    return;
  }
  enter_stance(target);
  refresh_stance(target, delta);
  attack_timer_ += delta;
  auto* state = combat_state_.of(*this);
  double interval = state ? state->get_attack_interval(attack_interval_base, attack_interval_min, rage_speed_cap)
                          : attack_interval_base;
  // A refused attack leaves the timer full, so it is tried again on the next tick rather than
  // after another interval.
  if (attack_timer_ >= interval && attack(target)) attack_timer_ = 0.0;
}

void PurrkinClawAttackAbility::face(ActorBody* target, int priority, double lock) {
  auto* animation = context->controller<AnimationController>();
  ActorBody* body = get_body();
  if (!animation || !body) return;
  // Mirrored when the target stands to the left; with no target the picture is left unmirrored.
  bool mirror = target && target->get_global_position().x < body->get_global_position().x;
  animation->submit_request(AnimationRequest::play(this, ATTACK_ANIMATION, priority, lock, mirror));
}

void PurrkinClawAttackAbility::enter_stance(ActorBody* target) {
  if (in_stance_) return;
  in_stance_ = true;
  // Zero lets refresh_stance, called right after this in the same tick, submit its first request
  // at once and start its countdown.
  stance_refresh_ = 0.0;
  face(target, STANCE_PRIORITY, STANCE_ENTER_LOCK);
  play_actor_sound(get_body(), this, HAQI_SOUND, 8, HAQI_COOLDOWN, 0.35);
}

void PurrkinClawAttackAbility::leave_stance() {
  if (!in_stance_) return;
  in_stance_ = false;
  stance_refresh_ = 0.0;
  // The context is checked because this can be reached from the battle and death hooks, outside
  // the tick.
  if (auto* animation = context ? context->controller<AnimationController>() : nullptr)
    animation->submit_request(AnimationRequest::play(this, IDLE_ANIMATION, STANCE_PRIORITY, STANCE_LEAVE_LOCK, false));
}

void PurrkinClawAttackAbility::refresh_stance(ActorBody* target, double delta) {
  stance_refresh_ = std::max(stance_refresh_ - delta, 0.0);
  if (stance_refresh_ > 0.0) return;
  // The pose is asked for again every 0.18 seconds, sooner than its 0.24 second lock runs out, so
  // it does not lapse between requests. Each request also turns the cat towards where the target
  // is now.
  stance_refresh_ = ATTACK_STANCE_REFRESH_INTERVAL;
  face(target, STANCE_PRIORITY, STANCE_REFRESH_LOCK);
}

// Returns true only when the swipe was really started. Whatever can refuse it is checked before
// the combo and the rage are touched, so a failed try costs nothing and the tick may repeat it
// freely.
bool PurrkinClawAttackAbility::attack(ActorBody* target) {
  ActorBody* body = get_body();
  engine::Weak<ActorBody> aimed(target);
  if (!body || !aimed || !target->is_alive() || target->team_id == body->team_id) return false;
  // Without a hitbox controller a claw could never land: fail it before it spends
  // the combo and the rage, so a swipe that cannot hurt is not counted as one.
  auto* hitboxes = context->controller<HitboxController>();
  if (!hitboxes) {
    if (!warned_no_hitboxes_) engine::log_warning("PurrkinClawAttackAbility: missing HitboxController.");
    warned_no_hitboxes_ = true;
    return false;
  }
  // A refusal ends the try, but a cat with no action controller at all still claws.
  if (auto* actions = context->controller<ActionController>())
    if (!actions->submit_request(
            ActionRequest::start(this, ATTACK_ACTION, attack_action_duration, attack_action_priority)))
      return false;

  bool enhanced = false;
  double bonus = 0.0;
  // register_attack has to come first: it counts this claw and decides whether it is enhanced,
  // while the second call clears that count. With no combat state beside it, the cat's claws all
  // stay plain.
  if (auto* state = find_sibling_ability<PurrkinCombatStateAbility>(*this, PurrkinCombatStateAbility::NODE_NAME)) {
    enhanced = state->register_attack();
    if (enhanced) bonus = state->consume_rage_and_reset_combo();
  }

  double damage = base_attack_damage;
  Tags tags{CLAW_TAG};
  if (enhanced) {
    // The rage is added after the multiplier and is not scaled by it: with 30 base damage, a
    // multiplier of 1.5 and 80 rage held, the claw deals 30 * 1.5 + 80 = 125.
    damage = base_attack_damage * enhanced_damage_multiplier + bonus;
    tags.push_back(ENHANCED_CLAW_TAG);
    play_actor_sound(body, this, ENHANCED_SOUND, 20, ENHANCED_COOLDOWN, 0.08);
  } else {
    play_actor_sound(body, this, SWIPE_SOUND, 15, SWIPE_COOLDOWN, 0.08);
  }
  face(target, attack_action_priority, attack_animation_lock);

  Vec2 direction = direction_to(body, target);
  show_claw(direction, enhanced);

  double distance = (target->get_global_position() - body->get_global_position()).length();
  // The circle is centred halfway to the target, but no nearer than the cat's body radius and no
  // farther than attack_range. At distance 160 it sits 80 out; at distance 60 the half, 30, is
  // raised to a body radius of 42.
  double reach = std::min(std::max(0.5 * distance, body_radius()), attack_range);
  // An enhanced claw widens the circle by a quarter, from 68 to 85 with the default radius.
  double radius = claw_hitbox_radius * (enhanced ? 1.25 : 1.0);
  hitboxes->submit_request(HitboxRequest::damage_circle(this, radius, direction * static_cast<float>(reach), damage,
                                                        claw_hitbox_duration, tags));
  play_actor_sound(body, this, HIT_SOUND, 10, HIT_COOLDOWN, 0.05);
  return true;
}

double PurrkinClawAttackAbility::body_radius() const {
  const ActorDefinition* definition = get_definition();
  return definition ? definition->body_radius : FALLBACK_BODY_RADIUS;
}

void PurrkinClawAttackAbility::ensure_claw() {
  // Cheap to call on every tick: it returns at once while the sprite lives.
  if (claw_.get()) return;
  ActorBody* body = get_body();
  engine::Node2D* effects = body && body->vfx_root ? body->vfx_root : body;
  if (!effects) return;
  auto* claw = effects->make_child<engine::Sprite2D>("PurrkinClaw");
  claw->set_texture(engine::load_texture(CLAW_IMAGE));
  // Drawn from its left edge, so the claw reaches out from the cat.
  if (const auto& texture = claw->get_texture())
    claw->set_offset(Vec2(static_cast<float>(texture->get_width()) * 0.5f, 0.0f));
  claw->set_scale(Vec2(static_cast<float>(claw_scale), static_cast<float>(claw_scale)));
  claw->set_z_index(CLAW_Z_INDEX);
  claw->hide();
  claw_ = claw;
}

void PurrkinClawAttackAbility::show_claw(Vec2 direction, bool enhanced) {
  engine::Sprite2D* claw = claw_.get();
  if (!claw) return;
  // The whole motion takes 0.15 + 0.08 + 0.25 = 0.48 seconds by default, longer than the shortest
  // interval of 0.3, so a new swipe can begin during the old one. Two tweens would then pull the
  // same sprite to different places.
  if (engine::Tween* running = claw_tween_.get()) running->kill();
  float scale = static_cast<float>(enhanced ? enhanced_claw_scale : claw_scale);
  claw->set_position(Vec2());
  claw->set_rotation(direction.angle());
  claw->set_scale(Vec2(scale, scale));
  claw->set_self_modulate(enhanced ? ENHANCED_TINT : engine::Color::white());
  claw->set_opacity(1.0);
  claw->show();

  // The tween calls these lambdas long after this method has returned, so they hold a weak
  // reference by value and do nothing once the sprite is gone.
  engine::Weak<engine::Sprite2D> weak(claw);
  auto set_position = [weak](Vec2 p) {
    if (engine::Sprite2D* c = weak.get()) c->set_position(p);
  };
  Vec2 reach = direction * static_cast<float>(claw_extend_distance * (enhanced ? 1.5 : 1.0));
  engine::Tween* tween = claw->create_tween();
  tween->tween_vec2(set_position, Vec2(), reach, claw_extend_time)->set_ease(engine::Ease::BackOut);
  tween->tween_interval(CLAW_HOLD);
  tween->tween_vec2(set_position, reach, Vec2(), claw_retract_time)->set_ease(engine::Ease::QuadIn);
  // Runs beside the retraction, not after it, so the claw fades out while it is drawn back.
  tween->parallel()->tween_float(
      [weak](double a) {
        if (engine::Sprite2D* c = weak.get()) c->set_opacity(a);
      },
      1.0, 0.0, claw_retract_time);
  engine::Weak<PurrkinClawAttackAbility> self(this);
  tween->tween_callback([self] {
    if (PurrkinClawAttackAbility* ability = self.get()) ability->hide_claw();
  });
  claw_tween_ = tween;
}

void PurrkinClawAttackAbility::hide_claw() {
  // Killed before the reset below, or its remaining steps would go on moving and fading the
  // sprite.
  if (engine::Tween* running = claw_tween_.get()) running->kill();
  claw_tween_.reset();
  engine::Sprite2D* claw = claw_.get();
  if (!claw) return;
  claw->hide();
  claw->set_opacity(1.0);
  claw->set_position(Vec2());
}

}  // namespace game
