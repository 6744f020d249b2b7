/*
 * Keeps a ball in play through a small cycle: serve aims, swings and spawns it, its touch signal
 * comes back to on_owner_touched, and that sends it off again with rally_toward. A timer in the
 * physics tick runs check_ball, which replaces a ball that is lost or has strayed. The weak link
 * ball_ names the current ball, and the ball's callbacks compare ids with it, so a late signal
 * from a replaced ball changes nothing. Battle end, death and teardown all go through remove_ball.
 */
#include "game/kits/spinzo/ping_pong_master_ability.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/kits/spinzo/ping_pong_ball_projectile.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/ping_pong_master_ability", PingPongMasterAbility);

namespace {

constexpr int PADDLE_PRIORITY = 10;
constexpr double PADDLE_COOLDOWN = 0.04;
constexpr int FACING_PRIORITY = -1;

std::string point_text(Vec2 p) { return engine::strfmt("(%.1f, %.1f)", p.x, p.y); }
std::string rect_text(engine::Rect2 r) {
  return engine::strfmt("(%.1f, %.1f, %.1f x %.1f)", r.position.x, r.position.y, r.size.x, r.size.y);
}

}  // namespace

void PingPongMasterAbility::teardown() { remove_ball(); }

void PingPongMasterAbility::on_battle_started() {
  check_timer_ = 0.0;
  remove_ball();
  // Does nothing if motion is not active yet or no enemy is found; the timed check then tries
  // again.
  serve();
}

void PingPongMasterAbility::on_battle_ended() { remove_ball(); }

void PingPongMasterAbility::on_actor_died() { remove_ball(); }

bool PingPongMasterAbility::can_act() const {
  ActorBody* body = get_body();
  BattleState* battle = get_battle();
  return body && body->is_alive() && battle && battle->is_actor_motion_active();
}

ActorBody* PingPongMasterAbility::find_target() const {
  return find_nearest_enemy(get_body(), get_roster());
}

void PingPongMasterAbility::on_physics_tick(double delta) {
  // The check timer stands still as well while he cannot act.
  if (!can_act()) return;
  ActorBody* body = get_body();
  if (ActorBody* target = find_target()) {
    // A lock-free request: it turns him between strokes and never cuts one short.
    if (auto* animation = context->controller<AnimationController>()) {
      const ActorDefinition* definition = get_definition();
      StringName idle = definition ? definition->default_animation : StringName("idle");
      bool mirror = mirror_when_target_left && target->get_global_position().x < body->get_global_position().x;
      animation->submit_request(AnimationRequest::play(this, idle, FACING_PRIORITY, 0.0, mirror));
    }
  }
  check_timer_ += delta;
  if (check_timer_ < OUT_OF_BOUNDS_CHECK_INTERVAL) return;
  // The overshoot is dropped, so checks lie at least one interval apart, not exactly one.
  check_timer_ = 0.0;
  check_ball();
}

// Serves anew if the link is empty or the ball is found out of bounds. A ball already queued for
// deletion but not yet gone takes the second branch, and its replacement waits for a later check.
void PingPongMasterAbility::check_ball() {
  if (auto* ball = dynamic_cast<engine::Node2D*>(ball_.get()); ball && !ball->is_queued_for_deletion()) {
    // The playable rectangle is widened by the margin, so a ball that has only just crossed the
    // edge is left alone.
    engine::Rect2 bounds = get_playable_arena_rect().grow(static_cast<float>(OUT_OF_BOUNDS_MARGIN));
    Vec2 at = ball->get_global_position();
    if (bounds.has_point(at)) return;
    engine::log_warning(engine::strfmt("[PingPongMaster] Ball at %s is out of bounds %s - destroying and re-serving.",
                                       point_text(at).c_str(), rect_text(bounds).c_str()));
    remove_ball();
  } else if (ball_.get()) {
    return;  // not a 2D node: nothing to look after
  }
  serve();
}

// Does not look at ball_ itself: a caller must have made sure that no ball is in play, or the old
// one would fly on unlinked.
void PingPongMasterAbility::serve() {
  if (!can_act()) return;
  ActorBody* target = find_target();
  if (!target) return;
  Vec2 aim = target->get_global_position();
  stroke(aim);
  play_paddle_sound();
  spawn_ball(aim);
}

void PingPongMasterAbility::spawn_ball(Vec2 target_pos) {
  engine::Node2D* root = context->projectile_root.get();
  if (projectile_scene.empty() || !root || root->is_queued_for_deletion()) return;
  std::unique_ptr<engine::Node> made = engine::scene_registry().create(projectile_scene);
  if (!made) return;

  ActorBody* body = get_body();
  Vec2 position = body->get_global_position();
  Vec2 direction = target_pos - position;
  direction = direction.length() < 0.01f ? Vec2(1.0f, 0.0f) : direction.normalized();
  const ActorDefinition* definition = get_definition();
  // The ball starts clear of his body, so the serve is not taken for a touch. With the fallback
  // radius that is 42 + 14 + 6 = 62 from his centre. projectile_radius is this ability's own
  // number and has to agree with the ball's real shape.
  double reach = (definition ? definition->body_radius : FALLBACK_BODY_RADIUS) + projectile_radius + SERVE_GAP;
  Vec2 start = position + direction * static_cast<float>(reach);

  engine::Node* ball = root->add_child(std::move(made));
  if (auto* ball_2d = dynamic_cast<engine::Node2D*>(ball)) ball_2d->set_global_position(start);
  // Recorded before the signals are connected, since their handlers compare against it.
  ball_ = ball;

  engine::ObjectId ball_id = ball->get_instance_id();
  auto* ping_pong = dynamic_cast<PingPongBallProjectile*>(ball);
  if (ping_pong) ping_pong->owner_touched.connect([this, ball_id](Vec2) { on_owner_touched(ball_id); }, this);
  ball->tree_exiting.connect(
      [this, ball_id] {
        // remove_ball drops the link at once, but the old node leaves the tree later, perhaps
        // after a new ball is recorded. The id check keeps that late exit from clearing the new
        // link.
        if (ball_.id() == ball_id) ball_.reset();
      },
      this);

  if (auto* fields = dynamic_cast<engine::Tunable*>(ball)) {
    // Set before setup, which reads launch_speed for the serve.
    fields->set_field("damage", projectile_damage);
    fields->set_field("launch_speed", launch_speed);
    fields->set_field("rally_speed_bonus", rally_speed_bonus);
    fields->set_field("max_ball_speed", max_ball_speed);
  }
  if (ping_pong) ping_pong->setup(start, target_pos, body, get_damage_gate());
}

void PingPongMasterAbility::on_owner_touched(engine::ObjectId ball_id) {
  // If he cannot act, the touch is ignored and the ball keeps its bounce.
  if (ball_.id() != ball_id || !ball_.get() || !can_act()) return;
  ActorBody* target = find_target();
  if (!target) return;  // nobody to return it to: it simply bounces off him
  Vec2 aim = target->get_global_position();
  stroke(aim);
  play_paddle_sound();
  if (auto* ball = dynamic_cast<PingPongBallProjectile*>(ball_.get())) ball->rally_toward(aim);
}

void PingPongMasterAbility::stroke(Vec2 aimed_point) {
  if (swing_animation.empty()) return;
  auto* animation = context->controller<AnimationController>();
  ActorBody* body = get_body();
  if (!animation || !body) return;
  // Mirrored by the point aimed at, so the swing faces the way the ball will go; a point straight
  // above or below him is not mirrored.
  bool mirror = mirror_when_target_left && aimed_point.x < body->get_global_position().x;
  animation->submit_request(
      AnimationRequest::play(this, swing_animation, swing_animation_priority, swing_animation_lock, mirror));
}

void PingPongMasterAbility::play_paddle_sound() {
  if (paddle_audio_keys.empty()) return;
  // Three keys give a pick from 0 to 2. The check above keeps an empty list from producing an
  // upper bound of -1.
  auto pick = engine::rng().randi_range(0, static_cast<std::int64_t>(paddle_audio_keys.size()) - 1);
  play_actor_sound(get_body(), this, paddle_audio_keys[static_cast<size_t>(pick)], PADDLE_PRIORITY,
                   spinzo_keys::PADDLE_COOLDOWN, PADDLE_COOLDOWN);
}

// Clears the link before freeing, so the ball's own exit handler finds no match. Without a ball it
// does nothing, which lets every ending call it freely.
void PingPongMasterAbility::remove_ball() {
  engine::Node* ball = ball_.get();
  ball_.reset();
  if (ball && !ball->is_queued_for_deletion()) ball->queue_free();
}

}  // namespace game
