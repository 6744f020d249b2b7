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

// A rasterised block: `texture` holds the text at `scale` texture pixels per
// layout unit (text drawn under a zoom is rendered at the zoomed size so it
// stays sharp); `size` is the block's size in layout units.
struct TextImage {
  std::shared_ptr<Texture> texture;
  float scale = 1.0f;
  Vec2 size;
};

// The cached image of a block; `render_scale` is the screen pixels per
// layout unit where it will be drawn. Null texture for empty text.
TextImage text_image(std::string_view text, const TextStyle& style, float max_width, float max_height,
                     float render_scale);
// The same with text_hash(text, style, max_width, max_height) already worked out.
TextImage text_image(std::string_view text, const TextStyle& style, float max_width, float max_height,
                     float render_scale, std::uint64_t hash);

// The whole pixel size text_image rasterises `style` at for `render_scale`.
int render_pixel_size(const TextStyle& style, float render_scale);
// The layout unit size of the style's font (its font size, clamped).
int layout_font_size(const TextStyle& style);
// A hash of everything that decides a text image but the scale (for quick
// look-ups of the same text drawn again).
std::uint64_t text_hash(std::string_view text, const TextStyle& style, float max_width, float max_height);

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

}  // namespace engine::text
