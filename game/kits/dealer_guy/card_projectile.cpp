/*
 * Flies one card at one target and settles it with at most one hit. The scene factory builds the
 * area with its hit shape and sprite, and setup then places it and stores weak references to
 * target, dealer and damage gate. Each physics step ages the card, drops it if either fighter is
 * no longer valid, moves it and tests for arrival. Arrival and body contact both lead to
 * hit_target, where hit_ keeps the damage from being dealt twice.
 */
#include "game/kits/dealer_guy/card_projectile.hpp"

#include <algorithm>

#include "engine/core/registry.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/requests.hpp"
#include "game/kits/dealer_guy/dealer_guy_keys.hpp"

namespace game {

namespace {

// The card picture points up: turned by the flight angle plus a quarter turn.
constexpr double IMAGE_ANGLE_OFFSET = engine::PI / 2.0;
constexpr float MIN_AIM_DISTANCE = 0.01f;

std::unique_ptr<engine::Node> make_card_projectile_scene() {
  auto card = std::make_unique<CardProjectile>();
  card->add_shape(engine::Shape2D::rectangle(engine::Vec2(CardProjectile::HIT_WIDTH, CardProjectile::HIT_HEIGHT)));
  // setup finds the sprite by this name; without a match the card would fly with no picture.
  auto* sprite = card->make_child<engine::Sprite2D>(engine::StringName(dealer_guy_keys::CARD_SPRITE_NODE));
  const auto s = static_cast<float>(CardProjectile::CARD_SCALE);
  sprite->set_scale(engine::Vec2(s, s));
  return card;
}

}  // namespace

ARENA_REGISTER_SCENE(CardProjectile::SCENE, make_card_projectile_scene);

CardProjectile::CardProjectile(engine::StringName name) : engine::Area2D(name) {
  set_collision_layer(COLLISION_LAYER);
  set_collision_mask(COLLISION_MASK);
  set_z_index(25);  // above the fighters
  body_entered.connect(this, &CardProjectile::on_body_entered);
}

void CardProjectile::setup(std::shared_ptr<engine::Texture> texture, engine::Vec2 start_position, ActorBody* target,
                           double p_damage, ActorBody* owner, DamageGate* combat) {
  set_global_position(start_position);
  target_ = target;
  damage_ = p_damage;
  owner_ = owner;
  combat_ = combat;
  if (auto* sprite = dynamic_cast<engine::Sprite2D*>(find_child(dealer_guy_keys::CARD_SPRITE_NODE)))
    sprite->set_texture(std::move(texture));
  if (target) face(target->get_global_position());
  time_lived_ = 0.0;
  hit_ = false;
  // Physics steps and body contacts are ignored until this is set, so a card added to the tree
  // before setup does nothing.
  set_up_ = true;
}

// The dealer has to be living as well as the target, so cards in flight vanish when he dies.
bool CardProjectile::is_valid_target() const {
  const ActorBody* owner = owner_.get();
  const ActorBody* target = target_.get();
  if (!is_living(owner)) return false;
  if (!is_living(target)) return false;
  return target != owner && target->team_id != owner->team_id;
}

void CardProjectile::_physics_process(double delta) {
  if (!set_up_ || hit_ || is_queued_for_deletion()) return;
  time_lived_ += delta;
  // Tested before movement, so a card whose time runs out on this step does not hit, however close
  // it is.
  if (time_lived_ >= lifetime) {
    queue_free();
    return;
  }
  // Also guarantees that the target pointer read just below is not null.
  if (!is_valid_target()) {
    queue_free();
    return;
  }
  const engine::Vec2 goal = target_.get()->get_global_position();
  const engine::Vec2 position = get_global_position();
  const float distance = position.distance_to(goal);
  if (distance <= hit_distance) {
    hit_target();
    return;
  }
  const auto step = static_cast<float>(std::max(speed, 0.0) * delta);
  // Stops the card at the goal instead of overshooting. At speed 2400 and 60 steps a second a step
  // is 40 units: a card 38 away is outside the hit distance of 35 but would fly past. It also
  // keeps a zero distance out of the division below.
  if (step >= distance) {
    set_global_position(goal);
    hit_target();
    return;
  }
  set_global_position(position + (goal - position) / distance * step);
  face(goal);
  // Checked again after the move, so a card 70 away that flies 40 hits in this step and not the
  // next.
  if (get_global_position().distance_to(goal) <= hit_distance) hit_target();
}

void CardProjectile::on_body_entered(engine::Node* body) {
  if (!set_up_ || hit_) return;
  // Other fighters touched on the way are ignored.
  if (body && body == target_.get()) hit_target();
}

void CardProjectile::hit_target() {
  if (hit_) return;
  if (!is_valid_target()) {
    queue_free();
    return;
  }
  // Set before the sound and the damage, so a contact reported while those run cannot hit again.
  hit_ = true;
  ActorBody* owner = owner_.get();
  play_actor_sound(owner, this, hit_audio_key, AUDIO_PRIORITY, hit_audio_cooldown_key, HIT_AUDIO_COOLDOWN);
  if (DamageGate* combat = combat_.get())
    combat->submit_damage(
        DamageRequest::create(owner, target_.get(), damage_, get_global_position(), {damage_tag}));
  queue_free();
}

void CardProjectile::face(engine::Vec2 toward) {
  const engine::Vec2 d = toward - get_global_position();
  // This close the direction means nothing, so the card keeps its last rotation.
  if (d.length() > MIN_AIM_DISTANCE) set_rotation(d.angle() + IMAGE_ANGLE_OFFSET);
}

}  // namespace game
