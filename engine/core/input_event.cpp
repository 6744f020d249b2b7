/*
 * Tells a cancel key press from other input and builds pointer, key and text events. Each builder
 * starts from a default InputEvent and fills in the fields of its own kind, so the others keep
 * their header defaults.
 */
#include "engine/core/input_event.hpp"

#include <SDL_keycode.h>

namespace engine {

// Escape on a desktop, the back key on a phone.
bool InputEvent::is_action_cancel() const {
  // Holding Escape cancels once: the repeats arrive with echo set and fail here, as does the
  // release.
  return type == InputType::Key && pressed && !echo && (keycode == SDLK_ESCAPE || keycode == SDLK_AC_BACK);
}

InputEvent InputEvent::mouse_button(Vec2 pos, MouseButton b, bool pressed, bool double_click) {
  InputEvent e;
  e.type = InputType::MouseButton;
  e.position = pos;
  e.button = b;
  e.pressed = pressed;
  e.double_click = double_click;
  return e;
}

InputEvent InputEvent::mouse_motion(Vec2 pos, Vec2 rel) {
  InputEvent e;
  e.type = InputType::MouseMotion;
  e.position = pos;
  e.relative = rel;
  return e;
}

InputEvent InputEvent::key(std::int32_t keycode, bool pressed, bool echo, bool ctrl) {
  InputEvent e;
  e.type = InputType::Key;
  e.keycode = keycode;
  e.pressed = pressed;
  e.echo = echo;
  e.ctrl = ctrl;
  return e;
}

InputEvent InputEvent::text_input(std::string utf8) {
  InputEvent e;
  e.type = InputType::Text;
  e.text = std::move(utf8);
  return e;
}

}  // namespace engine
