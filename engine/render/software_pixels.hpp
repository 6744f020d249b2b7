#pragma once
// Pixel work of the software target: spans blended into ARGB8888 rows, and
// images kept ready at the size they are drawn at. A battle draws hundreds of
// the same sprites a frame, each a large image scaled down; sampling and
// converting it once per drawn size leaves only the blend for every draw.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <vector>

namespace engine {

class Texture;

namespace soft {

// x / 255, rounded, for x up to 255 * 255 (a channel times an alpha).
inline std::uint32_t div255(std::uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// A colour's part in a blend, channels 0..255 in ARGB order.
struct Tint {
  std::uint32_t r = 255, g = 255, b = 255, a = 255;
  bool plain() const { return (r & g & b & a) == 255; }
};

// Premultiplied ARGB8888 pixels over `dst` (source over), each scaled by
// `tint` first (the tint's colour times its alpha, and its alpha).
void blend_span(std::uint32_t* dst, const std::uint32_t* src, int count, Tint tint);
// One premultiplied ARGB8888 pixel over another.
inline std::uint32_t over(std::uint32_t d, std::uint32_t s) {
  const std::uint32_t inv = 255 - (s >> 24);
  // d * inv / 255 for the red and blue channels at once, then alpha and green.
  auto scale = [inv](std::uint32_t x) {
    x *= inv;
    return (((x + 0x00010001u + ((x >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu);
  };
  return s + (scale(d & 0x00ff00ffu) | (scale((d >> 8) & 0x00ff00ffu) << 8));
}
// One premultiplied ARGB8888 colour over `count` pixels.
void fill_span(std::uint32_t* dst, int count, std::uint32_t premultiplied);
// A straight colour (0..255 channels) as premultiplied ARGB8888.
inline std::uint32_t premultiply(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  return (a << 24) | (div255(r * a) << 16) | (div255(g * a) << 8) | div255(b * a);
}

// A texture region sampled at a size in target pixels, as premultiplied
// ARGB8888, with each row's span of pixels that are not clear. Along a side
// drawn at its size or larger each pixel is the texel under its centre; along
// a side drawn smaller it is the average of the texels its square covers, so
// a line one texel thin still shows.
struct SizedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint16_t> row_begin, row_end;
  size_t bytes() const { return bytes_for(width, height); }
  // The pixels and the row spans of a copy of that size.
  static size_t bytes_for(int width, int height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 4 + static_cast<size_t>(height) * 4;
  }
};

// Which part of a texture, at what size: texture coordinates in texels, the
// ends swapped for a flipped image.
struct SizedKey {
  std::uint64_t texture = 0;
  std::uint64_t version = 0;
  int width = 0, height = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  bool silhouette = false;  // white where the texture is not clear, its alpha kept (the hit flash)
  bool operator==(const SizedKey&) const = default;
};

// Sized copies by texture, region and size, bounded by bytes and dropped when
// unused for a while. A copy is made the second time a size is asked for, so
// a sprite whose size changes every frame (a growing popup) costs nothing
// extra and keeps nothing. A large copy (a picture over the whole window) is
// made only once its size has been asked for in a few frames running, and
// goes as soon as it is not drawn: an animation over the window shows each
// picture for a frame or two, and its copies, kept for the usual while, held
// the whole budget at once and pushed out every sprite's.
class SizedImageCache {
 public:
  static constexpr size_t kLargeCopyBytes = size_t{1} << 20;
  static constexpr int kLargeCopyFrames = 4;               // frames running a large copy's size is asked for first
  static constexpr std::uint64_t kLargeCopyTtlFrames = 2;  // a large copy unused for more frames goes
  // 16 MB: a melee's busiest moments fill 17-23 MB when let, which took the
  // window's peak resident over its 150 MB; past the budget a sprite is drawn
  // straight from its texture, to the same pixels.
  explicit SizedImageCache(size_t max_bytes = 16u << 20) : max_bytes_(max_bytes) {}
  // The copy for this draw, or null while it is not worth making (or the
  // texture has no pixels to read).
  const SizedImage* get(const Texture& texture, const SizedKey& key);
  // Ends a frame: copies unused for `ttl_frames` frames are dropped.
  void end_frame(std::uint64_t ttl_frames = 120);
  size_t bytes() const { return bytes_; }
  // The most bytes of copies there ever were at once, a copy being made counted.
  size_t peak_bytes() const { return peak_bytes_; }
  size_t size() const { return map_.size(); }
  void clear();
  // Called before a copy is dropped (null: nothing), by a renderer that still
  // has draws from the copies to do.
  void set_before_drop(std::function<void()> fn) { before_drop_ = std::move(fn); }

 private:
  struct Hash {
    size_t operator()(const SizedKey& k) const;
  };
  struct Entry {
    SizedKey key;
    SizedImage image;
    std::uint64_t last_frame = 0;
    bool large = false;
  };
  struct Asked {
    std::uint64_t first_frame = 0;
    std::uint64_t last_frame = 0;
    int frames = 1;  // the frames it was asked in
  };
  static bool is_large(const SizedKey& k) { return SizedImage::bytes_for(k.width, k.height) >= kLargeCopyBytes; }
  void evict_to(size_t max_bytes);
  void drop(std::list<Entry>::iterator it);

  size_t max_bytes_;
  std::function<void()> before_drop_;
  size_t bytes_ = 0;
  size_t peak_bytes_ = 0;
  std::uint64_t frame_ = 0;
  std::list<Entry> order_;  // most recently used first
  std::unordered_map<SizedKey, std::list<Entry>::iterator, Hash> map_;
  std::unordered_map<SizedKey, Asked, Hash> asked_;  // sizes asked for without a copy yet
  size_t large_copies_ = 0;
};

// Which texels lie under each pixel of a sized copy, so that a draw straight
// from the texture (before its copy is made, or instead of one) shows exactly
// the pixels the copy would.
class SizedSampler {
 public:
  SizedSampler(const Texture& texture, const SizedKey& key);
  bool valid() const { return valid_; }
  // Row y's pixels [x_begin, x_end) of the copy, premultiplied, into `out`.
  void sample_row(int y, int x_begin, int x_end, std::uint32_t* out) const;
  // One pixel of the copy.
  std::uint32_t at(int x, int y) const;

  // The texels one pixel covers along a side: `count` from `first`, their
  // weights (summing to kWhole) from `weights` on.
  struct Span {
    int first = 0, count = 0, weights = 0;
  };
  static constexpr std::uint32_t kWhole = 4096;

 private:
  std::uint32_t averaged(int x, int y) const;

  const std::uint8_t* texels_ = nullptr;
  int texture_width_ = 0;
  bool silhouette_ = false;
  bool valid_ = false;
  bool averages_ = false;  // a side is drawn smaller than its texels
  std::vector<int> columns_, rows_;  // the texel under each pixel's centre
  std::vector<Span> column_spans_, row_spans_;
  std::vector<std::uint16_t> weights_;
};

// Samples `key`'s region of `texture` at its size (exposed for tests).
SizedImage make_sized_image(const Texture& texture, const SizedKey& key);

}  // namespace soft
}  // namespace engine
