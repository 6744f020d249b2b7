#include "game/menus/menu_parts.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "game/core/scene_cache.hpp"
#include "game/audio/menu_audio.hpp"
#include "game/menus/menu_style.hpp"

namespace game::menu_parts {

engine::ColorRect* backdrop(engine::Control* screen, engine::Color colour) {
  auto* bg = screen->make_child<engine::ColorRect>(colour, "Background");
  bg->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  bg->set_mouse_filter(engine::MouseFilter::Ignore);
  return bg;
}

void finish_ready(engine::Control* screen, std::vector<std::string> next_scenes) {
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
  l->set_outline(std::max(2, font / 8), TEXT_OUTLINE);
  l->set_align(engine::HAlign::Center, engine::VAlign::Center);
  l->set_mouse_filter(engine::MouseFilter::Ignore);
  return l;
}

void set_enabled_look(engine::Button* button, bool enabled, double disabled_opacity) {
  if (!button) return;
  button->set_disabled(!enabled);
  button->set_opacity(enabled ? 1.0 : disabled_opacity);
}

void PagingRow::update(int page, int pages) const {
  set_enabled_look(prev.get(), page > 0, DISABLED_ARROW_OPACITY);
  set_enabled_look(next.get(), page < pages - 1, DISABLED_ARROW_OPACITY);
  if (engine::Label* l = label.get()) l->set_text(engine::strfmt("%d/%d", page + 1, pages));
}

PagingRow paging_row(engine::Control* parent, engine::Vec2 arrow_size, int font, std::function<void(int)> turn,
                     const engine::Object* owner) {
  auto* row = layout_child<engine::HBoxContainer>(parent, "Paging");
  row->set_alignment(engine::BoxAlignment::Center);
  row->set_separation(12.0f);
  auto arrow = [&](const char* text, const char* name, int step) {
    auto* b = row->make_child<engine::Button>(text, name);
    menu_style::apply_flat(b, menu_style::DARK_BLUE, engine::Color::white(), font);
    b->set_custom_minimum_size(arrow_size);
    b->pressed.connect([turn, step] { turn(step); }, owner);
    return b;
  };
  PagingRow r;
  r.prev = arrow("←", "PrevPage", -1);
  auto* text = label(row, "PageLabel", "1/1", font);
  text->set_custom_minimum_size(engine::Vec2(static_cast<float>(font) * 3.2f, 0));
  r.label = text;
  r.next = arrow("→", "NextPage", +1);
  return r;
}

}  // namespace game::menu_parts
