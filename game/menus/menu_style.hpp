#pragma once
// The menu screens' one flat button look (softly curved corners, a thin light
// border, a soft drop shadow, lighter on hover, darker while pressed, no
// focus frame) and their shared colours.
#include "engine/ui/button.hpp"
#include "engine/ui/theme.hpp"

namespace game::menu_style {

inline constexpr engine::Color GOLD = engine::Color::rgba8(0xf2, 0xbe, 0x45);
inline constexpr engine::Color GOLD_TEXT = engine::Color::rgba8(0x3a, 0x26, 0x04);
inline constexpr engine::Color BLUE = engine::Color::rgba8(0x2f, 0x80, 0xed);
inline constexpr engine::Color VIOLET = engine::Color::rgba8(0x8b, 0x5c, 0xf6);
inline constexpr engine::Color DARK_BLUE = engine::Color::rgba8(0x1b, 0x3a, 0x7a);
inline constexpr engine::Color RED = engine::Color::rgba8(0xe5, 0x48, 0x4d);
inline constexpr engine::Color GREEN = engine::Color::rgba8(0x1f, 0xa9, 0x5a);
inline constexpr engine::Color GREY = engine::Color::rgba8(0x4b, 0x55, 0x63);
// Highlight colours of the dialogs' texts.
inline constexpr engine::Color TEXT_GOLD = engine::Color::rgba8(0xff, 0xd7, 0x6a);
inline constexpr engine::Color BORDER = engine::Color(1.0f, 1.0f, 1.0f, 0.35f);

// A flat panel look: fill, border, rounded corners, no shadow.
inline engine::StyleBox panel_box(engine::Color fill, engine::Color border, float width, float radius = 12.0f) {
  return engine::theme::flat_box(fill, border, width, radius, 0.0f);
}
// The same box with a glow (a shadow without offset) of `size` around it.
inline engine::StyleBox with_glow(engine::StyleBox box, engine::Color glow, float size = 12.0f) {
  box.shadow_size = size;
  box.shadow_color = glow;
  box.shadow_offset = engine::Vec2();
  return box;
}

inline void apply_flat(engine::Button* button, engine::Color fill, engine::Color text, int font_size) {
  engine::ButtonStyle style = engine::ButtonStyle::flat(fill, text, BORDER, 12.0f);
  style.font_size = font_size;
  button->set_style(style);
  button->set_focus_mode(engine::FocusMode::None);
}

}  // namespace game::menu_style
