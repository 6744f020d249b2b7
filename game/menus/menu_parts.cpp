/*
 * Builds the common parts of a setup screen and wires their buttons to callbacks given by the
 * screen. Rows come back as structs of weak handles, through which the screen changes them later;
 * the page number and other state stay with the caller. The order of calls matters: the backdrop
 * goes in before the other controls, and finish_ready runs once the buttons exist.
 */
#include "game/menus/menu_parts.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "game/core/scene_cache.hpp"
#include "game/audio/menu_audio.hpp"
#include "game/menus/menu_style.hpp"

namespace game::menu_parts {

// Nothing here moves the rectangle to the back, so it lies behind the other controls only if it is
// added before them.
engine::ColorRect* backdrop(engine::Control* screen, engine::Color colour) {
  auto* bg = screen->make_child<engine::ColorRect>(colour, "Background");
  bg->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  bg->set_mouse_filter(engine::MouseFilter::Ignore);
  return bg;
}

void finish_ready(engine::Control* screen, std::vector<std::string> next_scenes) {
  // Without an audio controller the screen stays silent, but the scenes below are still warmed.
  if (MenuAudioController* audio = MenuAudioController::instance()) {
    audio->register_scene_buttons(screen);
    audio->play_menu_bgm();
  }
  SceneCache::warm_in_background(screen, std::move(next_scenes));
}

engine::Label* label(engine::Control* parent, const char* name, const std::string& text, int font,
                     engine::Color colour) {
  auto* l = parent->make_child<engine::Label>(text, name);
  l->set_font_size(font);
  l->set_font_color(colour);
  // Integer division with a floor of 2: font 15 gives an outline of 2, font 40 gives 5.
  l->set_outline(std::max(2, font / 8), TEXT_OUTLINE);
  l->set_align(engine::HAlign::Center, engine::VAlign::Center);
  l->set_mouse_filter(engine::MouseFilter::Ignore);
  return l;
}

// Null is accepted so that the pointer of an expired weak handle can be passed straight in.
// Enabling sets opacity to 1.0, overwriting an earlier value.
void set_enabled_look(engine::Button* button, bool enabled, double disabled_opacity) {
  if (!button) return;
  button->set_disabled(!enabled);
  button->set_opacity(enabled ? 1.0 : disabled_opacity);
}

int wheel_step(const engine::InputEvent& e) {
  // Releases are dropped, so a notch reported as press and release turns one page, not two.
  if (e.type != engine::InputType::MouseButton || !e.pressed) return 0;
  if (e.button == engine::MouseButton::WheelDown) return +1;
  if (e.button == engine::MouseButton::WheelUp) return -1;
  return 0;
}

engine::VBoxContainer* page_column(engine::Control* screen, float sides, float ends, float separation) {
  auto* page = layout_child<engine::MarginContainer>(screen, "Page");
  page->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  page->set_margins(sides, ends, sides, ends);
  auto* column = layout_child<engine::VBoxContainer>(page, "Column");
  column->set_separation(separation);
  return column;
}

HeaderRow header_row(engine::Control* parent, const std::string& title, const char* start_text,
                     engine::Vec2 button_size, int button_font, int title_font, std::function<void()> on_back,
                     std::function<void()> on_start, const engine::Object* owner, engine::Color start_fill) {
  auto* header = layout_child<engine::HBoxContainer>(parent, "Header");
  header->set_separation(12.0f);
  HeaderRow row;
  auto* back = header->make_child<engine::Button>("返回", "BackButton");
  menu_style::apply_flat(back, menu_style::RED, engine::Color::white(), button_font);
  back->set_custom_minimum_size(button_size);
  back->pressed.connect(std::move(on_back), owner);
  row.back = back;
  auto* text = label(header, "Title", title, title_font);
  // Replaces the thinner outline that label() has just set, so it must follow that call: at font
  // 42 the outline goes from 5 to 6.
  text->set_outline(std::max(3, title_font / 7), TEXT_OUTLINE);
  text->set_h_size_flags(engine::SIZE_EXPAND_FILL);
  row.title = text;
  auto* start = header->make_child<engine::Button>(start_text, "StartButton");
  menu_style::apply_flat(start, start_fill, menu_style::GOLD_TEXT, button_font);
  // Copies the normal box, so it has to come after apply_flat. A disabled start button keeps its
  // gold look unless the caller also dims it.
  start->style().disabled = start->style().normal;
  start->style().font_disabled = menu_style::GOLD_TEXT;
  start->set_custom_minimum_size(button_size);
  start->pressed.connect(std::move(on_start), owner);
  row.start = start;
  return row;
}

engine::Control* modal_box(engine::Control* screen, const char* name, engine::Color veil_colour, float width,
                           engine::VBoxContainer*& column) {
  auto* veil = screen->make_child<engine::Veil>(veil_colour, name);
  veil->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  veil->set_z_index(MODAL_Z);
  // The centring container ignores the mouse, so a click beside the card lands on the veil and not
  // on the screen below.
  auto* centre = layout_child<engine::CenterContainer>(veil, "Center");
  centre->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  auto* card = centre->make_child<engine::PanelContainer>("Card");
  engine::StyleBox style = engine::theme::flat_box(engine::Color::rgba8(0x0d, 0x1b, 0x3a, 0xf5),
                                                   engine::Color::rgba8(0xf4, 0xc5, 0x6a), 2.0f, 14.0f, 26.0f);
  card->set_style(menu_style::with_glow(style, engine::Color(0, 0, 0, 0.45f), 18.0f));
  card->set_custom_minimum_size(engine::Vec2(width, 0));
  column = layout_child<engine::VBoxContainer>(card, "Column");
  column->set_separation(18.0f);
  return veil;
}

void show_modal(engine::Control* screen, engine::Control* box) {
  if (!screen || !box) return;
  // Modal boxes share one z index, so child order decides between them; as the last child, this
  // box comes above the others. It must be a child of `screen`.
  screen->move_child(box, -1);
  box->show();
}

// `page` counts from 0. With 3 pages, page 2 disables only the next arrow and shows "3/3"; a
// single page disables both. `format` must take two ints, the page and then the total.
void PagingRow::update(int page, int pages) const {
  set_enabled_look(prev.get(), page > 0, DISABLED_ARROW_OPACITY);
  set_enabled_look(next.get(), page < pages - 1, DISABLED_ARROW_OPACITY);
  if (engine::Label* l = label.get()) l->set_text(engine::strfmt(format, page + 1, pages));
}

PagingRow paging_row(engine::Control* parent, engine::Vec2 arrow_size, int font, std::function<void(int)> turn,
                     const engine::Object* owner, const char* format) {
  auto* row = layout_child<engine::HBoxContainer>(parent, "Paging");
  row->set_alignment(engine::BoxAlignment::Center);
  row->set_separation(12.0f);
  // The outer lambda is used only in this function and may capture by reference; the press handler
  // outlives it, so it copies `turn` and `step`.
  auto arrow = [&](const char* text, const char* name, int step) {
    auto* b = row->make_child<engine::Button>(text, name);
    menu_style::apply_flat(b, menu_style::DARK_BLUE, engine::Color::white(), font);
    b->set_custom_minimum_size(arrow_size);
    b->pressed.connect([turn, step] { turn(step); }, owner);
    return b;
  };
  PagingRow r;
  // Only the pointer is kept, so the text of `format` must outlive the row, as a string literal
  // does.
  r.format = format;
  r.prev = arrow("←", "PrevPage", -1);
  // This text stands until the caller's first update(), which also sets the arrows for the current
  // page.
  auto* text = label(row, "PageLabel", "1/1", font);
  text->set_custom_minimum_size(engine::Vec2(static_cast<float>(font) * 3.2f, 0));
  r.label = text;
  r.next = arrow("→", "NextPage", +1);
  return r;
}

}  // namespace game::menu_parts
