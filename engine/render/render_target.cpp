#include "engine/render/render_target.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <string>

#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"

namespace engine {

namespace {
// Uploads unused for this many frames are released (texts that changed, freed sprites).
constexpr std::uint64_t kUploadTtlFrames = 180;
// A window's copy is halved at most this often (an eighth of each side).
constexpr int kMaxHalvings = 3;
// A halved copy may be stretched up to this much before it is uploaded finer:
// a fighter breathing a few percent past half its image size keeps its copy.
constexpr float kMaxStretch = 1.2f;
// A copy shrunk further than this on screen is uploaded coarser: the GL's
// linear filter reads two texels across, so near two texels a pixel it all
// but skips whole rows and columns of a thin outline.
constexpr float kMinStretch = 0.55f;

// How often an image drawn at `scale` output pixels per texel can be halved.
int halvings_for(float scale) {
  if (!(scale > 0.0f)) return 0;
  int k = 0;
  while (k < kMaxHalvings && scale * static_cast<float>(2 << k) <= kMaxStretch) ++k;
  return k;
}

// Whether a copy halved `halvings` times shows an image drawn at `scale` well.
bool halvings_fit(int halvings, float scale) {
  if (!(scale > 0.0f)) return halvings == 0;
  const float stretch = scale * static_cast<float>(1 << halvings);
  return (stretch <= kMaxStretch || halvings == 0) && (stretch >= kMinStretch || halvings == kMaxHalvings);
}

// Halves an RGBA image (straight alpha): each texel is the average over the
// two-by-two texels of the source it covers, colours weighted by their alpha
// so clear texels do not darken edges. Along an odd side each new texel
// covers a little less than two: a last one of the source's alone would
// stretch the image by half a texel and move its lines off their rows.
void halve(std::vector<std::uint8_t>& px, int& w, int& h) {
  const int nw = (w + 1) / 2, nh = (h + 1) / 2;
  // Each new texel's source texels along one side and their shares.
  auto shares = [](int from, int to) {
    std::vector<std::vector<std::pair<int, double>>> out(static_cast<size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
      const double lo = i * step, hi = lo + step;
      for (int t = static_cast<int>(lo); t < from && t < hi; ++t) {
        const double part = std::min<double>(t + 1, hi) - std::max<double>(t, lo);
        if (part > 1e-9) out[static_cast<size_t>(i)].emplace_back(t, part / step);
      }
    }
    return out;
  };
  const auto cols = shares(w, nw), rows = shares(h, nh);
  std::vector<std::uint8_t> out(static_cast<size_t>(nw) * nh * 4);
  for (int y = 0; y < nh; ++y) {
    for (int x = 0; x < nw; ++x) {
      double sum[3] = {0, 0, 0}, alpha = 0;
      for (auto [sy, wy] : rows[static_cast<size_t>(y)]) {
        for (auto [sx, wx] : cols[static_cast<size_t>(x)]) {
          const std::uint8_t* p = &px[(static_cast<size_t>(sy) * w + sx) * 4];
          const double a = p[3] * wx * wy;
          for (int c = 0; c < 3; ++c) sum[c] += p[c] * a;
          alpha += a;
        }
      }
      std::uint8_t* o = &out[(static_cast<size_t>(y) * nw + x) * 4];
      for (int c = 0; c < 3; ++c) o[c] = alpha > 0 ? static_cast<std::uint8_t>(std::lround(sum[c] / alpha)) : 0;
      o[3] = static_cast<std::uint8_t>(std::lround(alpha));
    }
  }
  px = std::move(out);
  w = nw;
  h = nh;
}
// The pixels a rectangle of output space covers: its corner truncated, its size rounded up.
SDL_Rect pixel_rect(Rect2 c) {
  return SDL_Rect{static_cast<int>(c.position.x), static_cast<int>(c.position.y), static_cast<int>(std::ceil(c.size.x)),
                  static_cast<int>(std::ceil(c.size.y))};
}
}  // namespace

std::unique_ptr<RenderTarget> RenderTarget::offscreen(int width, int height, int supersample) {
  width = std::clamp(width, 1, 8192);
  height = std::clamp(height, 1, 8192);
  std::unique_ptr<RenderTarget> t(new RenderTarget());
  t->supersample_ = std::clamp(supersample, 1, 4);
  t->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width * t->supersample_, height * t->supersample_, 32,
                                               SDL_PIXELFORMAT_ARGB8888);
  if (!t->surface_) {
    log_error(strfmt("Render: cannot make a %dx%d surface: %s", width, height, SDL_GetError()));
    return nullptr;
  }
  t->renderer_ = SDL_CreateSoftwareRenderer(t->surface_);
  if (!t->renderer_) {
    log_error(strfmt("Render: no software renderer: %s", SDL_GetError()));
    return nullptr;
  }
  t->logical_ = Vec2{width, height};
  return t;
}

std::unique_ptr<RenderTarget> RenderTarget::for_window(SDL_Window* window, bool software) {
  std::unique_ptr<RenderTarget> t(new RenderTarget());
  t->window_ = window;
  if (!software) {
    t->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (t->renderer_) return t;
    log_warning(strfmt("Render: no accelerated renderer (%s), drawing in software", SDL_GetError()));
  }
  // SDL would otherwise show the window's pixels through an OpenGL texture,
  // which on a machine without a graphics card loads a software GL (tens of
  // megabytes and a tenth of a second) only to copy one picture a frame.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!t->make_window_surface()) return nullptr;
  return t;
}

bool RenderTarget::make_window_surface() {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  w = std::clamp(w, 1, 8192);
  h = std::clamp(h, 1, 8192);
  // Where the window's own pixels have our layout (alpha aside) and size, the
  // frame is drawn straight into them: showing it is then only telling the
  // window which rectangles changed, with no copy of the picture per frame.
  SDL_Surface* shown = SDL_GetWindowSurface(window_);
  bool direct = shown && shown->format->format == SDL_PIXELFORMAT_RGB888 && shown->w == w && shown->h == h;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  for (int attempt = direct ? 0 : 1; attempt < 2 && !renderer; ++attempt) {
    direct = attempt == 0;
    if (surface) SDL_FreeSurface(surface);
    surface = direct ? SDL_CreateRGBSurfaceWithFormatFrom(shown->pixels, w, h, 32, shown->pitch,
                                                          SDL_PIXELFORMAT_ARGB8888)
                     : SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    // Otherwise shown by copying: the frame's pixels replace the window's, never blend onto them.
    if (surface) SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  }
  if (!renderer) {
    log_error(strfmt("Render: cannot make a %dx%d software frame: %s", w, h, SDL_GetError()));
    if (surface) SDL_FreeSurface(surface);
    return false;
  }
  // Uploads belong to the renderer they were made on.
  for (auto& [id, u] : uploads_)
    if (u.texture) SDL_DestroyTexture(u.texture);
  uploads_.clear();
  uploaded_bytes_ = 0;
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  renderer_ = renderer;
  surface_ = surface;
  shown_ = direct ? shown : nullptr;
  shown_pixels_ = direct ? shown->pixels : nullptr;
  // A new frame holds nothing of the last one to draw over.
  regions_.clear();
  active_.reset();
  return true;
}

bool RenderTarget::window_surface_current() const {
  if (!shown_) return true;
  SDL_Surface* shown = SDL_GetWindowSurface(window_);
  return shown == shown_ && shown->pixels == shown_pixels_;
}

RenderTarget::~RenderTarget() {
  for (auto& [id, u] : uploads_)
    if (u.texture) SDL_DestroyTexture(u.texture);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

Vec2 RenderTarget::output_size() const {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return Vec2{w, h};
}

Vec2 RenderTarget::logical_size() const {
  return logical_.x > 0.0f && logical_.y > 0.0f ? logical_ : output_size();
}

Transform2D RenderTarget::logical_to_output() const {
  Vec2 out = output_size(), log = logical_size();
  if (log.x <= 0.0f || log.y <= 0.0f || out.x <= 0.0f || out.y <= 0.0f) return {};
  float s = std::min(out.x / log.x, out.y / log.y);
  Transform2D t = Transform2D::make(Vec2{}, 0.0f, Vec2{s, s});
  t.origin = Vec2{std::floor((out.x - log.x * s) * 0.5f), std::floor((out.y - log.y * s) * 0.5f)};
  return t;
}

Rect2 RenderTarget::content_rect() const {
  Transform2D t = logical_to_output();
  return Rect2(t.origin, t.basis_xform(logical_size()));
}

void RenderTarget::begin_frame(Color clear) {
  ++frame_;
  ++tick_;
  if (window_ && surface_) {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    // A resized window gets a frame of its new size (the old one stays if that fails), and one
    // drawn into the window's pixels follows them when the window makes new ones.
    if (((w != surface_->w || h != surface_->h) && w > 0 && h > 0) || !window_surface_current()) make_window_surface();
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  const SDL_Rect r = pixel_rect(content_rect());
  const Vec2 out = output_size();
  // The bars show only where the content leaves room (a software frame is a
  // pass over every pixel); a partial redraw keeps the ones already there.
  if (regions_.empty() && (r.x > 0 || r.y > 0 || r.x + r.w < static_cast<int>(out.x) || r.y + r.h < static_cast<int>(out.y))) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  clear_ = clear;
  clear_pending_ = true;
  if (!surface_) settle_clear();
}

void RenderTarget::settle_clear() {
  if (!clear_pending_) return;
  clear_pending_ = false;
  // The draw that settles it goes on under the clip it set.
  SDL_Rect clip{0, 0, 0, 0};
  const bool clipped = SDL_RenderIsClipEnabled(renderer_);
  if (clipped) SDL_RenderGetClipRect(renderer_, &clip);
  const SDL_Rect content = pixel_rect(content_rect());
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, clear_.r8(), clear_.g8(), clear_.b8(), clear_.a8());
  if (regions_.empty()) {
    SDL_RenderFillRect(renderer_, &content);
  } else {
    for (const Rect2& region : regions_) {
      const SDL_Rect part = pixel_rect(region);
      SDL_Rect r;
      if (SDL_IntersectRect(&content, &part, &r)) SDL_RenderFillRect(renderer_, &r);
    }
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
}

bool RenderTarget::text_size_seen(std::uint64_t key) {
  // A headless picture is one frame: it shows what a window shows once the size holds.
  if (is_offscreen()) return true;
  texts_this_frame_.insert(key);
  return texts_last_frame_.count(key) != 0;
}

void RenderTarget::end_frame() {
  settle_clear();
  if (surface_) {
    SDL_RenderFlush(renderer_);
    if (window_) {
      // A partial redraw copies (when the frame is not the window's own pixels) and shows only its pixels.
      std::vector<SDL_Rect> parts;
      for (const Rect2& region : regions_) parts.push_back(pixel_rect(region));
      if (parts.empty()) parts.push_back(SDL_Rect{0, 0, surface_->w, surface_->h});
      bool copied = true;
      if (!shown_) {
        SDL_Surface* shown = SDL_GetWindowSurface(window_);
        copied = shown != nullptr;
        for (size_t i = 0; copied && i < parts.size(); ++i) {
          SDL_Rect to = parts[i];
          copied = SDL_BlitSurface(surface_, &parts[i], shown, &to) == 0;
        }
      } else {
        copied = window_surface_current();
      }
      if (!copied || SDL_UpdateWindowSurfaceRects(window_, parts.data(), static_cast<int>(parts.size())) != 0) {
        if (!present_failed_) log_error(strfmt("Render: cannot show the frame: %s", SDL_GetError()));
        present_failed_ = true;
      }
    }
  } else {
    SDL_RenderPresent(renderer_);
  }
  regions_.clear();
  active_.reset();
  sized_images_.end_frame();
  shape_spans_.end_frame();
  std::swap(texts_last_frame_, texts_this_frame_);
  texts_this_frame_.clear();
  release_uploads([this](const Upload& u) { return frame_ - u.last_frame > kUploadTtlFrames; });
}

void RenderTarget::skip_frame() {
  ++tick_;
  // What the last drawn frame used is still on show.
  release_uploads([this](const Upload& u) { return u.last_frame != frame_ && tick_ - u.last_tick > kUploadTtlFrames; });
}

template <typename Unused>
void RenderTarget::release_uploads(Unused unused) {
  for (auto it = uploads_.begin(); it != uploads_.end();) {
    if (unused(it->second)) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      uploaded_bytes_ -= it->second.bytes;
      it = uploads_.erase(it);
    } else {
      ++it;
    }
  }
}

float RenderTarget::texel_scale(const Texture& texture, const Vec2 corners[4], const Vec2 uvs[4]) {
  const Vec2 size = texture.get_size();
  auto along = [&](int to) {
    const Vec2 d = uvs[to] - uvs[0];
    const float texels = Vec2{d.x * size.x, d.y * size.y}.length();
    return texels > 1e-4f ? (corners[to] - corners[0]).length() / texels : 0.0f;
  };
  const float a = along(1), b = along(3);
  // An edge without texels (a degenerate quad) says nothing: keep every texel.
  return a > 0.0f && b > 0.0f ? std::max(a, b) : 0.0f;
}

SDL_Texture* RenderTarget::gpu_texture(const Texture& texture, bool silhouette, float texel_scale) {
  if (texture.get_width() <= 0 || texture.get_height() <= 0) return nullptr;
  // Ids count up from 1 and stay far below 2^60, so the top bit tells the two
  // copies apart and the three below it how often a copy is halved.
  const std::uint64_t base_key = texture.id() | (silhouette ? (1ull << 63) : 0ull);
  auto key_of = [base_key](int halvings) { return base_key | (static_cast<std::uint64_t>(halvings) << 60); };
  // Screenshots and tests read offscreen targets texel for texel.
  int halvings = is_offscreen() ? 0 : halvings_for(texel_scale);
  // The copy last used of those already made that show this size well serves
  // it (a sprite that grows and shrinks does not upload every frame, nor
  // switch copies); otherwise one is made at this size's own halving. An image
  // drawn at sizes far apart (a portrait shown large while its fighter fights
  // small) keeps a copy for each.
  if (!is_offscreen()) {
    std::uint64_t latest = 0;
    for (int k = 0; k <= kMaxHalvings; ++k) {
      if (!halvings_fit(k, texel_scale)) continue;
      auto it = uploads_.find(key_of(k));
      if (it != uploads_.end() && it->second.last_frame + 1 > latest) {
        latest = it->second.last_frame + 1;
        halvings = k;
      }
    }
  }
  Upload& u = uploads_[key_of(halvings)];
  u.last_frame = frame_;
  u.last_tick = tick_;
  if (u.failed) return nullptr;  // logged once; a texture that cannot be uploaded is not retried
  if (u.texture && u.version == texture.version()) return u.texture;
  if (!u.texture) u.halvings = halvings;
  int w = texture.get_width(), h = texture.get_height();
  std::vector<std::uint8_t> pixels;
  const std::vector<std::uint8_t>* source = &texture.data();
  if (silhouette || u.halvings > 0) {
    pixels = texture.data();
    for (int i = 0; i < u.halvings; ++i) halve(pixels, w, h);
    if (silhouette)
      for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
    source = &pixels;
  }
  if (!u.texture) {
    u.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!u.texture) {
      log_error(strfmt("Render: cannot upload a %dx%d texture: %s", w, h, SDL_GetError()));
      u.failed = true;
      return nullptr;
    }
    SDL_SetTextureScaleMode(u.texture, SDL_ScaleModeLinear);
    u.bytes = static_cast<size_t>(w) * h * 4;
    uploaded_bytes_ += u.bytes;
  }
  SDL_UpdateTexture(u.texture, nullptr, source->data(), w * 4);
  u.version = texture.version();
  return u.texture;
}

std::shared_ptr<Texture> RenderTarget::read_pixels() const {
  Vec2 size = output_size();
  int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
  SDL_RenderFlush(renderer_);
  if (surface_) {
    SDL_ConvertPixels(w, h, surface_->format->format, surface_->pixels, surface_->pitch, SDL_PIXELFORMAT_RGBA32,
                      px.data(), w * 4);
  } else if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4) != 0) {
    log_error(strfmt("Render: cannot read the frame: %s", SDL_GetError()));
  }
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // a frame is opaque
  const int k = supersample_;
  if (k <= 1) return std::make_shared<Texture>(w, h, std::move(px));
  const int ow = w / k, oh = h / k;
  std::vector<std::uint8_t> small(static_cast<size_t>(ow) * oh * 4);
  for (int y = 0; y < oh; ++y) {
    for (int x = 0; x < ow; ++x) {
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int sy = 0; sy < k; ++sy)
          for (int sx = 0; sx < k; ++sx) sum += px[(static_cast<size_t>(y * k + sy) * w + (x * k + sx)) * 4 + c];
        small[(static_cast<size_t>(y) * ow + x) * 4 + c] = static_cast<std::uint8_t>((sum + k * k / 2) / (k * k));
      }
    }
  }
  return std::make_shared<Texture>(ow, oh, std::move(small));
}

bool RenderTarget::save_png(const std::string& path) const {
  std::shared_ptr<Texture> frame = read_pixels();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(frame->data().data()),
                                                      frame->get_width(), frame->get_height(), 32,
                                                      frame->get_width() * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  // Encoded in memory and written by us: SDL's file stream ignores a failed
  // close, so a full disk would otherwise pass for a saved picture.
  std::string png;
  SDL_RWops* sink = SDL_AllocRW();
  if (!sink) {
    SDL_FreeSurface(s);
    return false;
  }
  sink->type = SDL_RWOPS_UNKNOWN;
  sink->hidden.unknown.data1 = &png;
  sink->size = [](SDL_RWops*) -> Sint64 { return -1; };
  sink->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
  sink->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  sink->write = [](SDL_RWops* ctx, const void* data, size_t size, size_t count) -> size_t {
    static_cast<std::string*>(ctx->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
    return count;
  };
  sink->close = [](SDL_RWops* ctx) -> int {
    SDL_FreeRW(ctx);
    return 0;
  };
  bool encoded = IMG_SavePNG_RW(s, sink, 1) == 0;
  SDL_FreeSurface(s);
  if (!encoded) {
    log_error(strfmt("Render: cannot encode \"%s\": %s", path.c_str(), IMG_GetError()));
    return false;
  }
  std::string error;
  if (!write_file_checked(path, png, &error)) {
    log_error(strfmt("Render: cannot save \"%s\" (%s)", path.c_str(), error.c_str()));
    return false;
  }
  return true;
}

}  // namespace engine
