#pragma once
// Small pieces the setup screens build their controls from: outlined labels,
// layout containers that let the pointer through, and paging rows.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/ui/ui.hpp"
#include "game/menus/menu_style.hpp"

namespace game::menu_parts {

inline constexpr engine::Color TEXT_OUTLINE = engine::Color::rgba8(0x06, 0x1f, 0x47);
inline constexpr double DISABLED_ARROW_OPACITY = 0.35;
// Modal boxes draw above every other control of a screen.
inline constexpr int MODAL_Z = 100;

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

// The page turned by one step of the mouse wheel: +1 down, -1 up, 0 for any other event.
int wheel_step(const engine::InputEvent& event);

// The full-screen page of a setup screen: a margin of `sides` and `ends`
// around a column whose rows are `separation` apart. Returns the column.
engine::VBoxContainer* page_column(engine::Control* screen, float sides, float ends, float separation);

// A screen's top row: "返回" (red) at the left, the title filling the middle,
// the gold start button at the right.
struct HeaderRow {
  engine::Weak<engine::Button> back;
  engine::Weak<engine::Label> title;
  engine::Weak<engine::Button> start;
};
HeaderRow header_row(engine::Control* parent, const std::string& title, const char* start_text,
                     engine::Vec2 button_size, int button_font, int title_font, std::function<void()> on_back,
                     std::function<void()> on_start, const engine::Object* owner,
                     engine::Color start_fill = menu_style::GOLD);

// A modal box over the whole screen, above everything: a veil of
// `veil_colour` that takes every pointer event, holding a centred card of
// at least `width`. Returns the veil (hidden or shown by the caller) and puts
// the card's column, where the caller adds its content, in `column`.
engine::Control* modal_box(engine::Control* screen, const char* name, engine::Color veil_colour, float width,
                           engine::VBoxContainer*& column);
// Moves a modal box to the front and shows it.
void show_modal(engine::Control* screen, engine::Control* box);

// "←", the page label (`format`, "%d/%d" unless set), "→".
struct PagingRow {
  engine::Weak<engine::Button> prev;
  engine::Weak<engine::Label> label;
  engine::Weak<engine::Button> next;
  const char* format = "%d/%d";
  // Arrows disabled (and faint) at the ends; the label counts pages from 1.
  void update(int page, int pages) const;
};
// A centred paging row; the arrows call `turn` with -1 and +1.
PagingRow paging_row(engine::Control* parent, engine::Vec2 arrow_size, int font, std::function<void(int)> turn,
                     const engine::Object* owner, const char* format = "%d/%d");

}  // namespace game::menu_parts
