#pragma once
// Platform-neutral input events. Touch arrives as pointer events (index 0 is
// the primary finger) so controls need no separate touch path.
#include <cstdint>
#include <string>

#include "engine/core/math.hpp"

namespace engine {

enum class InputType { MouseButton, MouseMotion, Key, Text, TouchDrag };

enum class MouseButton : int { None = 0, Left = 1, Middle = 2, Right = 3, WheelUp = 4, WheelDown = 5 };

struct InputEvent {
  InputType type = InputType::MouseButton;
  // Pointer events: position in the window's logical pixels.
  Vec2 position;
  Vec2 relative;  // motion since the last event
  MouseButton button = MouseButton::None;
  bool pressed = false;
  bool double_click = false;
  bool from_touch = false;
  int touch_index = 0;
  // Key events: SDL keycode (SDLK_*), echo for key repeat, and whether the
  // shortcut modifier was held (Ctrl; Command on a Mac).
  std::int32_t keycode = 0;
  bool echo = false;
  bool ctrl = false;
  // Text input (UTF-8).
  std::string text;

  bool handled = false;

  bool is_action_cancel() const;  // Escape or a phone's back key pressed (not echo)
  bool is_mouse_press(MouseButton b) const { return type == InputType::MouseButton && pressed && button == b; }

  static InputEvent mouse_button(Vec2 pos, MouseButton b, bool pressed, bool double_click = false);
  static InputEvent mouse_motion(Vec2 pos, Vec2 rel);
  static InputEvent key(std::int32_t keycode, bool pressed, bool echo = false, bool ctrl = false);
  static InputEvent text_input(std::string utf8);
};

}  // namespace engine
