#include "engine/render/sdl_canvas.hpp"

#include <SDL.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "engine/core/log.hpp"
#include "engine/render/shape_spans.hpp"
#include "engine/render/software_pixels.hpp"

namespace engine {

namespace {

// The purple tint's colour and how strongly full intensity covers the image.
constexpr Color kPurple{0.72f, 0.28f, 1.0f, 1.0f};
constexpr float kPurpleCover = 0.6f;

// What the renderer keeps per queued index (a position, a colour and texture
// coordinates), and how much geometry it is handed before it draws it: small
// enough that its queue stays a fraction of a megabyte, large enough that a
// battle frame draws in a handful of batches.
constexpr size_t kQueuedBytesPerIndex = sizeof(float) * 4 + sizeof(SDL_Color);
constexpr size_t kRendererBatchBytes = size_t{192} << 10;

// A colour channel as 0..255, rounded as Color's own conversion rounds (without its library call).
inline std::uint32_t channel8(float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

SDL_Color to_sdl(Color c) {
  return SDL_Color{static_cast<Uint8>(channel8(c.r)), static_cast<Uint8>(channel8(c.g)), static_cast<Uint8>(channel8(c.b)),
                   static_cast<Uint8>(channel8(c.a))};
}

using soft::div255;

bool axis_aligned(const Transform2D& t) { return std::abs(t.x.y) < 1e-4f && std::abs(t.y.x) < 1e-4f; }

// A rounded rectangle's contour with `per_corner` points on each corner (the
// same count for every radius, so two contours can be banded together).
std::vector<Vec2> rounded_rect(Rect2 r, float radius, int per_corner) {
  radius = std::clamp(radius, 0.0f, std::min(r.size.x, r.size.y) * 0.5f);
  std::vector<Vec2> pts;
  pts.reserve(static_cast<size_t>(per_corner) * 4);
  const Vec2 centres[4] = {{r.end().x - radius, r.position.y + radius},
                           {r.end().x - radius, r.end().y - radius},
                           {r.position.x + radius, r.end().y - radius},
                           {r.position.x + radius, r.position.y + radius}};
  for (int c = 0; c < 4; ++c) {
    float a0 = static_cast<float>(-PI / 2 + c * PI / 2);
    for (int i = 0; i < per_corner; ++i) {
      float a = a0 + static_cast<float>(PI / 2) * (per_corner == 1 ? 0.5f : static_cast<float>(i) / (per_corner - 1));
      pts.push_back(centres[c] + Vec2::from_angle(a) * radius);
    }
  }
  return pts;
}

// Where the row at height `yc` enters and leaves a convex polygon; false when it misses it.
bool row_crossings(std::span<const Vec2> poly, float yc, float& left, float& right) {
  left = 1e30f;
  right = -1e30f;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2 e0 = poly[i], e1 = poly[(i + 1) % poly.size()];
    if ((e0.y <= yc) == (e1.y <= yc)) continue;
    const float x = e0.x + (yc - e0.y) / (e1.y - e0.y) * (e1.x - e0.x);
    left = std::min(left, x);
    right = std::max(right, x);
  }
  return right >= left;
}

bool renders_in_software(RenderTarget& target) {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(target.sdl(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

inline std::uint32_t* row_of(SDL_Surface* surface, int y) {
  return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
}

}  // namespace

SdlCanvas::SdlCanvas(RenderTarget& target)
    : target_(target),
      software_(renders_in_software(target)),
      // A partial redraw's few small regions are drawn on this thread: handing
      // them to the band threads costs more than it shares.
      pixels_(software_ && target.redraw_regions().empty() ? soft::raster_threads() : 1,
              target.surface() ? target.surface()->h : 0) {
  // One frame's mapping and content: items are drawn thousands a frame.
  to_output_ = target.logical_to_output();
  content_ = target.content_rect();
  if (pixels_.defers()) {
    // Recorded draws read textures and sized copies until they run.
    set_texture_change_listener(&SdlCanvas::flush_pixels_of, this);
    target_.sized_images().set_before_drop([this] { flush_pixels(); });
  }
}

SdlCanvas::~SdlCanvas() {
  flush_pixels();
  if (pixels_.defers()) {
    set_texture_change_listener(nullptr, nullptr);
    target_.sized_images().set_before_drop(nullptr);
  }
}

void SdlCanvas::flush_pixels() {
  pixels_.run();
  // Moved out first: a text image going now tells this canvas again.
  std::vector<std::shared_ptr<Texture>> kept = std::move(kept_);
  kept_.clear();
}

void SdlCanvas::begin_item(const Transform2D& local_to_logical, Color modulate) {
  if (!transforms_.empty() || !clips_.empty()) {
    log_warning("Render: an item left clips or transforms pushed; dropped");
    transforms_.clear();
    clips_.clear();
  }
  item_ = local_to_logical;
  local_ = item_;
  full_ = to_output_ * local_;
  modulate_ = modulate;
  apply_clip();
}

void SdlCanvas::end_items() {
  flush_pixels();
  target_.settle_clear();
  transforms_.clear();
  clips_.clear();
  SDL_RenderSetClipRect(target_.sdl(), nullptr);
  clip_set_ = false;
}

float SdlCanvas::pixel_scale() const {
  float det = full_.x.cross(full_.y);
  return std::sqrt(std::abs(det));
}

void SdlCanvas::submit(SDL_Texture* texture, int blend) {
  if (mesh_.empty()) return;
  // SDL's software geometry blends every triangle through a scratch surface;
  // shapes are drawn here instead, the soft edges of circles and lines included.
  if (software_ && !texture && blend == 1 && mesh_direct()) {
    mesh_.clear();
    return;
  }
  flush_pixels();
  std::vector<SDL_Vertex> v(mesh_.vertices.size());
  // SDL's software rasteriser truncates positions to whole pixels; half a
  // pixel more turns that into rounding, so shapes do not drift up and left.
  const float bias = software_ ? 0.5f : 0.0f;
  for (size_t i = 0; i < v.size(); ++i) {
    const MeshVertex& m = mesh_.vertices[i];
    v[i].position = SDL_FPoint{m.pos.x + bias, m.pos.y + bias};
    v[i].color = to_sdl(m.color);
    v[i].tex_coord = SDL_FPoint{m.uv.x, m.uv.y};
  }
  SDL_BlendMode mode = blend == 2 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
  // An opaque untextured shape needs no blending; the software renderer then
  // writes its triangles straight in instead of through a scratch surface each.
  if (!texture && mode == SDL_BLENDMODE_BLEND &&
      std::all_of(v.begin(), v.end(), [](const SDL_Vertex& x) { return x.color.a == 255; }))
    mode = SDL_BLENDMODE_NONE;
  if (texture) {
    SDL_SetTextureBlendMode(texture, mode);
  } else {
    SDL_SetRenderDrawBlendMode(target_.sdl(), mode);
  }
  SDL_RenderGeometry(target_.sdl(), texture, v.data(), static_cast<int>(v.size()), mesh_.indices.data(),
                     static_cast<int>(mesh_.indices.size()));
  // The renderer queues a frame's vertices in one buffer that grows to the
  // busiest frame and never shrinks: a battle's would stay resident for the
  // rest of the session. Handing them over in batches keeps it small; the
  // draws run in the same order, so the picture is the same.
  queued_bytes_ += std::max(mesh_.indices.size(), v.size()) * kQueuedBytesPerIndex;
  if (queued_bytes_ >= kRendererBatchBytes) {
    SDL_RenderFlush(target_.sdl());
    queued_bytes_ = 0;
  }
  mesh_.clear();
}

void SdlCanvas::draw_rect(Rect2 rect, Color color, bool filled, float width) {
  rect = rect.abs();
  Color c = tint(color);
  if (c.a <= 0.0f) return;
  if (filled && software_ && axis_aligned(full_) && c.a >= 1.0f && target_.clear_pending()) {
    // An opaque backdrop over all of the content is the frame's clear.
    const Rect2 r = Rect2(out(rect.position), Vec2{}).expand(out(rect.end()));
    const Rect2 content = content_;
    // A partial redraw draws the backdrop into each of its regions before
    // anything else: it clears them all when the item's own clips leave it all of the content.
    int clip[4];
    item_clip_px(clip, false);
    const int x0 = std::max(clip[0], static_cast<int>(std::floor(r.position.x + 0.5f)));
    const int y0 = std::max(clip[1], static_cast<int>(std::floor(r.position.y + 0.5f)));
    const int x1 = std::min(clip[2], static_cast<int>(std::floor(r.end().x + 0.5f)));
    const int y1 = std::min(clip[3], static_cast<int>(std::floor(r.end().y + 0.5f)));
    const int cx0 = static_cast<int>(content.position.x), cy0 = static_cast<int>(content.position.y);
    if (x0 <= cx0 && y0 <= cy0 && x1 >= cx0 + static_cast<int>(std::ceil(content.size.x)) &&
        y1 >= cy0 + static_cast<int>(std::ceil(content.size.y)))
      target_.cancel_clear();
  }
  settle();
  if (!filled && width * 2.0f < std::min(rect.size.x, rect.size.y)) {
    const float w = std::max(width, 0.0f);
    const Vec2 p = rect.position, s = rect.size;
    const Rect2 sides[4] = {Rect2(p.x, p.y, s.x, w), Rect2(p.x, p.y + s.y - w, s.x, w),
                            Rect2(p.x, p.y + w, w, s.y - 2 * w), Rect2(p.x + s.x - w, p.y + w, w, s.y - 2 * w)};
    for (const Rect2& r : sides) {
      if (software_ && axis_aligned(full_)) {
        fill_output_rect(Rect2(out(r.position), Vec2{}).expand(out(r.end())), c);
        continue;
      }
      const Vec2 q[4] = {out(r.position), out({r.end().x, r.position.y}), out(r.end()), out({r.position.x, r.end().y})};
      mesh_.fill_convex(q, c, false);
    }
  } else if (software_ && axis_aligned(full_)) {
    fill_output_rect(Rect2(out(rect.position), Vec2{}).expand(out(rect.end())), c);
    return;
  } else {
    const Vec2 q[4] = {out(rect.position), out({rect.end().x, rect.position.y}), out(rect.end()),
                       out({rect.position.x, rect.end().y})};
    mesh_.fill_convex(q, c, false);
  }
  submit();
}

void SdlCanvas::draw_rect_stack(std::span<const Rect2> rects, std::span<const Color> colors) {
  SDL_Surface* surface = target_.surface();
  const size_t n = std::min(rects.size(), colors.size());
  if (!software_ || !axis_aligned(full_) || !surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888 ||
      target_.clear_pending()) {
    Canvas::draw_rect_stack(rects, colors);
    return;
  }
  // Each layer's pixels as fill_output_rect takes them: the pixels whose centres it covers, cut to the clip.
  stack_.clear();
  for (size_t i = 0; i < n; ++i) {
    const Rect2 rect = rects[i].abs();
    const Color c = tint(colors[i]);
    if (c.a <= 0.0f) continue;
    const Rect2 r = Rect2(out(rect.position), Vec2{}).expand(out(rect.end()));
    const int x0 = static_cast<int>(std::floor(r.position.x + 0.5f)), x1 = static_cast<int>(std::floor(r.end().x + 0.5f));
    const int y0 = static_cast<int>(std::floor(r.position.y + 0.5f)), y1 = static_cast<int>(std::floor(r.end().y + 0.5f));
    if (x1 <= x0 || y1 <= y0) continue;
    const SDL_Color sc = to_sdl(c);
    if (sc.a == 0) continue;
    const int xs = std::max({x0, clip_px_[0], 0}), xe = std::min({x1, clip_px_[2], surface->w});
    const int ys = std::max({y0, clip_px_[1], 0}), ye = std::min({y1, clip_px_[3], surface->h});
    if (xe <= xs || ye <= ys) continue;
    stack_.push_back(StackLayer{xs, ys, xe, ye, soft::premultiply(sc.r, sc.g, sc.b, sc.a)});
  }
  if (stack_.empty()) return;
  SDL_RenderFlush(target_.sdl());  // what the renderer holds goes first
  // Band by band (rows covered by the same layers), the runs between the layers' edges: where an
  // opaque layer covers a run, the layers above it are blended onto its colour once (the same
  // arithmetic a fill does) and the run is written with the result; elsewhere each layer is
  // blended in turn, as drawing them one by one would.
  stack_cuts_.clear();
  for (const StackLayer& l : stack_) {
    stack_cuts_.push_back(l.y0);
    stack_cuts_.push_back(l.y1);
  }
  std::sort(stack_cuts_.begin(), stack_cuts_.end());
  stack_cuts_.erase(std::unique(stack_cuts_.begin(), stack_cuts_.end()), stack_cuts_.end());
  const int top = stack_cuts_.front(), bottom = stack_cuts_.back();
  pixels_.add(top, bottom, [surface, layers = pixels_.keep(std::span<const StackLayer>(stack_)),
                                cuts = pixels_.keep(std::span<const int>(stack_cuts_))](int ya, int yb, soft::BandScratch&) {
    struct Run {
      int a, b;
      int base;  // the topmost opaque layer under the run, or -1
      std::uint32_t px;  // the run's colour when it has one
    };
    // Kept by each thread: a frame has a stack for every HP bar.
    static thread_local std::vector<int> xcuts;
    static thread_local std::vector<Run> runs;
    for (size_t band = 0; band + 1 < cuts.size(); ++band) {
      const int ya_band = cuts[band], yb_band = cuts[band + 1];
      if (yb_band <= ya || ya_band >= yb) continue;
      auto covers_rows = [&](const StackLayer& l) { return l.y0 <= ya_band && yb_band <= l.y1; };
      xcuts.clear();
      for (const StackLayer& l : layers)
        if (covers_rows(l)) {
          xcuts.push_back(l.x0);
          xcuts.push_back(l.x1);
        }
      if (xcuts.empty()) continue;
      std::sort(xcuts.begin(), xcuts.end());
      xcuts.erase(std::unique(xcuts.begin(), xcuts.end()), xcuts.end());
      runs.clear();
      for (size_t k = 0; k + 1 < xcuts.size(); ++k) {
        const int a = xcuts[k], b = xcuts[k + 1];
        int base = -1;
        bool any = false;
        for (int i = static_cast<int>(layers.size()) - 1; i >= 0; --i) {
          const StackLayer& l = layers[static_cast<size_t>(i)];
          if (!covers_rows(l) || l.x0 > a || b > l.x1) continue;
          any = true;
          if ((l.premultiplied >> 24) == 255) {
            base = i;
            break;
          }
        }
        if (!any) continue;
        std::uint32_t px = 0;
        if (base >= 0) {
          px = layers[static_cast<size_t>(base)].premultiplied;
          for (size_t i = static_cast<size_t>(base) + 1; i < layers.size(); ++i) {
            const StackLayer& l = layers[i];
            if (covers_rows(l) && l.x0 <= a && b <= l.x1) soft::fill_span(&px, 1, l.premultiplied);
          }
        }
        runs.push_back(Run{a, b, base, px});
      }
      for (int y = std::max(ya_band, ya); y < std::min(yb_band, yb); ++y) {
        std::uint32_t* row = row_of(surface, y);
        for (const Run& r : runs) {
          if (r.base >= 0) {
            soft::fill_span(row + r.a, r.b - r.a, r.px);
            continue;
          }
          for (const StackLayer& l : layers)
            if (covers_rows(l) && l.x0 <= r.a && r.b <= l.x1) soft::fill_span(row + r.a, r.b - r.a, l.premultiplied);
        }
      }
    }
  });
}

bool SdlCanvas::fill_convex_direct(std::span<const Vec2> p, Color c) {
  SDL_Surface* surface = target_.surface();
  if (!surface || p.size() < 3 || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  const SDL_Color sc = to_sdl(c);
  if (sc.a == 0) return true;
  float top = p[0].y, bottom = p[0].y;
  for (const Vec2& v : p) {
    top = std::min(top, v.y);
    bottom = std::max(bottom, v.y);
  }
  // Pixels whose centres lie inside, as the triangles would cover them.
  const int y0 = std::max(clip_px_[1], static_cast<int>(std::ceil(top - 0.5f)));
  const int y1 = std::min({clip_px_[3], static_cast<int>(std::ceil(bottom - 0.5f)), surface->h});
  if (y1 <= y0) return true;
  // Whatever the renderer still holds is drawn first, so the order stays.
  SDL_RenderFlush(target_.sdl());
  const int cx0 = std::max(clip_px_[0], 0), cx1 = std::min(clip_px_[2], surface->w);
  const std::uint32_t premultiplied = soft::premultiply(sc.r, sc.g, sc.b, sc.a);
  pixels_.add(std::max(y0, 0), y1,
              [surface, poly = pixels_.keep(p), cx0, cx1, premultiplied](int ya, int yb,
                                                                                              soft::BandScratch&) {
                for (int y = ya; y < yb; ++y) {
                  const float yc = static_cast<float>(y) + 0.5f;
                  float left, right;
                  if (!row_crossings(poly, yc, left, right)) continue;
                  const int xs = std::max(cx0, static_cast<int>(std::ceil(left - 0.5f)));
                  const int xe = std::min(cx1, static_cast<int>(std::ceil(right - 0.5f)));
                  if (xe > xs) soft::fill_span(row_of(surface, y) + xs, xe - xs, premultiplied);
                }
              });
  return true;
}

bool SdlCanvas::fill_convex_aa_direct(std::span<const Vec2> p, Color c) {
  SDL_Surface* surface = target_.surface();
  if (!surface || p.size() < 3 || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  const SDL_Color sc = to_sdl(c);
  if (sc.a == 0) return true;
  // The outward unit normal and offset of every edge: d(P) = n . P - k is the distance outside it.
  struct Side {
    float nx, ny, k;
  };
  float area = 0.0f;
  for (size_t i = 0; i < p.size(); ++i) area += p[i].cross(p[(i + 1) % p.size()]);
  if (!(std::abs(area) > 1e-6f)) return true;
  const float orient = area > 0.0f ? 1.0f : -1.0f;
  std::vector<Side> sides;
  sides.reserve(p.size());
  float top = p[0].y, bottom = p[0].y;
  for (size_t i = 0; i < p.size(); ++i) {
    const Vec2 a = p[i], b = p[(i + 1) % p.size()];
    top = std::min(top, a.y);
    bottom = std::max(bottom, a.y);
    const Vec2 e = b - a;
    const float len = e.length();
    if (len < 1e-2f) continue;
    const Vec2 n = Vec2{e.y, -e.x} * (orient / len);
    sides.push_back({n.x, n.y, n.dot(a)});
  }
  if (sides.size() < 3) return true;
  // Sampled at pixel corners, as the triangle path samples: full inside half a
  // pixel in from the edge, fading to nothing half a pixel out.
  const int y0 = std::max({clip_px_[1], 0, static_cast<int>(std::ceil(top - 0.5f))});
  const int y1 = std::min({clip_px_[3], surface->h, static_cast<int>(std::floor(bottom + 0.5f)) + 1});
  if (y1 <= y0) return true;
  SDL_RenderFlush(target_.sdl());  // what the renderer holds goes first
  const int cx0 = std::max(clip_px_[0], 0), cx1 = std::min(clip_px_[2], surface->w);
  const std::uint32_t solid = soft::premultiply(sc.r, sc.g, sc.b, sc.a);
  const float alpha = c.a;
  pixels_.add(y0, y1, [surface, sides = pixels_.keep(std::span<const Side>(sides)), cx0, cx1, solid, sc,
                       alpha](int ya, int yb, soft::BandScratch&) {
    for (int y = ya; y < yb; ++y) {
      const float yc = static_cast<float>(y);
      float in_lo = -1e30f, in_hi = 1e30f, out_lo = -1e30f, out_hi = 1e30f;
      for (const Side& s : sides) {
        const float b = s.ny * yc - s.k;  // d(x) = nx * x + b
        if (std::abs(s.nx) < 1e-6f) {
          if (b > 0.5f) out_hi = -1e30f;
          if (b > -0.5f) in_hi = -1e30f;
          continue;
        }
        const float x_in = (-0.5f - b) / s.nx, x_out = (0.5f - b) / s.nx;
        if (s.nx > 0.0f) {
          in_hi = std::min(in_hi, x_in);
          out_hi = std::min(out_hi, x_out);
        } else {
          in_lo = std::max(in_lo, x_in);
          out_lo = std::max(out_lo, x_out);
        }
      }
      if (out_hi <= out_lo) continue;
      const int xs = std::max(cx0, static_cast<int>(std::ceil(out_lo)));
      const int xe = std::min(cx1, static_cast<int>(std::floor(out_hi)) + 1);
      if (xe <= xs) continue;
      int is = xe, ie = xe;
      if (in_hi >= in_lo) {
        is = std::clamp(static_cast<int>(std::ceil(in_lo)), xs, xe);
        ie = std::clamp(static_cast<int>(std::floor(in_hi)) + 1, is, xe);
      }
      std::uint32_t* row = row_of(surface, y);
      auto edge_pixel = [&](int x) {
        const float xc = static_cast<float>(x);
        float d = -1e30f;
        for (const Side& s : sides) d = std::max(d, s.nx * xc + s.ny * yc - s.k);
        const std::uint32_t a = channel8(alpha * std::clamp(0.5f - d, 0.0f, 1.0f));
        if (a == 0) return;
        row[x] = soft::over(row[x], soft::premultiply(sc.r, sc.g, sc.b, a));
      };
      for (int x = xs; x < is; ++x) edge_pixel(x);
      if (ie > is) soft::fill_span(row + is, ie - is, solid);
      for (int x = std::max(ie, is); x < xe; ++x) edge_pixel(x);
    }
  });
  return true;
}

bool SdlCanvas::blit_direct(const Texture& texture, const Vec2 q[4], const Vec2 uv[4], Color c, bool silhouette) {
  SDL_Surface* surface = target_.surface();
  if (!surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  // Only the upright quads the sprite and text paths make: corners clockwise from the top left.
  if (q[0].y != q[1].y || q[2].y != q[3].y || q[0].x != q[3].x || q[1].x != q[2].x) return false;
  if (uv[0].y != uv[1].y || uv[2].y != uv[3].y || uv[0].x != uv[3].x || uv[1].x != uv[2].x) return false;
  const int tw = texture.get_width(), th = texture.get_height();
  const std::vector<std::uint8_t>& src = texture.data();
  if (tw <= 0 || th <= 0 || src.size() < static_cast<size_t>(tw) * th * 4) return false;
  float left = q[0].x, right = q[1].x, top = q[0].y, bottom = q[3].y;
  float u0 = uv[0].x, u1 = uv[1].x, v0 = uv[0].y, v1 = uv[3].y;
  if (right < left) {
    std::swap(left, right);
    std::swap(u0, u1);
  }
  if (bottom < top) {
    std::swap(top, bottom);
    std::swap(v0, v1);
  }
  if (right - left < 1e-3f || bottom - top < 1e-3f) return true;
  const int x0 = std::max({clip_px_[0], 0, static_cast<int>(std::ceil(left - 0.5f))});
  const int x1 = std::min({clip_px_[2], surface->w, static_cast<int>(std::ceil(right - 0.5f))});
  const int y0 = std::max({clip_px_[1], 0, static_cast<int>(std::ceil(top - 0.5f))});
  const int y1 = std::min({clip_px_[3], surface->h, static_cast<int>(std::ceil(bottom - 0.5f))});
  if (x1 <= x0 || y1 <= y0) return true;
  SDL_RenderFlush(target_.sdl());  // what the renderer holds goes first
  const SDL_Color m = to_sdl(Color{std::min(c.r, 1.0f), std::min(c.g, 1.0f), std::min(c.b, 1.0f), std::min(c.a, 1.0f)});
  if (m.a == 0) return true;
  // The whole image's pixels (before the clip), as this draw covers them.
  const int px0 = static_cast<int>(std::ceil(left - 0.5f)), px1 = static_cast<int>(std::ceil(right - 0.5f));
  const int py0 = static_cast<int>(std::ceil(top - 0.5f)), py1 = static_cast<int>(std::ceil(bottom - 0.5f));
  const soft::SizedKey key{texture.id(), texture.version(), px1 - px0, py1 - py0,
                           u0 * static_cast<float>(tw), v0 * static_cast<float>(th),
                           u1 * static_cast<float>(tw), v1 * static_cast<float>(th), silhouette};
  const soft::Tint tint{m.r, m.g, m.b, m.a};
  if (const soft::SizedImage* img = target_.sized_images().get(texture, key)) {
    pixels_.add(y0, y1, [surface, img, px0, py0, x0, x1, tint](int ya, int yb, soft::BandScratch&) {
      for (int y = ya; y < yb; ++y) {
        const size_t iy = static_cast<size_t>(y - py0);
        const int xs = std::max(x0, px0 + img->row_begin[iy]), xe = std::min(x1, px0 + img->row_end[iy]);
        if (xe <= xs) continue;
        soft::blend_span(row_of(surface, y) + xs, img->pixels.data() + iy * static_cast<size_t>(img->width) + (xs - px0),
                         xe - xs, tint);
      }
    });
    return true;
  }
  // No copy yet: the same texels, sampled on the way, so the next frame shows the same pixels.
  soft::SizedSampler sampler(texture, key);
  if (!sampler.valid()) return false;
  pixels_.add(y0, y1, [surface, sampler = std::move(sampler), px0, py0, x0, x1, tint](int ya, int yb,
                                                                                      soft::BandScratch& scratch) {
    scratch.texels.resize(static_cast<size_t>(x1 - x0));
    for (int y = ya; y < yb; ++y) {
      sampler.sample_row(y - py0, x0 - px0, x1 - px0, scratch.texels.data());
      soft::blend_span(row_of(surface, y) + x0, scratch.texels.data(), x1 - x0, tint);
    }
  });
  return true;
}

namespace {
// The edge function of a->b, set up from the endpoints in one fixed order so the
// two triangles sharing an edge get exactly opposite values at every pixel.
struct Edge {
  float sx, sy, ex, ey, sign;
  Edge(Vec2 a, Vec2 b) {
    const bool swapped = b.x < a.x || (b.x == a.x && b.y < a.y);
    const Vec2 s = swapped ? b : a, e = swapped ? a : b;
    sx = s.x;
    sy = s.y;
    ex = e.x - s.x;
    ey = e.y - s.y;
    sign = swapped ? -1.0f : 1.0f;
  }
  float at(float px, float row_term) const { return sign * (row_term - ey * (px - sx)); }
  float row_term(float py) const { return ex * (py - sy); }
};
// A pixel on an edge belongs to one of its two triangles only.
bool owns_edge(Vec2 a, Vec2 b) { return b.y > a.y || (b.y == a.y && b.x < a.x); }

// The rows (y0 .. y1 exclusive) in which a triangle comes near the columns
// cx0 .. cx1: where it overlaps that strip grown by a pixel on each side, and
// a row more each way, so no row that could cover a pixel of the strip is
// left out. A rounded panel's fan is long wedges, and a small redraw region
// crosses each in a few of its rows. False when it misses the strip.
bool rows_near_columns(Vec2 p0, Vec2 p1, Vec2 p2, int cx0, int cx1, int& y0, int& y1) {
  const double x_lo = cx0 - 1.0, x_hi = cx1 + 1.0;
  double lo = 1e300, hi = -1e300;
  const Vec2 pts[3] = {p0, p1, p2};
  for (int i = 0; i < 3; ++i) {
    const Vec2 a = pts[i], b = pts[(i + 1) % 3];
    // The part of the edge inside the strip.
    double t0 = 0.0, t1 = 1.0;
    const double dx = static_cast<double>(b.x) - a.x;
    if (dx == 0.0) {
      if (a.x < x_lo || a.x > x_hi) continue;
    } else {
      double ta = (x_lo - a.x) / dx, tb = (x_hi - a.x) / dx;
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      if (t0 > t1) continue;
    }
    const double dy = static_cast<double>(b.y) - a.y;
    const double ya = a.y + t0 * dy, yb = a.y + t1 * dy;
    lo = std::min({lo, ya, yb});
    hi = std::max({hi, ya, yb});
  }
  if (!(lo <= hi)) return false;
  y0 = static_cast<int>(std::ceil(std::max(lo, -1e9))) - 1;
  y1 = static_cast<int>(std::floor(std::min(hi, 1e9))) + 2;
  return true;
}

// Rasterises an untextured mesh (output pixels) into rows [cy0, cy1) and
// columns [cx0, cx1), handing each row's writes to `out` in the order they
// are made: fill(y, x0, x1, premultiplied), over(y, x, premultiplied) and
// straight(y, x, argb) (blended by its alpha; opaque replaces).
template <class Out>
void raster_mesh(std::span<const MeshVertex> vs, std::span<const int> ix, int cx0, int cx1, int cy0, int cy1, Out& out) {
  for (size_t t = 0; t + 2 < ix.size(); t += 3) {
    const MeshVertex* v[3] = {&vs[static_cast<size_t>(ix[t])], &vs[static_cast<size_t>(ix[t + 1])],
                              &vs[static_cast<size_t>(ix[t + 2])]};
    {
      // Far from the rows or columns drawn (a small redraw region leaves most
      // of a panel's triangles so): dropped before any rounding, as the
      // tests below would drop it.
      const Vec2 a = v[0]->pos, b = v[1]->pos, c = v[2]->pos;
      if (std::min({a.y, b.y, c.y}) > static_cast<float>(cy1) ||
          std::max({a.y, b.y, c.y}) < static_cast<float>(cy0 - 1) ||
          std::min({a.x, b.x, c.x}) > static_cast<float>(cx1) ||
          std::max({a.x, b.x, c.x}) < static_cast<float>(cx0 - 2))
        continue;
    }
    float area = (v[1]->pos - v[0]->pos).cross(v[2]->pos - v[0]->pos);
    if (!(std::abs(area) > 1e-9f)) continue;
    if (area < 0.0f) {
      std::swap(v[1], v[2]);
      area = -area;
    }
    const Vec2 p0 = v[0]->pos, p1 = v[1]->pos, p2 = v[2]->pos;
    const float top = std::min({p0.y, p1.y, p2.y}), bottom = std::max({p0.y, p1.y, p2.y});
    const int y0 = std::max(cy0, static_cast<int>(std::ceil(top)));
    const int y1 = std::min(cy1, static_cast<int>(std::floor(bottom)) + 1);
    if (y1 <= y0) continue;
    // Beside the clip (a partial redraw's region cuts most of a panel's triangles away): no row has a pixel.
    const float leftmost = std::min({p0.x, p1.x, p2.x}), rightmost = std::max({p0.x, p1.x, p2.x});
    if (std::ceil(leftmost - 0.05f) >= static_cast<float>(cx1) ||
        std::floor(rightmost + 0.05f) + 1.0f <= static_cast<float>(cx0))
      continue;
    int ry0 = y0, ry1 = y1;
    if (leftmost < static_cast<float>(cx0 - 1) || rightmost > static_cast<float>(cx1 + 1)) {
      if (!rows_near_columns(p0, p1, p2, cx0, cx1, ry0, ry1)) continue;
      ry0 = std::max(ry0, y0);
      ry1 = std::min(ry1, y1);
      if (ry1 <= ry0) continue;
    }
    const Color c0 = v[0]->color, c1 = v[1]->color, c2 = v[2]->color;
    const bool flat = c0 == c1 && c1 == c2;
    const SDL_Color fc = to_sdl(c0);
    const std::uint32_t flat_px = soft::premultiply(fc.r, fc.g, fc.b, fc.a);
    if (flat && fc.a == 0) continue;
    const bool one_hue = !flat && c0.r == c1.r && c1.r == c2.r && c0.g == c1.g && c1.g == c2.g && c0.b == c1.b &&
                         c1.b == c2.b;
    const bool own0 = owns_edge(p1, p2), own1 = owns_edge(p2, p0), own2 = owns_edge(p0, p1);
    const float inv_area = 1.0f / area;
    const Edge e0(p1, p2), e1(p2, p0), e2(p0, p1);
    // Each side's rows and its x per row, worked out once per triangle.
    struct Side {
      float y_lo, y_hi, ax, ay, slope, x_lo, x_hi;
      bool level;
    } sides[3];
    const Vec2 pts[3] = {p0, p1, p2};
    for (int i = 0; i < 3; ++i) {
      const Vec2 a = pts[i], b = pts[(i + 1) % 3];
      Side& sd = sides[i];
      sd.y_lo = std::min(a.y, b.y);
      sd.y_hi = std::max(a.y, b.y);
      sd.level = a.y == b.y;
      sd.x_lo = std::min(a.x, b.x);
      sd.x_hi = std::max(a.x, b.x);
      sd.slope = sd.level ? 0.0f : (b.x - a.x) / (b.y - a.y);
      sd.ax = a.x;
      sd.ay = a.y;
    }
    // Sampled at pixel corners, as the renderer's path (half a pixel of bias, then
    // truncation) samples: a one-pixel soft edge then spreads over two pixels.
    for (int y = ry0; y < ry1; ++y) {
      const float yc = static_cast<float>(y);
      // The row's span from the edges it crosses; the edge test decides.
      float left = 1e30f, right = -1e30f;
      for (const Side& sd : sides) {
        if (sd.y_lo > yc || sd.y_hi < yc) continue;
        if (sd.level) {
          left = std::min(left, sd.x_lo);
          right = std::max(right, sd.x_hi);
          continue;
        }
        const float x = std::clamp(sd.ax + (yc - sd.ay) * sd.slope, sd.x_lo, sd.x_hi);
        left = std::min(left, x);
        right = std::max(right, x);
      }
      if (right < left) continue;
      // Only the pixel corners between the crossings (give or take rounding) can be inside.
      const int xs = std::max(cx0, static_cast<int>(std::ceil(left - 0.05f)));
      const int xe = std::min(cx1, static_cast<int>(std::floor(right + 0.05f)) + 1);
      const float r0 = e0.row_term(yc), r1 = e1.row_term(yc), r2 = e2.row_term(yc);
      auto covers = [&](int x, float& w0, float& w1, float& w2) {
        const float xc = static_cast<float>(x);
        w0 = e0.at(xc, r0);
        w1 = e1.at(xc, r1);
        w2 = e2.at(xc, r2);
        if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) return false;
        return !((w0 == 0.0f && !own0) || (w1 == 0.0f && !own1) || (w2 == 0.0f && !own2));
      };
      float w0, w1, w2;
      if (flat) {
        // A triangle covers one run of each row: its ends by the edge test, one colour between.
        int a = xs, b = xe;
        while (a < b && !covers(a, w0, w1, w2)) ++a;
        while (b > a && !covers(b - 1, w0, w1, w2)) --b;
        if (b > a) out.fill(y, a, b, flat_px);
        continue;
      }
      if (one_hue) {
        // A soft edge: one colour whose alpha fades, so only the alpha is interpolated.
        for (int x = xs; x < xe; ++x) {
          if (!covers(x, w0, w1, w2)) continue;
          const std::uint32_t a = channel8((c0.a * w0 + c1.a * w1 + c2.a * w2) * inv_area);
          if (a == 0) continue;
          out.over(y, x, soft::premultiply(fc.r, fc.g, fc.b, a));
        }
        continue;
      }
      for (int x = xs; x < xe; ++x) {
        if (!covers(x, w0, w1, w2)) continue;
        const float b0 = w0 * inv_area, b1 = w1 * inv_area, b2 = w2 * inv_area;
        const std::uint32_t a = channel8(c0.a * b0 + c1.a * b1 + c2.a * b2);
        if (a == 0) continue;
        const std::uint32_t r = channel8(c0.r * b0 + c1.r * b1 + c2.r * b2);
        const std::uint32_t g = channel8(c0.g * b0 + c1.g * b1 + c2.g * b2);
        const std::uint32_t b = channel8(c0.b * b0 + c1.b * b1 + c2.b * b2);
        out.straight(y, x, (a << 24) | (r << 16) | (g << 8) | b);
      }
    }
  }
}

// The copy's pixel (cw x ch) under each of n points (s, t) of a turned image,
// clear outside it: the same products and truncations as one at a time.
void sample_turned_scalar(const float* s, const float* t, size_t from, size_t n, const std::uint32_t* copy, int cw,
                          int ch, std::uint32_t* out) {
  const float sw = static_cast<float>(cw), sh = static_cast<float>(ch);
  for (size_t k = from; k < n; ++k) {
    if (s[k] < 0.0f || s[k] >= 1.0f || t[k] < 0.0f || t[k] >= 1.0f) {
      out[k] = 0;
      continue;
    }
    const int sx = std::min(static_cast<int>(s[k] * sw), cw - 1);
    const int sy = std::min(static_cast<int>(t[k] * sh), ch - 1);
    out[k] = copy[static_cast<size_t>(sy) * static_cast<size_t>(cw) + static_cast<size_t>(sx)];
  }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Eight at a time where the processor has AVX2; returns how many it did.
__attribute__((target("avx2"))) size_t sample_turned_avx2(const float* s, const float* t, size_t n,
                                                          const std::uint32_t* copy, int cw, int ch,
                                                          std::uint32_t* out) {
  const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
  const __m256 sw = _mm256_set1_ps(static_cast<float>(cw)), sh = _mm256_set1_ps(static_cast<float>(ch));
  const __m256i last_x = _mm256_set1_epi32(cw - 1), last_y = _mm256_set1_epi32(ch - 1), width = _mm256_set1_epi32(cw);
  size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m256 sv = _mm256_loadu_ps(s + k), tv = _mm256_loadu_ps(t + k);
    const __m256 in = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(sv, zero, _CMP_GE_OQ), _mm256_cmp_ps(sv, one, _CMP_LT_OQ)),
                                    _mm256_and_ps(_mm256_cmp_ps(tv, zero, _CMP_GE_OQ), _mm256_cmp_ps(tv, one, _CMP_LT_OQ)));
    const __m256i mask = _mm256_castps_si256(in);
    if (_mm256_testz_si256(mask, mask)) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_setzero_si256());
      continue;
    }
    const __m256i sx = _mm256_min_epi32(_mm256_cvttps_epi32(_mm256_mul_ps(sv, sw)), last_x);
    const __m256i sy = _mm256_min_epi32(_mm256_cvttps_epi32(_mm256_mul_ps(tv, sh)), last_y);
    // Lanes outside the image read nothing. Eight plain loads: a gather is slower on many processors.
    alignas(32) std::int32_t at[8], inside[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_add_epi32(_mm256_mullo_epi32(sy, width), sx));
    _mm256_store_si256(reinterpret_cast<__m256i*>(inside), mask);
    for (int l = 0; l < 8; ++l) out[k + static_cast<size_t>(l)] = inside[l] ? copy[at[l]] : 0u;
  }
  return k;
}

// Up to eight rows of a turned image at once, one row to a lane: lane l starts at
// (s[l], t[l]) and steps by (ds, dt) for n[l] pixels, each step the same single
// addition the row walk makes, so every row samples the texels it samples alone.
// Row l's pixels go to out + l * stride (stride at least the longest row; what a
// shorter row's lane samples past its end lands there unused). A row walked alone
// waits on each addition before the next; eight side by side keep the processor
// busy, and the lanes' reads of the copy come from a few neighbouring lines.
__attribute__((target("avx2"))) void sample_turned_rows_avx2(const float* s, const float* t, const int* n, int rows,
                                                             float ds, float dt, const std::uint32_t* copy, int cw,
                                                             int ch, std::uint32_t* out, size_t stride) {
  alignas(32) float s0[8], t0[8];
  int longest = 0;
  for (int l = 0; l < 8; ++l) {
    // Lanes without a row stay outside the image.
    s0[l] = l < rows ? s[l] : -1.0f;
    t0[l] = l < rows ? t[l] : -1.0f;
    if (l < rows) longest = std::max(longest, n[l]);
  }
  const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
  const __m256 sw = _mm256_set1_ps(static_cast<float>(cw)), sh = _mm256_set1_ps(static_cast<float>(ch));
  const __m256 step_s = _mm256_set1_ps(ds), step_t = _mm256_set1_ps(dt);
  const __m256i last_x = _mm256_set1_epi32(cw - 1), last_y = _mm256_set1_epi32(ch - 1), width = _mm256_set1_epi32(cw);
  __m256 sv = _mm256_load_ps(s0), tv = _mm256_load_ps(t0);
  for (int k = 0; k < longest; ++k) {
    const __m256 in = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(sv, zero, _CMP_GE_OQ), _mm256_cmp_ps(sv, one, _CMP_LT_OQ)),
                                    _mm256_and_ps(_mm256_cmp_ps(tv, zero, _CMP_GE_OQ), _mm256_cmp_ps(tv, one, _CMP_LT_OQ)));
    const __m256i mask = _mm256_castps_si256(in);
    const __m256i sx = _mm256_min_epi32(_mm256_cvttps_epi32(_mm256_mul_ps(sv, sw)), last_x);
    const __m256i sy = _mm256_min_epi32(_mm256_cvttps_epi32(_mm256_mul_ps(tv, sh)), last_y);
    // Lanes outside the image read texel 0 and keep nothing of it.
    alignas(32) std::int32_t at[8], inside[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at),
                       _mm256_and_si256(_mm256_add_epi32(_mm256_mullo_epi32(sy, width), sx), mask));
    _mm256_store_si256(reinterpret_cast<__m256i*>(inside), mask);
    std::uint32_t* o = out + static_cast<size_t>(k);
    for (int l = 0; l < rows; ++l)
      o[static_cast<size_t>(l) * stride] = copy[at[l]] & static_cast<std::uint32_t>(inside[l]);
    sv = _mm256_add_ps(sv, step_s);
    tv = _mm256_add_ps(tv, step_t);
  }
}
#endif

// Whether sample_turned_rows_avx2 runs here.
bool turned_rows_at_once() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
#else
  return false;
#endif
}

void sample_turned(const float* s, const float* t, size_t n, const std::uint32_t* copy, int cw, int ch,
                   std::uint32_t* out) {
  size_t done = 0;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) done = sample_turned_avx2(s, t, n, copy, cw, ch, out);
#endif
  sample_turned_scalar(s, t, done, n, copy, cw, ch, out);
}

// raster_mesh's writes straight into a surface's rows.
struct SurfaceRows {
  SDL_Surface* surface;
  void fill(int y, int x0, int x1, std::uint32_t premultiplied) const {
    soft::fill_span(row_of(surface, y) + x0, x1 - x0, premultiplied);
  }
  void over(int y, int x, std::uint32_t premultiplied) const {
    std::uint32_t& d = row_of(surface, y)[x];
    d = soft::over(d, premultiplied);
  }
  void straight(int y, int x, std::uint32_t argb) const {
    std::uint32_t& d = row_of(surface, y)[x];
    d = soft::blend_straight(d, argb);
  }
};

// raster_mesh's writes kept as runs, to draw again later.
struct SpanRecorder {
  soft::ShapeSpans& spans;
  void fill(int y, int x0, int x1, std::uint32_t premultiplied) const { spans.fill(y, x0, x1, premultiplied); }
  void over(int y, int x, std::uint32_t premultiplied) const { spans.pixel(y, x, soft::RunKind::Over, premultiplied); }
  void straight(int y, int x, std::uint32_t argb) const { spans.pixel(y, x, soft::RunKind::Straight, argb); }
};

}  // namespace

bool SdlCanvas::mesh_direct() {
  SDL_Surface* surface = target_.surface();
  if (!surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  SDL_RenderFlush(target_.sdl());  // what the renderer holds goes first
  const int cx0 = std::max(clip_px_[0], 0), cx1 = std::min(clip_px_[2], surface->w);
  const int clip_y0 = std::max(clip_px_[1], 0), clip_y1 = std::min(clip_px_[3], surface->h);
  if (mesh_.vertices.empty()) return true;
  float mesh_top = mesh_.vertices.front().pos.y, mesh_bottom = mesh_top;
  for (const MeshVertex& v : mesh_.vertices) {
    mesh_top = std::min(mesh_top, v.pos.y);
    mesh_bottom = std::max(mesh_bottom, v.pos.y);
  }
  if (!(mesh_top <= mesh_bottom)) return true;  // no finite rows
  // Each run gets the rows it may write: cy0 .. cy1 below.
  const int rows_begin = std::max(clip_y0, static_cast<int>(std::max(std::ceil(mesh_top), -1e9f)));
  const int rows_end = std::min(clip_y1, static_cast<int>(std::min(std::floor(mesh_bottom), 1e9f)) + 1);
  pixels_.add(rows_begin, rows_end,
              [surface, vs = pixels_.keep(std::span<const MeshVertex>(mesh_.vertices)),
               ix = pixels_.keep(std::span<const int>(mesh_.indices)), cx0, cx1](int cy0, int cy1, soft::BandScratch&) {
    SurfaceRows out{surface};
    raster_mesh(vs, ix, cx0, cx1, cy0, cy1, out);
  });
  return true;
}

bool SdlCanvas::stroke_aa_direct(std::span<const Vec2> points_in, bool closed, float width, Color c, bool round_caps) {
  SDL_Surface* surface = target_.surface();
  if (!surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  std::vector<Vec2> p = dedupe_points(points_in, closed);
  if (width <= 0.0f || p.size() < 2) return true;
  if (p.size() == 2) closed = false;
  // The same core and fringe as the mesh: hairlines fade with their width.
  const float hw = width * 0.5f;
  float core = std::max(hw - 0.5f, 0.0f), outer = hw + 0.5f;
  if (width < 1.0f) {
    c.a *= width;
    core = 0.0f;
    outer = 1.0f;
  }
  const SDL_Color sc = to_sdl(c);
  if (sc.a == 0) return true;
  const float inv_fringe = 1.0f / (outer - core);
  const size_t n = p.size();
  const size_t segs = closed ? n : n - 1;
  auto dir = [&](size_t s) { return (p[(s + 1) % n] - p[s]).normalized(); };
  auto nrm = [](Vec2 d) { return Vec2(-d.y, d.x); };
  // Each point's offset for the piece ending there and the one starting there
  // (a mitre, or the piece's own normal where a sharp turn breaks the line),
  // and whether a disc is drawn there (round caps, sharp turns).
  std::vector<Vec2> end_off(n), start_off(n);
  std::vector<char> disc(n, 0);
  for (size_t i = 0; i < n; ++i) {
    if (!closed && (i == 0 || i == n - 1)) {
      if (i == 0) start_off[0] = nrm(dir(0));
      if (i == n - 1) end_off[n - 1] = nrm(dir(n - 2));
      disc[i] = round_caps ? 1 : 0;
      continue;
    }
    const Vec2 n0 = nrm(dir((i + n - 1) % n)), n1 = nrm(dir(i));
    const Vec2 mid = (n0 + n1).normalized();
    const float cm = mid.dot(n1);
    if (cm < 0.3f || mid.is_zero_approx()) {
      end_off[i] = n0;
      start_off[i] = n1;
      disc[i] = 1;
    } else {
      end_off[i] = start_off[i] = mid * (1.0f / cm);
    }
  }
  // The box every piece and disc lies in, cut to the clip.
  float bx0 = 1e30f, by0 = 1e30f, bx1 = -1e30f, by1 = -1e30f;
  auto grow = [&](Vec2 q) {
    bx0 = std::min(bx0, q.x);
    by0 = std::min(by0, q.y);
    bx1 = std::max(bx1, q.x);
    by1 = std::max(by1, q.y);
  };
  for (size_t i = 0; i < n; ++i) {
    const float r = outer * std::max({start_off[i].length(), end_off[i].length(), 1.0f});
    grow(p[i] - Vec2{r, r});
    grow(p[i] + Vec2{r, r});
  }
  const int x0 = std::max({clip_px_[0], 0, static_cast<int>(std::ceil(bx0))});
  const int x1 = std::min({clip_px_[2], surface->w, static_cast<int>(std::floor(bx1)) + 1});
  const int y0 = std::max({clip_px_[1], 0, static_cast<int>(std::ceil(by0))});
  const int y1 = std::min({clip_px_[3], surface->h, static_cast<int>(std::floor(by1)) + 1});
  if (x1 <= x0 || y1 <= y0) return true;
  SDL_RenderFlush(target_.sdl());  // what the renderer holds goes first
  const std::uint32_t solid = soft::premultiply(sc.r, sc.g, sc.b, sc.a);
  const float alpha = c.a;
  pixels_.add(y0, y1,
              [surface, p = pixels_.keep(std::span<const Vec2>(p)),
               start_off = pixels_.keep(std::span<const Vec2>(start_off)),
               end_off = pixels_.keep(std::span<const Vec2>(end_off)), disc = pixels_.keep(std::span<const char>(disc)),
               n, segs, outer, inv_fringe, x0, x1, solid, sc, alpha](int ya, int yb, soft::BandScratch& scratch) {
    // The coverage of this run's rows, kept zeroed between strokes.
    const int bw = x1 - x0, bh = yb - ya;
    std::vector<float>& coverage = scratch.coverage;
    std::vector<int>& coverage_rows = scratch.coverage_rows;
    if (coverage.size() < static_cast<size_t>(bw) * bh) coverage.resize(static_cast<size_t>(bw) * bh, 0.0f);
    coverage_rows.assign(static_cast<size_t>(bh) * 2, 0);
    for (int r = 0; r < bh; ++r) coverage_rows[static_cast<size_t>(r) * 2] = bw;
    auto nrm = [](Vec2 d) { return Vec2(-d.y, d.x); };
    // Coverage at pixel corners, as the triangle path samples.
    auto mark = [&](int y, int xa, int xb, auto&& coverage_at) {
      xa = std::max(xa, x0);
      xb = std::min(xb, x1);
      if (y < ya || y >= yb || xb <= xa) return;
      float* row = coverage.data() + static_cast<size_t>(y - ya) * bw - x0;
      int& lo = coverage_rows[static_cast<size_t>(y - ya) * 2];
      int& hi = coverage_rows[static_cast<size_t>(y - ya) * 2 + 1];
      lo = std::min(lo, xa - x0);
      hi = std::max(hi, xb - x0);
      const float yc = static_cast<float>(y);
      for (int x = xa; x < xb; ++x) row[x] = std::max(row[x], coverage_at(static_cast<float>(x), yc));
    };
    for (size_t s = 0; s < segs; ++s) {
      const Vec2 a = p[s], b = p[(s + 1) % n];
      const Vec2 nn = nrm((b - a).normalized());
      const float k = nn.dot(a);
      const Vec2 oa = start_off[s] * outer, ob = end_off[(s + 1) % n] * outer;
      const Vec2 q[4] = {a - oa, b - ob, b + ob, a + oa};
      const float top = std::min({q[0].y, q[1].y, q[2].y, q[3].y}), bottom = std::max({q[0].y, q[1].y, q[2].y, q[3].y});
      auto cover = [&](float x, float y) {
        return std::min(1.0f, (outer - std::abs(nn.x * x + nn.y * y - k)) * inv_fringe);
      };
      const int row_end = std::min(yb - 1, static_cast<int>(std::floor(bottom)));
      for (int y = std::max(ya, static_cast<int>(std::ceil(top))); y <= row_end; ++y) {
        const float yc = static_cast<float>(y);
        float left, right;
        if (!row_crossings(std::span<const Vec2>(q, 4), yc, left, right)) continue;
        mark(y, static_cast<int>(std::ceil(left)), static_cast<int>(std::floor(right)) + 1, cover);
      }
    }
    for (size_t i = 0; i < n; ++i) {
      if (!disc[i]) continue;
      const Vec2 o = p[i];
      auto cover = [&](float x, float y) {
        return std::min(1.0f, (outer - std::hypot(x - o.x, y - o.y)) * inv_fringe);
      };
      const int row_end = std::min(yb - 1, static_cast<int>(std::floor(o.y + outer)));
      for (int y = std::max(ya, static_cast<int>(std::ceil(o.y - outer))); y <= row_end; ++y) {
        const float dy = static_cast<float>(y) - o.y;
        const float half = std::sqrt(std::max(outer * outer - dy * dy, 0.0f));
        mark(y, static_cast<int>(std::ceil(o.x - half)), static_cast<int>(std::floor(o.x + half)) + 1, cover);
      }
    }
    for (int r = 0; r < bh; ++r) {
      const int lo = coverage_rows[static_cast<size_t>(r) * 2], hi = coverage_rows[static_cast<size_t>(r) * 2 + 1];
      if (hi <= lo) continue;
      float* cov = coverage.data() + static_cast<size_t>(r) * bw;
      std::uint32_t* row = row_of(surface, ya + r) + x0;
      for (int x = lo; x < hi;) {
        if (cov[x] >= 1.0f) {
          // A run of the line's full colour at once.
          int e = x;
          while (e < hi && cov[e] >= 1.0f) cov[e++] = 0.0f;
          soft::fill_span(row + x, e - x, solid);
          x = e;
          continue;
        }
        if (cov[x] > 0.0f) {
          const std::uint32_t a = channel8(alpha * cov[x]);
          if (a > 0) row[x] = soft::over(row[x], soft::premultiply(sc.r, sc.g, sc.b, a));
        }
        cov[x++] = 0.0f;
      }
    }
  });
  return true;
}

bool SdlCanvas::quad_direct(const Texture& texture, const Vec2 q[4], const Vec2 uv[4], Color c, int blend,
                            bool silhouette) {
  SDL_Surface* surface = target_.surface();
  if (!surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888 || (blend != 1 && blend != 2)) return false;
  const int tw = texture.get_width(), th = texture.get_height();
  const std::vector<std::uint8_t>& src = texture.data();
  if (tw <= 0 || th <= 0 || src.size() < static_cast<size_t>(tw) * th * 4) return false;
  // Corners clockwise from the top left of the image: q0 + s (q1 - q0) + t (q3 - q0).
  const Vec2 es = q[1] - q[0], et = q[3] - q[0];
  const float det = es.cross(et);
  const Vec2 skew = (q[2] - q[1]) - et;
  if (std::abs(skew.x) > 1e-2f || std::abs(skew.y) > 1e-2f) return false;  // not a parallelogram
  if (!(std::abs(det) > 1e-6f)) return true;
  const float top = std::min({q[0].y, q[1].y, q[2].y, q[3].y}), bottom = std::max({q[0].y, q[1].y, q[2].y, q[3].y});
  const int cx0 = std::max(clip_px_[0], 0), cx1 = std::min(clip_px_[2], surface->w);
  const int y0 = std::max({clip_px_[1], 0, static_cast<int>(std::ceil(top - 0.5f))});
  const int y1 = std::min({clip_px_[3], surface->h, static_cast<int>(std::ceil(bottom - 0.5f))});
  if (y1 <= y0 || cx1 <= cx0) return true;
  SDL_RenderFlush(target_.sdl());  // what the renderer holds goes first
  const SDL_Color m = to_sdl(Color{std::min(c.r, 1.0f), std::min(c.g, 1.0f), std::min(c.b, 1.0f), std::min(c.a, 1.0f)});
  const Vec2 du = uv[1] - uv[0], dv = uv[3] - uv[0];
  const float inv_det = 1.0f / det;
  const float ds = Vec2{1.0f, 0.0f}.cross(et) * inv_det, dt = es.cross(Vec2{1.0f, 0.0f}) * inv_det;
  // Rows are stepped from where the item's own clips start them, whatever a
  // partial redraw's region cuts off: every region then samples the texels a
  // whole frame samples.
  int item_clip[4];
  item_clip_px(item_clip, false);
  const int item_cx0 = std::max(item_clip[0], 0);
  // A turned image whose texture region is upright samples its copy at the
  // drawn size: a large texture read at scattered texels misses the cache.
  // Before its copy is made, it samples the texels the copy will hold, so the next frame shows the same.
  const soft::SizedImage* sized = nullptr;
  std::optional<soft::SizedSampler> sampler;
  if (blend == 1 && uv[1].y == uv[0].y && uv[3].x == uv[0].x) {
    const soft::SizedKey key{texture.id(), texture.version(), std::max(1, static_cast<int>(std::lround(es.length()))),
                             std::max(1, static_cast<int>(std::lround(et.length()))), uv[0].x * static_cast<float>(tw),
                             uv[0].y * static_cast<float>(th), uv[1].x * static_cast<float>(tw),
                             uv[3].y * static_cast<float>(th), silhouette};
    sized = target_.sized_images().get(texture, key);
    if (!sized && key.width <= 4096 && key.height <= 4096) {
      sampler.emplace(texture, key);
      if (!sampler->valid()) sampler.reset();
    }
  }
  const int copy_w = sized ? sized->width : 0, copy_h = sized ? sized->height : 0;
  const std::array<Vec2, 4> qa{q[0], q[1], q[2], q[3]}, uva{uv[0], uv[1], uv[2], uv[3]};
  const std::uint8_t* texels = src.data();
  pixels_.add(y0, y1,
              [surface, qa, uva, texels, tw, th, cx0, cx1, item_cx0, m, du, dv, ds, dt, inv_det, es, et, sized,
               sampler = std::move(sampler), copy_w, copy_h, blend,
               silhouette](int ya, int yb, soft::BandScratch& scratch) {
    // The texel under quad coordinates (s, t), texel indices truncated and clamped to the image.
    auto texel_at = [&](float s, float t) {
      const float u = uva[0].x + s * du.x + t * dv.x, v = uva[0].y + s * du.y + t * dv.y;
      const int tx = std::clamp(static_cast<int>(u * static_cast<float>(tw)), 0, tw - 1);
      const int ty = std::clamp(static_cast<int>(v * static_cast<float>(th)), 0, th - 1);
      return texels + (static_cast<size_t>(ty) * tw + tx) * 4;
    };
    // Row y's drawn columns [xs, xe) and the quad coordinates at xs; false: the row misses the image.
    auto row_walk = [&](int y, int& xs, int& xe, float& s, float& t) {
      const float yc = static_cast<float>(y) + 0.5f;
      float left, right;
      if (!row_crossings(std::span<const Vec2>(qa), yc, left, right)) return false;
      const int row_start = std::max(item_cx0, static_cast<int>(std::ceil(left - 0.5f)) - 1);
      xs = std::max(cx0, row_start);
      xe = std::min(cx1, static_cast<int>(std::ceil(right - 0.5f)) + 1);
      // s and t step by constants along the row; texel indices truncate (the clamp takes what falls below 0).
      const Vec2 d0 = Vec2{static_cast<float>(row_start) + 0.5f, yc} - qa[0];
      s = d0.cross(et) * inv_det;
      t = es.cross(d0) * inv_det;
      for (int x = row_start; x < std::min(xs, xe); ++x) {
        s += ds;
        t += dt;
      }
      return true;
    };
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (sized && turned_rows_at_once()) {
      for (int y = ya; y < yb;) {
        int row_y[8], row_x[8], row_n[8];
        float row_s[8], row_t[8];
        int rows = 0, longest = 0;
        for (; y < yb && rows < 8; ++y) {
          int xs, xe;
          if (!row_walk(y, xs, xe, row_s[rows], row_t[rows]) || xe <= xs) continue;
          row_y[rows] = y;
          row_x[rows] = xs;
          row_n[rows] = xe - xs;
          longest = std::max(longest, xe - xs);
          ++rows;
        }
        if (rows == 0) continue;
        const size_t stride = static_cast<size_t>(longest);
        scratch.texels.resize(stride * 8);
        sample_turned_rows_avx2(row_s, row_t, row_n, rows, ds, dt, sized->pixels.data(), copy_w, copy_h,
                                scratch.texels.data(), stride);
        for (int l = 0; l < rows; ++l)
          soft::blend_span(row_of(surface, row_y[l]) + row_x[l], scratch.texels.data() + static_cast<size_t>(l) * stride,
                           row_n[l], soft::Tint{m.r, m.g, m.b, m.a});
      }
      return;
    }
#endif
    for (int y = ya; y < yb; ++y) {
      int xs, xe;
      float s, t;
      if (!row_walk(y, xs, xe, s, t)) continue;
      std::uint32_t* row = row_of(surface, y);
      if (sized && xe > xs) {
        // The walk's sums first, one pixel after another as below; then the lookups, several at once.
        const size_t n = static_cast<size_t>(xe - xs);
        scratch.texels.resize(n);
        scratch.walk_s.resize(n);
        scratch.walk_t.resize(n);
        for (size_t k = 0; k < n; ++k, s += ds, t += dt) {
          scratch.walk_s[k] = s;
          scratch.walk_t[k] = t;
        }
        sample_turned(scratch.walk_s.data(), scratch.walk_t.data(), n, sized->pixels.data(), copy_w, copy_h,
                      scratch.texels.data());
        soft::blend_span(row + xs, scratch.texels.data(), xe - xs, soft::Tint{m.r, m.g, m.b, m.a});
        continue;
      }
      if (sized || sampler) {
        scratch.texels.assign(static_cast<size_t>(std::max(xe - xs, 0)), 0u);
        const int cw = sized ? copy_w : static_cast<int>(std::max(1L, std::lround(es.length())));
        const int ch = sized ? copy_h : static_cast<int>(std::max(1L, std::lround(et.length())));
        const float sw = static_cast<float>(cw), sh = static_cast<float>(ch);
        for (int x = xs; x < xe; ++x, s += ds, t += dt) {
          if (s < 0.0f || s >= 1.0f || t < 0.0f || t >= 1.0f) continue;
          const int sx = std::min(static_cast<int>(s * sw), cw - 1);
          const int sy = std::min(static_cast<int>(t * sh), ch - 1);
          scratch.texels[static_cast<size_t>(x - xs)] =
              sized ? sized->pixels[static_cast<size_t>(sy) * cw + sx] : sampler->at(sx, sy);
        }
        if (xe > xs) soft::blend_span(row + xs, scratch.texels.data(), xe - xs, soft::Tint{m.r, m.g, m.b, m.a});
        continue;
      }
      if (blend == 1) {
        // The row's texels, premultiplied, then one blend of the whole run.
        scratch.texels.assign(static_cast<size_t>(std::max(xe - xs, 0)), 0u);
        for (int x = xs; x < xe; ++x, s += ds, t += dt) {
          if (s < 0.0f || s >= 1.0f || t < 0.0f || t >= 1.0f) continue;
          const std::uint8_t* texel = texel_at(s, t);
          if (texel[3] == 0) continue;
          scratch.texels[static_cast<size_t>(x - xs)] = silhouette ? soft::premultiply(255, 255, 255, texel[3])
                                                                : soft::premultiply(texel[0], texel[1], texel[2], texel[3]);
        }
        if (xe > xs) soft::blend_span(row + xs, scratch.texels.data(), xe - xs, soft::Tint{m.r, m.g, m.b, m.a});
        continue;
      }
      for (int x = xs; x < xe; ++x, s += ds, t += dt) {
        if (s < 0.0f || s >= 1.0f || t < 0.0f || t >= 1.0f) continue;
        const std::uint8_t* texel = texel_at(s, t);
        const std::uint32_t sa = div255(texel[3] * m.a);
        if (sa == 0) continue;
        std::uint32_t sr = silhouette ? 255 : texel[0], sg = silhouette ? 255 : texel[1], sb = silhouette ? 255 : texel[2];
        sr = div255(sr * m.r);
        sg = div255(sg * m.g);
        sb = div255(sb * m.b);
        const std::uint32_t dst = row[x];
        if (blend == 2) {
          // Added light: the destination's alpha stays.
          row[x] = (dst & 0xff000000u) | (std::min<std::uint32_t>(255, ((dst >> 16) & 0xff) + div255(sr * sa)) << 16) |
                   (std::min<std::uint32_t>(255, ((dst >> 8) & 0xff) + div255(sg * sa)) << 8) |
                   std::min<std::uint32_t>(255, (dst & 0xff) + div255(sb * sa));
          continue;
        }
        if (sa == 255) {
          row[x] = 0xff000000u | (sr << 16) | (sg << 8) | sb;
          continue;
        }
        const std::uint32_t inv = 255 - sa;
        row[x] = ((sa + div255((dst >> 24) * inv)) << 24) | (div255(sr * sa + ((dst >> 16) & 0xff) * inv) << 16) |
                 (div255(sg * sa + ((dst >> 8) & 0xff) * inv) << 8) | div255(sb * sa + (dst & 0xff) * inv);
      }
    }
  });
  return true;
}

void SdlCanvas::texture_quad(const Texture& texture, SDL_Texture* gpu, const Vec2 corners[4], const Vec2 uvs[4],
                             Color c, int blend, bool silhouette) {
  if (software_ && quad_direct(texture, corners, uvs, c, blend, silhouette)) return;
  if (!gpu) gpu = target_.gpu_texture(texture, silhouette, RenderTarget::texel_scale(texture, corners, uvs));
  if (gpu) textured_quad(gpu, corners, uvs, c, blend);
}

void SdlCanvas::fill_output_rect(Rect2 r, Color c) {
  // The pixels whose centres the rectangle covers, as the triangles would give.
  const int x0 = static_cast<int>(std::floor(r.position.x + 0.5f)), x1 = static_cast<int>(std::floor(r.end().x + 0.5f));
  const int y0 = static_cast<int>(std::floor(r.position.y + 0.5f)), y1 = static_cast<int>(std::floor(r.end().y + 0.5f));
  if (x1 <= x0 || y1 <= y0) return;
  const SDL_Color sc = to_sdl(c);
  if (sc.a == 0) return;
  SDL_Surface* surface = target_.surface();
  if (surface && surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
    // Many small rectangles (the HP crosses): written straight in, without a renderer command each.
    const int xs = std::max({x0, clip_px_[0], 0}), xe = std::min({x1, clip_px_[2], surface->w});
    const int ys = std::max({y0, clip_px_[1], 0}), ye = std::min({y1, clip_px_[3], surface->h});
    if (xe <= xs || ye <= ys) return;
    SDL_RenderFlush(target_.sdl());  // what the renderer holds goes first
    const std::uint32_t premultiplied = soft::premultiply(sc.r, sc.g, sc.b, sc.a);
    pixels_.add(ys, ye, [surface, xs, xe, premultiplied](int ya, int yb, soft::BandScratch&) {
      for (int y = ya; y < yb; ++y) soft::fill_span(row_of(surface, y) + xs, xe - xs, premultiplied);
    });
    return;
  }
  flush_pixels();
  SDL_Renderer* renderer = target_.sdl();
  SDL_SetRenderDrawBlendMode(renderer, sc.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, sc.r, sc.g, sc.b, sc.a);
  const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
  SDL_RenderFillRect(renderer, &rect);
}

void SdlCanvas::draw_line(Vec2 from, Vec2 to, Color color, float width, bool antialiased) {
  const Vec2 pts[2] = {from, to};
  draw_polyline(pts, color, width, false, antialiased);
}

void SdlCanvas::draw_polyline(std::span<const Vec2> points, Color color, float width, bool round_caps,
                              bool antialiased) {
  settle();
  Color c = tint(color);
  if (c.a <= 0.0f || points.size() < 2) return;
  std::vector<Vec2> p(points.size());
  for (size_t i = 0; i < p.size(); ++i) p[i] = out(points[i]);
  // A negative or zero width draws the thinnest line, as a hairline.
  float w = width > 0.0f ? width * pixel_scale() : 1.0f;
  if (software_ && antialiased && stroke_aa_direct(p, false, w, c, round_caps)) return;
  mesh_.stroke(p, false, w, c, antialiased, round_caps);
  submit();
}

void SdlCanvas::draw_polygon(std::span<const Vec2> points, std::span<const Color> colors, const Texture* texture,
                             std::span<const Vec2> uvs) {
  settle();
  if (points.size() < 3 || colors.empty()) return;
  std::vector<Vec2> p(points.size());
  for (size_t i = 0; i < p.size(); ++i) p[i] = out(points[i]);
  std::vector<Color> c(colors.size());
  for (size_t i = 0; i < c.size(); ++i) c[i] = tint(colors[i]);
  SDL_Texture* t = texture && uvs.size() >= points.size() ? target_.gpu_texture(*texture) : nullptr;
  mesh_.fill_polygon(p, c, t ? uvs : std::span<const Vec2>{});
  submit(t);
}

void SdlCanvas::draw_circle(Vec2 center, float radius, Color color, bool filled, float width, bool antialiased,
                            int segments) {
  settle();
  Color c = tint(color);
  if (c.a <= 0.0f || radius <= 0.0f) return;
  const float px = pixel_scale();
  const int n = segments > 2 ? segments : Mesh::circle_segments(radius * px);
  std::vector<Vec2> pts(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) pts[static_cast<size_t>(i)] = out(center + Vec2::from_angle(static_cast<float>(TAU * i / n)) * radius);
  if (filled) {
    if (software_ && (antialiased ? fill_convex_aa_direct(pts, c) : fill_convex_direct(pts, c))) return;
    mesh_.fill_convex(pts, c, antialiased);
  } else {
    const float w = width > 0.0f ? width * px : 1.0f;
    if (software_ && antialiased && stroke_aa_direct(pts, true, w, c, false)) return;
    mesh_.stroke(pts, true, w, c, antialiased, false);
  }
  submit();
}

void SdlCanvas::draw_arc(Vec2 center, float radius, float start_angle, float end_angle, int point_count, Color color,
                         float width, bool antialiased) {
  settle();
  Color c = tint(color);
  if (c.a <= 0.0f || radius <= 0.0f) return;
  const int n = std::max(point_count, 2);
  std::vector<Vec2> pts(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    float a = start_angle + (end_angle - start_angle) * static_cast<float>(i) / static_cast<float>(n - 1);
    pts[static_cast<size_t>(i)] = out(center + Vec2::from_angle(a) * radius);
  }
  const bool full = std::abs(end_angle - start_angle) >= static_cast<float>(TAU) - 1e-4f;
  if (full) pts.pop_back();
  const float w = width > 0.0f ? width * pixel_scale() : 1.0f;
  if (software_ && antialiased && stroke_aa_direct(pts, full, w, c, false)) return;
  mesh_.stroke(pts, full, w, c, antialiased, false);
  submit();
}

void SdlCanvas::textured_quad(SDL_Texture* t, const Vec2 corners[4], const Vec2 uvs[4], Color c, int blend) {
  int base = mesh_.add(corners[0], c, uvs[0]);
  for (int i = 1; i < 4; ++i) mesh_.add(corners[i], c, uvs[i]);
  mesh_.quad(base, base + 1, base + 2, base + 3);
  submit(t, blend);
}

// Keeps the rows of `src` above texel row `cut_y` and the matching part of
// `dst` (its bottom part when the image is drawn upside down). A cut of the
// geometry rather than of the pixels, so every target draws it alike.
bool SdlCanvas::cut_to_reveal(float cut_y, Rect2& src, Rect2& dst, bool flip_v) {
  const float top = src.position.y, bottom = src.end().y;
  const float kept_end = std::min(bottom, cut_y);
  if (kept_end <= top || src.size.y == 0.0f) return false;
  const float kept = (kept_end - top) / src.size.y;
  if (kept >= 1.0f) return true;
  src.size.y = kept_end - top;
  if (flip_v) dst.position.y += dst.size.y * (1.0f - kept);
  dst.size.y *= kept;
  return true;
}

void SdlCanvas::draw_texture_rect_region(const Texture& texture, Rect2 dst, Rect2 src, Color modulate, bool flip_h,
                                         bool flip_v, const Material& material) {
  settle();
  const float tw = static_cast<float>(texture.get_width()), th = static_cast<float>(texture.get_height());
  if (tw <= 0.0f || th <= 0.0f) return;
  if (src.size.x == 0.0f || src.size.y == 0.0f) src = Rect2(Vec2{}, texture.get_size());
  if (material.is_cut() && !cut_to_reveal(material.reveal * th, src, dst, flip_v)) return;
  Color c = tint(modulate);
  if (c.a <= 0.0f) return;
  float u0 = src.position.x / tw, u1 = src.end().x / tw, v0 = src.position.y / th, v1 = src.end().y / th;
  if (flip_h) std::swap(u0, u1);
  if (flip_v) std::swap(v0, v1);
  const Vec2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  const Vec2 q[4] = {out(dst.position), out({dst.end().x, dst.position.y}), out(dst.end()),
                     out({dst.position.x, dst.end().y})};
  // A software target draws from the image's own pixels: its copy is made only if a draw falls back to the renderer.
  SDL_Texture* t = nullptr;
  if (!software_) {
    t = target_.gpu_texture(texture, false, RenderTarget::texel_scale(texture, q, uvs));
    if (!t) return;
  }
  // Vertex colours stop at 1: components above 1 brighten through a second, additive pass.
  Color base{std::min(c.r, 1.0f), std::min(c.g, 1.0f), std::min(c.b, 1.0f), std::min(c.a, 1.0f)};
  if (!software_ || !blit_direct(texture, q, uvs, base)) texture_quad(texture, t, q, uvs, base, 1);
  Color extra{std::max(c.r - 1.0f, 0.0f), std::max(c.g - 1.0f, 0.0f), std::max(c.b - 1.0f, 0.0f), base.a};
  if (extra.r > 0.0f || extra.g > 0.0f || extra.b > 0.0f) texture_quad(texture, t, q, uvs, extra, 2);
  if (!material.has_tint()) return;
  // The silhouette copy is uploaded only when the renderer draws it.
  auto silhouette = [&](Color tint) {
    if (!software_ || !blit_direct(texture, q, uvs, tint, true)) texture_quad(texture, nullptr, q, uvs, tint, 1, true);
  };
  if (material.purple > 0.0f)
    silhouette(kPurple.with_alpha(std::clamp(material.purple, 0.0f, 1.0f) * kPurpleCover * base.a));
  if (material.flash > 0.0f) silhouette(Color::white().with_alpha(std::clamp(material.flash, 0.0f, 1.0f) * base.a));
}

void SdlCanvas::draw_text(std::string_view text, Rect2 box, const TextStyle& style) {
  settle();
  const bool outline_shows = style.outline_size > 0 && style.outline_color.a > 0.0f;
  if (text.empty() || modulate_.a <= 0.0f || (style.color.a <= 0.0f && !outline_shows)) return;
  float px = pixel_scale();
  if (px <= 1e-4f) return;
  const float max_w = (style.wrap || style.ellipsis) ? box.size.x : 0.0f;
  const float max_h = (style.wrap && style.ellipsis) ? box.size.y : 0.0f;
  // Text under a zoom or a scale effect is rasterised at the size it is drawn
  // at once that size holds (drawn the frame before too), and drawn pixel for
  // pixel: scaling a rasterised text down drops rows and columns of its
  // strokes. A size that keeps changing (a popup growing) renders at the
  // quarter-octave step of the zoom just below it and is scaled up the rest,
  // which repeats rows but drops none: every new pixel size would otherwise
  // open another font face and image.
  const float target_scale = std::sqrt(std::abs(to_output_.x.cross(to_output_.y)));
  bool exact = true;
  const std::uint64_t hash = text::text_hash(text, style, max_w, max_h);
  if (target_scale > 1e-4f && std::abs(px / target_scale - 1.0f) > 1e-3f) {
    const std::uint64_t key = hash * 31u +
                              static_cast<std::uint64_t>(text::render_pixel_size(style, px));
    if (!target_.text_size_seen(key)) {
      exact = false;
      px = target_scale * std::exp2(std::floor(std::log2(px / target_scale) * 4.0f + 1e-3f) / 4.0f);
    }
  }
  text::TextImage img = text::text_image(text, style, max_w, max_h, px, hash);
  if (!img.texture) return;
  // The text cache may let the image go before the recorded draw runs.
  if (pixels_.defers()) kept_.push_back(img.texture);
  Vec2 pos = box.position;
  if (box.size.x > 0.0f) {
    if (style.h_align == HAlign::Center) pos.x += (box.size.x - img.size.x) * 0.5f;
    if (style.h_align == HAlign::Right) pos.x += box.size.x - img.size.x;
  }
  if (box.size.y > 0.0f) {
    if (style.v_align == VAlign::Center) pos.y += (box.size.y - img.size.y) * 0.5f;
    if (style.v_align == VAlign::Bottom) pos.y += box.size.y - img.size.y;
  }
  // A software target blends from the image's own pixels: its renderer copy is made only for a fallback.
  SDL_Texture* t = nullptr;
  if (!software_) {
    t = target_.gpu_texture(*img.texture);
    if (!t) return;
  }
  const Vec2 tex_size = img.texture->get_size();
  const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Color c = Color::white().with_alpha(std::min(modulate_.a, 1.0f));
  c.r = std::min(modulate_.r, 1.0f);
  c.g = std::min(modulate_.g, 1.0f);
  c.b = std::min(modulate_.b, 1.0f);
  // Rasterised at the whole font pixel size nearest the drawn one (half a font pixel off at most).
  const float base = static_cast<float>(text::layout_font_size(style));
  const bool at_drawn_size = exact && std::abs(full_.x.x - full_.y.y) < 1e-3f * full_.x.x &&
                             std::abs(full_.x.x - img.scale) * base <= 0.501f;
  if (axis_aligned(full_) && full_.x.x > 0.0f && full_.y.y > 0.0f &&
      (at_drawn_size || (std::abs(full_.x.x - img.scale) < 0.02f && std::abs(full_.y.y - img.scale) < 0.02f))) {
    // Upright and at the size it was rendered at: whole pixels keep it sharp.
    Vec2 o = out(pos);
    // A text rasterised a little larger or smaller than drawn keeps its place in the box by its alignment.
    const Vec2 misfit = tex_size * (full_.x.x / img.scale) - tex_size;
    const float ax = style.h_align == HAlign::Center ? 0.5f : style.h_align == HAlign::Right ? 1.0f : 0.0f;
    const float ay = style.v_align == VAlign::Center ? 0.5f : style.v_align == VAlign::Bottom ? 1.0f : 0.0f;
    if (box.size.x > 0.0f) o.x += misfit.x * ax;
    if (box.size.y > 0.0f) o.y += misfit.y * ay;
    o = Vec2{std::round(o.x), std::round(o.y)};
    const Vec2 q[4] = {o, o + Vec2{tex_size.x, 0.0f}, o + tex_size, o + Vec2{0.0f, tex_size.y}};
    if (!software_ || !blit_direct(*img.texture, q, uvs, c)) {
      if (!t) t = target_.gpu_texture(*img.texture);
      if (t) textured_quad(t, q, uvs, c, 1);
    }
    return;
  }
  const Vec2 size = tex_size / img.scale;
  const Vec2 q[4] = {out(pos), out(pos + Vec2{size.x, 0.0f}), out(pos + size), out(pos + Vec2{0.0f, size.y})};
  if (!software_ || !blit_direct(*img.texture, q, uvs, c)) texture_quad(*img.texture, t, q, uvs, c, 1);
}

bool SdlCanvas::BoxMemo::same(const Rect2& r, const StyleBox& st, const Transform2D& t, Color m) const {
  return used && rect == r && st.bg_color == style.bg_color && st.draw_center == style.draw_center &&
         st.border_width == style.border_width && st.border_color == style.border_color &&
         st.corner_radius == style.corner_radius && st.shadow_size == style.shadow_size &&
         st.shadow_color == style.shadow_color && st.shadow_offset == style.shadow_offset && t.x == full.x &&
         t.y == full.y && t.origin == full.origin && m == modulate;
}

void SdlCanvas::box_meshes(Rect2 rect, const StyleBox& style, Mesh& shadow_mesh, Mesh& body) const {
  rect = rect.abs();
  const float px = pixel_scale();
  const float bw = std::clamp(style.border_width, 0.0f, std::min(rect.size.x, rect.size.y) * 0.5f);
  const float radius = std::max(style.corner_radius, 0.0f);
  const float shadow = std::max(style.shadow_size, 0.0f);
  const int per_corner = radius > 0.0f || shadow > 0.0f
                             ? std::max(2, Mesh::circle_segments((radius + shadow) * px) / 4)
                             : 1;
  auto contour = [&](Rect2 r, float rad) {
    std::vector<Vec2> pts = rounded_rect(r, rad, per_corner);
    for (Vec2& p : pts) p = out(p);
    return pts;
  };
  Color sc = tint(style.shadow_color);
  if (shadow > 0.0f && sc.a > 0.0f) {
    Rect2 base(rect.position + style.shadow_offset, rect.size);
    std::vector<Vec2> inner = contour(base, radius);
    std::vector<Vec2> outer = contour(base.grow(shadow), radius + shadow);
    // The body only where it shows past the box: a glow (no offset) never tints a translucent panel.
    if (!style.shadow_offset.is_zero_approx()) shadow_mesh.fill_convex(inner, sc, false);
    shadow_mesh.band(inner, sc, outer, sc.with_alpha(0.0f));
  }
  std::vector<Vec2> outer = contour(rect, radius);
  Color bg = tint(style.bg_color);
  Color border = tint(style.border_color);
  const bool has_border = bw > 0.0f && border.a > 0.0f;
  if (style.draw_center && bg.a > 0.0f) {
    if (has_border) {
      body.fill_convex(contour(rect.grow(-bw), std::max(radius - bw, 0.0f)), bg, false);
    } else {
      body.fill_convex(outer, bg, radius > 0.0f);
    }
  }
  if (has_border) {
    std::vector<Vec2> inner = contour(rect.grow(-bw), std::max(radius - bw, 0.0f));
    body.band(inner, border, outer, border);
    if (radius > 0.0f) {
      // A soft outer edge for round corners: a one-pixel band fading outwards.
      std::vector<Vec2> soft = contour(rect.grow(1.0f / std::max(px, 1e-3f)), radius + 1.0f / std::max(px, 1e-3f));
      body.band(outer, border, soft, border.with_alpha(0.0f));
    }
  }
}

namespace {

// The runs a mesh writes into a surface of this size, as mesh_direct would write them unclipped.
std::shared_ptr<soft::ShapeSpans> spans_of(const Mesh& mesh, int width, int height) {
  auto spans = std::make_shared<soft::ShapeSpans>();
  spans->reset(0, 0);
  if (!mesh.vertices.empty()) {
    float top = mesh.vertices.front().pos.y, bottom = top;
    for (const MeshVertex& v : mesh.vertices) {
      top = std::min(top, v.pos.y);
      bottom = std::max(bottom, v.pos.y);
    }
    if (top <= bottom) {
      const int rows_begin = std::max(0, static_cast<int>(std::max(std::ceil(top), -1e9f)));
      const int rows_end = std::min(height, static_cast<int>(std::min(std::floor(bottom), 1e9f)) + 1);
      if (rows_end > rows_begin) {
        spans->reset(rows_begin, rows_end - rows_begin);
        SpanRecorder out{*spans};
        raster_mesh(std::span<const MeshVertex>(mesh.vertices), std::span<const int>(mesh.indices), 0, width,
                    rows_begin, rows_end, out);
      }
    }
  }
  spans->finish();
  return spans;
}

// Every number a style box's triangles are made from, and the surface's size.
soft::ShapeKey box_key(const Rect2& rect, const StyleBox& st, const Transform2D& full, Color modulate, int width,
                       int height) {
  soft::ShapeKey key{};
  size_t n = 0;
  auto put = [&key, &n](float v) { std::memcpy(&key[n++], &v, sizeof v); };
  auto colour = [&put](Color c) {
    put(c.r);
    put(c.g);
    put(c.b);
    put(c.a);
  };
  put(rect.position.x);
  put(rect.position.y);
  put(rect.size.x);
  put(rect.size.y);
  colour(st.bg_color);
  key[n++] = st.draw_center ? 1u : 0u;
  put(st.border_width);
  colour(st.border_color);
  put(st.corner_radius);
  put(st.shadow_size);
  colour(st.shadow_color);
  put(st.shadow_offset.x);
  put(st.shadow_offset.y);
  put(full.x.x);
  put(full.x.y);
  put(full.y.x);
  put(full.y.y);
  put(full.origin.x);
  put(full.origin.y);
  colour(modulate);
  key[n++] = static_cast<std::uint32_t>(width);
  key[n++] = static_cast<std::uint32_t>(height);
  return key;  // the last word tells the shadow (0) from the body (1)
}

}  // namespace

bool SdlCanvas::box_from_spans(Rect2 rect, const StyleBox& style) {
  SDL_Surface* surface = target_.surface();
  if (!software_ || !surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  soft::ShapeSpanCache& cache = target_.shape_spans();
  std::array<soft::ShapeKey, 2> keys;
  keys[0] = box_key(rect, style, full_, modulate_, surface->w, surface->h);
  keys[1] = keys[0];
  keys[1].back() = 1;
  std::array<std::shared_ptr<const soft::ShapeSpans>, 2> parts;
  for (size_t i = 0; i < 2; ++i) {
    bool want = false;
    parts[i] = cache.find(keys[i], want);
    if (!parts[i] && !want) return false;
  }
  if (!parts[0] || !parts[1]) {
    Mesh meshes[2];
    box_meshes(rect, style, meshes[0], meshes[1]);
    for (size_t i = 0; i < 2; ++i) {
      if (parts[i]) continue;
      parts[i] = spans_of(meshes[i], surface->w, surface->h);
      cache.put(keys[i], parts[i]);
    }
  }
  SDL_RenderFlush(target_.sdl());  // what the renderer holds goes first
  const int cx0 = std::max(clip_px_[0], 0), cx1 = std::min(clip_px_[2], surface->w);
  const int cy0 = std::max(clip_px_[1], 0), cy1 = std::min(clip_px_[3], surface->h);
  if (cx1 <= cx0) return true;
  for (const std::shared_ptr<const soft::ShapeSpans>& spans : parts)
    pixels_.add(std::max(cy0, spans->top()), std::min(cy1, spans->bottom()),
                [surface, spans, cx0, cx1](int ya, int yb, soft::BandScratch&) {
                  spans->draw(surface->pixels, surface->pitch, cx0, cx1, ya, yb);
                });
  return true;
}

void SdlCanvas::draw_style_box(Rect2 rect, const StyleBox& style) {
  settle();
  const bool regions = !target_.redraw_regions().empty();
  // A partial redraw draws the same still boxes into a dozen regions a frame.
  if (regions && box_from_spans(rect, style)) return;
  // A partial redraw draws a box once into each region it reaches, one after
  // the other: the same triangles each time, laid out once.
  for (BoxMemo& memo : box_memos_) {
    if (!regions || !memo.same(rect, style, full_, modulate_)) continue;
    mesh_ = memo.shadow;
    submit();
    mesh_ = memo.body;
    submit();
    return;
  }
  if (!regions) {
    box_shadow_.clear();
    box_body_.clear();
    box_meshes(rect, style, box_shadow_, box_body_);
    mesh_ = box_shadow_;
    submit();
    mesh_ = box_body_;
    submit();
    return;
  }
  BoxMemo& memo = box_memos_[next_box_memo_];
  next_box_memo_ = (next_box_memo_ + 1) % box_memos_.size();
  memo = BoxMemo{rect, style, full_, modulate_, {}, {}, true};
  box_meshes(rect, style, memo.shadow, memo.body);
  mesh_ = memo.shadow;
  submit();
  mesh_ = memo.body;
  submit();
}

void SdlCanvas::item_clip_px(int px[4], bool in_region) const {
  Rect2 c = content_;
  auto cut = [&c](const Rect2& r) {
    Vec2 a{std::max(c.position.x, r.position.x), std::max(c.position.y, r.position.y)};
    Vec2 b{std::min(c.end().x, r.end().x), std::min(c.end().y, r.end().y)};
    c = Rect2(a, Vec2{std::max(b.x - a.x, 0.0f), std::max(b.y - a.y, 0.0f)});
  };
  if (in_region && target_.active_region()) cut(*target_.active_region());
  for (const Rect2& r : clips_) cut(r);
  // Both edges round outwards on their own, so a clip cut by a partial
  // redraw keeps the pixels the whole clip has there.
  const int x0 = static_cast<int>(std::floor(c.position.x)), y0 = static_cast<int>(std::floor(c.position.y));
  const int x1 = static_cast<int>(std::ceil(c.end().x)), y1 = static_cast<int>(std::ceil(c.end().y));
  if (c.size.x <= 0.0f || c.size.y <= 0.0f || x1 <= x0 || y1 <= y0) {
    // An empty clip draws nothing.
    px[0] = px[1] = -2;
    px[2] = px[3] = -1;
    return;
  }
  px[0] = x0;
  px[1] = y0;
  px[2] = x1;
  px[3] = y1;
}

void SdlCanvas::apply_clip() {
  int px[4];
  item_clip_px(px, true);
  const SDL_Rect sr{px[0], px[1], px[2] - px[0], px[3] - px[1]};
  if (!clip_set_ || sr.x != clip_px_[0] || sr.y != clip_px_[1] || sr.x + sr.w != clip_px_[2] ||
      sr.y + sr.h != clip_px_[3]) {
    SDL_RenderSetClipRect(target_.sdl(), &sr);
    clip_set_ = true;
  }
  clip_px_[0] = sr.x;
  clip_px_[1] = sr.y;
  clip_px_[2] = sr.x + sr.w;
  clip_px_[3] = sr.y + sr.h;
}

void SdlCanvas::push_clip_rect(Rect2 rect) {
  rect = rect.abs();
  Rect2 bounds(out(rect.position), Vec2{});
  bounds = bounds.expand(out({rect.end().x, rect.position.y})).expand(out(rect.end())).expand(out({rect.position.x, rect.end().y}));
  clips_.push_back(bounds);
  apply_clip();
}

void SdlCanvas::pop_clip_rect() {
  if (clips_.empty()) return;
  clips_.pop_back();
  apply_clip();
}

void SdlCanvas::push_transform(const Transform2D& transform) {
  transforms_.push_back(local_);
  local_ = local_ * transform;
  full_ = to_output_ * local_;
}

void SdlCanvas::pop_transform() {
  if (transforms_.empty()) return;
  local_ = transforms_.back();
  transforms_.pop_back();
  full_ = to_output_ * local_;
}

}  // namespace engine
