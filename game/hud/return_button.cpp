/*
 * Adds a styled return button to a HUD layer and wires its press to a caller's callback, handing
 * back a pointer to a button that the layer owns.
 */
#include "game/hud/return_button.hpp"

#include <memory>
#include <utility>

#include "engine/core/object.hpp"

namespace game {

namespace {

engine::StyleBox button_box(const char* fill, const char* border) {
  engine::StyleBox s;
  s.bg_color = engine::Color::from_html(fill);
  s.border_color = engine::Color::from_html(border);
  s.border_width = 1.0f;
  s.corner_radius = 8.0f;
  s.shadow_size = 4.0f;
  s.shadow_color = engine::Color(0.0f, 0.0f, 0.0f, 0.2f);
  s.shadow_offset = engine::Vec2(0.0f, 2.0f);
  return s;
}

}  // namespace

engine::Button* add_return_button(engine::CanvasLayer* hud, std::function<void()> on_press, engine::Object* receiver,
                                  const ReturnButtonLook& look) {
  // Without a layer no button is made and on_press is dropped uncalled.
  if (!hud) return nullptr;
  // Index 0 puts the button before the layer's other children, so they are drawn over it.
  auto* button = hud->add(std::make_unique<engine::Button>("返回", engine::StringName("ReturnToMenuButton")), 0);
  // Starts from the button's present style, so fields not set below keep their values.
  engine::ButtonStyle style = button->style();
  style.normal = button_box("#202838", look.outline_normal);
  style.hover = button_box("#2d384b", look.outline_hover);
  style.pressed = button_box("#151b25", look.outline_pressed);
  style.disabled = button_box("#202632", "#303846");
  style.focus.reset();
  style.font_size = 22;
  style.font_normal = style.font_hover = style.font_pressed = engine::Color::white();
  style.font_disabled = engine::Color::from_html("#b5beca");
  button->set_style(style);
  button->set_focus_mode(engine::FocusMode::None);
  button->set_position(RETURN_BUTTON_POSITION);
  button->set_custom_minimum_size(RETURN_BUTTON_SIZE);
  button->set_size(RETURN_BUTTON_SIZE);
  engine::Weak<engine::Button> weak(button);
  button->pressed.connect(
      [weak, on_press = std::move(on_press)] {
        // Disabled before the callback runs, so a second press cannot start it again; nothing here
        // enables it afterwards. on_press must hold a target, since calling an empty std::function
        // throws.
        if (engine::Button* b = weak.get()) b->set_disabled(true);
        on_press();
      },
      receiver);
  return button;
}

}  // namespace game
