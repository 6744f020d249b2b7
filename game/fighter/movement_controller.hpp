#pragma once
// The arbiter of a fighter's motion: during each of its fighter's physics
// steps it gathers the movement requests made for that step, picks the one
// with the highest priority (the later one on ties) and turns it into the
// body's velocity or position.
#include <vector>

#include "game/fighter/actor_component.hpp"
#include "game/fighter/requests.hpp"

namespace game {

// What the movement controller reads and writes of the body in one step.
struct BodyStepState {
  struct Contact {
    engine::Node* other = nullptr;  // the other body's node
    Vec2 normal;
  };
  Vec2 position;
  Vec2 linear_velocity;
  std::vector<Contact> contacts;
  bool teleported = false;  // position was written and must move the body
};

class MovementController : public ActorController {
 public:
  // The node name it is installed and found under, interned once.
  static inline const StringName NODE_NAME{"MovementController"};

  MovementController() : ActorController(NODE_NAME) {}

  void begin_frame(double delta = 0.0);
  // Counts for the current step; the strongest priority wins (the later on a tie). A timed request runs on
  // by itself until its time is up; an untimed one submitted outside the step is dropped at the next step
  // (said once: it came after the step it needed).
  void submit_request(const MovementRequestPtr& request);
  void resolve_forces(BodyStepState& state);
  // Hard stop: zero velocity at once, even outside a step, until resume().
  void stop();
  void resume() { force_stopped_ = false; }
  bool is_force_stopped() const { return force_stopped_; }
  bool has_active_request() const { return !requests_.empty() || !persistent_requests_.empty(); }

  // Exposed for tests and for the HUD of kits.
  static Vec2 redirect_away_from_contacts(Vec2 direction, Vec2 body_position,
                                          const std::vector<BodyStepState::Contact>& contacts);

 private:
  double request_speed(const MovementRequest& r) const;
  void apply_keep_speed(const MovementRequest& r, BodyStepState& state) const;

  // This step's requests in the order given. Plain pointers: each is held by
  // persistent_requests_ or by held_, so no step copies a shared pointer for
  // a timed request that simply runs on.
  std::vector<MovementRequest*> requests_;
  // How many of requests_ the last resolve saw: untimed ones past it never acted.
  std::size_t resolved_count_ = 0;
  std::vector<MovementRequestPtr> persistent_requests_;
  // What persistent_requests_ does not hold of requests_: the untimed ones and
  // the timed ones whose time ran out at this step.
  std::vector<MovementRequestPtr> held_;
  bool force_stopped_ = false;
};

}  // namespace game
