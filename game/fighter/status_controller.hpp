#pragma once
// Adds statuses after asking the carrier's abilities about immunity, removes
// and finds them, and fans the hooks out to the enabled ones in child order.
#include <string>
#include <vector>

#include "game/fighter/actor_component.hpp"
#include "game/fighter/base_status.hpp"
#include "game/fighter/hook_fan_out.hpp"

namespace game {

class StatusController : public ActorController {
 public:
  // The node name it is installed and found under, interned once.
  static inline const StringName NODE_NAME{"StatusController"};

  StatusController() : ActorController(NODE_NAME) {}

  // Makes the status under the carrier's StatusRoot, named `status_name` (the
  // kind's upper camel case when empty), after can_apply_status; then setup().
  // Callable at any time, from a hook too; a status of a name already carried is
  // added beside it under a generated name, so kits look for one first and renew
  // it. nullptr when the carrier is immune, the kind is unknown or no status
  // (nothing left behind); before set-up or without a StatusRoot it logs once.
  BaseStatus* add_status(const std::string& status_script, StringName status_name = {});
  template <typename T>
  T* add_status_as(const std::string& status_script, StringName status_name = {}) {
    return dynamic_cast<T*>(add_status(status_script, status_name));
  }
  // False when an enabled ability of the carrier is immune to that name (or to
  // fear, for the fear names); true without abilities. Changes nothing.
  bool can_apply_status(StringName status_name) const;
  // At once, in this order: switched off, teardown(), detached (no look-up finds
  // it) and freed at the next flush. A status may remove itself from its own
  // hook. Ignored for null or a status already being freed.
  void remove_status(BaseStatus* status);
  BaseStatus* get_status(StringName status_name) const;
  template <typename T>
  T* get_status_as(StringName status_name) const {
    return dynamic_cast<T*>(get_status(status_name));
  }
  bool has_status(StringName status_name) const { return get_status(status_name) != nullptr; }
  std::vector<BaseStatus*> get_statuses() const;  // enabled, in order

  // The fan-outs of the hooks (BaseStatus says when each comes); the battle
  // controller, the carrier's step and its health controller call them.
  void notify_battle_teardown();
  void notify_battle_resolved();
  void notify_battle_ended();
  void notify_actor_died();
  void notify_physics_tick(double delta);
  // The largest of the enabled statuses' answers (read at the death).
  double get_death_retire_delay() const;

  static bool is_fear_name(StringName name);

 private:
  engine::Node* status_root() const;
  // Every status under the root, enabled or not (nullptr without a root).
  const std::vector<BaseStatus*>* status_kinds() const;
  // The statuses under the fighter's status root, cast once per change (every fighter asks every step).
  ContainerKinds<BaseStatus> kinds_;
};

}  // namespace game
