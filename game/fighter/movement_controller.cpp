/*
 * Turns the movement requests of one physics step into a single change of a fighter's velocity or
 * position. begin_frame empties the last step's list and puts the timed requests still running at
 * its front, submit_request appends to it, and resolve_forces lets one winner act on the body
 * state. The calls have to come in that order in each step. A request dropped from both owning
 * lists while requests_ still points at it would leave a dangling pointer, which is why all three
 * lists change together.
 */
#include "game/fighter/movement_controller.hpp"

#include <algorithm>

#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/health_controller.hpp"

namespace game {

void MovementController::begin_frame(double delta) {
  for (std::size_t i = resolved_count_; i < requests_.size(); ++i)
    if (requests_[i] && !requests_[i]->is_timed()) {
      warn_misuse_once("submit_request", "an untimed request came after the fighter's physics step and was dropped");
      break;
    }
  requests_.clear();
  held_.clear();
  resolved_count_ = 0;
  if (persistent_requests_.empty()) return;
  // Kept in place: the timed requests still running close up in one pass.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < persistent_requests_.size(); ++i) {
    MovementRequestPtr& r = persistent_requests_[i];
    if (!r || r->remaining_duration <= 0.0) continue;
    // Time is taken off before the step resolves: 0.1 s left at a delta of 0.05 gives two more
    // steps, the second from held_.
    requests_.push_back(r.get());
    r->remaining_duration -= delta;
    if (r->remaining_duration > 0.0) {
      if (kept != i) persistent_requests_[kept] = std::move(r);
      ++kept;
    } else {
      held_.push_back(std::move(r));  // its last step
    }
  }
  persistent_requests_.resize(kept);
}

void MovementController::submit_request(const MovementRequestPtr& request) {
  if (!request) return;
  if (request->is_timed()) {
    // A request with time left counts as still running: submitting it again neither restarts its
    // clock nor applies its first velocity again.
    if (request->remaining_duration <= 0.0) {
      request->remaining_duration = request->duration;
      request->initial_velocity_applied = false;
    }
    if (std::find(persistent_requests_.begin(), persistent_requests_.end(), request) == persistent_requests_.end()) {
      persistent_requests_.push_back(request);
    }
  } else {
    held_.push_back(request);
  }
  requests_.push_back(request.get());
}

void MovementController::stop() {
  force_stopped_ = true;
  if (ActorBody* body = get_body()) body->set_linear_velocity(Vec2());
}

double MovementController::request_speed(const MovementRequest& r) const {
  if (!(r.recover_speed && r.is_timed())) return r.speed;
  double elapsed = std::clamp(r.duration - r.remaining_duration, 0.0, r.duration);
  // Quadratic ease-out: halfway through, e is 1 - 0.5 * 0.5 = 0.75, so a speed of 400 recovering
  // to 200 is already at 250.
  double p = elapsed / r.duration;
  double e = 1.0 - (1.0 - p) * (1.0 - p);
  return r.speed + (r.recover_to_speed - r.speed) * e;
}

// Mirrors the direction in each contact's normal and keeps the mirror image only if it leads
// further from the other body, so one already leaving a wall is not turned back into it. Moving
// (1, 0) with the wall's node 10 to the right, h is (-10, 0) and b is (-1, 0): 10 beats -10, so b
// wins.
Vec2 MovementController::redirect_away_from_contacts(Vec2 d, Vec2 body_position,
                                                     const std::vector<BodyStepState::Contact>& contacts) {
  if (d.length_squared() <= 0.0001f) return d;
  Vec2 a = d;
  for (const auto& c : contacts) {
    engine::CanvasItem* item = c.other ? c.other->canvas_item() : nullptr;
    engine::Node2D* other = item ? item->as_node2d() : nullptr;
    if (!other) continue;
    // Only walls and other non-fighters redirect; a fighter is a rigid body, so only those are asked.
    const engine::CollisionObject2D* object = other->as_collision_object();
    if ((!object || object->get_kind() == engine::CollisionObject2D::Kind::Rigid) && dynamic_cast<ActorBody*>(other))
      continue;
    Vec2 n = c.normal;
    if (n.length_squared() <= 0.0001f) continue;
    Vec2 h = body_position - other->get_global_position();
    if (h.length_squared() <= 0.0001f) h = n;
    Vec2 nh = n.normalized();
    Vec2 b = a - nh * (2.0f * a.dot(nh));
    if (b.dot(h) > a.dot(h)) a = b;
  }
  return a;
}

void MovementController::apply_keep_speed(const MovementRequest& r, BodyStepState& state) const {
  // The body's present heading comes first, so a bounce since the last step is kept; the request's
  // velocity serves only a body at rest.
  Vec2 dir = state.linear_velocity;
  if (dir.length_squared() <= 0.0001f) dir = r.velocity;
  if (dir.length_squared() <= 0.0001f) dir = Vec2(1.0f, 0.0f);
  dir = redirect_away_from_contacts(dir, state.position, state.contacts);
  state.linear_velocity = dir.normalized() * request_speed(r);
}

void MovementController::resolve_forces(BodyStepState& state) {
  // Set before the early return, so requests made in a frozen step are not reported as late.
  resolved_count_ = requests_.size();
  ActorBody* body = get_body();
  const bool dead = body && body->has_died();
  BattleState* battle = get_battle();
  if (force_stopped_ || dead || (battle && !battle->is_actor_motion_active())) {
    state.linear_velocity = Vec2();
    return;
  }
  MovementRequest* best = nullptr;
  for (MovementRequest* r : requests_) {
    // Timed requests carried over stand first in the list, so a new one of equal priority beats
    // them.
    if (!best || r->priority >= best->priority) best = r;
  }
  if (!best) return;
  using Mode = MovementRequest::Mode;
  switch (best->mode) {
    case Mode::STOP: state.linear_velocity = Vec2(); break;
    case Mode::TELEPORT:
      state.position = best->target_position;
      state.teleported = true;
      state.linear_velocity = Vec2();
      break;
    case Mode::SET_VELOCITY:
      if (!best->is_timed()) {
        state.linear_velocity = best->velocity;
      } else if (!best->initial_velocity_applied) {
        state.linear_velocity = redirect_away_from_contacts(best->velocity, state.position, state.contacts);
        // Set only when the request wins, so one outranked at first still starts with its own
        // velocity later.
        best->initial_velocity_applied = true;
      } else {
        apply_keep_speed(*best, state);
      }
      break;
    case Mode::KEEP_SPEED: apply_keep_speed(*best, state); break;
  }
}

}  // namespace game
