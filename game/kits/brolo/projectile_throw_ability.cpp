/*
 * Runs a fighter's throw cycle. The physics tick counts the cooldown down and, when nothing blocks
 * a throw and an enemy is found, claims the shoot action and starts a windup task. The windup ends
 * in release, which checks the situation again and spawns the ball; the cooldown starts only if a
 * ball was made. Balls report back through signals: a touch by the owner may become an elbow
 * strike that shortens the cooldown and deflects the ball, and a ball that goes is taken off the
 * list. throw_sequence_ ties a waiting windup to its throw.
 */
#include "game/fighter/damage_gate.hpp"
#include "game/kits/brolo/projectile_throw_ability.hpp"

#include <algorithm>

#include "engine/core/registry.hpp"
#include "game/kits/brolo/brolo_drink_ability.hpp"
#include "game/kits/brolo/brolo_elbow_ability.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/thrown_projectile.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/projectile_throw_ability", ProjectileThrowAbility);

namespace {
const StringName SHOOT_ACTION("shoot");
}

// Raising the number makes a waiting windup find a mismatch and return. That windup never reaches
// release, so it does not reset state_; the battle hooks set READY themselves after this call.
void ProjectileThrowAbility::cancel_throw() {
  ++throw_sequence_;
  remove_all_projectiles();
}

void ProjectileThrowAbility::teardown() {
  cancel_throw();
  cooldown_remaining_ = 0.0;
  cooldown_reduction_used_ = 0.0;
}

void ProjectileThrowAbility::on_battle_started() {
  cancel_throw();
  state_ = ThrowState::READY;
  cooldown_remaining_ = 0.0;
  cooldown_reduction_used_ = 0.0;
}

void ProjectileThrowAbility::on_battle_ended() {
  // The thrower is dead: its balls go, but the cooldown keeps its value.
  cancel_throw();
  state_ = ThrowState::READY;
  cooldown_reduction_used_ = 0.0;
}

void ProjectileThrowAbility::on_actor_died() { on_battle_ended(); }

// Asked both when a throw starts and again in release, so a drink, a death or a halt of motion
// during the windup also stops the ball.
bool ProjectileThrowAbility::can_act() const {
  if (auto* drink = drink_.of(*this))
    if (drink->is_drinking()) return false;
  ActorBody* body = get_body();
  BattleState* battle = get_battle();
  return body && body->is_alive() && battle && battle->is_actor_motion_active();
}

bool ProjectileThrowAbility::may_start_throw() const {
  if (state_ != ThrowState::READY || cooldown_remaining_ > 0.0) return false;
  // A limit of zero or less means no limit. The count is current because the tick prunes dead
  // entries before it asks.
  if (max_active_projectiles > 0 && static_cast<int>(active_projectiles_.size()) >= max_active_projectiles)
    return false;
  auto* actions = context->controller<ActionController>();
  // A fighter without an ActionController has nothing to arbitrate, so the throw is allowed.
  return !actions || actions->can_start(SHOOT_ACTION, animation_priority);
}

void ProjectileThrowAbility::on_physics_tick(double delta) {
  // Runs before the checks that can end the tick, so the cooldown keeps falling while the fighter
  // drinks or cannot act.
  cooldown_remaining_ = std::max(cooldown_remaining_ - delta, 0.0);
  prune_projectiles();
  if (!can_act() || !may_start_throw()) return;

  ActorBody* body = get_body();
  ActorBody* target = find_nearest_enemy(body, get_roster());
  if (!target) return;

  if (auto* actions = context->controller<ActionController>()) {
    // The action covers at least the windup, so it is not set to run out before the ball leaves: a
    // lock of 0.4 with a windup of 1.0 requests 1.0.
    double duration = std::max(animation_lock, throw_windup_time);
    if (!actions->submit_request(ActionRequest::start(this, SHOOT_ACTION, duration, animation_priority))) return;
  }
  // Must come before the task starts. With a windup of zero the task goes to release without
  // waiting, and release does nothing unless the state is THROWING.
  state_ = ThrowState::THROWING;
  start_task(windup(target));
}

// The target is held weakly because it may vanish during the wait. The fresh number marks this
// windup as the current one.
engine::Task ProjectileThrowAbility::windup(engine::Weak<ActorBody> target) {
  int seq = ++throw_sequence_;
  if (throw_windup_time > 0.0) {
    co_await engine::wait_seconds(throw_windup_time);
    // A different number means the throw was cancelled while waiting. It leaves without touching
    // state_, which may by then belong to a newer throw.
    if (seq != throw_sequence_) co_return;
  }
  release(target);
}

void ProjectileThrowAbility::release(const engine::Weak<ActorBody>& target) {
  if (state_ != ThrowState::THROWING) return;
  auto* actions = context->controller<ActionController>();
  // A stronger action (an elbow, a drink) took over during the windup: no ball, no cooldown.
  if (!can_act() || (actions && !actions->get_current_action().empty() &&
                     actions->get_current_action() != SHOOT_ACTION)) {
    // With the state back at READY and no cooldown set, a later tick may try again as soon as its
    // checks pass.
    state_ = ThrowState::READY;
    return;
  }

  ActorBody* body = get_body();
  Vec2 position = body->get_global_position();
  ActorBody* aimed = target.get();
  // Aims at where the target is now, not where it was when the windup began. If it no longer
  // exists, the ball goes straight to the right.
  Vec2 aim_point = aimed ? aimed->get_global_position() : position + Vec2(1.0f, 0.0f);

  if (!shoot_animation.empty()) {
    if (auto* animation = context->controller<AnimationController>()) {
      bool mirror = mirror_when_target_left && aim_point.x < position.x;
      animation->submit_request(
          AnimationRequest::play(this, shoot_animation, animation_priority, animation_lock, mirror));
    }
  }
  play_actor_sound(body, this, throw_audio_key, AUDIO_PRIORITY, throw_audio_cooldown_key, AUDIO_COOLDOWN,
                   sfx_volume_db);

  bool spawned = spawn_projectile(aim_point);
  state_ = ThrowState::READY;
  // Only a real ball costs a cooldown. Each such throw also starts with the full allowance for
  // elbow reductions.
  if (spawned) {
    cooldown_remaining_ = std::max(throw_cooldown, 0.0);
    cooldown_reduction_used_ = 0.0;
  }
}

// Returns false, with no ball in the arena, when the scene name is empty, the projectile root is
// missing or going, or the registry makes nothing. Release then leaves the cooldown alone.
bool ProjectileThrowAbility::spawn_projectile(Vec2 aim_point) {
  engine::Node2D* root = context->projectile_root.get();
  if (projectile_scene.empty() || !root || root->is_queued_for_deletion()) return false;
  std::unique_ptr<engine::Node> made = engine::scene_registry().create(projectile_scene);
  if (!made) return false;

  ActorBody* body = get_body();
  Vec2 position = body->get_global_position();
  // A target straight above or below counts as being on the right.
  float side = aim_point.x - position.x < 0.0f ? -1.0f : 1.0f;
  const ActorDefinition* definition = get_definition();
  // With the fallback body radius of 42 and a ball radius of 24 the reach is 66, so the ball
  // appears 66 units to the side and 66 up.
  double reach = (definition ? definition->body_radius : FALLBACK_BODY_RADIUS) + projectile_radius;
  // Up and forward of the thrower, clear of its body.
  Vec2 spawn_position = position + Vec2(side * reach, -reach);

  engine::Node* ball = root->add_child(std::move(made));
  if (auto* ball_2d = dynamic_cast<engine::Node2D*>(ball)) ball_2d->set_global_position(spawn_position);
  active_projectiles_.emplace_back(ball);

  // The handlers capture the id, not the pointer, so a late signal looks the ball up in the list
  // instead of touching a node that may be gone.
  engine::ObjectId ball_id = ball->get_instance_id();
  auto* thrown = dynamic_cast<ThrownProjectile*>(ball);
  if (thrown) {
    thrown->owner_touched.connect([this, ball_id](Vec2 at) { on_owner_touched(ball_id, at); }, this);
    thrown->expired.connect([this, ball_id] { forget_projectile(ball_id); }, this);
  }
  // Catches the ways a ball can leave the tree without expiring. Being forgotten twice does no
  // harm, since the second pass finds no match.
  ball->tree_exiting.connect([this, ball_id] { forget_projectile(ball_id); }, this);

  // Set before the ball's own set-up, so the lifetime it starts there is ours.
  if (auto* fields = dynamic_cast<engine::Tunable*>(ball)) {
    fields->set_field("damage", projectile_damage);
    fields->set_field("launch_speed", projectile_speed);
    fields->set_field("speed", projectile_speed);
    fields->set_field("owner_deflect_speed_bonus", projectile_owner_deflect_speed_bonus);
    fields->set_field("lifetime", projectile_lifetime);
  }
  if (thrown) thrown->setup(spawn_position, aim_point, body, get_damage_gate());
  return true;
}

void ProjectileThrowAbility::on_owner_touched(engine::ObjectId ball_id, Vec2 world_position) {
  // Ignores a ball that is no longer listed, such as one cancel_throw has released but the engine
  // has not yet deleted.
  if (!is_active(ball_id)) return;
  auto* elbow = find_sibling_ability<BroloElbowAbility>(*this, BroloElbowAbility::NODE_NAME);
  // The elbow ability decides whether the touch counts. If it refuses, the cooldown and the ball's
  // path stay as they are.
  if (!elbow || !elbow->try_elbow_projectile(world_position)) return;
  double reduced = reduce_throw_cooldown_from_owner_elbow();
  if (reduced > 0.0) elbow->notify_throw_cooldown_reduced(reduced);
  // Looked up by id only after the strike, in case the ball went away during it.
  auto* thrown = dynamic_cast<ThrownProjectile*>(engine::Object::from_id(ball_id));
  ActorBody* body = get_body();
  if (thrown && body) thrown->deflect_from(body->get_presented_global_position());
}

// The cut is the smallest of the step, the allowance left for this throw and the time remaining.
// With a step of 1.0, a maximum of 5.0, 4.5 already used and 3.0 seconds to go, it cuts 0.5,
// leaving 2.5 seconds and no allowance.
double ProjectileThrowAbility::reduce_throw_cooldown_from_owner_elbow() {
  if (cooldown_remaining_ <= 0.0) return 0.0;
  double cap = std::max(owner_elbow_max_cooldown_reduction - cooldown_reduction_used_, 0.0);
  double cut = std::min({owner_elbow_cooldown_reduction, cap, cooldown_remaining_});
  if (cut <= 0.0) return 0.0;
  cooldown_remaining_ = std::max(cooldown_remaining_ - cut, 0.0);
  cooldown_reduction_used_ += cut;
  return cut;
}

std::vector<engine::Node*> ProjectileThrowAbility::get_active_projectiles() const {
  std::vector<engine::Node*> out;
  for (const auto& ball : active_projectiles_)
    if (engine::Node* node = ball.get()) out.push_back(node);
  return out;
}

bool ProjectileThrowAbility::is_active(engine::ObjectId ball_id) const {
  return std::any_of(active_projectiles_.begin(), active_projectiles_.end(),
                     [ball_id](const engine::Weak<engine::Node>& b) { return b.id() == ball_id; });
}

void ProjectileThrowAbility::forget_projectile(engine::ObjectId ball_id) {
  std::erase_if(active_projectiles_, [ball_id](const engine::Weak<engine::Node>& b) { return b.id() == ball_id; });
}

void ProjectileThrowAbility::prune_projectiles() {
  std::erase_if(active_projectiles_, [](const engine::Weak<engine::Node>& b) { return !b.get(); });
}

void ProjectileThrowAbility::remove_all_projectiles() {
  // Take the list first: freeing a ball makes it forget itself.
  std::vector<engine::Weak<engine::Node>> balls;
  // forget_projectile erases from active_projectiles_, which would invalidate the loop if it ran
  // over that same vector. After the swap it works on an empty one.
  balls.swap(active_projectiles_);
  for (const auto& ball : balls)
    if (engine::Node* node = ball.get()) node->queue_free();
}

}  // namespace game
