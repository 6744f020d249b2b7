#pragma once
// The drawing API a CanvasItem's `_draw(Canvas&)` receives. Every call is in
// the item's local coordinates: the draw traversal has already set the item's
// world (or layer) transform and its inherited modulation, so an item only
// says what it looks like. Textures and text measurement live here too, so
// layout code can size things without a renderer.
#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

// An RGBA8 image (straight alpha) kept on the CPU; renderers upload it on
// first use and again after a pixel write. Shared between every user.
class Texture {
 public:
  Texture(int width, int height, std::vector<std::uint8_t> rgba, std::string path = {});
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  static std::shared_ptr<Texture> create(int width, int height, Color fill = Color::transparent());

  int get_width() const { return width_; }
  int get_height() const { return height_; }
  Vec2 get_size() const { return Vec2{width_, height_}; }
  const std::string& get_path() const { return path_; }

  // Outside the image: transparent (reads) or ignored (writes).
  Color get_pixel(int x, int y) const;
  void set_pixel(int x, int y, Color c);
  const std::vector<std::uint8_t>& data() const { return rgba_; }

  // Never reused, so renderers can key their uploads by it.
  std::uint64_t id() const { return id_; }
  // Bumped by every write, so uploads know when they are stale.
  std::uint64_t version() const { return version_; }
  // The smallest rectangle of texels holding every texel that is not fully
  // clear (empty for a clear image): a draw changes no pixel outside it.
  // Worked out on the first call after a write (by the thread that draws).
  Rect2 ink_bounds() const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> rgba_;
  std::string path_;
  std::uint64_t id_ = 0;
  std::uint64_t version_ = 0;
  mutable Rect2 ink_;
  mutable std::uint64_t ink_version_ = ~std::uint64_t{0};
};

// Told on the calling thread before a texture's pixels change or the texture
// goes: a renderer that draws later from the pixels it was handed draws what
// it holds first. One listener per thread; null removes it.
void set_texture_change_listener(void (*listener)(void* context), void* context);

// Images by resource path ("assets/fx/spark", the extension optional: .png,
// then .jpg, .jpeg, .webp are tried), loaded once and shared. A missing or
// broken image logs one line and returns nullptr.
std::shared_ptr<Texture> load_texture(std::string_view path);
// The same for many images, decoded side by side on the decode workers
// (decode_workers); the answers hold the images once ready. A path also
// loaded meanwhile, here or on another thread, is still decoded once.
std::vector<std::shared_future<std::shared_ptr<Texture>>> load_textures_async(const std::vector<std::string>& paths);
// The pixel bytes of the images the load-once cache holds (drawn now or kept for later).
std::size_t loaded_texture_bytes();
// Decoded images the cache keeps once nothing draws them, least recently used
// out beyond this: room for every fighter of the roster (about 70 MB) and the
// menus, so a battle after the first decodes no image.
constexpr std::size_t DECODED_IMAGE_BUDGET_BYTES = std::size_t{96} << 20;
// Another budget (tests); what is over it and unused goes at once.
void set_decoded_image_budget(std::size_t bytes);
// How many image files have been decoded in this process.
std::uint64_t decoded_image_count();
// Drops the load-once cache (tests that rewrite an image on disk).
void clear_texture_cache();

// How a textured draw is tinted on top of its modulation, and how much of it
// shows. `flash` paints a white silhouette over the image with that strength,
// `purple` a purple one; both 0..1. `reveal` cuts the image off below that
// fraction of the texture's height (its vertical texture coordinate, 0 at the
// top): 1 draws all of it, 0 nothing (a figure rising out of the ground).
struct Material {
  float flash = 0.0f;
  float purple = 0.0f;
  float reveal = 1.0f;
  constexpr bool has_tint() const { return flash > 0.0f || purple > 0.0f; }
  constexpr bool is_cut() const { return reveal < 1.0f; }
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct TextStyle {
  int font_size = 16;  // pixels, clamped to 10..96
  Color color = Color::white();
  int outline_size = 0;  // pixels around every glyph, drawn below the fill
  Color outline_color = Color::black();
  bool bold = false;
  bool italic = false;
  // Placement inside the box given to draw_text (ignored along an axis whose box size is 0).
  HAlign h_align = HAlign::Left;
  VAlign v_align = VAlign::Top;
  bool wrap = false;      // break lines at the box width (CJK breaks between any characters)
  bool ellipsis = false;  // cut what overflows the box with "…"
  float line_spacing = 0.0f;  // extra pixels between lines

  bool operator==(const TextStyle&) const = default;
};

// measure_text, elide_text, text_line_height and the text:: calls below are
// made by engine/text/ (the folder that knows fonts), which includes this
// folder; they are declared here so that drawing and layout need not include it.

// Size of `text` laid out in `style`; `wrap_width` > 0 wraps (when style.wrap)
// or cuts (when style.ellipsis) at that width. Includes the outline.
Vec2 measure_text(std::string_view text, const TextStyle& style, float wrap_width = 0.0f);
// One line of `text` cut with "…" to fit `max_width` in `style` (outline
// included), for texts put into other texts; unchanged when it fits.
std::string elide_text(std::string_view text, const TextStyle& style, float max_width);
// Height of one line in this style, outline included.
float text_line_height(const TextStyle& style);

namespace text {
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
}  // namespace text

// A panel: filled (alpha allowed), bordered, rounded, with a soft shadow or
// glow around it (a glow is a shadow with zero offset and a light colour).
struct StyleBox {
  Color bg_color = Color(0.2f, 0.2f, 0.2f, 1.0f);
  bool draw_center = true;
  float border_width = 0.0f;
  Color border_color = Color(0.8f, 0.8f, 0.8f, 1.0f);
  float corner_radius = 0.0f;
  float shadow_size = 0.0f;
  Color shadow_color = Color(0.0f, 0.0f, 0.0f, 0.6f);
  Vec2 shadow_offset;
  // Extra room between the box's edge and its content (for controls' layout).
  float content_margin = 0.0f;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Outlined rectangles keep the outline inside `rect`.
  virtual void draw_rect(Rect2 rect, Color color, bool filled = true, float width = 1.0f) = 0;
  // Filled rectangles laid one over the other, the first at the bottom: the
  // same pixels as drawing them one by one, which a renderer may do in one
  // pass (what an opaque upper one covers is not drawn below it).
  virtual void draw_rect_stack(std::span<const Rect2> rects, std::span<const Color> colors) {
    for (size_t i = 0; i < rects.size() && i < colors.size(); ++i) draw_rect(rects[i], colors[i]);
  }
  virtual void draw_line(Vec2 from, Vec2 to, Color color, float width = 1.0f, bool antialiased = false) = 0;
  virtual void draw_polyline(std::span<const Vec2> points, Color color, float width = 1.0f,
                             bool round_caps = false, bool antialiased = false) = 0;
  // A simple (non self-intersecting) polygon. `colors` holds one colour for
  // all vertices or one per vertex; `uvs` (0..1) map `texture` when given.
  virtual void draw_polygon(std::span<const Vec2> points, std::span<const Color> colors,
                            const Texture* texture = nullptr, std::span<const Vec2> uvs = {}) = 0;
  void draw_colored_polygon(std::span<const Vec2> points, Color color) {
    draw_polygon(points, std::span<const Color>(&color, 1));
  }
  // Circles and arcs by segment count (0 picks one from the radius).
  virtual void draw_circle(Vec2 center, float radius, Color color, bool filled = true, float width = 1.0f,
                           bool antialiased = false, int segments = 0) = 0;
  // An arc through `point_count` points from start_angle to end_angle
  // (radians; growing angles turn clockwise on screen, as y points down).
  virtual void draw_arc(Vec2 center, float radius, float start_angle, float end_angle, int point_count, Color color,
                        float width = 1.0f, bool antialiased = false) = 0;
  void draw_ring(Vec2 center, float radius, Color color, float width = 1.0f, bool antialiased = false,
                 int segments = 0) {
    draw_circle(center, radius, color, false, width, antialiased, segments);
  }

  // `src` in texture pixels; an empty src means the whole texture.
  virtual void draw_texture_rect_region(const Texture& texture, Rect2 dst, Rect2 src,
                                        Color modulate = Color::white(), bool flip_h = false, bool flip_v = false,
                                        const Material& material = {}) = 0;
  void draw_texture_rect(const Texture& texture, Rect2 dst, Color modulate = Color::white(), bool flip_h = false,
                         bool flip_v = false, const Material& material = {}) {
    draw_texture_rect_region(texture, dst, Rect2(), modulate, flip_h, flip_v, material);
  }

  // Text laid out in `box` by the style's alignment, wrap and ellipsis. A
  // box of size zero places the text's top-left corner at box.position.
  virtual void draw_text(std::string_view text, Rect2 box, const TextStyle& style) = 0;
  void draw_string(std::string_view text, Vec2 top_left, const TextStyle& style) {
    draw_text(text, Rect2(top_left, Vec2()), style);
  }

  virtual void draw_style_box(Rect2 rect, const StyleBox& style) = 0;

  // Clips later draws to a local rectangle (its screen bounds under rotation),
  // intersected with any clip already pushed.
  virtual void push_clip_rect(Rect2 rect) = 0;
  virtual void pop_clip_rect() = 0;
  // Applies an extra local transform to later draws (multiplied on the right).
  virtual void push_transform(const Transform2D& transform) = 0;
  virtual void pop_transform() = 0;

  // The current local-to-target transform and modulation (set by the traversal).
  virtual Transform2D get_transform() const = 0;
  virtual Color get_modulate() const = 0;
};

}  // namespace engine
