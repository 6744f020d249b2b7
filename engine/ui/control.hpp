#pragma once
// The base of every interface control: a rectangle placed by anchors and
// offsets inside its parent control (or the viewport for a control under a
// layer or the root; a control under a 2D node has no parent rectangle and
// moves with that node), with a minimum size, a pivot, scale and rotation for
// effects, a mouse filter and a focus mode.
//
// Layout is lazy: changes mark the control tree they belong to (the outermost
// control above them) dirty and every geometry getter brings the dirty
// control trees up to date first, so code may read sizes right after building
// controls. Containers place their children during that pass. A change of
// the view size, or a tree read for the first time, lays out every control.
//
// Input reaches a control through `_gui_input` (and the `gui_input` signal
// before it) with the pointer position in the control's own coordinates. The
// router (engine/ui/gui.hpp) picks the topmost control under the pointer by
// the same order the drawing uses.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/node2d.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"

namespace engine {

class Gui;
class SceneTree;

enum class MouseFilter {
  Stop,    // takes pointer events; they go no further
  Pass,    // takes them; unaccepted ones bubble up to the parent control
  Ignore,  // never a target: the pointer sees through it
};

enum class FocusMode { None, Click };

// Size flags for containers: how a child uses the room along each axis.
enum SizeFlags : unsigned {
  SIZE_SHRINK_BEGIN = 0,
  SIZE_FILL = 1,
  SIZE_EXPAND = 2,
  SIZE_EXPAND_FILL = 3,
  SIZE_SHRINK_CENTER = 4,
  SIZE_SHRINK_END = 8,
};

// Where a control grows when its minimum size exceeds its anchored rectangle.
enum class GrowDirection { Begin, End, Both };

enum class LayoutPreset {
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
  Center,
  CenterTop,
  CenterBottom,
  FullRect,
};

enum Side : int { SIDE_LEFT = 0, SIDE_TOP = 1, SIDE_RIGHT = 2, SIDE_BOTTOM = 3 };

class Control : public CanvasItem {
 public:
  explicit Control(StringName name = "Control");
  ~Control() override;

  Control* as_control() override { return this; }
  const Control* as_control() const override { return this; }

  // --- placement ---
  // Anchors are fractions of the parent rectangle; offsets are pixels added to them.
  void set_anchor(Side side, float anchor, bool keep_offset = false);
  float get_anchor(Side side) const { return anchor_[side]; }
  void set_offset(Side side, float offset);
  float get_offset(Side side) const { return offset_[side]; }
  // Anchors of a preset, offsets chosen to keep the current rectangle.
  void set_anchors_preset(LayoutPreset preset);
  // Anchors and offsets of a preset for the current size (FullRect: offsets 0, plus `margin` inside).
  void set_anchors_and_offsets_preset(LayoutPreset preset, float margin = 0.0f);
  void set_grow_direction(GrowDirection horizontal, GrowDirection vertical);

  // Position and size in the parent's coordinates (before scale and rotation).
  Vec2 get_position() const;
  Vec2 get_size() const;
  Rect2 get_rect() const { return Rect2(get_position(), get_size()); }
  void set_position(Vec2 position);
  void set_size(Vec2 size);
  void set_rect(Rect2 rect) {
    set_position(rect.position);
    set_size(rect.size);
  }
  // The size the control never goes below; custom adds to what the content needs (max of both).
  void set_custom_minimum_size(Vec2 size);
  Vec2 get_custom_minimum_size() const { return custom_min_size_; }
  Vec2 get_combined_minimum_size() const;

  // --- effects (do not change layout) ---
  void set_pivot_offset(Vec2 pivot) { pivot_ = pivot; }
  Vec2 get_pivot_offset() const { return pivot_; }
  void set_scale(Vec2 scale) { scale_ = scale; }
  Vec2 get_scale() const { return scale_; }
  void set_rotation(double radians) { rotation_ = radians; }
  double get_rotation() const { return rotation_; }
  Transform2D get_local_transform() const override;

  // --- container hints ---
  void set_h_size_flags(unsigned flags);
  void set_v_size_flags(unsigned flags);
  unsigned get_h_size_flags() const { return h_flags_; }
  unsigned get_v_size_flags() const { return v_flags_; }
  void set_stretch_ratio(float ratio);
  float get_stretch_ratio() const { return stretch_ratio_; }

  // --- drawing ---
  // Clips this control's drawing and its descendants' (drawing and hit tests) to its rectangle.
  void set_clip_contents(bool clip) { clip_contents_ = clip; }
  bool is_clipping_contents() const { return clip_contents_; }
  std::optional<Rect2> get_clip_rect() const override;

  // --- geometry for hover and hit tests ---
  // The axis-aligned bounds of the rectangle in canvas coordinates (the 2D
  // world, or the layer for controls under a layer).
  Rect2 get_global_rect() const;
  Vec2 get_global_position() const { return get_global_rect().position; }
  // Local coordinates to the screen (the view's logical pixels, where pointer
  // events are) and back: adds the layer's transform, or the current camera's
  // for controls in the world.
  Transform2D get_screen_transform() const;
  Vec2 screen_to_local(Vec2 screen_point) const;
  // Whether a screen point lies inside this control's rectangle (exact under rotation).
  bool has_screen_point(Vec2 screen_point) const;
  // The control that lays this one out or anchors it: the parent when it is a Control.
  Control* get_parent_control() const;

  // --- input ---
  void set_mouse_filter(MouseFilter f) { mouse_filter_ = f; }
  MouseFilter get_mouse_filter() const { return mouse_filter_; }
  void set_focus_mode(FocusMode m);
  FocusMode get_focus_mode() const { return focus_mode_; }
  void release_focus();
  bool has_focus() const;
  // Whether the pointer is over this control now (or over a passing child).
  bool is_hovered() const;
  // Marks the event being handled as consumed.
  void accept_event();

  // Raised with every event this control receives, before `_gui_input` (local position).
  Signal<const InputEvent&> gui_input;
  Signal<> mouse_entered;
  Signal<> mouse_exited;
  Signal<> focus_entered;
  Signal<> focus_exited;
  Signal<> resized;
  Signal<> minimum_size_changed;

  // --- drag and drop ---
  // Called when a press on this control moves past the drag threshold: a
  // non-nil value starts a drag with it as the payload. `position` is local.
  virtual Value _get_drag_data(Vec2 /*position*/) { return Value(); }
  virtual bool _can_drop_data(Vec2 /*position*/, const Value& /*data*/) const { return false; }
  virtual void _drop_data(Vec2 /*position*/, const Value& /*data*/) {}
  // From `_get_drag_data`: the floating picture that follows the pointer. Its
  // position is its offset from the pointer; it never takes the mouse.
  void set_drag_preview(std::unique_ptr<Control> preview);

  // --- overridables ---
  virtual void _gui_input(InputEvent& /*event*/) {}
  // The press this control was following ended without a release here (a
  // drag began, a scroll area took over, the control was hidden or removed).
  virtual void _gui_cancel() {}
  // Asked of the ancestors of the control under a held pointer, outermost
  // first, on each motion: true takes the pointer over (the child is cancelled).
  virtual bool _gui_intercept(const InputEvent& /*event*/) { return false; }
  // What the content needs; containers and text controls override it.
  virtual Vec2 _get_minimum_size() const { return {}; }
  // Containers place their children here, after this control's own rectangle is set.
  virtual void _layout_children() {}
  // True for containers: their children ignore anchors and are placed by `_layout_children`.
  virtual bool _places_children() const { return false; }
  virtual void _hover_changed() {}
  virtual void _focus_changed() {}

  // Tells the layout that this control's content size may have changed.
  void update_minimum_size();
  // Marks this control's control tree for an update before the next geometry read.
  void queue_layout();
  // Brings the layout of the tree this control is in (or of its own control tree) up to date.
  void ensure_layout() const;
  // Brings the layout of every control in `tree` up to date.
  static void update_layout(const SceneTree* tree);

  // Places a child at `rect` (in this control's coordinates) by its size flags;
  // used by containers.
  void fit_child_in_rect(Control* child, Rect2 rect);

  // Internal: lays out one control that has no parent control, and its subtree.
  static void _layout_root(Control* c);
  // Internal: the router's hook for hover and focus state.
  void _set_hovered(bool h);
  void _set_focused(bool f);

 protected:
  void _visibility_changed() override;

  // Child controls that take part in layout: visible and not top-level.
  std::vector<Control*> layout_children() const;

 private:
  friend class Gui;
  static void run_layout(const SceneTree* tree, const Control* self);
  [[gnu::noinline]] static void run_layout_passes(const SceneTree* tree, const Control* self);
  static bool layout_dirty_roots(const SceneTree* tree);
  Control* layout_root();
  // Whether a change of this control's own rectangle leaves every other control where it is.
  bool lays_out_alone() const;
  // queue_layout for a move or resize: only this control's subtree when it lays out alone.
  void queue_own_layout();
  void apply_anchors(Vec2 parent_size);
  void set_rect_raw(Vec2 pos, Vec2 size);
  void layout_pass();
  Vec2 parent_size_for_anchors() const;
  void offsets_from_rect(Vec2 pos, Vec2 size);

  float anchor_[4] = {0, 0, 0, 0};
  float offset_[4] = {0, 0, 0, 0};
  GrowDirection grow_h_ = GrowDirection::End;
  GrowDirection grow_v_ = GrowDirection::End;
  Vec2 pos_;
  Vec2 size_;
  Vec2 custom_min_size_;
  Vec2 pivot_;
  Vec2 scale_{1.0f, 1.0f};
  double rotation_ = 0.0;
  unsigned h_flags_ = SIZE_FILL;
  unsigned v_flags_ = SIZE_FILL;
  float stretch_ratio_ = 1.0f;
  bool clip_contents_ = false;
  MouseFilter mouse_filter_ = MouseFilter::Stop;
  FocusMode focus_mode_ = FocusMode::None;
  bool hovered_ = false;
  bool focused_ = false;
  bool root_dirty_ = false;  // on the outermost control of a tree: listed for the next layout
  bool lays_out_alone_ = false;  // listed for its own subtree only (root_dirty_ set too)
  mutable Vec2 min_cache_;
  mutable bool min_cache_valid_ = false;  // only used while in a tree
};

// The rectangle top-level controls lay out in: the view's logical size.
Vec2 ui_viewport_size();

}  // namespace engine
