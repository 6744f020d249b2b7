/*
 * Edits and draws one line of UTF-8 text, with the caret kept as a byte offset on a character
 * boundary. Typed text and delete keys change text_ and caret_ first and then call edited(), which
 * adjusts the scroll and raises text_changed. Drawing and click placement both go through
 * text_x(), so a click lands on the character that is seen there. The helpers in utf8 do the
 * stepping between characters.
 */
#include "engine/ui/line_edit.hpp"

#include <SDL.h>

#include <cmath>

#include "engine/ui/theme.hpp"

namespace engine {

namespace utf8 {

// Steps back over continuation bytes (10xxxxxx). In "aé", bytes 61 C3 A9, offset 3 passes A9 and
// gives 1.
int prev_boundary(std::string_view s, int i) {
  if (i <= 0) return 0;
  --i;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

// At or past the end it returns the size and no longer advances, so a loop over boundaries needs
// its own stop.
int next_boundary(std::string_view s, int i) {
  int n = static_cast<int>(s.size());
  if (i >= n) return n;
  ++i;
  while (i < n && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

int count_chars(std::string_view s) {
  int n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The offset must be below the size on entry. A failure advances by one byte only, so a caller's
// loop still progresses and can pick up at the next valid character.
char32_t decode(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    // For C3 A9 the lead byte leaves 3; shifted by six bits that is C0, and with 29 from the
    // second byte it gives U+00E9.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  i += len;
  return cp;
}

}  // namespace utf8

LineEdit::LineEdit(std::string text, StringName name)
    : Control(name),
      text_(std::move(text)),
      font_size_(theme::FONT_SIZE),
      font_color_(theme::TEXT),
      normal_(theme::field_style()),
      focused_(theme::field_style()) {
  focused_.border_color = theme::ACCENT;
  caret_ = static_cast<int>(text_.size());
  set_focus_mode(FocusMode::Click);
}

void LineEdit::set_text(std::string text) {
  text_ = std::move(text);
  caret_ = static_cast<int>(text_.size());
  all_selected_ = false;
  scroll_ = 0.0f;
}

void LineEdit::set_font_size(int px) {
  font_size_ = px;
  update_minimum_size();
}

TextStyle LineEdit::text_style() const {
  TextStyle t;
  t.font_size = font_size_;
  t.color = font_color_;
  return t;
}

// The width does not depend on the text, so typing never makes the field ask for more room: a
// margin of 6 gives 52 pixels.
Vec2 LineEdit::_get_minimum_size() const {
  float m = normal_.content_margin * 2.0f;
  return Vec2(m + 40.0f, std::ceil(text_line_height(text_style())) + m);
}

Rect2 LineEdit::inner_rect() const {
  float m = normal_.content_margin;
  Vec2 s = get_size();
  return Rect2(m, 0.0f, std::max(0.0f, s.x - 2 * m), s.y);
}

// Alignment counts only while the text fits. With a margin of 8 and an inner width of 200, a 60
// pixel text starts at 78 centred and at 148 on the right; a 260 pixel text scrolled by 60 starts
// at -52.
float LineEdit::text_x(float text_width) const {
  Rect2 in = inner_rect();
  if (text_width > in.size.x) return in.position.x - scroll_;
  switch (align_) {
    case HAlign::Left: return in.position.x;
    case HAlign::Center: return in.position.x + std::floor((in.size.x - text_width) / 2.0f);
    case HAlign::Right: return in.position.x + in.size.x - text_width;
  }
  return in.position.x;
}

// Measures the prefix up to each boundary and keeps the nearest one; a tie stays with the earlier.
// For two characters 10 wide starting at 8, x = 14 is 6, 4 and 14 away from the three boundaries,
// so the caret goes between them.
int LineEdit::caret_from_x(float x) const {
  TextStyle t = text_style();
  float x0 = text_x(measure_text(text_, t).x);
  int best = 0;
  float best_d = std::abs(x - x0);
  for (int i = utf8::next_boundary(text_, 0); i <= static_cast<int>(text_.size()); i = utf8::next_boundary(text_, i)) {
    float d = std::abs(x - (x0 + measure_text(std::string_view(text_).substr(0, i), t).x));
    if (d < best_d) {
      best_d = d;
      best = i;
    }
    // next_boundary() keeps returning the size at the end, so the loop would not finish without
    // this.
    if (i == static_cast<int>(text_.size())) break;
  }
  return best;
}

void LineEdit::edited() {
  // Keep the caret in view when the text is wider than the field.
  TextStyle t = text_style();
  float caret_x = measure_text(std::string_view(text_).substr(0, caret_), t).x;
  float width = inner_rect().size.x;
  // In a field 100 wide, a caret at 130 with no scroll sets the scroll to 30. If the caret is
  // later at 20 and the text is still too wide, the next line brings the scroll back to 20.
  if (caret_x - scroll_ > width) scroll_ = caret_x - width;
  if (caret_x - scroll_ < 0.0f) scroll_ = caret_x;
  if (measure_text(text_, t).x <= width) scroll_ = 0.0f;
  text_changed.emit(text_);
}

void LineEdit::insert_text_at_caret(std::string_view s) {
  if (!editable_ || s.empty()) return;
  std::string add(s);
  // A single line: line breaks typed or pasted become nothing.
  std::erase_if(add, [](char c) { return c == '\n' || c == '\r'; });
  if (max_length_ > 0) {
    int room = max_length_ - utf8::count_chars(text_);
    if (room <= 0) return;
    int end = 0;
    // The room is counted in characters but the cut is made in bytes, on a boundary: with room for
    // 2, "éàü" is cut to its first 4 bytes.
    for (int k = 0; k < room && end < static_cast<int>(add.size()); ++k) end = utf8::next_boundary(add, end);
    add.resize(end);
  }
  if (add.empty()) return;
  if (all_selected_) {
    text_.clear();
    caret_ = 0;
    all_selected_ = false;
  }
  text_.insert(caret_, add);
  caret_ += static_cast<int>(add.size());
  edited();
}

void LineEdit::_gui_input(InputEvent& e) {
  if (e.type == InputType::MouseButton && e.button == MouseButton::Left && e.pressed) {
    if (e.double_click) {
      all_selected_ = !text_.empty();
      // The router moves the focus before it delivers the press, so a selection made on focusing
      // already exists when that press arrives. The pending flag lets this one press pass without
      // collapsing it.
      focus_press_pending_ = false;
    } else if (focus_press_pending_ && all_selected_) {
      focus_press_pending_ = false;
    } else {
      all_selected_ = false;
      caret_ = caret_from_x(e.position.x);
    }
    accept_event();
    return;
  }
  if (!has_focus()) return;
  // The release of the focusing click already comes through here, so the next press places the
  // caret as usual.
  focus_press_pending_ = false;
  if (e.type == InputType::Text) {
    insert_text_at_caret(e.text);
    accept_event();
    return;
  }
  if (e.type != InputType::Key || !e.pressed) return;
  switch (e.keycode) {
    case SDLK_BACKSPACE:
    case SDLK_DELETE:
      if (editable_ && all_selected_) {
        text_.clear();
        caret_ = 0;
        all_selected_ = false;
        edited();
        break;
      }
      if (e.keycode == SDLK_DELETE) {
        if (editable_ && caret_ < static_cast<int>(text_.size())) {
          // Delete removes the character after the caret, all its bytes at once, and the caret
          // offset stays valid as it is.
          text_.erase(caret_, utf8::next_boundary(text_, caret_) - caret_);
          edited();
        }
        break;
      }
      if (editable_ && caret_ > 0) {
        int from = utf8::prev_boundary(text_, caret_);
        text_.erase(from, caret_ - from);
        caret_ = from;
        edited();
      }
      break;
    case SDLK_LEFT:
      // With everything selected, Left collapses to the start and Right to the end instead of
      // moving by one character.
      caret_ = all_selected_ ? 0 : utf8::prev_boundary(text_, caret_);
      all_selected_ = false;
      break;
    case SDLK_RIGHT:
      caret_ = all_selected_ ? static_cast<int>(text_.size()) : utf8::next_boundary(text_, caret_);
      all_selected_ = false;
      break;
    case SDLK_HOME:
      caret_ = 0;
      all_selected_ = false;
      break;
    case SDLK_END:
      caret_ = static_cast<int>(text_.size());
      all_selected_ = false;
      break;
    case SDLK_a:
      if (!e.ctrl) break;  // the letter itself comes as a text event
      all_selected_ = !text_.empty();
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: text_submitted.emit(text_); break;
    case SDLK_ESCAPE: release_focus(); return;  // the cancel key still reaches the screen
    default:
      // Printable keys arrive again as text events; they belong to the field, not to shortcuts.
      if (e.keycode < 32 || e.keycode > 126) return;
  }
  accept_event();
}

void LineEdit::_focus_changed() {
  all_selected_ = has_focus() && select_all_on_focus_ && !text_.empty();
  focus_press_pending_ = has_focus();
  // Without SDL's video subsystem the selection state above is still kept, and only the text input
  // calls are left out.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (has_focus()) {
    // Tells an input method where to put its candidate window.
    Vec2 p = get_screen_transform().xform(Vec2());
    Vec2 s = get_size();
    SDL_Rect rect{static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(s.x), static_cast<int>(s.y)};
    SDL_SetTextInputRect(&rect);
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

void LineEdit::_draw(Canvas& canvas) {
  Vec2 s = get_size();
  canvas.draw_style_box(Rect2(Vec2(), s), has_focus() ? focused_ : normal_);
  Rect2 in = inner_rect();
  TextStyle t = text_style();
  t.v_align = VAlign::Center;
  // One pixel wider on each side, so the selection's extra pixel still shows at the edge.
  canvas.push_clip_rect(Rect2(in.position.x - 1.0f, 0.0f, in.size.x + 2.0f, s.y));
  if (text_.empty()) {
    if (!placeholder_.empty()) {
      TextStyle p = t;
      p.color = theme::PLACEHOLDER;
      float w = measure_text(placeholder_, p).x;
      canvas.draw_text(placeholder_, Rect2(text_x(w), 0.0f, w + 1.0f, s.y), p);
    }
  } else {
    float w = measure_text(text_, t).x;
    if (all_selected_) {
      float h = text_line_height(t);
      canvas.draw_rect(Rect2(text_x(w) - 1.0f, std::floor((s.y - h) / 2.0f), w + 2.0f, h),
                       theme::ACCENT.with_alpha(0.35f));
    }
    canvas.draw_text(text_, Rect2(text_x(w), 0.0f, w + 1.0f, s.y), t);
  }
  if (has_focus() && editable_ && !all_selected_) {
    float w = measure_text(text_, t).x;
    // An empty text has width 0, so the caret follows the alignment: in the middle of a centred
    // field, whatever the placeholder's width.
    float cx = text_x(w) + measure_text(std::string_view(text_).substr(0, caret_), t).x;
    float h = text_line_height(t);
    float y = std::floor((s.y - h) / 2.0f);
    canvas.draw_rect(Rect2(cx, y, 2.0f, h), theme::ACCENT);
  }
  canvas.pop_clip_rect();
}

}  // namespace engine
