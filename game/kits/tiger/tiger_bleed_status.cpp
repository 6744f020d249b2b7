/*
 * Keeps a list of bleed layers on a carrier and ages them each physics step. A layer that comes
 * due goes through the damage gate in its own source's name, and the health it really took is
 * passed to that source's TigerAbility as execution pool. The label is refreshed whenever the list
 * changes, and the status removes itself once the list is empty or the carrier is no longer
 * living.
 */
#include "game/kits/tiger/tiger_bleed_status.hpp"

#include <algorithm>
#include <string>

#include "engine/core/registry.hpp"
#include "game/fighter/ability_controller.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/status_controller.hpp"
#include "game/kits/tiger/tiger_ability.hpp"
#include "game/kits/tiger/tiger_keys.hpp"

namespace game {

ARENA_REGISTER_COMPONENT(TigerBleedStatus::SCRIPT, TigerBleedStatus);

namespace {
}  // namespace

// A layer has to follow before the next physics step: with an empty list, that step ends in
// remove_self.
void TigerBleedStatus::initialize_bleed(ActorBody* source) {
  source_body = source;
  initialized_ = true;
  update_label();
}

void TigerBleedStatus::add_layer(ActorBody* source) {
  Layer layer;
  layer.source = source ? engine::Weak<ActorBody>(source) : source_body;
  layers_.push_back(layer);
  update_label();
}

void TigerBleedStatus::on_physics_tick(double delta) {
  if (!initialized_ || !enabled) return;
  ActorBody* body = get_body();
  if (!is_living(body)) {
    remove_self();
    return;
  }
  // Ticks are dealt from a copy: a tick may kill the carrier and tear this status down.
  engine::Weak<TigerBleedStatus> self(this);
  std::vector<Layer>& kept = kept_;
  kept.clear();
  for (Layer layer : layers_) {
    layer.remaining -= delta;
    layer.tick_timer -= delta;
    // Catches up on long steps: a delta of 1.2 takes a fresh timer from 0.5 to -0.7 and so deals
    // two ticks, leaving 0.3. No tick falls on the moment of expiry, so with steps of 0.25 a layer
    // ticks at 0.5 through 3.5, seven times.
    while (layer.tick_timer <= 0.0 && layer.remaining > 0.0) {
      layer.tick_timer += BLEED_TICK_INTERVAL;
      tick(layer);
      // The weak handle is asked first, because removing_ can only be read while this object still
      // exists.
      if (!self.get() || removing_) return;
    }
    if (layer.remaining > 0.0) kept.push_back(layer);
  }
  layers_.swap(kept);
  update_label();
  if (layers_.empty()) remove_self();
}

void TigerBleedStatus::tick(const Layer& layer) {
  ActorBody* body = get_body();
  ActorBody* source = layer.source.get();
  // The timers were already lowered by the caller, so a layer without a living source still ages.
  if (!is_living(body) || !is_living(source)) return;
  auto* health = body->controller<HealthController>();
  if (!health || !health->is_alive()) return;
  double before = health->current_hp;
  DamageGate* gate = get_damage_gate();
  if (!gate) gate = damage_gate_of(source);
  if (gate)
    gate->submit_damage(DamageRequest::create(source, body, BLEED_TICK_DAMAGE, body->get_global_position(),
                                              {tiger_keys::TAG_BLEED, tiger_keys::TAG_DOT}));
  // Measured from health, not from the damage asked for: a carrier brought from 6 to 0 feeds the
  // pool 6, not 10.
  double taken = std::max(0.0, before - health->current_hp);
  if (taken <= 0.0) return;
  if (AbilityController* abilities = source->get_ability_controller())
    if (auto* tiger = abilities->get_ability_as<TigerAbility>(TigerAbility::NODE_NAME)) tiger->add_execute_pool(taken);
}

void TigerBleedStatus::update_label() {
  engine::Label* label = label_.get();
  if (!label) {
    ActorBody* body = get_body();
    if (!initialized_ || !body || !body->vfx_root) return;
    const ActorDefinition* def = get_definition();
    double radius = def ? def->body_radius : 32.0;
    label = body->vfx_root->make_child<engine::Label>("", engine::StringName("TigerBleedLabel"));
    label->set_position(Vec2(-65.0f, static_cast<float>(-radius - 38.0)));
    label->set_size(Vec2(130.0f, 32.0f));
    label->set_font_size(24);
    label->set_font_color(engine::Color(1.0f, 0.04f, 0.04f));
    label->set_outline(5, engine::Color::black());
    label->set_align(engine::HAlign::Center, engine::VAlign::Center);
    label->set_mouse_filter(engine::MouseFilter::Ignore);
    label->set_z_index(120);
    label_ = label;
  }
  if (layers_.size() != shown_layers_ || label->get_text() != shown_text_) {
    shown_layers_ = layers_.size();
    shown_text_ = "流血 x" + std::to_string(layers_.size());
    label->set_text(shown_text_);
  }
  label->set_visible(!layers_.empty());
}

void TigerBleedStatus::teardown() {
  if (engine::Label* label = label_.get()) label->queue_free();
  label_.reset();
  layers_.clear();
}

// The flag is set before the controller is called, so a second call during removal returns at
// once. Teardown and freeing are done here only when there is no status controller to hand them
// to.
void TigerBleedStatus::remove_self() {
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
