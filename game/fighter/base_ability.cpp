#include "game/fighter/base_ability.hpp"

#include <algorithm>
#include <typeinfo>

#include "engine/core/node2d.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/camera2d.hpp"
#include "engine/render/view.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_view.hpp"

namespace game {

namespace {
// The camera's view is its visible size over its horizontal zoom (a zoom of 0
// or less counts as 0.001), centred on the camera.
engine::Rect2 visible_world_rect(const engine::SceneTree& tree) {
  Vec2 size = engine::get_view_size();
  if (engine::Camera2D* cam = engine::Camera2D::current_of(tree)) {
    size = size / std::max(cam->get_zoom().x, 0.001f);
    return engine::Rect2(cam->get_global_position() - size * 0.5f, size);
  }
  return engine::Rect2(Vec2(), size);
}
}  // namespace

engine::Rect2 playable_arena_rect_for(const engine::Node* node) {
  if (node && node->is_inside_tree()) {
    engine::SceneTree* tree = node->get_tree();
    if (engine::Node* scene = tree->get_current_scene()) {
      // 1. The stage knows its arena.
      // Asked by every ability that keeps inside the arena, each step. The cast
      // depends only on the scene's address and its kind at this moment (a
      // scene being torn down is of its base kinds by then), so it is made once per pair.
      static const engine::Node* cast_scene = nullptr;
      static const std::type_info* cast_kind = nullptr;
      static const PlayableArena* cast_arena = nullptr;
      const std::type_info& kind = typeid(*scene);
      if (scene != cast_scene || &kind != cast_kind) {
        cast_scene = scene;
        cast_kind = &kind;
        cast_arena = dynamic_cast<const PlayableArena*>(scene);
      }
      if (const PlayableArena* arena = cast_arena)
        if (std::optional<engine::Rect2> rect = arena->playable_arena_rect()) return *rect;
    }
    // 2. The view: what the current camera shows, else the bare view.
    engine::Rect2 view = visible_world_rect(*tree);
    if (view.has_area()) return view.grow(-48.0f);
  }
  return FALLBACK_ARENA_RECT;
}

engine::Rect2 BaseAbility::get_playable_arena_rect() const { return playable_arena_rect_for(this); }

Vec2 BaseAbility::clamp_position_to_arena(Vec2 position, double margin) const {
  engine::Rect2 r = get_playable_arena_rect();
  if (margin < 0.0) {
    const ActorDefinition* d = get_definition();
    margin = std::max(d ? d->body_radius : 42.0, 1.0);
  }
  if (r.size.x <= 2.0 * margin || r.size.y <= 2.0 * margin) return r.get_center();
  float m = static_cast<float>(margin);
  return Vec2(std::clamp(position.x, r.position.x + m, r.end().x - m),
              std::clamp(position.y, r.position.y + m, r.end().y - m));
}

}  // namespace game
