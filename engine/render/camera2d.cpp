/*
 * Turns a camera's centre and zoom into the world-to-view transform and picks which camera
 * supplies it. Cameras find one another through a group they join on entering the tree, so the
 * current flag is settled per tree. The view size and clear colour are shared by the whole
 * process.
 */
#include "engine/render/camera2d.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/view.hpp"

namespace engine {

namespace {
const StringName kCameraGroup("_cameras");
Vec2 view_size = Vec2{1280, 720};
Color clear_color = Color::rgba8(77, 77, 77);
}  // namespace

Vec2 get_view_size() { return view_size; }
void set_view_size(Vec2 size) {
  if (size.x > 0.0f && size.y > 0.0f) view_size = size;
}
Color get_clear_color() { return clear_color; }
void set_clear_color(Color c) { clear_color = c; }

// The negated comparisons refuse NaN as well; negative zooms pass and mirror the view.
void Camera2D::set_zoom(Vec2 zoom) {
  // A zero zoom would make the world infinitely small and the inverse undefined.
  if (!(std::abs(zoom.x) > 1e-4f) || !(std::abs(zoom.y) > 1e-4f)) {
    log_warning(strfmt("Camera2D: zoom (%g, %g) refused; keeping (%g, %g)", zoom.x, zoom.y, zoom_.x, zoom_.y));
    return;
  }
  zoom_ = zoom;
}

void Camera2D::make_current() {
  current_ = true;
  if (!get_tree()) return;
  for (Node* n : get_tree()->get_nodes_in_group(kCameraGroup)) {
    if (auto* c = dynamic_cast<Camera2D*>(n); c && c != this) c->current_ = false;
  }
}

void Camera2D::_enter_tree() {
  add_to_group(kCameraGroup);
  if (current_) make_current();
}

// The current flag survives, so a camera that re-enters takes over again.
void Camera2D::_exit_tree() { remove_from_group(kCameraGroup); }

Transform2D Camera2D::get_canvas_transform() const {
  Transform2D t = Transform2D::make(Vec2{}, 0.0f, zoom_);
  // Puts the centre mid-view: centre (100, 50), zoom 2 and view 1280x720 give origin (440, 260).
  t.origin = get_view_size() * 0.5f - get_screen_center_position() * zoom_;
  return t;
}

Rect2 Camera2D::get_visible_rect() const {
  Vec2 size = get_view_size() / Vec2{std::abs(zoom_.x), std::abs(zoom_.y)};
  return Rect2(get_screen_center_position() - size * 0.5f, size);
}

Camera2D* Camera2D::current_of(const SceneTree& tree) {
  for (Node* n : tree.get_nodes_in_group(kCameraGroup)) {
    auto* c = dynamic_cast<Camera2D*>(n);
    // A disabled current camera is skipped and no other is promoted.
    if (c && c->current_ && c->enabled_) return c;
  }
  return nullptr;
}

Transform2D world_canvas_transform(const SceneTree* tree) {
  if (!tree) return {};
  Camera2D* cam = Camera2D::current_of(*tree);
  return cam ? cam->get_canvas_transform() : Transform2D{};
}

}  // namespace engine
