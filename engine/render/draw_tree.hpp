#pragma once
// The draw traversal: each frame it collects the visible CanvasItems with
// their canvas transform, inherited modulation and effective z-index, sorts
// them stably by (layer, z) and calls their _draw. World items (layer 0) are
// seen through the current camera; the children of a CanvasLayer are drawn in
// screen space at that layer's number (negative layers below the world).
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/node2d.hpp"
#include "engine/render/render_target.hpp"

namespace engine {

class SceneTree;

struct DrawItem {
  CanvasItem* item = nullptr;
  Transform2D transform;  // local to view (logical pixels), camera included
  Color modulate;         // inherited modulation times self modulation
  int layer = 0;
  int z = 0;
  // Logical-pixel rectangle the item is clipped to (from clipping ancestors or itself).
  std::optional<Rect2> clip;
};

// The items under `root` in the order they are drawn; `world_view` is the
// world-to-view transform (the current camera's).
std::vector<DrawItem> collect_draw_items(Node* root, const Transform2D& world_view);

// Draws one frame of the tree into the target (cleared with the view's clear
// colour). The view size follows the target's logical size.
void draw_frame(SceneTree& tree, RenderTarget& target);
// The same with the items already collected. When the target redraws only
// some regions, each item is drawn once into each of them that `reaches`
// says it can reach (all of them without it).
void draw_frame(RenderTarget& target, const std::vector<DrawItem>& items,
                const std::function<bool(size_t item, const Rect2& region)>& reaches = {});

}  // namespace engine
