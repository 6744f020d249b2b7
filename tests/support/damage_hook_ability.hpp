#pragma once
// A test ability that records a fighter's damage, death and contact hooks.
// Data files name it "tests/damage_hook_ability".
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/base_ability.hpp"

namespace game::testing {

struct HookLog {
  std::vector<std::string> lines;
};
// Where the hooks write while a test sets it; nullptr writes nothing.
extern HookLog* g_hooks;

class DamageHookAbility : public BaseAbility {
 public:
  DamageHookAbility() : BaseAbility("DamageHookAbility") {}
  double restore_to = 0.0;
  double retire = 0.0;
  int collisions = 0;
  engine::Vec2 last_point;
  void on_damage_applied(double amount, ActorBody* source, const Tags&) override;
  void on_damage_dealt(double amount, ActorBody* target, const Tags&) override;
  void on_actor_died() override;
  double get_death_retire_delay() const override { return retire; }
  void on_body_collided(ActorBody*, engine::Vec2 point) override {
    collisions++;
    last_point = point;
  }
};

DamageHookAbility* hooks_of(ActorBody* a);

}  // namespace game::testing
