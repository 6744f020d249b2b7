/*
 * Measures children and gives each a rectangle, in rows, columns, grids, margins, panels and a
 * scrolled view. Each container works in two steps: _get_minimum_size combines the children's
 * minimum sizes, and _layout_children later splits the size actually granted and hands out
 * rectangles through fit_child_in_rect. The two must count the same margins and gaps, or children
 * would not fit the room that was asked for. Boxes and grids share distribute for spare room.
 * ScrollContainer instead asks for no height, places its content at a negative offset, and takes
 * over finger drags that begin on its children.
 */
#include "engine/ui/containers.hpp"

#include <cmath>
#include <numeric>

#include "engine/core/scene_tree.hpp"
#include "engine/ui/gui.hpp"
#include "engine/ui/theme.hpp"

namespace engine {

namespace {

// Splits `avail` among items of the given minimum sizes: items with a ratio
// above 0 share what the others leave in proportion to their ratios; an item
// whose share would fall below its minimum keeps its minimum instead, and the
// share is worked out again without it.
std::vector<float> distribute(const std::vector<float>& mins, const std::vector<float>& ratios, float avail) {
  // Starting from the minimums means that an item which never stretches, or stops stretching,
  // already has its result. With minimums 50 and 10, equal ratios and 80 available, the first
  // share of 40 is below 50, so that item keeps 50 and the other gets 30.
  std::vector<float> out = mins;
  std::vector<bool> stretching(mins.size());
  for (size_t i = 0; i < mins.size(); ++i) stretching[i] = ratios[i] > 0.0f;
  // Ends because each repeat takes one more item out of stretching, and with none left the ratio
  // total is 0.
  for (;;) {
    float rest = avail;
    float ratio_total = 0.0f;
    for (size_t i = 0; i < mins.size(); ++i) {
      if (stretching[i]) {
        ratio_total += ratios[i];
      } else {
        rest -= mins[i];
      }
    }
    // Also guards the division below. The minimums are returned as they are, so their sum may be
    // less or more than avail.
    if (ratio_total <= 0.0f) return out;
    bool refit = false;
    for (size_t i = 0; i < mins.size(); ++i) {
      if (stretching[i] && rest * ratios[i] / ratio_total < mins[i]) {
        stretching[i] = false;
        refit = true;
        // One item at a time, since its removal changes both the rest and the ratio total that the
        // other shares depend on.
        break;
      }
    }
    if (refit) continue;
    for (size_t i = 0; i < mins.size(); ++i)
      if (stretching[i]) out[i] = rest * ratios[i] / ratio_total;
    return out;
  }
}

float axis(Vec2 v, bool vertical) { return vertical ? v.y : v.x; }

}  // namespace

Container::Container(StringName name) : Control(name) { set_mouse_filter(MouseFilter::Pass); }

// --- boxes ---

BoxContainer::BoxContainer(bool vertical, StringName name) : Container(name), vertical_(vertical) {}

void BoxContainer::set_separation(float px) {
  separation_ = px;
  update_minimum_size();
}

void BoxContainer::set_alignment(BoxAlignment a) {
  alignment_ = a;
  // Alignment moves children but does not alter the minimum size, so a new layout is enough.
  queue_layout();
}

Vec2 BoxContainer::_get_minimum_size() const {
  float along = 0.0f, across = 0.0f;
  auto kids = layout_children();
  for (Control* c : kids) {
    Vec2 m = c->get_combined_minimum_size();
    along += axis(m, vertical_);
    across = std::max(across, axis(m, !vertical_));
  }
  // The test matters because size() is unsigned: with no children, size() - 1 would wrap to a huge
  // number.
  if (!kids.empty()) along += separation_ * static_cast<float>(kids.size() - 1);
  return vertical_ ? Vec2(across, along) : Vec2(along, across);
}

void BoxContainer::_layout_children() {
  auto kids = layout_children();
  if (kids.empty()) return;
  Vec2 size = get_size();
  std::vector<float> mins, ratios;
  bool any_expand = false;
  for (Control* c : kids) {
    mins.push_back(axis(c->get_combined_minimum_size(), vertical_));
    unsigned flags = vertical_ ? c->get_v_size_flags() : c->get_h_size_flags();
    bool expand = (flags & SIZE_EXPAND) != 0;
    any_expand = any_expand || expand;
    // distribute reads a ratio of 0 as "does not expand", so an expanding child is kept just above
    // it and still takes the room if it is the only one.
    ratios.push_back(expand ? std::max(c->get_stretch_ratio(), 0.0001f) : 0.0f);
  }
  float avail = axis(size, vertical_) - separation_ * static_cast<float>(kids.size() - 1);
  std::vector<float> sizes = distribute(mins, ratios, avail);
  float ofs = 0.0f;
  // With an expanding child the spare room is already handed out, so alignment has nothing to
  // shift.
  if (!any_expand) {
    float used = std::accumulate(sizes.begin(), sizes.end(), 0.0f);
    float extra = std::max(0.0f, avail - used);
    if (alignment_ == BoxAlignment::Center) ofs = std::floor(extra / 2.0f);
    if (alignment_ == BoxAlignment::End) ofs = extra;
  }
  float across = axis(size, !vertical_);
  for (size_t i = 0; i < kids.size(); ++i) {
    // Whole pixels, so neighbours share edges without gaps or overlaps.
    float from = std::floor(ofs);
    float to = std::floor(ofs + sizes[i]);
    Rect2 r = vertical_ ? Rect2(0.0f, from, across, to - from) : Rect2(from, 0.0f, to - from, across);
    fit_child_in_rect(kids[i], r);
    // ofs keeps its fraction, so rounding never adds up along the row. Three sizes of 33.5 without
    // separation give edges 0, 33, 67 and 100, hence widths 33, 34 and 33.
    ofs += sizes[i] + separation_;
  }
}

// --- grid ---

GridContainer::GridContainer(StringName name) : Container(name) {}

void GridContainer::set_columns(int columns) {
  // At least 1, because measuring and layout divide by the column count.
  columns_ = std::max(1, columns);
  update_minimum_size();
}

void GridContainer::set_h_separation(float px) {
  h_sep_ = px;
  update_minimum_size();
}

void GridContainer::set_v_separation(float px) {
  v_sep_ = px;
  update_minimum_size();
}

namespace {
struct GridMeasure {
  std::vector<float> col_min, row_min;
  std::vector<bool> col_expand, row_expand;
};
GridMeasure measure_grid(const std::vector<Control*>& kids, int columns) {
  GridMeasure g;
  // Columns without any child are not counted, so two children in a five-column grid pay for one
  // gap, not four.
  int cols = std::min<int>(columns, static_cast<int>(kids.size()));
  // Rounds up to include a part-filled last row: 7 children in 3 columns give (7 + 2) / 3 = 3
  // rows.
  int rows = kids.empty() ? 0 : (static_cast<int>(kids.size()) + columns - 1) / columns;
  g.col_min.assign(cols, 0.0f);
  g.col_expand.assign(cols, false);
  g.row_min.assign(rows, 0.0f);
  g.row_expand.assign(rows, false);
  for (size_t i = 0; i < kids.size(); ++i) {
    int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
    Vec2 m = kids[i]->get_combined_minimum_size();
    g.col_min[col] = std::max(g.col_min[col], m.x);
    g.row_min[row] = std::max(g.row_min[row], m.y);
    // One expanding child makes its whole column stretch, as the cells of a column share one
    // width.
    if (kids[i]->get_h_size_flags() & SIZE_EXPAND) g.col_expand[col] = true;
    if (kids[i]->get_v_size_flags() & SIZE_EXPAND) g.row_expand[row] = true;
  }
  return g;
}
float sum_with_gaps(const std::vector<float>& v, float gap) {
  if (v.empty()) return 0.0f;
  return std::accumulate(v.begin(), v.end(), 0.0f) + gap * static_cast<float>(v.size() - 1);
}
std::vector<float> positions(const std::vector<float>& sizes, float gap) {
  std::vector<float> out;
  float ofs = 0.0f;
  for (float s : sizes) {
    out.push_back(ofs);
    ofs += s + gap;
  }
  return out;
}
}  // namespace

Vec2 GridContainer::_get_minimum_size() const {
  GridMeasure g = measure_grid(layout_children(), columns_);
  return {sum_with_gaps(g.col_min, h_sep_), sum_with_gaps(g.row_min, v_sep_)};
}

void GridContainer::_layout_children() {
  auto kids = layout_children();
  if (kids.empty()) return;
  GridMeasure g = measure_grid(kids, columns_);
  auto share = [](const std::vector<float>& mins, const std::vector<bool>& expand, float avail) {
    std::vector<float> ratios;
    // Expanding columns and rows share equally; a child's stretch ratio plays no part in a grid.
    for (bool e : expand) ratios.push_back(e ? 1.0f : 0.0f);
    return distribute(mins, ratios, avail);
  };
  Vec2 size = get_size();
  std::vector<float> widths =
      share(g.col_min, g.col_expand, size.x - h_sep_ * static_cast<float>(g.col_min.size() - 1));
  std::vector<float> heights =
      share(g.row_min, g.row_expand, size.y - v_sep_ * static_cast<float>(g.row_min.size() - 1));
  std::vector<float> xs = positions(widths, h_sep_), ys = positions(heights, v_sep_);
  for (size_t i = 0; i < kids.size(); ++i) {
    int col = static_cast<int>(i) % columns_, row = static_cast<int>(i) / columns_;
    float x0 = std::floor(xs[col]), y0 = std::floor(ys[row]);
    // The far edge is floored from the exact position, not from the rounded start. Two 30.5 px
    // columns with a gap of 4 cover 0 to 30 and 34 to 65.
    Rect2 r(x0, y0, std::floor(xs[col] + widths[col]) - x0, std::floor(ys[row] + heights[row]) - y0);
    fit_child_in_rect(kids[i], r);
  }
}

// --- margins, centring, panels ---

namespace {
// Takes the largest width and height rather than a sum, because these containers lay their
// children over one another in the same area.
Vec2 max_child_min(const std::vector<Control*>& kids) {
  Vec2 m;
  for (Control* c : kids) {
    Vec2 cm = c->get_combined_minimum_size();
    m = Vec2(std::max(m.x, cm.x), std::max(m.y, cm.y));
  }
  return m;
}
void fill_children(Control* self, const std::vector<Control*>& kids, Rect2 inner) {
  // Margins wider than the container would give a negative size: 15 px with 10 on each side is -5,
  // which becomes 0.
  inner.size = Vec2(std::max(inner.size.x, 0.0f), std::max(inner.size.y, 0.0f));
  for (Control* c : kids) self->fit_child_in_rect(c, inner);
}
}  // namespace

MarginContainer::MarginContainer(StringName name) : Container(name) {}

void MarginContainer::set_margin(Side side, float px) {
  margin_[side] = px;
  update_minimum_size();
}

void MarginContainer::set_margins(float left, float top, float right, float bottom) {
  margin_[SIDE_LEFT] = left;
  margin_[SIDE_TOP] = top;
  margin_[SIDE_RIGHT] = right;
  margin_[SIDE_BOTTOM] = bottom;
  update_minimum_size();
}

Vec2 MarginContainer::_get_minimum_size() const {
  return max_child_min(layout_children()) +
         Vec2(margin_[SIDE_LEFT] + margin_[SIDE_RIGHT], margin_[SIDE_TOP] + margin_[SIDE_BOTTOM]);
}

void MarginContainer::_layout_children() {
  Vec2 s = get_size();
  fill_children(this, layout_children(),
                Rect2(margin_[SIDE_LEFT], margin_[SIDE_TOP], s.x - margin_[SIDE_LEFT] - margin_[SIDE_RIGHT],
                      s.y - margin_[SIDE_TOP] - margin_[SIDE_BOTTOM]));
}

CenterContainer::CenterContainer(StringName name) : Container(name) {}

Vec2 CenterContainer::_get_minimum_size() const { return max_child_min(layout_children()); }

void CenterContainer::_layout_children() {
  Vec2 s = get_size();
  for (Control* c : layout_children()) {
    Vec2 m = c->get_combined_minimum_size();
    // A child larger than the container gets a negative offset and sticks out on both sides: 121
    // in 100 starts at -11.
    Vec2 p(std::floor((s.x - m.x) / 2.0f), std::floor((s.y - m.y) / 2.0f));
    fit_child_in_rect(c, Rect2(p, m));
  }
}

PanelContainer::PanelContainer(StringName name) : Container(name), style_(theme::panel_style()) {
  set_mouse_filter(MouseFilter::Stop);
}

void PanelContainer::set_style(const StyleBox& style) {
  style_ = style;
  update_minimum_size();
}

Vec2 PanelContainer::_get_minimum_size() const {
  float m = style_.content_margin * 2.0f;
  return max_child_min(layout_children()) + Vec2(m, m);
}

void PanelContainer::_layout_children() {
  Vec2 s = get_size();
  float m = style_.content_margin;
  fill_children(this, layout_children(), Rect2(m, m, s.x - 2 * m, s.y - 2 * m));
}

void PanelContainer::_draw(Canvas& canvas) { canvas.draw_style_box(Rect2(Vec2(), get_size()), style_); }

Panel::Panel(StringName name) : Control(name), style_(theme::panel_style()) {}

void Panel::_draw(Canvas& canvas) { canvas.draw_style_box(Rect2(Vec2(), get_size()), style_); }

Spacer::Spacer(StringName name) : Control(name) {
  set_mouse_filter(MouseFilter::Ignore);
  set_h_size_flags(SIZE_EXPAND_FILL);
  set_v_size_flags(SIZE_EXPAND_FILL);
}

// --- scrolling ---

void draw_scroll_indicator(Canvas& canvas, Vec2 s, float scroll, float max) {
  // Nothing to scroll means no bar, and the division by max below relies on this test.
  if (max <= 0.0f) return;
  // The bar is to the view as the view is to the content. A 200 px view with 300 to scroll gives
  // 200 * 200 / 500 = 80, and at scroll 150 the bar starts at 60. The floor of 24 keeps it visible
  // for very long content.
  float bar_h = std::max(24.0f, s.y * s.y / (s.y + max));
  float y = (s.y - bar_h) * (scroll / max);
  canvas.draw_style_box(Rect2(s.x - 8.0f, y + 2.0f, 5.0f, bar_h - 4.0f),
                        theme::flat_box(theme::SCROLL_BAR, theme::SCROLL_BAR, 0.0f, 3.0f, 0.0f));
}

// The thin bar at the right edge that shows where the view stands; drawn above the content.
class ScrollContainer::Indicator : public Control {
 public:
  explicit Indicator(ScrollContainer* owner) : Control("ScrollIndicator"), owner_(owner) {
    set_mouse_filter(MouseFilter::Ignore);
  }
  void _draw(Canvas& canvas) override {
    draw_scroll_indicator(canvas, owner_->get_size(), owner_->get_v_scroll(), owner_->get_v_scroll_max());
  }

 private:
  ScrollContainer* owner_;
};

ScrollContainer::ScrollContainer(StringName name) : Container(name) {
  set_mouse_filter(MouseFilter::Stop);
  set_clip_contents(true);
  auto ind = std::make_unique<Indicator>(this);
  ind->set_top_level(false);
  indicator_ = add(std::move(ind));
  // The indicator must stay the last child so it draws above the content.
  tree_entered.connect([this] { keep_indicator_last(); }, this);
  // node_added reports nodes from the whole tree, so the handler filters for direct children. It
  // skips the indicator itself, whose own arrival needs no reordering.
  tree_entered.connect(
      [this] {
        get_tree()->node_added.connect(
            [this](Node* n) {
              if (n->get_parent() == this && n != indicator_) keep_indicator_last();
            },
            this);
      },
      this);
  // Undoes the connection made on entering; otherwise each return to the tree would add another
  // handler.
  tree_exiting.connect([this] { get_tree()->node_added.disconnect_receiver(this); }, this);
}

void ScrollContainer::keep_indicator_last() {
  if (indicator_ && indicator_->get_index() != get_child_count() - 1) move_child(indicator_, -1);
}

// Returns the first laid-out child other than the indicator, or null when there is none. Further
// children are not placed by this container.
Control* ScrollContainer::get_content() const {
  for (Control* c : layout_children())
    if (c != indicator_) return c;
  return nullptr;
}

// The width is the content's, since there is no sideways scrolling. The height is 0, so a parent
// may make the area shorter than its content, and the difference becomes the scroll range.
Vec2 ScrollContainer::_get_minimum_size() const {
  Control* content = get_content();
  return content ? Vec2(content->get_combined_minimum_size().x, 0.0f) : Vec2();
}

float ScrollContainer::get_v_scroll_max() const {
  Control* content = get_content();
  if (!content) return 0.0f;
  return std::max(0.0f, content->get_combined_minimum_size().y - get_size().y);
}

void ScrollContainer::set_v_scroll(float px) {
  float v = std::clamp(px, 0.0f, get_v_scroll_max());
  // Compared after clamping, so pushing further at either end queues no layout and raises no
  // signal.
  if (v == scroll_) return;
  scroll_ = v;
  queue_layout();
  scrolled.emit();
}

void ScrollContainer::_layout_children() {
  Vec2 s = get_size();
  // The range may have shrunk since the last layout, through a taller area or shorter content.
  // Writing scroll_ directly avoids queueing another layout from within this one, and raises no
  // scrolled signal.
  scroll_ = std::clamp(scroll_, 0.0f, get_v_scroll_max());
  if (Control* content = get_content()) {
    float h = std::max(s.y, content->get_combined_minimum_size().y);
    // Only the placement is rounded; scroll_ keeps its fraction, so slow drags still add up.
    fit_child_in_rect(content, Rect2(0.0f, -std::round(scroll_), s.x, h));
  }
  fit_child_in_rect(indicator_, Rect2(Vec2(), s));
}

void ScrollContainer::_gui_input(InputEvent& e) {
  if (e.type == InputType::MouseButton && e.pressed &&
      (e.button == MouseButton::WheelUp || e.button == MouseButton::WheelDown)) {
    float before = scroll_;
    set_v_scroll(scroll_ + (e.button == MouseButton::WheelDown ? wheel_step_ : -wheel_step_));
    if (scroll_ != before) accept_event();
    return;
  }
  // A finger pressed on the area itself (not on a child) scrolls it directly.
  if (e.type == InputType::MouseButton && e.button == MouseButton::Left) {
    // A press that lands here has no child to compete with, so dragging starts at once without the
    // threshold.
    if (e.pressed && e.from_touch) {
      touch_tracking_ = true;
      touch_dragging_ = true;
      touch_last_ = e.position;
    } else if (!e.pressed) {
      touch_tracking_ = touch_dragging_ = false;
    }
    return;
  }
  // The content follows the finger: moving up from 300 to 280 adds 20 to the scroll.
  if ((e.type == InputType::MouseMotion || e.type == InputType::TouchDrag) && touch_dragging_) {
    // Positions are local and the area does not move while scrolling, so deltas are exact.
    set_v_scroll(scroll_ - (e.position.y - touch_last_.y));
    // Updated even when the scroll was clamped, so a finger that turns back at the end moves the
    // content immediately.
    touch_last_ = e.position;
    accept_event();
  }
}

// Watches pointer events without consuming them until a finger has moved far enough vertically.
// Returning true claims the drag, after which the touch_dragging_ branch of _gui_input does the
// scrolling. Presses return false, so a tap still reaches the child below.
bool ScrollContainer::_gui_intercept(const InputEvent& e) {
  if (e.type == InputType::MouseButton && e.button == MouseButton::Left) {
    // Only a finger's press arms tracking; a mouse press or any left release disarms it.
    touch_tracking_ = e.pressed && e.from_touch;
    touch_dragging_ = false;
    touch_start_ = touch_last_ = e.position;
    return false;
  }
  if (!touch_tracking_ || touch_dragging_) return false;
  if (e.type != InputType::MouseMotion && e.type != InputType::TouchDrag) return false;
  float threshold = is_inside_tree() ? Gui::of(*get_tree()).drag_threshold : 8.0f;
  if (std::abs(e.position.y - touch_start_.y) < threshold) return false;
  touch_dragging_ = true;
  // Counts from where the finger went down, so the distance spent reaching the threshold is
  // scrolled too instead of being lost.
  touch_last_ = touch_start_;
  return true;
}

// Drops the drag but leaves the scroll position where it is.
void ScrollContainer::_gui_cancel() { touch_tracking_ = touch_dragging_ = false; }

}  // namespace engine
