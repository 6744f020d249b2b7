#pragma once
// Drawable nodes. CanvasItem holds what every drawable shares (visibility,
// colour modulation, draw order, a custom draw hook); Node2D adds a 2D
// transform. Visibility and modulation inherit down the tree; a top-level
// item ignores its parent's transform but keeps its visibility and modulation.
// The drawing itself (collecting, sorting, rasterising) lives in engine/render.
#include <optional>

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"

namespace engine {

class Canvas;

namespace detail {
// A transform built up along a chain of parents, held in vector registers:
// world transforms compose every ancestor's, many times a step. Each lane
// takes the very float steps Transform2D's product and xform take, in the same
// order (no fused operations on the targets we build for), so the results
// are the same to the bit.
class ChainTransform {
 public:
  explicit ChainTransform(const Transform2D& t)
      : basis_{t.x.x, t.x.y, t.y.x, t.y.y}, origin_{t.origin.x, t.origin.y} {}
  // Becomes l * this.
  void under(const Transform2D& l) {
    const F4 lx{l.x.x, l.x.y, l.x.x, l.x.y};
    const F4 ly{l.y.x, l.y.y, l.y.x, l.y.y};
    const F2 lx2{l.x.x, l.x.y}, ly2{l.y.x, l.y.y}, lo{l.origin.x, l.origin.y};
    const F2 ox{origin_[0], origin_[0]}, oy{origin_[1], origin_[1]};
    basis_ = lx * __builtin_shufflevector(basis_, basis_, 0, 0, 2, 2) +
             ly * __builtin_shufflevector(basis_, basis_, 1, 1, 3, 3);
    origin_ = lx2 * ox + ly2 * oy + lo;
  }
  // A point mapped by l, as l.xform(p) maps it.
  static Vec2 map(const Transform2D& l, Vec2 p) {
    const F2 lx2{l.x.x, l.x.y}, ly2{l.y.x, l.y.y}, lo{l.origin.x, l.origin.y};
    const F2 r = lx2 * F2{p.x, p.x} + ly2 * F2{p.y, p.y} + lo;
    return Vec2{r[0], r[1]};
  }
  Transform2D get() const {
    Transform2D t;
    t.x = Vec2{basis_[0], basis_[1]};
    t.y = Vec2{basis_[2], basis_[3]};
    t.origin = Vec2{origin_[0], origin_[1]};
    return t;
  }

 private:
  using F4 = float __attribute__((vector_size(16)));
  using F2 = float __attribute__((vector_size(8)));
  F4 basis_;
  F2 origin_;
};
}  // namespace detail

class CanvasItem : public Node {
 public:
  CanvasItem() { canvas_item_ = this; }
  explicit CanvasItem(StringName name) : Node(name) { canvas_item_ = this; }
  CanvasItem* as_canvas_item() override { return this; }
  const CanvasItem* as_canvas_item() const override { return this; }

  void set_visible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    _visibility_changed();
  }
  bool is_visible() const { return visible_; }
  void show() { set_visible(true); }
  void hide() { set_visible(false); }
  // Visible itself and through every CanvasItem ancestor.
  bool is_visible_in_tree() const;

  // Modulation applies to this item and its children; self-modulation to this item only.
  void set_modulate(Color c) { modulate_ = c; }
  Color get_modulate() const { return modulate_; }
  void set_self_modulate(Color c) { self_modulate_ = c; }
  Color get_self_modulate() const { return self_modulate_; }
  void set_opacity(double a) { modulate_.a = static_cast<float>(a); }
  double get_opacity() const { return modulate_.a; }

  // Draw order: larger draws later. Relative adds the parent's effective value.
  void set_z_index(int z) { z_index_ = z; }
  int get_z_index() const { return z_index_; }
  void set_z_as_relative(bool r) { z_relative_ = r; }
  bool is_z_relative() const { return z_relative_; }
  int get_effective_z_index() const;

  void set_top_level(bool on);
  // This item as a Node2D, or nullptr: the answer dynamic_cast gives, without
  // its walk over the class names (every popup turns top-level as it is made).
  virtual class Node2D* as_node2d() { return nullptr; }
  bool is_top_level() const { return top_level_; }

  virtual Transform2D get_local_transform() const { return {}; }
  // The same transform without a virtual call where the item keeps it made
  // (a plain Node2D): world transforms read every ancestor's, many times a step.
  Transform2D local_transform() const { return kept_local_ ? *kept_local_ : get_local_transform(); }
  // World (canvas) transform: local transforms up to the first non-drawable
  // ancestor (a layer or the root) or a top-level item.
  Transform2D get_global_transform() const;
  // Custom drawing in local coordinates, called each drawn frame.
  virtual void _draw(Canvas& /*canvas*/) {}
  // Called after set_visible changed the flag (interface controls relayout on it).
  virtual void _visibility_changed() {}
  // A local rectangle this item and its descendants are drawn clipped to
  // (controls that clip their contents); none by default.
  virtual std::optional<Rect2> get_clip_rect() const { return std::nullopt; }

 protected:
  bool visible_ = true;
  Color modulate_ = Color::white();
  Color self_modulate_ = Color::white();
  int z_index_ = 0;
  bool z_relative_ = true;
  bool top_level_ = false;
  // Set by an item whose get_local_transform only returns this kept value; an
  // override that computes its transform must leave or set it null.
  const Transform2D* kept_local_ = nullptr;
};

class Node2D : public CanvasItem {
 public:
  Node2D() { kept_local_ = &local_; }
  explicit Node2D(StringName name) : CanvasItem(name) { kept_local_ = &local_; }

  Node2D* as_node2d() override { return this; }

  Vec2 get_position() const { return position_; }
  void set_position(Vec2 p) {
    position_ = p;
    // Only the origin moves: the kept bases still hold this rotation and scale.
    if (kept_local_ == &local_) local_.origin = p;
    on_transform_changed();
  }
  double get_rotation() const { return rotation_; }
  void set_rotation(double r) {
    rotation_ = r;
    local_changed();
  }
  // Both in one change: the transform is made once, and a physics body is moved once.
  void set_position_and_rotation(Vec2 p, double r) {
    position_ = p;
    rotation_ = r;
    local_changed();
  }
  Vec2 get_scale() const { return scale_; }
  void set_scale(Vec2 s) {
    scale_ = s;
    local_changed();
  }

  // Made when the transform is set: world positions are read far more often.
  Transform2D get_local_transform() const override { return local_; }
  // The origin of get_global_transform(), found without the bases it would multiply.
  Vec2 get_global_position() const;
  void set_global_position(Vec2 p);
  // set_global_position then set_rotation (the local one) as one change.
  void set_global_position_and_rotation(Vec2 p, double r);
  double get_global_rotation() const { return get_global_transform().get_rotation(); }
  void set_global_rotation(double r);
  void set_global_transform(const Transform2D& t);

  Vec2 to_local(Vec2 global) const { return get_global_transform().affine_inverse().xform(global); }
  Vec2 to_global(Vec2 local) const { return get_global_transform().xform(local); }

  void _on_reparent_begin() override;
  void _on_reparent_end() override;

 protected:
  // Physics bodies override this to push a moved node into their world.
  virtual void on_transform_changed() {}
  // The transform of the parent chain this node hangs from (identity when none).
  Transform2D parent_global_transform() const;

 private:
  // Remakes the kept local transform from the parts just set, then tells the node.
  // An item that makes its transform when read (a label) never reads the kept
  // one, so it is not made for it (popups move every frame).
  void local_changed() {
    if (kept_local_ == &local_) local_ = Transform2D::make(position_, static_cast<float>(rotation_), scale_);
    on_transform_changed();
  }

  Vec2 position_;
  double rotation_ = 0.0;
  Vec2 scale_{1.0f, 1.0f};
  Transform2D local_ = Transform2D::make(Vec2(), 0.0f, Vec2(1.0f, 1.0f));
  Transform2D saved_global_;
};

}  // namespace engine
