#pragma once
// The Canvas that draws through a RenderTarget's SDL renderer. The draw
// traversal calls begin_item before each item's _draw.
#include <array>
#include <memory>
#include <vector>

#include "engine/render/band_raster.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/geometry.hpp"
#include "engine/render/render_target.hpp"

namespace engine {

class SdlCanvas : public Canvas {
 public:
  explicit SdlCanvas(RenderTarget& target);
  ~SdlCanvas() override;
  SdlCanvas(const SdlCanvas&) = delete;
  SdlCanvas& operator=(const SdlCanvas&) = delete;

  // The item's local-to-logical transform and its final modulation; resets
  // clips and pushed transforms left by the previous item.
  void begin_item(const Transform2D& local_to_logical, Color modulate);
  // Closes the frame's drawing (restores the clip).
  void end_items();

  void draw_rect(Rect2 rect, Color color, bool filled = true, float width = 1.0f) override;
  void draw_rect_stack(std::span<const Rect2> rects, std::span<const Color> colors) override;
  void draw_line(Vec2 from, Vec2 to, Color color, float width = 1.0f, bool antialiased = false) override;
  void draw_polyline(std::span<const Vec2> points, Color color, float width = 1.0f, bool round_caps = false,
                     bool antialiased = false) override;
  void draw_polygon(std::span<const Vec2> points, std::span<const Color> colors, const Texture* texture = nullptr,
                    std::span<const Vec2> uvs = {}) override;
  void draw_circle(Vec2 center, float radius, Color color, bool filled = true, float width = 1.0f,
                   bool antialiased = false, int segments = 0) override;
  void draw_arc(Vec2 center, float radius, float start_angle, float end_angle, int point_count, Color color,
                float width = 1.0f, bool antialiased = false) override;
  void draw_texture_rect_region(const Texture& texture, Rect2 dst, Rect2 src, Color modulate = Color::white(),
                                bool flip_h = false, bool flip_v = false, const Material& material = {}) override;
  void draw_text(std::string_view text, Rect2 box, const TextStyle& style) override;
  void draw_style_box(Rect2 rect, const StyleBox& style) override;
  void push_clip_rect(Rect2 rect) override;
  void pop_clip_rect() override;
  void push_transform(const Transform2D& transform) override;
  void pop_transform() override;
  Transform2D get_transform() const override { return local_; }
  Color get_modulate() const override { return modulate_; }


 private:
  Vec2 out(Vec2 local) const { return full_.xform(local); }
  float pixel_scale() const;
  Color tint(Color c) const { return c * modulate_; }
  void submit(SDL_Texture* texture = nullptr, int blend = 1);
  void textured_quad(SDL_Texture* t, const Vec2 corners[4], const Vec2 uvs[4], Color c, int blend);
  // The reveal cut of a textured draw; false when nothing is left to draw.
  static bool cut_to_reveal(float cut_y, Rect2& src, Rect2& dst, bool flip_v);
  void apply_clip();
  // The clip in force in output pixels (x0, y0, x1, y1 exclusive): the
  // content cut by the item's clips and, when `in_region`, the partial redraw's region.
  void item_clip_px(int px[4], bool in_region) const;
  // Runs the pixel work recorded so far; the renderer's own draws and
  // anything that changes what the records read wait for it.
  void flush_pixels();
  static void flush_pixels_of(void* canvas) { static_cast<SdlCanvas*>(canvas)->flush_pixels(); }
  // The target's pending clear, done now; it resets the renderer's clip.
  void settle() {
    if (!target_.clear_pending()) return;
    flush_pixels();
    target_.settle_clear();
    clip_set_ = false;
  }
  // A rectangle in output pixels through the renderer's fill path.
  void fill_output_rect(Rect2 r, Color c);
  // Blends a convex polygon of one colour (output pixels) straight into an
  // offscreen target's pixels; false when the target has none to write.
  bool fill_convex_direct(std::span<const Vec2> points, Color c);
  // A convex polygon with a one-pixel soft edge (output pixels), its coverage
  // worked out per pixel from the distance to its edges; false when it cannot.
  bool fill_convex_aa_direct(std::span<const Vec2> points, Color c);
  // A soft-edged stroke (output pixels) as Mesh::stroke lays it out, its
  // coverage worked out per pixel from the distance to the line: full within
  // half a pixel inside its edge, fading to nothing half a pixel outside.
  // Pieces that meet take the larger coverage, so a translucent line is
  // blended once where its joints overlap. False when it cannot.
  bool stroke_aa_direct(std::span<const Vec2> points, bool closed, float width, Color c, bool round_caps);
  // Blends an upright texture quad (output pixels, nearest texel, modulated
  // by `c` up to 1; a silhouette takes the colour of `c` and the texture's
  // alpha) straight into an offscreen target; false when it cannot.
  bool blit_direct(const Texture& texture, const Vec2 corners[4], const Vec2 uvs[4], Color c,
                   bool silhouette = false);
  // Blends the untextured mesh (output pixels, colours interpolated across
  // each triangle) straight into an offscreen target; false when it cannot.
  bool mesh_direct();
  // A style box's shadow and body triangles (output pixels).
  void box_meshes(Rect2 rect, const StyleBox& style, Mesh& shadow, Mesh& body) const;
  // A style box drawn from the runs its triangles write, kept on the target
  // from frame to frame; false when they are not kept (yet) or cannot be.
  bool box_from_spans(Rect2 rect, const StyleBox& style);
  // Any parallelogram texture quad (turned or sheared; nearest texel) blended
  // (`blend` 1) or added (2) straight into an offscreen target; a silhouette
  // takes the colour of `c` and the texture's alpha. False when it cannot.
  bool quad_direct(const Texture& texture, const Vec2 corners[4], const Vec2 uvs[4], Color c, int blend,
                   bool silhouette);
  // quad_direct on a software target, else the renderer's geometry with `gpu`
  // (null: the texture's upload, or its silhouette's, is fetched).
  void texture_quad(const Texture& texture, SDL_Texture* gpu, const Vec2 corners[4], const Vec2 uvs[4], Color c,
                    int blend, bool silhouette = false);

  RenderTarget& target_;
  Transform2D to_output_;  // logical to output pixels
  Transform2D item_;       // the item's local to logical
  Transform2D local_;      // item_ times pushed transforms
  Transform2D full_;       // local to output pixels
  Color modulate_ = Color::white();
  std::vector<Transform2D> transforms_;
  std::vector<Rect2> clips_;  // output pixels
  int clip_px_[4] = {0, 0, 0, 0};  // the clip in force: x0, y0, x1, y1 (exclusive)
  bool clip_set_ = false;          // whether the renderer holds clip_px_ already
  Rect2 content_;                  // the target's content pixels, for this frame
  Mesh mesh_;
  // The last few style boxes' triangles (output pixels), by what made them.
  struct BoxMemo {
    Rect2 rect;
    StyleBox style;
    Transform2D full;
    Color modulate;
    Mesh shadow, body;
    bool used = false;
    bool same(const Rect2& r, const StyleBox& st, const Transform2D& t, Color m) const;
  };
  std::array<BoxMemo, 4> box_memos_{};
  Mesh box_shadow_, box_body_;  // a whole frame's box, built in place
  size_t next_box_memo_ = 0;
  struct StackLayer {
    int x0, y0, x1, y1;
    std::uint32_t premultiplied;
  };
  std::vector<StackLayer> stack_;  // a rectangle stack's layers in output pixels
  std::vector<int> stack_cuts_;        // the columns each of its rows touched: begin, end
  bool software_ = false;
  soft::BandQueue pixels_;  // the direct draws' rows, to run band by band
  std::vector<std::shared_ptr<Texture>> kept_;  // text images recorded draws read, held until they run
  size_t queued_bytes_ = 0;  // geometry handed to the renderer since its last flush (an estimate)
};

}  // namespace engine
