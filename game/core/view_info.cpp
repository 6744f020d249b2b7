/*
 * Keeps one replaceable provider function and asks it on each call; while it is empty the answer
 * is nullopt.
 */
#include "game/core/view_info.hpp"

namespace game {

namespace {
ViewRectProvider& provider() {
  static ViewRectProvider p;
  return p;
}
}  // namespace

void set_view_rect_provider(ViewRectProvider p) { provider() = std::move(p); }

std::optional<engine::Rect2> current_view_rect(engine::SceneTree& tree) {
  if (!provider()) return std::nullopt;
  return provider()(tree);
}

}  // namespace game
