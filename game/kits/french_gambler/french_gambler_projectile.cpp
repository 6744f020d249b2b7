/*
 * Moves one thrown card or shoe through sliding, resting and recalling, and deals its damage on
 * contact. setup starts the slide, the end of the slide emits settled and leaves the projectile
 * lying, and start_recall sends it after a moving target until it arrives and frees itself.
 * Contacts and arrival both lead to try_hit, which allows one hit per flight. Owner, damage gate
 * and recall target are looked up again at each use and may be gone by then.
 */
#include "game/kits/french_gambler/french_gambler_projectile.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/requests.hpp"
#include "game/kits/french_gambler/french_gambler_keys.hpp"

namespace game {

namespace {

// The pictures point up: turned by the travel angle plus a quarter turn.
constexpr double IMAGE_ANGLE_OFFSET = engine::PI / 2.0;

// Builds the node without texture, path or owner. It stays inert until setup is called, as both
// the physics step and the contact handler test set_up_.
std::unique_ptr<engine::Node> make_french_gambler_projectile_scene() {
  auto projectile = std::make_unique<FrenchGamblerProjectile>();
  projectile->add_shape(engine::Shape2D::rectangle(
      engine::Vec2(FrenchGamblerProjectile::HIT_WIDTH, FrenchGamblerProjectile::HIT_HEIGHT)));
  auto* image = projectile->make_child<engine::Sprite2D>(engine::StringName(french_gambler_keys::IMAGE_NODE));
  const auto s = static_cast<float>(FrenchGamblerProjectile::IMAGE_SCALE);
  image->set_scale(engine::Vec2(s, s));
  return projectile;
}

// The shorter way from angle `from` to angle `to`, in -pi..pi.
double angle_difference(double from, double to) {
  // std::remainder rounds to the nearest full turn: from 3.0 to -3.0 the raw difference is -6.0
  // and the result about 0.28, a small turn instead of nearly a whole one.
  return std::remainder(to - from, 2.0 * engine::PI);
}

}  // namespace

ARENA_REGISTER_SCENE(FrenchGamblerProjectile::SCENE, make_french_gambler_projectile_scene);

FrenchGamblerProjectile::FrenchGamblerProjectile(engine::StringName name) : engine::Area2D(name) {
  set_collision_layer(COLLISION_LAYER);
  set_collision_mask(COLLISION_MASK);
  set_z_index(25);  // above the fighters
  set_monitoring(false);  // nothing is hit before the slide starts
  body_entered.connect(this, &FrenchGamblerProjectile::on_body_entered);
}

void FrenchGamblerProjectile::setup(std::shared_ptr<engine::Texture> texture, engine::Vec2 start_position,
                                    engine::Vec2 target_position, double damage, ActorBody* owner,
                                    DamageGate* combat, bool shoe, int point) {
  set_global_position(start_position);
  damage_amount_ = damage;
  owner_ = owner;
  combat_ = combat;
  is_shoe_ = shoe;
  point_value_ = std::max(point, 0);
  hit_in_phase_ = false;
  if (auto* image = dynamic_cast<engine::Sprite2D*>(find_child(french_gambler_keys::IMAGE_NODE)))
    image->set_texture(std::move(texture));
  const auto scale = static_cast<float>(shoe ? shoe_node_scale : card_node_scale);
  set_scale(engine::Vec2(scale, scale));

  engine::Vec2 direction = target_position - start_position;
  // With start and target on the same spot there is no direction to normalize, so the slide goes
  // to the right.
  direction = direction.length_squared() > 0.0f ? direction.normalized() : engine::Vec2(1.0f, 0.0f);
  set_rotation(direction.angle() + IMAGE_ANGLE_OFFSET);
  slide_start_ = start_position;
  // The slide ends beyond the target, so it passes through: from (0, 0) at a target at (300, 0)
  // with an overshoot of 150 it ends at (450, 0).
  slide_end_ = target_position + direction * static_cast<float>(std::max(overshoot_distance, 0.0));
  slide_elapsed_ = 0.0;
  mode_ = TravelMode::SLIDING;
  set_up_ = true;
  set_monitoring(true);
}

void FrenchGamblerProjectile::start_recall(engine::Node2D* target) {
  // With nowhere to fly, the projectile is removed rather than left lying.
  if (!target) {
    queue_free();
    return;
  }
  recall_target_ = target;
  // A new flight may hit again, even an enemy already hit by the slide.
  hit_in_phase_ = false;
  mode_ = TravelMode::RECALLING;
  set_monitoring(true);
}

double FrenchGamblerProjectile::current_damage() const {
  // The slide damage arrives already scaled, so the scale is applied here for the recall only.
  // With scale 1.0 and multiplier 2.0, a three deals 3 sliding and 6 recalled.
  if (mode_ != TravelMode::RECALLING) return std::max(damage_amount_, 0.0);
  const double scale = std::max(damage_scale, 0.0);
  if (is_shoe_) return std::max(shoe_recall_damage, 0.0) * scale;
  return point_value_ * std::max(recall_card_damage_multiplier, 0.0) * scale;
}

void FrenchGamblerProjectile::_physics_process(double delta) {
  if (!set_up_ || is_queued_for_deletion()) return;
  if (mode_ == TravelMode::SLIDING) step_slide(delta);
  else if (mode_ == TravelMode::RECALLING) step_recall(delta);
}

void FrenchGamblerProjectile::step_slide(double delta) {
  const double duration = std::max(slide_duration, MIN_SLIDE_DURATION);
  slide_elapsed_ += delta;
  // Steps of 1/60 s add up to a hair under a round duration: that hair counts as arrived.
  double t = slide_elapsed_ / duration;
  // Setting t to exactly 1 also puts the projectile precisely on the end point.
  if (t >= 1.0 - SLIDE_END_TOLERANCE) t = 1.0;
  set_global_position(slide_start_ + (slide_end_ - slide_start_) * static_cast<float>(t));
  if (t < 1.0) return;
  set_monitoring(false);
  // The mode changes before the signal, so a listener that counts resting projectiles includes
  // this one.
  mode_ = TravelMode::RESTING;
  settled.emit(this);
}

void FrenchGamblerProjectile::step_recall(double delta) {
  engine::Node2D* target = recall_target_.get();
  // A target that vanishes in flight ends the recall without a hit.
  if (!target || target->is_queued_for_deletion()) {
    queue_free();
    return;
  }
  // Read anew on each step, so the flight follows a target that moves.
  const engine::Vec2 goal = target->get_global_position();
  const engine::Vec2 position = get_global_position();
  const float distance = position.distance_to(goal);
  // Tested before the division below, which needs a distance above zero.
  if (distance <= recall_arrive_distance) {
    arrive(target);
    return;
  }
  const engine::Vec2 direction = (goal - position) / distance;
  const double wanted = direction.angle() + IMAGE_ANGLE_OFFSET;
  // Turns by a share of the remaining angle; the cap at 1 keeps a long frame from turning past the
  // wanted angle.
  const double turn = std::min(RECALL_TURN_RATE * delta, 1.0);
  set_rotation(get_rotation() + angle_difference(get_rotation(), wanted) * turn);
  const auto step = static_cast<float>(std::max(recall_speed, 0.0) * delta);
  // Stops the flight from jumping over its goal: at speed 3000 and 1/60 s a step is 50 units, so a
  // target 40 away is reached now.
  if (step >= distance) {
    arrive(target);
    return;
  }
  set_global_position(position + direction * step);
}

void FrenchGamblerProjectile::arrive(engine::Node2D* target) {
  set_global_position(target->get_global_position());
  // Tries the hit itself in case no contact was reported on the way. A flight home ends at the
  // owner, whom is_hittable refuses.
  if (auto* fighter = dynamic_cast<ActorBody*>(target)) try_hit(fighter);
  queue_free();
}

void FrenchGamblerProjectile::on_body_entered(engine::Node* body) {
  if (!set_up_ || !is_monitoring() || mode_ == TravelMode::RESTING) return;
  try_hit(dynamic_cast<ActorBody*>(body));
}

bool FrenchGamblerProjectile::is_hittable(const ActorBody* fighter) const {
  const ActorBody* owner = owner_.get();
  // Once the owner is no longer living, the projectile can still fly but hits no one.
  if (!is_living(owner)) return false;
  if (!is_living(fighter)) return false;
  return fighter != owner && fighter->team_id != owner->team_id;
}

void FrenchGamblerProjectile::try_hit(ActorBody* fighter) {
  if (hit_in_phase_ || !is_hittable(fighter)) return;
  // Spent before the sound and the damage, so a further contact in the same flight does nothing.
  hit_in_phase_ = true;
  ActorBody* owner = owner_.get();
  play_actor_sound(owner, this, hit_audio_key, AUDIO_PRIORITY, hit_audio_cooldown_key, HIT_AUDIO_COOLDOWN);
  const double damage = current_damage();
  DamageGate* combat = combat_.get();
  // A sliding shoe ends here: it makes the hit sound and uses up its hit, but submits no damage.
  if (damage <= 0.0 || !combat) return;
  StringName tag = french_gambler_keys::SLIDE_TAG;
  if (mode_ == TravelMode::RECALLING)
    tag = is_shoe_ ? french_gambler_keys::SHOE_RECALL_TAG : french_gambler_keys::CARD_RECALL_TAG;
  combat->submit_damage(DamageRequest::create(owner, fighter, damage, get_global_position(), {tag}));
}

}  // namespace game
