#pragma once
// The world's camera: it centres the view on its position plus its offset
// and scales the world by its zoom (2 shows things twice as large). One
// camera per tree is current; without one the world is drawn unmoved.
#include "engine/core/node2d.hpp"

namespace engine {

class SceneTree;

class Camera2D : public Node2D {
 public:
  using Node2D::Node2D;

  void set_zoom(Vec2 zoom);
  Vec2 get_zoom() const { return zoom_; }
  // World units added to the position (not scaled by the zoom).
  void set_offset(Vec2 offset) { offset_ = offset; }
  Vec2 get_offset() const { return offset_; }

  // Makes this the tree's current camera (the others stop being current).
  // Before it enters a tree it becomes current on entering.
  void make_current();
  bool is_current() const { return current_; }
  void set_enabled(bool on) { enabled_ = on; }
  bool is_enabled() const { return enabled_; }

  // The world point at the centre of the view.
  Vec2 get_screen_center_position() const { return get_global_position() + offset_; }
  // World to view (logical screen pixels) and back, for the current view size.
  Transform2D get_canvas_transform() const;
  Vec2 world_to_screen(Vec2 world) const { return get_canvas_transform().xform(world); }
  Vec2 screen_to_world(Vec2 screen) const { return get_canvas_transform().affine_inverse().xform(screen); }
  // The part of the world the view shows.
  Rect2 get_visible_rect() const;

  // The camera the tree draws the world through, or nullptr.
  static Camera2D* current_of(const SceneTree& tree);

  void _enter_tree() override;
  void _exit_tree() override;

 private:
  Vec2 zoom_{1.0f, 1.0f};
  Vec2 offset_;
  bool current_ = false;
  bool enabled_ = true;
};

// The world-to-view transform of a tree: its current camera's, else identity.
Transform2D world_canvas_transform(const SceneTree* tree);

}  // namespace engine
