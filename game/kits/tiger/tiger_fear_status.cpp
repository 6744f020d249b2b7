/*
 * Makes its carrier run from a source for a limited time. Each physics step counts the time down,
 * asks the movement controller for a velocity pointing away from the source and shakes a label
 * over the carrier. Initialization must come first, since steps before it do nothing; a later
 * fright can extend the time through refresh_fear.
 */
#include "game/kits/tiger/tiger_fear_status.hpp"

#include <algorithm>

#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/tween.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/fighter/status_controller.hpp"
#include "game/kits/tiger/tiger_keys.hpp"

namespace game {

ARENA_REGISTER_COMPONENT(TigerFearStatus::SCRIPT, TigerFearStatus);

void TigerFearStatus::initialize_fear(ActorBody* source, double duration, double speed_mult) {
  source_body = source;
  fear_duration = duration;
  fear_speed_mult = speed_mult;
  remaining_ = duration;
  initialized_ = true;
  // A fright breaks off whatever the fighter was doing; it may start anew at once.
  if (ActorBody* body = get_body())
    if (auto* actions = body->controller<ActionController>()) actions->clear();
  make_label();
}

// Never shortens a fright: with 1.2 s left, a new 0.8 s changes nothing, while 2 s replaces it.
// The speed factor stays as first set, and the current action is not broken off again.
void TigerFearStatus::refresh_fear(double duration, ActorBody* source) {
  remaining_ = std::max(remaining_, duration);
  if (source) source_body = source;
}

void TigerFearStatus::make_label() {
  ActorBody* body = get_body();
  if (!body || !body->vfx_root || label_.get()) return;
  const ActorDefinition* def = get_definition();
  double radius = def ? def->body_radius : 32.0;
  auto* label = body->vfx_root->make_child<engine::Label>(LABEL_TEXT, engine::StringName("TigerFearLabel"));
  // Kept as the fixed point for the shaking. A radius of 32 puts the top edge at -94, and half the
  // width of 110 to the left centres the label.
  label_base_ = Vec2(-55.0f, static_cast<float>(-radius - 62.0));
  label->set_position(label_base_);
  label->set_size(Vec2(110.0f, 38.0f));
  label->set_font_size(30);
  label->set_font_color(engine::Color(0.85f, 0.15f, 1.0f));
  label->set_outline(6, engine::Color(0.15f, 0.0f, 0.2f));
  label->set_align(engine::HAlign::Center, engine::VAlign::Center);
  label->set_mouse_filter(engine::MouseFilter::Ignore);
  label->set_z_index(140);
  label->set_scale(Vec2(1.4f, 1.4f));
  label->set_opacity(0.0);
  engine::Tween* t = label->create_tween()->set_parallel();
  t->tween_vec2([label](Vec2 s) { label->set_scale(s); }, Vec2(1.4f, 1.4f), Vec2(1.0f, 1.0f), 0.18)
      ->set_ease(engine::Ease::BackOut);
  t->tween_float([label](double a) { label->set_opacity(a); }, 0.0, 1.0, 0.12);
  label_ = label;
}

void TigerFearStatus::on_physics_tick(double delta) {
  if (!initialized_ || !enabled) return;
  ActorBody* body = get_body();
  if (!body || !body->is_alive()) {
    remove_self();
    return;
  }
  remaining_ -= delta;
  // Checked before the movement request, so the step that uses up the time no longer pushes the
  // carrier.
  if (remaining_ <= 0.0) {
    remove_self();
    return;
  }
  // When the source no longer exists the carrier is not driven anywhere, but the time and the
  // shaking go on. A source that is dead but still present is fled from as before.
  if (ActorBody* source = source_body.get()) {
    Vec2 dir = body->get_global_position() - source->get_global_position();
    // Standing exactly on the source gives no direction, so the carrier keeps its present heading,
    // or goes right if it is at rest.
    if (dir.length_squared() <= 0.0f) dir = body->get_linear_velocity();
    dir = dir.length_squared() > 0.0f ? dir.normalized() : Vec2(1.0f, 0.0f);
    const ActorDefinition* def = get_definition();
    double speed = (def ? def->move_speed : 300.0) * fear_speed_mult;
    if (auto* movement = body->controller<MovementController>())
      movement->submit_request(
          MovementRequest::set_velocity(this, dir * static_cast<float>(speed), 50, tiger_keys::MOVE_FEAR));
  }
  if (engine::Label* label = label_.get()) {
    auto& r = engine::rng();
    // Offset from the base, not from the last position, so the label never strays more than 2.5 on
    // either axis.
    label->set_position(label_base_ + Vec2(static_cast<float>(r.randf_range(-2.5, 2.5)),
                                           static_cast<float>(r.randf_range(-2.5, 2.5))));
  }
}

void TigerFearStatus::teardown() {
  if (engine::Label* label = label_.get()) label->queue_free();
  label_.reset();
}

// Disabling at once keeps later physics steps from pushing the carrier while the removal is under
// way.
void TigerFearStatus::remove_self() {
  if (removing_ || is_queued_for_deletion()) return;
  removing_ = true;
  enabled = false;
  ActorBody* body = get_body();
  if (StatusController* statuses = body ? body->get_status_controller() : nullptr) {
    statuses->remove_status(this);
    return;
  }
  teardown();
  queue_free();
}

}  // namespace game
