/*
 * Flies the notes, coins and ingots and settles what happens when they meet something. A
 * projectile is made, then given its data by setup(); until that has run its physics step does
 * nothing. From there the step moves it and the entering bodies decide its end. The flag hit_ or
 * consumed_ is raised before any sound, burst, damage or signal goes out, so later steps and
 * touches find the projectile already spent while it waits to be freed. Owner and gate are held
 * weakly, since either may go while the projectile is in flight.
 */
#include "game/kits/mintra/mintra_projectiles.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/platform.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/shape.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/particle_burst2d.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/audio_controller.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/kits/mintra/mintra_keys.hpp"

namespace game {

namespace {

constexpr int HIT_SOUND_PRIORITY = 10;
constexpr double HIT_SOUND_COOLDOWN = 0.05;
constexpr int BURST_Z = 10;
constexpr float MIN_DIRECTION = 0.01f;

// HSV to RGB with a random hue: the whole part of h picks one of six sectors, c is the strongest
// channel, x the middle one, and m lifts all three up to the wanted value. With saturation 0.88,
// value 1 and h 1.5: c = 0.88, x = 0.44, m = 0.12, and sector 1 gives (0.56, 1.0, 0.12).
engine::Color random_hue(double saturation, double value) {
  double h = engine::rng().randf() * 6.0;
  double c = value * saturation;
  double x = c * (1.0 - std::abs(std::fmod(h, 2.0) - 1.0));
  double m = value - c;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    // Sector 5. An h of exactly 6 would also land here, with x = 0, and give the same red as h =
    // 0.
    default: r = c, b = x; break;
  }
  return {static_cast<float>(r + m), static_cast<float>(g + m), static_cast<float>(b + m), 1.0f};
}

float angle_lerp(float from, float to, float t) {
  float d = std::remainder(to - from, 2.0f * static_cast<float>(M_PI));
  return from + d * t;
}

}  // namespace

MintraProjectileBase::MintraProjectileBase(engine::StringName name, float radius, bool with_sprite)
    : engine::Area2D(name) {
  set_collision_layer(COLLISION_LAYER);
  set_collision_mask(COLLISION_MASK);
  add_fixed_shape(engine::Shape2D::circle(radius));  // hundreds fly at once: no shape node each
  // sprite_ stays null otherwise, and that null is what sends take_common() to the image drawn by
  // the area itself.
  if (with_sprite) sprite_ = make_child<engine::Sprite2D>("Sprite");
}

// Both setup() methods end up here for the shared fields. The image is scaled evenly until its
// longer side measures longer_side: a 72 by 48 texture with longer_side 36 gets s = 0.5 and shows
// as 36 by 24. Without a texture the projectile still flies and hits, only with no new image.
void MintraProjectileBase::take_common(const std::shared_ptr<engine::Texture>& texture, engine::Vec2 start,
                                       ActorBody* owner, DamageGate* combat, const std::string& hit_sound,
                                       double p_speed, float longer_side, double rotation) {
  // Placed and turned in one change, so the physics world moves the body once.
  set_global_position_and_rotation(start, rotation);
  owner_actor_ = owner;
  combat_ = combat;
  hit_sound_ = hit_sound;
  speed = p_speed;
  if (texture) {
    int side = std::max(texture->get_width(), texture->get_height());
    // A texture with no size keeps scale 1 rather than dividing by zero.
    float s = side > 0 ? longer_side / static_cast<float>(side) : 1.0f;
    if (sprite_) {
      sprite_->set_texture(texture);
      sprite_->set_scale({s, s});
    } else {
      image_ = texture;
      image_transform_ = engine::Transform2D::make(engine::Vec2(), 0.0f, {s, s});
    }
  }
  // Last, once every shared field is filled in: this opens the physics step.
  set_up_ = true;
}

void MintraProjectileBase::_draw(engine::Canvas& canvas) {
  // image_ is set only on projectiles without a sprite child, so coins and ingots draw nothing
  // here and are not drawn twice.
  if (!image_) return;
  // As a centred sprite child would: the item's transform times the sprite's, then the image about its centre.
  const engine::Vec2 size = image_->get_size();
  engine::Vec2 corner;
  // Half the size back from the origin: a 72 by 48 image starts at (-36, -24). The size is in
  // texture pixels, as the pushed transform does the scaling.
  corner -= size * 0.5f;
  canvas.push_transform(image_transform_);
  canvas.draw_texture_rect_region(*image_, engine::Rect2(corner, size), engine::Rect2(), engine::Color::white(), false,
                                  false, engine::Material());
  canvas.pop_transform();
}

// The gate handed to setup() wins as long as it exists; after that the owner's gate is looked up
// afresh on each call.
DamageGate* MintraProjectileBase::combat_gate() const {
  if (DamageGate* given = combat_.get()) return given;
  return damage_gate_of(owner_actor_.get());
}

// Reports the hit at the projectile's own position. If the owner or the gate has gone, the hit is
// dropped without a word, so callers must not count on damage having been dealt.
void MintraProjectileBase::submit_hit(ActorBody* target, engine::StringName tag) {
  ActorBody* owner = owner_actor_.get();
  DamageGate* gate = combat_gate();
  if (!gate || !owner || !target) return;
  gate->submit_damage(DamageRequest::create(owner, target, damage, get_global_position(), {tag}));
}

// An empty sound path or a vanished owner means silence.
void MintraProjectileBase::play_hit_sound() {
  ActorBody* owner = owner_actor_.get();
  if (hit_sound_.empty() || !owner) return;
  auto* audio = owner->controller<AudioController>();
  // Hits come in bursts: most land while the sound still cools down, and would be refused first thing.
  if (!audio || audio->is_cooling_down(mintra_keys::HIT_COOLDOWN)) return;
  audio->submit_request(AudioRequest::from_stream(this, hit_sound_, HIT_SOUND_PRIORITY, mintra_keys::HIT_COOLDOWN,
                                                  HIT_SOUND_COOLDOWN, 0.0, mintra_keys::HIT_VOLUME_KEY));
}

// The particles are added to the battle scene and not to the projectile, because the callers free
// the projectile right afterwards and children would go with it.
void MintraProjectileBase::burst(bool golden) {
  engine::Node* scene = battle_scene(this);
  if (!scene) return;
  engine::ParticleBurstParams params;
  params.amount = golden ? 12 : 14;
  params.lifetime = golden ? 0.35 : 0.32;
  params.explosiveness = golden ? 0.92 : 0.95;
  params.spread_degrees = 180.0f;
  params.speed_min = golden ? 80.0f : 70.0f;
  params.speed_max = golden ? 220.0f : 200.0f;
  params.scale_min = 1.0f;
  params.scale_max = 2.5f;
  params.size = 2.0f;  // small sparkles: scale 1 to 2.5 reads as 2 to 5 px
  params.color = golden ? engine::Color(1.0f, 0.85f, 0.2f, 0.95f) : random_hue(0.88, 1.0);
  auto made = std::make_unique<engine::ParticleBurst2D>(params, engine::rng().randi());
  // Nobody keeps a pointer to the burst, so it has to free itself.
  made->set_free_when_finished(true);
  auto* node = scene->add(std::move(made));
  node->set_global_position(get_global_position());
  node->set_z_index(BURST_Z);
}

// --- notes -----------------------------------------------------------------------

MintraNoteProjectile::MintraNoteProjectile(engine::StringName name) : MintraProjectileBase(name, RADIUS, false) {
  lifetime = 4.0;
  speed = DEFAULT_SPEED;
}

// Reads the arena's rectangle once, at launch; a later change of the arena does not reach notes
// already in flight.
void MintraNoteProjectile::setup(const std::shared_ptr<engine::Texture>& texture, engine::Vec2 start_position,
                                 engine::Vec2 p_direction, double p_damage, ActorBody* p_owner_actor,
                                 DamageGate* p_combat, const std::string& p_hit_audio, double p_speed) {
  // A direction near zero has no usable angle, so the note flies to the right instead. Anything
  // longer is brought to length 1, which keeps speed in units per second.
  direction = p_direction.length() < MIN_DIRECTION ? engine::Vec2(1.0f, 0.0f) : p_direction.normalized();
  damage = p_damage;
  take_common(texture, start_position, p_owner_actor, p_combat, p_hit_audio, p_speed, LONGER_SIDE, direction.angle());
  walls_ = playable_arena_rect_for(this);
  // Used only to judge the size. Shrinking by 16 on every side leaves nothing of a rectangle 32
  // wide or less: 30 wide becomes -2, and the wall test is switched off, as otherwise notes would
  // break at once.
  const engine::Rect2 inner = walls_.grow(-RADIUS);
  walls_hold_a_note_ = inner.size.x > 0.0f && inner.size.y > 0.0f;
}

void MintraNoteProjectile::_physics_process(double delta) {
  if (!set_up_ || hit_) return;
  life_ += delta;
  // Running out of time ends the note without burst or sound. With the defaults that is 4 s at 650
  // units per second, or 2600 units of flight.
  if (life_ >= lifetime) {
    hit_ = true;
    queue_free();
    return;
  }
  set_global_position(get_global_position() + direction * static_cast<float>(speed * delta));
  // The move just made the area's global transform: its origin is the global position, without a second walk up.
  const engine::Transform2D* placed = area_placement();
  const engine::Vec2 at = placed ? placed->origin : get_global_position();
  // Walls are static bodies, which an area does not see: the arena's edge is the wall.
  if (walls_hold_a_note_ && !walls_.has_point(at)) break_apart();
}

void MintraNoteProjectile::on_body_entered(engine::Node* other) {
  if (hit_ || !other) return;
  if (auto* fighter = dynamic_cast<ActorBody*>(other)) {
    ActorBody* owner = owner_actor_.get();
    // Once the owner is gone no side can be told apart: the note then breaks on any fighter, and
    // submit_hit() sends no damage.
    if (fighter == owner || (owner && fighter->team_id == owner->team_id)) return;  // through allies
    hit_ = true;
    play_hit_sound();
    burst(false);
    submit_hit(fighter, damage_tag);
    queue_free();
    return;
  }
  break_apart();  // anything else counts as a wall
}

// The end without a victim: a burst, but no hit sound and no damage.
void MintraNoteProjectile::break_apart() {
  hit_ = true;
  burst(false);
  queue_free();
}

// --- coins and ingots ------------------------------------------------------------------

MintraWealthProjectile::MintraWealthProjectile(engine::StringName name)
    : MintraProjectileBase(name, RADIUS, true) {
  lifetime = 8.0;
  speed = DEFAULT_SPEED;
}

// Keeps the area's present rotation, as no direction is given: the item heads for its owner, and
// only the sprite child turns.
void MintraWealthProjectile::setup(const std::shared_ptr<engine::Texture>& texture, engine::Vec2 start_position,
                                   WealthType p_wealth_type, double p_damage, double p_energy_amount,
                                   ActorBody* p_owner_actor, DamageGate* p_combat, const std::string& p_hit_audio,
                                   double p_speed) {
  wealth_type = p_wealth_type;
  damage = p_damage;
  energy_amount = p_energy_amount;
  float side = wealth_type == WealthType::INGOT ? INGOT_LONGER_SIDE : COIN_LONGER_SIDE;
  take_common(texture, start_position, p_owner_actor, p_combat, p_hit_audio, p_speed, side, get_rotation());
}

// Each step aims anew at where the owner is now, so the item follows a moving owner. The end
// conditions come first, in this order: too old or owner not living, close enough, then a step
// that would reach the owner.
void MintraWealthProjectile::_physics_process(double delta) {
  if (!set_up_ || consumed_) return;
  life_ += delta;
  ActorBody* owner = owner_actor_.get();
  if (life_ >= lifetime || !is_living(owner)) {
    vanish();
    return;
  }
  engine::Vec2 at = get_global_position();
  engine::Vec2 to_owner = owner->get_global_position() - at;
  float d = to_owner.length();
  if (d <= absorb_distance) {
    absorb();
    return;
  }
  float step = static_cast<float>(speed * delta);
  // Without this a long step would carry the item past its owner. At 750 units per second a delta
  // of 0.1 makes a step of 75; from 60 away the item is put on the owner and absorbed.
  if (step >= d) {
    set_global_position(owner->get_global_position());
    absorb();
    return;
  }
  engine::Vec2 heading = to_owner / d;
  if (sprite_) {
    // Turns a share of the remaining angle, about a sixth at 60 steps per second. The cap at 1
    // keeps a long step from turning past the heading.
    float t = static_cast<float>(std::min(10.0 * delta, 1.0));
    sprite_->set_rotation(angle_lerp(sprite_->get_rotation(), heading.angle(), t));
  }
  set_global_position(at + heading * step);
}

void MintraWealthProjectile::on_body_entered(engine::Node* other) {
  if (consumed_) return;
  auto* fighter = dynamic_cast<ActorBody*>(other);
  if (!fighter) return;  // through walls and other kits' projectiles
  ActorBody* owner = owner_actor_.get();
  // Touching the owner's body counts as arriving, even outside absorb_distance.
  if (fighter == owner) {
    absorb();
    return;
  }
  if (owner && fighter->team_id == owner->team_id) return;
  // The first enemy uses the item up, so one coin or ingot strikes a single fighter at most.
  consumed_ = true;
  play_hit_sound();
  burst(true);
  submit_hit(fighter, wealth_type == WealthType::INGOT ? mintra_keys::INGOT_TAG : mintra_keys::COIN_TAG);
  // The energy comes whether or not the gate took the damage.
  energy_gained.emit(energy_amount * hit_energy_multiplier);
  queue_free();
}

// Brought home without striking anyone: the plain energy_amount, with no multiplier.
void MintraWealthProjectile::absorb() {
  consumed_ = true;
  burst(true);
  energy_gained.emit(energy_amount);
  queue_free();
}

// The end with nothing gained: energy_gained is not sent, though is_consumed() turns true. A
// listener must not wait for the signal to learn that the item is gone.
void MintraWealthProjectile::vanish() {
  consumed_ = true;
  queue_free();
}

}  // namespace game
