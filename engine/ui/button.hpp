#pragma once
// Buttons. Every clickable kind (push button, check box, switch, toggle,
// drop-down) derives from Button, so code walking the tree finds them all and
// each raises `button_down` when a press begins, before `pressed` at the
// release over the button.
#include <optional>
#include <string>

#include "engine/render/canvas.hpp"
#include "engine/ui/control.hpp"

namespace engine {

struct ButtonStyle {
  StyleBox normal, hover, pressed, disabled;
  // Drawn over the state's box while the button has focus; none: no focus frame.
  std::optional<StyleBox> focus;
  Color font_normal, font_hover, font_pressed, font_disabled;
  std::optional<Color> font_focus;
  int font_size = 18;
  int outline_size = 0;
  Color outline_color = Color::black();

  // The default flat look.
  static ButtonStyle standard();
  // Every state's box in one fill, lighter on hover and darker while pressed,
  // with the given border and corners and a soft shadow.
  static ButtonStyle flat(Color fill, Color text, Color border = Color(1, 1, 1, 0.3f), float radius = 8.0f);
  // Sets one value on all four state boxes.
  void set_all_content_margin(float m);
};

enum class ButtonDrawState { Normal, Hover, Pressed, Disabled };

class Button : public Control {
 public:
  explicit Button(std::string text = {}, StringName name = "Button");

  void set_text(std::string text);
  const std::string& get_text() const { return text_; }
  void set_text_align(HAlign a) { text_align_ = a; }
  // Cut the text with "…" instead of letting it widen the button.
  // Nothing sets it yet; layout and drawing honour it (the button's face).
  void set_clip_text(bool on);

  ButtonStyle& style() { return style_; }
  const ButtonStyle& style() const { return style_; }
  void set_style(const ButtonStyle& s);
  // Flat: no box in any state (the text colours still follow the state).
  void set_flat(bool on) { flat_ = on; }
  bool is_flat() const { return flat_; }

  void set_disabled(bool on);
  bool is_disabled() const { return disabled_; }

  // Toggle mode: each click flips the pressed state and raises `toggled`.
  void set_toggle_mode(bool on) { toggle_mode_ = on; }
  bool is_toggle_mode() const { return toggle_mode_; }
  // Sets the toggle state, raising `toggled` when it changes.
  void set_pressed(bool on);
  // Sets the toggle state without raising anything.
  void set_pressed_no_signal(bool on) { toggled_on_ = on; }
  // The toggle state (toggle mode), or whether a press is being held (otherwise).
  bool is_pressed() const { return toggle_mode_ ? toggled_on_ : held_; }
  // Whether a pointer press on it is held right now.
  bool is_held_down() const { return held_; }

  // Mouse buttons that press it (bits of 1 << MouseButton); left only by default.
  void set_button_mask(unsigned mask) { button_mask_ = mask; }
  static constexpr unsigned mask_of(MouseButton b) { return 1u << static_cast<int>(b); }

  ButtonDrawState get_draw_state() const;

  Signal<> button_down;
  Signal<> button_up;
  Signal<> pressed;
  Signal<bool> toggled;
  // Every pointer press on an enabled button, whatever its mask: the button
  // and whether it was a double click (removal by right press or double tap).
  Signal<MouseButton, bool> pointer_pressed;

  Vec2 _get_minimum_size() const override;
  void _gui_input(InputEvent& event) override;
  void _gui_cancel() override;
  void _draw(Canvas& canvas) override;

 protected:
  // The rectangle the caption goes in, and the caption's style for the current state.
  TextStyle caption_style() const;
  void draw_background(Canvas& canvas) const;
  void draw_caption(Canvas& canvas, Rect2 box) const;
  const StyleBox& state_box() const;
  // Minimum size of an indicator (tick box, switch) beside the text.
  Vec2 indicator_minimum_size(Vec2 indicator, float gap) const;

 private:
  std::string text_;
  ButtonStyle style_;
  HAlign text_align_ = HAlign::Center;
  bool clip_text_ = false;
  bool flat_ = false;
  bool disabled_ = false;
  bool toggle_mode_ = false;
  bool toggled_on_ = false;
  bool held_ = false;
  unsigned button_mask_ = mask_of(MouseButton::Left);
};

// A toggle with a tick box before its text.
class CheckBox : public Button {
 public:
  explicit CheckBox(std::string text = {}, StringName name = "CheckBox");
  Vec2 _get_minimum_size() const override;
  void _draw(Canvas& canvas) override;
  static constexpr float BOX = 20.0f;
  static constexpr float GAP = 8.0f;
};

// A toggle drawn as an on/off switch after its text.
class CheckButton : public Button {
 public:
  explicit CheckButton(std::string text = {}, StringName name = "CheckButton");
  Vec2 _get_minimum_size() const override;
  void _draw(Canvas& canvas) override;
  static constexpr float TRACK_W = 44.0f;
  static constexpr float TRACK_H = 24.0f;
  static constexpr float GAP = 10.0f;
};

}  // namespace engine
