#pragma once
// A fingerprint of what a frame would show, for a window that need not draw
// again when nothing changed. It walks the same visible items the draw does
// and runs their _draw into a canvas that hashes every call and its arguments
// (images by id and pixel version, texts by their bytes and style) instead of
// rasterising anything, so equal fingerprints mean equal pictures at a small
// share of a draw's cost. The view and output sizes and the clear colour are
// part of it.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class SceneTree;
class RenderTarget;

std::uint64_t frame_signature(SceneTree& tree, const RenderTarget& target);

// One drawn item's hash and the output pixels it can reach.
struct ItemPrint {
  std::uint64_t hash = 0;
  Rect2 reach;
  bool text = false;  // it draws a text
  const void* item = nullptr;  // which item, to match frames whose items came or went
};

// Draws a tree's frames into a target, skipping any that would show the
// picture already there; `invalidate` makes the next one draw (a window
// whose contents were lost or resized). On a software target it redraws and
// shows only the pixels the changed items covered before and cover now, in
// a few rectangles, unless that is most of the content or items changed
// their order (items that came or went are redrawn where they reach).
class ChangedFrameDrawer {
 public:
  ChangedFrameDrawer();
  ~ChangedFrameDrawer();
  // Off: every drawn frame is drawn whole.
  void set_partial(bool on) { partial_ = on; }
  // Draws (and ends) the frame unless it would be the last one again; true when it drew.
  bool draw(SceneTree& tree, RenderTarget& target);
  void invalidate() { shown_ = false; }
  std::int64_t frames_drawn() const { return drawn_; }
  std::int64_t frames_skipped() const { return skipped_; }
  // The share of the output drawn over the frames drawn.
  double drawn_share() const { return pixels_shown_ > 0.0 ? pixels_drawn_ / pixels_shown_ : 0.0; }

 private:
  // The rectangles to redraw (whole pixels, apart; empty: none show), or none for the whole frame.
  std::optional<std::vector<Rect2>> changed_regions(const std::vector<ItemPrint>& now, std::uint64_t setting,
                                      const RenderTarget& target) const;
  bool partial_ = true;
  std::uint64_t setting_ = 0;
  std::vector<ItemPrint> prints_;
  double pixels_drawn_ = 0.0, pixels_shown_ = 0.0;
  bool shown_ = false;
  std::uint64_t signature_ = 0;
  std::int64_t drawn_ = 0;
  std::int64_t skipped_ = 0;
};

}  // namespace engine
