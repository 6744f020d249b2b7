/*
 * Drives one tomato as a state machine: the thrower's side poses it while it is summoned or
 * orbits, a throw lets it steer itself, and a hit or the lack of a target sends it bouncing to a
 * spot where its owner can collect it. The state decides what a physics step does and how a
 * reported contact is read, so state and contact reporting change together. `setup` has to run
 * before a throw or a physics step has any effect. Owner, ability, damage gate and target are held
 * weakly and looked up at each use.
 */
#include "game/kits/rovik/rovik_tomato_projectile.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/requests.hpp"
#include "game/kits/rovik/rovik_ability.hpp"
#include "game/kits/rovik/rovik_keys.hpp"

namespace game {

namespace {

constexpr int HIT_SOUND_PRIORITY = 12;
constexpr double HIT_SOUND_COOLDOWN = 0.08;
constexpr double TAU = 2.0 * M_PI;

std::unique_ptr<engine::Node> make_tomato_scene() {
  auto tomato = std::make_unique<RovikTomatoProjectile>();
  tomato->add_shape(engine::Shape2D::circle(RovikTomatoProjectile::SHAPE_RADIUS));
  auto* sprite = tomato->make_child<engine::Sprite2D>(RovikTomatoProjectile::IMAGE_NODE);
  sprite->set_texture(engine::load_texture(rovik_keys::TOMATO_IMAGE));
  return tomato;
}

// The squared length is compared, so the limit is a length of 0.01; anything shorter has no usable
// direction and gives the fallback.
Vec2 unit_or(Vec2 v, Vec2 fallback) { return v.length_squared() > 0.0001f ? v.normalized() : fallback; }

}  // namespace

ARENA_REGISTER_SCENE(rovik_keys::TOMATO_SCENE, make_tomato_scene);

RovikTomatoProjectile::RovikTomatoProjectile(engine::StringName name) : engine::Area2D(name) {
  set_collision_layer(COLLISION_LAYER);
  set_collision_mask(COLLISION_MASK);
  body_entered.connect(this, &RovikTomatoProjectile::on_body_entered);
}

void RovikTomatoProjectile::_ready() {
  set_contacts(false);
  scale_image();
}

void RovikTomatoProjectile::setup(ActorBody* owner, RovikAbility* owner_ability, DamageGate* combat_gate, int index,
                                  engine::StringName voice, engine::StringName hit_audio, double damage) {
  owner_actor = owner;
  ability = owner_ability;
  combat = combat_gate;
  tomato_index = index;
  voice_key = voice;
  hit_audio_key = hit_audio;
  damage_amount = damage;
  set_up_ = true;
  scale_image();
}

// Fits the larger side: a texture of 108 by 90 gets 54 / 108 = 0.5 and shows as 54 by 45. The
// factor comes from the texture, not from the current scale, so `_ready` and `setup` can both call
// this without shrinking the picture twice.
void RovikTomatoProjectile::scale_image() {
  auto* sprite = dynamic_cast<engine::Sprite2D*>(get_child_by_name(IMAGE_NODE));
  if (!sprite || !sprite->get_texture()) return;
  int larger = std::max(sprite->get_texture()->get_width(), sprite->get_texture()->get_height());
  if (larger <= 0) return;
  float s = static_cast<float>(VISUAL_SIZE / larger);
  sprite->set_scale(Vec2(s, s));
}

void RovikTomatoProjectile::set_contacts(bool on) {
  if (is_monitoring() != on) set_monitoring(on);
}

void RovikTomatoProjectile::set_summon_pose(Vec2 point, double angle) {
  set_summon_pose(point, angle, summon_to_parent());
}

void RovikTomatoProjectile::set_summon_pose(Vec2 point, double angle, const engine::Transform2D& to_parent) {
  state = TomatoState::SUMMONING;
  set_position_and_rotation(to_parent.xform(point), angle);
  set_contacts(false);
  // A centre remembered from an earlier orbit would be stale by the next one, and the glide would
  // measure its offset from the wrong place.
  has_orbit_centre_ = false;
  set_visible(true);
}

void RovikTomatoProjectile::enter_orbit() {
  state = TomatoState::ORBITING;
  target_actor.reset();
  set_contacts(false);
  has_orbit_centre_ = false;
  set_visible(true);
}

void RovikTomatoProjectile::set_orbit_pose(Vec2 point, double step, const ActorBody* thrower, Vec2 thrower_at,
                                           const engine::Transform2D* to_parent) {
  if (state != TomatoState::ORBITING) return;
  const double angle = get_rotation() + spin_speed * step;
  if (to_parent) set_position_and_rotation(to_parent->xform(point), angle);
  else set_global_position_and_rotation(point, angle);
  if (ActorBody* owner = owner_actor.get()) {
    // Remembering the centre lets a later switch to the gliding variant start from the offset the
    // tomato really has.
    orbit_centre_ = owner == thrower ? thrower_at : owner->get_global_position();
    has_orbit_centre_ = true;
  }
}

// The old offset is measured from the last centre and applied to the new one, so the thrower's
// movement carries over in full and only the offset is eased. On one axis: centre 0 moves to 10,
// tomato at 100, wanted offset 80, blend 0.13: the offset becomes 97.4 and the tomato stands at
// 107.4.
void RovikTomatoProjectile::set_orbit_target_offset(Vec2 centre, Vec2 offset, double step,
                                                    const engine::Transform2D* to_parent) {
  if (state != TomatoState::ORBITING) return;
  Vec2 current_centre = has_orbit_centre_ ? orbit_centre_ : centre;
  Vec2 current_offset = get_global_position() - current_centre;
  // The step is the same nearly every call: its blend is worked out once.
  if (!(step == blend_step_)) {
    // The exponential makes the glide independent of step length: two half steps cover as much as
    // a whole one. A step of 1/60 gives about 0.13. The kept step starts as NaN, which equals
    // nothing, so the first call computes the blend.
    blend_step_ = step;
    blend_ = static_cast<float>(1.0 - std::exp(-ORBIT_REBALANCE_SPEED * step));
  }
  const float blend = blend_;
  const Vec2 point = centre + current_offset + (offset - current_offset) * blend;
  const double angle = get_rotation() + spin_speed * step;
  if (to_parent) set_position_and_rotation(to_parent->xform(point), angle);
  else set_global_position_and_rotation(point, angle);
  orbit_centre_ = centre;
  has_orbit_centre_ = true;
}

// The owner is checked too: once he is dead or leaving, no candidate is valid, and a tomato in
// flight drops to the floor.
bool RovikTomatoProjectile::is_valid_target(const ActorBody* candidate) const {
  const ActorBody* owner = owner_actor.get();
  if (!owner || owner->is_queued_for_deletion() || !candidate || candidate->is_queued_for_deletion()) return false;
  return candidate != owner && candidate->team_id != owner->team_id && owner->is_alive() && candidate->is_alive();
}

ActorBody* RovikTomatoProjectile::ask_ability_for_target() const {
  RovikAbility* owner_ability = ability.get();
  return owner_ability ? owner_ability->find_target() : nullptr;
}

void RovikTomatoProjectile::throw_to_target(ActorBody* target) {
  if (!set_up_) return;
  // The ability's own pick may be null as well. The tomato still starts homing, and its next
  // physics step asks once more before giving up.
  if (!is_valid_target(target)) target = ask_ability_for_target();
  state = TomatoState::HOMING;
  target_actor = target;
  set_contacts(true);
  has_orbit_centre_ = false;
  set_visible(true);
  if (is_valid_target(target)) {
    direction_ = unit_or(target->get_global_position() - get_global_position(), Vec2(1.0f, 0.0f));
  } else if (ActorBody* owner = owner_actor.get()) {
    direction_ = unit_or(owner->get_linear_velocity(), Vec2(1.0f, 0.0f));
  } else {
    direction_ = Vec2(1.0f, 0.0f);
  }
}

void RovikTomatoProjectile::_physics_process(double delta) {
  if (!set_up_) return;
  switch (state) {
    case TomatoState::HOMING: homing_step(delta); break;
    case TomatoState::LANDING: bounce_step(delta); break;
    case TomatoState::ORBITING: set_rotation(get_rotation() + spin_speed * delta); break;
    default: break;
  }
}

void RovikTomatoProjectile::homing_step(double delta) {
  ActorBody* target = target_actor.get();
  if (!is_valid_target(target)) {
    target = ask_ability_for_target();
    target_actor = target;
    if (!is_valid_target(target)) {
      // With nobody to chase, it comes down 40 units further along its heading, or nearer if the
      // arena's edge is in the way.
      bounce_to(get_global_position() + direction_ * static_cast<float>(NO_TARGET_AHEAD));
      return;
    }
  }
  Vec2 desired = target->get_global_position() - get_global_position();
  if (desired.length_squared() > 0.0f) {
    // The heading moves a share of the way to the target, 8 / 60 = 0.13 per step at the defaults;
    // the cap of 1 keeps a long step from overshooting. If old and wanted headings cancel out, the
    // old one stays.
    float turn = static_cast<float>(std::clamp(homing_turn_speed * delta, 0.0, 1.0));
    direction_ = unit_or(direction_ + (desired.normalized() - direction_) * turn, direction_);
  }
  set_global_position_and_rotation(
      get_global_position() + direction_ * static_cast<float>(std::max(homing_speed, 0.0) * delta),
      get_rotation() + spin_speed * delta);
  // This distance test works beside the contact signal. At 820 a second and 60 steps, one step
  // covers about 13.7, well below the radius of 34.
  if (get_global_position().distance_to(target->get_global_position()) <= IMPACT_RADIUS) hit(target);
}

void RovikTomatoProjectile::on_body_entered(engine::Node* body) {
  auto* fighter = dynamic_cast<ActorBody*>(body);
  if (!fighter || is_queued_for_deletion()) return;
  if (state == TomatoState::GROUNDED) {
    if (fighter != owner_actor.get()) return;
    RovikAbility* owner_ability = ability.get();
    // Only an accepted pickup puts it back into orbit; refused, it stays lying where it is.
    if (owner_ability && owner_ability->request_pickup(this)) enter_orbit();
    return;
  }
  if (state == TomatoState::HOMING && is_valid_target(fighter)) hit(fighter);
}

void RovikTomatoProjectile::hit(ActorBody* fighter) {
  // Contact and distance can both report the same fighter; the first hit leaves HOMING through
  // `bounce_to`, so the second does nothing here.
  if (state != TomatoState::HOMING || !is_valid_target(fighter)) return;
  ActorBody* owner = owner_actor.get();
  engine::Weak<ActorBody> victim(fighter);
  if (DamageGate* gate = combat.get())
    gate->submit_damage(DamageRequest::create(owner, fighter, damage_amount, get_global_position(),
                                              {rovik_keys::TOMATO_TAG}));
  // The damage may have ended the battle and freed things; look everything up again.
  owner = owner_actor.get();
  play_actor_sound(owner, this, hit_audio_key, HIT_SOUND_PRIORITY, rovik_keys::TOMATO_HIT_SOUND, HIT_SOUND_COOLDOWN);
  ActorBody* still = victim.get();
  // The resting spot is drawn 70 to 145 units from the victim, or from the tomato itself if the
  // victim is gone.
  Vec2 centre = still ? still->get_global_position() : get_global_position();
  auto& rng = engine::rng();
  double angle = rng.randf_range(0.0, TAU);
  double distance = rng.randf_range(GROUND_RADIUS_MIN, GROUND_RADIUS_MAX);
  bounce_to(centre + Vec2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))) *
                         static_cast<float>(distance));
}

void RovikTomatoProjectile::bounce_to(Vec2 point) {
  // A tomato that came to rest beyond a wall could never be picked up again.
  engine::Rect2 arena = playable_arena_rect_for(this);
  auto margin = static_cast<float>(GROUND_EDGE_MARGIN);
  // An arena no wider than both margins would give `clamp` crossed bounds: 40 wide means 24 to 16.
  // The centre is used instead.
  if (arena.size.x > 2.0f * margin && arena.size.y > 2.0f * margin) {
    point.x = std::clamp(point.x, arena.position.x + margin, arena.end().x - margin);
    point.y = std::clamp(point.y, arena.position.y + margin, arena.end().y - margin);
  } else {
    point = arena.position + arena.size * 0.5f;
  }
  state = TomatoState::LANDING;
  target_actor.reset();
  set_contacts(false);
  bounce_start_ = get_global_position();
  bounce_end_ = point;
  bounce_progress_ = 0.0;
}

void RovikTomatoProjectile::bounce_step(double delta) {
  bounce_progress_ = std::min(bounce_progress_ + delta / LANDING_DURATION, 1.0);
  auto p = static_cast<float>(bounce_progress_);
  // The lift is a parabola that is zero at both ends: halfway, 4 * 0.5 * 0.5 = 1 gives the full
  // 38, so the tomato comes to rest exactly on `bounce_end_`.
  Vec2 lift(0.0f, static_cast<float>(-LANDING_ARC_HEIGHT * 4.0 * bounce_progress_ * (1.0 - bounce_progress_)));
  set_global_position_and_rotation(bounce_start_ + (bounce_end_ - bounce_start_) * p + lift,
                                   get_rotation() + spin_speed * delta);
  if (bounce_progress_ >= 1.0) {
    // The state changes before contacts come on, so whatever is reported from here is read as a
    // pickup and not as a hit.
    state = TomatoState::GROUNDED;
    set_rotation(0.0);
    set_contacts(true);
  }
}

}  // namespace game
