/*
 * Builds and registers the hat scene, then flies the hat step by step until one event ends it.
 * setup() has to come first, because steps and touches are ignored before it. Each step ages,
 * slows and turns the hat, then asks the physics world which fighters overlap it; newcomers go to
 * the touch handler, while the thrower's overlap is also tested directly. Every ending goes
 * through end_with(), whose finished flag shuts out later steps and touches.
 */
#include "game/kits/dorrin_quorv/dorrin_hat_projectile.hpp"

#include <algorithm>

#include "engine/core/registry.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/kits/dorrin_quorv/dorrin_keys.hpp"

namespace game {

namespace {

constexpr double HAT_MASS = 0.1;
constexpr float HAT_IMAGE_SCALE = 0.5f;  // drawn at twice its arena size
const engine::StringName HIT_AREA("HitArea");

std::unique_ptr<engine::Node> make_dorrin_hat_scene() {
  auto hat = std::make_unique<DorrinHatProjectile>("DorrinHatProjectile");
  hat->add_shape(engine::Shape2D::circle(DorrinHatProjectile::RADIUS));
  auto* area = hat->make_child<engine::Area2D>(HIT_AREA);
  area->set_collision_layer(0);
  area->set_collision_mask(DorrinHatProjectile::HIT_MASK);
  // The hat asks who is inside this shape at its own position every step (the
  // area's own reports would lag behind a body that moves it).
  area->set_monitoring(false);
  area->make_child<engine::CollisionShape2D>(engine::Shape2D::circle(DorrinHatProjectile::HIT_RADIUS));
  auto* sprite = hat->make_child<engine::Sprite2D>("Sprite");
  sprite->set_texture(engine::load_texture(dorrin_keys::THROWN_HAT_IMAGE));
  sprite->set_scale(engine::Vec2(HAT_IMAGE_SCALE, HAT_IMAGE_SCALE));
  return hat;
}

enum { PICKED_UP, ATTACHED, EXPIRED };

}  // namespace

ARENA_REGISTER_SCENE(dorrin_keys::HAT_SCENE, make_dorrin_hat_scene);

DorrinHatProjectile::DorrinHatProjectile(engine::StringName name) : engine::RigidBody2D(name) {
  set_mass(HAT_MASS);
  set_bounce(0.6f);
  set_friction(0.0f);
  set_gravity_scale(0.0);
  set_collision_layer(COLLISION_LAYER);
  set_collision_mask(COLLISION_MASK);
  set_z_index(20);  // above the fighters
}

void DorrinHatProjectile::setup(engine::Vec2 start_pos, engine::Vec2 target_pos, ActorBody* owner) {
  set_global_position(start_pos);
  owner_actor_ = owner;
  if (owner) add_collision_exception_with(owner);
  engine::Vec2 direction = target_pos - start_pos;
  // A target within 0.01 units of the start gives no usable direction, so the hat then flies to
  // the right.
  direction = direction.length_squared() <= 0.0001f ? engine::Vec2(1.0f, 0.0f) : direction.normalized();
  spin_direction_ = direction.x < 0.0f ? -1 : 1;
  set_linear_velocity(direction * static_cast<float>(launch_speed));
  set_up_ = true;
}

void DorrinHatProjectile::_integrate_forces(engine::PhysicsBodyState& state) {
  if (!set_up_ || finished_) return;
  life_timer_ += state.step;
  // Age is tested before touches, so on the step that reaches the lifetime the hat expires even
  // over an enemy.
  if (life_timer_ >= lifetime) {
    end_with(EXPIRED, nullptr);
    return;
  }
  pickup_enabled_ = life_timer_ >= pickup_delay;
  const float speed = state.linear_velocity.length();
  // Scaling by slower / speed keeps the direction, and the clamp at zero keeps the hat from
  // reversing. With the default values a flight without bounces loses 95 * 5.5 = 522.5, ending
  // near 237.5 from 760.
  if (speed > 0.0f) {
    const float slower = std::max(0.0f, speed - static_cast<float>(deceleration * state.step));
    state.linear_velocity = state.linear_velocity * (slower / speed);
  }
  state.rotation += spin_speed * spin_direction_ * state.step;
  // The rotation is advanced by hand above, so any spin the body picked up is dropped here.
  state.angular_velocity = 0.0;
  check_hit_area(state.position);
  if (finished_) return;
  // A thrower already inside when the delay runs out causes no new entry, so his overlap is tested
  // on every step as well.
  if (pickup_enabled_ && owner_may_pick_up() && owner_overlaps_hit_area()) end_with(PICKED_UP, nullptr);
}

std::vector<ActorBody*> DorrinHatProjectile::fighters_in_hit_area(engine::Vec2 at) const {
  std::vector<ActorBody*> out;
  engine::SceneTree* tree = get_tree();
  engine::PhysicsWorld* world = tree ? engine::find_physics_world(*tree) : nullptr;
  if (!world) return out;
  for (engine::PhysicsBody2D* body : world->intersect_shape(engine::Shape2D::circle(HIT_RADIUS), at, 0.0f, {},
                                                            HIT_MASK, 0))
    if (auto* fighter = dynamic_cast<ActorBody*>(body)) out.push_back(fighter);
  return out;
}

void DorrinHatProjectile::check_hit_area(engine::Vec2 at) {
  std::vector<engine::ObjectId> now;
  std::vector<engine::Weak<ActorBody>> entered;
  for (ActorBody* fighter : fighters_in_hit_area(at)) {
    now.push_back(fighter->get_instance_id());
    if (std::find(inside_.begin(), inside_.end(), fighter->get_instance_id()) == inside_.end())
      entered.emplace_back(fighter);
  }
  // Replaced before the handlers run, so a fighter counts as entered once and must leave and
  // return to count again.
  inside_ = std::move(now);
  for (auto& weak : entered) {
    if (finished_) return;
    if (ActorBody* fighter = weak.get()) on_hit_area_entered(fighter);
  }
}

bool DorrinHatProjectile::owner_may_pick_up() const {
  ActorBody* owner = owner_actor_.get();
  if (!is_living(owner)) return false;
  auto* actions = owner->controller<ActionController>();
  // A thrower without an action controller may pick up whenever he is living.
  return !actions || actions->can_start(dorrin_keys::ACTION_PICKUP, 0);
}

bool DorrinHatProjectile::owner_overlaps_hit_area() const {
  ActorBody* owner = owner_actor_.get();
  return owner && std::find(inside_.begin(), inside_.end(), owner->get_instance_id()) != inside_.end();
}

void DorrinHatProjectile::on_hit_area_entered(engine::Node* body) {
  if (!set_up_ || finished_) return;
  auto* fighter = dynamic_cast<ActorBody*>(body);
  if (!fighter) return;
  ActorBody* owner = owner_actor_.get();
  if (fighter == owner) {
    if (pickup_enabled_ && owner_may_pick_up()) end_with(PICKED_UP, nullptr);
    return;
  }
  if (!owner || owner->is_queued_for_deletion() || fighter->is_queued_for_deletion()) return;
  // A teammate or dead fighter is passed over without ending the flight; as entries are reported
  // once, staying inside does not try him again.
  if (fighter->team_id == owner->team_id || !owner->is_alive() || !fighter->is_alive()) return;
  end_with(ATTACHED, fighter);
}

void DorrinHatProjectile::end_with(int which, ActorBody* target) {
  if (finished_) return;
  // Set before any event is raised, so a listener that calls back into the hat cannot cause a
  // second one.
  finished_ = true;
  queue_free();
  if (which == PICKED_UP)
    picked_up.emit();
  else if (which == ATTACHED)
    hat_attached.emit(target);
  else
    expired.emit();
}

}  // namespace game
