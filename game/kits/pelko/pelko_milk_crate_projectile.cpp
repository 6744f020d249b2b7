/*
 * Carries a thrown crate from launch to burst. setup stores the thrower, ability and damage gate
 * as weak references, fixes the course and starts the lifetime timer; it must run before the crate
 * can hold its speed or react to a contact. From then on _integrate_forces keeps the velocity
 * constant while on_contact sorts what was met: an ally is excepted from collision, an enemy is
 * damaged, and an enemy or a wall leads to burst. burst runs once, hands its bottle numbers to the
 * new pickups and frees the crate. A crate that outlives its timer goes without bursting, so it
 * leaves no bottles.
 */
#include "game/kits/pelko/pelko_milk_crate_projectile.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/data_bounds.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/requests.hpp"
#include "game/kits/pelko/pelko_milk_ability.hpp"
#include "game/kits/pelko/pelko_milk_bottle_pickup.hpp"

namespace game {

namespace {

constexpr double CRATE_MASS = 0.2;  // light, so an enemy it hits is hardly pushed
constexpr float IMAGE_SCALE = 0.5f;  // the picture is drawn at twice its arena size
constexpr float MIN_DIRECTION_SQUARED = 0.0001f;
constexpr double SCATTER_JITTER = 0.3;  // radians either way around each bottle's place in the ring

std::unique_ptr<engine::Node> make_milk_crate_scene() {
  auto crate = std::make_unique<PelkoMilkCrateProjectile>();
  const float h = PelkoMilkCrateProjectile::HALF_SIZE;
  // HALF_SIZE is measured from the centre, so 18 gives a square of 36 by 36.
  crate->add_shape(engine::Shape2D::rectangle(Vec2(h * 2.0f, h * 2.0f)));
  auto* sprite = crate->make_child<engine::Sprite2D>("Sprite");
  sprite->set_texture(engine::load_texture(PelkoMilkCrateProjectile::IMAGE));
  sprite->set_scale(Vec2(IMAGE_SCALE, IMAGE_SCALE));
  return crate;
}

}  // namespace

ARENA_REGISTER_SCENE(PelkoMilkCrateProjectile::SCENE, make_milk_crate_scene);

PelkoMilkCrateProjectile::PelkoMilkCrateProjectile(engine::StringName name) : engine::RigidBody2D(name) {
  setup_thrown_body(*this, {CRATE_MASS, 0.0f, COLLISION_LAYER, COLLISION_MASK, true, false});
}

void PelkoMilkCrateProjectile::setup(ActorBody* owner, Vec2 direction, PelkoMilkAbility* ability,
                                     DamageGate* combat) {
  owner_ = owner;
  ability_ = ability;
  combat_ = combat;
  // A direction shorter than about 0.01 has no usable heading and normalizing it would be
  // meaningless, so the crate flies to the right instead.
  direction_ = direction.length_squared() <= MIN_DIRECTION_SQUARED ? Vec2(1.0f, 0.0f) : direction.normalized();
  set_linear_velocity(direction_ * static_cast<float>(std::max(speed, 0.0)));
  if (owner) add_collision_exception_with(owner);
  // The signal and the timer are hooked up on the first call only. A second setup changes owner
  // and course, but must not connect on_contact twice or start another countdown.
  if (!set_up_) {
    set_contact_monitor(true);
    body_entered.connect(this, &PelkoMilkCrateProjectile::on_contact);
    engine::SceneTree* tree = get_tree() ? get_tree() : engine::SceneTree::current();
    if (tree)
      tree->create_timer(
          std::max(lifetime, 0.1),
          [this] {
            if (!burst_ && !is_queued_for_deletion()) queue_free();
          },
          this, engine::TimeMode::Game);
  }
  set_up_ = true;
}

void PelkoMilkCrateProjectile::_integrate_forces(engine::PhysicsBodyState& state) {
  if (!set_up_) return;
  // Whatever it met, it keeps its course and speed.
  state.linear_velocity = direction_ * static_cast<float>(std::max(speed, 0.0));
}

void PelkoMilkCrateProjectile::on_contact(engine::Node* other) {
  // queue_free is deferred, so contacts can still arrive after the burst; these checks drop them.
  // The thrower is ignored here as well as through the collision exception.
  if (burst_ || !other || is_queued_for_deletion() || other->get_instance_id() == owner_.id()) return;
  if (auto* fighter = dynamic_cast<ActorBody*>(other)) {
    ActorBody* owner = owner_.get();
    // Without a living thrower nobody counts as an enemy, so a crate whose thrower has died passes
    // through fighters and bursts only on a wall.
    const bool enemy = is_living(owner) && is_enemy_of(owner, fighter);
    if (!enemy) {
      // An ally (or a fighter it may not hurt): passed through from the next step on.
      add_collision_exception_with(fighter);
      return;
    }
    DamageGate* combat = combat_.get();
    if (combat && crate_damage > 0.0)
      combat->submit_damage(
          DamageRequest::create(owner, fighter, crate_damage, get_global_position(), {DAMAGE_TAG}));
    burst();
    return;
  }
  // Bodies that are neither fighters nor static are ignored, and the crate flies on.
  if (dynamic_cast<engine::StaticBody2D*>(other)) burst();
}

void PelkoMilkCrateProjectile::burst() {
  if (burst_) return;
  // Set before anything else happens, so a further contact cannot make a second ring of bottles.
  burst_ = true;
  play_actor_sound(owner_.get(), this, crash_audio_key, CRASH_AUDIO_PRIORITY, crash_audio_cooldown_key,
                   CRASH_AUDIO_COOLDOWN);
  engine::Node* parent = get_parent();
  if (!bottle_scene.empty() && parent) {
    // The counts come from the thrower's numbers; said once per thrower when too large.
    auto bounded = [this](const char* field, std::int64_t count) -> std::int64_t {
      if (PelkoMilkAbility* ability = ability_.get())
        return bounded_data_count(*ability, field, count, MAX_BOTTLES_PER_BURST);
      return std::min<std::int64_t>(count, MAX_BOTTLES_PER_BURST);
    };
    const std::int64_t lo = bounded("bottle_count_min", std::max(bottle_count_min, 0));
    // The upper count is raised to at least the lower one, which keeps the random range valid: a
    // minimum of 5 with a maximum of 3 gives exactly 5 bottles. Negative counts become 0, and then
    // the loop makes nothing.
    const std::int64_t hi = bounded("bottle_count_max", std::max<std::int64_t>(bottle_count_max, lo));
    const std::int64_t count = engine::rng().randi_range(lo, hi);
    const Vec2 at = get_global_position();
    for (std::int64_t i = 0; i < count; ++i) {
      std::unique_ptr<engine::Node> made = engine::scene_registry().create(bottle_scene);
      // A bottle that could not be made leaves a gap in the ring, because the angles depend on i
      // and not on the number made.
      if (!made) continue;
      engine::Node* node = parent->add_child(std::move(made));
      if (auto* node_2d = dynamic_cast<engine::Node2D*>(node)) node_2d->set_global_position(at);
      // Places are spread evenly over the full turn: 4 bottles start at 0, 90, 180 and 270
      // degrees, each then shifted by up to 0.3 radians, about 17 degrees.
      const double angle = engine::TAU * static_cast<double>(i) / static_cast<double>(count) +
                           engine::rng().randf_range(-SCATTER_JITTER, SCATTER_JITTER);
      if (auto* bottle = dynamic_cast<PelkoMilkBottlePickup*>(node)) {
        // The crate's numbers replace the pickup's own defaults before its setup is called.
        bottle->initial_damage = bottle_initial_damage;
        bottle->tick_damage = bottle_tick_damage;
        bottle->sick_duration = bottle_sick_duration;
        bottle->sick_tick_interval = bottle_sick_tick_interval;
        const Vec2 velocity = Vec2(1.0f, 0.0f).rotated(static_cast<float>(angle)) *
                              static_cast<float>(bottle_scatter_speed);
        bottle->setup(owner_.get(), velocity, ability_.get(), combat_.get());
      }
      if (PelkoMilkAbility* ability = ability_.get()) ability->remember_entity(node);
    }
  }
  queue_free();
}

}  // namespace game
