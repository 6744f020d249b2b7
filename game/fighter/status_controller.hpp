#pragma once
// Adds statuses after asking the carrier's abilities about immunity, removes
// and finds them, and fans the hooks out to the enabled ones in child order.
#include <string>
#include <vector>

#include "game/fighter/actor_component.hpp"
#include "game/fighter/base_status.hpp"

namespace game {

class StatusController : public ActorController {
 public:
  // The node name it is installed and found under, interned once.
  static inline const StringName NODE_NAME{"StatusController"};

  StatusController() : ActorController(NODE_NAME) {}

  // nullptr when the carrier is immune or the status cannot be made.
  BaseStatus* add_status(const std::string& status_script, StringName status_name = {});
  template <typename T>
  T* add_status_as(const std::string& status_script, StringName status_name = {}) {
    return dynamic_cast<T*>(add_status(status_script, status_name));
  }
  bool can_apply_status(StringName status_name) const;
  void remove_status(BaseStatus* status);
  BaseStatus* get_status(StringName status_name) const;
  template <typename T>
  T* get_status_as(StringName status_name) const {
    return dynamic_cast<T*>(get_status(status_name));
  }
  bool has_status(StringName status_name) const { return get_status(status_name) != nullptr; }
  std::vector<BaseStatus*> get_statuses() const;  // enabled, in order

  void notify_battle_teardown();
  void notify_battle_resolved();
  void notify_battle_ended();
  void notify_actor_died();
  void notify_physics_tick(double delta);
  double get_death_retire_delay() const;

  static bool is_fear_name(StringName name);

 private:
  engine::Node* status_root() const;
  // The statuses under the root, cast once per change of its children (every fighter asks every step).
  engine::ChildrenOfKind<BaseStatus> kinds_;
};

}  // namespace game
