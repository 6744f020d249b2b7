#pragma once
// Where frames are drawn: a window's renderer or, headless, a software
// surface that can be saved as PNG. Both go through one SDL_Renderer, so the
// same drawing code runs in both. The target maps the game's logical content
// size onto its pixels (scaled to fit, centred, bars around it), and keeps
// the uploaded copies of textures.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/shape_spans.hpp"
#include "engine/render/software_pixels.hpp"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class RenderTarget {
 public:
  // A software surface of this many pixels (headless tests and tools). The
  // logical size starts equal to it. SDL's software rasteriser snaps corners
  // to whole pixels, so it draws `supersample` times larger and averages down
  // when the pixels are read.
  static std::unique_ptr<RenderTarget> offscreen(int width, int height, int supersample = 2);
  // The renderer of a window: accelerated unless `software` (or unavailable).
  // A software window draws with the same fast paths as offscreen targets,
  // one pixel per pixel, straight into the window's pixels where their layout
  // allows (else into a surface of its own, copied to the window at the end of
  // each frame), and shows only the rectangles a partial redraw drew.
  static std::unique_ptr<RenderTarget> for_window(SDL_Window* window, bool software = false);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  SDL_Renderer* sdl() const { return renderer_; }
  bool is_offscreen() const { return window_ == nullptr; }
  // The surface (ARGB8888) the software renderer draws into; null for
  // accelerated windows.
  SDL_Surface* surface() const { return surface_; }

  // The real pixels (a window's drawable size changes with resizing).
  Vec2 output_size() const;
  // The content size the game lays itself out in; zero means "the output size".
  void set_logical_size(Vec2 size) { logical_ = size; }
  Vec2 logical_size() const;
  // Logical coordinates to output pixels, and back.
  Transform2D logical_to_output() const;
  Vec2 output_to_logical(Vec2 p) const { return logical_to_output().affine_inverse().xform(p); }
  // The output pixels the logical area covers.
  Rect2 content_rect() const;

  // Clears the bars to black and the content to `clear`. A software target
  // clears the content on the first draw instead, or not at all when that
  // draw is an opaque fill of all of it (a backdrop): one pass over every
  // pixel fewer.
  void begin_frame(Color clear);
  // Clears the content now if it is still due.
  void settle_clear();
  // Whether the content is still to be cleared; cancel_clear drops that
  // clear, for a caller that covers the content with opaque pixels itself.
  bool clear_pending() const { return clear_pending_; }
  void cancel_clear() { clear_pending_ = false; }
  // Shows the frame (windows) and drops uploads that went unused for a while.
  void end_frame();
  // A frame passed with the last picture left in the window (nothing changed).
  // Uploads that picture does not use still age: a battle's images go while a
  // still menu shows, what the menu shows stays.
  void skip_frame();
  // Limits the next frame of a software target to these output pixels
  // (rectangles of whole pixels within the content that do not overlap):
  // only they are cleared, drawn and shown, the rest keeps the last frame's
  // picture. Lasts until end_frame.
  void set_redraw_regions(std::vector<Rect2> pixels) {
    regions_ = std::move(pixels);
    active_.reset();
  }
  const std::vector<Rect2>& redraw_regions() const { return regions_; }
  // The one of them the draws now in progress are clipped to (null: none).
  void select_region(const Rect2* region) { active_ = region ? std::optional<Rect2>(*region) : std::nullopt; }
  const std::optional<Rect2>& active_region() const { return active_; }

  // The uploaded copy of a texture; `silhouette` gives the white copy with the
  // same alpha that the hit flash paints with. `texel_scale` is how many output
  // pixels one texel covers where it is drawn (0: unknown): a window's copy of
  // an image only ever drawn much smaller is uploaded halved once or more (each
  // step a box average), and uploaded again finer when it is drawn larger. The
  // renderer's copy costs memory of its own (twice over on a software GL), and
  // a pre-shrunk image also minifies without the shimmer of sampling every
  // other texel. Offscreen targets always keep every texel.
  SDL_Texture* gpu_texture(const Texture& texture, bool silhouette = false, float texel_scale = 0.0f);
  // The output pixels per texel of a quad drawn with these corners (output
  // pixels) and texture coordinates (0..1), along its larger axis.
  static float texel_scale(const Texture& texture, const Vec2 corners[4], const Vec2 uvs[4]);
  // Images sampled at the sizes a software target draws them at.
  soft::SizedImageCache& sized_images() { return sized_images_; }
  // Shapes a software target's partial redraws draw again and again, as their pixel runs.
  soft::ShapeSpanCache& shape_spans() { return shape_spans_; }
  // Whether a zoomed text (by its hash and pixel size) was drawn the frame
  // before; records it for this frame. Text under a steady zoom is then
  // rasterised at the size it is drawn at, text whose size keeps changing (a
  // popup growing) at a few steps of the zoom. Always true for offscreen
  // targets: a screenshot is one frame, drawn as a window draws it steadily.
  bool text_size_seen(std::uint64_t key);
  // The pixel bytes of the uploaded copies (the renderer's own memory, on a software GL twice).
  size_t uploaded_bytes() const { return uploaded_bytes_; }

  // The current frame's pixels (at the requested size for offscreen targets).
  std::shared_ptr<Texture> read_pixels() const;
  bool save_png(const std::string& path) const;

 private:
  RenderTarget() = default;
  // (Re)makes a software window's surface and renderer at the window's pixel
  // size; the old renderer's uploads go with it.
  bool make_window_surface();
  // Whether the window still has the pixels the frame is drawn into (true when it is drawn apart).
  bool window_surface_current() const;
  struct Upload {
    SDL_Texture* texture = nullptr;
    std::uint64_t version = 0;
    std::uint64_t last_frame = 0;  // the drawn frame that last used it
    std::uint64_t last_tick = 0;   // and the frame, drawn or skipped, it was
    bool failed = false;
    size_t bytes = 0;
    int halvings = 0;  // the copy is this many times halved (window targets only)
  };
  // Destroys the uploads `unused(upload)` says go.
  template <typename Unused>
  void release_uploads(Unused unused);
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Window* window_ = nullptr;
  // The window's surface whose pixels surface_ draws into (null: surface_ has its own).
  SDL_Surface* shown_ = nullptr;
  void* shown_pixels_ = nullptr;
  Vec2 logical_;
  int supersample_ = 1;
  std::uint64_t frame_ = 0;  // frames drawn
  std::uint64_t tick_ = 0;   // frames drawn or skipped
  Color clear_;
  bool clear_pending_ = false;
  bool present_failed_ = false;  // logged once
  std::vector<Rect2> regions_;
  std::optional<Rect2> active_;
  // Keyed by texture id, twice (plain and silhouette): ids are never reused.
  std::unordered_map<std::uint64_t, Upload> uploads_;
  soft::SizedImageCache sized_images_;
  soft::ShapeSpanCache shape_spans_;
  std::unordered_set<std::uint64_t> texts_this_frame_, texts_last_frame_;
  size_t uploaded_bytes_ = 0;
};

}  // namespace engine
