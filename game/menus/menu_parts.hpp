#pragma once
// Small pieces the setup screens build their controls from: outlined labels,
// layout containers that let the pointer through, and paging rows.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/ui/ui.hpp"

namespace game::menu_parts {

inline constexpr engine::Color TEXT_OUTLINE = engine::Color::rgba8(0x06, 0x1f, 0x47);
inline constexpr double DISABLED_ARROW_OPACITY = 0.35;

// The plain backdrop over the whole screen, behind everything else.
engine::ColorRect* backdrop(engine::Control* screen, engine::Color colour);
// What a menu screen does once built: its buttons bound to the menu sounds,
// the menu music asked for (it plays on if it already does), and its likely
// next scenes warmed one per frame.
void finish_ready(engine::Control* screen, std::vector<std::string> next_scenes);

// Centred white (or `colour`) text with a dark outline; it lets the pointer through.
engine::Label* label(engine::Control* parent, const char* name, const std::string& text, int font,
                     engine::Color colour = engine::Color::white());

// A container that only lays out: the pointer sees through it.
template <typename T>
T* layout_child(engine::Control* parent, const char* name) {
  auto* c = parent->make_child<T>(name);
  c->set_mouse_filter(engine::MouseFilter::Ignore);
  return c;
}

// Enabled, or disabled and drawn at `disabled_opacity`.
void set_enabled_look(engine::Button* button, bool enabled, double disabled_opacity);

// "←", the page label "%d/%d", "→".
struct PagingRow {
  engine::Weak<engine::Button> prev;
  engine::Weak<engine::Label> label;
  engine::Weak<engine::Button> next;
  // Arrows disabled (and faint) at the ends; the label counts pages from 1.
  void update(int page, int pages) const;
};
// A centred paging row; the arrows call `turn` with -1 and +1.
PagingRow paging_row(engine::Control* parent, engine::Vec2 arrow_size, int font, std::function<void(int)> turn,
                     const engine::Object* owner);

}  // namespace game::menu_parts
