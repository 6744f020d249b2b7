/*
 * Turns a small bracket markup into styled spans, wraps them into lines for a given width, and
 * draws and scrolls the result. Text flows from `parse_bbcode` to spans, from `tokenize` to
 * unbreakable tokens, and from `lines_for` to positioned pieces that refer back to their span by
 * index. The line layout is kept for one width and built on demand by measuring, scrolling and
 * drawing alike. Changes to the text, font, colour or spacing therefore have to go through
 * `changed`, which drops that layout and asks for a new minimum size.
 */
#include "engine/ui/rich_text.hpp"

#include <cmath>

#include "engine/ui/containers.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/theme.hpp"

namespace engine {

// --- parsing ---

namespace {

// Takes six or eight hex digits with or without a leading '#'. `out` is written only on success,
// so a bad colour leaves the current one untouched.
bool read_hex_color(std::string_view arg, Color& out) {
  if (!arg.empty() && arg.front() == '#') arg.remove_prefix(1);
  if (arg.size() != 6 && arg.size() != 8) return false;
  for (char c : arg)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  out = Color::from_html(std::string(arg).c_str(), Color::white());
  return true;
}

bool same_look(const RichSpan& a, const RichSpan& b) {
  return a.color == b.color && a.bold == b.bold && a.italic == b.italic && a.center == b.center;
}

}  // namespace

// Keeps the current look in `cur` and, for each open tag, the look from before it.
// "a[b]b[i]c[/b]d" gives plain "a", bold "b", bold italic "c" and plain "d", since closing the
// bold restores the look saved before it.
std::vector<RichSpan> parse_bbcode(std::string_view m, Color base) {
  struct Open {
    std::string name;
    RichSpan saved;
  };
  std::vector<RichSpan> out;
  std::vector<Open> open;
  RichSpan cur{{}, base, false, false, false};
  auto text = [&](std::string_view t) {
    if (t.empty()) return;
    // Text with an unchanged look extends the last span, so a tag shown as plain text does not
    // split the run around it.
    if (!out.empty() && same_look(out.back(), cur)) {
      out.back().text += t;
      return;
    }
    RichSpan s = cur;
    s.text = std::string(t);
    out.push_back(std::move(s));
  };
  size_t i = 0;
  while (i < m.size()) {
    if (m[i] != '[') {
      size_t next = m.find('[', i);
      if (next == std::string_view::npos) next = m.size();
      text(m.substr(i, next - i));
      i = next;
      continue;
    }
    size_t close = m.find(']', i + 1);
    size_t again = m.find('[', i + 1);
    if (close == std::string_view::npos) {
      text(m.substr(i));
      break;
    }
    // `npos` is the largest value, so this is false when no further '[' exists.
    if (again < close) {  // "[[b]": the first bracket is plain text
      text(m.substr(i, again - i));
      i = again;
      continue;
    }
    std::string_view tag = m.substr(i + 1, close - i - 1);
    bool known = false;
    if (!tag.empty() && tag.front() == '/') {
      std::string_view name = tag.substr(1);
      // Searches from the innermost tag outwards, so with nested tags of one name the latest is
      // closed first.
      for (size_t k = open.size(); k-- > 0;) {
        if (open[k].name == name) {
          // Closing an outer tag closes the ones opened inside it too.
          cur = open[k].saved;
          open.resize(k);
          known = true;
          break;
        }
      }
    } else {
      size_t eq = tag.find('=');
      std::string_view name = tag.substr(0, eq);
      std::string_view arg = eq == std::string_view::npos ? std::string_view() : tag.substr(eq + 1);
      RichSpan saved = cur;
      // Tags without a value are matched only when no '=' is present, so "[b=1]" is unknown;
      // "[color]" without a value fails in `read_hex_color`.
      if (eq == std::string_view::npos && name == "b") {
        cur.bold = known = true;
      } else if (eq == std::string_view::npos && name == "i") {
        cur.italic = known = true;
      } else if (eq == std::string_view::npos && name == "center") {
        cur.center = known = true;
      } else if (name == "color") {
        known = read_hex_color(arg, cur.color);
      }
      if (known) open.push_back(Open{std::string(name), saved});
    }
    // Unknown tags and closing tags with no open partner stay visible, brackets included.
    if (!known) text(m.substr(i, close - i + 1));
    i = close + 1;
  }
  return out;
}

// --- the control ---

RichTextLabel::RichTextLabel(std::string markup, StringName name)
    : Control(name), font_size_(theme::FONT_SIZE), default_color_(theme::TEXT) {
  set_text(std::move(markup));
  resized.connect(
      [this] {
        // The fitted height depends on the width alone, so a resize that keeps the laid-out width
        // asks for nothing; otherwise the height it causes would trigger another request.
        if (fit_content_ && get_size().x != lines_width_) update_minimum_size();
      },
      this);
}

void RichTextLabel::changed() {
  // A width that no laid-out control has, so the next `lines_for` builds the lines anew.
  lines_width_ = -1.0f;
  update_minimum_size();
}

void RichTextLabel::set_text(std::string markup) {
  markup_ = std::move(markup);
  spans_ = parse_bbcode(markup_, default_color_);
  scroll_ = 0.0f;
  changed();
}

std::string RichTextLabel::get_parsed_text() const {
  std::string s;
  for (const RichSpan& sp : spans_) s += sp.text;
  return s;
}

void RichTextLabel::set_font_size(int px) {
  font_size_ = px;
  changed();
}

void RichTextLabel::set_default_color(Color c) {
  default_color_ = c;
  // The default colour is written into the spans while parsing, so the markup has to be parsed
  // again. Unlike `set_text`, this keeps the scroll position.
  spans_ = parse_bbcode(markup_, default_color_);
  changed();
}

void RichTextLabel::set_line_spacing(float px) {
  line_spacing_ = px;
  changed();
}

void RichTextLabel::set_scroll_active(bool on) {
  scroll_active_ = on;
  // Scrolled lines can lie partly outside the control, so clipping goes along with scrolling.
  set_clip_contents(on);
}

void RichTextLabel::set_fit_content(bool on) {
  fit_content_ = on;
  changed();
}

TextStyle RichTextLabel::style_of(int span) const {
  TextStyle t;
  t.font_size = font_size_;
  const RichSpan& s = spans_[span];
  t.color = s.color;
  t.bold = s.bold;
  t.italic = s.italic;
  return t;
}

namespace {

// Characters a line may break before and after on their own: CJK, kana, full-width forms, emoji.
bool breaks_alone(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x1F000 && c <= 0x1FAFF) ||
         (c >= 0x20000 && c <= 0x3FFFF) || c == 0x2014 || c == 0x2026 || c == 0x201C || c == 0x201D;
}
// Joins the character before it (variation selectors, joiners, skin tones, combining marks).
bool joins_previous(char32_t c) {
  return c == 0xFE0F || c == 0xFE0E || c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0x0300 && c <= 0x036F);
}
// Punctuation that must not start a line: it stays with what comes before it.
bool no_line_start(char32_t c) {
  switch (c) {
    case U'，': case U'。': case U'！': case U'？': case U'、': case U'：': case U'；': case U'）': case U'》':
    case U'」': case U'』': case U'】': case U'”': case U'…': case U',': case U'.': case U'!': case U'?':
    case U';': case U':': case U')': return true;
    default: return false;
  }
}

// The smallest unit the line builder moves around. It belongs to one span, whose index gives its
// style.
struct Token {
  std::string text;
  int span;
  bool space = false;
  bool hard_break = false;
  bool glue = false;  // no break allowed before it
};

// Splits the spans into words, runs of spaces, single characters that may break alone, and line
// breaks. "Hi, you" becomes "Hi,", " " and "you".
std::vector<Token> tokenize(const std::vector<RichSpan>& spans) {
  std::vector<Token> out;
  bool joiner_pending = false;
  for (int k = 0; k < static_cast<int>(spans.size()); ++k) {
    std::string_view t = spans[k].text;
    size_t i = 0;
    while (i < t.size()) {
      size_t start = i;
      char32_t c = utf8::decode(t, i);
      std::string_view piece = t.substr(start, i - start);
      if (c == '\n') {
        out.push_back(Token{"", k, false, true, false});
        joiner_pending = false;
        continue;
      }
      // A token has a single style, so it is extended only by text from the same span, and never
      // across a line break.
      bool can_extend = !out.empty() && out.back().span == k && !out.back().hard_break;
      if (joins_previous(c) || joiner_pending) {
        // Here the span is not compared: a combining mark or joined emoji part must not be torn
        // from its base, even if it then takes the style of the span before it.
        if (!out.empty() && !out.back().hard_break) {
          out.back().text += piece;
        } else {
          out.push_back(Token{std::string(piece), k});
        }
        // After a zero width joiner the next character belongs to the same sign too, whatever it
        // is.
        joiner_pending = c == 0x200D;
        continue;
      }
      if (c == ' ' || c == '\t') {
        if (can_extend && out.back().space) {
          // Tabs are turned into single spaces, and a run of blanks stays one token.
          out.back().text += ' ';
        } else {
          out.push_back(Token{" ", k, true});
        }
        continue;
      }
      if (no_line_start(c)) {
        // Within one run it joins the token before it, so the two wrap together.
        if (can_extend && !out.back().space) {
          out.back().text += piece;
        } else {
          // The token before it is a space or belongs to another span, as with "[b]Hi[/b]!", so
          // the mark cannot be merged and is flagged to stay on the line instead.
          out.push_back(Token{std::string(piece), k, false, false, true});
        }
        continue;
      }
      if (breaks_alone(c)) {
        out.push_back(Token{std::string(piece), k});
        continue;
      }
      // Latin and the like: one token per word.
      if (can_extend && !out.back().space && !out.back().glue) {
        size_t last = 0;
        char32_t prev = 0;
        // Looks at the last character of the previous token: a Latin word right after a CJK
        // character starts its own token, so the line may break between them.
        std::string_view prev_text = out.back().text;
        while (last < prev_text.size()) prev = utf8::decode(prev_text, last);
        if (!breaks_alone(prev)) {
          out.back().text += piece;
          continue;
        }
      }
      out.push_back(Token{std::string(piece), k});
    }
  }
  return out;
}

}  // namespace

const std::vector<RichTextLabel::Line>& RichTextLabel::lines_for(float width) const {
  // Only the latest width is kept. Asking for another one rebuilds the same vector, so a reference
  // returned earlier then shows the new lines.
  if (width == lines_width_) return lines_;
  lines_width_ = width;
  lines_.clear();
  // A control with no width yet gets lines that practically never wrap.
  float limit = width > 0.0f ? width : 1e9f;
  Line line;
  float x = 0.0f;
  TextStyle base;
  base.font_size = font_size_;
  float base_h = text_line_height(base);
  auto finish = [&] {
    // Trailing pieces made only of spaces are dropped, so they do not shift a centred line.
    while (!line.pieces.empty() && line.pieces.back().text.find_first_not_of(' ') == std::string::npos) {
      line.pieces.pop_back();
    }
    line.width = line.pieces.empty() ? 0.0f : line.pieces.back().x + line.pieces.back().width;
    // Starts from the plain line height, so an empty line between two breaks still takes up room.
    line.height = base_h;
    for (const Piece& p : line.pieces) line.height = std::max(line.height, text_line_height(style_of(p.span)));
    lines_.push_back(std::move(line));
    line = Line{};
    x = 0.0f;
  };
  bool have_prev = false;
  bool prev_center = false;
  for (const Token& t : tokenize(spans_)) {
    if (t.hard_break) {
      line.center = line.center || (!spans_.empty() && spans_[t.span].center);
      finish();
      have_prev = false;
      continue;
    }
    bool center = spans_[t.span].center;
    // Centred and plain text never share a line.
    if (have_prev && center != prev_center && x > 0.0f) finish();
    have_prev = true;
    prev_center = center;
    // Spaces at the start of a line are dropped, except on the very first line, where a leading
    // indent survives.
    if (t.space && x == 0.0f && !lines_.empty()) continue;
    TextStyle st = style_of(t.span);
    // Pieces are measured whole (not as sums of their tokens): slanted and
    // kerned text is narrower than its characters one by one.
    auto place = [&](const std::string& text, float w, bool glue) {
      bool joins = !line.pieces.empty() && line.pieces.back().span == t.span;
      // A piece of the same span is measured again with the new text added, and the difference
      // goes into its width; a new piece simply adds its own width.
      float end = joins ? line.pieces.back().x + measure_text(line.pieces.back().text + text, st).x : x + w;
      // With x at 0 there is no break, so text wider than the limit is still placed and no empty
      // line results. Glued tokens may run past the limit.
      if (end > limit && x > 0.0f && !glue) {
        finish();
        // The space that caused the break is swallowed by it.
        if (t.space) return;
        // The finished line took its pieces with it, so the text starts a new piece at x = 0.
        joins = false;
        end = w;
      }
      line.center = center;
      if (joins) {
        line.pieces.back().text += text;
        line.pieces.back().width = end - line.pieces.back().x;
      } else {
        line.pieces.push_back(Piece{text, t.span, x, w});
      }
      x = end;
    };
    float w = measure_text(t.text, st).x;
    if (!t.space && w > limit) {
      // A word wider than a whole line breaks between its characters.
      size_t i = 0;
      while (i < t.text.size()) {
        size_t from = i;
        utf8::decode(t.text, i);
        std::string ch = t.text.substr(from, i - from);
        // Only the first character inherits the ban on a break before it; the others may wrap
        // freely.
        place(ch, measure_text(ch, st).x, from == 0 && t.glue);
      }
      continue;
    }
    place(t.text, w, t.glue);
  }
  // Empty text still yields one line, while a line break at the very end adds no further one.
  if (!line.pieces.empty() || lines_.empty()) finish();
  float y = 0.0f;
  for (Line& l : lines_) {
    l.y = y;
    y += l.height + line_spacing_;
  }
  // The spacing after the last line is taken off again: three lines of 20 with spacing 4 add up to
  // 72, and the content is 68 high.
  content_height_ = lines_.empty() ? 0.0f : y - line_spacing_;
  return lines_;
}

float RichTextLabel::get_content_height() const {
  lines_for(get_size().x);
  return content_height_;
}

float RichTextLabel::get_v_scroll_max() const { return std::max(0.0f, get_content_height() - get_size().y); }

void RichTextLabel::set_v_scroll(float px) { scroll_ = std::clamp(px, 0.0f, get_v_scroll_max()); }

Vec2 RichTextLabel::_get_minimum_size() const {
  if (!fit_content_) return {};
  float w = get_size().x;
  lines_for(w);
  // The width is left at 0, so the label never keeps its parent from getting narrower; only the
  // height follows the text.
  return Vec2(0.0f, std::ceil(content_height_));
}

void RichTextLabel::_gui_input(InputEvent& e) {
  if (!scroll_active_) return;
  if (e.type == InputType::MouseButton &&
      (e.button == MouseButton::WheelUp || e.button == MouseButton::WheelDown) && e.pressed) {
    float before = scroll_;
    set_v_scroll(scroll_ + (e.button == MouseButton::WheelDown ? theme::WHEEL_STEP : -theme::WHEEL_STEP));
    // At either end the wheel event stays unaccepted, as the label had no use for it.
    if (scroll_ != before) accept_event();
    return;
  }
  if (e.type == InputType::MouseButton && e.button == MouseButton::Left) {
    // Only a press that came from touch starts a drag, and the release clears the flag; a mouse
    // drag does not scroll.
    touch_dragging_ = e.pressed && e.from_touch;
    touch_last_y_ = e.position.y;
    return;
  }
  if ((e.type == InputType::MouseMotion || e.type == InputType::TouchDrag) && touch_dragging_) {
    // The content follows the finger: moving down by 10 lowers the scroll offset by 10.
    set_v_scroll(scroll_ - (e.position.y - touch_last_y_));
    touch_last_y_ = e.position.y;
    accept_event();
  }
}

void RichTextLabel::_draw(Canvas& canvas) {
  Vec2 s = get_size();
  const auto& lines = lines_for(s.x);
  // The text, font or size may have changed since the offset was set, so it is limited again
  // before use.
  if (scroll_active_) scroll_ = std::clamp(scroll_, 0.0f, get_v_scroll_max());
  float off = scroll_active_ ? scroll_ : 0.0f;
  for (const Line& l : lines) {
    float top = l.y - off;
    // Lines wholly above or below the view are skipped.
    if (scroll_active_ && (top + l.height < 0.0f || top > s.y)) continue;
    float x0 = l.center ? std::floor((s.x - l.width) / 2.0f) : 0.0f;
    for (const Piece& p : l.pieces) {
      TextStyle t = style_of(p.span);
      float h = text_line_height(t);
      // Pieces are aligned at the bottom of the line, so a lower one sits beside a taller one on
      // the same lower edge.
      canvas.draw_string(p.text, Vec2(x0 + p.x, top + l.height - h), t);
    }
  }
  if (scroll_active_) draw_scroll_indicator(canvas, s, scroll_, get_v_scroll_max());
}

}  // namespace engine
