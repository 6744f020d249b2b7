/*
 * Admits, replaces, times and ends the single current action. submit_request() asks start_test(),
 * ends the old action, then stores the new one; the physics step counts its time down. Every end
 * goes through finish(), which resets the fields before it signals.
 */
#include "game/fighter/action_controller.hpp"

#include <algorithm>

namespace game {

void ActionController::setup(const ActorContextPtr& p_context) {
  ActorController::setup(p_context);
  ticking_ = true;
}

bool ActionController::is_blocking(StringName action) const {
  if (!is_busy()) return false;
  // An empty block list blocks everything.
  return blocks_.empty() || std::find(blocks_.begin(), blocks_.end(), action) != blocks_.end();
}

bool ActionController::start_test(StringName action, int priority, const engine::Node* source) const {
  if (!is_busy()) return true;
  if (source && source_.id() != 0 && source->get_instance_id() == source_.id() && priority >= priority_) return true;
  if (priority > priority_) return true;
  // A weaker request still passes when its name is not blocked: if the running action has priority
  // 5 and blocks only dash, a jump at 1 replaces it.
  return !is_blocking(action);
}

bool ActionController::submit_request(const ActionRequestPtr& request) {
  if (!request || request->action.empty()) return false;
  if (!start_test(request->action, request->priority, request->source.get())) return false;
  if (is_busy()) finish();
  current_action_ = request->action;
  source_ = request->source;
  remaining_time_ = request->duration;
  priority_ = request->priority;
  blocks_ = request->blocks;
  action_started.emit(request->action, request->duration, request->priority);
  // is_busy() is already false for a zero duration, but the name is set, so finish() still signals
  // the end.
  if (request->duration <= 0.0) finish();
  return true;
}

void ActionController::clear_action(StringName action, const engine::Node* source) {
  if (!is_busy()) return;
  if (!action.empty() && action != current_action_) return;
  if (source && source->get_instance_id() != source_.id()) return;
  finish();
}

void ActionController::finish() {
  StringName name = current_action_;
  current_action_ = StringName();
  source_.reset();
  remaining_time_ = 0.0;
  priority_ = IDLE_PRIORITY;
  blocks_.clear();
  if (!name.empty()) action_finished.emit(name);
}

void ActionController::_physics_process(double delta) {
  if (!ticking_ || remaining_time_ <= 0.0) return;
  remaining_time_ -= delta;
  if (remaining_time_ <= 0.0) finish();
}

}  // namespace game
