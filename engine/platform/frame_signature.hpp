#pragma once
// A fingerprint of what a frame would show, for a window that need not draw
// again when nothing changed. It walks the same visible items the draw does
// and runs their _draw into a canvas that hashes every call and its arguments
// (images by id and pixel version, texts by their bytes and style) instead of
// rasterising anything, so equal fingerprints mean equal pictures at a small
// share of a draw's cost. The view and output sizes and the clear colour are
// part of it.
#include <cstdint>

namespace engine {

class SceneTree;
class RenderTarget;

std::uint64_t frame_signature(SceneTree& tree, const RenderTarget& target);

// Draws a tree's frames into a target, skipping any that would show the
// picture already there; `invalidate` makes the next one draw (a window
// whose contents were lost or resized).
class ChangedFrameDrawer {
 public:
  // Draws (and ends) the frame unless it would be the last one again; true when it drew.
  bool draw(SceneTree& tree, RenderTarget& target);
  void invalidate() { shown_ = false; }
  std::int64_t frames_drawn() const { return drawn_; }
  std::int64_t frames_skipped() const { return skipped_; }

 private:
  bool shown_ = false;
  std::uint64_t signature_ = 0;
  std::int64_t drawn_ = 0;
  std::int64_t skipped_ = 0;
};

}  // namespace engine
