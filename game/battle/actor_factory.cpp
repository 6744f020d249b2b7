/*
 * Builds one fighter in a single pass. The body comes from the scene registry, or from the plain
 * builder when the registry yields nothing usable, and the runtime record is settled next, because
 * initialize() takes it together with the battle services.
 */
#include "game/battle/actor_factory.hpp"

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "game/battle/actor_registry.hpp"
#include "game/battle/battle_controller.hpp"
#include "game/battle/combat_controller.hpp"
#include "game/settings/actor_settings.hpp"

namespace game {

std::unique_ptr<ActorBody> ActorFactory::create_actor(const ConstActorDefinitionPtr& definition, int player_index,
                                                      int team_id, ActorRegistry* registry, CombatController* combat,
                                                      BattleController* battle, engine::Node2D* projectile_root) {
  if (!definition) return nullptr;
  std::unique_ptr<ActorBody> body;
  if (std::unique_ptr<engine::Node> node = engine::scene_registry().create(ACTOR_SCENE)) {
    if (auto* b = dynamic_cast<ActorBody*>(node.get())) {
      // Ownership changes hands only after the cast has succeeded; a node of another type stays
      // with `node`, is freed with it, and leaves `body` null for the fallback.
      node.release();
      body.reset(b);
    }
  }
  if (!body) {
    engine::log_warning(engine::strfmt("ActorFactory: %s is not a fighter scene; using the plain body", ACTOR_SCENE));
    body = make_actor_body_scene();
  }
  // The cached record stays untouched: the fighter gets its own copy.
  ActorDefinitionPtr runtime;
  // Without a settings service, or when it returns null, the plain copy below takes over.
  if (ActorSettings* settings = ActorSettings::instance()) runtime = settings->apply_to_definition(definition);
  if (!runtime) runtime = std::make_shared<ActorDefinition>(*definition);
  body->initialize(runtime, player_index, team_id, registry, combat, battle, projectile_root);
  return body;
}

}  // namespace game
