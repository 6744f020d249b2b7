#include "engine/render/software_pixels.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/canvas.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ARENA_HAVE_AVX2_PATH 1
#endif

namespace engine::soft {

namespace {

// One premultiplied pixel, tinted, over one destination pixel.
inline std::uint32_t blend_one(std::uint32_t d, std::uint32_t s, const Tint& k, bool plain) {
  std::uint32_t sa = s >> 24, sr = (s >> 16) & 0xff, sg = (s >> 8) & 0xff, sb = s & 0xff;
  if (!plain) {
    sa = div255(sa * k.a);
    sr = div255(sr * k.r);
    sg = div255(sg * k.g);
    sb = div255(sb * k.b);
  }
  const std::uint32_t inv = 255 - sa;
  return ((sa + div255((d >> 24) * inv)) << 24) | ((sr + div255(((d >> 16) & 0xff) * inv)) << 16) |
         ((sg + div255(((d >> 8) & 0xff) * inv)) << 8) | (sb + div255((d & 0xff) * inv));
}

#if defined(__SSE2__)
inline __m128i div255_16(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}
inline __m128i alpha_16(__m128i x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xff), 0xff); }
// Two pixels in 16-bit lanes (B G R A B G R A): s + d * (255 - sa) / 255.
inline __m128i over_16(__m128i s, __m128i d) {
  const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), alpha_16(s));
  return _mm_add_epi16(s, div255_16(_mm_mullo_epi16(d, inv)));
}
#endif

#if defined(ARENA_HAVE_AVX2_PATH)
// The same arithmetic as the SSE2 loops, eight pixels at a time, for
// processors that have AVX2 (chosen once at run time): identical results.
bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
__attribute__((target("avx2"))) inline __m256i div255_16x(__m256i x) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}
__attribute__((target("avx2"))) inline __m256i alpha_16x(__m256i x) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xff), 0xff);
}
__attribute__((target("avx2"))) inline __m256i over_16x(__m256i s, __m256i d) {
  const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha_16x(s));
  return _mm256_add_epi16(s, div255_16x(_mm256_mullo_epi16(d, inv)));
}
// Blends whole groups of eight; returns how many pixels it did.
__attribute__((target("avx2"))) int blend_span_avx2(std::uint32_t* dst, const std::uint32_t* src, int count,
                                                    bool plain, const Tint& k) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
  const __m256i k16 = _mm256_set_epi16(
      static_cast<short>(k.a), static_cast<short>(k.r), static_cast<short>(k.g), static_cast<short>(k.b),
      static_cast<short>(k.a), static_cast<short>(k.r), static_cast<short>(k.g), static_cast<short>(k.b),
      static_cast<short>(k.a), static_cast<short>(k.r), static_cast<short>(k.g), static_cast<short>(k.b),
      static_cast<short>(k.a), static_cast<short>(k.r), static_cast<short>(k.g), static_cast<short>(k.b));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    if (_mm256_testz_si256(s, s)) continue;
    if (plain && _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, opaque), opaque)) == -1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
      continue;
    }
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
    if (!plain) {
      slo = div255_16x(_mm256_mullo_epi16(slo, k16));
      shi = div255_16x(_mm256_mullo_epi16(shi, k16));
    }
    const __m256i lo = over_16x(slo, _mm256_unpacklo_epi8(d, zero));
    const __m256i hi = over_16x(shi, _mm256_unpackhi_epi8(d, zero));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(lo, hi));
  }
  return i;
}
// One opaque colour into whole groups of eight.
__attribute__((target("avx2"))) int fill_opaque_avx2(std::uint32_t* dst, int count, std::uint32_t c) {
  const __m256i v = _mm256_set1_epi32(static_cast<int>(c));
  int i = 0;
  for (; i + 8 <= count; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
  return i;
}
// One translucent premultiplied colour over whole groups of eight.
__attribute__((target("avx2"))) int fill_span_avx2(std::uint32_t* dst, int count, std::uint32_t c) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i s = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(c)), zero);
  const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha_16x(s));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    const __m256i lo = _mm256_add_epi16(s, div255_16x(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inv)));
    const __m256i hi = _mm256_add_epi16(s, div255_16x(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inv)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(lo, hi));
  }
  return i;
}
#endif

}  // namespace

void blend_span(std::uint32_t* dst, const std::uint32_t* src, int count, Tint tint) {
  const bool plain = tint.plain();
  // The tint scales premultiplied colour by its own colour times its alpha.
  Tint k = tint;
  if (!plain) {
    k.r = div255(tint.r * tint.a);
    k.g = div255(tint.g * tint.a);
    k.b = div255(tint.b * tint.a);
  }
  int i = 0;
#if defined(ARENA_HAVE_AVX2_PATH)
  if (count >= 8 && has_avx2()) i = blend_span_avx2(dst, src, count, plain, k);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const __m128i k16 = _mm_set_epi16(static_cast<short>(k.a), static_cast<short>(k.r), static_cast<short>(k.g),
                                    static_cast<short>(k.b), static_cast<short>(k.a), static_cast<short>(k.r),
                                    static_cast<short>(k.g), static_cast<short>(k.b));
  for (; i + 4 <= count; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    // Clear texels are most of a sprite's box: four of them cost one test.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff) continue;
    if (plain && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, opaque), opaque)) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
      continue;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
    if (!plain) {
      slo = div255_16(_mm_mullo_epi16(slo, k16));
      shi = div255_16(_mm_mullo_epi16(shi, k16));
    }
    const __m128i lo = over_16(slo, _mm_unpacklo_epi8(d, zero));
    const __m128i hi = over_16(shi, _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < count; ++i) {
    const std::uint32_t s = src[i];
    if (s == 0) continue;
    if (plain && (s >> 24) == 255) {
      dst[i] = s;
      continue;
    }
    dst[i] = blend_one(dst[i], s, k, plain);
  }
}

void fill_span(std::uint32_t* dst, int count, std::uint32_t c) {
  const std::uint32_t a = c >> 24;
  if (a == 0 || count <= 0) return;
  int i = 0;
  if (a == 255) {
    // The compiler writes std::fill's pixels one at a time; the arena's
    // backdrop alone is a screenful a frame.
#if defined(ARENA_HAVE_AVX2_PATH)
    if (count >= 8 && has_avx2()) i = fill_opaque_avx2(dst, count, c);
#endif
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(static_cast<int>(c));
    for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
#endif
    std::fill(dst + i, dst + count, c);
    return;
  }
#if defined(ARENA_HAVE_AVX2_PATH)
  if (count >= 8 && has_avx2()) i = fill_span_avx2(dst, count, c);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i s = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(c)), zero);
  const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), alpha_16(s));
  for (; i + 4 <= count; i += 4) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i lo = _mm_add_epi16(s, div255_16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inv)));
    const __m128i hi = _mm_add_epi16(s, div255_16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inv)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
  }
#endif
  const Tint plain;
  for (; i < count; ++i) dst[i] = blend_one(dst[i], c, plain, true);
}

namespace {

// The texel under each of `n` pixel centres across texels [from, to) (to < from when flipped).
std::vector<int> nearest_texels(float from, float to, int n, int extent) {
  std::vector<int> out(static_cast<size_t>(n));
  const float step = (to - from) / static_cast<float>(n);
  for (int i = 0; i < n; ++i)
    out[static_cast<size_t>(i)] =
        std::clamp(static_cast<int>(std::floor(from + (static_cast<float>(i) + 0.5f) * step)), 0, extent - 1);
  return out;
}

// Whether `n` pixels across texels [from, to) are fewer than the texels.
bool shrinks(float from, float to, int n) { return std::abs(to - from) > static_cast<float>(n) * (1.0f + 1e-4f); }

// Each pixel's texels along one side and their shares of its square. A side
// that does not shrink keeps the texel under each centre, weighted whole.
std::vector<SizedSampler::Span> covered_texels(float from, float to, int n, int extent,
                                               std::vector<std::uint16_t>& weights) {
  std::vector<SizedSampler::Span> spans(static_cast<size_t>(n));
  if (!shrinks(from, to, n)) {
    const std::vector<int> nearest = nearest_texels(from, to, n, extent);
    for (int i = 0; i < n; ++i) {
      spans[static_cast<size_t>(i)] = {nearest[static_cast<size_t>(i)], 1, static_cast<int>(weights.size())};
      weights.push_back(SizedSampler::kWhole);
    }
    return spans;
  }
  const double step = (static_cast<double>(to) - from) / n;
  for (int i = 0; i < n; ++i) {
    double lo = from + step * i, hi = lo + step;
    if (hi < lo) std::swap(lo, hi);
    lo = std::clamp(lo, 0.0, static_cast<double>(extent));
    hi = std::clamp(hi, 0.0, static_cast<double>(extent));
    SizedSampler::Span& span = spans[static_cast<size_t>(i)];
    span.weights = static_cast<int>(weights.size());
    if (hi - lo < 1e-9) {
      // Wholly outside the image: the nearest texel, as the centre would give.
      span.first = std::clamp(static_cast<int>(std::floor(lo)), 0, extent - 1);
      span.count = 1;
      weights.push_back(SizedSampler::kWhole);
      continue;
    }
    span.first = static_cast<int>(std::floor(lo));
    const int last = std::max(span.first, static_cast<int>(std::ceil(hi)) - 1);
    span.count = last - span.first + 1;
    // Shares rounded from running sums, so that they add up to exactly whole.
    double covered = 0.0;
    std::uint32_t given = 0;
    for (int t = span.first; t <= last; ++t) {
      covered += std::min<double>(t + 1, hi) - std::max<double>(t, lo);
      const auto upto = static_cast<std::uint32_t>(std::lround(covered / (hi - lo) * SizedSampler::kWhole));
      weights.push_back(static_cast<std::uint16_t>(upto - given));
      given = upto;
    }
  }
  return spans;
}

}  // namespace

SizedSampler::SizedSampler(const Texture& texture, const SizedKey& key) : silhouette_(key.silhouette) {
  const int tw = texture.get_width(), th = texture.get_height();
  const std::vector<std::uint8_t>& src = texture.data();
  if (key.width <= 0 || key.height <= 0 || tw <= 0 || th <= 0 || src.size() < static_cast<size_t>(tw) * th * 4) return;
  texels_ = src.data();
  texture_width_ = tw;
  // Nearest texels drop whole rows or columns of a shrunk image (a thin
  // outline comes and goes with the zoom): there each pixel averages its square.
  averages_ = shrinks(key.u0, key.u1, key.width) || shrinks(key.v0, key.v1, key.height);
  if (averages_) {
    column_spans_ = covered_texels(key.u0, key.u1, key.width, tw, weights_);
    row_spans_ = covered_texels(key.v0, key.v1, key.height, th, weights_);
  } else {
    columns_ = nearest_texels(key.u0, key.u1, key.width, tw);
    rows_ = nearest_texels(key.v0, key.v1, key.height, th);
  }
  valid_ = true;
}

// Colour channels are summed as channel times alpha (0..255 * 255) and
// divided once at the end (shares of 4096 x 4096 times that need 64 bits,
// alpha 32), with the rounding `premultiply` has: a pixel over texels of one
// colour is that colour's premultiplied value, as it was sampled before.
namespace {
inline std::uint32_t averaged_pixel(std::uint64_t sa, std::uint64_t sr, std::uint64_t sg, std::uint64_t sb,
                                    bool silhouette) {
  if (sa == 0) return 0;
  constexpr unsigned kShift = 24;
  constexpr std::uint64_t half = std::uint64_t{1} << (kShift - 1);
  const auto a = static_cast<std::uint32_t>((sa + half) >> kShift);
  if (silhouette) return (a << 24) | (a << 16) | (a << 8) | a;
  auto channel = [](std::uint64_t v) { return div255(static_cast<std::uint32_t>((v + half) >> kShift)); };
  return (a << 24) | (channel(sr) << 16) | (channel(sg) << 8) | channel(sb);
}
}  // namespace

// The premultiplied average of the texels under pixel (x, y), each by its share of the square.
std::uint32_t SizedSampler::averaged(int x, int y) const {
  const Span& r = row_spans_[static_cast<size_t>(y)];
  const Span& c = column_spans_[static_cast<size_t>(x)];
  const std::uint16_t* wr = weights_.data() + r.weights;
  const std::uint16_t* wc = weights_.data() + c.weights;
  std::uint64_t sa = 0, sr = 0, sg = 0, sb = 0;
  for (int i = 0; i < r.count; ++i) {
    const std::uint8_t* t = texels_ + (static_cast<size_t>(r.first + i) * texture_width_ + c.first) * 4;
    std::uint32_t ra = 0, rr = 0, rg = 0, rb = 0;
    for (int j = 0; j < c.count; ++j, t += 4) {
      const std::uint32_t a = t[3];
      if (a == 0) continue;
      const std::uint32_t w = wc[j];
      ra += w * a;
      rr += w * (t[0] * a);
      rg += w * (t[1] * a);
      rb += w * (t[2] * a);
    }
    sa += std::uint64_t{ra} * wr[i];
    sr += std::uint64_t{rr} * wr[i];
    sg += std::uint64_t{rg} * wr[i];
    sb += std::uint64_t{rb} * wr[i];
  }
  return averaged_pixel(sa, sr, sg, sb, silhouette_);
}

std::uint32_t SizedSampler::at(int x, int y) const {
  if (averages_) return averaged(x, y);
  const std::uint8_t* t = texels_ + (static_cast<size_t>(rows_[static_cast<size_t>(y)]) * texture_width_ +
                                     static_cast<size_t>(columns_[static_cast<size_t>(x)])) * 4;
  if (t[3] == 0) return 0;
  return silhouette_ ? premultiply(255, 255, 255, t[3]) : premultiply(t[0], t[1], t[2], t[3]);
}

void SizedSampler::sample_row(int y, int x_begin, int x_end, std::uint32_t* out) const {
  if (averages_ && x_end > x_begin) {
    // The row's texel columns summed down its texel rows first, then each
    // pixel from its columns: every texel is read once, not once per pixel
    // over it. The same sums as `averaged`, so the same pixels.
    const Span& r = row_spans_[static_cast<size_t>(y)];
    const Span& a = column_spans_[static_cast<size_t>(x_begin)];
    const Span& b = column_spans_[static_cast<size_t>(x_end - 1)];
    const int lo = std::min(a.first, b.first), hi = std::max(a.first + a.count, b.first + b.count);
    thread_local std::vector<std::uint32_t> columns;
    columns.assign(static_cast<size_t>(hi - lo) * 4, 0u);
    const std::uint16_t* wr = weights_.data() + r.weights;
    for (int i = 0; i < r.count; ++i) {
      const std::uint32_t w = wr[i];
      const std::uint8_t* t = texels_ + (static_cast<size_t>(r.first + i) * texture_width_ + lo) * 4;
      std::uint32_t* sum = columns.data();
      for (int c = lo; c < hi; ++c, t += 4, sum += 4) {
        const std::uint32_t ta = t[3];
        if (ta == 0) continue;
        sum[0] += w * ta;
        sum[1] += w * (t[0] * ta);
        sum[2] += w * (t[1] * ta);
        sum[3] += w * (t[2] * ta);
      }
    }
    for (int x = x_begin; x < x_end; ++x) {
      const Span& c = column_spans_[static_cast<size_t>(x)];
      const std::uint16_t* wc = weights_.data() + c.weights;
      const std::uint32_t* sum = columns.data() + static_cast<size_t>(c.first - lo) * 4;
      std::uint64_t sa = 0, sr = 0, sg = 0, sb = 0;
      for (int j = 0; j < c.count; ++j, sum += 4) {
        sa += std::uint64_t{wc[j]} * sum[0];
        sr += std::uint64_t{wc[j]} * sum[1];
        sg += std::uint64_t{wc[j]} * sum[2];
        sb += std::uint64_t{wc[j]} * sum[3];
      }
      *out++ = averaged_pixel(sa, sr, sg, sb, silhouette_);
    }
    return;
  }
  const std::uint8_t* texels = texels_ + static_cast<size_t>(rows_[static_cast<size_t>(y)]) * texture_width_ * 4;
  for (int x = x_begin; x < x_end; ++x) {
    const std::uint8_t* t = texels + columns_[static_cast<size_t>(x)] * 4;
    *out++ = t[3] == 0 ? 0u : silhouette_ ? premultiply(255, 255, 255, t[3]) : premultiply(t[0], t[1], t[2], t[3]);
  }
}

SizedImage make_sized_image(const Texture& texture, const SizedKey& key) {
  SizedImage img;
  const SizedSampler sampler(texture, key);
  if (!sampler.valid()) return img;
  img.width = key.width;
  img.height = key.height;
  img.pixels.assign(static_cast<size_t>(key.width) * key.height, 0u);
  img.row_begin.assign(static_cast<size_t>(key.height), 0);
  img.row_end.assign(static_cast<size_t>(key.height), 0);
  for (int y = 0; y < key.height; ++y) {
    std::uint32_t* row = img.pixels.data() + static_cast<size_t>(y) * key.width;
    sampler.sample_row(y, 0, key.width, row);
    int first = 0, last = key.width;
    while (first < last && row[first] == 0) ++first;
    while (last > first && row[last - 1] == 0) --last;
    img.row_begin[static_cast<size_t>(y)] = static_cast<std::uint16_t>(first);
    img.row_end[static_cast<size_t>(y)] = static_cast<std::uint16_t>(last);
  }
  return img;
}

size_t SizedImageCache::Hash::operator()(const SizedKey& k) const {
  std::uint64_t h = k.texture * 0x9e3779b97f4a7c15ull ^ k.version;
  auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
  mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.width)) << 32 | static_cast<std::uint32_t>(k.height));
  std::uint32_t f[4];
  std::memcpy(f, &k.u0, sizeof f);
  mix(static_cast<std::uint64_t>(f[0]) << 32 | f[1]);
  mix(static_cast<std::uint64_t>(f[2]) << 32 | f[3]);
  mix(k.silhouette ? 1 : 0);
  return static_cast<size_t>(h);
}

const SizedImage* SizedImageCache::get(const Texture& texture, const SizedKey& key) {
  // Larger copies than this are drawn straight from the texture: few are drawn
  // at once, and the budget would hold little else.
  constexpr int kMaxSide = 2048;
  if (key.width <= 0 || key.height <= 0 || key.width > kMaxSide || key.height > kMaxSide) return nullptr;
  if (auto it = map_.find(key); it != map_.end()) {
    order_.splice(order_.begin(), order_, it->second);
    it->second->last_frame = frame_;
    return &it->second->image;
  }
  auto [seen, first_time] = asked_.try_emplace(key, Asked{frame_, frame_, 1});
  if (first_time) return nullptr;
  const bool large = is_large(key);
  if (large) {
    Asked& asked = seen->second;
    if (asked.last_frame != frame_) {
      asked.last_frame = frame_;
      ++asked.frames;
    }
    if (asked.frames < kLargeCopyFrames) return nullptr;
  }
  asked_.erase(seen);
  // Room is made before the copy is: made first, it stood over the budget
  // until the eviction, and one too large to keep was made only to be dropped.
  const size_t bytes = SizedImage::bytes_for(key.width, key.height);
  if (bytes > max_bytes_ / 4) return nullptr;
  evict_to(max_bytes_ - bytes);
  SizedImage image = make_sized_image(texture, key);
  peak_bytes_ = std::max(peak_bytes_, bytes_ + image.bytes());
  if (image.pixels.empty()) return nullptr;
  bytes_ += image.bytes();
  order_.push_front(Entry{key, std::move(image), frame_, large});
  map_.emplace(key, order_.begin());
  if (large) ++large_copies_;
  return &order_.front().image;
}

void SizedImageCache::drop(std::list<Entry>::iterator it) {
  bytes_ -= it->image.bytes();
  if (it->large) --large_copies_;
  map_.erase(it->key);
  order_.erase(it);
}

void SizedImageCache::evict_to(size_t max_bytes) {
  if (bytes_ > max_bytes && !order_.empty() && before_drop_) before_drop_();
  while (bytes_ > max_bytes && !order_.empty()) drop(std::prev(order_.end()));
}

void SizedImageCache::end_frame(std::uint64_t ttl_frames) {
  ++frame_;
  if (!order_.empty() && frame_ - order_.back().last_frame > ttl_frames && before_drop_) before_drop_();
  while (!order_.empty() && frame_ - order_.back().last_frame > ttl_frames) drop(std::prev(order_.end()));
  if (large_copies_ > 0) {
    bool told = false;
    for (auto it = order_.begin(); it != order_.end();) {
      if (!it->large || frame_ - it->last_frame <= kLargeCopyTtlFrames) {
        ++it;
        continue;
      }
      if (!told && before_drop_) before_drop_();
      told = true;
      drop(it++);
    }
  }
  // A size asked for once and not again soon was a passing one; a large one
  // not asked for again at once too.
  for (auto it = asked_.begin(); it != asked_.end();) {
    const std::uint64_t since = is_large(it->first) ? it->second.last_frame : it->second.first_frame;
    it = frame_ - since > 2 ? asked_.erase(it) : std::next(it);
  }
}

void SizedImageCache::clear() {
  if (!order_.empty() && before_drop_) before_drop_();
  order_.clear();
  map_.clear();
  asked_.clear();
  bytes_ = 0;
  large_copies_ = 0;
}

}  // namespace engine::soft
