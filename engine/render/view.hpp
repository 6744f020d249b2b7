#pragma once
// The view the game is drawn into: its logical size (what cameras centre on
// and layouts fill) and the colour behind everything. The window loop and
// frame captures set the size; it is 1280 x 720 until then.
#include "engine/core/math.hpp"

namespace engine {

Vec2 get_view_size();
// Sizes with a side of 0 or less are ignored.
void set_view_size(Vec2 size);

Color get_clear_color();
void set_clear_color(Color c);

}  // namespace engine
