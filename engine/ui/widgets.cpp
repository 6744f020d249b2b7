/*
 * Measures and draws the display controls. Setters that can alter a size call update_minimum_size,
 * and _get_minimum_size then computes the answer from the current text, style or texture. A
 * wrapped label closes a loop: a resize triggers a new measurement, whose width is stored so that
 * the next resize can tell whether the height is still valid. Drawing uses the control's own size,
 * with positions local to its top-left corner.
 */
#include "engine/ui/widgets.hpp"

#include <cmath>

#include "engine/core/scene_tree.hpp"
#include "engine/ui/gui.hpp"
#include "engine/ui/theme.hpp"

namespace engine {

// --- Label ---

Label::Label(std::string text, StringName name) : Control(name), text_(std::move(text)) {
  style_.font_size = theme::FONT_SIZE;
  style_.color = theme::TEXT;
  set_mouse_filter(MouseFilter::Ignore);
  // A wrapped label needs more or less height once its width is known.
  resized.connect(
      [this] {
        // Height-only changes stop here, so the new minimum height that a measurement causes does
        // not set off another one.
        if (style_.wrap && get_size().x != measured_width_) update_minimum_size();
      },
      this);
}

void Label::changed() {
  if (sized_by_text()) update_minimum_size();
}

void Label::set_text(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  changed();
}

void Label::set_text_style(const TextStyle& style) {
  style_ = style;
  changed();
}

void Label::set_font_size(int px) {
  style_.font_size = px;
  changed();
}

// Colour has no part in measuring, so the minimum size stays as it is.
void Label::set_font_color(Color c) { style_.color = c; }

void Label::set_outline(int size, Color color) {
  style_.outline_size = size;
  style_.outline_color = color;
  changed();
}

void Label::set_align(HAlign h, VAlign v) {
  style_.h_align = h;
  style_.v_align = v;
}

void Label::set_wrap(bool on) {
  style_.wrap = on;
  changed();
}

void Label::set_ellipsis(bool on) {
  style_.ellipsis = on;
  changed();
}

Vec2 Label::_get_minimum_size() const {
  float line = text_line_height(style_);
  if (style_.wrap) {
    // Measured at the width the label has now; the layout asks again after a width change.
    float w = get_size().x;
    const_cast<Label*>(this)->measured_width_ = w;
    // Before the first layout the width may be 0; one line is reported until a real width arrives
    // and resized asks again.
    if (w <= 0.0f) return Vec2(0.0f, line);
    return Vec2(0.0f, std::max(line, measure_text(text_, style_, w).y));
  }
  if (style_.ellipsis) return Vec2(0.0f, line);
  Vec2 m = measure_text(text_, style_);
  // Rounded up so that the box is not narrower than the text: 40.2 becomes 41.
  return Vec2(std::ceil(m.x), std::max(line, std::ceil(m.y)));
}

void Label::_draw(Canvas& canvas) {
  if (text_.empty()) return;
  canvas.draw_text(text_, Rect2(Vec2(), get_size()), style_);
}

// --- ColorRect ---

ColorRect::ColorRect(Color color, StringName name) : Control(name), color_(color) {}

void ColorRect::_draw(Canvas& canvas) { canvas.draw_rect(Rect2(Vec2(), get_size()), color_); }

// --- TextureRect ---

TextureRect::TextureRect(std::shared_ptr<Texture> texture, StringName name)
    : Control(name), texture_(std::move(texture)) {
  set_mouse_filter(MouseFilter::Ignore);
}

void TextureRect::set_texture(std::shared_ptr<Texture> texture) {
  texture_ = std::move(texture);
  update_minimum_size();
}

void TextureRect::set_expand(bool on) {
  expand_ = on;
  update_minimum_size();
}

Vec2 TextureRect::_get_minimum_size() const {
  if (expand_ || !texture_) return {};
  return texture_->get_size();
}

Rect2 TextureRect::get_draw_rect() const {
  Vec2 box = get_size();
  if (!texture_) return Rect2(Vec2(), box);
  Vec2 ts = texture_->get_size();
  switch (stretch_) {
    case StretchMode::Scale: return Rect2(Vec2(), box);
    // A texture larger than the box gets a negative offset and sticks out evenly: 160 wide in 100
    // starts at -30.
    case StretchMode::KeepCentered: return Rect2((box - ts) * 0.5f, ts);
    case StretchMode::KeepAspectCentered: {
      if (ts.x <= 0.0f || ts.y <= 0.0f) return Rect2(Vec2(), Vec2());
      // The smaller ratio makes both sides fit. A 50x50 texture in a 200x100 box gives min(4, 2) =
      // 2, so it is drawn 100x100 at x 50, y 0.
      float k = std::min(box.x / ts.x, box.y / ts.y);
      Vec2 s = ts * k;
      return Rect2((box - s) * 0.5f, s);
    }
  }
  return Rect2(Vec2(), box);
}

void TextureRect::_draw(Canvas& canvas) {
  if (!texture_) return;
  canvas.draw_texture_rect(*texture_, get_draw_rect(), Color::white(), flip_h_);
}

// --- Veil ---

Veil::Veil(Color color, StringName name) : ColorRect(color, name) {
  set_anchors_and_offsets_preset(LayoutPreset::FullRect);
  set_mouse_filter(MouseFilter::Stop);
  tree_entered.connect(
      [this] {
        if (Gui* gui = Gui::find(get_tree())) gui->release_focus();
      },
      this);
}

void Veil::_gui_input(InputEvent& event) {
  // Keyboard input is left unaccepted here; every other kind of event ends at the veil.
  if (event.type != InputType::Key && event.type != InputType::Text) accept_event();
}

}  // namespace engine
