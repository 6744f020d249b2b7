#pragma once
// The game's fonts: a CJK face found through fontconfig (Noto Sans CJK SC, or
// any CJK face), the colour emoji face, and per-character fallbacks for what
// neither covers. One TTF font is kept open per face file, set to each size,
// style and outline asked for, the least recently used closed beyond five (a
// face is megabytes).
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

  // The face to draw a code point with: the colour emoji face for characters
  // with emoji presentation (or `prefer_emoji`, a following U+FE0F); else the
  // main face where it has the glyph, else a text face found through
  // fontconfig (drawn in the text colour), else the emoji face when only it
  // has the glyph, else the main face (its missing-glyph box).
  int face_for(char32_t cp, bool prefer_emoji);

  static constexpr int kEmojiFixedSize = 109;

  // Fonts open now (one per face file in use).
  size_t open_count() const { return open_.size(); }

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
  // Each open face holds FreeType's copy of its tables (megabytes for CJK),
  // so only the most recently used stay open; text images keep their pixels.
  static constexpr size_t kMaxOpenFonts = 5;
  std::map<std::pair<int, bool>, OpenFont> open_;  // face, real bold face
  std::uint64_t use_clock_ = 0;
};

}  // namespace engine::text
