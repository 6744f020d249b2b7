/*
 * Throws a bouncing body at constant speed that is used up by the first living enemy it touches.
 * The registered scene builder supplies the solid circle and a separate trigger; setup then aims
 * it, connects the signals and starts the lifetime timer, and until setup has run the physics step
 * and contact handlers do nothing. The trigger deals damage while solid contacts only make the
 * bounce sound. A hit and the timer end it the same way, by emitting expired and queueing
 * deletion.
 */
#include "game/kits/grampo/phone_projectile.hpp"

#include <algorithm>

#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/requests.hpp"

namespace game {

namespace {

constexpr float BODY_RADIUS = 20.0f;
// Three units wider than the solid circle, so an enemy can be detected before the solver turns the
// phone away.
constexpr float HIT_RADIUS = 23.0f;
constexpr double PHONE_MASS = 0.15;  // light: a fighter it bounces off is hardly pushed
constexpr float IMAGE_SCALE = 0.5f;  // drawn at twice its arena size
constexpr float MIN_AIM_DISTANCE = 0.01f;

std::unique_ptr<engine::Node> make_phone_scene() {
  auto phone = std::make_unique<PhoneProjectile>();
  phone->add_shape(engine::Shape2D::circle(BODY_RADIUS));
  auto* area = phone->make_child<engine::Area2D>(PhoneProjectile::HIT_AREA);
  // On no layer itself, the trigger only looks for others, through the mask bit for fighters.
  area->set_collision_layer(0);
  area->set_collision_mask(1u << 1);
  area->add_shape(engine::Shape2D::circle(HIT_RADIUS));
  auto* sprite = phone->make_child<engine::Sprite2D>("Sprite");
  sprite->set_texture(engine::load_texture(PhoneProjectile::IMAGE));
  sprite->set_scale(engine::Vec2(IMAGE_SCALE, IMAGE_SCALE));
  return phone;
}

}  // namespace

ARENA_REGISTER_SCENE(PhoneProjectile::SCENE, make_phone_scene);

PhoneProjectile::PhoneProjectile(engine::StringName name) : engine::RigidBody2D(name) {
  setup_thrown_body(*this, {PHONE_MASS, 1.0f, COLLISION_LAYER, COLLISION_MASK, false, true});
}

void PhoneProjectile::setup(engine::Vec2 start_pos, engine::Vec2 target_pos, ActorBody* owner_actor,
                            DamageGate* combat) {
  set_global_position(start_pos);
  owner_actor_ = owner_actor;
  combat_ = combat;
  if (owner_actor) add_collision_exception_with(owner_actor);
  engine::Vec2 to = target_pos - start_pos;
  // A target on top of the start point has no direction to normalise, so the throw goes right.
  engine::Vec2 direction = to.length() < MIN_AIM_DISTANCE ? engine::Vec2(1.0f, 0.0f) : to.normalized();
  engine::Vec2 velocity = direction * static_cast<float>(launch_speed);
  set_linear_velocity(velocity);
  // The spin follows the horizontal direction: 18 thrown right, -18 thrown left.
  set_angular_velocity(spin_speed * (velocity.x < 0.0f ? -1.0 : 1.0));
  // Signals are connected on the first setup only; connecting again on a relaunch would run each
  // handler twice per contact.
  if (!set_up_) {
    if (auto* area = dynamic_cast<engine::Area2D*>(find_child(HIT_AREA, false))) {
      hit_area_ = area;
      area->body_entered.connect(this, &PhoneProjectile::on_hit_area_entered);
    }
    body_entered.connect(this, &PhoneProjectile::on_contact_started);
  }
  set_up_ = true;
  engine::SceneTree* tree = get_tree() ? get_tree() : engine::SceneTree::current();
  if (tree) {
    // The previous throw's timer would otherwise end a relaunched phone early.
    if (lifetime_timer_) tree->cancel_timer(lifetime_timer_);
    lifetime_timer_ = tree->create_timer(lifetime, [this] { on_lifetime_ended(); }, this, engine::TimeMode::Game);
  }
}

void PhoneProjectile::deflect_from(engine::Vec2 world_position) {
  engine::Vec2 away = get_global_position() - world_position;
  // When the point lies on the phone itself, it turns back along its path; a phone that is also at
  // rest is left unchanged.
  if (away.length() < MIN_AIM_DISTANCE) away = -get_linear_velocity();
  if (away.length() < MIN_AIM_DISTANCE) return;
  set_linear_velocity(away.normalized() * static_cast<float>(launch_speed));
}

void PhoneProjectile::_integrate_forces(engine::PhysicsBodyState& state) {
  if (!set_up_) return;
  // A trigger under a moving body is not carried along by the solver: put it back on the phone.
  if (auto* area = hit_area_.get()) area->set_position(engine::Vec2());
  // Walls and bodies turn it, never slow it.
  if (state.linear_velocity.length() > 0.01f)
    state.linear_velocity = state.linear_velocity.normalized() * static_cast<float>(launch_speed);
  // erase returns the next entry, which keeps the loop valid while removing. A cooldown of 0.35
  // lasts about 21 steps at 60 per second.
  for (auto it = hit_cooldowns_.begin(); it != hit_cooldowns_.end();) {
    it->second -= state.step;
    it = it->second <= 0.0 ? hit_cooldowns_.erase(it) : std::next(it);
  }
}

bool PhoneProjectile::has_hit_cooldown(const engine::Object* fighter) const {
  return fighter && hit_cooldowns_.count(fighter->get_instance_id()) > 0;
}

void PhoneProjectile::on_hit_area_entered(engine::Node* body) {
  auto* fighter = dynamic_cast<ActorBody*>(body);
  // Deletion is deferred, so a second enemy touched after the hit must be turned away here, or one
  // phone would hurt both.
  if (!fighter || !set_up_ || is_queued_for_deletion()) return;
  ActorBody* owner = owner_actor_.get();
  if (!owner || !owner->is_alive() || !fighter->is_alive()) return;
  if (fighter == owner || fighter->team_id == owner->team_id) return;
  if (has_hit_cooldown(fighter)) return;
  hit_cooldowns_[fighter->get_instance_id()] = hit_cooldown;
  play_actor_sound(owner, this, hit_audio_key, AUDIO_PRIORITY, hit_audio_cooldown_key, AUDIO_COOLDOWN);
  // Without a gate no damage is dealt, but the phone is still spent.
  if (DamageGate* combat = combat_.get())
    combat->submit_damage(DamageRequest::create(owner, fighter, damage, get_global_position(), {damage_tag}));
  expired.emit();
  queue_free();
}

void PhoneProjectile::on_contact_started(engine::Node* other) {
  // Fighters are left out, so bouncing off one makes no bounce sound.
  if (!set_up_ || !other || dynamic_cast<ActorBody*>(other)) return;
  play_actor_sound(owner_actor_.get(), this, bounce_audio_key, AUDIO_PRIORITY, bounce_audio_cooldown_key,
                   AUDIO_COOLDOWN);
}

void PhoneProjectile::on_lifetime_ended() {
  // The timer has fired; zero tells a later setup that there is nothing to cancel.
  lifetime_timer_ = 0;
  if (is_queued_for_deletion()) return;
  expired.emit();
  queue_free();
}

}  // namespace game
