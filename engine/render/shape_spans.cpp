/*
 * Records a shape as horizontal runs of pixels per row, so that it can be blended again later
 * without working out its coverage anew. Recording starts with reset, goes on through fill and
 * pixel in drawing order, and ends with finish, which packs the rows into the flat arrays that
 * draw reads. Fill runs carry their colour in value; the other kinds carry an index into the
 * shared colour list.
 */
#include "engine/render/shape_spans.hpp"

#include <algorithm>

#include "engine/render/software_pixels.hpp"

namespace engine::soft {

void ShapeSpans::reset(int top, int rows) {
  top_ = top;
  building_.assign(static_cast<size_t>(std::max(rows, 0)), {});
  row_start_.clear();
  runs_.clear();
  colours_.clear();
}

// The row must lie within the range given to reset, as y is not checked. Only the last run is
// tried for merging, which keeps the blending order.
void ShapeSpans::fill(int y, int x0, int x1, std::uint32_t premultiplied) {
  if (x1 <= x0) return;
  std::vector<PixelRun>& row = building_[static_cast<size_t>(y - top_)];
  // Neighbouring triangles of one colour meet without a gap or an overlap:
  // one fill of both writes each pixel as the two did.
  if (!row.empty() && row.back().kind == RunKind::Fill && row.back().value == premultiplied) {
    if (row.back().x1 == x0) {
      row.back().x1 = x1;
      return;
    }
    if (row.back().x0 == x1) {
      row.back().x0 = x0;
      return;
    }
  }
  row.push_back(PixelRun{x0, x1, RunKind::Fill, premultiplied});
}

void ShapeSpans::pixel(int y, int x, RunKind kind, std::uint32_t colour) {
  std::vector<PixelRun>& row = building_[static_cast<size_t>(y - top_)];
  // A run's colours must be contiguous in colours_, so a pixel on another row in between breaks
  // it: value 10 with 2 pixels needs size 12, not 13.
  if (row.empty() || row.back().kind != kind || row.back().x1 != x ||
      row.back().value + static_cast<std::uint32_t>(row.back().x1 - row.back().x0) != colours_.size())
    row.push_back(PixelRun{x, x, kind, static_cast<std::uint32_t>(colours_.size())});
  row.back().x1 = x + 1;
  colours_.push_back(colour);
}

void ShapeSpans::finish() {
  // Rows holding 2, 0 and 1 runs give starts 0, 2, 2, 3; the extra entry ends the last row.
  row_start_.assign(building_.size() + 1, 0);
  for (size_t r = 0; r < building_.size(); ++r) {
    row_start_[r] = static_cast<std::uint32_t>(runs_.size());
    runs_.insert(runs_.end(), building_[r].begin(), building_[r].end());
  }
  row_start_[building_.size()] = static_cast<std::uint32_t>(runs_.size());
  building_.clear();
  building_.shrink_to_fit();
  runs_.shrink_to_fit();
  colours_.shrink_to_fit();
}

void ShapeSpans::draw(void* pixels, int pitch, int x0, int x1, int y0, int y1) const {
  y0 = std::max(y0, top_);
  y1 = std::min(y1, bottom());
  for (int y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
    const size_t r = static_cast<size_t>(y - top_);
    for (std::uint32_t i = row_start_[r]; i < row_start_[r + 1]; ++i) {
      const PixelRun& run = runs_[i];
      const int xs = std::max(run.x0, x0), xe = std::min(run.x1, x1);
      if (xe <= xs) continue;
      if (run.kind == RunKind::Fill) {
        fill_span(row + xs, xe - xs, run.value);
        continue;
      }
      // Skips the colours clipped off at the left: value 10, run.x0 5 and xs 6 start at index 11.
      const std::uint32_t* c = colours_.data() + run.value + (xs - run.x0);
      if (run.kind == RunKind::Over) {
        for (int x = xs; x < xe; ++x, ++c) row[x] = over(row[x], *c);
        continue;
      }
      for (int x = xs; x < xe; ++x, ++c) row[x] = blend_straight(row[x], *c);
    }
  }
}

size_t ShapeSpans::bytes() const {
  return sizeof(*this) + row_start_.capacity() * sizeof(std::uint32_t) + runs_.capacity() * sizeof(PixelRun) +
         colours_.capacity() * sizeof(std::uint32_t);
}

}  // namespace engine::soft
