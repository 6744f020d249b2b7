/*
 * Keeps a number inside a stepped range and offers it as a slider, a progress bar and a typed
 * field. Every route to a new value, be it a drag, typed text, an arrow press or a changed range,
 * goes through `snapped`, so the stored value fits the range after each of them. When it changes,
 * the `_value_updated` hook runs first and the signal, where there is one, follows. The slider and
 * bar read the value back as a ratio when they draw, while the number input copies it into its
 * text field through the hook.
 */
#include "engine/ui/range.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/ui/line_edit.hpp"
#include "engine/ui/theme.hpp"

namespace engine {

namespace {

// Decimal places a number needs (0.1 -> 1, 0.01 -> 2, 5 -> 0), at most 6.
int decimals_of(double x) {
  // Tries powers of ten until the scaled number is whole within a small tolerance: 0.25 gives 2.5
  // at one place and 25 at two, so the answer is 2. A third never becomes whole and gets 6.
  for (int d = 0; d < 6; ++d) {
    double p = std::pow(10.0, d);
    if (std::abs(x * p - std::round(x * p)) < 1e-6) return d;
  }
  return 6;
}

}  // namespace

// --- Range ---

Range::Range(StringName name) : Control(name) {}

// Remembers one input and its answer. The range is not part of the comparison, so whatever changes
// min, max or step has to clear `snapped_kept_`.
double Range::snapped(double v) const {
  // Compared bit for bit: a zero's sign and every NaN count as given.
  if (snapped_kept_ && std::bit_cast<std::uint64_t>(v) == std::bit_cast<std::uint64_t>(snapped_in_)) return snapped_out_;
  snapped_in_ = v;
  snapped_out_ = snap(v);
  snapped_kept_ = true;
  return snapped_out_;
}

double Range::snap(double v) const {
  // Keeps the bounds in order for `std::clamp` when max lies below min; min is then the only
  // possible value.
  double hi = std::max(min_, max_);
  // Infinities and NaN fall back to min instead of reaching the arithmetic below.
  if (!std::isfinite(v)) v = min_;
  if (step_ > 0.0) v = min_ + std::round((v - min_) / step_) * step_;
  // Rounding to a step can overshoot: with 0 to 100 and step 40, 100 rounds to 120 and comes back
  // to 100. So max can be stored although it is no whole number of steps from min.
  v = std::clamp(v, min_, hi);
  if (step_ > 0.0) {
    // Drops the binary noise of min + k·step, so 0.1 + 14·0.1 is exactly 1.5.
    double p = std::pow(10.0, std::max(decimals_of(step_), decimals_of(min_)));
    // Clamped once more because rounding to decimals can push the value just past a bound.
    v = std::clamp(std::round(v * p) / p, min_, hi);
  }
  return v;
}

void Range::set_value(double v) {
  double s = snapped(v);
  // The snapped value is compared, not the given one, so a slider moving within one step raises
  // nothing.
  if (s == value_) return;
  value_ = s;
  _value_updated();
  value_changed.emit(value_);
}

void Range::set_value_no_signal(double v) {
  double s = snapped(v);
  if (s == value_) return;
  value_ = s;
  _value_updated();
}

void Range::set_min(double v) { set_range(v, max_, step_); }
void Range::set_max(double v) { set_range(min_, v, step_); }
void Range::set_step(double v) { set_range(min_, max_, v); }

void Range::set_range(double min, double max, double step) {
  // Also asks whether the value fits the unchanged range; only then is there nothing to do.
  if (min == min_ && max == max_ && std::max(0.0, step) == step_ && snapped(value_) == value_) return;
  min_ = min;
  max_ = max;
  step_ = std::max(0.0, step);
  // Must come before the value is snapped again, or the answer for the old range would be
  // returned.
  snapped_kept_ = false;
  value_ = snapped(value_);
  _value_updated();
}

double Range::get_ratio() const {
  double span = max_ - min_;
  // An empty or reversed range gives 0 rather than a division by zero.
  return span > 0.0 ? std::clamp((value_ - min_) / span, 0.0, 1.0) : 0.0;
}

// --- HSlider ---

HSlider::HSlider(StringName name) : Range(name), grabber_(Color::white()) {
  track_ = theme::flat_box(theme::TRACK, theme::TRACK, 0.0f, 3.0f, 0.0f);
  fill_ = theme::flat_box(theme::ACCENT, theme::ACCENT, 0.0f, 3.0f, 0.0f);
  set_focus_mode(FocusMode::Click);
}

Vec2 HSlider::_get_minimum_size() const { return Vec2(GRABBER_RADIUS * 6.0f, GRABBER_RADIUS * 2.0f + 4.0f); }

void HSlider::set_from_x(float x) {
  // The grabber's centre travels from one radius inside the left edge to one inside the right.
  // With a width of 218 the travel is 200, so x = 59 gives (59 - 9) / 200 = 0.25.
  float w = get_size().x - 2.0f * GRABBER_RADIUS;
  set_ratio(w > 0.0f ? std::clamp((x - GRABBER_RADIUS) / w, 0.0f, 1.0f) : 0.0f);
}

void HSlider::end_drag() {
  // Both the release and a cancel end up here; the check lets `drag_ended` fire once per drag.
  if (!dragging_) return;
  dragging_ = false;
  drag_ended.emit(get_value() != drag_start_value_);
}

void HSlider::_gui_input(InputEvent& e) {
  if (e.type == InputType::MouseButton && e.button == MouseButton::Left) {
    accept_event();
    if (e.pressed && !dragging_) {
      dragging_ = true;
      // Taken before the press moves the value, so a plain click that changes the value is
      // reported as a change.
      drag_start_value_ = get_value();
      drag_started.emit();
      set_from_x(e.position.x);
    } else if (!e.pressed) {
      end_drag();
    }
    return;
  }
  if ((e.type == InputType::MouseMotion || e.type == InputType::TouchDrag) && dragging_) {
    set_from_x(e.position.x);
    accept_event();
  }
}

void HSlider::_gui_cancel() { end_drag(); }

void HSlider::_draw(Canvas& canvas) {
  Vec2 s = get_size();
  float r = GRABBER_RADIUS;
  float cy = s.y / 2.0f;
  Rect2 track(r, cy - 3.0f, std::max(0.0f, s.x - 2 * r), 6.0f);
  canvas.draw_style_box(track, track_);
  float gx = r + track.size.x * static_cast<float>(get_ratio());
  // At ratio 0 the fill would have no width, so it is left out.
  if (gx > r) canvas.draw_style_box(Rect2(r, track.position.y, gx - r, track.size.y), fill_);
  canvas.draw_circle(Vec2(gx, cy), r + 1.0f, Color(0.0f, 0.0f, 0.0f, 0.25f), true, 1.0f, true);
  canvas.draw_circle(Vec2(gx, cy), r, is_hovered() || dragging_ ? grabber_ : grabber_.darkened(0.08f), true, 1.0f,
                     true);
}

// --- ProgressBar ---

ProgressBar::ProgressBar(StringName name) : Range(name) {
  bg_ = theme::flat_box(theme::TRACK, theme::TRACK, 0.0f, 4.0f, 0.0f);
  fill_ = theme::flat_box(theme::ACCENT, theme::ACCENT, 0.0f, 4.0f, 0.0f);
  set_mouse_filter(MouseFilter::Ignore);
  set_custom_minimum_size(Vec2(0.0f, 8.0f));
}

void ProgressBar::_draw(Canvas& canvas) {
  Vec2 s = get_size();
  canvas.draw_style_box(Rect2(Vec2(), s), bg_);
  float w = s.x * static_cast<float>(get_ratio());
  if (w <= 0.0f) return;
  StyleBox f = fill_;
  // Keeps the corners from exceeding half the fill: one 6 wide gets radius 3 instead of 4. This
  // works on a copy, so the stored style keeps its own radius.
  f.corner_radius = std::min(f.corner_radius, w / 2.0f);
  canvas.draw_style_box(Rect2(0.0f, 0.0f, w, s.y), f);
}

// --- SpinBox ---

SpinBox::SpinBox(StringName name) : Range(name) {
  auto edit = std::make_unique<LineEdit>("", "Field");
  edit_ = add(std::move(edit));
  edit_->set_select_all_on_focus(true);
  edit_->text_changed.connect(
      [this](const std::string& text) {
        std::string t = text;
        // The suffix goes before the spaces, so with suffix "%" the text "130 %" becomes "130 "
        // and then "130".
        if (!suffix_.empty() && t.size() >= suffix_.size() && t.ends_with(suffix_)) t.resize(t.size() - suffix_.size());
        while (!t.empty() && t.back() == ' ') t.pop_back();
        while (!t.empty() && t.front() == ' ') t.erase(0, 1);
        if (t.empty()) return;
        char* end = nullptr;
        double v = std::strtod(t.c_str(), &end);
        // The whole text has to be consumed, so "12a" is refused and does not count as 12.
        if (end != t.c_str() + t.size() || !std::isfinite(v)) return;  // not a number (yet): keep the value
        set_value(v);
      },
      this);
  // On Enter or loss of focus the stored value replaces the text, which also clears away input
  // that never read as a number.
  edit_->text_submitted.connect([this](const std::string&) { refresh_text(); }, this);
  edit_->focus_exited.connect([this] { refresh_text(); }, this);
  refresh_text();
}

std::string SpinBox::format_value(double v) const {
  // The step decides the decimals, so 2 with step 0.5 shows as "2.0"; without a step the value's
  // own decimals are used.
  int d = get_step() > 0.0 ? decimals_of(get_step()) : decimals_of(v);
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%.*f", d, v);
  return std::string(buf) + suffix_;
}

void SpinBox::set_suffix(std::string suffix) {
  suffix_ = std::move(suffix);
  refresh_text();
}

void SpinBox::refresh_text() { edit_->set_text(format_value(get_value())); }

void SpinBox::_value_updated() {
  // While the field is being typed in, it keeps what was typed.
  if (edit_ && !edit_->has_focus()) refresh_text();
}

Vec2 SpinBox::_get_minimum_size() const {
  Vec2 m = edit_->get_combined_minimum_size();
  return Vec2(std::max(m.x, 60.0f) + ARROWS_WIDTH, m.y);
}

void SpinBox::_layout_children() {
  Vec2 s = get_size();
  fit_child_in_rect(edit_, Rect2(0.0f, 0.0f, std::max(0.0f, s.x - ARROWS_WIDTH), s.y));
}

void SpinBox::_gui_input(InputEvent& e) {
  if (e.type != InputType::MouseButton || e.button != MouseButton::Left || !e.pressed) return;
  Vec2 s = get_size();
  if (e.position.x < s.x - ARROWS_WIDTH) return;
  accept_event();
  // The upper half steps up and the lower half down. The sum is snapped and clamped by
  // `set_value`, so at a bound nothing changes, nor does it with step 0.
  set_value(get_value() + (e.position.y < s.y / 2.0f ? get_step() : -get_step()));
}

void SpinBox::_draw(Canvas& canvas) {
  Vec2 s = get_size();
  Rect2 arrows(s.x - ARROWS_WIDTH, 0.0f, ARROWS_WIDTH, s.y);
  canvas.draw_style_box(arrows, theme::flat_box(theme::SURFACE, theme::BORDER, 1.0f, 4.0f, 0.0f));
  Vec2 c = arrows.get_center();
  Color col = is_hovered() ? theme::ACCENT : theme::TEXT_DIM;
  Vec2 up[3] = {c + Vec2(-5.0f, -3.0f), c + Vec2(5.0f, -3.0f), c + Vec2(0.0f, -9.0f)};
  Vec2 down[3] = {c + Vec2(-5.0f, 3.0f), c + Vec2(0.0f, 9.0f), c + Vec2(5.0f, 3.0f)};
  canvas.draw_colored_polygon(up, col);
  canvas.draw_colored_polygon(down, col);
}

}  // namespace engine
