#include "engine/platform/frame_signature.hpp"

#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "engine/render/camera2d.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/draw_tree.hpp"
#include "engine/render/render_target.hpp"
#include "engine/render/view.hpp"

namespace engine {

namespace {

// FNV-1a over the bytes of each value, 64 bits.
class Hash {
 public:
  void bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 1099511628211ull;
  }
  template <typename T>
  void add(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes(&v, sizeof v);
  }
  void add(std::string_view s) {
    add(s.size());
    bytes(s.data(), s.size());
  }
  template <typename T>
  void add_span(std::span<const T> s) {
    add(s.size());
    for (const T& v : s) add(v);
  }
  void add(const Transform2D& t) {
    add(t.x);
    add(t.y);
    add(t.origin);
  }
  void add(const TextStyle& s) {
    add(s.font_size);
    add(s.color);
    add(s.outline_size);
    add(s.outline_color);
    add(s.bold);
    add(s.italic);
    add(s.h_align);
    add(s.v_align);
    add(s.wrap);
    add(s.ellipsis);
    add(s.line_spacing);
  }
  void add(const StyleBox& s) {
    add(s.bg_color);
    add(s.draw_center);
    add(s.border_width);
    add(s.border_color);
    add(s.corner_radius);
    add(s.shadow_size);
    add(s.shadow_color);
    add(s.shadow_offset);
  }
  void add(const Texture* t) {
    add(t ? t->id() : 0);
    add(t ? t->version() : 0);
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 14695981039346656037ull;
};

// Takes every call a _draw makes, and keeps the transform and modulation
// the real canvas would answer, since some _draw read them back.
class HashingCanvas final : public Canvas {
 public:
  explicit HashingCanvas(Hash& hash) : h_(hash) {}

  void begin_item(const Transform2D& transform, Color modulate) {
    stack_.clear();
    local_ = transform;
    modulate_ = modulate;
    op(0);
    h_.add(transform);
    h_.add(modulate);
  }

  void draw_rect(Rect2 rect, Color color, bool filled, float width) override {
    op(1);
    h_.add(rect);
    h_.add(color);
    h_.add(filled);
    h_.add(width);
  }
  void draw_line(Vec2 from, Vec2 to, Color color, float width, bool antialiased) override {
    op(2);
    h_.add(from);
    h_.add(to);
    h_.add(color);
    h_.add(width);
    h_.add(antialiased);
  }
  void draw_polyline(std::span<const Vec2> points, Color color, float width, bool round_caps,
                     bool antialiased) override {
    op(3);
    h_.add_span(points);
    h_.add(color);
    h_.add(width);
    h_.add(round_caps);
    h_.add(antialiased);
  }
  void draw_polygon(std::span<const Vec2> points, std::span<const Color> colors, const Texture* texture,
                    std::span<const Vec2> uvs) override {
    op(4);
    h_.add_span(points);
    h_.add_span(colors);
    h_.add(texture);
    h_.add_span(uvs);
  }
  void draw_circle(Vec2 center, float radius, Color color, bool filled, float width, bool antialiased,
                   int segments) override {
    op(5);
    h_.add(center);
    h_.add(radius);
    h_.add(color);
    h_.add(filled);
    h_.add(width);
    h_.add(antialiased);
    h_.add(segments);
  }
  void draw_arc(Vec2 center, float radius, float start_angle, float end_angle, int point_count, Color color,
                float width, bool antialiased) override {
    op(6);
    h_.add(center);
    h_.add(radius);
    h_.add(start_angle);
    h_.add(end_angle);
    h_.add(point_count);
    h_.add(color);
    h_.add(width);
    h_.add(antialiased);
  }
  void draw_texture_rect_region(const Texture& texture, Rect2 dst, Rect2 src, Color modulate, bool flip_h,
                                bool flip_v, const Material& material) override {
    op(7);
    h_.add(&texture);
    h_.add(dst);
    h_.add(src);
    h_.add(modulate);
    h_.add(flip_h);
    h_.add(flip_v);
    h_.add(material);
  }
  void draw_text(std::string_view text, Rect2 box, const TextStyle& style) override {
    op(8);
    h_.add(text);
    h_.add(box);
    h_.add(style);
  }
  void draw_style_box(Rect2 rect, const StyleBox& style) override {
    op(9);
    h_.add(rect);
    h_.add(style);
  }
  void push_clip_rect(Rect2 rect) override {
    op(10);
    h_.add(rect);
  }
  void pop_clip_rect() override { op(11); }
  void push_transform(const Transform2D& transform) override {
    op(12);
    h_.add(transform);
    stack_.push_back(local_);
    local_ = local_ * transform;
  }
  void pop_transform() override {
    op(13);
    if (stack_.empty()) return;
    local_ = stack_.back();
    stack_.pop_back();
  }
  Transform2D get_transform() const override { return local_; }
  Color get_modulate() const override { return modulate_; }

 private:
  void op(int code) { h_.add(code); }

  Hash& h_;
  Transform2D local_;
  Color modulate_;
  std::vector<Transform2D> stack_;
};

}  // namespace

std::uint64_t frame_signature(SceneTree& tree, const RenderTarget& target) {
  // The view follows the target, as in a draw, before anything is laid out.
  set_view_size(target.logical_size());
  Hash hash;
  hash.add(target.logical_size());
  hash.add(target.output_size());
  hash.add(get_clear_color());
  HashingCanvas canvas(hash);
  for (const DrawItem& d : collect_draw_items(tree.root(), world_canvas_transform(&tree))) {
    canvas.begin_item(d.transform, d.modulate);
    hash.add(d.layer);
    hash.add(d.z);
    hash.add(d.clip.has_value());
    if (d.clip) hash.add(*d.clip);
    d.item->_draw(canvas);
  }
  return hash.value();
}

bool ChangedFrameDrawer::draw(SceneTree& tree, RenderTarget& target) {
  const std::uint64_t signature = frame_signature(tree, target);
  if (shown_ && signature == signature_) {
    ++skipped_;
    return false;
  }
  draw_frame(tree, target);
  target.end_frame();
  shown_ = true;
  signature_ = signature;
  ++drawn_;
  return true;
}

}  // namespace engine
