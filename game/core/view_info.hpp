#pragma once
// What the game needs to know of the view: the visible world rectangle of the
// current camera (size divided by its zoom, centred on it), or of the bare view.
// Filled by the drawing layer; nothing until a view exists.
#include <functional>
#include <optional>

#include "engine/core/math.hpp"
#include "engine/core/scene_tree.hpp"

namespace game {

using ViewRectProvider = std::function<std::optional<engine::Rect2>(engine::SceneTree&)>;
void set_view_rect_provider(ViewRectProvider provider);
std::optional<engine::Rect2> current_view_rect(engine::SceneTree& tree);

}  // namespace game
