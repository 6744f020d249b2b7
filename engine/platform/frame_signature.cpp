#include "engine/platform/frame_signature.hpp"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <unordered_map>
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

// The part of `dst` that a draw of the texture's `src` texels can change:
// where its inked texels land, a texel more on each side (a filtered draw
// spreads them that far), and out to the end of `src` where the ink touches
// the image's edge (texels beyond the image repeat its edge). None when
// nothing of `src` is inked; an empty `src` is the whole image, as drawn.
std::optional<Rect2> inked_part(const Texture& texture, Rect2 dst, Rect2 src, bool flip_h, bool flip_v) {
  if (src.size.x == 0.0f || src.size.y == 0.0f) src = Rect2(Vec2{}, texture.get_size());
  const Rect2 ink = texture.ink_bounds();
  if (ink.size.x <= 0.0f || ink.size.y <= 0.0f) return std::nullopt;
  constexpr float kFar = 1e30f;
  // One axis: the share [f0, f1] of src the ink covers, mapped onto dst.
  auto axis = [](float ink0, float ink1, float size, float s0, float s_len, bool flip, float d0, float d_len,
                 float& out0, float& out1) {
    const float lo = ink0 <= 0.0f ? -kFar : ink0 - 1.0f, hi = ink1 >= size ? kFar : ink1 + 1.0f;
    float f0 = (lo - s0) / s_len, f1 = (hi - s0) / s_len;
    if (f0 > f1) std::swap(f0, f1);
    f0 = std::max(f0, 0.0f);
    f1 = std::min(f1, 1.0f);
    if (!(f1 > f0)) return false;
    if (flip) {
      const float a = 1.0f - f1;
      f1 = 1.0f - f0;
      f0 = a;
    }
    out0 = d0 + f0 * d_len;
    out1 = d0 + f1 * d_len;
    return true;
  };
  float x0, x1, y0, y1;
  if (!axis(ink.position.x, ink.end().x, static_cast<float>(texture.get_width()), src.position.x, src.size.x, flip_h,
            dst.position.x, dst.size.x, x0, x1) ||
      !axis(ink.position.y, ink.end().y, static_cast<float>(texture.get_height()), src.position.y, src.size.y, flip_v,
            dst.position.y, dst.size.y, y0, y1))
    return std::nullopt;
  return Rect2(x0, y0, x1 - x0, y1 - y0);
}

// Takes every call a _draw makes, and keeps the transform and modulation
// the real canvas would answer, since some _draw read them back. Each item
// gets a hash of its own and the output pixels its calls can reach (with a
// margin for soft edges).
class HashingCanvas final : public Canvas {
 public:
  explicit HashingCanvas(const Transform2D& to_output) : to_output_(to_output) {}

  void begin_item(const Transform2D& transform, Color modulate) {
    stack_.clear();
    local_ = transform;
    modulate_ = modulate;
    h_ = Hash{};
    reach_ = Rect2{};
    reached_ = false;
    text_ = false;
    op(0);
    h_.add(transform);
    h_.add(modulate);
  }

  void draw_rect(Rect2 rect, Color color, bool filled, float width) override {
    op(1);
    reach(rect, width);
    h_.add(rect);
    h_.add(color);
    h_.add(filled);
    h_.add(width);
  }
  void draw_line(Vec2 from, Vec2 to, Color color, float width, bool antialiased) override {
    op(2);
    const Vec2 ends[2] = {from, to};
    reach(std::span<const Vec2>(ends), width);
    h_.add(from);
    h_.add(to);
    h_.add(color);
    h_.add(width);
    h_.add(antialiased);
  }
  void draw_polyline(std::span<const Vec2> points, Color color, float width, bool round_caps,
                     bool antialiased) override {
    op(3);
    reach(points, width);
    h_.add_span(points);
    h_.add(color);
    h_.add(width);
    h_.add(round_caps);
    h_.add(antialiased);
  }
  void draw_polygon(std::span<const Vec2> points, std::span<const Color> colors, const Texture* texture,
                    std::span<const Vec2> uvs) override {
    op(4);
    reach(points, 0.0f);
    h_.add_span(points);
    h_.add_span(colors);
    h_.add(texture);
    h_.add_span(uvs);
  }
  void draw_circle(Vec2 center, float radius, Color color, bool filled, float width, bool antialiased,
                   int segments) override {
    op(5);
    reach(Rect2(center - Vec2{radius, radius}, Vec2{radius * 2.0f, radius * 2.0f}), width);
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
    reach(Rect2(center - Vec2{radius, radius}, Vec2{radius * 2.0f, radius * 2.0f}), width);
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
    // Clear texels leave the pixels under them as they were: only the inked part reaches.
    if (const std::optional<Rect2> inked = inked_part(texture, dst, src, flip_h, flip_v)) reach(*inked, 0.0f);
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
    text_ = true;
    // Placed as the real canvas places it: its measured block aligned in the
    // box, with room for glyphs that lean out of it.
    const Vec2 size = measure_text(text, style, (style.wrap || style.ellipsis) ? box.size.x : 0.0f);
    Vec2 pos = box.position;
    if (box.size.x > 0.0f) {
      if (style.h_align == HAlign::Center) pos.x += (box.size.x - size.x) * 0.5f;
      if (style.h_align == HAlign::Right) pos.x += box.size.x - size.x;
    }
    if (box.size.y > 0.0f) {
      if (style.v_align == VAlign::Center) pos.y += (box.size.y - size.y) * 0.5f;
      if (style.v_align == VAlign::Bottom) pos.y += box.size.y - size.y;
    }
    reach(Rect2(pos, size), static_cast<float>(style.font_size) * 0.25f + 1.0f);
    h_.add(text);
    h_.add(box);
    h_.add(style);
  }
  void draw_style_box(Rect2 rect, const StyleBox& style) override {
    op(9);
    reach(rect, style.border_width + style.shadow_size + std::abs(style.shadow_offset.x) +
                    std::abs(style.shadow_offset.y) + 1.0f);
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

  Hash& hash() { return h_; }
  // The item's reach in whole output pixels.
  Rect2 item_reach() const {
    if (!reached_) return Rect2{};
    // Two pixels more on each side: soft edges and rounding outwards.
    const float x0 = std::floor(reach_.position.x) - 2.0f, y0 = std::floor(reach_.position.y) - 2.0f;
    return Rect2(x0, y0, std::ceil(reach_.end().x) + 2.0f - x0, std::ceil(reach_.end().y) + 2.0f - y0);
  }
  bool draws_text() const { return text_; }

 private:
  void op(int code) { h_.add(code); }
  // Points in the item's space, grown by `pad` of its units (a stroke's width).
  void reach(std::span<const Vec2> points, float pad) {
    const Transform2D full = to_output_ * local_;
    const float scale = std::max(full.x.length(), full.y.length());
    const float grow = (std::abs(pad) + 1.0f) * scale;
    for (const Vec2& p : points) {
      const Vec2 q = full.xform(p);
      const Rect2 r(q - Vec2{grow, grow}, Vec2{grow * 2.0f, grow * 2.0f});
      reach_ = reached_ ? reach_.merge(r) : r;
      reached_ = true;
    }
  }
  void reach(Rect2 rect, float pad) {
    rect = rect.abs();
    const Vec2 corners[4] = {rect.position, {rect.end().x, rect.position.y}, rect.end(), {rect.position.x, rect.end().y}};
    reach(std::span<const Vec2>(corners), pad);
  }

  Hash h_;
  Transform2D to_output_;
  Rect2 reach_;
  bool reached_ = false;
  bool text_ = false;
  Transform2D local_;
  Color modulate_;
  std::vector<Transform2D> stack_;
};

}  // namespace

namespace {

// What a frame would show: its items, and for each a hash and its reach.
struct FramePrint {
  std::uint64_t whole = 0;  // sizes, clear colour and every item
  std::uint64_t setting = 0;  // sizes and clear colour alone
  std::vector<DrawItem> items;
  std::vector<ItemPrint> prints;
};

FramePrint print_frame(SceneTree& tree, const RenderTarget& target) {
  // The view follows the target, as in a draw, before anything is laid out.
  set_view_size(target.logical_size());
  FramePrint f;
  Hash whole;
  whole.add(target.logical_size());
  whole.add(target.output_size());
  whole.add(get_clear_color());
  f.setting = whole.value();
  HashingCanvas canvas(target.logical_to_output());
  f.items = collect_draw_items(tree.root(), world_canvas_transform(&tree));
  f.prints.reserve(f.items.size());
  for (const DrawItem& d : f.items) {
    canvas.begin_item(d.transform, d.modulate);
    Hash& hash = canvas.hash();
    hash.add(d.layer);
    hash.add(d.z);
    hash.add(d.clip.has_value());
    if (d.clip) hash.add(*d.clip);
    d.item->_draw(canvas);
    f.prints.push_back({hash.value(), canvas.item_reach(), canvas.draws_text(), d.item});
    whole.add(hash.value());
  }
  f.whole = whole.value();
  return f;
}

// Past this share of the content a partial redraw saves too little; past
// this many regions every item is drawn too many times over (a dozen keeps
// the fourteen portraits drifting over a menu apart, which merged into six
// redrew half as much again).
constexpr float kMaxRegionShare = 0.6f;
constexpr size_t kMaxRegions = 12;
// Merging costs the cube of the rectangles' count: a battle changes hundreds of
// items a frame, and is drawn whole long before this many.
constexpr size_t kMaxChangedRects = 64;

float area(const Rect2& r) { return r.size.x * r.size.y; }
// Whether two rectangles share pixels (touching edges do not).
bool overlap(const Rect2& a, const Rect2& b) {
  return a.position.x < b.end().x && b.position.x < a.end().x && a.position.y < b.end().y && b.position.y < a.end().y;
}

// Merges rectangles until none overlap and there are at most kMaxRegions,
// each time the pair whose union adds the least area (overlapping pairs first).
void merge_regions(std::vector<Rect2>& rects) {
  for (;;) {
    size_t best_a = 0, best_b = 0;
    float best_cost = 0.0f;
    bool found = false, overlapping = false;
    for (size_t i = 0; i < rects.size(); ++i) {
      for (size_t j = i + 1; j < rects.size(); ++j) {
        const bool o = overlap(rects[i], rects[j]);
        if (!o && (overlapping || rects.size() <= kMaxRegions)) continue;
        const float cost = area(rects[i].merge(rects[j])) - area(rects[i]) - area(rects[j]);
        if (!found || (o && !overlapping) || cost < best_cost) {
          best_a = i;
          best_b = j;
          best_cost = cost;
          found = true;
          overlapping = o;
        }
      }
    }
    if (!found) return;
    rects[best_a] = rects[best_a].merge(rects[best_b]);
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(best_b));
  }
}

}  // namespace

std::uint64_t frame_signature(SceneTree& tree, const RenderTarget& target) { return print_frame(tree, target).whole; }

ChangedFrameDrawer::ChangedFrameDrawer() = default;
ChangedFrameDrawer::~ChangedFrameDrawer() = default;

std::optional<std::vector<Rect2>> ChangedFrameDrawer::changed_regions(const std::vector<ItemPrint>& now,
                                                                       std::uint64_t setting,
                                                                       const RenderTarget& target) const {
  // Only a software target keeps its last picture to draw over.
  if (!shown_ || !target.surface() || setting != setting_) return std::nullopt;
  const Rect2 content = target.content_rect();
  const float cx0 = std::floor(content.position.x), cy0 = std::floor(content.position.y);
  const float cx1 = std::ceil(content.end().x), cy1 = std::ceil(content.end().y);
  std::vector<Rect2> rects;
  auto add = [&](const Rect2& r) {
    const float x0 = std::max(r.position.x, cx0), y0 = std::max(r.position.y, cy0);
    const float x1 = std::min(r.end().x, cx1), y1 = std::min(r.end().y, cy1);
    if (x1 > x0 && y1 > y0) rects.emplace_back(x0, y0, x1 - x0, y1 - y0);
    return rects.size() <= kMaxChangedRects;
  };
  // A pixel no changed, new or gone item reaches is covered by the same items
  // in the same order as before, drawing the same: it keeps its colour. So the
  // items of both frames are paired in order (by place when their count is the
  // same, by item when items came or went: a portrait that drifts in or out).
  if (now.size() == prints_.size()) {
    for (size_t i = 0; i < now.size(); ++i) {
      if (prints_[i].hash == now[i].hash) continue;
      if (!add(prints_[i].reach) || !add(now[i].reach)) return std::nullopt;
    }
  } else {
    // The same items lead and end both lists (a battle gives up there, having
    // changed too much); those between are paired by item.
    const size_t m = prints_.size(), n = now.size();
    auto pair = [&](const ItemPrint& old, const ItemPrint& p) {
      return old.hash == p.hash || (add(old.reach) && add(p.reach));
    };
    size_t head = 0, tail = 0;
    for (; head < std::min(m, n) && prints_[head].item == now[head].item; ++head)
      if (!pair(prints_[head], now[head])) return std::nullopt;
    for (; tail < std::min(m, n) - head && prints_[m - 1 - tail].item == now[n - 1 - tail].item; ++tail)
      if (!pair(prints_[m - 1 - tail], now[n - 1 - tail])) return std::nullopt;
    std::unordered_map<const void*, size_t> before;
    before.reserve(m - tail - head);
    for (size_t i = head; i < m - tail; ++i)
      if (!before.emplace(prints_[i].item, i).second) return std::nullopt;
    std::vector<bool> paired(m, false);
    size_t next = head;  // pairs keep the order: the next one is after this old item
    for (size_t j = head; j < n - tail; ++j) {
      const auto was = before.find(now[j].item);
      if (was == before.end()) {
        if (!add(now[j].reach)) return std::nullopt;
        continue;
      }
      if (was->second < next) return std::nullopt;  // reordered
      next = was->second + 1;
      paired[was->second] = true;
      if (!pair(prints_[was->second], now[j])) return std::nullopt;
    }
    for (size_t i = head; i < m - tail; ++i)
      if (!paired[i] && !add(prints_[i].reach)) return std::nullopt;
  }
  merge_regions(rects);
  float total = 0.0f;
  for (const Rect2& r : rects) total += area(r);
  if (total > kMaxRegionShare * (cx1 - cx0) * (cy1 - cy0)) return std::nullopt;
  return rects;
}

bool ChangedFrameDrawer::draw(SceneTree& tree, RenderTarget& target) {
  FramePrint f = print_frame(tree, target);
  if (shown_ && f.whole == signature_) {
    ++skipped_;
    target.skip_frame();
    return false;
  }
  const Vec2 out = target.output_size();
  std::optional<std::vector<Rect2>> regions;
  if (partial_) regions = changed_regions(f.prints, f.setting, target);
  bool drew = true;
  if (!regions) {
    draw_frame(target, f.items);
    target.end_frame();
    pixels_drawn_ += out.x * out.y;
  } else if (!regions->empty()) {
    for (const Rect2& r : *regions) pixels_drawn_ += area(r);
    // An item is drawn only into the regions it reaches. A text that reaches
    // none is still drawn once (into the first, where it shows nothing), since
    // what a frame's texts leave in the text caches shapes later frames.
    std::vector<bool> unseen_text(f.prints.size(), false);
    for (size_t i = 0; i < f.prints.size(); ++i)
      unseen_text[i] = f.prints[i].text && std::none_of(regions->begin(), regions->end(), [&](const Rect2& r) {
                         return overlap(f.prints[i].reach, r);
                       });
    const Rect2 first = regions->front();
    target.set_redraw_regions(std::move(*regions));
    draw_frame(target, f.items, [&f, &unseen_text, first](size_t i, const Rect2& region) {
      return overlap(f.prints[i].reach, region) || (unseen_text[i] && region == first);
    });
    target.end_frame();
  } else {
    drew = false;  // changed only where nothing shows
  }
  shown_ = true;
  signature_ = f.whole;
  setting_ = f.setting;
  prints_ = std::move(f.prints);
  if (!drew) {
    ++skipped_;
    target.skip_frame();
    return false;
  }
  ++drawn_;
  pixels_shown_ += out.x * out.y;
  return true;
}

}  // namespace engine
