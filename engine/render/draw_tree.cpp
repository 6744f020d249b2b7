#include "engine/render/draw_tree.hpp"

#include <algorithm>
#include <cstdint>

#include "engine/core/canvas_layer.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/camera2d.hpp"
#include "engine/render/sdl_canvas.hpp"
#include "engine/render/view.hpp"

namespace engine {

namespace {

struct Context {
  Transform2D parent;     // parent's canvas transform (layer or world space)
  Transform2D base;       // the space's own transform: top-level items start here
  Color modulate;         // product of ancestors' modulate
  int z = 0;              // parent's effective z
  int layer = 0;
  std::optional<Rect2> clip;  // view-space clip of clipping ancestors
};

// The view-space bounds of a local rectangle, cut by the clip already in force.
Rect2 clip_bounds(const Transform2D& t, Rect2 r, const std::optional<Rect2>& outer) {
  Rect2 b(t.xform(r.position), Vec2{});
  b = b.expand(t.xform({r.end().x, r.position.y})).expand(t.xform(r.end())).expand(t.xform({r.position.x, r.end().y}));
  if (!outer) return b;
  Vec2 a{std::max(b.position.x, outer->position.x), std::max(b.position.y, outer->position.y)};
  Vec2 e{std::min(b.end().x, outer->end().x), std::min(b.end().y, outer->end().y)};
  return Rect2(a, Vec2{std::max(0.0f, e.x - a.x), std::max(0.0f, e.y - a.y)});
}

struct Collector {
  std::vector<DrawItem> items;
  std::vector<size_t> order;
  Transform2D world_view;

  void visit(Node* node, const Context& ctx) {
    auto* item = node->as_canvas_item();
    if (CanvasLayer* layer = item ? nullptr : node->as_canvas_layer()) {
      if (!layer->is_visible()) return;
      Transform2D t = Transform2D::make(layer->get_offset(), 0.0f, layer->get_layer_scale());
      Context inner{t, t, Color::white(), 0, layer->get_layer(), std::nullopt};
      for (const auto& c : node->children_view()) visit(c.get(), inner);
      return;
    }
    if (!item) {
      // Plain nodes break the chain of transforms, modulation and z, as they do for the items themselves.
      Context inner{ctx.base, ctx.base, Color::white(), 0, ctx.layer, ctx.clip};
      for (const auto& c : node->children_view()) visit(c.get(), inner);
      return;
    }
    if (!item->is_visible()) return;
    Context inner = ctx;
    inner.parent = (item->is_top_level() ? ctx.base : ctx.parent) * item->local_transform();
    inner.modulate = ctx.modulate * item->get_modulate();
    inner.z = item->is_z_relative() ? ctx.z + item->get_z_index() : item->get_z_index();
    if (auto r = item->get_clip_rect()) inner.clip = clip_bounds(inner.parent, *r, ctx.clip);
    items.push_back(
        DrawItem{item, inner.parent, inner.modulate * item->get_self_modulate(), ctx.layer, inner.z, inner.clip});
    for (const auto& c : node->children_view()) visit(c.get(), inner);
  }
};

}  // namespace

std::vector<DrawItem> collect_draw_items(Node* root, const Transform2D& world_view) {
  if (!root) return {};
  if (SceneTree* tree = root->get_tree()) tree->drawing.emit();
  Collector col;
  col.world_view = world_view;
  // Last frame's count: the list grows once, not by doubling through the frame.
  static thread_local size_t last_count = 0;
  col.items.reserve(last_count);
  Context ctx{world_view, world_view, Color::white(), 0, 0, std::nullopt};
  col.visit(root, ctx);
  last_count = col.items.size();
  // Sorted by (layer, z, place in the tree): the stable order, moving small keys instead of whole items.
  struct Key {
    int layer, z;
    std::uint32_t index;
  };
  std::vector<Key> keys(col.items.size());
  bool sorted = true;
  for (size_t i = 0; i < keys.size(); ++i) {
    keys[i] = Key{col.items[i].layer, col.items[i].z, static_cast<std::uint32_t>(i)};
    if (i > 0 && (keys[i].layer < keys[i - 1].layer ||
                  (keys[i].layer == keys[i - 1].layer && keys[i].z < keys[i - 1].z)))
      sorted = false;
  }
  if (sorted) return std::move(col.items);
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.z != b.z) return a.z < b.z;
    return a.index < b.index;
  });
  std::vector<DrawItem> out;
  out.reserve(keys.size());
  for (const Key& k : keys) out.push_back(col.items[k.index]);
  return out;
}

namespace {
void draw_item(SdlCanvas& canvas, const DrawItem& d) {
  canvas.begin_item(d.transform, d.modulate);
  if (d.clip) {
    // The clip is in view space: push it through the inverse of the item's transform.
    canvas.push_transform(d.transform.affine_inverse());
    canvas.push_clip_rect(*d.clip);
    canvas.pop_transform();
  }
  d.item->_draw(canvas);
  if (d.clip) canvas.pop_clip_rect();
}
}  // namespace

void draw_frame(SceneTree& tree, RenderTarget& target) {
  set_view_size(target.logical_size());
  draw_frame(target, collect_draw_items(tree.root(), world_canvas_transform(&tree)));
}

void draw_frame(RenderTarget& target, const std::vector<DrawItem>& items,
                const std::function<bool(size_t item, const Rect2& region)>& reaches) {
  target.begin_frame(get_clear_color());
  SdlCanvas canvas(target);
  // The regions do not overlap, so drawing each item into each of them in
  // turn leaves every pixel as drawing the items region by region would.
  const std::vector<Rect2> regions = target.redraw_regions();
  if (regions.empty()) {
    for (const DrawItem& d : items) draw_item(canvas, d);
  } else {
    for (size_t i = 0; i < items.size(); ++i) {
      for (const Rect2& region : regions) {
        if (reaches && !reaches(i, region)) continue;
        target.select_region(&region);
        draw_item(canvas, items[i]);
      }
    }
    target.select_region(nullptr);
  }
  canvas.end_items();
}

}  // namespace engine
