#pragma once
// A label that keeps the box it is given: its text is placed in that box by
// the style's alignment even when the text (with a thick outline) is taller
// or wider, where a plain label would grow its box and move the text.
#include "engine/ui/widgets.hpp"

namespace game {

class BoxedLabel : public engine::Label {
 public:
  using engine::Label::Label;
  engine::Vec2 _get_minimum_size() const override { return {}; }

 protected:
  bool sized_by_text() const override { return false; }
};

}  // namespace game
