/*
 * Slides a milk bottle across the floor until its owner drinks it, an enemy touches it or its
 * lifetime runs out. The first contact that counts sets consumed_, which stops movement, further
 * contacts and the lifetime timer's removal. For the owner the bottle adds to his stock and fades
 * away; for an enemy it deals a hit, turns invisible and stays in the tree to run the poison task,
 * which frees it at the end. setup must be called to supply the owner, velocity, ability and
 * damage gate.
 */
#include "game/kits/pelko/pelko_milk_bottle_pickup.hpp"

#include <algorithm>

#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/requests.hpp"
#include "game/kits/pelko/pelko_milk_ability.hpp"

namespace game {

namespace {

constexpr float IMAGE_SCALE = 0.5f;  // the picture is drawn at twice its arena size
constexpr int AUDIO_PRIORITY_PICKUP = 12;
constexpr double PICKUP_AUDIO_COOLDOWN = 0.08;
constexpr int AUDIO_PRIORITY_SICK = 8;
constexpr double SICK_AUDIO_COOLDOWN = 0.08;
constexpr const char* PICKUP_COOLDOWN_KEY = "pelko_pickup";
constexpr const char* SICK_COOLDOWN_KEY = "pelko_bottle_sick";

// Builds only the shape and the picture; the bottle has no owner or velocity until setup is
// called.
std::unique_ptr<engine::Node> make_milk_bottle_scene() {
  auto bottle = std::make_unique<PelkoMilkBottlePickup>();
  bottle->add_shape(engine::Shape2D::circle(PelkoMilkBottlePickup::SHAPE_RADIUS));
  auto* sprite = bottle->make_child<engine::Sprite2D>("Sprite");
  sprite->set_texture(engine::load_texture(PelkoMilkBottlePickup::IMAGE));
  sprite->set_scale(Vec2(IMAGE_SCALE, IMAGE_SCALE));
  return bottle;
}

}  // namespace

ARENA_REGISTER_SCENE(PelkoMilkBottlePickup::SCENE, make_milk_bottle_scene);

PelkoMilkBottlePickup::PelkoMilkBottlePickup(engine::StringName name) : engine::Area2D(name) {
  // The bottle sits on no layer itself and only detects bodies that match its mask.
  set_collision_layer(0);
  set_collision_mask(COLLISION_MASK);
  set_z_index(5);  // on the floor, under the fighters' heads
  body_entered.connect(this, &PelkoMilkBottlePickup::on_body_entered);
}

void PelkoMilkBottlePickup::setup(ActorBody* owner, Vec2 velocity, PelkoMilkAbility* ability, DamageGate* combat) {
  owner_ = owner;
  velocity_ = velocity;
  ability_ = ability;
  combat_ = combat;
  engine::SceneTree* tree = get_tree() ? get_tree() : engine::SceneTree::current();
  if (tree)
    tree->create_timer(
        std::max(lifetime, 0.1),
        [this] {
          // A consumed bottle is left alone because the fade or the poison frees it; removing it
          // here would cut the poison short.
          if (!consumed_ && !is_queued_for_deletion()) queue_free();
        },
        this, engine::TimeMode::Game);
}

void PelkoMilkBottlePickup::_physics_process(double delta) {
  if (consumed_) return;
  // The slow-down is per step, not per second.
  velocity_ = velocity_ * static_cast<float>(friction);
  set_global_position(get_global_position() + velocity_ * static_cast<float>(delta));
}

// Asked on contact and again before each poison tick, so the owner's death also ends the harm his
// bottles do. Teammates pass over a bottle without using it up.
bool PelkoMilkBottlePickup::may_damage(const ActorBody* fighter) const {
  const ActorBody* owner = owner_.get();
  if (!is_living(owner)) return false;
  if (!is_living(fighter)) return false;
  return fighter != owner && fighter->team_id != owner->team_id;
}

void PelkoMilkBottlePickup::on_body_entered(engine::Node* body) {
  if (consumed_ || is_queued_for_deletion()) return;
  auto* fighter = dynamic_cast<ActorBody*>(body);
  if (!fighter) return;
  // Compares ids through the weak handle, so the owner's pointer need not be resolved.
  if (fighter->get_instance_id() == owner_.id()) {
    PelkoMilkAbility* ability = ability_.get();
    if (!ability || !ability->try_add_milk_from_pickup()) return;  // a full stock leaves it lying
    // Set before the fade, so that the bottle stops and cannot be used again while it is still
    // visible.
    consumed_ = true;
    set_monitoring(false);
    create_tween()->tween_float(
        [this](double v) {
          Color c = get_modulate();
          c.a = static_cast<float>(v);
          set_modulate(c);
        },
        1.0, 0.0, FADE_SECONDS);
    // The tween only changes the alpha; this timer of equal length is what removes the bottle.
    get_tree()->create_timer(FADE_SECONDS, [this] { queue_free(); }, this, engine::TimeMode::Game);
    return;
  }
  if (!may_damage(fighter)) return;
  consumed_ = true;
  // Hidden but not freed, because the poison task runs on this node and needs it until the last
  // tick.
  set_visible(false);
  set_monitoring(false);
  play_actor_sound(owner_.get(), this, pickup_audio_key, AUDIO_PRIORITY_PICKUP, PICKUP_COOLDOWN_KEY,
                   PICKUP_AUDIO_COOLDOWN);
  damage(fighter, initial_damage, HIT_TAG);
  // The task gets a weak handle because the victim may disappear between ticks, or already through
  // the hit above.
  start_task(poison(engine::Weak<ActorBody>(fighter)));
}

void PelkoMilkBottlePickup::damage(ActorBody* fighter, double amount, engine::StringName tag) {
  DamageGate* combat = combat_.get();
  ActorBody* owner = owner_.get();
  if (!combat || amount <= 0.0 || !owner || !fighter) return;
  combat->submit_damage(DamageRequest::create(owner, fighter, amount, fighter->get_presented_global_position(), {tag}));
}

// Deals tick_damage each time an interval has passed, the first time one interval after the hit. A
// frame of 0.05 s yields three slices, and an interval of 0.25 s takes about 15. A duration of 0
// skips the loop and frees the bottle at once.
engine::Task PelkoMilkBottlePickup::poison(engine::Weak<ActorBody> victim) {
  const double interval = std::max(sick_tick_interval, 0.05);
  const double duration = std::max(sick_duration, 0.0);
  double elapsed = 0.0;
  double tick_timer = 0.0;
  double unspent = 0.0;
  double last_game_time = get_tree() ? get_tree()->get_game_time() : 0.0;
  while (elapsed < duration) {
    // A frame of game time is cut into 1/60 s slices, each counted as one frame, so the poison
    // adds up alike in a window at any refresh rate and in a headless run.
    while (unspent < POISON_FRAME) {
      co_await engine::next_frame();  // a freed bottle never resumes
      const double now = get_tree()->get_game_time();
      unspent += now - last_game_time;
      last_game_time = now;
    }
    unspent -= POISON_FRAME;
    elapsed += POISON_FRAME;
    tick_timer += POISON_FRAME;
    if (tick_timer < interval) continue;
    // With an interval of 0.26 s, 15 slices fall short, so the tick comes at the 16th, about 0.267
    // s, and the extra 0.007 s is not credited to the next one.
    tick_timer = 0.0;  // what exceeded the interval is dropped
    ActorBody* fighter = victim.get();
    // Ends the poison for good, not just this tick, once the owner or the victim is no longer
    // living.
    if (!may_damage(fighter)) break;
    damage(fighter, tick_damage, DOT_TAG);
    play_poison_sound(fighter);
  }
  queue_free();
}

// The time of the last sound is stored on the victim, not on the bottle, so several bottles
// poisoning one fighter share a single gap. The damage ticks are not held back by it.
void PelkoMilkBottlePickup::play_poison_sound(ActorBody* fighter) {
  const std::uint64_t now = engine::ticks_msec();
  const engine::Value last = fighter->get_meta(LAST_SICK_SFX_META, engine::Value(0));
  const std::int64_t last_ms = last.as_int(0);
  if (static_cast<std::int64_t>(now) <= last_ms + static_cast<std::int64_t>(SICK_SFX_GAP_MSEC)) return;
  fighter->set_meta(LAST_SICK_SFX_META, engine::Value(static_cast<std::int64_t>(now)));
  play_actor_sound(owner_.get(), this, engine::rng().randf() < 0.5 ? sick_audio_1_key : sick_audio_2_key,
                   AUDIO_PRIORITY_SICK, SICK_COOLDOWN_KEY, SICK_AUDIO_COOLDOWN);
}

}  // namespace game
