/*
 * Works out visibility, draw order and world transforms afresh on each call by walking from an
 * item up through its parents. A walk ends at the latest at the first ancestor that is not
 * drawable; transform walks also end at a top-level item. The global setters go the other way:
 * they undo the parent chain's transform and store a local value, so the global one holds only
 * until an ancestor moves.
 */
#include "engine/core/node2d.hpp"

namespace engine {

bool CanvasItem::is_visible_in_tree() const {
  for (const Node* n = this; n; n = n->get_parent()) {
    if (auto* ci = n->as_canvas_item()) {
      if (!ci->visible_) return false;
    } else {
      break;  // a layer or the root: visibility stops inheriting there
    }
  }
  // A detached item is not visible, whatever its flags say.
  return is_inside_tree();
}

int CanvasItem::get_effective_z_index() const {
  int z = z_index_;
  if (!z_relative_) return z;
  for (const Node* n = get_parent(); n; n = n->get_parent()) {
    auto* ci = n->as_canvas_item();
    if (!ci) break;
    z += ci->z_index_;
    // An absolute ancestor still adds its own index, then cuts off those above: 2 under an
    // absolute 3 under 10 gives 5.
    if (!ci->z_relative_) break;
  }
  return z;
}

void CanvasItem::set_top_level(bool on) {
  if (on == top_level_) return;
  if (auto* n2 = as_node2d()) {
    // Read before the flag flips, since the flag decides whether the parent chain counts; setting
    // it again afterwards keeps the item's place on the canvas.
    Transform2D g = n2->get_global_transform();
    top_level_ = on;
    n2->set_global_transform(g);
  } else {
    top_level_ = on;
  }
}

Transform2D CanvasItem::get_global_transform() const {
  if (top_level_) return local_transform();
  detail::ChainTransform t(local_transform());
  for (const Node* n = get_parent(); n; n = n->get_parent()) {
    const CanvasItem* ci = n->canvas_item();
    if (!ci) break;
    t.under(ci->local_transform());
    if (ci->top_level_) break;
  }
  return t.get();
}

Vec2 Node2D::get_global_position() const {
  // The same steps as the origin of the product: each ancestor maps the point in turn.
  Vec2 p = local_transform().origin;
  if (top_level_) return p;
  for (const Node* n = get_parent(); n; n = n->get_parent()) {
    const CanvasItem* ci = n->canvas_item();
    if (!ci) break;
    p = detail::ChainTransform::map(ci->local_transform(), p);
    if (ci->is_top_level()) break;
  }
  return p;
}

Transform2D Node2D::parent_global_transform() const {
  if (top_level_) return {};
  if (const CanvasItem* ci = (get_parent() ? get_parent()->canvas_item() : nullptr)) return ci->get_global_transform();
  return {};
}

void Node2D::set_global_position(Vec2 p) { set_position(parent_global_transform().affine_inverse().xform(p)); }

void Node2D::set_global_position_and_rotation(Vec2 p, double r) {
  set_position_and_rotation(parent_global_transform().affine_inverse().xform(p), r);
}

void Node2D::set_global_rotation(double r) {
  double parent_rot = parent_global_transform().get_rotation();
  set_rotation(r - parent_rot);
}

void Node2D::set_global_transform(const Transform2D& t) {
  Transform2D local = parent_global_transform().affine_inverse() * t;
  // Written straight to the fields so that on_transform_changed runs once, not once per setter.
  position_ = local.origin;
  rotation_ = local.get_rotation();
  scale_ = local.get_scale();
  local_changed();
}

void Node2D::_on_reparent_begin() { saved_global_ = get_global_transform(); }
void Node2D::_on_reparent_end() { set_global_transform(saved_global_); }

}  // namespace engine
