/*
 * Runs each damage request through a chain of early returns, then emits damage_dealt before the
 * target's health changes.
 */
#include "game/battle/combat_controller.hpp"

#include "game/battle/actor_registry.hpp"
#include "game/battle/battle_controller.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/health_controller.hpp"

namespace game {

void CombatController::setup(ActorRegistry* p_registry, BattleController* p_battle) {
  registry = p_registry;
  battle = p_battle;
}

void CombatController::submit_damage(const DamageRequestPtr& request) {
  if (!request) return;
  // Id 0 means no battle was set, and hits then pass. A battle that was set but is gone or
  // inactive blocks them.
  if (battle.id() != 0) {
    BattleController* b = battle.get();
    if (!b || !b->is_battle_active()) return;
  }
  ActorBody* source = request->source_actor.get();
  ActorBody* target = request->target_actor.get();
  if (!source || !target) return;
  if (!source->is_alive() || !target->is_alive()) return;
  // A fighter may still damage itself.
  if (source != target && source->team_id == target->team_id) return;
  auto* health = target->controller<HealthController>();
  if (!health) return;
  // Held weakly because a damage_dealt listener may destroy the target before the damage is
  // applied.
  engine::Weak<HealthController> health_weak(health);
  damage_dealt.emit(source, target, request->amount);
  if (HealthController* h = health_weak.get()) h->apply_damage(request->amount, source, request->tags);
}

}  // namespace game
