/*
 * Places an image by its offset and centring; get_rect and _draw pick the size by the same rule,
 * so the reported rectangle matches the drawn one.
 */
#include "engine/render/sprite2d.hpp"

namespace engine {

Rect2 SpriteBase::frame_rect(Vec2 size) const {
  Vec2 pos = offset_;
  // A 64 x 32 frame with offset (10, 0) starts at (-22, -16).
  if (centered_) pos -= size * 0.5f;
  return Rect2(pos, size);
}

void SpriteBase::draw_frame(Canvas& canvas, const Texture& texture, Rect2 src) const {
  Vec2 size = src.has_area() ? src.size : texture.get_size();
  canvas.draw_texture_rect_region(texture, frame_rect(size), src, Color::white(), flip_h_, flip_v_, material_);
}

Rect2 Sprite2D::get_rect() const {
  if (!texture_) return {};
  return frame_rect(region_.has_area() ? region_.size : texture_->get_size());
}

void Sprite2D::_draw(Canvas& canvas) {
  if (texture_) draw_frame(canvas, *texture_, region_);
}

}  // namespace engine
