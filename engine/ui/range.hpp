#pragma once
// Controls over a number range: the horizontal slider, the progress bar and
// the number input. Values are snapped to min + k·step and clamped to
// [min, max]; a step of 0 means no snapping.
#include <string>

#include "engine/render/canvas.hpp"
#include "engine/ui/control.hpp"

namespace engine {

class LineEdit;

class Range : public Control {
 public:
  explicit Range(StringName name = "Range");

  void set_min(double v);
  void set_max(double v);
  void set_step(double v);
  // min, max and step at once (the value is re-snapped, without raising `value_changed`).
  void set_range(double min, double max, double step);
  double get_min() const { return min_; }
  double get_max() const { return max_; }
  double get_step() const { return step_; }

  // Snaps and clamps; raises `value_changed` when the stored value changes.
  void set_value(double v);
  void set_value_no_signal(double v);
  double get_value() const { return value_; }
  // 0 at min, 1 at max.
  double get_ratio() const;
  void set_ratio(double r) { set_value(min_ + r * (max_ - min_)); }
  // What set_value would store for `v`.
  double snapped(double v) const;

  Signal<double> value_changed;

 protected:
  // After every change of the stored value (signalled or not).
  virtual void _value_updated() {}

 private:
  double snap(double v) const;

  double min_ = 0.0;
  double max_ = 100.0;
  double step_ = 1.0;
  double value_ = 0.0;
  // The last answer of `snapped` for this range: bars are handed the same
  // value and range every frame.
  mutable double snapped_in_ = 0.0;
  mutable double snapped_out_ = 0.0;
  mutable bool snapped_kept_ = false;
};

// A horizontal track with a round grabber. A press anywhere on it sets the
// value there and drags the grabber until the release.
class HSlider : public Range {
 public:
  explicit HSlider(StringName name = "HSlider");

  bool is_dragging() const { return dragging_; }
  // Nothing sets the track style or the grabber colour yet; drawing honours both (the slider's face).
  void set_track_style(const StyleBox& s) { track_ = s; }
  void set_fill_style(const StyleBox& s) { fill_ = s; }
  void set_grabber_color(Color c) { grabber_ = c; }

  Signal<> drag_started;
  // At the release (or when the drag is cut off): whether the value differs from the drag's start.
  Signal<bool> drag_ended;

  Vec2 _get_minimum_size() const override;
  void _gui_input(InputEvent& event) override;
  void _gui_cancel() override;
  void _draw(Canvas& canvas) override;

  static constexpr float GRABBER_RADIUS = 9.0f;

 private:
  void set_from_x(float x);
  void end_drag();
  StyleBox track_;
  StyleBox fill_;
  Color grabber_;
  bool dragging_ = false;
  double drag_start_value_ = 0.0;
};

// A flat bar filled from the left by the ratio; shows no text.
class ProgressBar : public Range {
 public:
  explicit ProgressBar(StringName name = "ProgressBar");
  void set_background_style(const StyleBox& s) { bg_ = s; }
  void set_fill_style(const StyleBox& s) { fill_ = s; }
  void _draw(Canvas& canvas) override;

 private:
  StyleBox bg_;
  StyleBox fill_;
};

// A number field with step arrows. What is typed is applied while typing:
// each edit that reads as a number sets the value (snapped and clamped, so
// 132 with step 10 from 0 gives 130); the field shows the stored value with
// its suffix again when editing ends (Enter, or the focus moving away).
class SpinBox : public Range {
 public:
  explicit SpinBox(StringName name = "SpinBox");

  // Shown right after the number ("%" gives "130%"); typed text may carry it or not.
  void set_suffix(std::string suffix);
  const std::string& get_suffix() const { return suffix_; }
  LineEdit* get_line_edit() const { return edit_; }
  // The field text for a value: the number with as many decimals as the step needs, then the suffix.
  std::string format_value(double v) const;

  Vec2 _get_minimum_size() const override;
  void _layout_children() override;
  bool _places_children() const override { return true; }
  void _gui_input(InputEvent& event) override;
  void _draw(Canvas& canvas) override;

  static constexpr float ARROWS_WIDTH = 22.0f;

 protected:
  void _value_updated() override;

 private:
  void refresh_text();
  LineEdit* edit_ = nullptr;
  std::string suffix_;
};

}  // namespace engine
