/*
 * Builds the pickup's scene and lets one fighter take it. The registered factory makes the area
 * with its shape and sprite; setup() must then name the owner and the ability, as until then every
 * touch is ignored. A touch by the owner asks the ability first, and only its consent uses the
 * pickup up.
 */
#include "game/kits/noxley/fate_ledger_pickup.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/kits/noxley/noxley_ability.hpp"

namespace game {

namespace {

constexpr float IMAGE_SCALE = 0.5f;  // drawn at twice its arena size

std::unique_ptr<engine::Node> make_fate_ledger_scene() {
  auto note = std::make_unique<FateLedgerPickup>();
  note->add_shape(engine::Shape2D::circle(static_cast<float>(FateLedgerPickup::SHAPE_RADIUS)));
  auto* sprite = note->make_child<engine::Sprite2D>("Sprite");
  sprite->set_texture(engine::load_texture(FateLedgerPickup::IMAGE));
  sprite->set_scale(engine::Vec2(IMAGE_SCALE, IMAGE_SCALE));
  return note;
}

}  // namespace

ARENA_REGISTER_SCENE(FateLedgerPickup::SCENE, make_fate_ledger_scene);

FateLedgerPickup::FateLedgerPickup(engine::StringName name) : engine::Area2D(name) {
  set_collision_layer(COLLISION_LAYER);
  set_collision_mask(COLLISION_MASK);
  set_z_index(5);  // on the floor, under the fighters
  body_entered.connect(this, &FateLedgerPickup::on_body_entered);
}

void FateLedgerPickup::setup(ActorBody* owner_actor, NoxleyAbility* ability) {
  owner_actor_ = owner_actor;
  ability_ = ability;
}

void FateLedgerPickup::on_body_entered(engine::Node* body) {
  if (consumed_ || is_queued_for_deletion()) return;
  auto* fighter = dynamic_cast<ActorBody*>(body);
  // A freed owner reads as null here and matches no fighter.
  if (!fighter || fighter != owner_actor_.get()) return;  // anyone else running over it changes nothing
  NoxleyAbility* ability = ability_.get();
  // A refusal leaves everything as it was, so a later entry can try again.
  if (!ability || !ability->try_pick_up_fate_ledger(this)) return;
  // Set before the signal and the fade, as the pickup stays in the tree for FADE_SECONDS more and
  // must not be taken twice.
  consumed_ = true;
  set_monitoring(false);
  picked_up.emit();
  engine::Tween* fade = create_tween();
  fade->tween_float([this](double a) { set_opacity(a); }, get_opacity(), 0.0, FADE_SECONDS);
  fade->tween_callback([this] { queue_free(); });
}

}  // namespace game
