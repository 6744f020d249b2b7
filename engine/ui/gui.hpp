#pragma once
// The input router of a tree's interface controls. It is installed as the
// tree's GUI hook the first time a control enters the tree, and decides who
// gets each event:
//  - pointer presses, wheel steps and free motion go to the topmost visible
//    control under the pointer (layer, then draw order, then tree order; the
//    same order the drawing uses) whose mouse filter is not Ignore; an event
//    not accepted there bubbles to the parent while the filter is Pass, and a
//    Stop control consumes it. Wheel steps bubble past Stop controls (a button
//    inside a scroll area still scrolls it) and are consumed if any of them stopped.
//  - after a press, motion and the release follow the pressed control until
//    every button is up; its ancestors may take the pointer over (scroll areas
//    under a finger), and a move past the drag threshold may start a drag.
//  - keys and text go to the focused control and bubble to its parents.
//  - the later clicks of a double click whose first click fell before the
//    current scene appeared reach nobody, press and release: the new screen
//    acts only on clicks that began on it.
// An event nobody consumed goes on to the tree's unhandled-input handlers.
#include <memory>
#include <vector>

#include "engine/core/canvas_layer.hpp"
#include "engine/core/input_event.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "engine/ui/control.hpp"

namespace engine {

class SceneTree;

class Gui {
 public:
  // The router of `tree`, created and installed on first use.
  static Gui& of(SceneTree& tree);
  // The router of `tree` if it has one (null tree: none).
  static Gui* find(const SceneTree* tree);

  explicit Gui(SceneTree& tree);
  Gui(const Gui&) = delete;
  Gui& operator=(const Gui&) = delete;

  // Routes one event; true when a control consumed it.
  bool input(InputEvent& event);

  // --- state ---
  Control* get_focus_owner() const { return focus_.get(); }
  void set_focus(Control* control);
  void release_focus();
  // The topmost control under the pointer at the last pointer event.
  Control* get_hovered() const;
  // The control that follows a held pointer button, if any.
  Control* get_mouse_focus() const { return mouse_focus_.get(); }
  Vec2 get_pointer_position() const { return pointer_; }
  // The topmost control at a screen point that takes the mouse.
  Control* control_at(Vec2 screen_point) const;

  // --- drag and drop ---
  bool is_dragging() const { return dragging_; }
  const Value& get_drag_data() const { return drag_data_; }
  Control* get_drag_preview() const { return preview_.get(); }
  // After every drag: whether a target took the drop.
  Signal<bool> drag_ended;
  // Pixels the pointer must move, pressed, before a drag (or a scroll by finger) begins.
  float drag_threshold = 8.0f;

  // A screen-space layer above everything (drop-down lists, drag previews).
  CanvasLayer* overlay_layer();
  static constexpr int OVERLAY_LAYER = 1000;

  // --- used by controls ---
  void accept_current_event();
  void _control_exiting(Control* control);
  void _control_hidden(Control* control);
  void _set_drag_preview(std::unique_ptr<Control> preview);

 private:
  bool pointer_button(InputEvent& e);
  bool pointer_motion(InputEvent& e);
  bool key_event(InputEvent& e);
  bool dispatch(Control* target, InputEvent& e, bool through_stop);
  void update_hover(Vec2 pos);
  void clear_hover();
  void drop_mouse_focus(bool cancel);
  bool try_start_drag();
  void finish_drag(Vec2 pos);
  void end_drag(bool dropped);
  void ensure_layout();
  bool intercept(const InputEvent& e);

  SceneTree& tree_;
  Weak<Control> focus_;
  Weak<Control> mouse_focus_;
  std::vector<Weak<Control>> hovered_;  // innermost first
  Vec2 pointer_;
  unsigned buttons_held_ = 0;
  Vec2 press_pos_;
  bool left_press_ = false;
  bool drag_attempted_ = false;
  bool dragging_ = false;
  Value drag_data_;
  Weak<Control> preview_;
  Vec2 preview_offset_;
  std::unique_ptr<Control> pending_preview_;
  Weak<CanvasLayer> overlay_;
  InputEvent* current_event_ = nullptr;
  // The scene that was current at the first press of the running click run.
  std::uint64_t click_run_scene_ = 0;
  unsigned swallowed_buttons_ = 0;  // presses held back, whose releases go too
};

}  // namespace engine
