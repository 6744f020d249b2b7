#include "engine/ui/control.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/canvas_layer.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/camera2d.hpp"
#include "engine/render/view.hpp"
#include "engine/ui/gui.hpp"

namespace engine {

namespace {

// Layout bookkeeping shared by every control: one process, one tree laid out
// at a time. A change lists the outermost control of its control tree, so a
// read lays out only the control trees that changed (a fighter's bar moving
// every step must not lay out the whole interface).
bool g_in_layout = false;
const SceneTree* g_laid_out_tree = nullptr;
Vec2 g_laid_out_viewport{-1.0f, -1.0f};
std::vector<Control*> g_dirty_roots;
// Raised by every change, in a tree or not: a pass that raised it needs another.
std::uint64_t g_layout_changes = 0;

Vec2 max_vec(Vec2 a, Vec2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }

// Runs the layout of every control found under `n` that has no parent control.
void layout_roots(Node* n);

}  // namespace

Vec2 ui_viewport_size() { return get_view_size(); }

Control::Control(StringName name) : CanvasItem(name) {
  tree_entered.connect(
      [this] {
        Gui::of(*get_tree());
        min_cache_valid_ = false;
        if (Control* p = get_parent_control()) p->update_minimum_size();
        queue_layout();
      },
      this);
  tree_exiting.connect(
      [this] {
        if (Gui* gui = Gui::find(get_tree())) gui->_control_exiting(this);
        if (Control* p = get_parent_control()) p->update_minimum_size();
        queue_layout();
      },
      this);
}

Control::~Control() {
  if (root_dirty_) std::erase(g_dirty_roots, this);
}

// --- placement ---

Control* Control::get_parent_control() const {
  Node* p = get_parent();
  return p ? p->as_control() : nullptr;
}

Control* Control::layout_root() {
  Control* top = this;
  while (Control* p = top->get_parent_control()) top = p;
  return top;
}

Vec2 Control::parent_size_for_anchors() const {
  if (is_top_level()) return ui_viewport_size();
  Node* p = get_parent();
  if (!p) return ui_viewport_size();
  if (Control* pc = p->as_control()) return pc->size_;
  // Under a 2D node a control has no rectangle to anchor to; it just moves with the node.
  if (p->as_canvas_item()) return {};
  return ui_viewport_size();
}

void Control::set_anchor(Side side, float anchor, bool keep_offset) {
  ensure_layout();
  Vec2 ps = parent_size_for_anchors();
  float extent = (side == SIDE_LEFT || side == SIDE_RIGHT) ? ps.x : ps.y;
  float old_edge = anchor_[side] * extent + offset_[side];
  anchor_[side] = anchor;
  if (!keep_offset) offset_[side] = old_edge - anchor * extent;
  queue_layout();
}

void Control::set_offset(Side side, float offset) {
  offset_[side] = offset;
  queue_layout();
}

namespace {
struct PresetAnchors {
  float l, t, r, b;
};
PresetAnchors preset_anchors(LayoutPreset p) {
  switch (p) {
    case LayoutPreset::TopLeft: return {0, 0, 0, 0};
    case LayoutPreset::TopRight: return {1, 0, 1, 0};
    case LayoutPreset::BottomLeft: return {0, 1, 0, 1};
    case LayoutPreset::BottomRight: return {1, 1, 1, 1};
    case LayoutPreset::Center: return {0.5f, 0.5f, 0.5f, 0.5f};
    case LayoutPreset::CenterTop: return {0.5f, 0, 0.5f, 0};
    case LayoutPreset::CenterBottom: return {0.5f, 1, 0.5f, 1};
    case LayoutPreset::FullRect: return {0, 0, 1, 1};
  }
  return {0, 0, 0, 0};
}
GrowDirection grow_for(float anchor_begin, float anchor_end) {
  if (anchor_begin == 1.0f && anchor_end == 1.0f) return GrowDirection::Begin;
  if (anchor_begin == 0.5f && anchor_end == 0.5f) return GrowDirection::Both;
  return GrowDirection::End;
}
}  // namespace

void Control::set_anchors_preset(LayoutPreset preset) {
  PresetAnchors a = preset_anchors(preset);
  set_anchor(SIDE_LEFT, a.l);
  set_anchor(SIDE_TOP, a.t);
  set_anchor(SIDE_RIGHT, a.r);
  set_anchor(SIDE_BOTTOM, a.b);
  grow_h_ = grow_for(a.l, a.r);
  grow_v_ = grow_for(a.t, a.b);
}

void Control::set_anchors_and_offsets_preset(LayoutPreset preset, float margin) {
  ensure_layout();
  PresetAnchors a = preset_anchors(preset);
  Vec2 s = max_vec(size_, get_combined_minimum_size());
  anchor_[SIDE_LEFT] = a.l;
  anchor_[SIDE_TOP] = a.t;
  anchor_[SIDE_RIGHT] = a.r;
  anchor_[SIDE_BOTTOM] = a.b;
  grow_h_ = grow_for(a.l, a.r);
  grow_v_ = grow_for(a.t, a.b);
  auto place = [&](float ab, float ae, float extent, int side_b, int side_e) {
    if (ab == 0.0f && ae == 1.0f) {
      offset_[side_b] = margin;
      offset_[side_e] = -margin;
    } else if (ab == 0.5f) {
      offset_[side_b] = -std::floor(extent / 2.0f);
      offset_[side_e] = offset_[side_b] + extent;
    } else if (ab == 1.0f) {
      offset_[side_b] = -extent - margin;
      offset_[side_e] = -margin;
    } else {
      offset_[side_b] = margin;
      offset_[side_e] = margin + extent;
    }
  };
  place(a.l, a.r, s.x, SIDE_LEFT, SIDE_RIGHT);
  place(a.t, a.b, s.y, SIDE_TOP, SIDE_BOTTOM);
  queue_layout();
}

void Control::set_grow_direction(GrowDirection horizontal, GrowDirection vertical) {
  grow_h_ = horizontal;
  grow_v_ = vertical;
  queue_layout();
}

Vec2 Control::get_position() const {
  ensure_layout();
  return pos_;
}

Vec2 Control::get_size() const {
  ensure_layout();
  return size_;
}

void Control::offsets_from_rect(Vec2 pos, Vec2 size) {
  Vec2 ps = parent_size_for_anchors();
  offset_[SIDE_LEFT] = pos.x - anchor_[SIDE_LEFT] * ps.x;
  offset_[SIDE_TOP] = pos.y - anchor_[SIDE_TOP] * ps.y;
  offset_[SIDE_RIGHT] = pos.x + size.x - anchor_[SIDE_RIGHT] * ps.x;
  offset_[SIDE_BOTTOM] = pos.y + size.y - anchor_[SIDE_BOTTOM] * ps.y;
}

void Control::set_position(Vec2 position) {
  ensure_layout();
  float before[4] = {offset_[0], offset_[1], offset_[2], offset_[3]};
  offsets_from_rect(position, size_);
  // Set every frame by things that follow a fighter: an unchanged place changes nothing.
  if (position == pos_ && std::equal(before, before + 4, offset_)) return;
  set_rect_raw(position, size_);
  queue_own_layout();
}

void Control::set_size(Vec2 size) {
  ensure_layout();
  offsets_from_rect(pos_, size);
  set_rect_raw(pos_, max_vec(size, get_combined_minimum_size()));
  queue_own_layout();
}

void Control::set_custom_minimum_size(Vec2 size) {
  if (size == custom_min_size_) return;
  custom_min_size_ = size;
  update_minimum_size();
}

Vec2 Control::get_combined_minimum_size() const {
  if (is_inside_tree() && min_cache_valid_) return min_cache_;
  Vec2 m = max_vec(_get_minimum_size(), custom_min_size_);
  if (is_inside_tree()) {
    min_cache_ = m;
    min_cache_valid_ = true;
  }
  return m;
}

void Control::update_minimum_size() {
  for (Control* c = this; c; c = c->get_parent_control()) {
    c->min_cache_valid_ = false;
    if (c->is_top_level()) break;
  }
  queue_layout();
  minimum_size_changed.emit();
}

void Control::set_h_size_flags(unsigned flags) {
  h_flags_ = flags;
  queue_layout();
}

void Control::set_v_size_flags(unsigned flags) {
  v_flags_ = flags;
  queue_layout();
}

void Control::set_stretch_ratio(float ratio) {
  stretch_ratio_ = ratio;
  queue_layout();
}

Transform2D Control::get_local_transform() const {
  ensure_layout();
  if (rotation_ == 0.0 && scale_ == Vec2(1.0f, 1.0f)) {
    Transform2D plain;
    plain.origin = pos_;
    return plain;
  }
  Transform2D t = Transform2D::make(pos_ + pivot_, static_cast<float>(rotation_), scale_);
  t.origin = t.origin - t.basis_xform(pivot_);
  return t;
}

// --- layout pass ---

void Control::queue_layout() {
  ++g_layout_changes;
  // Outside a tree every read lays the control tree out; entering a tree lists it.
  if (!is_inside_tree()) return;
  Control* root = layout_root();
  if (root->root_dirty_) return;
  root->root_dirty_ = true;
  g_dirty_roots.push_back(root);
}

bool Control::lays_out_alone() const {
  const Control* p = get_parent_control();
  return p && !p->_places_children() && !is_top_level();
}

void Control::queue_own_layout() {
  // A control that its parent does not place changes nothing around it by
  // moving or resizing: only its own subtree is laid out again. (Portraits
  // drifting over a screen would otherwise lay the whole screen out for each
  // of them, every frame.)
  if (!lays_out_alone()) {
    queue_layout();
    return;
  }
  ++g_layout_changes;
  if (!is_inside_tree() || root_dirty_) return;
  root_dirty_ = true;
  lays_out_alone_ = true;
  g_dirty_roots.push_back(this);
}

void Control::set_rect_raw(Vec2 pos, Vec2 size) {
  bool resized_now = size != size_;
  pos_ = pos;
  size_ = size;
  if (resized_now) resized.emit();
}

void Control::apply_anchors(Vec2 ps) {
  float edges[4];
  for (int i = 0; i < 4; ++i) {
    float extent = (i == SIDE_LEFT || i == SIDE_RIGHT) ? ps.x : ps.y;
    edges[i] = anchor_[i] * extent + offset_[i];
  }
  Vec2 min = get_combined_minimum_size();
  auto grow = [](float& b, float& e, float min_extent, GrowDirection dir) {
    if (e - b >= min_extent) return;
    switch (dir) {
      case GrowDirection::End: e = b + min_extent; break;
      case GrowDirection::Begin: b = e - min_extent; break;
      case GrowDirection::Both: {
        float c = (b + e) / 2.0f;
        b = std::floor(c - min_extent / 2.0f);
        e = b + min_extent;
        break;
      }
    }
  };
  grow(edges[SIDE_LEFT], edges[SIDE_RIGHT], min.x, grow_h_);
  grow(edges[SIDE_TOP], edges[SIDE_BOTTOM], min.y, grow_v_);
  set_rect_raw(Vec2(edges[SIDE_LEFT], edges[SIDE_TOP]),
               Vec2(edges[SIDE_RIGHT] - edges[SIDE_LEFT], edges[SIDE_BOTTOM] - edges[SIDE_TOP]));
}

std::vector<Control*> Control::layout_children() const {
  std::vector<Control*> out;
  for (int i = 0; i < get_child_count(); ++i) {
    Control* c = get_child(i)->as_control();
    if (c && c->is_visible() && !c->is_top_level()) out.push_back(c);
  }
  return out;
}

void Control::fit_child_in_rect(Control* child, Rect2 rect) {
  Vec2 min = child->get_combined_minimum_size();
  Rect2 r = rect;
  auto fit = [](float& pos, float& extent, float min_extent, unsigned flags) {
    if (flags & SIZE_FILL) {
      extent = std::max(extent, min_extent);
      return;
    }
    float room = extent;
    extent = min_extent;
    if (flags & SIZE_SHRINK_CENTER) {
      pos += std::floor((room - min_extent) / 2.0f);
    } else if (flags & SIZE_SHRINK_END) {
      pos += room - min_extent;
    }
  };
  fit(r.position.x, r.size.x, min.x, child->h_flags_);
  fit(r.position.y, r.size.y, min.y, child->v_flags_);
  child->set_rect_raw(r.position, r.size);
  child->offsets_from_rect(r.position, r.size);
}

void Control::layout_pass() {
  _layout_children();
  bool placed = _places_children();
  for (int i = 0; i < get_child_count(); ++i) {
    Node* n = get_child(i);
    if (Control* c = n->as_control()) {
      if (!placed || c->is_top_level()) c->apply_anchors(c->parent_size_for_anchors());
      c->layout_pass();
    } else {
      layout_roots(n);
    }
  }
}

namespace {
void layout_roots(Node* n) {
  for (int i = 0; i < n->get_child_count(); ++i) {
    Node* child = n->get_child(i);
    if (Control* c = child->as_control()) {
      Control::_layout_root(c);
    } else {
      layout_roots(child);
    }
  }
}
}  // namespace

void Control::_layout_root(Control* c) {
  c->apply_anchors(c->parent_size_for_anchors());
  c->layout_pass();
}

void Control::ensure_layout() const { run_layout(get_tree(), this); }

void Control::update_layout(const SceneTree* tree) { run_layout(tree, nullptr); }

void Control::run_layout(const SceneTree* tree, const Control* self) {
  if (g_in_layout) return;
  if (!tree && !self) return;
  // Read after nearly every move of a control that follows a fighter: settled
  // is the common answer, given here without the pass's frame.
  if (tree && g_dirty_roots.empty() && tree == g_laid_out_tree && ui_viewport_size() == g_laid_out_viewport) return;
  run_layout_passes(tree, self);
}

void Control::run_layout_passes(const SceneTree* tree, const Control* self) {
  Vec2 vp = ui_viewport_size();
  // run_layout answered a settled tree: here a tree is new, resized, or has dirty roots.
  bool full = tree && (tree != g_laid_out_tree || vp != g_laid_out_viewport);
  g_in_layout = true;
  if (full) {
    // Every control tree is laid out below: nothing listed stays due.
    for (Control* c : g_dirty_roots) c->root_dirty_ = c->lays_out_alone_ = false;
    g_dirty_roots.clear();
  }
  // Wrapped text may ask for more height once its width is known: a few passes settle it.
  for (int pass = 0; pass < 4; ++pass) {
    std::uint64_t changes = g_layout_changes;
    if (!tree) {
      _layout_root(const_cast<Control*>(self)->layout_root());
    } else if (full && pass == 0) {
      layout_roots(tree->root());
    } else if (!layout_dirty_roots(tree)) {
      break;
    }
    if (changes == g_layout_changes) break;
  }
  if (tree) {
    // What a pass listed after the last one settled is left for the next read.
    g_laid_out_viewport = vp;
    g_laid_out_tree = tree;
  }
  g_in_layout = false;
}

bool Control::layout_dirty_roots(const SceneTree* tree) {
  if (g_dirty_roots.empty()) return false;
  std::vector<Control*> roots;
  roots.swap(g_dirty_roots);
  std::vector<char> alone(roots.size());
  for (size_t i = 0; i < roots.size(); ++i) {
    alone[i] = roots[i]->lays_out_alone_;
    roots[i]->root_dirty_ = roots[i]->lays_out_alone_ = false;
  }
  for (size_t i = 0; i < roots.size(); ++i) {
    Control* c = roots[i];
    // Controls of another tree get a full layout when that tree is read next.
    if (c->get_tree() != tree) continue;
    // It may have moved under a control (or a container) since it was listed.
    _layout_root(alone[i] && c->lays_out_alone() ? c : c->layout_root());
  }
  return true;
}

void Control::_visibility_changed() {
  if (Control* p = get_parent_control()) p->update_minimum_size();
  queue_layout();
  if (!is_visible())
    if (Gui* gui = Gui::find(get_tree())) gui->_control_hidden(this);
}

// --- geometry ---

Rect2 Control::get_global_rect() const {
  Transform2D t = get_global_transform();
  Vec2 s = get_size();
  Rect2 r(t.xform(Vec2()), Vec2());
  r = r.expand(t.xform(Vec2(s.x, 0.0f)));
  r = r.expand(t.xform(Vec2(0.0f, s.y)));
  r = r.expand(t.xform(s));
  return r;
}

Transform2D Control::get_screen_transform() const {
  Transform2D g = get_global_transform();
  for (Node* n = get_parent(); n; n = n->get_parent()) {
    if (auto* layer = dynamic_cast<CanvasLayer*>(n)) {
      return Transform2D::make(layer->get_offset(), 0.0f, layer->get_layer_scale()) * g;
    }
  }
  return world_canvas_transform(get_tree()) * g;
}

Vec2 Control::screen_to_local(Vec2 screen_point) const {
  return get_screen_transform().affine_inverse().xform(screen_point);
}

bool Control::has_screen_point(Vec2 screen_point) const {
  Vec2 p = screen_to_local(screen_point);
  Vec2 s = get_size();
  return p.x >= 0.0f && p.y >= 0.0f && p.x < s.x && p.y < s.y;
}

// --- input state ---

void Control::set_focus_mode(FocusMode m) {
  focus_mode_ = m;
  if (m == FocusMode::None && focused_) release_focus();
}

void Control::release_focus() {
  if (!focused_) return;
  if (Gui* gui = Gui::find(get_tree())) gui->release_focus();
}

bool Control::has_focus() const { return focused_; }
bool Control::is_hovered() const { return hovered_; }

void Control::accept_event() {
  if (Gui* gui = Gui::find(get_tree())) gui->accept_current_event();
}

void Control::_set_hovered(bool h) {
  if (h == hovered_) return;
  hovered_ = h;
  _hover_changed();
  if (h) {
    mouse_entered.emit();
  } else {
    mouse_exited.emit();
  }
}

void Control::_set_focused(bool f) {
  if (f == focused_) return;
  focused_ = f;
  _focus_changed();
  if (f) {
    focus_entered.emit();
  } else {
    focus_exited.emit();
  }
}

void Control::set_drag_preview(std::unique_ptr<Control> preview) {
  if (!is_inside_tree()) return;
  Gui::of(*get_tree())._set_drag_preview(std::move(preview));
}

std::optional<Rect2> Control::get_clip_rect() const {
  if (!clip_contents_) return std::nullopt;
  return Rect2(Vec2(), get_size());
}

}  // namespace engine
