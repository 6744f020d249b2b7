#pragma once
// Rich text with BBCode-style tags: [center], [color=#rrggbb] (or #rrggbbaa),
// [b] and [i], nested in any order. A tag that is not one of these, a colour
// that does not read, or a closing tag with nothing open to close stays in
// the text as written. Text wraps at the width (CJK between any characters,
// Latin at spaces); optionally it scrolls (wheel and finger) or makes the
// control as tall as its content.
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/canvas.hpp"
#include "engine/ui/control.hpp"

namespace engine {

// A run of text in one look.
struct RichSpan {
  std::string text;
  Color color;
  bool bold = false;
  bool italic = false;
  bool center = false;
  bool operator==(const RichSpan&) const = default;
};

// Splits marked-up text into runs; `base` is the colour outside any [color].
std::vector<RichSpan> parse_bbcode(std::string_view markup, Color base);

class RichTextLabel : public Control {
 public:
  explicit RichTextLabel(std::string markup = {}, StringName name = "RichTextLabel");

  void set_text(std::string markup);
  const std::string& get_text() const { return markup_; }
  // The text without its tags.
  std::string get_parsed_text() const;
  const std::vector<RichSpan>& get_spans() const { return spans_; }

  void set_font_size(int px);
  void set_default_color(Color c);
  void set_line_spacing(float px);
  // Taller content scrolls inside the control's rectangle (and is clipped to it).
  void set_scroll_active(bool on);
  // The minimum height becomes the content's height at the current width.
  void set_fit_content(bool on);
  float get_content_height() const;
  float get_v_scroll() const { return scroll_; }
  void set_v_scroll(float px);
  float get_v_scroll_max() const;

  Vec2 _get_minimum_size() const override;
  void _gui_input(InputEvent& event) override;
  void _draw(Canvas& canvas) override;

 private:
  struct Piece {
    std::string text;
    int span = 0;
    float x = 0.0f;
    float width = 0.0f;
  };
  struct Line {
    std::vector<Piece> pieces;
    float width = 0.0f;
    float y = 0.0f;
    float height = 0.0f;
    bool center = false;
  };
  TextStyle style_of(int span) const;
  const std::vector<Line>& lines_for(float width) const;
  void changed();

  std::string markup_;
  std::vector<RichSpan> spans_;
  int font_size_;
  Color default_color_;
  float line_spacing_ = 4.0f;
  bool scroll_active_ = false;
  bool fit_content_ = false;
  float scroll_ = 0.0f;
  bool touch_dragging_ = false;
  float touch_last_y_ = 0.0f;
  mutable std::vector<Line> lines_;
  mutable float lines_width_ = -1.0f;
  mutable float content_height_ = 0.0f;
};

}  // namespace engine
