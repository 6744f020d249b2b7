#pragma once
// Image nodes. SpriteBase holds what every image node shares: centring,
// offset, flips and the hit-flash material; Sprite2D shows one texture.
// Colour tints come from modulate/self_modulate (components above 1 brighten).
#include <algorithm>
#include <memory>

#include "engine/core/node2d.hpp"
#include "engine/render/canvas.hpp"

namespace engine {

class SpriteBase : public Node2D {
 public:
  using Node2D::Node2D;

  void set_centered(bool c) { centered_ = c; }
  bool is_centered() const { return centered_; }
  void set_offset(Vec2 o) { offset_ = o; }
  Vec2 get_offset() const { return offset_; }
  void set_flip_h(bool f) { flip_h_ = f; }
  bool is_flipped_h() const { return flip_h_; }
  void set_flip_v(bool f) { flip_v_ = f; }
  bool is_flipped_v() const { return flip_v_; }

  // Hit flash: white flash and purple tint strengths, each clamped to 0..1;
  // the reveal cut likewise.
  void set_material(const Material& m) {
    set_flash_intensity(m.flash);
    set_purple_intensity(m.purple);
    set_reveal(m.reveal);
  }
  const Material& get_material() const { return material_; }
  void set_flash_intensity(double v) { material_.flash = static_cast<float>(std::clamp(v, 0.0, 1.0)); }
  double get_flash_intensity() const { return material_.flash; }
  void set_purple_intensity(double v) { material_.purple = static_cast<float>(std::clamp(v, 0.0, 1.0)); }
  double get_purple_intensity() const { return material_.purple; }
  void set_reveal(double v) { material_.reveal = static_cast<float>(std::clamp(v, 0.0, 1.0)); }
  double get_reveal() const { return material_.reveal; }

 protected:
  // The local rectangle a frame of this size covers.
  Rect2 frame_rect(Vec2 size) const;
  void draw_frame(Canvas& canvas, const Texture& texture, Rect2 src = {}) const;

 private:
  bool centered_ = true;
  Vec2 offset_;
  bool flip_h_ = false;
  bool flip_v_ = false;
  Material material_;
};

class Sprite2D : public SpriteBase {
 public:
  using SpriteBase::SpriteBase;

  void set_texture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }
  const std::shared_ptr<Texture>& get_texture() const { return texture_; }
  // Shows only part of the texture (sprite sheets); an empty rect shows it all.
  // Nothing sets a region yet; sizing and drawing honour it (the sprite's face).
  void set_region_rect(Rect2 r) { region_ = r; }
  Rect2 get_region_rect() const { return region_; }
  // The local rectangle the image covers (empty without a texture).
  Rect2 get_rect() const;

  void _draw(Canvas& canvas) override;

 private:
  std::shared_ptr<Texture> texture_;
  Rect2 region_;
};

}  // namespace engine
