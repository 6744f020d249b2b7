#pragma once
// Where fighters stand, for a loop that asks it of many fighters at once.
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/node2d.hpp"

namespace game {

// The same floats as Node2D::get_global_position (each ancestor maps the point
// in turn), with the ancestors' transforms read once for all the fighters of
// one parent. Meant to live for one loop: nothing may move a parent meanwhile.
class StandingPlaces {
 public:
  engine::Vec2 of(const engine::Node2D& node) {
    engine::Vec2 p = node.local_transform().origin;
    if (node.is_top_level()) return p;
    return through_ancestors(node.get_parent(), p);
  }

  // `p`, given in `parent`'s space, mapped by `parent` and each ancestor in turn.
  engine::Vec2 through_ancestors(const engine::Node* parent, engine::Vec2 p) {
    if (!read_ || parent != parent_) read_chain(parent);
    for (const engine::Transform2D& t : chain_) p = t.xform(p);
    return p;
  }

  // For a loop in which something may have moved the parents read so far.
  void forget() { read_ = false; }

 private:
  void read_chain(const engine::Node* parent) {
    read_ = true;
    parent_ = parent;
    chain_.clear();
    for (const engine::Node* n = parent; n; n = n->get_parent()) {
      const engine::CanvasItem* ci = n->canvas_item();
      if (!ci) break;
      chain_.push_back(ci->local_transform());
      if (ci->is_top_level()) break;
    }
  }

  bool read_ = false;
  const engine::Node* parent_ = nullptr;
  std::vector<engine::Transform2D> chain_;
};

}  // namespace game
