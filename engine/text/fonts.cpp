#include "engine/text/fonts.hpp"

#include <algorithm>

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <unicode/uchar.h>

#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"

namespace engine::text {

namespace {

// The face fontconfig picks for a pattern such as "Noto Sans CJK SC:bold";
// empty when nothing matches well enough (fontconfig always answers something).
FontFace match_face(const char* pattern_text, const char* want_family_prefix) {
  FontFace out;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text));
  if (!pattern) return out;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match) {
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      FcPatternGetString(match, FC_FAMILY, 0, &family);
      std::string fam = family ? reinterpret_cast<const char*>(family) : "";
      if (fam.rfind(want_family_prefix, 0) == 0) {
        out.file = reinterpret_cast<const char*>(file);
        out.index = index;
        out.family = fam;
      }
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return out;
}

// Any installed face whose language coverage includes Chinese.
FontFace any_cjk_face() {
  FontFace out;
  FcPattern* pattern = FcPatternCreate();
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  FcObjectSet* props = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, props);
  if (set && set->nfont > 0) {
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0;
    FcPatternGetString(set->fonts[0], FC_FILE, 0, &file);
    FcPatternGetInteger(set->fonts[0], FC_INDEX, 0, &index);
    FcPatternGetString(set->fonts[0], FC_FAMILY, 0, &family);
    if (file) {
      out.file = reinterpret_cast<const char*>(file);
      out.index = index;
      out.family = family ? reinterpret_cast<const char*>(family) : "";
    }
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(props);
  FcLangSetDestroy(langs);
  FcPatternDestroy(pattern);
  return out;
}

// Collections number their faces; fontconfig's index is checked against the
// family the face reports, and the right face searched for when they differ.
void verify_face_index(FontFace& face) {
  if (face.file.empty()) return;
  TTF_Font* probe = TTF_OpenFontIndex(face.file.c_str(), 16, face.index);
  if (probe) {
    const char* fam = TTF_FontFaceFamilyName(probe);
    long faces = TTF_FontFaces(probe);
    bool ok = fam && face.family == fam;
    TTF_CloseFont(probe);
    if (ok) return;
    for (long i = 0; i < faces; ++i) {
      TTF_Font* f = TTF_OpenFontIndex(face.file.c_str(), 16, static_cast<int>(i));
      if (!f) continue;
      const char* name = TTF_FontFaceFamilyName(f);
      bool hit = name && face.family == name;
      TTF_CloseFont(f);
      if (hit) {
        face.index = static_cast<int>(i);
        return;
      }
    }
  }
  log_warning(strfmt("Fonts: face \"%s\" not found in %s, using face %d", face.family.c_str(), face.file.c_str(),
                     face.index));
}

// Characters shown as colour emoji unless asked otherwise (Unicode's
// Emoji_Presentation); the other symbols and dingbats are text by default.
bool has_emoji_presentation(char32_t cp) {
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_EMOJI_PRESENTATION) != 0;
}

// A face that draws `cp` as an ordinary glyph (no colour font), best first as
// fontconfig sorts them; empty when none has it.
FontFace text_face_with(char32_t cp) {
  FontFace out;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
  FcCharSet* cs = FcCharSetCreate();
  FcCharSetAddChar(cs, static_cast<FcChar32>(cp));
  FcPatternAddCharSet(pattern, FC_CHARSET, cs);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  for (int i = 0; sorted && i < sorted->nfont && out.file.empty(); ++i) {
    FcPattern* f = sorted->fonts[i];
    FcCharSet* fcs = nullptr;
    FcBool color = FcFalse;
    FcChar8* file = nullptr;
    if (FcPatternGetCharSet(f, FC_CHARSET, 0, &fcs) != FcResultMatch || !FcCharSetHasChar(fcs, cp)) continue;
    if (FcPatternGetBool(f, FC_COLOR, 0, &color) == FcResultMatch && color) continue;
    if (FcPatternGetString(f, FC_FILE, 0, &file) != FcResultMatch) continue;
    int index = 0;
    FcPatternGetInteger(f, FC_INDEX, 0, &index);
    out = FontFace{reinterpret_cast<const char*>(file), index, ""};
  }
  if (sorted) FcFontSetDestroy(sorted);
  FcCharSetDestroy(cs);
  FcPatternDestroy(pattern);
  return out;
}

}  // namespace

Fonts& Fonts::instance() {
  static Fonts fonts;
  return fonts;
}

Fonts::Fonts() {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    log_error(strfmt("Fonts: SDL_ttf failed to start: %s", TTF_GetError()));
    return;
  }
  FcInit();
  // Open faces reopen on demand in about a millisecond; a gone screen's sizes need not stay.
  add_cache_pruner([this] { close_open_fonts(); });
  main_ = match_face("Noto Sans CJK SC", "Noto Sans CJK SC");
  if (main_.file.empty()) {
    main_ = any_cjk_face();
    if (main_.file.empty()) {
      main_ = match_face("sans-serif", "");
      log_warning("Fonts: no CJK font installed; Chinese text will show missing-glyph boxes");
    } else {
      log_warning(strfmt("Fonts: Noto Sans CJK SC not installed, using \"%s\"", main_.family.c_str()));
    }
  }
  verify_face_index(main_);
  if (!main_.file.empty()) {
    main_bold_ = match_face((main_.family + ":bold").c_str(), main_.family.c_str());
    if (main_bold_.file == main_.file) main_bold_ = FontFace{};  // same file: no real bold
    verify_face_index(main_bold_);
  }
  emoji_ = match_face("Noto Color Emoji", "Noto Color Emoji");
  if (emoji_.file.empty()) log_warning("Fonts: Noto Color Emoji not installed; emoji draw with the text font");
  if (main_.file.empty()) log_error("Fonts: no usable font found; text draws nothing");
}

void Fonts::close_open_fonts() {
  for (auto& [key, fonts] : open_)
    for (OpenFont& open : fonts)
      if (open.font) TTF_CloseFont(open.font);
  open_.clear();
}

Fonts::~Fonts() {
  // Fonts outlive the scene tree; TTF may already be shut down at exit.
  if (TTF_WasInit()) {
    close_open_fonts();
  }
  // Fontconfig keeps its configuration until told to let go; nothing else here holds it.
  FcFini();
}

const FontFace& Fonts::face(int id) const {
  if (id == kEmojiFace) return emoji_;
  if (id >= 2 && static_cast<size_t>(id - 2) < fallbacks_.size()) return fallbacks_[static_cast<size_t>(id - 2)];
  return main_;
}

size_t Fonts::open_count() const {
  size_t n = 0;
  for (const auto& [key, fonts] : open_) n += fonts.size();
  return n;
}

void Fonts::close_oldest_font() {
  auto face = open_.end();
  size_t index = 0;
  for (auto it = open_.begin(); it != open_.end(); ++it)
    for (size_t i = 0; i < it->second.size(); ++i)
      if (face == open_.end() || it->second[i].last_use < face->second[index].last_use) {
        face = it;
        index = i;
      }
  if (face == open_.end()) return;
  if (TTF_Font* f = face->second[index].font) TTF_CloseFont(f);
  face->second.erase(face->second.begin() + static_cast<std::ptrdiff_t>(index));
  if (face->second.empty()) open_.erase(face);
}

TTF_Font* Fonts::open_font(const FaceKey& key, int px) {
  const FontFace& f = key.second ? main_bold_ : face(key.first);
  if (f.file.empty()) return nullptr;
  TTF_Font* font = TTF_OpenFontIndex(f.file.c_str(), px, f.index);
  if (!font) {
    log_error(strfmt("Fonts: cannot open %s at %d px: %s", f.file.c_str(), px, TTF_GetError()));
  } else {
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  }
  return font;
}

TTF_Font* Fonts::font(int face_id, int px, bool bold, bool italic, int outline) {
  if (face_id == kEmojiFace) {
    px = kEmojiFixedSize;
    bold = italic = false;
    outline = 0;
  }
  const bool real_bold = bold && face_id == kMainFace && !main_bold_.file.empty();
  int style = TTF_STYLE_NORMAL;
  if (bold && !real_bold) style |= TTF_STYLE_BOLD;
  if (italic) style |= TTF_STYLE_ITALIC;
  // Fonts of a face file set to the size, style and outline asked for: each
  // open font holds FreeType's copy of its tables (megabytes for CJK), and a
  // CJK face takes milliseconds to open. A font set so draws as one opened
  // with those settings (SDL_ttf recomputes its metrics and drops its glyphs
  // at each change).
  const FaceKey key{face_id, real_bold};
  auto it = open_.find(key);
  if (it == open_.end()) {
    // Callers use a font right after asking for it, so the oldest can go.
    if (open_count() >= kMaxOpenFonts) close_oldest_font();
    it = open_.emplace(key, std::vector<OpenFont>{OpenFont{open_font(key, px), 0, px, TTF_STYLE_NORMAL, 0}}).first;
  }
  std::vector<OpenFont>& fonts = it->second;
  if (!fonts.front().font) {
    fonts.front().last_use = ++use_clock_;
    return nullptr;
  }
  // The font already set so; else a second one while there is room for it;
  // else the one of this face used least lately, set again.
  OpenFont* open = nullptr;
  for (OpenFont& o : fonts)
    if (o.px == px && o.style == style && o.outline == outline) open = &o;
  if (!open && fonts.size() < kFontsPerFace && open_count() < kMaxOpenFonts) {
    if (TTF_Font* second = open_font(key, px)) {
      fonts.push_back(OpenFont{second, 0, px, TTF_STYLE_NORMAL, 0});
      open = &fonts.back();
    }
  }
  if (!open)
    open = &*std::min_element(fonts.begin(), fonts.end(),
                              [](const OpenFont& a, const OpenFont& b) { return a.last_use < b.last_use; });
  open->last_use = ++use_clock_;
  if (open->px != px) {
    if (TTF_SetFontSize(open->font, px) != 0) {
      log_error(strfmt("Fonts: cannot set a font to %d px: %s", px, TTF_GetError()));
      TTF_CloseFont(open->font);
      fonts.erase(fonts.begin() + (open - fonts.data()));
      if (fonts.empty()) open_.erase(it);
      return nullptr;
    }
    open->px = px;
  }
  if (open->style != style) {
    TTF_SetFontStyle(open->font, style);
    open->style = style;
  }
  if (open->outline != outline) {
    TTF_SetFontOutline(open->font, std::max(outline, 0));
    open->outline = outline;
  }
  return open->font;
}

Fonts::LineMetrics Fonts::line_metrics(int face_id, int px, bool bold, bool italic) {
  const std::uint64_t key = static_cast<std::uint64_t>(static_cast<std::uint32_t>(face_id)) << 32 |
                            static_cast<std::uint64_t>(static_cast<std::uint32_t>(px)) << 2 |
                            static_cast<std::uint64_t>(bold) << 1 | static_cast<std::uint64_t>(italic);
  if (auto it = line_metrics_.find(key); it != line_metrics_.end()) return it->second;
  TTF_Font* f = font(face_id, px, bold, italic, 0);
  if (!f) return {};  // asked again next time: the face may open later
  LineMetrics m{true, TTF_FontHeight(f), TTF_FontAscent(f)};
  line_metrics_.emplace(key, m);
  return m;
}

bool Fonts::provides(int face_id, char32_t cp) {
  // Whether a face has a glyph does not depend on its settings: any open font of it answers.
  TTF_Font* font = nullptr;
  if (auto it = open_.find(std::make_pair(face_id, false)); it != open_.end()) {
    OpenFont& latest = *std::max_element(it->second.begin(), it->second.end(),
                                         [](const OpenFont& a, const OpenFont& b) { return a.last_use < b.last_use; });
    latest.last_use = ++use_clock_;
    font = latest.font;
  } else {
    font = this->font(face_id, 16, false, false, 0);
  }
  return font && TTF_GlyphIsProvided32(font, cp) != 0;
}

int Fonts::face_for(char32_t cp, bool prefer_emoji) {
  // Emoji presentation (by default or asked for with U+FE0F) in colour; every
  // other character in the text colour from a text face that has it.
  if ((prefer_emoji || has_emoji_presentation(cp)) && has_emoji() && provides(kEmojiFace, cp)) return kEmojiFace;
  if (auto it = face_of_cp_.find(cp); it != face_of_cp_.end()) return it->second;
  int chosen = kMainFace;
  if (!provides(kMainFace, cp)) {
    FontFace f = text_face_with(cp);
    if (!f.file.empty() && f.file != main_.file && f.file != emoji_.file) {
      int id = -1;
      for (size_t i = 0; i < fallbacks_.size(); ++i)
        if (fallbacks_[i] == f) id = static_cast<int>(i) + 2;
      if (id < 0) {
        fallbacks_.push_back(f);
        id = static_cast<int>(fallbacks_.size()) + 1;
      }
      chosen = id;
    } else if (has_emoji() && provides(kEmojiFace, cp)) {
      chosen = kEmojiFace;  // no text face has it: the emoji beats a missing-glyph box
    }
  }
  face_of_cp_[cp] = chosen;
  return chosen;
}

}  // namespace engine::text
