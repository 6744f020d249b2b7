/*
 * Breaks styled UTF-8 text into lines and renders those lines to RGBA textures, keeping both
 * results in least-recently-used caches. Text is decoded to code points, grouped into clusters
 * that each have one face, divided into line ranges, and merged into runs that are measured whole.
 * Images reuse the line breaks of the layout at the nominal font size and only measure and draw
 * again at the scaled pixel size, so zooming never wraps text differently. Fonts come from the
 * shared Fonts instance, whose settings change with each request, so a font is fetched just before
 * it is used.
 */
#include "engine/text/text_layout.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <unordered_map>

#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"
#include "engine/text/fonts.hpp"

namespace engine::text {

namespace {

// These bounds apply to the nominal size used for layout. The size after scaling has its own wider
// range in render_pixels.
constexpr int kMinFontSize = 10;
constexpr int kMaxFontSize = 96;
// Emoji are drawn a little under the text's pixel size per 109-pixel bitmap
// row, which sets them on the same visual size as the CJK ideographs.
constexpr float kEmojiScale = 0.95f / Fonts::kEmojiFixedSize;
const char* const kEllipsis = "\xE2\x80\xA6";  // …

int clamp_size(int px) { return std::clamp(px, kMinFontSize, kMaxFontSize); }

// --- UTF-8 -----------------------------------------------------------------

struct CodePoint {
  char32_t cp;
  size_t begin, end;
};

// The lead byte gives the length, and the mask 0x7F >> len keeps its payload bits. For E4 BD A0
// the length is 3, the lead gives 4, and shifting in 0x3D and 0x20 yields U+4F60. The begin and
// end offsets let callers slice the original bytes.
std::vector<CodePoint> decode_utf8(std::string_view s) {
  std::vector<CodePoint> out;
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    char32_t cp = 0xFFFD;
    // A sequence cut short by the end of the text is treated like a stray byte, so the loop below
    // never reads past the end.
    if (len == 0 || i + len > s.size()) {
      len = 1;  // a stray byte shows as a replacement character
    } else {
      cp = len == 1 ? c : c & (0x7F >> len);
      bool ok = true;
      for (int k = 1; k < len; ++k) {
        auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) ok = false;
        cp = (cp << 6) | (cc & 0x3F);
      }
      // Only the lead byte is consumed when a continuation byte is wrong, so valid text after it
      // survives: E4 41 42 gives U+FFFD, then A and B.
      if (!ok) {
        cp = 0xFFFD;
        len = 1;
      }
    }
    out.push_back({cp, i, i + static_cast<size_t>(len)});
    i += static_cast<size_t>(len);
  }
  return out;
}

// --- character classes -----------------------------------------------------

bool is_joiner(char32_t cp) {
  // Zero-width joiner, variation selectors, keycap mark, skin tones, tag characters and combining
  // accents: they modify the character before them and must stay in its cluster, or a line break
  // could separate them.
  return cp == 0x200D || cp == 0xFE0F || cp == 0xFE0E || cp == 0x20E3 || (cp >= 0x1F3FB && cp <= 0x1F3FF) ||
         (cp >= 0xE0020 && cp <= 0xE007F) || (cp >= 0x0300 && cp <= 0x036F);
}
bool is_space(char32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }
// Lines may break before and after these (ideographs, kana, hangul, CJK punctuation, fullwidth forms).
bool breaks_anywhere(char32_t cp) {
  // The open upper end takes in the emoji blocks and the supplementary ideographs, so a row of
  // emoji can wrap without spaces.
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFFEF) || cp >= 0x1F000;
}
// Closing punctuation never starts a line; opening punctuation never ends one.
bool no_line_start(char32_t cp) {
  static const char32_t set[] = {U'，', U'。', U'！', U'？', U'、', U'；', U'：', U'）', U'】', U'》', U'」', U'』',
                                 U'”',  U'’',  U'…',  U'·',  U'～', U'!',  U'?',  U',',  U'.',  U';',  U':',  U')',
                                 U']',  U'}',  U'%',  U'〉', U'〕', U'］', U'｝'};
  return std::find(std::begin(set), std::end(set), cp) != std::end(set);
}
bool no_line_end(char32_t cp) {
  static const char32_t set[] = {U'（', U'【', U'《', U'「', U'『', U'“', U'‘', U'(', U'[', U'{', U'〈', U'〔', U'［', U'｛'};
  return std::find(std::begin(set), std::end(set), cp) != std::end(set);
}

// A cluster: a base character with its joiners, drawn in one face.
struct Cluster {
  // Stays empty for a newline. Otherwise it holds the bytes of the base character and whatever
  // joined it.
  std::string text;
  // The base character alone decides the breaking rules; joiners appended later do not change it.
  char32_t first = 0;
  int face = kMainFace;
  // Filled only when clusters_of is asked to measure each cluster, and otherwise 0, so code that
  // sums these widths needs that flag.
  float width = 0.0f;
  bool space = false;
  bool newline = false;
};

struct FontKey {
  int px;
  bool bold, italic;
};

TTF_Font* face_font(int face, const FontKey& k, int outline = 0) {
  return Fonts::instance().font(face, k.px, k.bold, k.italic, outline);
}

// Returns the width in pixels at k.px, or 0 when the font cannot be opened or measured. The emoji
// face has one fixed size, so its width is scaled: 109 measured pixels at a text size of 20 become
// 109 * 0.95 / 109 * 20 = 19.
float measure_run(int face, const std::string& s, const FontKey& k) {
  if (s.empty()) return 0.0f;
  TTF_Font* font = face_font(face, k);
  if (!font) return 0.0f;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0.0f;
  return face == kEmojiFace ? static_cast<float>(w) * kEmojiScale * static_cast<float>(k.px) : static_cast<float>(w);
}

// Remembers widths across layouts, because the same characters recur and each measurement costs a
// shaping.
float cluster_width(const Cluster& c, const FontKey& k) {
  static std::unordered_map<std::string, float> widths;
  // Emptying the whole table is the only bound on its growth; the widths still needed are simply
  // measured again.
  if (widths.size() > 20000) widths.clear();
  std::string key = c.text;
  key += '\x1f';
  // Multiplying the face by 1000 keeps face and size apart, since sizes stay below 1000: face 1 at
  // 24 pixels in bold ends the key with 1024b.
  key += std::to_string(c.face * 1000 + k.px) + (k.bold ? "b" : "") + (k.italic ? "i" : "");
  auto it = widths.find(key);
  if (it != widths.end()) return it->second;
  float w = measure_run(c.face, c.text, k);
  widths.emplace(std::move(key), w);
  return w;
}

// Single clusters are measured only for breaking and cutting lines: a line that
// is neither wrapped nor cut is measured whole, and each TTF call costs a shaping.
std::vector<Cluster> clusters_of(std::string_view text, const FontKey& k, bool measure_each) {
  std::vector<CodePoint> cps = decode_utf8(text);
  std::vector<Cluster> out;
  Fonts& fonts = Fonts::instance();
  for (size_t i = 0; i < cps.size(); ++i) {
    char32_t cp = cps[i].cp;
    std::string_view bytes = text.substr(cps[i].begin, cps[i].end - cps[i].begin);
    // Whatever follows a zero-width joiner belongs to the same picture, so U+1F468 U+200D U+1F469
    // becomes one cluster and is never split by a wrap.
    bool after_zwj = i > 0 && cps[i - 1].cp == 0x200D;
    // A joiner at the start of the text or right after a newline has nothing to attach to and
    // falls through to become a cluster of its own.
    if (!out.empty() && !out.back().newline && (is_joiner(cp) || after_zwj)) {
      out.back().text += bytes;
      continue;
    }
    Cluster c;
    c.first = cp;
    if (cp == '\n') {
      c.newline = true;
      out.push_back(std::move(c));
      continue;
    }
    // Dropped without a cluster, so CR LF breaks the line once.
    if (cp == '\r') continue;
    c.space = is_space(cp);
    // A tab is drawn as one plain space; there are no tab stops.
    c.text = c.space && cp == '\t' ? std::string(" ") : std::string(bytes);
    // Looks one code point ahead, because the mark that asks for the emoji form comes after the
    // character: the digit 1 followed by U+20E3 asks for the emoji face.
    bool prefer_emoji = i + 1 < cps.size() && (cps[i + 1].cp == 0xFE0F || cps[i + 1].cp == 0x20E3);
    c.face = fonts.face_for(cp, prefer_emoji);
    out.push_back(std::move(c));
  }
  if (measure_each)
    for (Cluster& c : out) c.width = c.newline ? 0.0f : cluster_width(c, k);
  return out;
}

// The punctuation rules come first and override the others: no break is allowed before a closing
// mark even when a space precedes it. Between two Latin letters the answer is no, so words stay
// whole unless do_layout has to cut one that is too long.
bool can_break_before(const std::vector<Cluster>& cs, size_t i) {
  if (i == 0) return false;
  const Cluster& prev = cs[i - 1];
  const Cluster& cur = cs[i];
  if (no_line_start(cur.first) || no_line_end(prev.first)) return false;
  if (prev.space || cur.space) return true;
  return breaks_anywhere(prev.first) || breaks_anywhere(cur.first);
}

// Merges clusters into runs of one face and measures each run whole (kerning included).
TextLine make_line(const std::vector<Cluster>& cs, size_t begin, size_t end, const FontKey& k) {
  TextLine line;
  for (size_t i = begin; i < end; ++i) {
    // A new run starts only where the face changes. Neighbouring clusters in one face are shaped
    // together, so the run's width can differ from the sum of its clusters' widths. An empty range
    // gives a line without runs and with width 0, which is how blank lines are kept.
    if (line.runs.empty() || line.runs.back().face != cs[i].face) line.runs.push_back(TextRun{cs[i].face, {}, 0.0f});
    line.runs.back().text += cs[i].text;
  }
  for (TextRun& r : line.runs) {
    r.width = measure_run(r.face, r.text, k);
    line.width += r.width;
  }
  return line;
}

// Cuts clusters from the end until the rest plus "…" fits in max_width.
TextLine ellipsize(const std::vector<Cluster>& cs, size_t begin, size_t end, float max_width, const FontKey& k) {
  // Relies on the cluster widths being filled in, which do_layout ensures by measuring each
  // cluster whenever cutting is on.
  const float ell = measure_run(kMainFace, kEllipsis, k);
  float width = 0.0f;
  for (size_t i = begin; i < end; ++i) width += cs[i].width;
  // Spaces left at the cut are removed as well, so the ellipsis follows a visible character. When
  // nothing fits, the range becomes empty and the line is the ellipsis alone, even if that is
  // wider than max_width.
  while (end > begin && (width + ell > max_width || cs[end - 1].space)) {
    --end;
    width -= cs[end].width;
  }
  TextLine line = make_line(cs, begin, end, k);
  // The ellipsis is drawn in the main face, so after an emoji or a fallback run it needs a run of
  // its own.
  if (line.runs.empty() || line.runs.back().face != kMainFace) line.runs.push_back(TextRun{kMainFace, {}, 0.0f});
  TextRun& last = line.runs.back();
  // The last run's old width is taken out and the run measured again with the ellipsis attached,
  // so kerning between the two is counted.
  line.width -= last.width;
  last.text += kEllipsis;
  last.width = measure_run(kMainFace, last.text, k);
  line.width += last.width;
  return line;
}

Fonts::LineMetrics line_metrics(int face, const FontKey& k) {
  return Fonts::instance().line_metrics(face, k.px, k.bold, k.italic);
}

// Without an open main face the height is estimated from the size: 20 pixels give 29, and an
// outline of 2 adds 4 for top and bottom.
float line_height_px(const FontKey& k, int outline) {
  const Fonts::LineMetrics m = line_metrics(kMainFace, k);
  float h = m.open ? static_cast<float>(m.height) : static_cast<float>(k.px) * 1.45f;
  return h + 2.0f * static_cast<float>(outline);
}

TextLayout do_layout(std::string_view text, const TextStyle& style, float max_width, float max_height) {
  TextLayout layout;
  const FontKey k{clamp_size(style.font_size), style.bold, style.italic};
  const int outline = std::max(style.outline_size, 0);
  // Set before the early return below, so a layout of empty text still carries a line height;
  // text_line_height depends on this.
  layout.line_height = line_height_px(k, outline);
  if (!Fonts::instance().has_main() || text.empty()) return layout;
  // The outline takes room on both sides: a limit of 100 with an outline of 3 leaves 94. The floor
  // of 1 keeps a narrow limit from turning into 0, which here means no limit.
  const float avail = max_width > 0.0f ? std::max(max_width - 2.0f * static_cast<float>(outline), 1.0f) : 0.0f;
  const bool wrap = style.wrap && avail > 0.0f;
  const bool cut = style.ellipsis && avail > 0.0f;
  std::vector<Cluster> cs = clusters_of(text, k, wrap || cut);

  // Line ranges [begin, end) into cs, each with whether it overflowed unwrapped.
  struct Range {
    size_t begin, end;
  };
  std::vector<Range> ranges;
  auto trimmed = [&](size_t from, size_t to) {
    while (to > from && cs[to - 1].space) --to;  // no trailing spaces
    return to;
  };
  size_t start = 0;
  // The bound includes cs.size() so that a trailing newline opens a last empty line: a single
  // letter and a newline give the ranges [0, 1) and [2, 2).
  while (start <= cs.size()) {
    size_t i = start;
    float width = 0.0f;
    size_t last_break = SIZE_MAX;
    size_t at = SIZE_MAX;  // where a wrap cuts the line
    for (; i < cs.size() && !cs[i].newline; ++i) {
      if (wrap && i > start && can_break_before(cs, i)) last_break = i;
      // The test i > start gives each line at least one cluster, however narrow the limit, so the
      // outer loop advances. Spaces may hang over the edge. With 100 available and ideographs 40
      // wide, the third would reach 120, so the cut falls before it.
      if (wrap && i > start && !cs[i].space && width + cs[i].width > avail) {
        // With no permitted break on the line, as in one long word, the cut falls right before the
        // cluster that overflows.
        at = last_break != SIZE_MAX && last_break > start ? last_break : i;
        break;
      }
      width += cs[i].width;
    }
    size_t end = at == SIZE_MAX ? i : at;
    if (wrap) {
      // Widths of single characters add up a little differently from a measured run
      // (rounding, kerning): step back until the measured line fits.
      while (end - start > 1 && make_line(cs, start, trimmed(start, end), k).width > avail) {
        // Moves to the previous permitted break, or gives up a single cluster when there is none.
        // Either way the line gets shorter on each pass, so the loop ends.
        size_t prev = end - 1;
        while (prev > start + 1 && !can_break_before(cs, prev)) --prev;
        end = can_break_before(cs, prev) ? prev : end - 1;
        // Marks the line as wrapped even if the first scan found that it fitted; otherwise the
        // clusters just given up would be skipped instead of starting the next line.
        at = end;
      }
    }
    if (at != SIZE_MAX) {
      ranges.push_back({start, trimmed(start, end)});
      start = end;
      while (start < cs.size() && cs[start].space) ++start;  // nor leading ones after a wrap
      continue;
    }
    // A line that ends at a newline or at the end of the text keeps its trailing spaces, and they
    // count in its width.
    ranges.push_back({start, i});
    if (i >= cs.size()) break;
    start = i + 1;  // past the newline
  }

  size_t keep = ranges.size();
  bool dropped = false;
  if (wrap && cut && max_height > 0.0f) {
    float step = layout.line_height + style.line_spacing;
    // n lines need n heights and n - 1 spacings, so the spacing is added once to the limit before
    // dividing. With height 20, spacing 4 and a limit of 70, 74 / 24 gives 3 lines, which take 68.
    // At least one line is kept even if it is too tall.
    size_t fit = static_cast<size_t>(std::max(1.0f, std::floor((max_height + style.line_spacing) / step)));
    if (fit < keep) {
      keep = fit;
      dropped = true;
    }
  }
  for (size_t li = 0; li < keep; ++li) {
    const Range& r = ranges[li];
    TextLine line = make_line(cs, r.begin, r.end, k);
    // When lines were dropped, the last one kept gets an ellipsis even if it fits, to show that
    // text is missing.
    if (cut && (line.width > avail || (dropped && li + 1 == keep))) line = ellipsize(cs, r.begin, r.end, avail, k);
    layout.lines.push_back(std::move(line));
  }
  float w = 0.0f;
  for (const TextLine& l : layout.lines) w = std::max(w, l.width);
  size_t n = layout.lines.size();
  // Only the width adds the outline here, because line_height already contains it. Two lines of
  // height 20 with spacing 4 give 44.
  layout.size = Vec2{w + 2.0f * static_cast<float>(outline),
                     static_cast<float>(n) * layout.line_height + static_cast<float>(n > 0 ? n - 1 : 0) * style.line_spacing};
  return layout;
}

// --- raster ----------------------------------------------------------------

// A straight-alpha RGBA image being composed.
struct Canvas32 {
  int w = 0, h = 0;
  // Rows of w * 4 bytes with no padding. The owner must size it to w * h * 4 before drawing, since
  // blend indexes it directly.
  std::vector<std::uint8_t> px;

  // Draws `src` (any format) at (x, y), multiplying its colour by `tint`, with the "over" operator.
  void over(SDL_Surface* src, int x, int y, Color tint) {
    // A null surface is skipped, so callers can pass on the result of a failed render without
    // testing it.
    if (!src) return;
    SDL_Surface* s = src->format->format == SDL_PIXELFORMAT_RGBA32 ? src
                                                                      : SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (!s) return;
    SDL_LockSurface(s);
    for (int sy = 0; sy < s->h; ++sy) {
      int dy = y + sy;
      if (dy < 0 || dy >= h) continue;
      // Rows are stepped by pitch, which may be larger than the width times 4.
      const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<size_t>(sy) * s->pitch;
      for (int sx = 0; sx < s->w; ++sx) {
        int dx = x + sx;
        if (dx < 0 || dx >= w) continue;
        const std::uint8_t* sp = row + sx * 4;
        blend(dx, dy, sp[0] / 255.0f * tint.r, sp[1] / 255.0f * tint.g, sp[2] / 255.0f * tint.b, sp[3] / 255.0f * tint.a);
      }
    }
    SDL_UnlockSurface(s);
    // Only the converted copy is freed here; src still belongs to the caller.
    if (s != src) SDL_FreeSurface(s);
  }

  // Composites onto straight alpha, so the mixed colour is divided by the resulting alpha.
  // Returning early on zero alpha also keeps that divisor above zero. White at alpha 0.5 over
  // opaque black gives alpha 1 and a channel of 0.5, stored as 128. The position must lie inside
  // the canvas; over checks that first.
  void blend(int x, int y, float r, float g, float b, float a) {
    if (a <= 0.0f) return;
    std::uint8_t* d = &px[(static_cast<size_t>(y) * w + x) * 4];
    float da = d[3] / 255.0f;
    float oa = a + da * (1.0f - a);
    auto mix = [&](std::uint8_t dc, float sc) {
      float v = (sc * a + dc / 255.0f * da * (1.0f - a)) / oa;
      return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    d[0] = mix(d[0], r);
    d[1] = mix(d[1], g);
    d[2] = mix(d[2], b);
    d[3] = static_cast<std::uint8_t>(std::lround(std::clamp(oa, 0.0f, 1.0f) * 255.0f));
  }
};

// Area-averaged resize of an emoji bitmap (premultiplied while averaging, so
// transparent pixels do not darken the edges).
SDL_Surface* resize_area(SDL_Surface* src, int dw, int dh) {
  // The source is left untouched and the caller frees the result, which is always RGBA32. If
  // either surface cannot be made, the other is released and null returned.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_Surface* d = SDL_CreateRGBSurfaceWithFormat(0, std::max(dw, 1), std::max(dh, 1), 32, SDL_PIXELFORMAT_RGBA32);
  if (!s || !d) {
    if (s) SDL_FreeSurface(s);
    if (d) SDL_FreeSurface(d);
    return nullptr;
  }
  // Source pixels per target pixel. Going from 109 to 19 gives about 5.74, so target column 1
  // covers 5.74 to 11.47 and reads source columns 5 to 11, the first weighted 0.26 and the last
  // 0.47.
  const double fx = static_cast<double>(s->w) / d->w, fy = static_cast<double>(s->h) / d->h;
  for (int y = 0; y < d->h; ++y) {
    for (int x = 0; x < d->w; ++x) {
      double x0 = x * fx, x1 = (x + 1) * fx, y0 = y * fy, y1 = (y + 1) * fy;
      double acc[4] = {0, 0, 0, 0}, area = 0;
      for (int sy = static_cast<int>(y0); sy < std::min(static_cast<int>(std::ceil(y1)), s->h); ++sy) {
        double wy = std::min(y1, sy + 1.0) - std::max(y0, static_cast<double>(sy));
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<size_t>(sy) * s->pitch;
        for (int sx = static_cast<int>(x0); sx < std::min(static_cast<int>(std::ceil(x1)), s->w); ++sx) {
          double wgt = wy * (std::min(x1, sx + 1.0) - std::max(x0, static_cast<double>(sx)));
          const std::uint8_t* p = row + sx * 4;
          double a = p[3] / 255.0;
          acc[0] += p[0] * a * wgt;
          acc[1] += p[1] * a * wgt;
          acc[2] += p[2] * a * wgt;
          acc[3] += a * wgt;
          area += wgt;
        }
      }
      auto* o = static_cast<std::uint8_t*>(d->pixels) + static_cast<size_t>(y) * d->pitch + x * 4;
      // Alpha is averaged over the area covered, while colour is divided by the summed alpha
      // weight, which undoes the premultiplication.
      double a = area > 0 ? acc[3] / area : 0;
      for (int c = 0; c < 3; ++c)
        o[c] = static_cast<std::uint8_t>(a > 0 ? std::clamp(acc[c] / acc[3], 0.0, 255.0) : 0);
      o[3] = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0, 1.0) * 255.0));
    }
  }
  SDL_FreeSurface(s);
  return d;
}

// The emoji's silhouette grown by `radius`, for outlined text.
SDL_Surface* dilate_alpha(SDL_Surface* src, int radius) {
  // Reads the alpha byte directly, so src must be RGBA32, as resize_area returns it. The result is
  // larger by radius on each side, and the caller must draw it that much further up and left.
  SDL_Surface* d = SDL_CreateRGBSurfaceWithFormat(0, src->w + 2 * radius, src->h + 2 * radius, 32, SDL_PIXELFORMAT_RGBA32);
  if (!d) return nullptr;
  // The extra half pixel rounds the disc: with radius 2 the limit is 6.25, so offset (2, 1) at 5
  // counts and (2, 2) at 8 does not.
  const float r2 = (radius + 0.5f) * (radius + 0.5f);
  for (int y = 0; y < d->h; ++y) {
    for (int x = 0; x < d->w; ++x) {
      int best = 0;
      for (int oy = -radius; oy <= radius && best < 255; ++oy) {
        int sy = y - radius + oy;
        if (sy < 0 || sy >= src->h) continue;
        const auto* row = static_cast<const std::uint8_t*>(src->pixels) + static_cast<size_t>(sy) * src->pitch;
        for (int ox = -radius; ox <= radius; ++ox) {
          int sx = x - radius + ox;
          if (sx < 0 || sx >= src->w || static_cast<float>(ox * ox + oy * oy) > r2) continue;
          best = std::max(best, static_cast<int>(row[sx * 4 + 3]));
        }
      }
      auto* o = static_cast<std::uint8_t*>(d->pixels) + static_cast<size_t>(y) * d->pitch + x * 4;
      // White, so that the tint given to Canvas32::over becomes the outline colour.
      o[0] = o[1] = o[2] = 255;
      o[3] = static_cast<std::uint8_t>(best);
    }
  }
  return d;
}

// Counts finished renders for text_cache_stats; clearing the caches does not reset it.
size_t renders_total = 0;

// The pixel size a style is rendered at under a scale: whole pixels, so a
// slowly changing zoom re-renders only when the size really changes.
int render_pixels(const TextStyle& style, float render_scale) {
  const float base = static_cast<float>(clamp_size(style.font_size));
  // A scale that is infinite or not a number counts as 1, because rounding such a value to an
  // integer has no defined result. At size 24, scale 1.02 still gives 24 pixels, while 1.03 gives
  // 25.
  const float scale = std::isfinite(render_scale) ? render_scale : 1.0f;
  return static_cast<int>(std::lround(std::clamp(base * scale, 4.0f, 384.0f)));
}

TextImage rasterise(const TextLayout& nominal, const TextStyle& style, int px) {
  TextImage image;
  // The size stays in nominal layout units whatever the pixel size, and is set even when no
  // texture can be made.
  image.size = nominal.size;
  if (nominal.lines.empty() || nominal.size.x <= 0.0f) return image;
  const int base = clamp_size(style.font_size);
  const float ratio = static_cast<float>(px) / static_cast<float>(base);
  // An outline that was asked for never vanishes when zoomed out: 2 at a ratio of 0.2 rounds to 0
  // and is raised to 1.
  const int ro = style.outline_size > 0 ? std::max(1, static_cast<int>(std::lround(style.outline_size * ratio))) : 0;
  const FontKey k{px, style.bold, style.italic};
  const Fonts::LineMetrics main = line_metrics(kMainFace, k);
  if (!main.open) return image;
  const int ascent = main.ascent;
  const float lh = line_height_px(k, ro);
  const float spacing = style.line_spacing * ratio;

  // Each run measured once at this size: both passes place it by the same width.
  std::vector<float> widths;
  // One flat list over all lines. Each pass must visit the runs in this same order, with run_index
  // starting again at 0.
  std::vector<float> run_widths;
  float block_w = 0.0f;
  for (const TextLine& line : nominal.lines) {
    float w = 0.0f;
    for (const TextRun& r : line.runs) {
      run_widths.push_back(measure_run(r.face, r.text, k));
      w += run_widths.back();
    }
    widths.push_back(w);
    block_w = std::max(block_w, w);
  }
  const size_t n = nominal.lines.size();
  Canvas32 out;
  out.w = static_cast<int>(std::ceil(block_w)) + 2 * ro;
  out.h = static_cast<int>(std::ceil(static_cast<float>(n) * lh + static_cast<float>(n - 1) * spacing));
  if (out.w <= 0 || out.h <= 0) return image;
  out.px.assign(static_cast<size_t>(out.w) * out.h * 4, 0);
  const SDL_Color white{255, 255, 255, 255};

  // Outlines of every line first, so a line's fill is never covered by the next line's outline.
  for (int pass = (ro > 0 ? 0 : 1); pass < 2; ++pass) {
    size_t run_index = 0;
    for (size_t li = 0; li < n; ++li) {
      const TextLine& line = nominal.lines[li];
      float x = 0.0f;
      if (style.h_align == HAlign::Center) x = (block_w - widths[li]) * 0.5f;
      if (style.h_align == HAlign::Right) x = block_w - widths[li];
      const int y = static_cast<int>(std::lround(static_cast<float>(li) * (lh + spacing)));
      for (const TextRun& run : line.runs) {
        const float rw = run_widths[run_index++];
        // Only the drawing position is rounded; x itself stays fractional, so rounding errors do
        // not add up along the line.
        const int ix = static_cast<int>(std::lround(x));
        if (run.face == kEmojiFace) {
          TTF_Font* ef = face_font(kEmojiFace, k);
          SDL_Surface* big = ef ? TTF_RenderUTF8_Blended(ef, run.text.c_str(), white) : nullptr;
          if (big) {
            const float s = kEmojiScale * static_cast<float>(px);
            SDL_Surface* small = resize_area(big, std::max(1, static_cast<int>(std::lround(rw))),
                                             std::max(1, static_cast<int>(std::lround(big->h * s))));
            SDL_FreeSurface(big);
            if (small) {
              // Centre the emoji on the ideographs' visual centre.
              const int ey = y + ro + ascent - static_cast<int>(std::lround(0.38f * px)) - small->h / 2;
              if (pass == 0) {
                SDL_Surface* sil = dilate_alpha(small, ro);
                // Shifted up by ro to allow for the silhouette's margin. Horizontally the margin
                // starts at ix, since the fill is drawn at ix + ro.
                out.over(sil, ix, ey - ro, style.outline_color);
                if (sil) SDL_FreeSurface(sil);
              } else {
                // A white tint keeps the emoji's own colours; the text colour is not applied.
                out.over(small, ix + ro, ey, Color::white());
              }
              SDL_FreeSurface(small);
            }
          }
        } else {
          // Aligns baselines between faces: with a main ascent of 22 and a fallback ascent of 25,
          // the fallback run starts 3 pixels higher.
          const int fy = y + (ascent - line_metrics(run.face, k).ascent);
          // Fetched after the metrics and right before rendering, because a later request may give
          // the shared font another size or outline.
          TTF_Font* f = face_font(run.face, k, pass == 0 ? ro : 0);
          if (f) {
            SDL_Surface* s = TTF_RenderUTF8_Blended(f, run.text.c_str(), white);
            if (pass == 0) {
              out.over(s, ix, fy, style.outline_color);
            } else {
              // The fill moves in by ro both ways, because glyphs rendered with an outline extend
              // that far beyond the plain ones.
              out.over(s, ix + ro, fy + ro, style.color);
            }
            if (s) SDL_FreeSurface(s);
          }
        }
        x += rw;
      }
    }
  }
  ++renders_total;
  image.texture = std::make_shared<Texture>(out.w, out.h, std::move(out.px));
  image.scale = ratio;
  return image;
}

// --- caches ----------------------------------------------------------------

// What decides a layout (and, with the pixel size, an image): kept beside the
// cached value, so a look-up hashes and compares without building a key.
struct TextKey {
  std::string text;
  TextStyle style;
  float max_width = 0.0f, max_height = 0.0f;
  // 0 for layouts, which do not depend on a render scale.
  int px = 0;
  bool matches(std::string_view t, const TextStyle& s, float mw, float mh, int p) const {
    return px == p && max_width == mw && max_height == mh && text == t && style == s;
  }
};

template <typename V>
struct Keyed {
  TextKey key;
  V value;
};

// The result depends on the order of mixing, so swapping the values of two fields normally changes
// the hash.
std::uint64_t mix64(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h * 0xff51afd7ed558ccdull;
}

// The map leads from a hash to a node in the list, and the list holds the order of use. Each hash
// has at most one entry; find compares the full key, so a collision is a miss rather than a wrong
// result. Moving or adding list nodes leaves iterators and pointers to the others valid, so a
// returned pointer holds until its own entry is dropped.
template <typename V>
class Lru {
 public:
  // The entry for this key hash when it holds this text and style.
  V* find(std::uint64_t hash, std::string_view text, const TextStyle& style, float mw, float mh, int px) {
    auto it = map_.find(hash);
    if (it == map_.end() || !it->second->value.key.matches(text, style, mw, mh, px)) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    it->second->used = generation_;
    return &it->second->value.value;
  }
  V& put(std::uint64_t hash, TextKey key, V value, size_t bytes) {
    // Without this the old node would stay in the list with no map entry of its own, and removing
    // it later would take out the new entry's.
    if (auto it = map_.find(hash); it != map_.end()) erase(it);  // another text with the same hash
    order_.push_front(Entry{hash, Keyed<V>{std::move(key), std::move(value)}, bytes, generation_});
    map_[hash] = order_.begin();
    bytes_ += bytes;
    return order_.front().value.value;
  }
  // Drops the least recently used entries (never the newest) over the bounds.
  void trim(size_t max_bytes, size_t max_entries) {
    while (order_.size() > 1 && (bytes_ > max_bytes || order_.size() > max_entries)) pop_oldest();
  }
  // Drops what was not used since the last call: the texts of a screen that
  // is gone go, those drawn lately stay.
  void drop_unused() {
    while (!order_.empty() && order_.back().used != generation_) pop_oldest();
    // An entry last used in generation 3 survives the prune that moves the counter to 4; if it is
    // not used again, the next prune drops it. The loop above can stop at the first current entry,
    // because everything ahead of it was used later.
    ++generation_;
  }
  void clear() {
    map_.clear();
    order_.clear();
    bytes_ = 0;
  }
  size_t size() const { return order_.size(); }
  size_t bytes() const { return bytes_; }

 private:
  struct Entry {
    std::uint64_t hash;
    Keyed<V> value;
    // The cost stated by the caller: 1 for a layout, and the pixel data size for an image with a
    // texture.
    size_t bytes;
    std::uint64_t used;  // the generation of its last use
  };
  using Map = std::unordered_map<std::uint64_t, typename std::list<Entry>::iterator>;
  void erase(typename Map::iterator it) {
    // The size must be read before the list node is gone, and the map entry goes last because it
    // holds the iterator to that node.
    bytes_ -= it->second->bytes;
    order_.erase(it->second);
    map_.erase(it);
  }
  // The list must not be empty; both callers check that first.
  void pop_oldest() {
    map_.erase(order_.back().hash);
    bytes_ -= order_.back().bytes;
    order_.pop_back();
  }
  std::list<Entry> order_;  // most recently used first
  Map map_;
  size_t bytes_ = 0;
  std::uint64_t generation_ = 0;
};

Lru<TextLayout>& layout_cache() {
  static Lru<TextLayout> cache;
  return cache;
}
Lru<TextImage>& image_cache() {
  static Lru<TextImage> cache;
  return cache;
}
size_t image_budget_bytes = TEXT_IMAGE_BUDGET_BYTES;
size_t image_budget_entries = TEXT_IMAGE_BUDGET_ENTRIES;

// A battle's popups and labels would otherwise stay cached on the menus after
// it, up to the whole budget: each prune (at a scene change, and again a few
// seconds on) drops the texts not drawn or measured since the one before.
void register_text_pruner() {
  // The static initialiser runs once, so calling this on each look-up registers a single pruner.
  static const bool added = (add_cache_pruner([] {
                               image_cache().drop_unused();
                               layout_cache().drop_unused();
                             }),
                             true);
  (void)added;
}

}  // namespace

// Floats are hashed by their bits, so 0.0 and -0.0 hash differently although they compare equal;
// that costs only a cache miss. A caller can keep the result and hand it to text_image to avoid
// hashing again.
std::uint64_t text_hash(std::string_view text, const TextStyle& s, float max_width, float max_height) {
  auto bits = [](float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return static_cast<std::uint64_t>(u);
  };
  std::uint64_t h = std::hash<std::string_view>{}(text);
  h = mix64(h, bits(s.color.r) << 32 | bits(s.color.g));
  h = mix64(h, bits(s.color.b) << 32 | bits(s.color.a));
  h = mix64(h, bits(s.outline_color.r) << 32 | bits(s.outline_color.g));
  h = mix64(h, bits(s.outline_color.b) << 32 | bits(s.outline_color.a));
  h = mix64(h, bits(s.line_spacing) << 32 | bits(max_width));
  h = mix64(h, bits(max_height) << 32 | static_cast<std::uint32_t>(s.font_size));
  // Each field gets its own bits, so none masks another: bold and wrap together set 8 + 2 = 10 in
  // the low bits.
  h = mix64(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(s.outline_size)) << 32 |
                   static_cast<std::uint64_t>(s.h_align) << 24 | static_cast<std::uint64_t>(s.v_align) << 16 |
                   static_cast<std::uint64_t>(s.bold) << 3 | static_cast<std::uint64_t>(s.italic) << 2 |
                   static_cast<std::uint64_t>(s.wrap) << 1 | static_cast<std::uint64_t>(s.ellipsis));
  return h;
}

namespace {
// The cached layout itself, valid until the next layout is made: sizes are read
// many times per frame and need no copy of the lines.
const TextLayout& cached_layout(std::string_view text, const TextStyle& style, float max_width, float max_height) {
  register_text_pruner();
  const std::uint64_t hash = text_hash(text, style, max_width, max_height);
  Lru<TextLayout>& cache = layout_cache();
  if (TextLayout* hit = cache.find(hash, text, style, max_width, max_height, 0)) return *hit;
  // Each layout costs 1, and the trim below limits only the number of entries. Trimming never
  // removes the newest entry, so the returned reference survives it.
  TextLayout& stored = cache.put(hash, TextKey{std::string(text), style, max_width, max_height, 0},
                                 do_layout(text, style, max_width, max_height), 1);
  cache.trim(SIZE_MAX, 4096);
  return stored;
}
}  // namespace

TextLayout layout_text(std::string_view text, const TextStyle& style, float max_width, float max_height) {
  return cached_layout(text, style, max_width, max_height);
}

TextImage text_image(std::string_view text, const TextStyle& style, float max_width, float max_height,
                     float render_scale) {
  return text_image(text, style, max_width, max_height, render_scale, text_hash(text, style, max_width, max_height));
}

// text_key should be text_hash of the same text, style and limits. The stored key is still
// compared in full, so a wrong hash leads to a new render, not to another text's image.
TextImage text_image(std::string_view text, const TextStyle& style, float max_width, float max_height,
                     float render_scale, std::uint64_t text_key) {
  const int px = render_pixels(style, render_scale);
  // The pixel size is part of the key, so each zoom step has its own image, and scales that round
  // to the same size share one.
  const std::uint64_t hash = mix64(text_key, static_cast<std::uint64_t>(px));
  register_text_pruner();
  Lru<TextImage>& cache = image_cache();
  if (TextImage* hit = cache.find(hash, text, style, max_width, max_height, px)) return *hit;
  TextImage image = rasterise(layout_text(text, style, max_width, max_height), style, px);
  // An image without a texture is cached too, at a nominal 64 bytes, so text that draws nothing is
  // not laid out and tried again on every call.
  size_t bytes = image.texture ? image.texture->data().size() : 64;
  TextImage& stored =
      cache.put(hash, TextKey{std::string(text), style, max_width, max_height, px}, std::move(image), bytes);
  cache.trim(image_budget_bytes, image_budget_entries);
  return stored;
}

int render_pixel_size(const TextStyle& style, float render_scale) { return render_pixels(style, render_scale); }

int layout_font_size(const TextStyle& style) { return clamp_size(style.font_size); }

TextCacheStats text_cache_stats() { return {image_cache().size(), image_cache().bytes(), renders_total}; }

void clear_text_cache() {
  image_cache().clear();
  layout_cache().clear();
}

void set_text_cache_budget(size_t max_bytes, size_t max_entries) {
  image_budget_bytes = max_bytes;
  // At least one entry is allowed, and trimming spares the newest image even when it alone exceeds
  // max_bytes.
  image_budget_entries = std::max<size_t>(max_entries, 1);
  image_cache().trim(image_budget_bytes, image_budget_entries);
}

}  // namespace engine::text

namespace engine {

// The size includes the outline. A wrap_width of 0 means no limit, so only newlines break lines.
Vec2 measure_text(std::string_view text, const TextStyle& style, float wrap_width) {
  return text::cached_layout(text, style, wrap_width, 0.0f).size;
}

std::string elide_text(std::string_view text, const TextStyle& style, float max_width) {
  TextStyle one_line = style;
  one_line.wrap = false;
  one_line.ellipsis = true;
  text::TextLayout layout = text::layout_text(text, one_line, max_width, 0.0f);
  // There are no lines when the text is empty or no main face was found; the text is then returned
  // uncut.
  if (layout.lines.empty()) return std::string(text);
  std::string out;
  // Only the first line is returned. Newlines still split the text with wrapping off, so whatever
  // follows the first one is left out.
  for (const text::TextRun& run : layout.lines.front().runs) out += run.text;
  return out;
}

float text_line_height(const TextStyle& style) {
  return text::cached_layout("", style, 0.0f, 0.0f).line_height;
}

}  // namespace engine
