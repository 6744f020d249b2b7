#pragma once
// A layer drawn in screen space on top of (or below) the world, ordered by its layer number.
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"

namespace engine {

class CanvasLayer : public Node {
 public:
  using Node::Node;
  CanvasLayer* as_canvas_layer() override { return this; }
  void set_layer(int layer) { layer_ = layer; }
  int get_layer() const { return layer_; }
  void set_visible(bool v) { visible_ = v; }
  bool is_visible() const { return visible_; }
  // Screen-space offset and scale of the layer's contents.
  void set_offset(Vec2 o) { offset_ = o; }
  Vec2 get_offset() const { return offset_; }
  // Nothing sets it yet; drawing and hit tests honour it (the layer's face).
  void set_layer_scale(Vec2 s) { scale_ = s; }
  Vec2 get_layer_scale() const { return scale_; }

 private:
  int layer_ = 1;
  bool visible_ = true;
  Vec2 offset_;
  Vec2 scale_{1.0f, 1.0f};
};

}  // namespace engine
