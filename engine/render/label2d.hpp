#pragma once
// Text placed in the world (damage numbers, popups): a box whose top-left
// corner is the node's position, the text laid out inside it by the style.
// The box grows to fit text that needs more room. Scale and rotation turn
// about the pivot (a point in the box), like a control's pivot offset.
#include <string>

#include "engine/core/node2d.hpp"
#include "engine/render/canvas.hpp"

namespace engine {

class Label2D final : public Node2D {
 public:
  // Its transform turns about the pivot, so it is made when read.
  Label2D() { kept_local_ = nullptr; }
  explicit Label2D(StringName name) : Node2D(name) { kept_local_ = nullptr; }

  void set_text(std::string text) { text_ = std::move(text); }
  const std::string& get_text() const { return text_; }
  void set_style(const TextStyle& style) { style_ = style; }
  const TextStyle& get_style() const { return style_; }
  TextStyle& style() { return style_; }

  // The box's minimum size; (0, 0) fits the text exactly.
  void set_size(Vec2 size) { size_ = Vec2{std::max(size.x, 0.0f), std::max(size.y, 0.0f)}; }
  Vec2 get_minimum_size() const { return size_; }
  // The box as drawn: the minimum size grown to the text's size.
  Vec2 get_size() const;
  void set_pivot_offset(Vec2 p) { pivot_ = p; }
  Vec2 get_pivot_offset() const { return pivot_; }

  Transform2D get_local_transform() const override;
  void _draw(Canvas& canvas) override;

 private:
  std::string text_;
  TextStyle style_;
  Vec2 size_;
  Vec2 pivot_;
};

}  // namespace engine
