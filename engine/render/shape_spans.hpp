#pragma once
// A software target's shapes kept as the pixel runs they write, row by row.
// An idle menu redraws the same rounded panels into a dozen small regions a
// frame; working out their triangles again each time cost more than the
// pixels they write. A shape's runs do not depend on where it is clipped, so
// runs made once for the whole target, cut to each region's clip, write
// exactly the pixels a direct draw there writes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/software_pixels.hpp"

namespace engine::soft {

// A straight ARGB colour over a premultiplied pixel by its own alpha; an opaque one replaces it.
inline std::uint32_t blend_straight(std::uint32_t d, std::uint32_t argb) {
  const std::uint32_t a = argb >> 24;
  if (a == 255) return argb;
  const std::uint32_t r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff, inv = 255 - a;
  return ((a + div255((d >> 24) * inv)) << 24) | (div255(r * a + ((d >> 16) & 0xff) * inv) << 16) |
         (div255(g * a + ((d >> 8) & 0xff) * inv) << 8) | div255(b * a + (d & 0xff) * inv);
}

// What one run does to its pixels.
enum class RunKind : std::uint8_t {
  Fill,      // one premultiplied colour over every pixel (fill_span)
  Over,      // each pixel's own premultiplied colour over it
  Straight,  // each pixel's own straight colour (ARGB) blended by its alpha; opaque ones replace
};

struct PixelRun {
  std::int32_t x0 = 0, x1 = 0;  // columns, end exclusive
  RunKind kind = RunKind::Fill;
  std::uint32_t value = 0;  // Fill: the colour; else where the run's colours start in `colours`
};

// A shape's runs, in the order a direct draw writes them within each row.
class ShapeSpans {
 public:
  // Rows from `top` on, `rows` of them.
  void reset(int top, int rows);
  // Appends to row y (in the order the pixels are written); a fill that
  // meets the row's last fill of the same colour on either side, or a pixel
  // next to the row's last run of its kind, extends it.
  void fill(int y, int x0, int x1, std::uint32_t premultiplied);
  void pixel(int y, int x, RunKind kind, std::uint32_t colour);
  // Ends the building: rows become ranges of one list.
  void finish();
  // Writes rows [y0, y1) cut to columns [x0, x1) into the rows of `pixels` (`pitch` bytes apart).
  void draw(void* pixels, int pitch, int x0, int x1, int y0, int y1) const;
  size_t bytes() const;
  int top() const { return top_; }
  int bottom() const { return top_ + static_cast<int>(row_start_.empty() ? building_.size() : row_start_.size() - 1); }

 private:
  int top_ = 0;
  std::vector<std::vector<PixelRun>> building_;  // per row while building
  std::vector<std::uint32_t> row_start_;         // row r's runs: [row_start_[r], row_start_[r + 1])
  std::vector<PixelRun> runs_;
  std::vector<std::uint32_t> colours_;
};

// What made a shape's runs, as the bits of its numbers: equal keys make equal runs.
using ShapeKey = std::array<std::uint32_t, 40>;

// Runs by key, made the second frame in a row a key is asked for, so a shape
// that changes every frame (a pulsing glow) is drawn straight and keeps
// nothing. Bounded by bytes; unused ones go after a couple of seconds.
class ShapeSpanCache {
 public:
  struct Entry {
    ShapeKey key;
    std::shared_ptr<const ShapeSpans> spans;
    std::uint64_t last_frame = 0;
  };
  explicit ShapeSpanCache(size_t max_bytes = 16u << 20) : max_bytes_(max_bytes) {}
  // The runs for the key; none yet while `want` says not to make them (see above).
  std::shared_ptr<const ShapeSpans> find(const ShapeKey& key, bool& want) {
    const std::uint64_t hash = hash_of(key);
    want = false;
    if (auto it = entries_.find(hash); it != entries_.end() && it->second.key == key) {
      it->second.last_frame = frame_;
      return it->second.spans;
    }
    auto [seen, first] = asked_.try_emplace(hash, frame_);
    if (!first && seen->second + 1 == frame_) want = true;  // asked for the frame before too
    if (!first && seen->second != frame_) seen->second = frame_;
    return nullptr;
  }
  void put(const ShapeKey& key, std::shared_ptr<const ShapeSpans> spans) {
    const std::uint64_t hash = hash_of(key);
    const size_t b = spans->bytes();
    if (b > max_bytes_ / 4) return;
    if (auto it = entries_.find(hash); it != entries_.end()) {
      bytes_ -= it->second.spans->bytes();
      entries_.erase(it);
    }
    while (bytes_ + b > max_bytes_ && !entries_.empty()) drop_oldest();
    bytes_ += b;
    entries_[hash] = Entry{key, std::move(spans), frame_};
    asked_.erase(hash);
  }
  void end_frame(std::uint64_t ttl_frames = 120) {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (frame_ - it->second.last_frame > ttl_frames) {
        bytes_ -= it->second.spans->bytes();
        it = entries_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = asked_.begin(); it != asked_.end();) it = frame_ - it->second > 2 ? asked_.erase(it) : std::next(it);
  }
  size_t bytes() const { return bytes_; }
  size_t size() const { return entries_.size(); }
  void clear() {
    entries_.clear();
    asked_.clear();
    bytes_ = 0;
  }

 private:
  static std::uint64_t hash_of(const ShapeKey& key) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint32_t w : key) h = (h ^ w) * 1099511628211ull;
    return h;
  }
  void drop_oldest() {
    auto oldest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->second.last_frame < oldest->second.last_frame) oldest = it;
    bytes_ -= oldest->second.spans->bytes();
    entries_.erase(oldest);
  }
  size_t max_bytes_;
  size_t bytes_ = 0;
  std::uint64_t frame_ = 0;
  std::unordered_map<std::uint64_t, Entry> entries_;
  std::unordered_map<std::uint64_t, std::uint64_t> asked_;  // hash -> the last frame it was asked for
};

}  // namespace engine::soft
