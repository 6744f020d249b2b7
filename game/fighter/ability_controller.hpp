#pragma once
// Installs a fighter's abilities (named after their kind, with the fighter's
// parameter values injected before set-up), removes and finds them, and fans
// every hook out to the enabled ones in child order.
#include <string>
#include <vector>

#include "game/fighter/base_ability.hpp"
#include "game/fighter/actor_component.hpp"

namespace game {

class AbilityController : public ActorController {
 public:
  // The node name it is installed and found under, interned once.
  static inline const StringName NODE_NAME{"AbilityController"};

  AbilityController() : ActorController(NODE_NAME) {}

  // The new ability, or nullptr (empty kind, no context/fighter/AbilityRoot, unknown
  // kind, or a component that is no ability — which then stays under AbilityRoot).
  BaseAbility* add_ability(const std::string& ability_script);
  void remove_ability(BaseAbility* ability);
  BaseAbility* get_ability(StringName ability_name) const;
  template <typename T>
  T* get_ability_as(StringName ability_name) const {
    return dynamic_cast<T*>(get_ability(ability_name));
  }
  // Enabled abilities in fan-out order.
  std::vector<BaseAbility*> get_abilities() const;
  // The first enabled ability offering an interface (kits' calls to each other).
  template <typename I>
  I* find_interface() const {
    for (BaseAbility* a : get_abilities())
      if (auto* i = dynamic_cast<I*>(a)) return i;
    return nullptr;
  }

  void notify_battle_started();
  void notify_battle_teardown();
  void notify_battle_resolved();
  void notify_battle_ended();
  void notify_actor_died();
  void notify_physics_tick(double delta);
  void notify_body_collided(ActorBody* other, Vec2 point);
  void notify_damage_applied(double amount, ActorBody* source, const Tags& tags = {});
  void notify_damage_dealt(double amount, ActorBody* target, const Tags& tags = {});

  double get_death_retire_delay() const;
  bool is_out_of_bounds_exempt() const;

 private:
  engine::Node* ability_root() const;
  // Every ability under the root, enabled or not (nullptr without a root).
  const std::vector<BaseAbility*>* ability_kinds() const;

  // The abilities among the ability root's children, as of its children version.
  engine::ChildrenOfKind<BaseAbility> kinds_;
};

}  // namespace game
