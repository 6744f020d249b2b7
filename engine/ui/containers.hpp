#pragma once
// Containers place their visible children (top-level ones aside) during the
// layout pass; a child's size flags and stretch ratio say how it uses the room.
#include "engine/render/canvas.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/theme.hpp"

namespace engine {

class Container : public Control {
 public:
  explicit Container(StringName name = "Container");
  bool _places_children() const override { return true; }
};

enum class BoxAlignment { Begin, Center, End };

// A row (HBox) or column (VBox). Children get their minimum size along the
// axis; room left over goes to children with SIZE_EXPAND in proportion to
// their stretch ratios (a child never below its minimum).
class BoxContainer : public Container {
 public:
  BoxContainer(bool vertical, StringName name);
  void set_separation(float px);
  float get_separation() const { return separation_; }
  // Where the children sit when none expands.
  void set_alignment(BoxAlignment a);
  bool is_vertical() const { return vertical_; }

  Vec2 _get_minimum_size() const override;
  void _layout_children() override;

 private:
  bool vertical_;
  float separation_ = 4.0f;
  BoxAlignment alignment_ = BoxAlignment::Begin;
};

class HBoxContainer : public BoxContainer {
 public:
  explicit HBoxContainer(StringName name = "HBoxContainer") : BoxContainer(false, name) {}
};

class VBoxContainer : public BoxContainer {
 public:
  explicit VBoxContainer(StringName name = "VBoxContainer") : BoxContainer(true, name) {}
};

// Children in rows of `columns`; a column is as wide as its widest child, a
// row as high as its highest; columns (rows) holding an expanding child share the rest.
class GridContainer : public Container {
 public:
  explicit GridContainer(StringName name = "GridContainer");
  void set_columns(int columns);
  int get_columns() const { return columns_; }
  void set_h_separation(float px);
  void set_v_separation(float px);

  Vec2 _get_minimum_size() const override;
  void _layout_children() override;

 private:
  int columns_ = 1;
  float h_sep_ = 4.0f;
  float v_sep_ = 4.0f;
};

class MarginContainer : public Container {
 public:
  explicit MarginContainer(StringName name = "MarginContainer");
  // Nothing sets it yet; layout honours it (the container's face).
  void set_margin(Side side, float px);
  void set_margins(float left, float top, float right, float bottom);
  void set_margin_all(float px) { set_margins(px, px, px, px); }
  float get_margin(Side side) const { return margin_[side]; }

  Vec2 _get_minimum_size() const override;
  void _layout_children() override;

 private:
  float margin_[4] = {0, 0, 0, 0};
};

// Children at their minimum size, centred.
class CenterContainer : public Container {
 public:
  explicit CenterContainer(StringName name = "CenterContainer");
  Vec2 _get_minimum_size() const override;
  void _layout_children() override;
};

// A style box behind children placed inside its content margin.
class PanelContainer : public Container {
 public:
  explicit PanelContainer(StringName name = "PanelContainer");
  void set_style(const StyleBox& style);
  const StyleBox& get_style() const { return style_; }

  Vec2 _get_minimum_size() const override;
  void _layout_children() override;
  void _draw(Canvas& canvas) override;

 private:
  StyleBox style_;
};

// A style box and nothing else; takes the mouse, so it also shields what lies behind.
class Panel : public Control {
 public:
  explicit Panel(StringName name = "Panel");
  void set_style(const StyleBox& style) { style_ = style; }
  const StyleBox& get_style() const { return style_; }
  void _draw(Canvas& canvas) override;

 private:
  StyleBox style_;
};

// Takes the free room of a box (expand-fill both ways) and lets the mouse through.
class Spacer : public Control {
 public:
  explicit Spacer(StringName name = "Spacer");
};

// A vertical scroll area over its first child (the content), which gets the
// area's width and at least its height. Scrolled by the mouse wheel (a step
// that would not move passes on to the parents) and, under a finger, by
// dragging anywhere over the content once the drag passes the threshold.
class ScrollContainer : public Container {
 public:
  explicit ScrollContainer(StringName name = "ScrollContainer");

  float get_v_scroll() const { return scroll_; }
  void set_v_scroll(float px);
  float get_v_scroll_max() const;
  // Nothing sets it yet; wheel scrolling honours it.
  void set_wheel_step(float px) { wheel_step_ = px; }
  float get_wheel_step() const { return wheel_step_; }
  // The scrolled child.
  Control* get_content() const;

  Signal<> scrolled;

  Vec2 _get_minimum_size() const override;
  void _layout_children() override;
  void _gui_input(InputEvent& event) override;
  bool _gui_intercept(const InputEvent& event) override;
  void _gui_cancel() override;

 private:
  class Indicator;
  void keep_indicator_last();
  float scroll_ = 0.0f;
  float wheel_step_ = theme::WHEEL_STEP;
  bool touch_tracking_ = false;
  bool touch_dragging_ = false;
  Vec2 touch_start_;
  Vec2 touch_last_;
  Control* indicator_ = nullptr;
};

// The thin bar along the right edge of a scrolled view of `size` that shows where it stands.
void draw_scroll_indicator(Canvas& canvas, Vec2 size, float scroll, float scroll_max);

}  // namespace engine
