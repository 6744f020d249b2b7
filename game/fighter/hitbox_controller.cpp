/*
 * Holds submitted damage areas and queries the physics world for the bodies they overlap.
 * submit_request queues an entry, tick_active ages the entries and drops spent ones, and test
 * sends a damage request for each overlapped living fighter of another team. Dealing damage can
 * free fighters or queue new hitboxes, so pointers are renewed through weak handles and the list
 * is rebuilt on each pass.
 */
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/hitbox_controller.hpp"

#include <algorithm>

#include "engine/physics/physics_world.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/health_controller.hpp"

namespace game {

namespace {
engine::Shape2D to_shape(const HitboxShape& s) {
  switch (s.kind) {
    case HitboxShape::Kind::Rectangle: return engine::Shape2D::rectangle(s.size);
    case HitboxShape::Kind::Polygon: return engine::Shape2D::convex_polygon(s.points);
    case HitboxShape::Kind::Circle:
    default: return engine::Shape2D::circle(static_cast<float>(s.radius));
  }
}
}  // namespace

void HitboxController::submit_request(const HitboxRequestPtr& request) {
  if (!request || !request->shape || request->damage <= 0.0) return;
  ActorBody* body = get_body();
  if (!body || body->is_queued_for_deletion()) return;
  Entry e;
  e.request = request;
  e.remaining = std::max(request->delay, 0.0) + std::max(request->duration, 0.001);
  active_.push_back(std::move(e));
}

void HitboxController::tick_active(double delta) {
  ActorBody* body = get_body();
  if (!body || body->is_queued_for_deletion()) {
    active_.clear();
    return;
  }
  // Tests can cause deaths and new submissions; walk a snapshot and merge.
  std::vector<Entry> list = std::move(active_);
  active_.clear();
  std::vector<Entry> keep;
  engine::Weak<HitboxController> self(this);
  for (auto& e : list) {
    if (!e.request) continue;
    e.elapsed += delta;
    // Testing before subtracting gives even the shortest hitbox one test: with delay 0.1, duration
    // 0.001 and steps of 0.03, 0.011 remains after three steps, and the fourth, at 0.12, tests it
    // and drops it.
    if (e.elapsed >= e.request->delay) test(e);
    // The test may have freed this controller; the local lists survive that, but members must not
    // be touched.
    if (!self) return;
    e.remaining -= delta;
    if (e.remaining > 0.0) keep.push_back(std::move(e));
  }
  keep.insert(keep.end(), std::make_move_iterator(active_.begin()), std::make_move_iterator(active_.end()));
  active_ = std::move(keep);
}

void HitboxController::test(Entry& e) {
  if (!context) return;
  DamageGate* combat = context->combat.get();
  if (!combat) return;
  if (context->battle.id() != 0) {
    BattleState* battle = context->battle.get();
    if (battle && !battle->is_battle_active()) return;
  }
  ActorBody* owner = get_body();
  if (!owner) return;
  engine::PhysicsWorld* world = owner->get_world();
  if (!world) return;
  const HitboxRequest& r = *e.request;
  Vec2 owner_pos = owner->get_global_position();
  // The result limit applies before the filters below, so team-mates and bodies that are not
  // fighters use up places too.
  auto bodies = world->intersect_shape(to_shape(*r.shape), owner_pos + r.offset, static_cast<float>(r.rotation),
                                       {owner}, 0xFFFFFFFFu, std::max(r.max_results, 1));
  std::vector<engine::Weak<engine::PhysicsBody2D>> found(bodies.begin(), bodies.end());
  engine::Weak<ActorBody> owner_weak(owner);
  for (auto& w : found) {
    auto* target = dynamic_cast<ActorBody*>(w.get());
    owner = owner_weak.get();
    if (!owner) return;
    if (!target || target == owner || target->team_id == owner->team_id) continue;
    if (!target->is_alive() || !owner->is_alive()) continue;
    if (r.hit_once_per_target) {
      // The list lives on the entry and lasts across steps: a target that stays inside for ten
      // tests is submitted once, without the flag ten times.
      if (std::find(e.hit_actors.begin(), e.hit_actors.end(), target->get_instance_id()) != e.hit_actors.end())
        continue;
      e.hit_actors.push_back(target->get_instance_id());
    }
    // The reported point is midway between the two fighters, not where the shapes touch: x 100 and
    // x 160 give 130.
    Vec2 point = (owner->get_global_position() + target->get_global_position()) * 0.5f;
    combat->submit_damage(DamageRequest::create(owner, target, r.damage, point, r.tags));
  }
}

}  // namespace game
