#pragma once
// Placing the HUD's controls by anchors (fractions of the parent) and pixel
// offsets from them, as the scene layouts give them.
#include "engine/render/canvas.hpp"
#include "engine/ui/control.hpp"

namespace game {

struct Anchors {
  float left = 0, top = 0, right = 0, bottom = 0;
};

inline void place_control(engine::Control* c, Anchors a, engine::Rect2 offsets) {
  c->set_anchor(engine::SIDE_LEFT, a.left, true);
  c->set_anchor(engine::SIDE_TOP, a.top, true);
  c->set_anchor(engine::SIDE_RIGHT, a.right, true);
  c->set_anchor(engine::SIDE_BOTTOM, a.bottom, true);
  c->set_offset(engine::SIDE_LEFT, offsets.position.x);
  c->set_offset(engine::SIDE_TOP, offsets.position.y);
  c->set_offset(engine::SIDE_RIGHT, offsets.position.x + offsets.size.x);
  c->set_offset(engine::SIDE_BOTTOM, offsets.position.y + offsets.size.y);
}

// Text centred both ways in its box, with an outline.
inline engine::TextStyle centred_text(int size, engine::Color color, int outline, engine::Color outline_color,
                                      bool bold = false) {
  engine::TextStyle s;
  s.font_size = size;
  s.color = color;
  s.outline_size = outline;
  s.outline_color = outline_color;
  s.bold = bold;
  s.h_align = engine::HAlign::Center;
  s.v_align = engine::VAlign::Center;
  return s;
}

// The dark ink of the cast's outlines, for captions drawn over the arena.
inline constexpr engine::Color INK{0.106f, 0.082f, 0.188f};

// Copies anchors, offsets and pivot from one control to another.
inline void copy_placement(const engine::Control& from, engine::Control* to) {
  for (int s = 0; s < 4; ++s) {
    auto side = static_cast<engine::Side>(s);
    to->set_anchor(side, from.get_anchor(side), true);
    to->set_offset(side, from.get_offset(side));
  }
  to->set_pivot_offset(from.get_pivot_offset());
}

}  // namespace game
