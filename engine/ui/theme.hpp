/*
 * Gives controls their starting colours, sizes and StyleBox values as compile-time constants and
 * small factories. Being inline, the definitions can be included from several source files and
 * still name one object each. flat_box fills in the plain fields and the other two build on it,
 * returning a fresh value that a caller can alter without affecting anyone else's.
 */
#pragma once
// The default look of the interface controls: a flat dark theme. Screens
// restyle controls through their setters; these are only the starting values.
#include "engine/render/canvas.hpp"

namespace engine::theme {

inline constexpr int FONT_SIZE = 18;
// Pixels one wheel step scrolls.
inline constexpr float WHEEL_STEP = 48.0f;
inline constexpr Color TEXT = Color(0.93f, 0.95f, 0.98f, 1.0f);
inline constexpr Color TEXT_DIM = Color(0.58f, 0.64f, 0.72f, 1.0f);
inline constexpr Color TEXT_DISABLED = Color(0.45f, 0.49f, 0.55f, 1.0f);
inline constexpr Color PLACEHOLDER = Color(0.55f, 0.6f, 0.68f, 0.8f);
inline constexpr Color ACCENT = Color(0.22f, 0.74f, 0.97f, 1.0f);
inline constexpr Color SURFACE = Color(0.12f, 0.16f, 0.23f, 1.0f);
inline constexpr Color SURFACE_HOVER = Color(0.17f, 0.22f, 0.3f, 1.0f);
inline constexpr Color SURFACE_PRESSED = Color(0.08f, 0.11f, 0.16f, 1.0f);
inline constexpr Color SURFACE_DISABLED = Color(0.12f, 0.14f, 0.18f, 1.0f);
inline constexpr Color BORDER = Color(1.0f, 1.0f, 1.0f, 0.3f);
inline constexpr Color TRACK = Color(0.2f, 0.24f, 0.31f, 1.0f);
inline constexpr Color SCROLL_BAR = Color(1.0f, 1.0f, 1.0f, 0.35f);
// Veil's default argument in widgets.hpp spells out the same four numbers instead of using this
// constant, so a change here does not reach it.
inline constexpr Color VEIL = Color(0.0f, 0.0f, 0.0f, 0.65f);

// Shadow fields keep StyleBox's own defaults; panel_style sets them afterwards.
inline StyleBox flat_box(Color fill, Color border, float border_width, float radius, float margin) {
  StyleBox s;
  s.bg_color = fill;
  s.border_color = border;
  s.border_width = border_width;
  s.corner_radius = radius;
  s.content_margin = margin;
  return s;
}

inline StyleBox panel_style() {
  StyleBox s = flat_box(Color(0.06f, 0.09f, 0.15f, 0.94f), Color(0.17f, 0.26f, 0.38f, 1.0f), 1.0f, 10.0f, 12.0f);
  s.shadow_size = 8.0f;
  s.shadow_color = Color(0.0f, 0.0f, 0.0f, 0.35f);
  s.shadow_offset = Vec2(0.0f, 3.0f);
  return s;
}

inline StyleBox field_style() { return flat_box(Color(0.05f, 0.07f, 0.11f, 1.0f), BORDER, 1.0f, 6.0f, 8.0f); }

}  // namespace engine::theme
