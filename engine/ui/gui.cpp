/*
 * Routes a scene tree's input events to its controls and keeps the hover, focus, press and drag
 * state between them. Events enter through the hook set in Gui::of, and input() settles the layout
 * before choosing the pointer or the key path. A press finds its control with HitWalk and stores
 * it in mouse_focus_, which then receives motion and releases wherever the pointer goes, until the
 * buttons are up, an ancestor intercepts or a drag starts. Handlers run in the middle of this work
 * and may remove controls, so controls kept between events are held as weak references.
 */
#include "engine/ui/gui.hpp"

#include <algorithm>
#include <unordered_map>

#include "engine/core/scene_tree.hpp"
#include "engine/render/camera2d.hpp"

namespace engine {

namespace {

// The map does not own the routers; the lambda in the tree's gui_input_hook does. An entry can
// outlive its router, and find() erases it on meeting it, so a new tree at the same address does
// not get a stale one.
std::unordered_map<const SceneTree*, std::weak_ptr<Gui>>& registry() {
  static std::unordered_map<const SceneTree*, std::weak_ptr<Gui>> map;
  return map;
}

unsigned button_bit(MouseButton b) { return 1u << static_cast<int>(b); }
bool is_wheel(MouseButton b) { return b == MouseButton::WheelUp || b == MouseButton::WheelDown; }

// The walk that finds the topmost control under a point. It follows the draw
// traversal's rules (transforms, z, layers, visibility, clips), so what is
// hit is what is drawn on top there; it keeps only the best hit, in one pass.
struct HitWalk {
  Vec2 point;
  const Node* skip;
  Control* best = nullptr;
  int best_layer = 0, best_z = 0;

  struct Space {
    Transform2D parent;  // canvas-to-screen transform of the parent item
    Transform2D base;    // the space's own (layer or camera): top-level items start here
    int z = 0;
    int layer = 0;
  };

  void visit_children(Node* n, const Space& s) {
    for (int i = 0; i < n->get_child_count(); ++i) visit(n->get_child(i), s);
  }

  void visit(Node* n, const Space& s) {
    // The drag preview lies right under the pointer; without this skip it or its children could
    // hide the drop target.
    if (n == skip) return;
    if (auto* l = dynamic_cast<CanvasLayer*>(n)) {
      if (!l->is_visible()) return;
      Transform2D t = Transform2D::make(l->get_offset(), 0.0f, l->get_layer_scale());
      // A layer opens a fresh space: neither the transforms nor the z values above it reach its
      // children.
      visit_children(n, Space{t, t, 0, l->get_layer()});
      return;
    }
    auto* item = dynamic_cast<CanvasItem*>(n);
    if (!item) {
      // A node that is no canvas item breaks the chain: its children restart from the base
      // transform with z 0, but stay in the same layer.
      visit_children(n, Space{s.base, s.base, 0, s.layer});
      return;
    }
    if (!item->is_visible()) return;
    Space inner = s;
    inner.parent = (item->is_top_level() ? s.base : s.parent) * item->local_transform();
    // Under a parent z of 5, a z index of 2 gives 7 when relative and 2 when not.
    inner.z = item->is_z_relative() ? s.z + item->get_z_index() : item->get_z_index();
    if (auto* c = dynamic_cast<Control*>(item)) {
      Vec2 local = inner.parent.affine_inverse().xform(point);
      Vec2 size = c->get_size();
      // The right and bottom edges are outside, so of two controls meeting at x = 100 only the
      // right one is hit there.
      bool inside = local.x >= 0.0f && local.y >= 0.0f && local.x < size.x && local.y < size.y;
      // Nothing of a clipping control's subtree is hit outside its rectangle.
      if (!inside && c->is_clipping_contents()) return;
      // An Ignore control is never the hit itself, but its children are still visited below.
      if (inside && c->get_mouse_filter() != MouseFilter::Ignore && beats(inner.layer, inner.z)) {
        best = c;
        best_layer = inner.layer;
        best_z = inner.z;
      }
    }
    visit_children(n, inner);
  }

  // Later in the walk wins among equals, as later items draw on top.
  bool beats(int layer, int z) const {
    if (!best) return true;
    // Layer decides before z: layer 1 with z 0 beats layer 0 with z 50.
    if (layer != best_layer) return layer > best_layer;
    return z >= best_z;
  }
};

}  // namespace

Gui& Gui::of(SceneTree& tree) {
  if (Gui* g = find(&tree)) return *g;
  auto gui = std::make_shared<Gui>(tree);
  registry()[&tree] = gui;
  // The captured shared pointer keeps the router alive after this returns; replacing the hook
  // drops that ownership.
  tree.gui_input_hook = [gui](InputEvent& e) { return gui->input(e); };
  return *gui;
}

Gui* Gui::find(const SceneTree* tree) {
  if (!tree) return nullptr;
  auto& map = registry();
  auto it = map.find(tree);
  if (it == map.end()) return nullptr;
  auto locked = it->second.lock();
  if (!locked) {
    map.erase(it);
    return nullptr;
  }
  return locked.get();
}

Gui::Gui(SceneTree& tree) : tree_(tree), click_run_scene_(tree.get_scene_change_count()) {}

void Gui::ensure_layout() { Control::update_layout(&tree_); }

Control* Gui::control_at(Vec2 pos) const {
  HitWalk walk{pos, preview_.get()};
  Transform2D world = world_canvas_transform(&tree_);
  walk.visit_children(tree_.root(), HitWalk::Space{world, world, 0, 0});
  return walk.best;
}

Control* Gui::get_hovered() const { return hovered_.empty() ? nullptr : hovered_.front().get(); }

bool Gui::input(InputEvent& e) {
  // Hit tests read positions and sizes, so pending layout has to be settled before the event is
  // routed.
  ensure_layout();
  switch (e.type) {
    case InputType::MouseButton: return pointer_button(e);
    case InputType::MouseMotion:
    case InputType::TouchDrag: return pointer_motion(e);
    case InputType::Key:
    case InputType::Text: return key_event(e);
  }
  return false;
}

bool Gui::dispatch(Control* target, InputEvent& e, bool through_stop) {
  bool stopped = false;
  Weak<Control> next(target);
  while (Control* c = next.get()) {
    // The parent is read before any handler runs, since a handler may free this control. A
    // top-level control ends the chain.
    next = c->is_top_level() ? nullptr : c->get_parent_control();
    if (c->get_mouse_filter() == MouseFilter::Ignore && c != target) continue;
    Weak<Control> alive(c);
    // Each control gets its own copy, with pointer positions in its own coordinates.
    // current_event_ points at that copy, so accept_current_event() marks the right one; the outer
    // pointer is put back afterwards because a handler may itself cause a dispatch.
    InputEvent local = e;
    local.handled = false;
    if (e.type != InputType::Key && e.type != InputType::Text) local.position = c->screen_to_local(e.position);
    InputEvent* outer = current_event_;
    current_event_ = &local;
    c->gui_input.emit(local);
    // Signal listeners come first: one that accepts the event or frees the control keeps
    // _gui_input from running.
    if (!local.handled && alive) c->_gui_input(local);
    current_event_ = outer;
    if (local.handled) {
      e.handled = true;
      return true;
    }
    if (!alive) return true;
    // Keys are not stopped by the mouse filter; they bubble to the top.
    if (e.type == InputType::Key || e.type == InputType::Text) continue;
    if (c->get_mouse_filter() == MouseFilter::Stop) {
      // For a wheel step over a Stop button in a scroll area, the walk goes on to the area; if
      // nobody accepts the step, the result is still true.
      if (!through_stop) return true;
      stopped = true;
    }
  }
  return stopped;
}

void Gui::accept_current_event() {
  if (current_event_) current_event_->handled = true;
}

// --- pointer ---

bool Gui::pointer_button(InputEvent& e) {
  pointer_ = e.position;
  if (is_wheel(e.button)) {
    if (!e.pressed) return false;
    Control* hit = control_at(e.position);
    return hit ? dispatch(hit, e, true) : false;
  }
  unsigned bit = button_bit(e.button);
  if (e.pressed) {
    if (!e.double_click) {
      click_run_scene_ = tree_.get_scene_change_count();
    } else if (click_run_scene_ != tree_.get_scene_change_count()) {
      // The click before this one opened the screen: what lies under the
      // pointer now was never aimed at.
      swallowed_buttons_ |= bit;
      return true;
    }
    if (dragging_) return true;
    update_hover(e.position);
    // While one button is held, a second goes to the same control. Left then right sets two bits,
    // and the control is let go only when both are cleared.
    if (Control* mf = mouse_focus_.get()) {
      buttons_held_ |= bit;
      dispatch(mf, e, false);
      return true;
    }
    Control* hit = control_at(e.position);
    if (!hit) {
      release_focus();
      return false;
    }
    mouse_focus_ = hit;
    buttons_held_ = bit;
    press_pos_ = e.position;
    left_press_ = e.button == MouseButton::Left;
    drag_attempted_ = false;
    // The innermost control on the way up that takes focus by click gets it.
    Control* focus_taker = nullptr;
    for (Control* c = hit; c; c = c->is_top_level() ? nullptr : c->get_parent_control()) {
      if (c->get_focus_mode() == FocusMode::Click) {
        focus_taker = c;
        break;
      }
      // The search ends at a Stop control, so pressing a Stop panel without click focus clears the
      // focus rather than giving it to an ancestor of the panel.
      if (c->get_mouse_filter() == MouseFilter::Stop) break;
    }
    if (focus_taker) {
      set_focus(focus_taker);
    } else {
      release_focus();
    }
    // An ancestor that takes over here has seen the press in _gui_intercept; it is not dispatched
    // to it as well.
    if (intercept(e)) return true;
    Control* target = mouse_focus_.get();
    return target ? dispatch(target, e, false) : true;
  }
  // release
  if (swallowed_buttons_ & bit) {
    swallowed_buttons_ &= ~bit;
    return true;
  }
  if (dragging_ && e.button == MouseButton::Left) {
    buttons_held_ &= ~bit;
    finish_drag(e.position);
    update_hover(e.position);
    if (e.from_touch) clear_hover();
    return true;
  }
  Control* mf = mouse_focus_.get();
  if (!mf) {
    Control* hit = control_at(e.position);
    return hit ? dispatch(hit, e, false) : false;
  }
  buttons_held_ &= ~bit;
  // The control is let go before it sees its last release, so a handler that hides or removes it
  // causes no _gui_cancel for a press that is already over.
  if (buttons_held_ == 0) mouse_focus_.reset();
  bool consumed = dispatch(mf, e, false);
  update_hover(e.position);
  // A lifted finger leaves no pointer behind, so nothing may stay hovered.
  if (e.from_touch) clear_hover();
  return consumed;
}

// Offers the event to the ancestors of the pressed control from the outermost inwards, so an outer
// scroll area is asked before one nested in it. The first to accept becomes mouse_focus_, after
// the former holder has been told through _gui_cancel.
bool Gui::intercept(const InputEvent& e) {
  Control* mf = mouse_focus_.get();
  if (!mf) return false;
  std::vector<Control*> chain;
  for (Control* c = mf->get_parent_control(); c; c = c->is_top_level() ? nullptr : c->get_parent_control())
    chain.push_back(c);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    InputEvent local = e;
    local.position = (*it)->screen_to_local(e.position);
    if ((*it)->_gui_intercept(local)) {
      // Weak because _gui_cancel may free the taker, which then leaves mouse_focus_ empty.
      Weak<Control> taker(*it);
      mf->_gui_cancel();
      mouse_focus_ = taker.get();
      return true;
    }
  }
  return false;
}

bool Gui::pointer_motion(InputEvent& e) {
  pointer_ = e.position;
  if (dragging_) {
    if (Control* p = preview_.get()) p->set_position(e.position + preview_offset_);
    update_hover(e.position);
    return true;
  }
  Control* mf = mouse_focus_.get();
  if (mf && !mf->is_visible_in_tree()) {
    drop_mouse_focus(true);
    mf = nullptr;
  }
  if (mf) {
    // With the default threshold of 8, a press at (100, 100) moved to (105, 106) is about 7.8 away
    // and does nothing; (106, 106) is about 8.5 away and tries a drag. A refused attempt is not
    // repeated until the next press.
    if (left_press_ && !drag_attempted_ && press_pos_.distance_to(e.position) >= drag_threshold) {
      drag_attempted_ = true;
      if (try_start_drag()) return true;
    }
    // The result is not needed: taken over or not, mouse_focus_ names the control that gets this
    // motion.
    intercept(e);
    bool consumed = false;
    if (Control* target = mouse_focus_.get()) consumed = dispatch(target, e, false);
    update_hover(e.position);
    return consumed;
  }
  update_hover(e.position);
  Control* hit = get_hovered();
  return hit ? dispatch(hit, e, false) : false;
}

// mouse_focus_ is emptied before _gui_cancel runs, so a callback that hides or removes the control
// does not cancel it again.
void Gui::drop_mouse_focus(bool cancel) {
  Control* mf = mouse_focus_.get();
  mouse_focus_.reset();
  if (cancel && mf) mf->_gui_cancel();
}

// --- hover ---

void Gui::update_hover(Vec2 pos) {
  std::vector<Weak<Control>> now;
  Control* hit = control_at(pos);
  for (Control* c = hit; c; c = c->is_top_level() ? nullptr : c->get_parent_control()) {
    if (c->get_mouse_filter() == MouseFilter::Ignore) continue;
    now.emplace_back(c);
    if (c->get_mouse_filter() == MouseFilter::Stop) break;
  }
  auto contains = [](const std::vector<Weak<Control>>& v, const Weak<Control>& w) {
    return std::find(v.begin(), v.end(), w) != v.end();
  };
  auto before = std::move(hovered_);
  // The new list is stored before the callbacks, so they see the current state. Both loops walk
  // local lists, so a callback may change hovered_ without breaking them.
  hovered_ = now;
  for (auto& w : before)
    if (!contains(now, w))
      if (Control* c = w.get()) c->_set_hovered(false);
  for (auto& w : now)
    if (!contains(before, w))
      if (Control* c = w.get()) c->_set_hovered(true);
}

void Gui::clear_hover() {
  auto before = std::move(hovered_);
  hovered_.clear();
  for (auto& w : before)
    if (Control* c = w.get()) c->_set_hovered(false);
}

// --- focus and keys ---

void Gui::set_focus(Control* control) {
  if (control == focus_.get()) return;
  Control* old = focus_.get();
  focus_ = control;
  if (old) old->_set_focused(false);
  // The old owner's callback may have moved the focus elsewhere; then this control must not be
  // told that it has it.
  if (control && focus_.get() == control) control->_set_focused(true);
}

void Gui::release_focus() { set_focus(nullptr); }

bool Gui::key_event(InputEvent& e) {
  Control* f = focus_.get();
  if (!f) return false;
  if (!f->is_visible_in_tree()) {
    release_focus();
    return false;
  }
  return dispatch(f, e, false);
}

// --- controls leaving ---

void Gui::_control_exiting(Control* c) {
  // Only the control itself is compared here, not its descendants, unlike in _control_hidden.
  if (mouse_focus_.get() == c) drop_mouse_focus(true);
  if (focus_.get() == c) release_focus();
  for (auto it = hovered_.begin(); it != hovered_.end(); ++it) {
    if (it->get() == c) {
      hovered_.erase(it);
      c->_set_hovered(false);
      break;
    }
  }
}

void Gui::_control_hidden(Control* c) {
  auto inside = [c](Control* x) { return x && (x == c || c->is_ancestor_of(x)); };
  if (inside(mouse_focus_.get())) drop_mouse_focus(true);
  if (inside(focus_.get())) release_focus();
  // The loop runs over a copy because it erases from hovered_ as it goes.
  auto before = hovered_;
  for (auto& w : before) {
    Control* x = w.get();
    if (!inside(x)) continue;
    hovered_.erase(std::find(hovered_.begin(), hovered_.end(), w));
    x->_set_hovered(false);
  }
}

// --- drag and drop ---

CanvasLayer* Gui::overlay_layer() {
  // Created on first need and owned by the root. The weak reference means that a layer which has
  // been freed is made anew.
  if (CanvasLayer* l = overlay_.get()) return l;
  auto layer = std::make_unique<CanvasLayer>("GuiOverlay");
  layer->set_layer(OVERLAY_LAYER);
  overlay_ = layer.get();
  tree_.root()->add_child(std::move(layer));
  return overlay_.get();
}

void Gui::_set_drag_preview(std::unique_ptr<Control> preview) { pending_preview_ = std::move(preview); }

bool Gui::try_start_drag() {
  Control* mf = mouse_focus_.get();
  for (Control* c = mf; c; c = c->is_top_level() ? nullptr : c->get_parent_control()) {
    // Cleared for each candidate, so a preview set by a control that then returned no data is not
    // shown for its parent's drag.
    pending_preview_.reset();
    // The press position is used, not the current one, so the drag concerns what was pressed.
    Value data = c->_get_drag_data(c->screen_to_local(press_pos_));
    if (!data.is_nil()) {
      drop_mouse_focus(true);
      dragging_ = true;
      drag_data_ = std::move(data);
      if (pending_preview_) {
        std::unique_ptr<Control> p = std::move(pending_preview_);
        // The preview's own position serves as its offset from the pointer: at (-16, -16) with the
        // pointer at (200, 120), it is placed at (184, 104).
        preview_offset_ = p->get_position();
        p->set_mouse_filter(MouseFilter::Ignore);
        Control* raw = overlay_layer()->add(std::move(p));
        raw->set_position(pointer_ + preview_offset_);
        preview_ = raw;
      }
      return true;
    }
    if (c->get_mouse_filter() == MouseFilter::Stop) break;
  }
  pending_preview_.reset();
  return false;
}

void Gui::finish_drag(Vec2 pos) {
  Value data = std::move(drag_data_);
  bool dropped = false;
  // The data is offered from the topmost control upwards until one accepts; a Stop control that
  // refuses ends the search, and the drag ends undropped.
  for (Control* c = control_at(pos); c; c = c->is_top_level() ? nullptr : c->get_parent_control()) {
    Vec2 local = c->screen_to_local(pos);
    if (c->_can_drop_data(local, data)) {
      c->_drop_data(local, data);
      dropped = true;
      break;
    }
    if (c->get_mouse_filter() == MouseFilter::Stop) break;
  }
  end_drag(dropped);
}

// The drag state is cleared before drag_ended is raised, so a listener finds no drag running and
// no preview.
void Gui::end_drag(bool dropped) {
  dragging_ = false;
  drag_data_ = Value();
  if (Control* p = preview_.get()) p->detach_and_free();
  preview_.reset();
  drag_ended.emit(dropped);
}

}  // namespace engine
