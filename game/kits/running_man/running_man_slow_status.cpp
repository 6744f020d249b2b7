/*
 * Slows a fighter for as long as at least one timed layer remains. add_layer stores a timer, and
 * the physics step ages the timers, drops spent ones and asks the movement controller for a speed
 * worked out from how many are left. Multiplier, speed floor, priority and source are shared by
 * the layers and come from the latest add_layer call.
 */
#include "game/kits/running_man/running_man_slow_status.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/fighter/status_controller.hpp"
#include "game/kits/running_man/running_man_keys.hpp"

namespace game {

ARENA_REGISTER_COMPONENT(running_man_keys::SLOW_STATUS_SCRIPT, RunningManSlowStatus);

namespace {
const Color TEXT_COLOR(0.55f, 0.9f, 1.0f);
const Color TEXT_OUTLINE(0.02f, 0.08f, 0.16f);
constexpr double MIN_LAYER_DURATION = 0.05;
}  // namespace

void RunningManSlowStatus::add_layer(ActorBody* source, double p_layer_duration, double p_multiplier,
                                     double p_min_speed_factor, int p_movement_priority) {
  source_actor = source;
  layer_duration = std::max(p_layer_duration, MIN_LAYER_DURATION);
  // At most 1, so a layer cannot speed the victim up, and above zero, so it cannot stop him.
  slow_multiplier_per_layer = std::clamp(p_multiplier, 0.01, 1.0);
  min_speed_factor = std::clamp(p_min_speed_factor, 0.01, 1.0);
  movement_priority = p_movement_priority;
  // A new layer brings its own timer and leaves the older ones running as they were.
  layers_.push_back(layer_duration);
  // The popup goes with the first layer; teardown allows it again.
  if (text_shown_) return;
  text_shown_ = true;
  ActorBody* body = get_body();
  if (!body) return;
  show_actor_popup(body, VfxRequest::text_popup(this, "减速", body->get_presented_global_position(), TEXT_COLOR, 28,
                                                0.65, Vec2(-90.0f, -84.0f), Vec2(0.0f, -48.0f), Vec2(8.0f, 2.0f),
                                                TEXT_OUTLINE, 4));
}

void RunningManSlowStatus::teardown() {
  layers_.clear();
  text_shown_ = false;
}

bool RunningManSlowStatus::victim_valid() const {
  ActorBody* body = get_body();
  if (!context || !is_living(body)) return false;
  BattleState* battle = get_battle();
  return battle && battle->is_actor_motion_active();
}

double RunningManSlowStatus::slowed_speed() const {
  const ActorDefinition* definition = get_definition();
  double speed = definition ? definition->move_speed : 0.0;
  if (layers_.empty()) return speed;
  double factor = std::pow(slow_multiplier_per_layer, static_cast<double>(layers_.size()));
  // With a speed of 300 and a multiplier of 0.8, three layers give 300 * 0.512 = 153.6. A floor of
  // 0.6 raises that to 180.
  return std::max(speed * factor, speed * min_speed_factor);
}

void RunningManSlowStatus::on_physics_tick(double delta) {
  if (!enabled) return;
  if (!victim_valid()) {
    finish();
    return;
  }
  for (double& left : layers_) left -= delta;
  std::erase_if(layers_, [](double left) { return left <= 0.0; });
  if (layers_.empty()) {
    finish();
    return;
  }
  ActorBody* body = get_body();
  auto* movement = body->controller<MovementController>();
  if (!movement) return;
  Vec2 hint = body->get_linear_velocity();
  // A victim standing still gives no direction, so the hint points from the source towards him,
  // that is, away from the source.
  if (hint.length() < 0.01f)
    if (ActorBody* source = source_actor.get()) hint = body->get_global_position() - source->get_global_position();
  movement->submit_request(
      MovementRequest::keep_speed(this, slowed_speed(), hint, movement_priority, running_man_keys::MOVE_SLOW));
}

void RunningManSlowStatus::finish() {
  ActorBody* body = get_body();
  if (StatusController* statuses = body ? body->get_status_controller() : nullptr) {
    // Nothing is touched after this call, since removal may dispose of the status. Without a
    // controller it queues its own deletion below.
    statuses->remove_status(this);
    return;
  }
  if (!is_queued_for_deletion()) queue_free();
}

}  // namespace game
