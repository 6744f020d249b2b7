// The HP bar: the gauge emptying from the top, the hit point number, the
// player or team label and colours by mode, the offset above the picture,
// following the body, and how it looks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>

#include "support/battle_fixture.hpp"
#include "support/render_fixture.hpp"
#include "engine/render/draw_tree.hpp"
#include "engine/render/render_target.hpp"
#include "engine/render/view.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/hud/hp_bar.hpp"

using namespace game;
using engine::Color;
using engine::Rect2;
using engine::Vec2;

namespace {

// Gauge rectangles come from float arithmetic, for example 84 * 0.51, so they are compared with a
// small slack instead of exactly.
constexpr float kEps = 1e-4f;

// Checks the four components one by one and without stopping, so a failure shows every side that
// is off; `what` names the piece in the message.
void expect_rect(const Rect2& got, const Rect2& want, const char* what) {
  EXPECT_NEAR(got.position.x, want.position.x, kEps) << what;
  EXPECT_NEAR(got.position.y, want.position.y, kEps) << what;
  EXPECT_NEAR(got.size.x, want.size.x, kEps) << what;
  EXPECT_NEAR(got.size.y, want.size.y, kEps) << what;
}

// The default tolerance suits colours taken straight from the gauge pieces or a text style. Checks
// on pixels read back from a render pass a wider one, since those values have been rounded.
void expect_color(Color got, Color want, const char* what, float tolerance = 1e-3f) {
  EXPECT_NEAR(got.r, want.r, tolerance) << what;
  EXPECT_NEAR(got.g, want.g, tolerance) << what;
  EXPECT_NEAR(got.b, want.b, tolerance) << what;
  EXPECT_NEAR(got.a, want.a, tolerance) << what;
}

// `top` painted over `below` (straight alpha), as the renderer blends.
Color over(Color top, Color below) {
  // The alpha of `below` is never read, so `below` has to be opaque. For stacked layers, call it
  // from the bottom layer upwards.
  float a = top.a;
  return Color(top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a), top.b * a + below.b * (1 - a));
}

class HpBarTest : public ::testing::Test {
 protected:
  // The battle setup hangs under the tree's root before a test spawns any fighter, and the tests
  // switch it between duel and team mode. The pointer is only borrowed from the tree in `f`, and
  // googletest builds a new fixture for each test, so a mode never carries over.
  HpBarTest() { setup = f.tree.root()->make_child<BattleSetup>(); }

  static HpBar* bar_of(ActorBody* a) { return a->hp_bar_anchor->find_child_of_type<HpBar>(); }
  // Mind the order: this helper takes the player first and then the team, while the battle
  // fixture's own spawn takes the team before the player.
  ActorBody* spawn(int player, int team, double max_hp = 100.0, Vec2 at = {640, 360}) {
    return f.spawn(game::testing::make_definition("dummy", {}, max_hp), at, team, player);
  }

  game::testing::BattleFixture f;
  BattleSetup* setup = nullptr;
};

}  // namespace

// The cross is 84 high and runs from -42 to 42, so the fill is 84 * current / max high and its top
// lies at 42 minus that. With 51 of 100 the height is 42.84 and the top -0.84. The horizontal arm
// covers only -13 to 13, so its fill starts at the lower of the fill's top and -13: here it is 13
// + 0.84 = 13.84 high.
TEST_F(HpBarTest, TheCrossEmptiesFromTheTopLikeAVessel) {
  // The rows sit on the edges. 51 and 50 of 100 lie on either side of the colour change, with
  // exactly half counting as low. 55 of 84 puts the level at -13, where the horizontal arm is just
  // full, and 29 of 84 puts it at 13, where it is just empty. 0.2 points still read "1", so a
  // living fighter never shows 0.
  struct Case {
    double max, current;
    const char* number;
    bool filled;
    Color fill;
    Rect2 vertical, horizontal;  // fill rectangles; an empty horizontal arm has no area
  } cases[] = {
      {100, 100, "100", true, HpBar::COLOR_FILL, {-13, -42, 26, 84}, {-42, -13, 84, 26}},
      {100, 51, "51", true, HpBar::COLOR_FILL, {-13, -0.84f, 26, 42.84f}, {-42, -0.84f, 84, 13.84f}},
      {100, 50, "50", true, HpBar::COLOR_LOW, {-13, 0, 26, 42}, {-42, 0, 84, 13}},
      {84, 55, "55", true, HpBar::COLOR_FILL, {-13, -13, 26, 55}, {-42, -13, 84, 26}},
      {84, 29, "29", true, HpBar::COLOR_LOW, {-13, 13, 26, 29}, {}},
      {100, 0.2, "1", true, HpBar::COLOR_LOW, {-13, 41.832f, 26, 0.168f}, {}},
      {100, 0, "0", false, {}, {}, {}},
  };
  for (const Case& c : cases) {
    std::string what = std::to_string(c.current) + " of " + std::to_string(c.max);
    SCOPED_TRACE(what);
    ActorBody* a = spawn(0, 0, c.max);
    HpBar* bar = bar_of(a);
    ASSERT_NE(bar, nullptr);
    // No frame runs between this and the checks below, so the number and the gauge pieces must be
    // up to date as soon as the hit points change.
    game::testing::BattleFixture::health(a)->set_current_hp(c.current);
    EXPECT_EQ(bar->get_hp_label()->get_text(), c.number);
    expect_rect(bar->get_hp_label()->get_rect(), {-42, -13, 84, 26}, "the number's box over the horizontal arm");
    expect_rect(bar->get_player_label()->get_rect(), {-130, -76, 260, 28}, "the label's box 34 above the cross");
    auto pieces = bar->gauge_pieces();
    // This has to stop the test on failure, because the pieces are indexed right after it. At zero
    // hit points there is no fill piece at all, rather than an empty one.
    ASSERT_EQ(pieces.size(), c.filled ? 3u : 2u) << "outline, background, then the fill";
    // The outline is the cross grown by 1.5 on each side: -13 - 1.5 = -14.5, and 26 + 3 = 29 wide.
    expect_rect(pieces[0].vertical, {-14.5f, -43.5f, 29, 87}, "outline, vertical arm");
    expect_rect(pieces[0].horizontal, {-43.5f, -14.5f, 87, 29}, "outline, horizontal arm");
    expect_color(pieces[0].color, HpBar::COLOR_OUTLINE, "outline");
    expect_rect(pieces[1].vertical, {-13, -42, 26, 84}, "background");
    expect_color(pieces[1].color, HpBar::COLOR_BG, "background");
    if (!c.filled) continue;
    expect_color(pieces[2].color, c.fill, "fill colour");
    expect_rect(pieces[2].vertical, c.vertical, "fill, vertical arm");
    // For an empty arm only the missing area is checked, as its position does not matter.
    if (c.horizontal.has_area()) {
      expect_rect(pieces[2].horizontal, c.horizontal, "fill, horizontal arm");
    } else {
      EXPECT_FALSE(pieces[2].horizontal.has_area()) << "the horizontal arm is empty";
    }
  }
}

// The label is the player index plus one, so -1 gives "P0" and 12 gives "P13", while the colour
// index is kept within 0 to 9. An override replaces only the text and leaves the colour as it was.
// The second team is given colour 4, which shows that the colour comes from its configuration and
// not from its place in the list.
TEST_F(HpBarTest, LabelsAndOutlineFollowTheModeAndTheFighter) {
  struct Case {
    const char* what;
    bool teams;
    int player, team;
    std::string override_label;
    const char* label;
    Color color;  // the label's; also the outline's in team modes
  } cases[] = {
      {"duel, first player", false, 0, 0, "", "P1", {0.4f, 0.75f, 1.0f}},
      {"duel, second player", false, 1, 1, "", "P2", {1.0f, 0.4f, 0.4f}},
      {"player index -1 takes colour 0", false, -1, 0, "", "P0", HpBar::player_color(0)},
      {"player index 12 takes colour 9", false, 12, 1, "", "P13", {0.72f, 0.72f, 0.78f}},
      {"an override in a duel", false, 0, 0, "Boss", "Boss", {0.4f, 0.75f, 1.0f}},
      {"team battle: the team's name and colour", true, 2, 1, "", "阿尔法", BattleSetup::team_color_at(4)},
      {"team battle, first team by its default name", true, 0, 0, "", "红队", BattleSetup::team_color_at(0)},
      {"an override in a team battle", true, 3, 1, "分身", "分身", BattleSetup::team_color_at(4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All rows share one setup, so each sets its mode before its fighter is initialized, and no
    // row depends on the mode the one before it left.
    if (c.teams) {
      setup->configure_multiplayer({TeamConfig{"", {"data/actors/brolo"}, 0}.to_value(),
                                    TeamConfig{"阿尔法", {"data/actors/brolo"}, 4}.to_value()});
    } else {
      setup->reset_duel();
    }
    // The body is built by hand here because the override must be in place before `initialize`,
    // and the spawn helper takes no label.
    auto body = make_actor_body_scene();
    body->battle_label_override = c.override_label;
    body->initialize(game::testing::make_definition("dummy"), c.player, c.team, f.registry, f.combat, f.battle);
    ActorBody* a = f.actor_root->add(std::move(body));
    HpBar* bar = bar_of(a);
    EXPECT_EQ(bar->get_player_label()->get_text(), c.label);
    expect_color(bar->get_player_label()->get_text_style().color, c.color, "label colour");
    auto pieces = bar->gauge_pieces();
    if (c.teams) {
      // In team mode a shadow comes first, so every index is one higher than in a duel. The
      // outline is 3.5 wide and the shadow reaches 2 further: 13 + 3.5 + 2 = 18.5.
      ASSERT_EQ(pieces.size(), 4u) << "shadow, outline, background, fill";
      expect_rect(pieces[0].vertical, {-18.5f, -47.5f, 37, 95}, "shadow, vertical arm");
      expect_rect(pieces[0].horizontal, {-47.5f, -18.5f, 95, 37}, "shadow, horizontal arm");
      expect_color(pieces[0].color, HpBar::COLOR_SHADOW, "shadow");
      expect_rect(pieces[1].vertical, {-16.5f, -45.5f, 33, 91}, "outline 3.5 wide");
      expect_color(pieces[1].color, c.color, "outline in the team colour");
    } else {
      ASSERT_EQ(pieces.size(), 3u);
      expect_color(pieces[0].color, HpBar::COLOR_OUTLINE, "dark outline");
    }
  }
}

// The offset is half the picture's height on screen, plus 42 for the upper half of the cross, plus
// a gap of 14. For 160 px at 0.5 that is 40 + 42 + 14 = 96. An animation scale replaces the visual
// scale instead of multiplying it: 160 * 1.25 / 2 = 100. Without pictures the body radius stands
// in for the half height: 32 + 42 + 14 = 88.
TEST_F(HpBarTest, ItFloatsAboveThePictureOrTheBodyCircle) {
  // Both pictured rows share this frame set, and their expected offsets rest on the height of this
  // very picture.
  auto frames = std::make_shared<FrameSet>();
  frames->animations[StringName("idle")] = FrameAnimation{{"assets/actors/brolo/idle_0"}, 6.0, true};
  frames->order = {StringName("idle")};
  struct Case {
    const char* what;
    bool with_frames;
    double animation_scale;  // 0: none given, the visual scale 0.5 holds
    double offset;
  } cases[] = {
      {"160 px picture at 0.5: 14 px between the cross and the picture", true, 0.0, -(40.0 + 42 + 14)},
      {"the default animation's own scale counts", true, 1.25, -(100.0 + 42 + 14)},
      {"no frame set: the body radius 32", false, 0.0, -88.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto def = game::testing::make_definition("pictured");
    def->visual_scale = 0.5;
    if (c.with_frames) def->sprite_frames = frames;
    if (c.animation_scale > 0) def->animation_scales.set("idle", c.animation_scale);
    ActorBody* a = f.spawn(def, {500, 400}, 0, 0);
    HpBar* bar = bar_of(a);
    EXPECT_DOUBLE_EQ(bar->get_vertical_offset(), c.offset);
    // The offset is already right after spawning, but the position is checked only once a frame
    // has run.
    f.driver.frame();
    EXPECT_NEAR(bar->get_global_position().x, a->get_global_position().x, 1e-3);
    EXPECT_NEAR(bar->get_global_position().y, a->get_global_position().y + c.offset, 1e-3);
  }
  // A bar that was never given a body keeps its starting values and can still be asked for them.
  HpBar loose;
  EXPECT_DOUBLE_EQ(loose.get_vertical_offset(), -90.0) << "until bound";
  EXPECT_EQ(loose.get_player_label()->get_text(), "P1");
}

TEST_F(HpBarTest, ItFollowsThePhysicsBodyUprightAboveEveryFighter) {
  ActorBody* a = spawn(0, 0, 100.0, {400, 300});
  HpBar* bar = bar_of(a);
  EXPECT_EQ(bar->get_effective_z_index(), HpBar::Z_INDEX) << "absolute, whatever its parents say";
  // All three changes are made before a single frame, and only the move may show in the bar's
  // place: it must end up above (420, 310) and unturned.
  a->set_presentation_offset({30, -20});
  a->set_rotation(0.7);
  a->move_now({420, 310});
  f.driver.frame();
  Vec2 want = a->get_global_position() + Vec2(0, static_cast<float>(bar->get_vertical_offset()));
  EXPECT_NEAR(bar->get_global_position().x, want.x, 1e-3) << "the presentation offset does not move it";
  EXPECT_NEAR(bar->get_global_position().y, want.y, 1e-3);
  EXPECT_NEAR(bar->get_global_rotation(), 0.0, 1e-6);
  a->hp_bar_anchor->hide();
  EXPECT_FALSE(bar->is_visible_in_tree()) << "hiding the anchor hides the bar";
}

TEST_F(HpBarTest, BarsLookRightOnScreen) {
  engine::set_view_size({480, 220});
  ActorBody* full = spawn(0, 0, 100.0, {90, 190});
  ActorBody* half = spawn(1, 1, 100.0, {240, 190});
  ActorBody* low = spawn(1, 1, 100.0, {390, 190});
  game::testing::BattleFixture::health(half)->set_current_hp(51);
  game::testing::BattleFixture::health(low)->set_current_hp(10);
  for (ActorBody* a : {full, half, low}) a->set_freeze(true);
  f.driver.frame();
  const Color clear(0.35f, 0.45f, 0.4f);
  auto target = engine::RenderTarget::offscreen(480, 220);
  {
    ClearColorScope keep_clear_color;
    engine::set_clear_color(clear);
    engine::draw_frame(f.tree, *target);
  }
  auto px = target->read_pixels();
  // The picture is written only when the variable is set, and before the colour checks, so it is
  // there to look at even when they fail.
  if (const char* dir = std::getenv("ARENA_TEST_PNG_DIR")) {
    std::filesystem::create_directories(dir);
    target->save_png((std::filesystem::path(dir) / "hp_bars.png").string());
  }
  // Offsets are measured from the centre of the cross, and the cast drops the fraction. The view
  // and the target have the same size, so one unit is one pixel.
  auto at = [&](ActorBody* a, float dx, float dy) {
    Vec2 p = bar_of(a)->get_global_position() + Vec2(dx, dy);
    return px->get_pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  const float quantised = 0.01f;
  // The outline piece covers the whole cross, not just its rim, so an empty spot shows the
  // background blended over the outline over the clear colour.
  const Color empty = over(HpBar::COLOR_BG, over(HpBar::COLOR_OUTLINE, clear));
  expect_color(at(full, 0, -35), HpBar::COLOR_FILL, "full: white at the top of the vertical arm", quantised);
  expect_color(at(full, -38, 8), HpBar::COLOR_FILL, "full: white at the end of an arm", quantised);
  // At 51 the level lies at -0.84, so -35 and -5 are above it and 8 is below. At 10 the fill is
  // 8.4 high and starts at 33.6, so 39 hits the red band and the arms stay empty.
  expect_color(at(half, 0, -35), empty, "51: the top is empty", quantised);
  expect_color(at(half, -38, -5), empty, "51: the arm is empty above the level", quantised);
  expect_color(at(half, -38, 8), HpBar::COLOR_FILL, "51: still white below the level", quantised);
  expect_color(at(low, 0, 39), HpBar::COLOR_LOW, "10: a red band at the bottom", quantised);
  expect_color(at(low, -38, 8), empty, "10: the arms are empty", quantised);
  // The arm ends at -42 and the outline at -43.5, so the pixel from -43 to -42 lies wholly in the
  // outline.
  expect_color(at(full, -43, 0), over(HpBar::COLOR_OUTLINE, clear), "the outline just outside the arm", quantised);
}

TEST_F(HpBarTest, ALongLabelIsCutToItsBoxInsteadOfSpreadingOverTheArena) {
  engine::set_view_size({900, 200});
  ActorBody* a = spawn(0, 0, 100.0, {450, 170});
  a->set_freeze(true);
  a->battle_label_override = "Thunder Dragons of the Northern Mountains Super Club-Thunder Dragons of the Northern Mountains";
  game::testing::BattleFixture::health(a)->set_current_hp(99);  // the label is read again with the hit points
  f.driver.frame();
  const Color clear(0.35f, 0.45f, 0.4f);
  auto target = engine::RenderTarget::offscreen(900, 200);
  {
    ClearColorScope keep_clear_color;
    engine::set_clear_color(clear);
    engine::draw_frame(f.tree, *target);
  }
  auto px = target->read_pixels();
  Rect2 box = bar_of(a)->get_player_label()->get_global_rect();
  // Only the rows of the label's box are scanned, but over the full width, so text running out
  // sideways is caught. The box ends 48 above the centre and the outline starts at 43.5, so the
  // gauge itself is never counted.
  int inked_inside = 0, inked_outside = 0;
  for (int y = static_cast<int>(box.position.y); y < static_cast<int>(box.end().y); ++y)
    for (int x = 0; x < 900; ++x) {
      Color c = px->get_pixel(x, y);
      bool inked = std::abs(c.r - clear.r) + std::abs(c.g - clear.g) + std::abs(c.b - clear.b) > 0.05f;
      if (!inked) continue;
      // Two pixels of slack on each side allow for soft glyph edges.
      bool inside = x >= box.position.x - 2 && x <= box.end().x + 2;
      (inside ? inked_inside : inked_outside) += 1;
    }
  // Without this check a label that is not drawn at all would pass the one below.
  EXPECT_GT(inked_inside, 200) << "the label is drawn";
  EXPECT_EQ(inked_outside, 0) << "and nothing of it outside its 260 px box";
}

// Each frame the bar stands exactly where the parents' transform and the
// body's position put it, to the bit, whichever of them changed (or none, or
// the bar itself was moved meanwhile): a bar that keeps its last place while
// nothing moved must still notice every one of these.
TEST_F(HpBarTest, ItStandsWhereItsParentsAndTheBodyPutItToTheBit) {
  ActorBody* a = spawn(0, 0, 100.0, {400, 300});
  a->set_freeze(true);
  HpBar* bar = bar_of(a);
  auto* holder = dynamic_cast<engine::Node2D*>(a->get_parent());
  ASSERT_NE(holder, nullptr);
  // The changes add up: each row starts from the state the rows before it left, so the last ones
  // run with a turned body and a turned, scaled anchor. The order is therefore part of the test.
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"nothing", [] {}},
      {"the body moved", [&] { a->move_now({431.25f, 287.5f}); }},
      {"the body turned", [&] { a->set_rotation(0.45); }},
      {"the body's presentation moved", [&] { a->set_presentation_offset({12.5f, -7.25f}); }},
      {"the anchor moved", [&] { a->hp_bar_anchor->set_position({3.0f, -5.5f}); }},
      {"the anchor turned and scaled",
       [&] {
         a->hp_bar_anchor->set_rotation(-0.3);
         a->hp_bar_anchor->set_scale({1.5f, 0.75f});
       }},
      {"the bar was moved by hand", [&] { bar->set_position_and_rotation({-40.0f, 9.0f}, 1.0); }},
      {"the body's holder moved", [&] { holder->set_position(holder->get_position() + Vec2(17.0f, -3.0f)); }},
      {"nothing again", [] {}},
  };
  // Places the bar once, so that the first "nothing" row already tests a bar with a place to keep.
  f.driver.frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    f.driver.frame();
    // The bar's own arithmetic, written out: upright above the body's position.
    const engine::Transform2D parent = bar->get_parent()->canvas_item()->get_global_transform();
    // The wanted place is worked out in global space and then taken into the parent's space. The
    // steps and the cast to float must match the bar's own, since another order of rounding could
    // change the last bit.
    const Vec2 want = parent.affine_inverse().xform(a->get_global_position() +
                                                    Vec2(0.0f, static_cast<float>(bar->get_vertical_offset())));
    // Cancels the parents' rotation so that the bar stays upright. With an unturned parent this
    // gives -0.0, which the comparison of bits tells apart from 0.0.
    const double want_rotation = -parent.get_rotation();
    const Vec2 got = bar->get_position();
    const double got_rotation = bar->get_rotation();
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << got.x << "," << got.y << " for " << want.x << "," << want.y;
    EXPECT_EQ(std::memcmp(&got_rotation, &want_rotation, sizeof got_rotation), 0) << got_rotation;
  }
}
