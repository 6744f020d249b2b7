#pragma once
// A single-line text field. It takes the focus on click; while focused it
// takes text input events (SDL text input is switched on for it, so an input
// method can compose Chinese) and the editing keys (Backspace, Delete, Left,
// Right, Home, End; Enter submits; Escape gives the focus up and passes on).
// Ctrl+A and a double click select the whole text; what is typed then
// replaces it.
#include <string>

#include "engine/render/canvas.hpp"
#include "engine/ui/control.hpp"

namespace engine {

class LineEdit : public Control {
 public:
  explicit LineEdit(std::string text = {}, StringName name = "LineEdit");

  // Replaces the text without raising `text_changed`; the caret goes to the end.
  void set_text(std::string text);
  const std::string& get_text() const { return text_; }
  void set_placeholder(std::string text) { placeholder_ = std::move(text); }
  const std::string& get_placeholder() const { return placeholder_; }
  void set_align(HAlign a) { align_ = a; }
  // Nothing sets it yet; typing and deleting honour it (the field's face).
  void set_editable(bool on) { editable_ = on; }
  bool is_editable() const { return editable_; }
  // Characters (code points) allowed; 0: no limit.
  void set_max_length(int chars) { max_length_ = chars; }
  void set_font_size(int px);
  void set_font_color(Color c) { font_color_ = c; }
  void set_styles(const StyleBox& normal, const StyleBox& focused) {
    normal_ = normal;
    focused_ = focused;
  }

  // Focusing selects the whole text, so what is typed first replaces it (number fields).
  void set_select_all_on_focus(bool on) { select_all_on_focus_ = on; }
  bool is_all_selected() const { return all_selected_; }

  // Caret position as a byte offset into the text (always on a character boundary).
  int get_caret() const { return caret_; }
  // Inserts at the caret as if typed (raises `text_changed`).
  void insert_text_at_caret(std::string_view utf8);

  Signal<const std::string&> text_changed;
  Signal<const std::string&> text_submitted;

  Vec2 _get_minimum_size() const override;
  void _gui_input(InputEvent& event) override;
  void _focus_changed() override;
  void _draw(Canvas& canvas) override;

 private:
  TextStyle text_style() const;
  Rect2 inner_rect() const;
  float text_x(float text_width) const;
  int caret_from_x(float x) const;
  void edited();

  std::string text_;
  std::string placeholder_;
  HAlign align_ = HAlign::Left;
  bool editable_ = true;
  int max_length_ = 0;
  int caret_ = 0;
  int font_size_;
  Color font_color_;
  StyleBox normal_;
  StyleBox focused_;
  float scroll_ = 0.0f;  // how far long text is shifted left to keep the caret in view
  bool select_all_on_focus_ = false;
  bool all_selected_ = false;
  bool focus_press_pending_ = false;  // the press that gave the focus keeps the selection
};

// UTF-8 helpers shared by the text controls.
namespace utf8 {
// Byte offset of the character boundary before / after `i`.
int prev_boundary(std::string_view s, int i);
int next_boundary(std::string_view s, int i);
int count_chars(std::string_view s);
// Decodes one code point at `i` and advances `i` (invalid bytes give U+FFFD).
char32_t decode(std::string_view s, size_t& i);
}  // namespace utf8

}  // namespace engine
