/*
 * Forwards resize requests to one installed function and computes centred window positions.
 */
#include "game/core/window_shape.hpp"

#include <cmath>

namespace game {

namespace {
WindowResizer& resizer() {
  static WindowResizer r;
  return r;
}
}  // namespace

void set_window_resizer(WindowResizer r) { resizer() = std::move(r); }

bool resize_window(engine::Vec2 size) {
  if (!resizer()) return false;
  resizer()(size);
  return true;
}

// A window wider than the area gives a negative offset: (1920 - 2001) * 0.5 is -40.5, cut to -40.
engine::Vec2 centred_window_position(engine::Rect2 usable, engine::Vec2 window_size) {
  engine::Vec2 p = usable.position + (usable.size - window_size) * 0.5f;
  return engine::Vec2(std::trunc(p.x), std::trunc(p.y));
}

}  // namespace game
