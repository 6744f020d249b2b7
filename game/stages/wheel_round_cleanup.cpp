// The wheel stage's keeping of order between and during rounds: the round
// cleanup and the out-of-bounds rescue.
#include <algorithm>

#include "engine/core/scene_tree.hpp"
#include "game/fighter/wheel_round_hooks.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/battle/actor_registry.hpp"
#include "game/battle/collision_router.hpp"
#include "game/stages/wheel_battle_stage.hpp"
#include "game/fighter/ability_controller.hpp"

namespace game {

using engine::Vec2;

namespace {

// Looks through the body's abilities for a SplitMotherQuery that answers that it is not the
// mother. A body with no controller, or with no such ability, counts as no follower.
bool is_split_follower(const ActorBody* body) {
  AbilityController* abilities = body->get_ability_controller();
  if (!abilities) return false;
  for (BaseAbility* a : abilities->get_abilities()) {
    if (auto* q = dynamic_cast<SplitMotherQuery*>(a); q && !q->is_mother()) return true;
  }
  return false;
}

std::vector<ActorBody*> bodies_under(const engine::Node* parent) {
  std::vector<ActorBody*> out;
  if (!parent) return out;
  for (engine::Node* child : parent->get_children())
    if (auto* body = dynamic_cast<ActorBody*>(child)) out.push_back(body);
  return out;
}

void free_children(engine::Node* node) {
  if (!node) return;
  for (engine::Node* child : node->get_children()) child->queue_free();
}

}  // namespace

// A body goes when it is dead, when it is on another side than the survivor, or when it is a split
// follower, even on the winning side. Without a survivor winner_side is -1, which turns the side
// test off: living bodies of both sides then stay unless they are followers. With a survivor of
// team 0, a living body of team 1 goes.
void WheelBattleStage::_clean_up_round_objects() {
  ActorBody* stay = survivor();
  const int winner_side = stay ? stay->team_id : -1;
  const stage_parts::Services s = services();
  // The bodies are listed before the first removal and held weakly, because a teardown may end a
  // body that comes later in the list.
  std::vector<engine::Weak<ActorBody>> bodies;
  for (ActorBody* b : bodies_under(s.actor_root)) bodies.emplace_back(b);
  for (const auto& weak : bodies) {
    ActorBody* body = weak.get();
    if (!body || body->is_queued_for_deletion()) continue;
    bool follower = is_split_follower(body);
    bool remove = !body->is_alive() || (winner_side >= 0 && body->team_id != winner_side) || follower;
    if (!remove) continue;
    // queue_free only marks the body for later, so it is taken out of the registry and the router
    // by hand first; otherwise both would go on listing it until the deletion.
    if (s.registry) s.registry->unregister_actor(body);
    if (s.router) s.router->unregister_actor(body);
    if (AbilityController* abilities = body->get_ability_controller()) {
      for (BaseAbility* a : abilities->get_abilities()) a->teardown();
    }
    // Asked again, since the body's own teardowns may already have freed it.
    if (ActorBody* still = weak.get()) still->queue_free();
  }
  // The survivor can itself be a follower and so be queued by the loop above; then there is
  // nothing to reset.
  if (stay && !stay->is_queued_for_deletion()) {
    if (AbilityController* abilities = stay->get_ability_controller()) {
      for (BaseAbility* a : abilities->get_abilities())
        if (auto* r = dynamic_cast<RoundResetListener*>(a)) r->reset_round();
    }
  }
  free_children(s.projectile_root);
  // Layers kits keep at the root of the current scene (floor items, afterimages).
  engine::Node* scene = battle_scene(this);
  free_round_layers(scene ? scene : this);
}

// The edges belong to the allowed area: a point exactly on the border is not rescued.
bool WheelBattleStage::needs_rescue(Vec2 p) {
  const engine::Rect2 r = RESCUE_CHECK_RECT;
  return p.x < r.position.x || p.x > r.end().x || p.y < r.position.y || p.y > r.end().y;
}

Vec2 WheelBattleStage::rescue_position(Vec2 p) {
  const engine::Rect2 r = RESCUE_SAFE_RECT;
  return Vec2(std::clamp(p.x, r.position.x, r.end().x), std::clamp(p.y, r.position.y, r.end().y));
}

// Bodies come from three places that may overlap, so gather drops repeats; each body is then
// moved, and reported, at most once per call.
void WheelBattleStage::_check_and_teleport_out_of_bounds_actors() {
  const stage_parts::Services s = services();
  std::vector<ActorBody*> found;
  auto gather = [&found](const std::vector<ActorBody*>& list) {
    for (ActorBody* b : list)
      if (std::find(found.begin(), found.end(), b) == found.end()) found.push_back(b);
  };
  if (s.registry) gather(s.registry->get_alive_actors());
  gather(bodies_under(s.actor_root));
  engine::SceneTree* tree = get_tree();
  engine::Node* scene = tree && tree->get_current_scene() ? tree->get_current_scene() : this;
  engine::Node* container = scene->find_child(engine::StringName("CharacterContainer"), true);
  gather(bodies_under(container ? container : scene));

  // Weak handles again: a listener of actor_rescued may free bodies that are still waiting in this
  // list.
  std::vector<engine::Weak<ActorBody>> handles(found.begin(), found.end());
  for (const auto& handle : handles) {
    ActorBody* body = handle.get();
    if (!is_living(body) || body->is_out_of_bounds_exempt()) continue;
    const Vec2 from = body->get_global_position();
    if (!needs_rescue(from)) continue;
    const Vec2 to = rescue_position(from);
    body->move_now(to);
    // Back in play at once: heading inward, its own movement going on from there.
    Vec2 inward = ARENA_CENTER - to;
    // A target exactly at the centre has no direction, and dividing by its zero length would give
    // NaN, so such a body heads right.
    Vec2 direction = inward.length() > 0.0f ? inward / inward.length() : Vec2(1.0f, 0.0f);
    body->set_linear_velocity(direction * static_cast<float>(RESCUE_SPEED));
    actor_rescued.emit(body, from);
  }
}

}  // namespace game
