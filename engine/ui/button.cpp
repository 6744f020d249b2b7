/*
 * Turns pointer events into press, release and toggle signals, and draws push buttons, tick boxes
 * and switches from the resulting state. _gui_input and _gui_cancel keep held_ and toggled_on_;
 * get_draw_state folds these with hover and disabled_ into one state, from which state_box picks
 * the box and caption_style the text colour. Measuring and drawing share caption_style, so the
 * room asked for matches the text drawn. CheckBox and CheckButton replace measuring and drawing,
 * while their clicks run through Button's code in toggle mode.
 */
#include "engine/ui/button.hpp"

#include <cmath>

#include "engine/ui/theme.hpp"

namespace engine {

// --- styles ---

ButtonStyle ButtonStyle::flat(Color fill, Color text, Color border, float radius) {
  ButtonStyle s;
  auto box = [&](Color f, Color b) {
    StyleBox x = theme::flat_box(f, b, 1.0f, radius, 10.0f);
    x.shadow_size = 4.0f;
    x.shadow_color = Color(0.0f, 0.0f, 0.0f, 0.2f);
    x.shadow_offset = Vec2(0.0f, 2.0f);
    return x;
  };
  s.normal = box(fill, border);
  // The border gains 0.2 alpha, capped at opaque: 0.3 becomes 0.5, and 0.9 becomes 1.0.
  s.hover = box(fill.lightened(0.12f), border.with_alpha(std::min(1.0f, border.a + 0.2f)));
  s.pressed = box(fill.darkened(0.25f), border);
  // Halfway between the fill and a fixed blue-grey, so a disabled button keeps a hint of its own
  // colour: a red of 0.65 gives 0.5 * (0.65 + 0.25) = 0.45 before darkening.
  Color grey(0.5f * (fill.r + 0.25f), 0.5f * (fill.g + 0.27f), 0.5f * (fill.b + 0.32f), fill.a);
  s.disabled = box(grey.darkened(0.3f), Color(0.3f, 0.33f, 0.38f, 1.0f));
  s.font_normal = s.font_hover = s.font_pressed = text;
  s.font_disabled = theme::TEXT_DISABLED;
  return s;
}

ButtonStyle ButtonStyle::standard() {
  ButtonStyle s = flat(theme::SURFACE, theme::TEXT, theme::BORDER, 8.0f);
  StyleBox focus;
  // The frame is drawn over the state's box, so a filled centre would hide it.
  focus.draw_center = false;
  focus.border_width = 2.0f;
  focus.border_color = theme::ACCENT;
  focus.corner_radius = 8.0f;
  s.focus = focus;
  s.font_size = theme::FONT_SIZE;
  return s;
}

void ButtonStyle::set_all_content_margin(float m) {
  for (StyleBox* b : {&normal, &hover, &pressed, &disabled}) b->content_margin = m;
}

// --- Button ---

Button::Button(std::string text, StringName name) : Control(name), text_(std::move(text)), style_(ButtonStyle::standard()) {
  set_focus_mode(FocusMode::Click);
}

void Button::set_text(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  update_minimum_size();
}

void Button::set_clip_text(bool on) {
  clip_text_ = on;
  update_minimum_size();
}

void Button::set_style(const ButtonStyle& s) {
  style_ = s;
  update_minimum_size();
}

void Button::set_disabled(bool on) {
  if (on == disabled_) return;
  disabled_ = on;
  // Forgets the press under way, so a release that comes after re-enabling finds held_ false and
  // raises no click.
  if (on) held_ = false;
}

void Button::set_pressed(bool on) {
  if (on == toggled_on_) return;
  // Stored before the signal, so a handler that asks is_pressed in toggle mode sees the new value.
  toggled_on_ = on;
  toggled.emit(on);
}

// The order of the tests is the priority. A toggle that is on looks pressed even under the
// pointer, while a held press looks pressed only as long as the pointer stays over the button;
// dragging off shows Normal although held_ is still set.
ButtonDrawState Button::get_draw_state() const {
  if (disabled_) return ButtonDrawState::Disabled;
  if ((toggle_mode_ && toggled_on_) || (held_ && is_hovered())) return ButtonDrawState::Pressed;
  if (is_hovered()) return ButtonDrawState::Hover;
  return ButtonDrawState::Normal;
}

const StyleBox& Button::state_box() const {
  switch (get_draw_state()) {
    case ButtonDrawState::Hover: return style_.hover;
    case ButtonDrawState::Pressed: return style_.pressed;
    case ButtonDrawState::Disabled: return style_.disabled;
    case ButtonDrawState::Normal: break;
  }
  return style_.normal;
}

TextStyle Button::caption_style() const {
  TextStyle t;
  t.font_size = style_.font_size;
  t.outline_size = style_.outline_size;
  t.outline_color = style_.outline_color;
  switch (get_draw_state()) {
    case ButtonDrawState::Normal: t.color = style_.font_normal; break;
    case ButtonDrawState::Hover: t.color = style_.font_hover; break;
    case ButtonDrawState::Pressed: t.color = style_.font_pressed; break;
    case ButtonDrawState::Disabled: t.color = style_.font_disabled; break;
  }
  // The focus colour overrides the normal, hover and pressed colours, but a disabled caption stays
  // grey.
  if (has_focus() && style_.font_focus && !disabled_) t.color = *style_.font_focus;
  t.h_align = text_align_;
  t.v_align = VAlign::Center;
  t.ellipsis = clip_text_;
  return t;
}

// Only the normal box's margin counts, so the size does not jump between states. A 40.3 by 21 text
// with margin 10 asks for 61 by 41, if a line is no higher than 21; clipping drops the text's
// width but keeps its height.
Vec2 Button::_get_minimum_size() const {
  float m = style_.normal.content_margin * 2.0f;
  TextStyle t = caption_style();
  Vec2 text = text_.empty() ? Vec2() : measure_text(text_, t);
  if (clip_text_) text.x = 0.0f;
  if (text_.empty()) return Vec2(m, m);
  return Vec2(std::ceil(text.x) + m, std::ceil(std::max(text.y, text_line_height(t))) + m);
}

void Button::_gui_input(InputEvent& e) {
  // Wheel steps are left unaccepted, so a surrounding scroll area can still use them.
  if (e.type == InputType::MouseButton && e.button != MouseButton::WheelUp && e.button != MouseButton::WheelDown) {
    if (disabled_) {
      accept_event();
      return;
    }
    // Raised before the mask test, so a right press is reported even though it does not press a
    // left-only button.
    if (e.pressed) pointer_pressed.emit(e.button, e.double_click);
    if (!(button_mask_ & mask_of(e.button))) return;
    accept_event();
    if (e.pressed) {
      // With several buttons in the mask, a second press during a hold is ignored, and the first
      // masked release ends the hold.
      if (held_) return;
      held_ = true;
      button_down.emit();
      return;
    }
    if (!held_) return;
    held_ = false;
    button_up.emit();
    Vec2 s = get_size();
    bool inside = e.position.x >= 0 && e.position.y >= 0 && e.position.x < s.x && e.position.y < s.y;
    // disabled_ is tested again because a button_up handler may just have disabled the button.
    if (!inside || disabled_) return;
    if (toggle_mode_) {
      toggled_on_ = !toggled_on_;
      toggled.emit(toggled_on_);
    }
    pressed.emit();
  }
}

// Ends a press without a click: button_up still pairs with the earlier button_down, but pressed is
// not raised and the toggle state stays.
void Button::_gui_cancel() {
  if (!held_) return;
  held_ = false;
  button_up.emit();
}

void Button::draw_background(Canvas& canvas) const {
  Rect2 r(Vec2(), get_size());
  if (!flat_) canvas.draw_style_box(r, state_box());
  if (has_focus() && style_.focus) canvas.draw_style_box(r, *style_.focus);
}

void Button::draw_caption(Canvas& canvas, Rect2 box) const {
  if (text_.empty()) return;
  canvas.draw_text(text_, box, caption_style());
}

void Button::_draw(Canvas& canvas) {
  draw_background(canvas);
  float m = style_.normal.content_margin;
  Vec2 s = get_size();
  draw_caption(canvas, Rect2(m, 0.0f, std::max(0.0f, s.x - 2 * m), s.y));
}

// --- CheckBox ---

namespace {
ButtonStyle toggle_style() {
  ButtonStyle s = ButtonStyle::standard();
  s.set_all_content_margin(4.0f);
  s.focus.reset();
  return s;
}
}  // namespace

CheckBox::CheckBox(std::string text, StringName name) : Button(std::move(text), name) {
  set_toggle_mode(true);
  set_flat(true);
  set_style(toggle_style());
  set_text_align(HAlign::Left);
}

// The gap counts only when there is text. A 20 px box with gap 8, margin 4 and a 50.2 px caption
// needs 20 + 8 + 51 + 8 = 87 px; without a caption it needs 28.
Vec2 Button::indicator_minimum_size(Vec2 indicator, float gap) const {
  TextStyle t = caption_style();
  Vec2 text = text_.empty() ? Vec2() : measure_text(text_, t);
  float m = style_.normal.content_margin * 2.0f;
  float h = std::max(indicator.y, std::max(text.y, text_line_height(t)));
  return Vec2(indicator.x + (text.x > 0 ? gap + std::ceil(text.x) : 0.0f) + m, std::ceil(h) + m);
}

Vec2 CheckBox::_get_minimum_size() const { return indicator_minimum_size(Vec2(BOX, BOX), GAP); }

void CheckBox::_draw(Canvas& canvas) {
  draw_background(canvas);
  float m = style().normal.content_margin;
  Vec2 s = get_size();
  Rect2 box(m, std::floor((s.y - BOX) / 2.0f), BOX, BOX);
  bool on = is_pressed();
  bool dis = is_disabled();
  StyleBox b = theme::flat_box(on ? theme::ACCENT : Color(0.05f, 0.07f, 0.11f, 1.0f),
                               is_hovered() && !dis ? theme::ACCENT : theme::BORDER, 1.5f, 4.0f, 0.0f);
  if (dis) b.bg_color = b.bg_color.darkened(0.4f);
  canvas.draw_style_box(box, b);
  if (on) {
    // The tick's points are offsets within a 20 px box and do not follow BOX if that changes.
    Vec2 pts[3] = {box.position + Vec2(4.5f, 10.5f), box.position + Vec2(8.5f, 14.5f),
                   box.position + Vec2(15.5f, 6.0f)};
    canvas.draw_polyline(pts, Color(0.04f, 0.08f, 0.14f, 1.0f), 2.5f, true, true);
  }
  draw_caption(canvas, Rect2(m + BOX + GAP, 0.0f, std::max(0.0f, s.x - 2 * m - BOX - GAP), s.y));
}

// --- CheckButton ---

CheckButton::CheckButton(std::string text, StringName name) : Button(std::move(text), name) {
  set_toggle_mode(true);
  set_flat(true);
  set_style(toggle_style());
  set_text_align(HAlign::Left);
}

Vec2 CheckButton::_get_minimum_size() const { return indicator_minimum_size(Vec2(TRACK_W, TRACK_H), GAP); }

void CheckButton::_draw(Canvas& canvas) {
  draw_background(canvas);
  float m = style().normal.content_margin;
  Vec2 s = get_size();
  Rect2 track(s.x - m - TRACK_W, std::floor((s.y - TRACK_H) / 2.0f), TRACK_W, TRACK_H);
  bool on = is_pressed();
  StyleBox t = theme::flat_box(on ? theme::ACCENT : theme::TRACK, is_hovered() ? theme::ACCENT : theme::BORDER, 1.0f,
                               TRACK_H / 2.0f, 0.0f);
  if (is_disabled()) t.bg_color = t.bg_color.darkened(0.45f);
  canvas.draw_style_box(track, t);
  // Leaves 3 px between knob and track: 24 / 2 - 3 = 9. The knob's centre then sits 12 px from
  // either end, a travel of 20 px in the 44 px track.
  float r = TRACK_H / 2.0f - 3.0f;
  Vec2 knob(on ? track.end().x - 3.0f - r : track.position.x + 3.0f + r, track.get_center().y);
  canvas.draw_circle(knob, r, is_disabled() ? theme::TEXT_DISABLED : Color::white(), true, 1.0f, true);
  draw_caption(canvas, Rect2(m, 0.0f, std::max(0.0f, s.x - 2 * m - TRACK_W - GAP), s.y));
}

}  // namespace engine
