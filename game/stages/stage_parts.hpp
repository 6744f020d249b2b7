#pragma once
// What the duel/team stage and the wheel battle stage are both made of: the
// named nodes of their scene (watermark, walled arena, fighter and projectile
// roots, per-battle services, heads-up layer), the walls placed along the
// rim of an arena rectangle, the camera, the arena background with its black
// border, and a fighter spawned through the factory.
#include <memory>
#include <string>

#include "engine/core/canvas_layer.hpp"
#include "engine/core/node2d.hpp"
#include "engine/render/camera2d.hpp"
#include "engine/render/canvas.hpp"
#include "game/fighter/actor_definition.hpp"

namespace game {

class ActorBody;
class ActorRegistry;
class BattleController;
class CollisionRouter;
class CombatController;

namespace stage_parts {

inline constexpr const char* WALL_NAMES[4] = {"WallTop", "WallBottom", "WallLeft", "WallRight"};
inline constexpr int HUD_LAYER = 10;

// Adds MapWatermark, ArenaRoot with its four walls, ActorRoot, ProjectileRoot,
// SystemRoot (registry, collision router, combat gate, battle controller) and
// HudLayer holding the kill effect overlay.
void add_stage_nodes(engine::Node2D* stage, const char* watermark_texture);

struct WallRules {
  // A wall whose shape is no rectangle gets a new rectangle (else it only moves).
  bool replace_other_shapes = false;
  // Bounce 1 and friction 0 on every wall.
  bool elastic_material = false;
};
// The walls fill the arena rectangle's rim from the inside, the side walls
// between the top and bottom ones. A missing wall or shape is skipped.
void place_walls(engine::Node2D* arena_root, engine::Rect2 arena_rect, float border, WallRules rules = {});

// A current camera named "BattleCamera" at `centre`.
engine::Camera2D* add_camera(engine::Node2D* stage, engine::Vec2 centre, double zoom);

// The background rectangle around the camera's view (grown by `extra` in
// width and height) and four black bands of `border` inside the arena's edge.
void draw_arena(engine::Canvas& canvas, const engine::Camera2D* camera, engine::Vec2 fallback_centre,
                engine::Vec2 fallback_view, float extra, engine::Rect2 arena_rect, float border,
                engine::Color background);

// The per-battle services and roots a stage spawns into.
struct Services {
  ActorRegistry* registry = nullptr;
  CollisionRouter* router = nullptr;
  CombatController* combat = nullptr;
  BattleController* battle = nullptr;
  engine::Node2D* actor_root = nullptr;
  engine::Node2D* projectile_root = nullptr;
};
Services find_services(const engine::Node* stage);

// A fighter from the factory, labelled (when `label` is not empty), added
// under ActorRoot, placed and registered with the registry and the router.
ActorBody* spawn_fighter(const Services& services, const ConstActorDefinitionPtr& definition, int player_index,
                         int team_id, engine::Vec2 position, const std::string& label = {});

}  // namespace stage_parts
}  // namespace game
