#include "engine/render/label2d.hpp"

namespace engine {

Vec2 Label2D::get_size() const {
  // Wrapping text takes the box's width; otherwise the text may widen the box.
  Vec2 text = measure_text(text_, style_, style_.wrap || style_.ellipsis ? size_.x : 0.0f);
  return Vec2{std::max(size_.x, text.x), std::max(size_.y, text.y)};
}

Transform2D Label2D::get_local_transform() const {
  Transform2D t = Transform2D::make(get_position() + pivot_, static_cast<float>(get_rotation()), get_scale());
  t.origin = t.xform(-pivot_);
  return t;
}

void Label2D::_draw(Canvas& canvas) {
  if (text_.empty()) return;
  canvas.draw_text(text_, Rect2(Vec2{}, get_size()), style_);
}

}  // namespace engine
