#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/animated_sprite2d.hpp"
#include "engine/render/label2d.hpp"
#include "engine/render/particle_burst2d.hpp"
#include "engine/render/sprite2d.hpp"
#include "engine/render/view.hpp"
#include "support/render_fixture.hpp"

using namespace engine;

namespace {

// 20x20: opaque left half in `c`, transparent right half.
std::shared_ptr<Texture> half_texture(Color c) {
  auto t = Texture::create(20, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 10; ++x) t->set_pixel(x, y, c);
  return t;
}

void expect_rgb(Color got, Color want, float tol, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, tol) << what;
  EXPECT_NEAR(got.g, want.g, tol) << what;
  EXPECT_NEAR(got.b, want.b, tol) << what;
}

}  // namespace

// The hit-flash material paints silhouettes over the opaque pixels only.
TEST(SpriteMaterial, FlashAndPurpleTintOpaquePixelsOnly) {
  const Color base(0.8f, 0.2f, 0.2f);
  const Color bg(0.0f, 0.0f, 0.0f);
  struct Case {
    const char* name;
    float flash, purple;
    Color tint;
    Color expect;
  };
  const std::vector<Case> cases = {
      {"plain", 0, 0, Color::white(), base},
      {"full flash is white", 1, 0, Color::white(), Color(1, 1, 1)},
      {"half flash is halfway to white", 0.5f, 0, Color::white(), Color(0.9f, 0.6f, 0.6f)},
      {"purple tint", 0, 1, Color::white(), base.lerp(Color(0.72f, 0.28f, 1.0f), 0.6f)},
      {"flash over purple", 1, 1, Color::white(), Color(1, 1, 1)},
      {"tint above one brightens", 0, 0, Color(1.25f, 2.0f, 2.0f), Color(1.0f, 0.4f, 0.4f)},
      {"tint below one darkens", 0, 0, Color(0.5f, 0.5f, 0.5f), Color(0.4f, 0.1f, 0.1f)},
  };
  auto tex = half_texture(base);
  for (const Case& c : cases) {
    RenderHarness h(40, 40);
    set_clear_color(bg);
    auto* s = h.root()->make_child<Sprite2D>();
    s->set_texture(tex);
    s->set_position(Vec2{20, 20});
    s->set_flash_intensity(c.flash);
    s->set_purple_intensity(c.purple);
    s->set_modulate(c.tint);
    h.draw();
    expect_rgb(h.px(14, 20), c.expect, 0.02f, c.name);  // opaque half
    expect_rgb(h.px(25, 20), bg, 0.01f, c.name);        // transparent half stays untouched
  }
}

TEST(SpriteMaterial, IntensitiesClampAndTweenThroughSetters) {
  SceneTree tree;
  HeadlessDriver driver(tree);
  auto* s = tree.root()->make_child<Sprite2D>();
  s->set_purple_intensity(1.7);
  EXPECT_EQ(s->get_purple_intensity(), 1.0);
  s->set_purple_intensity(-1);
  EXPECT_EQ(s->get_purple_intensity(), 0.0);
  auto* t = s->create_tween();
  t->tween_float([s](double v) { s->set_flash_intensity(v); }, 1.0, 0.0, 0.15);
  driver.frame(1);
  EXPECT_LT(s->get_flash_intensity(), 1.0);
  EXPECT_GT(s->get_flash_intensity(), 0.0);
  driver.frame(20);
  EXPECT_EQ(s->get_flash_intensity(), 0.0);
}

// The reveal cut draws the image down to a fraction of its texture's height
// (measured in the texture, so a flipped image keeps its top rows, now at the
// bottom); the flash silhouette is cut with it.
TEST(SpriteMaterial, RevealCutsTheImageBelowAFractionOfItsHeight) {
  struct Case {
    const char* name;
    float reveal;
    bool flip_v;
    float flash;
    std::vector<int> shown_rows, hidden_rows;  // screen rows at x = 20
  };
  const Color base(0.1f, 0.6f, 0.9f);
  const std::vector<Case> cases = {
      {"whole", 1.0f, false, 0.0f, {11, 20, 28}, {}},
      {"top half", 0.5f, false, 0.0f, {11, 18}, {22, 28}},
      {"head only", 0.16f, false, 0.0f, {11}, {15, 20, 28}},
      {"nothing", 0.0f, false, 0.0f, {}, {11, 20, 28}},
      {"upside down keeps the texture's top rows", 0.5f, true, 0.0f, {22, 28}, {11, 18}},
      {"flash is cut too", 0.5f, false, 1.0f, {11, 18}, {22, 28}},
  };
  auto tex = Texture::create(20, 20, base);
  for (const Case& c : cases) {
    RenderHarness h(40, 40);
    set_clear_color(Color::black());
    auto* s = h.root()->make_child<Sprite2D>();
    s->set_texture(tex);
    s->set_position(Vec2{20, 20});  // covers 10..30
    s->set_flip_v(c.flip_v);
    Material m;
    m.reveal = c.reveal;
    m.flash = c.flash;
    s->set_material(m);
    EXPECT_FLOAT_EQ(static_cast<float>(s->get_reveal()), c.reveal);
    h.draw();
    const Color shown = c.flash > 0.0f ? Color::white() : base;
    for (int y : c.shown_rows) expect_rgb(h.px(20, y), shown, 0.02f, std::string(c.name) + " row " + std::to_string(y));
    for (int y : c.hidden_rows)
      expect_rgb(h.px(20, y), Color::black(), 0.01f, std::string(c.name) + " row " + std::to_string(y));
  }
}

TEST(Sprite, FlipCentreAndOffset) {
  RenderHarness h(40, 40);
  set_clear_color(Color::black());
  auto* s = h.root()->make_child<Sprite2D>();
  s->set_texture(half_texture(Color(0, 1, 0)));
  s->set_position(Vec2{20, 20});
  s->set_flip_h(true);  // the opaque half moves to the right
  h.draw();
  expect_rgb(h.px(25, 20), Color(0, 1, 0), 0.02f, "flipped");
  expect_rgb(h.px(14, 20), Color::black(), 0.01f, "flipped");
  s->set_flip_h(false);
  s->set_centered(false);
  s->set_offset(Vec2{-20, -20});  // top-left at (0, 0)
  h.draw();
  expect_rgb(h.px(5, 5), Color(0, 1, 0), 0.02f, "offset");
  EXPECT_EQ(s->get_rect(), Rect2(-20, -20, 20, 20));
}

namespace {

struct AnimFixture : ::testing::Test {
  SceneTree tree;
  HeadlessDriver driver{tree};
  AnimatedSprite2D* sprite = nullptr;
  int finished = 0, looped = 0;
  std::vector<std::shared_ptr<Texture>> tex;
  void SetUp() override {
    auto frames = std::make_shared<SpriteFrames>();
    for (int i = 0; i < 4; ++i) tex.push_back(Texture::create(2, 2));
    for (int i = 0; i < 4; ++i) frames->add_frame("idle", tex[static_cast<size_t>(i)]);
    frames->set_animation_speed("idle", 10);
    for (int i = 0; i < 3; ++i) frames->add_frame("attack", tex[static_cast<size_t>(i)]);
    frames->set_animation_speed("attack", 6);  // 0.5 s in all
    frames->set_animation_loop("attack", false);
    sprite = tree.root()->make_child<AnimatedSprite2D>();
    sprite->set_sprite_frames(frames);
    sprite->animation_finished.connect([this] { ++finished; });
    sprite->animation_looped.connect([this] { ++looped; });
  }
};

}  // namespace

TEST_F(AnimFixture, PlayingTheCurrentAnimationDoesNotRestartIt) {
  sprite->play("idle");
  driver.frame(13);  // 13/60 s at 10 fps: frame 2
  EXPECT_EQ(sprite->get_frame(), 2);
  sprite->play("idle");
  EXPECT_EQ(sprite->get_frame(), 2);
  EXPECT_TRUE(sprite->is_playing());
  driver.frame(12);  // past frame 3: wraps around
  EXPECT_EQ(looped, 1);
  EXPECT_EQ(finished, 0);
  sprite->play("attack");
  EXPECT_EQ(sprite->get_frame(), 0);
  EXPECT_EQ(sprite->get_animation(), StringName("attack"));
}

TEST_F(AnimFixture, OneShotReportsItsEndOnceAndHoldsTheLastFrame) {
  sprite->play("attack");
  driver.frame(29);  // 29/60 s: not yet at 0.5 s
  EXPECT_EQ(finished, 0);
  driver.frame(2);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(sprite->is_playing());
  EXPECT_EQ(sprite->get_frame(), 2);
  EXPECT_EQ(sprite->get_current_texture(), tex[2]);
  driver.frame(30);
  EXPECT_EQ(finished, 1);
  sprite->play("attack");  // a finished one-shot starts over
  EXPECT_EQ(sprite->get_frame(), 0);
  EXPECT_TRUE(sprite->is_playing());
}

TEST_F(AnimFixture, SpeedScaleAndTimeScaleStretchPlayback) {
  sprite->set_speed_scale(2.0);
  sprite->play("attack");
  driver.frame(16);  // 0.2667 s at double speed: done after 0.25 s
  EXPECT_EQ(finished, 1);
  sprite->set_speed_scale(1.0);
  tree.time_scale().hold(StringName("speed"), 0, 0.5);
  sprite->play("attack");
  driver.frame(40);  // 0.667 s real, 0.333 s game
  EXPECT_EQ(finished, 1);
  driver.frame(21);
  EXPECT_EQ(finished, 2);
}

TEST_F(AnimFixture, UnknownAnimationIsRefusedWithAWarning) {
  sprite->play("idle");
  LogCapture log;
  sprite->play("fly");
  EXPECT_TRUE(log.contains("fly"));
  EXPECT_EQ(sprite->get_animation(), StringName("idle"));
  EXPECT_TRUE(sprite->is_playing());
}

// Whatever changed between two frames (the frames swapped for ones made alike
// but faster, which may take the very memory of the old ones; another
// animation played; animations added, which moves where they are kept; a speed
// changed in place), the next frames are timed by what is there now.
TEST_F(AnimFixture, PlaybackFollowsWhatChangedBetweenFrames) {
  enum class Change { NewFramesFaster, OtherAnimation, AnimationsAdded, SpeedInPlace };
  struct Case {
    Change change;
    int frame_after;  // after 0.1 s more
  } cases[] = {
      {Change::NewFramesFaster, 2},  // 2.5 frames at 25 fps from frame 0
      {Change::OtherAnimation, 2},   // attack: the same from its start
      {Change::AnimationsAdded, 1},  // idle at 10 fps: a third of a frame, then one more
      {Change::SpeedInPlace, 2},     // idle at 20 fps: a third of a frame, then two more
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.change));
    sprite->set_sprite_frames(nullptr);
    auto frames = std::make_shared<SpriteFrames>();
    for (int i = 0; i < 4; ++i) frames->add_frame("idle", tex[static_cast<size_t>(i)]);
    frames->set_animation_speed("idle", 10);
    for (int i = 0; i < 3; ++i) frames->add_frame("attack", tex[static_cast<size_t>(i)]);
    frames->set_animation_speed("attack", 25);
    sprite->set_sprite_frames(frames);
    sprite->play("idle");
    driver.frame(2);  // a third of a frame
    ASSERT_EQ(sprite->get_frame(), 0);
    switch (c.change) {
      case Change::NewFramesFaster: {
        auto faster = std::make_shared<SpriteFrames>();
        for (int i = 0; i < 4; ++i) faster->add_frame("idle", tex[static_cast<size_t>(i)]);
        faster->set_animation_speed("idle", 25);
        for (int i = 0; i < 3; ++i) faster->add_frame("attack", tex[static_cast<size_t>(i)]);
        frames.reset();
        sprite->set_sprite_frames(std::move(faster));
        sprite->play("idle");
        break;
      }
      case Change::OtherAnimation: sprite->play("attack"); break;
      case Change::AnimationsAdded:
        for (int i = 0; i < 16; ++i) frames->add_animation(StringName(strfmt("more%d", i)));
        break;
      case Change::SpeedInPlace: frames->set_animation_speed("idle", 20); break;
    }
    driver.frame(6);
    EXPECT_EQ(sprite->get_frame(), c.frame_after);
  }
}

// A listener that adds animations while several frames pass in one advance
// (moving where the animations are kept) leaves the rest of that advance
// timed by the frames' own lengths.
TEST(AnimatedSprite, FramesAddedByAListenerMidAdvanceKeepTheTiming) {
  SceneTree tree;
  auto frames = std::make_shared<SpriteFrames>();
  auto tex = Texture::create(2, 2);
  for (int i = 0; i < 4; ++i) frames->add_frame("walk", tex, 0.5);
  frames->set_animation_speed("walk", 8);
  auto* sprite = tree.root()->make_child<AnimatedSprite2D>();
  sprite->set_sprite_frames(frames);
  int added = 0;
  sprite->frame_changed.connect([&] { frames->add_animation(StringName(strfmt("extra%d", added++))); });
  sprite->play("walk");
  sprite->_process(0.1875);  // 1.5 frame units: three frames of half a unit
  EXPECT_EQ(added, 3);
  EXPECT_EQ(sprite->get_frame(), 3);
  sprite->_process(0.03125);  // a quarter unit: half of the last frame
  EXPECT_EQ(sprite->get_frame(), 3);
  EXPECT_DOUBLE_EQ(sprite->get_frame_progress(), 0.5);
}

TEST(ParticleBurst, EmitsEverythingThenFreesItself) {
  SceneTree tree;
  HeadlessDriver driver(tree);
  ParticleBurstParams p;
  p.amount = 12;
  p.lifetime = 0.5;
  p.explosiveness = 0.0;  // spread over the lifetime: the last is born at 11/12 × 0.5 s
  p.gravity = Vec2{0, 980};
  p.color_ramp = {Color(1, 1, 1, 1), Color(1, 1, 1, 0)};
  auto* burst = tree.root()->make_child<ParticleBurst2D>(p, 42u);
  Weak<ParticleBurst2D> handle(burst);
  int finished = 0;
  burst->finished.connect([&] { ++finished; });
  driver.frame(1);
  EXPECT_GE(burst->alive_count(), 1);
  EXPECT_LT(burst->alive_count(), 12);
  driver.frame(20);  // 0.35 s
  EXPECT_GT(burst->alive_count(), 3);
  driver.frame(40);  // 1.0 s: the last died at about 0.96 s
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(handle);
}

TEST(ParticleBurst, ExplosiveBurstIsDrawnWhereItsParticlesFly) {
  RenderHarness h(100, 100);
  set_clear_color(Color::black());
  ParticleBurstParams p;
  p.amount = 30;
  p.lifetime = 1.0;
  p.direction = Vec2{1, 0};
  p.spread_degrees = 5;
  p.speed_min = p.speed_max = 600;
  p.size = 3;
  p.color = Color(1, 0.5f, 0);
  auto* burst = h.root()->make_child<ParticleBurst2D>(p, 7u);
  burst->set_position(Vec2{10, 50});
  h.driver.frame(6);  // 0.1 s at 600 px/s: 60 px to the right
  h.draw("particles");
  EXPECT_EQ(burst->alive_count(), 30);
  EXPECT_GT(h.px(70, 50).r, 0.5f);
  EXPECT_LT(h.px(10, 50).r, 0.1f);
}

TEST(Label2D, ScalesAboutItsPivotAndGrowsToItsText) {
  SceneTree tree;
  auto* label = tree.root()->make_child<Label2D>();
  label->set_text("-13");
  TextStyle s;
  s.font_size = 52;
  s.outline_size = 3;
  s.h_align = HAlign::Center;
  label->set_style(s);
  label->set_size(Vec2{120, 30});
  EXPECT_EQ(label->get_size().x, 120.0f);            // "-13" is narrower than the box
  EXPECT_GT(label->get_size().y, 30.0f);             // but taller: the box grows
  label->set_position(Vec2{100, 100});
  label->set_pivot_offset(Vec2{40, 15});
  label->set_scale(Vec2{1.3f, 1.3f});
  Transform2D t = label->get_global_transform();
  Vec2 pivot = t.xform(Vec2{40, 15});
  EXPECT_NEAR(pivot.x, 140.0f, 1e-4);  // the pivot stays put while scaling
  EXPECT_NEAR(pivot.y, 115.0f, 1e-4);
  Vec2 corner = t.xform(Vec2{0, 0});
  EXPECT_NEAR(corner.x, 140.0f - 40.0f * 1.3f, 1e-4);
}
