// The window's frame drawer: a frame that would show the picture already in
// the window is neither drawn nor presented; any change draws exactly once.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/canvas_layer.hpp"
#include "engine/core/headless.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/platform/frame_signature.hpp"
#include "engine/render/draw_tree.hpp"
#include "engine/render/render_target.hpp"
#include "engine/render/sprite2d.hpp"
#include "engine/render/view.hpp"
#include "engine/ui/widgets.hpp"
#include "support/render_fixture.hpp"

using namespace engine;

TEST(ChangedFrameDrawer, NothingMovingDrawsNothingAndEachChangeDrawsOnce) {
  set_view_size({320, 180});
  SceneTree tree;
  HeadlessDriver driver(tree);
  auto* layer = tree.root()->make_child<CanvasLayer>("Layer");
  auto* box = layer->make_child<ColorRect>(Color(0.2f, 0.4f, 0.8f));
  box->set_rect(Rect2(10, 10, 100, 50));
  auto* label = layer->make_child<Label>("碰碰队");
  label->set_rect(Rect2(120, 10, 150, 40));
  auto target = RenderTarget::offscreen(320, 180, 1);
  target->set_logical_size({320, 180});
  ChangedFrameDrawer drawer;
  auto frame = [&] {
    driver.frame();
    return drawer.draw(tree, *target);
  };
  EXPECT_TRUE(frame()) << "the first frame draws";
  for (int i = 0; i < 30; ++i) ASSERT_FALSE(frame()) << "nothing moved, frame " << i;

  struct Change {
    const char* what;
    std::function<void()> apply;
  } changes[] = {
      {"a colour", [&] { box->set_color(Color(0.9f, 0.1f, 0.1f)); }},
      {"a position", [&] { box->set_position(Vec2(12, 10)); }},
      {"a text", [&] { label->set_text("乱斗队"); }},
      {"an opacity", [&] { label->set_opacity(0.5); }},
      {"a hidden control", [&] { box->set_visible(false); }},
      {"a new control", [&] { layer->make_child<ColorRect>()->set_rect(Rect2(0, 100, 20, 20)); }},
      {"a layer moved", [&] { layer->set_offset(Vec2(1, 0)); }},
      {"a window uncovered", [&] { drawer.invalidate(); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply();
    EXPECT_TRUE(frame());
    EXPECT_FALSE(frame()) << "and then nothing again";
  }

  // A tween running draws every frame it changes something, and stops drawing with it.
  box->set_visible(true);
  Tween* t = box->create_tween();
  t->tween_float([box](double v) { box->set_opacity(v); }, 1.0, 0.0, 0.25);
  int drawn = 0;
  for (int i = 0; i < 30; ++i) drawn += frame();
  EXPECT_GE(drawn, 14);
  EXPECT_LE(drawn, 17);
  EXPECT_FALSE(frame());
  EXPECT_EQ(drawer.frames_drawn() + drawer.frames_skipped(), 1 + 30 + 16 + 30 + 1);
}

// Strokes and a text spilling out of a narrow box, placed by `at`.
class Marks : public Node2D {
 public:
  Vec2 at{60, 120};
  std::string text = "W";
  void _draw(Canvas& canvas) override {
    canvas.draw_circle(at, 12.0f, Color(1, 0.8f, 0.2f), false, 3.0f, true);
    canvas.draw_line(at + Vec2{20, -10}, at + Vec2{70, 25}, Color(0.3f, 1, 0.4f, 0.7f), 5.0f, true);
    TextStyle style;
    style.font_size = 22;
    style.outline_size = 2;
    style.h_align = HAlign::Center;
    style.v_align = VAlign::Center;
    canvas.draw_text(text, Rect2(at + Vec2{0, 30}, Vec2{6, 6}), style);
  }
};

// A rounded, bordered, translucent panel with an offset shadow, drawn under
// everything that moves.
class Panel : public Node2D {
 public:
  StyleBox style;
  Rect2 rect{24.5f, 18.25f, 150.0f, 95.5f};
  Panel() {
    style.bg_color = Color(0.3f, 0.5f, 0.9f, 0.55f);
    style.border_width = 3.0f;
    style.border_color = Color(1.0f, 0.9f, 0.4f, 0.8f);
    style.corner_radius = 14.0f;
    style.shadow_size = 6.0f;
    style.shadow_color = Color(0, 0, 0, 0.5f);
    style.shadow_offset = {3.0f, 4.0f};
  }
  void _draw(Canvas& canvas) override { canvas.draw_style_box(rect, style); }
};

struct Scene {
  Panel* panel;
  ColorRect* box;
  Label* label;
  ColorRect* clipped;  // in a clip of fractional bounds
  Marks* marks;
  Sprite2D* turned;  // an image with clear margins, drawn scaled and turned
};

// A 48x40 image inked only inside a margin (more on the left and top), in
// stripes and a fading corner, so a texel sampled one off shows.
std::shared_ptr<Texture> margined_image() {
  auto t = Texture::create(48, 40);
  for (int y = 9; y < 33; ++y)
    for (int x = 13; x < 41; ++x)
      t->set_pixel(x, y, Color((x % 3) * 0.45f, (y % 4) * 0.3f, 0.9f, x + y > 60 ? 0.35f : 1.0f));
  return t;
}

// A backdrop and each of the scene's parts at rest, the image out of view.
Scene build_scene(SceneTree& tree) {
  auto* layer = tree.root()->make_child<CanvasLayer>("Layer");
  layer->make_child<ColorRect>(Color(0.05f, 0.05f, 0.1f))->set_rect(Rect2(0, 0, 320, 180));
  Scene s;
  s.panel = layer->make_child<Panel>();
  s.box = layer->make_child<ColorRect>(Color(0.2f, 0.4f, 0.8f));
  s.box->set_rect(Rect2(10, 40, 80, 50));
  s.label = layer->make_child<Label>("W");
  s.label->set_rect(Rect2(200, 100, 20, 30));
  s.label->set_font_size(24);
  s.label->set_outline(2, Color(0, 0, 0));
  s.label->set_align(HAlign::Center, VAlign::Center);
  auto* clip = layer->make_child<Control>("Clip");
  clip->set_rect(Rect2(150.5f, 20.25f, 60.75f, 40.5f));
  clip->set_clip_contents(true);
  clip->make_child<ColorRect>(Color(0.6f, 0.6f, 0.6f))->set_rect(Rect2(-10, -10, 100, 80));
  s.clipped = clip->make_child<ColorRect>(Color(0.9f, 0.2f, 0.2f));
  s.clipped->set_rect(Rect2(-30, 5.5f, 25.5f, 20));
  s.marks = layer->make_child<Marks>();
  s.turned = layer->make_child<Sprite2D>();
  s.turned->set_texture(margined_image());
  s.turned->set_scale({3.1f, 3.1f});
  s.turned->set_position({-200, -200});
  return s;
}

// A software target redraws only where something changed; each frame must be
// the one a full redraw gives, whatever changed and at any scale.
TEST(ChangedFrameDrawer, PartialRedrawsMatchFullRedraws) {
  struct Case {
    const char* what;
    std::function<void(Scene& s, int frame)> step;
    double most_drawn = 0.6;  // the share of the window drawn over the frames
  } cases[] = {
      {"a box gliding by fractions of a pixel", [](Scene& s, int f) { s.box->set_position({10 + 0.7f * f, 40}); }},
      {"a box shrinking", [](Scene& s, int f) { s.box->set_size({80.0f - 1.3f * f, 50}); }},
      {"a label's text and fade",
       [](Scene& s, int f) {
         s.label->set_text(std::string(static_cast<size_t>(f % 7 + 1), 'W'));
         s.label->set_opacity(1.0 - f / 40.0);
       }},
      {"strokes and a spilling text moving",
       [](Scene& s, int f) {
         s.marks->at = Vec2{60 + 1.6f * f, 120 - 0.9f * f};
         s.marks->text = std::string(static_cast<size_t>(f % 5 + 1), 'M');
       }},
      {"a box moving inside a clip", [](Scene& s, int f) { s.clipped->set_position({-30 + 2.3f * f, 5.5f}); }},
      // Its region is its ink, so the region cuts the image's clear rows and columns.
      {"an image with clear margins turning and gliding",
       [](Scene& s, int f) {
         s.turned->set_position({40 + 2.2f * f, 130 - 0.6f * f});
         s.turned->set_rotation(0.05 + 0.031 * f);
       }},
      // The still panel is drawn from the runs kept from the frames before, cut to each region.
      {"an image turning over a still rounded panel and across its edges",
       [](Scene& s, int f) {
         s.turned->set_position({30 + 5.1f * f, 20 + 3.3f * f});
         s.turned->set_rotation(0.4 + 0.05 * f);
       }},
      // Kept runs of the panel's last look must not show once it changes.
      {"a rounded panel changing colour, size and place now and then",
       [](Scene& s, int f) {
         s.box->set_position({10 + 0.7f * f, 40});
         if (f % 4 == 2) s.panel->style.bg_color.a = 0.3f + 0.02f * f;
         if (f % 5 == 3) s.panel->rect.size.x = 150.0f - 1.5f * f;
         if (f % 7 == 4) s.panel->set_position({0.5f * f, 0.25f * f});
       }},
      // Items that come and go (portraits drifting in and out of a menu) are
      // redrawn where they reach, under and over items that stay; the items that
      // change their order make the frame whole.
      {"images coming and going between the items that stay",
       [](Scene& s, int f) {
         Node* layer = s.box->get_parent();
         if (f % 3 == 0) {
           auto image = std::make_unique<Sprite2D>();
           image->set_texture(margined_image());
           image->set_position({30.0f + 9.3f * static_cast<float>(f), 40.0f + 2.5f * static_cast<float>(f % 7)});
           image->set_rotation(0.1 * f);
           layer->add_child(std::move(image), f % 2 == 0 ? 2 : 5);  // over the panel, or over the label
         }
         if (f % 5 == 1) {
           // The first of the images that came, or the last.
           std::vector<Node*> came;
           for (int i = 0; i < layer->get_child_count(); ++i)
             if (auto* image = dynamic_cast<Sprite2D*>(layer->get_child(i)); image && image != s.turned)
               came.push_back(image);
           if (came.size() > 1) (f % 2 == 0 ? came.front() : came.back())->detach_and_free();
         }
         // The still clip's grey box, over the panel's right end, goes under it as an image comes.
         if (f == 24) layer->move_child(layer->get_child_by_name("Clip"), 1);
         s.box->set_position({10 + 0.7f * f, 40});
       },
       0.3},
      // A still text is drawn only where a region reaches it: none at first, then
      // the regions cut it from the side as the image comes over it.
      {"an image gliding over a still label",
       [](Scene& s, int f) {
         s.turned->set_position({110 + 4.5f * f, 112});
         s.turned->set_rotation(0.3);
       }},
      {"a mirrored image entering the view at its left edge",
       [](Scene& s, int f) {
         s.turned->set_flip_h(true);
         s.turned->set_position({10 + 1.7f * f, 60});
         s.turned->set_rotation(-0.2 + 0.017 * f);
       }},
  };
  for (const Case& c : cases) {
    for (Vec2 output : {Vec2{320, 180}, Vec2{250, 150}}) {
      SCOPED_TRACE(testing::Message() << c.what << " at " << output.x << "x" << output.y);
      set_view_size({320, 180});
      SceneTree tree;
      HeadlessDriver driver(tree);
      Scene s = build_scene(tree);
      auto kept = RenderTarget::offscreen(static_cast<int>(output.x), static_cast<int>(output.y), 1);
      auto whole = RenderTarget::offscreen(static_cast<int>(output.x), static_cast<int>(output.y), 1);
      kept->set_logical_size({320, 180});
      whole->set_logical_size({320, 180});
      ChangedFrameDrawer partial, full;
      full.set_partial(false);
      for (int f = 0; f < 30; ++f) {
        c.step(s, f);
        driver.frame();
        partial.draw(tree, *kept);
        full.draw(tree, *whole);
        ASSERT_TRUE(kept->read_pixels()->data() == whole->read_pixels()->data()) << "frame " << f;
      }
      EXPECT_LT(partial.drawn_share(), c.most_drawn) << "drawn in part after the first frame";
    }
  }
}

// A battle moves hundreds of small items a frame: looking for their regions
// must give up early and draw the frame whole, not merge them (whose cost grows
// with the cube of their count and once brought a melee down to 13 frames a second).
TEST(ChangedFrameDrawer, AFrameWhereHundredsOfItemsMoveIsDrawnWhole) {
  set_view_size({320, 180});
  SceneTree tree;
  HeadlessDriver driver(tree);
  auto* layer = tree.root()->make_child<CanvasLayer>("Layer");
  std::vector<ColorRect*> dots;
  for (int i = 0; i < 600; ++i) {
    auto* d = layer->make_child<ColorRect>(Color(0.9f, 0.5f, 0.1f));
    d->set_rect(Rect2(static_cast<float>((i * 37) % 300), static_cast<float>((i * 53) % 170), 2, 2));
    dots.push_back(d);
  }
  auto target = RenderTarget::offscreen(320, 180, 1);
  target->set_logical_size({320, 180});
  ChangedFrameDrawer drawer;
  driver.frame();
  drawer.draw(tree, *target);
  const auto started = std::chrono::steady_clock::now();
  for (int f = 1; f <= 10; ++f) {
    for (auto* d : dots) d->set_position(d->get_position() + Vec2(0.5f, 0.25f));
    driver.frame();
    drawer.draw(tree, *target);
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  EXPECT_DOUBLE_EQ(drawer.drawn_share(), 1.0) << "each frame drawn whole";
  EXPECT_LT(ms, 2000.0) << "ten frames of 600 moving dots";
}

// A software window draws a partial frame straight into its pixels and shows
// the rectangles it drew: what the window holds after every frame must be
// what a whole redraw gives, also after the window is resized.
TEST(ChangedFrameDrawer, AWindowShowsWhatAWholeRedrawShows) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("partial", 0, 0, 320, 180, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    set_view_size({320, 180});
    SceneTree tree;
    HeadlessDriver driver(tree);
    Scene s = build_scene(tree);
    auto shown = RenderTarget::for_window(window, true);
    ASSERT_TRUE(shown);
    shown->set_logical_size({320, 180});
    ChangedFrameDrawer drawer;
    for (int f = 0; f < 40; ++f) {
      if (f == 25) {
        // What the window loop does on a window event.
        SDL_SetWindowSize(window, 250, 150);
        drawer.invalidate();
      }
      s.turned->set_position({30 + 2.2f * f, 120 - 0.6f * f});
      s.turned->set_rotation(0.1 + 0.029 * f);
      s.box->set_position({10 + 0.7f * f, 40});
      s.label->set_opacity(1.0 - f / 50.0);
      driver.frame();
      drawer.draw(tree, *shown);
      const int w = f < 25 ? 320 : 250, h = f < 25 ? 180 : 150;
      auto whole = RenderTarget::offscreen(w, h, 1);
      whole->set_logical_size({320, 180});
      draw_frame(tree, *whole);
      whole->end_frame();
      SDL_Surface* pixels = SDL_GetWindowSurface(window);
      ASSERT_NE(pixels, nullptr) << SDL_GetError();
      ASSERT_EQ(pixels->w, w);
      std::vector<std::uint8_t> in_window(static_cast<size_t>(w) * h * 4);
      ASSERT_EQ(SDL_ConvertPixels(w, h, pixels->format->format, pixels->pixels, pixels->pitch, SDL_PIXELFORMAT_RGBA32,
                                  in_window.data(), w * 4),
                0);
      for (size_t i = 3; i < in_window.size(); i += 4) in_window[i] = 255;
      ASSERT_TRUE(in_window == whole->read_pixels()->data()) << "frame " << f;
    }
    EXPECT_LT(drawer.drawn_share(), 0.6) << "drawn and shown in part";
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Back from a battle to a menu where nothing moves: the frames after the first
// are skipped, yet the battle's uploaded images must still go, and the menu's stay.
TEST(ChangedFrameDrawer, ABattlesUploadsGoWhileAStillScreenShows) {
  SceneTree tree;
  HeadlessDriver driver(tree);
  auto menu_image = Texture::create(8, 8, Color(1, 1, 1));
  auto battle_image = Texture::create(32, 32, Color(1, 0, 0));
  bool battle = true;
  // Textured shapes reach the renderer's uploads on a software target too.
  auto shape = [](Canvas& c, const Texture& image, Vec2 at) {
    const Vec2 quad[] = {at, at + Vec2(16, 0), at + Vec2(16, 16), at + Vec2(0, 16)};
    const Vec2 uvs[] = {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)};
    const Color colors[] = {Color::white()};
    c.draw_polygon(quad, colors, &image, uvs);
  };
  tree.root()->make_child<DrawFn>([&](Canvas& c) {
    shape(c, *menu_image, Vec2(4, 4));
    if (battle) shape(c, *battle_image, Vec2(30, 30));
  });
  auto target = RenderTarget::offscreen(64, 64, 1);
  ChangedFrameDrawer drawer;
  drawer.set_partial(false);
  auto frame = [&] {
    driver.frame();
    return drawer.draw(tree, *target);
  };
  const size_t menu_bytes = 8 * 8 * 4, battle_bytes = 32 * 32 * 4;
  ASSERT_TRUE(frame());
  ASSERT_EQ(target->uploaded_bytes(), menu_bytes + battle_bytes);
  battle = false;
  ASSERT_TRUE(frame());
  for (int i = 0; i < 10 * 60; ++i) ASSERT_FALSE(frame()) << "the menu stands still, frame " << i;
  EXPECT_EQ(target->uploaded_bytes(), menu_bytes) << "what the window shows stays uploaded, the battle's goes";
}
