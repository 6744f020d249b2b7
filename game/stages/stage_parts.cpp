/*
 * Supplies the pieces a battle stage is put together from: the fixed nodes, the walls, the camera,
 * the arena picture and the fighters. add_stage_nodes has to run first, because place_walls and
 * find_services look up by name the nodes it creates. The Services found there are then handed to
 * spawn_fighter for each fighter. The nodes belong to the stage's tree, and the pointers given out
 * here are borrowed.
 */
#include "game/stages/stage_parts.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_body.hpp"
#include "engine/render/sprite2d.hpp"
#include "engine/render/view.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/battle/actor_factory.hpp"
#include "game/battle/actor_registry.hpp"
#include "game/battle/collision_router.hpp"
#include "game/battle/combat_controller.hpp"
#include "game/battle/battle_controller.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/hud/kill_effect_overlay.hpp"

namespace game::stage_parts {

using engine::Rect2;
using engine::Vec2;

// The node names are a contract: lookups such as "SystemRoot/ActorRegistry" and "HudLayer" depend
// on them, so a renamed node is no longer found.
void add_stage_nodes(engine::Node2D* stage, const char* watermark_texture) {
  auto* watermark = stage->make_child<engine::Sprite2D>(StringName("MapWatermark"));
  watermark->set_texture(engine::load_texture(watermark_texture));
  auto* arena = stage->make_child<engine::Node2D>(StringName("ArenaRoot"));
  for (const char* name : WALL_NAMES) {
    auto* wall = arena->make_child<engine::StaticBody2D>(StringName(name));
    wall->set_collision_layer(1u << 0);
    wall->set_collision_mask(ActorBody::COLLISION_LAYER);
    wall->add_to_group("arena_wall");
    // The 16 x 16 size only holds until place_walls gives each wall its real measure.
    wall->add(std::make_unique<engine::CollisionShape2D>(engine::Shape2D::rectangle(Vec2(16.0f, 16.0f)),
                                                         StringName("CollisionShape")));
  }
  stage->make_child<engine::Node2D>(StringName("ActorRoot"));
  stage->make_child<engine::Node2D>(StringName("ProjectileRoot"));
  auto* system = stage->make_child<engine::Node>(StringName("SystemRoot"));
  system->make_child<ActorRegistry>();
  system->make_child<CollisionRouter>();
  system->make_child<CombatController>();
  system->make_child<BattleController>();
  auto* hud = stage->make_child<engine::CanvasLayer>(StringName("HudLayer"));
  hud->set_layer(HUD_LAYER);
  hud->add(make_kill_effect_overlay());
}

// Fits the four walls inside the arena rectangle. The side walls leave out the corners, which the
// top and bottom walls already cover. For 750 x 750 at (265, -15) and a border of 16, WallTop is
// 750 x 16 around (640, -7) and WallLeft is 16 x 718 around (273, 360).
void place_walls(engine::Node2D* arena_root, Rect2 arena_rect, float b, WallRules rules) {
  if (!arena_root) return;
  const float w = arena_rect.size.x, h = arena_rect.size.y;
  const float left = arena_rect.position.x, top = arena_rect.position.y;
  const Vec2 c = arena_rect.get_center();
  const struct {
    const char* name;
    Vec2 centre, size;
  } walls[] = {
      {"WallTop", {c.x, top + b / 2}, {w, b}},
      {"WallBottom", {c.x, top + h - b / 2}, {w, b}},
      {"WallLeft", {left + b / 2, c.y}, {b, h - 2 * b}},
      {"WallRight", {left + w - b / 2, c.y}, {b, h - 2 * b}},
  };
  for (const auto& spec : walls) {
    auto* wall = dynamic_cast<engine::Node2D*>(arena_root->get_child_by_name(StringName(spec.name)));
    if (!wall) continue;
    wall->set_position(spec.centre);
    // Full bounce without friction is set only on request; otherwise the wall keeps the material
    // it has.
    if (rules.elastic_material) {
      if (auto* body = dynamic_cast<engine::PhysicsBody2D*>(wall)) {
        body->set_bounce(1.0f);
        body->set_friction(0.0f);
      }
    }
    // The wall's own shape node: the first collision shape among its children.
    auto* shape = wall->find_child_of_type<engine::CollisionShape2D>(false);
    if (!shape) continue;
    // A shape that is not a rectangle is kept unless the rules allow it to be replaced.
    if (shape->get_shape().kind == engine::Shape2D::Kind::Rectangle || rules.replace_other_shapes) {
      // An arena lower than two borders would give the side walls a negative length: 20 - 2 * 16 =
      // -12 becomes 0.
      shape->set_shape(engine::Shape2D::rectangle(Vec2(std::max(spec.size.x, 0.0f), std::max(spec.size.y, 0.0f))));
    }
  }
}

// The stage owns the camera; the caller gets a pointer that is valid as long as that child exists.
engine::Camera2D* add_camera(engine::Node2D* stage, Vec2 centre, double zoom) {
  auto* camera = stage->make_child<engine::Camera2D>(StringName("BattleCamera"));
  camera->set_position(centre);
  camera->set_enabled(true);
  camera->make_current();
  camera->set_zoom(Vec2(static_cast<float>(zoom), static_cast<float>(zoom)));
  return camera;
}

void draw_arena(engine::Canvas& canvas, const engine::Camera2D* camera, Vec2 fallback_centre, Vec2 fallback_view,
                float extra, Rect2 arena_rect, float b, engine::Color background) {
  Vec2 centre = camera ? camera->get_global_position() : fallback_centre;
  Vec2 zoom = camera ? camera->get_zoom() : Vec2(1.0f, 1.0f);
  Vec2 view = engine::get_view_size();
  if (view.x <= 0.0f || view.y <= 0.0f) view = fallback_view;
  // The visible part of the world is the view divided by the zoom: 1280 at zoom 0.8 shows 1600,
  // and with 512 extra the background is 2112 wide. The lower limit of 0.001 avoids a division by
  // zero.
  Vec2 size(view.x / std::max(std::fabs(zoom.x), 0.001f) + extra, view.y / std::max(std::fabs(zoom.y), 0.001f) + extra);
  canvas.draw_rect(Rect2(centre - size * 0.5f, size), background);
  const float w = arena_rect.size.x, h = arena_rect.size.y;
  const float left = arena_rect.position.x, top = arena_rect.position.y;
  const engine::Color black = engine::Color::black();
  // The black strips are drawn over the background and use the same layout as place_walls, so the
  // visible border matches the one fighters collide with.
  canvas.draw_rect(Rect2(left, top, w, b), black);
  canvas.draw_rect(Rect2(left, top + h - b, w, b), black);
  canvas.draw_rect(Rect2(left, top + b, b, h - 2 * b), black);
  canvas.draw_rect(Rect2(left + w - b, top + b, b, h - 2 * b), black);
}

// Gathers the lookups so that a stage does them once for all its fighters.
Services find_services(const engine::Node* stage) {
  Services s;
  s.registry = stage->get_node_as<ActorRegistry>("SystemRoot/ActorRegistry");
  s.router = stage->get_node_as<CollisionRouter>("SystemRoot/CollisionRouter");
  s.combat = stage->get_node_as<CombatController>("SystemRoot/CombatController");
  s.battle = stage->get_node_as<BattleController>("SystemRoot/BattleController");
  s.actor_root = stage->get_node_as<engine::Node2D>("ActorRoot");
  s.projectile_root = stage->get_node_as<engine::Node2D>("ProjectileRoot");
  return s;
}

// Returns null when there is no definition, no actor root or no body from the factory. A missing
// registry or router only skips that registration.
ActorBody* spawn_fighter(const Services& s, const ConstActorDefinitionPtr& definition, int player_index, int team_id,
                         Vec2 position, const std::string& label) {
  if (!definition || !s.actor_root) return nullptr;
  std::unique_ptr<ActorBody> body = ActorFactory::create_actor(definition, player_index, team_id, s.registry, s.combat,
                                                               s.battle, s.projectile_root);
  if (!body) return nullptr;
  if (!label.empty()) body->battle_label_override = label;
  // Ownership passes to the actor root here. The global position is set after this, when the
  // parent is known, and the fighter is registered last, so registry and router receive it already
  // in place.
  ActorBody* actor = s.actor_root->add(std::move(body));
  actor->set_global_position(position);
  if (s.registry) s.registry->register_actor(actor);
  if (s.router) s.router->register_actor(actor);
  return actor;
}

}  // namespace game::stage_parts
