#pragma once
// Simple display controls: text label, colour rectangle, image box and the
// modal veil.
#include <memory>
#include <string>

#include "engine/render/canvas.hpp"
#include "engine/ui/control.hpp"

namespace engine {

// One block of text in a TextStyle (size, colour, outline, alignment in the
// box, wrap, ellipsis; emoji come out in colour). It lets the mouse through.
// Without wrap or ellipsis the text sets the minimum size; with wrap the
// minimum height follows the width the label gets; with ellipsis the text is
// cut to the width instead. Works under a 2D node too (a label in the world).
class Label : public Control {
 public:
  explicit Label(std::string text = {}, StringName name = "Label");

  void set_text(std::string text);
  const std::string& get_text() const { return text_; }
  void set_text_style(const TextStyle& style);
  const TextStyle& get_text_style() const { return style_; }
  void set_font_size(int px);
  void set_font_color(Color c);
  void set_outline(int size, Color color);
  void set_align(HAlign h, VAlign v = VAlign::Top);
  void set_wrap(bool on);
  void set_ellipsis(bool on);

  Vec2 _get_minimum_size() const override;
  void _draw(Canvas& canvas) override;

 protected:
  // Whether its text and style reach its minimum size. A label that keeps the
  // box it is given says no: a change of its text then lays nothing out again
  // (an HP bar's figure changes with every hit).
  virtual bool sized_by_text() const { return true; }

 private:
  void changed();
  std::string text_;
  TextStyle style_;
  float measured_width_ = -1.0f;  // the width the wrapped height was measured at
};

class ColorRect : public Control {
 public:
  explicit ColorRect(Color color = Color::white(), StringName name = "ColorRect");
  void set_color(Color c) { color_ = c; }
  Color get_color() const { return color_; }
  void _draw(Canvas& canvas) override;

 private:
  Color color_;
};

enum class StretchMode {
  Scale,               // fills the box, aspect ignored
  KeepAspectCentered,  // as large as fits, aspect kept, centred
  KeepCentered,        // natural size, centred
};

// An image in a box. Its minimum size is the image's unless `expand` is on.
class TextureRect : public Control {
 public:
  explicit TextureRect(std::shared_ptr<Texture> texture = nullptr, StringName name = "TextureRect");
  void set_texture(std::shared_ptr<Texture> texture);
  const std::shared_ptr<Texture>& get_texture() const { return texture_; }
  void set_stretch_mode(StretchMode m) { stretch_ = m; }
  // True: the image does not push the minimum size (it scales into whatever box it gets).
  void set_expand(bool on);
  void set_flip_h(bool on) { flip_h_ = on; }
  // Where the image lands inside the box for the current size.
  Rect2 get_draw_rect() const;

  Vec2 _get_minimum_size() const override;
  void _draw(Canvas& canvas) override;

 private:
  std::shared_ptr<Texture> texture_;
  StretchMode stretch_ = StretchMode::KeepAspectCentered;
  bool expand_ = false;
  bool flip_h_ = false;
};

// A dimming layer over its parent's whole rectangle that takes every pointer
// event, so nothing behind it can be clicked, hovered or scrolled. Entering
// the tree it takes the keyboard focus away from whatever had it.
class Veil : public ColorRect {
 public:
  explicit Veil(Color color = Color(0.0f, 0.0f, 0.0f, 0.65f), StringName name = "Veil");
  void _gui_input(InputEvent& event) override;
};

}  // namespace engine
