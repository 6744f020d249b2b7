/*
 * Builds, flies and ends a thrown ice cream. The registered scene function makes a hidden node
 * with its shape and picture, and the physics step ignores it until setup has aimed it and
 * connected the body signal. After that it ends once, either by a hit passed to the ability or by
 * expiring with a signal, and finished_ keeps one ending from following the other.
 */
#include "game/kits/running_man/running_man_icecream_projectile.hpp"

#include <algorithm>

#include "engine/core/registry.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/kits/running_man/running_man_icecream_ability.hpp"
#include "game/kits/running_man/running_man_keys.hpp"

namespace game {

namespace {

constexpr float MIN_DIRECTION = 0.01f;
constexpr double MIN_LIFETIME = 0.05;
// The picture points up: turned by the flight angle plus a quarter turn.
constexpr double IMAGE_ANGLE_OFFSET = engine::PI / 2.0;

std::unique_ptr<engine::Node> make_icecream_scene() {
  auto icecream = std::make_unique<RunningManIcecreamProjectile>();
  icecream->add_shape(engine::Shape2D::circle(static_cast<float>(RunningManIcecreamProjectile::SHAPE_RADIUS)));
  auto* sprite = icecream->make_child<engine::Sprite2D>("Sprite");
  if (auto texture = engine::load_texture(running_man_keys::ICECREAM_IMAGE)) {
    sprite->set_texture(texture);
    // A picture 88 high gets 44 / 88 = 0.5 on both axes, which keeps its proportions. A height of
    // zero would divide by zero, so it keeps scale 1.
    float s = texture->get_height() > 0
                  ? static_cast<float>(RunningManIcecreamProjectile::VISUAL_LENGTH / texture->get_height())
                  : 1.0f;
    sprite->set_scale(engine::Vec2(s, s));
  }
  icecream->set_visible(false);  // until it is set up
  return icecream;
}

}  // namespace

ARENA_REGISTER_SCENE(running_man_keys::PROJECTILE_SCENE, make_icecream_scene);

RunningManIcecreamProjectile::RunningManIcecreamProjectile(engine::StringName name) : engine::Area2D(name) {
  set_collision_layer(COLLISION_LAYER);
  set_collision_mask(COLLISION_MASK);
  set_z_index(25);  // above the fighters
}

void RunningManIcecreamProjectile::setup(ActorBody* p_owner, engine::Vec2 p_direction,
                                         RunningManIcecreamAbility* p_ability, double p_speed, double p_lifetime) {
  owner_actor = p_owner;
  ability = p_ability;
  // A near-zero vector has no usable direction, so the flight goes right. Otherwise the unit
  // length leaves the pace to speed alone.
  direction_ = p_direction.length() < MIN_DIRECTION ? engine::Vec2(1.0f, 0.0f) : p_direction.normalized();
  speed = std::max(p_speed, 0.0);
  lifetime = std::max(p_lifetime, MIN_LIFETIME);
  face_direction();
  set_up_ = true;
  set_visible(true);
  body_entered.connect(this, &RunningManIcecreamProjectile::on_body_entered);
}

void RunningManIcecreamProjectile::_physics_process(double delta) {
  if (finished_ || !set_up_) return;
  flown_ += delta;
  // Time is checked before the move, so the step that uses up the lifetime no longer carries the
  // ice cream forward.
  if (flown_ >= lifetime) {
    expire();
    return;
  }
  set_global_position(get_global_position() + direction_ * static_cast<float>(speed * delta));
  face_direction();
  // Walls are static bodies, which an area does not see: the arena's edge is the wall.
  if (!playable_arena_rect_for(this).has_point(get_global_position())) expire();
}

bool RunningManIcecreamProjectile::can_hit(const ActorBody* fighter) const {
  const ActorBody* owner = owner_actor.get();
  // A hit needs a living thrower: once he is dead, his ice creams still in the air pass through
  // everyone.
  if (!is_living(owner)) return false;
  if (!is_living(fighter)) return false;
  return fighter != owner && fighter->team_id != owner->team_id;
}

void RunningManIcecreamProjectile::on_body_entered(engine::Node* body) {
  if (finished_ || !set_up_) return;
  if (auto* fighter = dynamic_cast<ActorBody*>(body)) {
    if (can_hit(fighter)) hit(fighter);
    return;  // team-mates and the dead are flown through
  }
  if (dynamic_cast<engine::StaticBody2D*>(body)) expire();
}

void RunningManIcecreamProjectile::hit(ActorBody* fighter) {
  // Set before the ability is told, so a body entering during that call is ignored.
  finished_ = true;
  // The ability's reaction may destroy this node, so afterwards it is reached through the weak
  // reference and not through this.
  engine::Weak<RunningManIcecreamProjectile> self(this);
  if (RunningManIcecreamAbility* owner_ability = ability.get())
    owner_ability->on_icecream_projectile_hit(fighter, get_global_position());
  if (RunningManIcecreamProjectile* still = self.get(); still && !still->is_queued_for_deletion()) still->queue_free();
}

void RunningManIcecreamProjectile::expire() {
  if (finished_) return;
  finished_ = true;
  // Listeners are told before the node is queued for deletion, while the pointer they receive is
  // still good.
  expired.emit(this);
  queue_free();
}

void RunningManIcecreamProjectile::face_direction() { set_rotation(direction_.angle() + IMAGE_ANGLE_OFFSET); }

}  // namespace game
