/*
 * Builds the basketball scene and runs the ball from its throw until it expires. setup() aims it,
 * connects the contact handler and starts the lifetime timer; before that, contacts and physics
 * steps are ignored. Each physics step restores the speed to launch_speed, counts the cooldowns
 * down and looks for a thrower still in contact, while a new contact is sorted into thrower, other
 * fighter or plain bounce. deflect_from() turns the ball, speeds it up and starts the cooldown
 * that silences further thrower touches.
 */
#include "game/fighter/damage_gate.hpp"
#include "game/kits/brolo/bouncing_ball_projectile.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/requests.hpp"

namespace game {

namespace {

constexpr float BALL_RADIUS = 24.0f;
constexpr double BALL_MASS = 0.2;  // light, so a fighter it hits is hardly pushed
constexpr const char* BALL_IMAGE = "assets/actors/brolo/basketball";
constexpr float BALL_IMAGE_SCALE = 0.5f;  // the picture is drawn at twice its arena size

std::unique_ptr<engine::Node> make_basketball_scene() {
  auto ball = std::make_unique<BouncingBallProjectile>("BasketballProjectile");
  ball->add_shape(engine::Shape2D::circle(BALL_RADIUS));
  auto* sprite = ball->make_child<engine::Sprite2D>("Sprite");
  sprite->set_texture(engine::load_texture(BALL_IMAGE));
  sprite->set_scale(Vec2(BALL_IMAGE_SCALE, BALL_IMAGE_SCALE));
  return ball;
}

}  // namespace

ARENA_REGISTER_SCENE(BouncingBallProjectile::SCENE, make_basketball_scene);

BouncingBallProjectile::BouncingBallProjectile(engine::StringName name) : engine::RigidBody2D(name) {
  setup_thrown_body(*this, {BALL_MASS, 1.0f, COLLISION_LAYER, COLLISION_MASK, true, true});
}

void BouncingBallProjectile::setup(Vec2 start_pos, Vec2 target_pos, ActorBody* owner_actor,
                                   DamageGate* combat) {
  // Calling this again relaunches the same ball: position, owner, velocity and timer are replaced,
  // but launch_speed keeps what earlier deflections added.
  set_global_position(start_pos);
  owner_actor_ = owner_actor;
  combat_ = combat;
  // Only the side of the target matters, not its distance or height; a target at the same x counts
  // as right.
  float side = target_pos.x - start_pos.x < 0.0f ? -1.0f : 1.0f;
  // With -45 degrees and speed 1200 the velocity is about (849, -849) towards the right and (-849,
  // -849) towards the left, where negative y is up.
  double a = launch_angle_deg * engine::PI / 180.0;
  set_linear_velocity(Vec2(side * std::cos(-a), std::sin(a)) * launch_speed);
  // Connected on the first setup only, or a second one would handle each contact twice.
  if (!set_up_) body_entered.connect(this, &BouncingBallProjectile::on_contact_started);
  // A ball may be set up before it enters the tree, so the current tree serves as a stand-by for
  // the timer.
  engine::SceneTree* tree = get_tree() ? get_tree() : engine::SceneTree::current();
  if (tree) {
    // The old timer has to go first, or it would end the relaunched ball early.
    if (lifetime_timer_) tree->cancel_timer(lifetime_timer_);
    lifetime_timer_ = tree->create_timer(lifetime, [this] { on_lifetime_ended(); }, this, engine::TimeMode::Game);
  }
  set_up_ = true;
}

void BouncingBallProjectile::deflect_from(Vec2 world_position) {
  owner_touch_cooldown_remaining_ = std::max(owner_touch_cooldown, 0.0);
  // The raised speed is stored, not just applied, because _integrate_forces resets the velocity to
  // launch_speed: 1200 becomes 1380, then 1560. The floor of 0 keeps a negative bonus from
  // reversing the ball.
  launch_speed = std::max(launch_speed + owner_deflect_speed_bonus, 0.0);
  Vec2 direction = get_global_position() - world_position;
  // When the ball sits on the given point there is no direction away from it, so it turns back on
  // its path; if it is also at rest, it leaves at a random angle.
  if (direction.length() < 0.01f) direction = -get_linear_velocity();
  if (direction.length() < 0.01f)
    direction = Vec2(1.0f, 0.0f).rotated(static_cast<float>(engine::rng().randf_range(0.0, engine::TAU)));
  set_linear_velocity(direction.normalized() * launch_speed);
}

void BouncingBallProjectile::_integrate_forces(engine::PhysicsBodyState& state) {
  if (!set_up_) return;
  // Bounces may not change the speed: only a deflection does.
  if (state.linear_velocity.length_squared() > 0.0001f)
    state.linear_velocity = state.linear_velocity.normalized() * launch_speed;

  // This runs before the touch check below, so a cooldown that ends in this step already allows a
  // report.
  owner_touch_cooldown_remaining_ = std::max(owner_touch_cooldown_remaining_ - state.step, 0.0);
  for (auto it = hit_cooldowns_.begin(); it != hit_cooldowns_.end();) {
    it->second -= state.step;
    // erase() returns the next valid iterator; advancing the erased one would be undefined.
    it = it->second <= 0.0 ? hit_cooldowns_.erase(it) : std::next(it);
  }

  // A thrower still leaning on its ball keeps reporting until one touch is taken.
  if (!may_report_owner_touch()) return;
  engine::ObjectId owner_id = owner_actor_.id();
  for (int i = 0; i < state.get_contact_count(); ++i) {
    if (state.get_contact(i).collider_id != owner_id) continue;
    // One report per step is enough, even when several contact points belong to the thrower.
    owner_touched.emit(state.position);
    return;
  }
}

bool BouncingBallProjectile::has_hit_cooldown(const engine::Object* fighter) const {
  return fighter && hit_cooldowns_.count(fighter->get_instance_id()) > 0;
}

bool BouncingBallProjectile::may_report_owner_touch() const {
  ActorBody* owner = owner_actor_.get();
  return owner_touch_cooldown_remaining_ <= 0.0 && owner && owner->is_alive();
}

void BouncingBallProjectile::on_contact_started(engine::Node* other) {
  if (!set_up_ || !other) return;
  // The thrower is recognised by id before the fighter cast, so it is neither hurt nor given a
  // bounce sound, even while its touch cooldown runs.
  if (other->get_instance_id() == owner_actor_.id()) {
    if (may_report_owner_touch()) owner_touched.emit(get_global_position());
    return;
  }
  if (auto* fighter = dynamic_cast<ActorBody*>(other)) {
    hurt(fighter);
    return;
  }
  play_sound(bounce_audio_key, bounce_audio_cooldown_key);
}

void BouncingBallProjectile::hurt(ActorBody* fighter) {
  ActorBody* owner = owner_actor_.get();
  // Once the thrower is dead or gone the ball still bounces but hurts nobody.
  if (!owner || !owner->is_alive() || !fighter->is_alive()) return;
  if (fighter->team_id == owner->team_id || has_hit_cooldown(fighter)) return;
  // Keyed by instance id, so the entry keeps no pointer to a fighter that may be freed meanwhile.
  hit_cooldowns_[fighter->get_instance_id()] = hit_cooldown;
  play_sound(hit_audio_key, hit_audio_cooldown_key);
  if (DamageGate* combat = combat_.get())
    combat->submit_damage(DamageRequest::create(owner, fighter, damage, get_global_position(), {damage_tag}));
}

void BouncingBallProjectile::play_sound(engine::StringName key, engine::StringName cooldown_key) {
  play_actor_sound(owner_actor_.get(), this, key, AUDIO_PRIORITY, cooldown_key, AUDIO_COOLDOWN, sfx_volume_db);
}

void BouncingBallProjectile::on_lifetime_ended() {
  // The timer has fired, so its id is cleared and a later setup() will not try to cancel it.
  lifetime_timer_ = 0;
  if (is_queued_for_deletion()) return;
  // Listeners are told while the ball still exists; a ball already queued for deletion sends no
  // signal.
  expired.emit();
  queue_free();
}

}  // namespace game
