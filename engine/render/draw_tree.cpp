#include "engine/render/draw_tree.hpp"

#include <algorithm>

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
};

struct Collector {
  std::vector<DrawItem> items;
  std::vector<size_t> order;
  Transform2D world_view;

  void visit(Node* node, const Context& ctx) {
    if (auto* layer = dynamic_cast<CanvasLayer*>(node)) {
      if (!layer->is_visible()) return;
      Transform2D t = Transform2D::make(layer->get_offset(), 0.0f, layer->get_layer_scale());
      Context inner{t, t, Color::white(), 0, layer->get_layer()};
      for (Node* c : node->get_children()) visit(c, inner);
      return;
    }
    auto* item = dynamic_cast<CanvasItem*>(node);
    if (!item) {
      // Plain nodes break the chain of transforms, modulation and z, as they do for the items themselves.
      Context inner{ctx.base, ctx.base, Color::white(), 0, ctx.layer};
      for (Node* c : node->get_children()) visit(c, inner);
      return;
    }
    if (!item->is_visible()) return;
    Context inner = ctx;
    inner.parent = (item->is_top_level() ? ctx.base : ctx.parent) * item->get_local_transform();
    inner.modulate = ctx.modulate * item->get_modulate();
    inner.z = item->is_z_relative() ? ctx.z + item->get_z_index() : item->get_z_index();
    items.push_back(DrawItem{item, inner.parent, inner.modulate * item->get_self_modulate(), ctx.layer, inner.z});
    for (Node* c : node->get_children()) visit(c, inner);
  }
};

}  // namespace

std::vector<DrawItem> collect_draw_items(Node* root, const Transform2D& world_view) {
  Collector col;
  col.world_view = world_view;
  if (!root) return {};
  Context ctx{world_view, world_view, Color::white(), 0, 0};
  col.visit(root, ctx);
  std::stable_sort(col.items.begin(), col.items.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.layer != b.layer ? a.layer < b.layer : a.z < b.z;
  });
  return std::move(col.items);
}

void draw_frame(SceneTree& tree, RenderTarget& target) {
  set_view_size(target.logical_size());
  target.begin_frame(get_clear_color());
  SdlCanvas canvas(target);
  for (const DrawItem& d : collect_draw_items(tree.root(), world_canvas_transform(&tree))) {
    canvas.begin_item(d.transform, d.modulate);
    d.item->_draw(canvas);
  }
  canvas.end_items();
}

}  // namespace engine
