#pragma once
// Text layout and rasterising: splitting into runs by the face that covers
// each character, line breaking (words for Latin, any character for CJK,
// no line starting with closing punctuation), ellipsis, and rendering a laid
// out block into one texture with its outline. Laid-out blocks are cached, so
// an unchanged label costs a look-up per frame.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/canvas.hpp"

namespace engine::text {

struct TextRun {
  int face = 0;
  std::string text;
  float width = 0.0f;  // at the layout's size, outline excluded
};

struct TextLine {
  std::vector<TextRun> runs;
  float width = 0.0f;
};

struct TextLayout {
  std::vector<TextLine> lines;
  Vec2 size;                // the block, outline included
  float line_height = 0.0f;  // one line, outline included
};

// Lays out `text` at the style's size. `max_width` > 0 wraps (style.wrap) and
// cuts with an ellipsis (style.ellipsis); `max_height` > 0 with wrap and
// ellipsis drops the lines that do not fit and ends the last one with "…".
TextLayout layout_text(std::string_view text, const TextStyle& style, float max_width = 0.0f,
                       float max_height = 0.0f);

// `TextImage` and `text_image`, the cached image of a block, and the sizes and
// hash the canvas keys them by (`render_pixel_size`, `layout_font_size`,
// `text_hash`) are declared in engine/render/canvas.hpp, where the canvas that
// draws them reads them.

// Cache statistics and control, for tests and the debug overlay.
struct TextCacheStats {
  size_t entries = 0;
  size_t bytes = 0;
  size_t renders = 0;  // images rasterised since start
};
TextCacheStats text_cache_stats();
void clear_text_cache();
// Bounds the cache; the least recently used images go first.
void set_text_cache_budget(size_t max_bytes, size_t max_entries);
// The bounds it starts with: a melee's frame draws about 2 MB of text images,
// and the popups gone by are what goes first.
constexpr size_t TEXT_IMAGE_BUDGET_BYTES = size_t{8} << 20;
constexpr size_t TEXT_IMAGE_BUDGET_ENTRIES = 4096;

}  // namespace engine::text
