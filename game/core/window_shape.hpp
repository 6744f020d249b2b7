#pragma once
// What the game may ask of its window: a new size (window and logical content
// alike), centred on its screen's usable area. The window loop fills it in;
// headless runs have none, and the request then does nothing.
#include <functional>

#include "engine/core/math.hpp"

namespace game {

using WindowResizer = std::function<void(engine::Vec2 size)>;
void set_window_resizer(WindowResizer resizer);
// False when no window can be reshaped.
bool resize_window(engine::Vec2 size);
// Centring on a usable area, in whole units cut towards zero.
engine::Vec2 centred_window_position(engine::Rect2 usable_area, engine::Vec2 window_size);

}  // namespace game
