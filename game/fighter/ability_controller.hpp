#pragma once
// Installs a fighter's abilities (named after their kind, with the fighter's
// parameter values injected before set-up), removes and finds them, and fans
// every hook out to the enabled ones in child order.
#include <string>
#include <vector>

#include "game/fighter/base_ability.hpp"
#include "game/fighter/actor_component.hpp"
#include "game/fighter/hook_fan_out.hpp"

namespace game {

class AbilityController : public ActorController {
 public:
  // The node name it is installed and found under, interned once.
  static inline const StringName NODE_NAME{"AbilityController"};

  AbilityController() : ActorController(NODE_NAME) {}

  // Makes the ability of that kind under the fighter's AbilityRoot, named after
  // its kind: parameter values from the fighter's data first, then setup(),
  // then it hears every later hook (also within a fan-out running now, only from
  // the next one on). Callable at any time, from a hook too; an ability added
  // during an active battle is not told on_battle_started. The new ability, or
  // nullptr (empty or unknown kind, or a component that is no ability, which
  // then stays under AbilityRoot; before set-up or without an AbilityRoot it
  // logs once).
  BaseAbility* add_ability(const std::string& ability_script);
  // At once, in this order: switched off, teardown(), detached from the fighter
  // (no look-up finds it, no fan-out reaches it) and freed at the next flush.
  // An ability may remove itself from its own hook; nothing after the call may
  // touch its members through another path. Ignored for null or an ability
  // already being freed.
  void remove_ability(BaseAbility* ability);
  // By node name (the kind's upper camel case), enabled or not; nullptr when none.
  BaseAbility* get_ability(StringName ability_name) const;
  template <typename T>
  T* get_ability_as(StringName ability_name) const {
    return dynamic_cast<T*>(get_ability(ability_name));
  }
  // Enabled abilities in fan-out order.
  std::vector<BaseAbility*> get_abilities() const;

  // The fan-outs of the hooks (BaseAbility says when each comes). The battle
  // controller, the fighter's step, its health controller, the contact routing
  // and the stages call them; a kit calls only notify_battle_started, for a
  // fighter it made that joins an active battle.
  void notify_battle_started();
  // Switches each ability off before its on_battle_teardown.
  void notify_battle_teardown();
  void notify_battle_resolved();
  void notify_battle_ended();
  void notify_actor_died();
  // Nothing while fighter motion is paused or the battle is neither active nor resolved.
  void notify_physics_tick(double delta);
  void notify_body_collided(ActorBody* other, Vec2 point);
  void notify_damage_applied(double amount, ActorBody* source, const Tags& tags = {});
  void notify_damage_dealt(double amount, ActorBody* target, const Tags& tags = {});

  // The largest of the enabled abilities' answers (read at the death).
  double get_death_retire_delay() const;
  // True when any enabled ability says so.
  bool is_out_of_bounds_exempt() const;

 private:
  engine::Node* ability_root() const;
  // Every ability under the root, enabled or not (nullptr without a root).
  const std::vector<BaseAbility*>* ability_kinds() const;

  // The abilities under the fighter's ability root, cast again only after a change.
  ContainerKinds<BaseAbility> kinds_;
};

}  // namespace game
