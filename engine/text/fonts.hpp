#pragma once
// The game's fonts: a CJK face found through fontconfig (Noto Sans CJK SC, or
// any CJK face), the colour emoji face, and per-character fallbacks for what
// neither covers. Up to two TTF fonts are kept open per face file, each set to
// the size, style and outline asked for, the least recently used closed beyond
// five in all (a face is megabytes).
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine::text {

struct FontFace {
  std::string file;
  int index = 0;
  std::string family;  // as the face names itself
  bool operator==(const FontFace&) const = default;
};

// Which face a run of text uses.
enum : int { kMainFace = 0, kEmojiFace = 1 };  // fallbacks follow from 2

class Fonts {
 public:
  static Fonts& instance();
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // False when no usable text face was found (text then draws nothing).
  bool has_main() const { return !main_.file.empty(); }
  const FontFace& main_face() const { return main_; }
  bool has_emoji() const { return !emoji_.file.empty(); }

  // A face (kMainFace, kEmojiFace or a fallback id) at a pixel size; the
  // emoji face ignores the size, style and outline (it is a bitmap font at
  // its one fixed size). nullptr when it cannot be opened. The font is shared
  // by every setting of its face: it keeps these settings only until the next call.
  TTF_Font* font(int face, int px, bool bold, bool italic, int outline);

  // TTF's height and ascent of a face at a pixel size and style, without an
  // outline; kept once read, so asking for them sets no font to that size.
  struct LineMetrics {
    bool open = false;  // false when the face cannot be opened
    int height = 0;
    int ascent = 0;
  };
  LineMetrics line_metrics(int face, int px, bool bold, bool italic);

  // The face to draw a code point with: the colour emoji face for characters
  // with emoji presentation (or `prefer_emoji`, a following U+FE0F); else the
  // main face where it has the glyph, else a text face found through
  // fontconfig (drawn in the text colour), else the emoji face when only it
  // has the glyph, else the main face (its missing-glyph box).
  int face_for(char32_t cp, bool prefer_emoji);

  static constexpr int kEmojiFixedSize = 109;

  // Fonts open now (one or two per face file in use).
  size_t open_count() const;

 private:
  Fonts();
  const FontFace& face(int id) const;
  bool provides(int face, char32_t cp);
  void close_open_fonts();

  FontFace main_;
  FontFace main_bold_;  // empty when no real bold face exists: bold is then synthetic
  FontFace emoji_;
  std::vector<FontFace> fallbacks_;
  std::unordered_map<char32_t, int> face_of_cp_;
  struct OpenFont {
    TTF_Font* font = nullptr;
    std::uint64_t last_use = 0;
    int px = 0;  // what it is set to
    int style = 0;
    int outline = 0;
  };
  using FaceKey = std::pair<int, bool>;  // face, real bold face
  TTF_Font* open_font(const FaceKey& key, int px);
  void close_oldest_font();

  // Each open font holds FreeType's copy of its face's tables (2.4 MB for the
  // CJK face), so only the most recently used stay open; text images keep
  // their pixels. A change of size, style or outline makes TTF drop every
  // glyph it loaded (tens of thousands of instructions each to load again),
  // and labels of two sizes changing by turns would do that at each change: a
  // second font per face keeps two settings loaded.
  static constexpr size_t kMaxOpenFonts = 5;
  static constexpr size_t kFontsPerFace = 2;
  std::map<FaceKey, std::vector<OpenFont>> open_;  // never an empty list
  std::unordered_map<std::uint64_t, LineMetrics> line_metrics_;
  std::uint64_t use_clock_ = 0;
};

}  // namespace engine::text
