/*
 * Flies a ball whose speed is set by code and not by collisions: aim_at stores the speed, and each
 * physics step writes it back onto whatever direction the last bounce left. New contacts arrive
 * through body_entered, which setup connects, and split three ways: the owner, another fighter, or
 * anything else. A ball that keeps resting on its owner is found in the physics step instead. Both
 * owner paths share one cooldown and end in the owner_touched signal, which the master ability
 * answers with rally_toward. Until setup has run, contacts and physics steps do nothing.
 */
#include "game/kits/spinzo/ping_pong_ball_projectile.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/requests.hpp"
#include "game/kits/spinzo/spinzo_keys.hpp"

namespace game {

namespace {

constexpr double BALL_MASS = 0.1;          // light: a fighter it hits is hardly pushed
constexpr float BALL_IMAGE_SCALE = 0.5f;   // the picture is drawn at twice its arena size
// Vectors shorter than this count as having no direction and are not normalized.
constexpr float MIN_LENGTH = 0.01f;

Vec2 random_direction() {
  return Vec2(1.0f, 0.0f).rotated(static_cast<float>(engine::rng().randf_range(0.0, engine::TAU)));
}

std::unique_ptr<engine::Node> make_ping_pong_ball_scene() {
  auto ball = std::make_unique<PingPongBallProjectile>("PingPongBallProjectile");
  ball->add_shape(engine::Shape2D::circle(PingPongBallProjectile::RADIUS));
  auto* sprite = ball->make_child<engine::Sprite2D>("Sprite");
  sprite->set_texture(engine::load_texture(spinzo_keys::BALL_IMAGE));
  sprite->set_scale(Vec2(BALL_IMAGE_SCALE, BALL_IMAGE_SCALE));
  return ball;
}

}  // namespace

ARENA_REGISTER_SCENE(spinzo_keys::BALL_SCENE, make_ping_pong_ball_scene);

PingPongBallProjectile::PingPongBallProjectile(engine::StringName name) : engine::RigidBody2D(name) {
  setup_thrown_body(*this, {BALL_MASS, 1.0f, COLLISION_LAYER, COLLISION_MASK, true, true});
}

void PingPongBallProjectile::setup(Vec2 start_pos, Vec2 target_pos, ActorBody* owner_actor, DamageGate* combat) {
  // The position goes first, because aim_at measures the direction from where the ball stands.
  set_global_position(start_pos);
  owner_actor_ = owner_actor;
  combat_ = combat;
  aim_at(target_pos, launch_speed);
  // Connected on the first call only: a second setup re-aims the ball without handling each
  // contact twice.
  if (!set_up_) body_entered.connect(this, &PingPongBallProjectile::on_contact_started);
  set_up_ = true;
}

void PingPongBallProjectile::rally_toward(Vec2 target_pos) {
  // Restarted here too, so the ball still touching him as it leaves is not reported again at once.
  owner_touch_cooldown_remaining_ = std::max(owner_touch_cooldown, 0.0);
  // With the default numbers a serve at 1250 comes back at 1450, then 1650, and the 19th return
  // reaches the cap of 5000. The inner max keeps the upper bound from falling below the lower one,
  // which std::clamp requires.
  double speed = std::clamp(static_cast<double>(get_linear_velocity().length()) + rally_speed_bonus, launch_speed,
                            std::max(max_ball_speed, launch_speed));
  aim_at(target_pos, speed);
}

void PingPongBallProjectile::aim_at(Vec2 point, double speed) {
  Vec2 direction = point - get_global_position();
  // A point on top of the ball gives no direction: it keeps its present heading, or takes a random
  // one if it stands still.
  if (direction.length() < MIN_LENGTH) direction = get_linear_velocity();
  if (direction.length() < MIN_LENGTH) direction = random_direction();
  current_speed_ = std::max(speed, 0.0);
  set_linear_velocity(direction.normalized() * static_cast<float>(current_speed_));
}

void PingPongBallProjectile::_integrate_forces(engine::PhysicsBodyState& state) {
  if (!set_up_) return;
  // Bounces never change the speed; only a return does.
  if (current_speed_ > 0.0) {
    // A bounce that stopped the ball dead leaves nothing to scale, so a random direction sets it
    // moving again.
    Vec2 direction = state.linear_velocity.length() < MIN_LENGTH ? random_direction()
                                                                 : state.linear_velocity.normalized();
    state.linear_velocity = direction * static_cast<float>(current_speed_);
  }
  owner_touch_cooldown_remaining_ = std::max(owner_touch_cooldown_remaining_ - state.step, 0.0);
  // Entries go as soon as they run out, so being in the map means still cooling down;
  // has_hit_cooldown relies on that and looks at no time.
  for (auto it = hit_cooldowns_.begin(); it != hit_cooldowns_.end();) {
    it->second -= state.step;
    it = it->second <= 0.0 ? hit_cooldowns_.erase(it) : std::next(it);
  }
  // A ball resting against its master is reported too, not only a fresh contact.
  if (!may_report_owner_touch()) return;
  engine::ObjectId owner_id = owner_actor_.id();
  for (int i = 0; i < state.get_contact_count(); ++i) {
    if (state.get_contact(i).collider_id != owner_id) continue;
    owner_touch_cooldown_remaining_ = std::max(owner_touch_cooldown, 0.0);
    owner_touched.emit(state.position);
    // Several contact points with him in one step count as one touch.
    return;
  }
}

bool PingPongBallProjectile::has_hit_cooldown(const engine::Object* fighter) const {
  return fighter && hit_cooldowns_.count(fighter->get_instance_id()) > 0;
}

bool PingPongBallProjectile::may_report_owner_touch() const {
  ActorBody* owner = owner_actor_.get();
  return owner_touch_cooldown_remaining_ <= 0.0 && owner && owner->is_alive();
}

void PingPongBallProjectile::report_owner_touch() {
  if (!may_report_owner_touch()) return;
  // The cooldown starts before anyone hears the touch, so one contact gives at most one return.
  owner_touch_cooldown_remaining_ = std::max(owner_touch_cooldown, 0.0);
  owner_touched.emit(get_global_position());
}

void PingPongBallProjectile::on_contact_started(engine::Node* other) {
  if (!set_up_ || !other) return;
  if (other->get_instance_id() == owner_actor_.id()) {
    report_owner_touch();
    return;
  }
  if (auto* fighter = dynamic_cast<ActorBody*>(other)) {
    engine::Weak<ActorBody> weak(fighter);
    // Direction first, damage last: nothing after hurt uses the fighter or the ball again.
    turn_toward_owner(fighter);
    if (ActorBody* still = weak.get()) hurt(still);
    return;
  }
  play_sound(wall_bounce_audio_key, spinzo_keys::WALL_BOUNCE_COOLDOWN);
  turn_toward_owner(other);
}

// Redirects the ball only if the bounce already leads roughly toward the owner. The bounce is
// judged by the line from the other body's centre to the ball, not by the velocity. With the
// threshold at 0.15, an owner 45 degrees off that line gives a dot product of about 0.71 and the
// ball turns to him; one at a right angle gives 0 and the bounce stands. If the body has no 2D
// position or shares the ball's centre, the test is skipped and the ball turns.
void PingPongBallProjectile::turn_toward_owner(const engine::Node* bounced_off) {
  ActorBody* owner = owner_actor_.get();
  if (!owner || !owner->is_alive()) return;
  Vec2 at = get_global_position();
  Vec2 to_owner = owner->get_global_position() - at;
  if (to_owner.length() < MIN_LENGTH) return;
  if (auto* body = dynamic_cast<const engine::Node2D*>(bounced_off)) {
    Vec2 rebound = at - body->get_global_position();
    if (rebound.length() > MIN_LENGTH &&
        rebound.normalized().dot(to_owner.normalized()) <= owner_bounce_alignment_threshold)
      return;
  }
  aim_at(owner->get_global_position(), current_speed_);
}

void PingPongBallProjectile::hurt(ActorBody* fighter) {
  ActorBody* owner = owner_actor_.get();
  if (!owner || !owner->is_alive() || !fighter->is_alive()) return;
  if (fighter->team_id == owner->team_id || has_hit_cooldown(fighter)) return;
  // Set before the damage is submitted, so a contact that follows from the damage already finds
  // the cooldown running.
  hit_cooldowns_[fighter->get_instance_id()] = hit_cooldown;
  play_sound(hit_audio_key, spinzo_keys::HIT_COOLDOWN);
  if (DamageGate* combat = combat_.get())
    combat->submit_damage(DamageRequest::create(owner, fighter, damage, get_global_position(), {damage_tag}));
}

void PingPongBallProjectile::play_sound(engine::StringName key, engine::StringName cooldown_key) {
  play_actor_sound(owner_actor_.get(), this, key, AUDIO_PRIORITY, cooldown_key, AUDIO_COOLDOWN);
}

}  // namespace game
