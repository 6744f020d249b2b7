/*
 * Helpers through which fighters, abilities and statuses find enemies, battle services and the
 * nodes to put their effects in. The pointer lookups return null when a link is absent, so callers
 * must check. Enemy tests build on is_living, and services are read from the fighter's context.
 * Round cleanup rests on a shared group: clear_with_round marks a layer and free_round_layers
 * later frees the marked ones.
 */
#include "game/fighter/battle_view.hpp"

#include <vector>

#include "engine/core/node2d.hpp"
#include "engine/core/scene_tree.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/actor_component.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/kit_helpers.hpp"

namespace game {

namespace {
const engine::StringName ROUND_LAYERS("_round_layers");
}  // namespace

// A body queued for deletion counts as dead even if it still reports itself alive.
bool is_living(const ActorBody* actor) { return actor && !actor->is_queued_for_deletion() && actor->is_alive(); }

// Only the other fighter must be living; self may be dead and still have enemies.
bool is_enemy_of(const ActorBody* self, const ActorBody* other) {
  return self && other != self && is_living(other) && other->team_id != self->team_id;
}

FighterRoster* roster_of(const ActorBody* fighter) {
  return fighter && fighter->context ? fighter->context->registry.get() : nullptr;
}

DamageGate* damage_gate_of(const ActorBody* fighter) {
  return fighter && fighter->context ? fighter->context->combat.get() : nullptr;
}

ActorBody* find_nearest_enemy_or_unlisted(const ActorBody* self, engine::Vec2 origin, FighterRoster* roster,
                                          const engine::Node* unlisted_from) {
  if (!self) return nullptr;
  // A listed enemy wins even when an unlisted one stands nearer; the scan below runs only when the
  // roster yields none.
  if (ActorBody* listed = find_nearest_enemy(self, origin, roster)) return listed;
  if (!unlisted_from) return nullptr;
  ActorBody* best = nullptr;
  float best_distance = 0.0f;
  for (const auto& child : unlisted_from->children_view()) {
    auto* other = dynamic_cast<ActorBody*>(child.get());
    if (!is_enemy_of(self, other)) continue;
    float d = origin.distance_squared_to(other->get_global_position());
    // Squared distances order the same as real ones, and the strict comparison keeps the earlier
    // child on a tie.
    if (!best || d < best_distance) {
      best = other;
      best_distance = d;
    }
  }
  return best;
}

engine::Node* battle_scene(const engine::Node* from) {
  engine::SceneTree* tree = from ? from->get_tree() : nullptr;
  return tree ? tree->get_current_scene() : nullptr;
}

engine::Node* fighter_container(const ActorComponent& from) {
  ActorBody* body = from.get_body();
  return body && body->is_inside_tree() ? body->get_parent() : nullptr;
}

// Tries the context's projectile root, the current scene, the body's parent and finally the body
// itself. A root queued for deletion is passed over, so new effects are not hung on a layer about
// to go.
engine::Node* world_effects_layer(const ActorComponent& from) {
  if (from.context)
    if (engine::Node2D* root = from.context->projectile_root.get(); root && !root->is_queued_for_deletion())
      return root;
  if (engine::Node* scene = battle_scene(&from)) return scene;
  ActorBody* body = from.get_body();
  if (!body) return nullptr;
  if (engine::Node* container = body->get_parent()) return container;
  return body;
}

// True means the roster took the newcomer; a missing contact router does not change the result.
bool join_battle(ActorBody* newcomer, FighterRoster* roster) {
  if (!newcomer || !roster) return false;
  roster->register_actor(newcomer);
  // The battle's services sit side by side, so the routing is the roster's sibling.
  if (engine::Node* services = roster->get_parent())
    if (auto* router = dynamic_cast<FighterContactRouting*>(
            services->get_child_by_name(engine::StringName(FighterContactRouting::ROUTER_NAME))))
      router->register_actor(newcomer);
  return true;
}

void clear_with_round(engine::Node* layer) {
  if (layer) layer->add_to_group(ROUND_LAYERS);
}

// Looks only at direct children of the scene, so a marked layer placed deeper is not found. Marked
// layers are collected first and queued for deletion, with their items, afterwards.
void free_round_layers(engine::Node* scene) {
  if (!scene) return;
  std::vector<engine::Node*> layers;
  for (const auto& child : scene->children_view())
    if (child->is_in_group(ROUND_LAYERS)) layers.push_back(child.get());
  for (engine::Node* layer : layers) {
    for (engine::Node* item : layer->get_children()) item->queue_free();
    layer->queue_free();
  }
}

}  // namespace game
