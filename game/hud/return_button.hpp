#pragma once
// The battle's "返回" button at the top left of the HUD layer, beneath the
// kill caption and the result panel (which covers it once the battle is over).
#include <functional>

#include "engine/core/canvas_layer.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/button.hpp"

namespace game {

inline constexpr engine::Vec2 RETURN_BUTTON_POSITION{24.0f, 20.0f};
inline constexpr engine::Vec2 RETURN_BUTTON_SIZE{112.0f, 52.0f};

// The outline colours of its normal, hovered and pressed states; each stage keeps its own.
struct ReturnButtonLook {
  const char* outline_normal = "#ffffff4d";
  const char* outline_hover = "#ffffff80";
  const char* outline_pressed = "#ffffff66";
};

// A press disables the button and calls `on_press`; the connection lives as long as `receiver`.
engine::Button* add_return_button(engine::CanvasLayer* hud, std::function<void()> on_press, engine::Object* receiver,
                                  const ReturnButtonLook& look = {});

}  // namespace game
