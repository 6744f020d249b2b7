#include <gtest/gtest.h>

#include <set>

#include "engine/core/resources.hpp"
#include "engine/text/fonts.hpp"
#include "engine/text/text_layout.hpp"
#include "support/render_fixture.hpp"

using namespace engine;

namespace {

constexpr Color kBg{0.08f, 0.6f, 0.8f, 1.0f};
constexpr Color kFill{1.0f, 0.85f, 0.0f, 1.0f};

float dist(Color a, Color b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }
bool is_dark(Color c) { return c.r < 0.15f && c.g < 0.15f && c.b < 0.15f; }

TextStyle outlined(int size, int outline) {
  TextStyle s;
  s.font_size = size;
  s.color = kFill;
  s.outline_size = outline;
  s.outline_color = Color::black();
  return s;
}

// Draws one text at (10, 10) on the background and keeps the frame.
struct TextFrame {
  RenderHarness h{420, 120};
  Vec2 size;
  TextFrame(const std::string& text, const TextStyle& style, const char* name) {
    size = measure_text(text, style);
    h.root()->make_child<DrawFn>([=](Canvas& c) {
      c.draw_rect(Rect2(0, 0, 420, 120), kBg);
      c.draw_string(text, Vec2(10, 10), style);
    });
    h.draw(name);
  }
};

}  // namespace

TEST(TextRender, MainFaceIsTheSimplifiedChineseFace) {
  ASSERT_TRUE(text::Fonts::instance().has_main());
  EXPECT_NE(text::Fonts::instance().main_face().family.find("CJK"), std::string::npos);
}

// Outlined Chinese titles: fill pixels have the fill colour, the outline is
// dark, and it surrounds the fill (no fill pixel touches the background).
TEST(TextRender, OutlinedChineseTextHasFillInsideADarkOutline) {
  for (const char* text : {"无人生还", "平局！"}) {
    TextFrame f(text, outlined(48, 4), text[0] == '\xE6' ? "text_wurenshenghuan" : "text_pingju");
    int fill = 0, dark = 0, fill_touching_bg = 0, outside_box = 0;
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 420; ++x) {
        Color c = f.h.px(x, y);
        bool inside = x >= 9 && y >= 9 && x <= 11 + f.size.x && y <= 11 + f.size.y;
        if (!inside && dist(c, kBg) > 0.02f) ++outside_box;
        if (is_dark(c)) ++dark;
        if (dist(c, kFill) > 0.03f) continue;
        ++fill;
        for (int d = -2; d <= 2; ++d) {
          if (dist(f.h.px(x + d, y), kBg) < 0.05f || dist(f.h.px(x, y + d), kBg) < 0.05f) ++fill_touching_bg;
        }
      }
    }
    EXPECT_GT(fill, 300) << text;
    EXPECT_GT(dark, 300) << text;
    EXPECT_EQ(fill_touching_bg, 0) << text;
    EXPECT_EQ(outside_box, 0) << text;  // the measured size holds everything drawn
  }
}

TEST(TextRender, EmojiIsDrawnInColourBesideTheText) {
  TextStyle style = outlined(48, 4);
  TextFrame f("平局！🎉", style, "text_emoji");
  const float text_w = measure_text("平局！", style).x;
  std::set<int> hues;
  int coloured = 0;
  for (int y = 0; y < 120; ++y) {
    for (int x = static_cast<int>(10 + text_w); x < 420; ++x) {
      Color c = f.h.px(x, y);
      float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
      if (dist(c, kBg) < 0.1f || mx - mn < 0.35f) continue;
      ++coloured;
      float h = 0.0f;  // hue in sixths
      if (mx == c.r) h = std::fmod((c.g - c.b) / (mx - mn) + 6.0f, 6.0f);
      else if (mx == c.g) h = (c.b - c.r) / (mx - mn) + 2.0f;
      else h = (c.r - c.g) / (mx - mn) + 4.0f;
      hues.insert(static_cast<int>(h));
    }
  }
  EXPECT_GT(coloured, 200);
  EXPECT_GE(hues.size(), 3u);  // a colour bitmap, not a one-colour glyph
  EXPECT_GT(measure_text("平局！🎉", style).x, text_w + 30.0f);
}

// A symbol whose default presentation is text ("✖", U+2716) is drawn from a
// text face in the text colour; with U+FE0F it is the colour emoji.
TEST(TextRender, TextStyleSymbolsTakeTheTextColour) {
  for (Color want : {Color(0.95f, 0.15f, 0.15f, 1.0f), Color(0.1f, 0.8f, 0.2f, 1.0f)}) {
    TextStyle style;
    style.font_size = 48;
    style.color = want;
    TextFrame f("✖", style, "text_symbol");
    int in_colour = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 420; ++x)
        if (dist(f.h.px(x, y), want) < 0.08f) ++in_colour;
    EXPECT_GT(in_colour, 150) << want.r;
  }
  text::Fonts& fonts = text::Fonts::instance();
  EXPECT_NE(fonts.face_for(0x2716, false), text::kEmojiFace);
  EXPECT_NE(fonts.face_for(0x2764, false), text::kEmojiFace);  // ❤ alone is a text heart
  if (fonts.has_emoji()) {
    EXPECT_EQ(fonts.face_for(0x2716, true), text::kEmojiFace) << "U+FE0F asks for the emoji";
    EXPECT_EQ(fonts.face_for(0x1F389, false), text::kEmojiFace) << "🎉 is an emoji by default";
  }
}

TEST(TextRender, UnchangedTextIsRenderedOnceAndTheCacheStaysInItsBudget) {
  text::clear_text_cache();
  TextStyle style = outlined(20, 2);
  std::string text = "第1回合";
  RenderHarness h(200, 60);
  h.root()->make_child<DrawFn>([&](Canvas& c) { c.draw_string(text, Vec2(0, 0), style); });
  h.draw();
  size_t after_first = text::text_cache_stats().renders;
  h.draw();
  h.draw();
  EXPECT_EQ(text::text_cache_stats().renders, after_first);
  text = "第2回合";
  h.draw();
  EXPECT_EQ(text::text_cache_stats().renders, after_first + 1);

  // A zoom creeping by a thousandth per frame re-renders only when the pixel size changes.
  auto* zoomed = dynamic_cast<Node2D*>(h.root()->get_child(0));
  for (int i = 1; i <= 5; ++i) {
    zoomed->set_scale(Vec2{1.0f + 0.001f * i, 1.0f + 0.001f * i});
    h.draw();
  }
  EXPECT_EQ(text::text_cache_stats().renders, after_first + 1);
  zoomed->set_scale(Vec2{1, 1});

  text::set_text_cache_budget(1u << 30, 8);
  for (int i = 0; i < 40; ++i) {
    text = "伤害" + std::to_string(i);
    h.draw();
  }
  EXPECT_LE(text::text_cache_stats().entries, 8u);
  text::set_text_cache_budget(text::TEXT_IMAGE_BUDGET_BYTES, text::TEXT_IMAGE_BUDGET_ENTRIES);
}

// After a battle its popups and labels must not stay cached on the menus: a
// prune drops the texts not drawn since the one before, and keeps the rest.
TEST(TextRender, PruningDropsTheTextsNotDrawnSinceTheLastPrune) {
  text::clear_text_cache();
  TextStyle style = outlined(20, 2);
  std::string text = "击杀";
  RenderHarness h(200, 60);
  h.root()->make_child<DrawFn>([&](Canvas& c) { c.draw_string(text, Vec2(0, 0), style); });
  h.draw();
  prune_caches();
  EXPECT_EQ(text::text_cache_stats().entries, 1u) << "drawn since the last prune";
  text = "返回";
  h.draw();
  prune_caches();
  EXPECT_EQ(text::text_cache_stats().entries, 1u) << "only the text drawn since stays";
  const size_t renders = text::text_cache_stats().renders;
  h.draw();
  EXPECT_EQ(text::text_cache_stats().renders, renders);
  text = "击杀";
  h.draw();
  EXPECT_EQ(text::text_cache_stats().renders, renders + 1) << "a dropped text is rendered again";
}

TEST(TextLayout, WrapAndEllipsis) {
  TextStyle s;
  s.font_size = 20;
  const float cjk = measure_text("无", s).x;  // ideographs share one advance
  struct Case {
    const char* name;
    std::string text;
    bool wrap, ellipsis;
    float max_w, max_h;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"cjk breaks between any characters", "无人生还平局", true, false, cjk * 4.5f, 0, {"无人生还", "平局"}},
      {"closing punctuation never starts a line", "无人生还！", true, false, cjk * 4.5f, 0, {"无人生", "还！"}},
      {"latin breaks at spaces", "good game well played", true, false, measure_text("well played", s).x + 1, 0,
       {"good game", "well played"}},
      {"a word longer than the line breaks inside", "abcdefghijklmnop", true, false, measure_text("abcdefgh", s).x + 1,
       0, {"abcdefgh", "ijklmnop"}},
      {"newlines always break", "第一行\n第二行", false, false, 0, 0, {"第一行", "第二行"}},
      {"unwrapped overflow ends in an ellipsis", "无人生还平局", false, true, cjk * 3.5f, 0, {"无人…"}},
      {"wrapped text cut by height", "无人生还平局胜利", true, true, cjk * 3.2f,
       text_line_height(s) * 2 + 1, {"无人生", "还平…"}},
      {"text that fits is untouched", "平局", true, true, cjk * 5, 100, {"平局"}},
  };
  for (const Case& c : cases) {
    TextStyle st = s;
    st.wrap = c.wrap;
    st.ellipsis = c.ellipsis;
    text::TextLayout lay = text::layout_text(c.text, st, c.max_w, c.max_h);
    std::vector<std::string> got;
    for (const auto& line : lay.lines) {
      std::string l;
      for (const auto& r : line.runs) l += r.text;
      got.push_back(l);
      if (c.max_w > 0) {
        EXPECT_LE(line.width, c.max_w) << c.name;
      }
    }
    EXPECT_EQ(got, c.lines) << c.name;
  }
}

TEST(TextRender, ZoomedTextIsRenderedAtTheZoomedSize) {
  TextStyle s;
  s.font_size = 20;
  text::TextImage one = text::text_image("胜利", s, 0, 0, 1.0f);
  text::TextImage two = text::text_image("胜利", s, 0, 0, 2.0f);
  ASSERT_TRUE(one.texture && two.texture);
  EXPECT_EQ(one.size, two.size);  // the same layout
  EXPECT_NEAR(two.texture->get_width(), 2.0f * one.texture->get_width(), 2.0f);
  EXPECT_FLOAT_EQ(two.scale, 2.0f);
}

TEST(TextLayout, MeasuredSizeIncludesTheOutlineAndLines) {
  TextStyle s;
  s.font_size = 30;
  Vec2 plain = measure_text("胜利", s);
  s.outline_size = 4;
  Vec2 outlined_size = measure_text("胜利", s);
  EXPECT_FLOAT_EQ(outlined_size.x, plain.x + 8);
  EXPECT_FLOAT_EQ(outlined_size.y, plain.y + 8);
  Vec2 two = measure_text("胜利\n胜利", s);
  EXPECT_FLOAT_EQ(two.y, 2 * text_line_height(s));
  // Sizes outside 10..96 are clamped, not refused.
  s.outline_size = 0;
  s.font_size = 500;
  TextStyle max = s;
  max.font_size = 96;
  EXPECT_EQ(measure_text("胜", s), measure_text("胜", max));
}

TEST(TextRender, AlignmentInABoxAndStyles) {
  RenderHarness h(420, 200);
  TextStyle centred = outlined(24, 2);
  centred.h_align = HAlign::Center;
  centred.v_align = VAlign::Center;
  TextStyle right = centred;
  right.h_align = HAlign::Right;
  TextStyle bold = outlined(24, 2);
  bold.bold = true;
  TextStyle italic = outlined(24, 2);
  italic.italic = true;
  TextStyle wrapped = outlined(18, 1);
  wrapped.wrap = true;
  wrapped.ellipsis = true;
  wrapped.h_align = HAlign::Center;
  const Rect2 box(10, 10, 400, 40);
  h.root()->make_child<DrawFn>([&](Canvas& c) {
    c.draw_rect(Rect2(0, 0, 420, 200), kBg);
    c.draw_text("平局", box, centred);
    c.draw_text("平局", Rect2(10, 60, 400, 40), right);
    c.draw_string("胜利 Bold", Vec2(10, 110), bold);
    c.draw_string("胜利 Italic", Vec2(210, 110), italic);
    c.draw_text("一段很长的说明文字会在框里换行并在放不下时以省略号结束", Rect2(10, 145, 200, 50), wrapped);
  });
  h.draw("text_styles");
  // Centred: the ink's left and right margins in the box match.
  int left = 420, right_edge = -1, top = 200, bottom = -1;
  for (int y = 10; y < 50; ++y)
    for (int x = 10; x < 410; ++x)
      if (dist(h.px(x, y), kBg) > 0.1f) {
        left = std::min(left, x);
        right_edge = std::max(right_edge, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(right_edge, 0);
  EXPECT_NEAR(left - 10, 409 - right_edge, 3);
  EXPECT_NEAR(top - 10, 49 - bottom, 6);  // glyph ink sits a little off the line's centre
  // Right-aligned: the ink ends at the box's right edge.
  int right_ink = -1;
  for (int y = 60; y < 100; ++y)
    for (int x = 10; x < 410; ++x)
      if (dist(h.px(x, y), kBg) > 0.1f) right_ink = std::max(right_ink, x);
  EXPECT_GE(right_ink, 404);
  EXPECT_LE(right_ink, 409);
  // A real bold face is wider than the regular one.
  EXPECT_GT(measure_text("胜利 Bold", bold).x, measure_text("胜利 Bold", outlined(24, 2)).x);
}

// A face is megabytes: every size, outline and slant of it is drawn from at
// most two open fonts, and each draws as it would from a font of its own.
TEST(TextRender, TwoOpenFontsAtMostServeEverySettingOfAFace) {
  prune_caches();  // closes the open fonts
  TextStyle italic = outlined(30, 0);
  italic.italic = true;
  const TextFrame plain("平局", outlined(48, 0), "text_shared_plain");
  const TextFrame outline("平局", outlined(48, 4), "text_shared_outline");
  const TextFrame slanted("平局", italic, "text_shared_italic");
  const TextFrame small("平局", outlined(20, 2), "text_shared_small");
  EXPECT_LE(text::Fonts::instance().open_count(), 2u);
  // Each drawn alone, from a freshly opened font, looks the same.
  struct Case {
    const TextFrame* first;
    std::string text;
    TextStyle style;
  };
  const Case cases[] = {{&plain, "平局", outlined(48, 0)}, {&outline, "平局", outlined(48, 4)},
                        {&slanted, "平局", italic}, {&small, "平局", outlined(20, 2)}};
  for (const Case& c : cases) {
    prune_caches();
    text::clear_text_cache();
    const TextFrame alone(c.text, c.style, "text_shared_alone");
    int differ = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 420; ++x) differ += c.first->h.px(x, y) != alone.h.px(x, y);
    EXPECT_EQ(differ, 0) << c.style.font_size << " outline " << c.style.outline_size;
  }
}

// Labels of two sizes changing by turns keep the face's two fonts set to
// them, and a third size resets the one used least lately: whichever font
// answers, a text measures as it does from a font opened for it alone.
TEST(TextRender, SettingsAskedForByTurnsMeasureAsFromAFontOfTheirOwn) {
  struct Ask {
    const char* text;
    int px;
    bool italic;
  };
  const Ask asks[] = {{"心率: 82", 18, false}, {"12%", 16, false},     {"心率: 83", 18, false},
                      {"13%", 16, false},     {"恐惧 x2", 30, false},  {"心率: 84", 18, false},
                      {"14%", 16, false},     {"绝招压制", 16, true},  {"心率: 85", 18, false},
                      {"15%", 18, true},      {"Ay, Wo", 16, false},   {"心率: 86", 18, false}};
  auto style_of = [](const Ask& a) {
    TextStyle s = outlined(a.px, 3);
    s.italic = a.italic;
    return s;
  };
  struct Measured {
    Vec2 size;
    float line = 0.0f;
  };
  auto measure = [&](const Ask& a) {
    text::clear_text_cache();  // measured by the font, not the layout cache
    return Measured{measure_text(a.text, style_of(a)), text_line_height(style_of(a))};
  };
  std::vector<Measured> alone;
  for (const Ask& a : asks) {
    prune_caches();  // closes the open fonts
    alone.push_back(measure(a));
  }
  prune_caches();
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < std::size(asks); ++i) {
      const Measured m = measure(asks[i]);
      EXPECT_EQ(m.size, alone[i].size) << asks[i].text << " at " << asks[i].px << ", round " << round;
      EXPECT_EQ(m.line, alone[i].line) << asks[i].text << " at " << asks[i].px << ", round " << round;
    }
    EXPECT_LE(text::Fonts::instance().open_count(), 2u);
  }
}
