/*
 * Runs one drag as a small state machine on the physics tick. begin_drag stores the clamped
 * settings, notes the victim's picture offset and asks for the dragged action; each tick then
 * holds the victim, moves the picture and deals damage. If the victim dies, ticking goes on with
 * the picture alone until the duration is up. A natural end goes through finish and an outside
 * removal through teardown, and both release the victim by the same method. Submitting damage or
 * emitting the signal may destroy this status, so a weak self reference is tested afterwards.
 */
#include "game/kits/dorrin_quorv/water_dragged_status.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/fighter/status_controller.hpp"
#include "game/kits/dorrin_quorv/dorrin_keys.hpp"

namespace game {

ARENA_REGISTER_COMPONENT(dorrin_keys::DRAGGED_SCRIPT, WaterDraggedStatus);

namespace {
const engine::Color POPUP_COLOUR(1.0f, 0.94f, 0.05f);
const engine::Color POPUP_OUTLINE(0.0f, 0.02f, 0.08f);
constexpr int POPUP_FONT_SIZE = 64;
constexpr int POPUP_OUTLINE_SIZE = 8;
constexpr double POPUP_DURATION = 1.15;

}  // namespace

ActorBody* WaterDraggedStatus::victim() const {
  ActorBody* body = get_body();
  return body && !body->is_queued_for_deletion() ? body : nullptr;
}

void WaterDraggedStatus::begin_drag(ActorBody* source, double p_damage_per_second, double p_duration,
                                    double p_drag_down_distance, int p_drag_priority) {
  source_actor = source;
  damage_per_second = std::max(p_damage_per_second, 0.0);
  // The floor of 0.05 s also keeps the division by duration in update_picture away from zero.
  duration = std::max(p_duration, 0.05);
  drag_down_distance = std::max(p_drag_down_distance, 0.0);
  drag_priority = p_drag_priority;
  started_ = true;
  finished_ = false;
  victim_dead_ = false;
  elapsed_ = damage_timer_ = 0.0;
  ActorBody* target = victim();
  if (!target) return;
  // Taken before the first shake, because release_victim puts exactly this offset back.
  base_offset_ = target->get_presentation_offset();
  show_actor_popup(target, VfxRequest::text_popup(this, POPUP_TEXT, target->get_global_position(), POPUP_COLOUR,
                                                  POPUP_FONT_SIZE, POPUP_DURATION, Vec2(-150.0f, -140.0f),
                                                  Vec2(0.0f, -95.0f), Vec2(10.0f, 4.0f), POPUP_OUTLINE,
                                                  POPUP_OUTLINE_SIZE));
  if (auto* actions = target->controller<ActionController>())
    actions->submit_request(ActionRequest::start(this, dorrin_keys::ACTION_DRAGGED, duration, drag_priority));
}

void WaterDraggedStatus::on_physics_tick(double delta) {
  if (!started_ || finished_) return;
  BattleState* battle = get_battle();
  ActorBody* target = victim();
  // After the victim's death there is no stop request and no damage. This branch asks whether
  // actor motion is active instead of whether the battle is, so the sinking can outlast the fight.
  if (victim_dead_) {
    if (!target || !battle || !battle->is_actor_motion_active()) {
      finish();
      return;
    }
    elapsed_ += delta;
    update_picture();
    if (elapsed_ >= duration) finish();
    return;
  }
  if (!is_living(target) || !is_living(source_actor.get()) || !battle || !battle->is_battle_active()) {
    finish();
    return;
  }
  elapsed_ += delta;
  // The stop is submitted anew on each tick while the victim lives.
  if (auto* movement = target->controller<MovementController>())
    movement->submit_request(MovementRequest::stop(this, drag_priority, dorrin_keys::TAG_DRAG));
  // The picture moves before the damage, since the damage may kill the victim or remove this
  // status; after it, members are read only once self has been tested.
  update_picture();
  engine::Weak<WaterDraggedStatus> self(this);
  apply_damage(delta);
  if (self && !finished_ && !victim_dead_ && elapsed_ >= duration) finish();
}

void WaterDraggedStatus::update_picture() {
  ActorBody* target = victim();
  if (!target) return;
  const double progress = std::clamp(elapsed_ / duration, 0.0, 1.0);
  // Shaking is added to a linear descent: halfway through the default 2.2 s the picture is 39 of
  // 78 units down, give or take 3, and up to 6 to either side.
  target->set_presentation_offset(base_offset_ + Vec2(static_cast<float>(std::sin(elapsed_ * 75.0) * 6.0),
                                                      static_cast<float>(drag_down_distance * progress +
                                                                         std::sin(elapsed_ * 116.0) * 3.0)));
}

void WaterDraggedStatus::apply_damage(double delta) {
  DamageGate* combat = get_damage_gate();
  if (!combat || damage_per_second <= 0.0) return;
  damage_timer_ += delta;
  engine::Weak<WaterDraggedStatus> self(this);
  // A long frame pays out several ticks and the remainder carries over. At the defaults each tick
  // deals 45 * 0.25 = 11.25, so 2.2 s holds 8 ticks, or 90 damage; the last 0.2 s adds none.
  while (damage_timer_ >= damage_tick_interval) {
    damage_timer_ -= damage_tick_interval;
    ActorBody* target = victim();
    if (!target) return;
    combat->submit_damage(DamageRequest::create(source_actor.get(), target, damage_per_second * damage_tick_interval,
                                                target->get_global_position(), {dorrin_keys::TAG_DRAG}));
    if (ActorBody* source = source_actor.get())
      play_actor_sound(source, this, dorrin_keys::AUDIO_DROWN[engine::rng().randi_range(0, 2)], DROWN_PRIORITY, {},
                       0.0);
    // A tick that killed the victim turns the rest of the drag into sinking.
    if (!self || victim_dead_) return;
  }
}

void WaterDraggedStatus::on_actor_died() {
  if (started_ && !finished_) victim_dead_ = true;
}

double WaterDraggedStatus::get_death_retire_delay() const {
  if (!started_ || finished_) return 0.0;
  // The remaining drag plus a 0.05 s margin, so that finish comes before the body retires: a death
  // at 1.0 s of 2.2 s gives 1.25 s.
  return std::max(duration - elapsed_, 0.0) + 0.05;
}

void WaterDraggedStatus::teardown() { release_victim(); }

void WaterDraggedStatus::release_victim() {
  ActorBody* target = victim();
  // A dead victim keeps its sunken offset; restoring it would make the picture jump back up.
  if (!target || victim_dead_) return;
  target->set_presentation_offset(base_offset_);
  // A drag cut short frees the victim at once: it may act again, not only move.
  if (auto* actions = target->controller<ActionController>())
    actions->clear_action(dorrin_keys::ACTION_DRAGGED, this);
}

void WaterDraggedStatus::finish() {
  if (finished_) return;
  // Set before anything is called, so that a nested finish returns at once and a tick does nothing
  // more.
  finished_ = true;
  started_ = false;
  // Fetched before the signal, as both the listeners and the removal below need it. The victim is
  // already released when listeners hear of the end.
  ActorBody* target = victim();
  release_victim();
  engine::Weak<WaterDraggedStatus> self(this);
  drag_finished.emit(target);
  if (!self) return;
  StatusController* statuses = target ? target->get_status_controller() : nullptr;
  if (statuses)
    statuses->remove_status(this);
  else
    queue_free();
}

}  // namespace game
