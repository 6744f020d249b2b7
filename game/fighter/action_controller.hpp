#pragma once
// The fighter's one current action: a named, timed occupation with a
// priority, asked before an ability commits to something long.
#include <vector>

#include "engine/core/signal.hpp"
#include "game/fighter/actor_component.hpp"
#include "game/fighter/requests.hpp"

namespace game {

class ActionController : public ActorController {
 public:
  static constexpr int IDLE_PRIORITY = -999999;

  // The node name it is installed and found under, interned once.
  static inline const StringName NODE_NAME{"ActionController"};

  ActionController() : ActorController(NODE_NAME) {}

  engine::Signal<StringName, double, int> action_started;  // action, duration, priority
  engine::Signal<StringName> action_finished;

  void setup(const ActorContextPtr& p_context) override;
  bool can_start(StringName action, int priority = 0) const { return start_test(action, priority, nullptr); }
  // Replaces the running action when idle, stronger, the same source at no lower priority, or not blocked by it;
  // false when refused. A duration of 0 starts and finishes at once.
  bool submit_request(const ActionRequestPtr& request);
  void clear() { clear_action(); }
  void clear_action(StringName action = {}, const engine::Node* source = nullptr);
  bool is_busy() const { return !current_action_.empty() && remaining_time_ > 0.0; }
  bool is_action(StringName action) const { return is_busy() && current_action_ == action; }
  bool is_blocking(StringName action) const;
  StringName get_current_action() const { return is_busy() ? current_action_ : StringName(); }

  void _physics_process(double delta) override;

 private:
  bool start_test(StringName action, int priority, const engine::Node* source) const;
  void finish();

  StringName current_action_;
  Source source_;
  double remaining_time_ = 0.0;
  int priority_ = IDLE_PRIORITY;
  std::vector<StringName> blocks_;
  bool ticking_ = false;
};

}  // namespace game
