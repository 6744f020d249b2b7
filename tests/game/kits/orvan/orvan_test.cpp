/*
 * Checks the strategist's kit in battle and its two drawers on their own. The ability tests use
 * OrvanFixture: place() sets the two fighters a given distance apart, hold() restores that
 * distance before a frame, and the distance decides whether the kit strikes, fires its lasers or
 * rests. Heat, heart rate and cooldowns are then measured by counting frames of a sixtieth of a
 * second. The drawing tests need no battle: they step a drawer by hand and count the primitives it
 * sends to a RecordingCanvas. The last group covers teardown, wheel rounds and death.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_player.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/label2d.hpp"
#include "engine/ui/range.hpp"
#include "engine/ui/widgets.hpp"
#include "game/kits/orvan/orvan_ability.hpp"
#include "game/kits/orvan/orvan_laser_draw.hpp"
#include "support/kit_test_support.hpp"
#include "support/wheel_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {

constexpr double STEP = 1.0 / 60.0;

// Counts what a drawer asks of the canvas.
class RecordingCanvas : public engine::Canvas {
 public:
  // The counts add up over the canvas's whole life, so a test takes a new canvas for each picture
  // it wants to count.
  int lines = 0, polylines = 0, circles = 0, arcs = 0;
  std::vector<Vec2> circle_centres;
  std::vector<float> arc_mid_angles;
  // Covers the four counted primitives. Rectangles, polygons, textures and text are dropped
  // without a trace, so a total of 0 says nothing about them.
  int total() const { return lines + polylines + circles + arcs; }

  void draw_rect(engine::Rect2, engine::Color, bool, float) override {}
  void draw_line(Vec2, Vec2, engine::Color, float, bool) override { ++lines; }
  void draw_polyline(std::span<const Vec2>, engine::Color, float, bool, bool) override { ++polylines; }
  void draw_polygon(std::span<const Vec2>, std::span<const engine::Color>, const engine::Texture*,
                    std::span<const Vec2>) override {}
  void draw_circle(Vec2 c, float, engine::Color, bool, float, bool, int) override {
    ++circles;
    circle_centres.push_back(c);
  }
  void draw_arc(Vec2, float, float a0, float a1, int, engine::Color, float, bool) override {
    ++arcs;
    // The middle of an arc tells which way it faces, whatever its width: one from 2.0 to 4.0 faces
    // 3.0.
    arc_mid_angles.push_back((a0 + a1) * 0.5f);
  }
  void draw_texture_rect_region(const engine::Texture&, engine::Rect2, engine::Rect2, engine::Color, bool, bool,
                                const engine::Material&) override {}
  void draw_text(std::string_view, engine::Rect2, const engine::TextStyle&) override {}
  void draw_style_box(engine::Rect2, const engine::StyleBox&) override {}
  void push_clip_rect(engine::Rect2) override {}
  void pop_clip_rect() override {}
  // Transforms are ignored, so recorded points are in the coordinates the drawer passed in.
  void push_transform(const engine::Transform2D&) override {}
  void pop_transform() override {}
  engine::Transform2D get_transform() const override { return {}; }
  engine::Color get_modulate() const override { return engine::Color::white(); }
};

// The strategist as his data file has it, standing still, with only his kit and a hit log.
ActorDefinitionPtr orvan_definition() {
  return fighter_definition("orvan", {"scripts/abilities/orvan_ability", HIT_LOG});
}

OrvanAbility* kit_of(ActorBody* a) {
  return a->get_ability_controller()->get_ability_as<OrvanAbility>(OrvanAbility::NODE_NAME);
}

// A wide arena, so knockbacks never reach a wall in these tests.
struct OrvanFixture : BattleFixture {
  // With the strategist at (800, 600) this leaves 800 px to his left, 1600 to his right and 600
  // above and below.
  OrvanFixture() : BattleFixture({0, 0}, {2400, 1200}) {}
  ActorBody* orvan = nullptr;
  ActorBody* enemy = nullptr;
  OrvanAbility* kit = nullptr;

  // Has to come before hold(), which uses both fighters. The enemy is set off along x alone, so
  // the given number is the exact distance: 249 puts it at x = 1049. Team 0 makes the target a
  // team mate. The battle is started, but the first frame is left to the test.
  void place(double distance, int enemy_team = 1) {
    orvan = spawn(orvan_definition(), {800, 600}, 0);
    enemy = spawn(dummy_definition("target", 1e7), {static_cast<float>(800 + distance), 600}, enemy_team);
    kit = kit_of(orvan);
    start_battle();
  }
  // Puts both back where they stood and stops them, so the distance holds.
  void hold(double distance) {
    for (ActorBody* a : {orvan, enemy}) a->set_linear_velocity(Vec2());
    orvan->move_now({800, 600});
    enemy->move_now({static_cast<float>(800 + distance), 600});
  }
  // Popups are found as Label2D children directly under the projectile root. Those already queued
  // for deletion are left out, because they stay in the tree for a while although they are over.
  std::vector<engine::Label2D*> popups() const {
    std::vector<engine::Label2D*> out;
    for (int i = 0; i < projectile_root->get_child_count(); ++i)
      if (auto* l = dynamic_cast<engine::Label2D*>(projectile_root->get_child(i)); l && !l->is_queued_for_deletion())
        out.push_back(l);
    return out;
  }
  bool has_popup(const std::string& text) const {
    for (engine::Label2D* l : popups())
      if (l->get_text() == text) return true;
    return false;
  }
};

}  // namespace

// The cases sit on both sides of each limit: below 250 px the zither strikes, from 250 to 450,
// both included, the lasers burn, and beyond that nothing happens. The two attacks never mix at
// one distance.
TEST(OrvanAbility, ActsByDistance) {
  struct Case {
    double distance;
    bool lasered;
    bool struck;
  } cases[] = {{249.0, false, true}, {250.0, true, false}, {450.0, true, false}, {451.0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "enemy at " << c.distance << " px");
    OrvanFixture f;
    f.place(c.distance);
    std::vector<int> strike_frames;
    for (int frame = 1; frame <= 72; ++frame) {  // 1.2 s
      f.hold(c.distance);
      // The counter is compared across a single frame, which gives the frame number of each strike
      // and from that the gaps between them.
      int before = f.kit->get_strike_count();
      f.driver.frame();
      if (f.kit->get_strike_count() != before) strike_frames.push_back(frame);
    }
    auto laser_hits = hit_log(f.enemy)->with_tag("orvan_laser");
    if (c.lasered) {
      // The lasers hit once per frame from the very first one, 72 hits in 72 frames, each for a
      // sixtieth of 80, about 1.33.
      ASSERT_EQ(laser_hits.size(), 72u);
      EXPECT_NEAR(laser_hits[0].amount, 80.0 * STEP, 1e-9);
    } else {
      EXPECT_TRUE(laser_hits.empty());
    }
    EXPECT_EQ(f.kit->get_laser_draw()->active, c.lasered);
    if (!c.struck) {
      EXPECT_TRUE(strike_frames.empty());
      continue;
    }
    // A gap of 0.2 s is 12 frames, so strikes are due at frames 1, 13, 25, 37, 49 and 61. Asking
    // for five leaves room for gaps that come out a frame long.
    ASSERT_GE(strike_frames.size(), 5u);
    EXPECT_EQ(strike_frames[0], 1) << "the first strike comes at once";
    for (size_t i = 1; i < strike_frames.size(); ++i)
      EXPECT_NEAR((strike_frames[i] - strike_frames[i - 1]) * STEP, 0.2, STEP + 1e-9);
    EXPECT_TRUE(hit_log(f.enemy)->hits.empty()) << "the zither only pushes";
  }
}

// Both beams leave his two laser points, measured from where he stands, and burn the enemy nearest
// to him (here one a little nearer above than the other below), wherever in the arena he is.
TEST(OrvanAbility, BeamsLeaveHisLaserPointsAndBurnTheEnemyNearestHim) {
  const Vec2 places[] = {{800, 600}, {1500, 500}, {600, 700}};
  for (const Vec2 at : places) {
    SCOPED_TRACE(::testing::Message() << "at " << at.x << ", " << at.y);
    OrvanFixture f;
    f.orvan = f.spawn(orvan_definition(), at, 0);
    // Both enemies stand inside the laser range, 300 and 330 px away, so the choice rests on which
    // is nearer and not on which can be reached.
    ActorBody* above = f.spawn(dummy_definition("above", 1e7), at + Vec2(0, -300), 1);
    ActorBody* below = f.spawn(dummy_definition("below", 1e7), at + Vec2(0, 330), 1);
    f.kit = kit_of(f.orvan);
    f.start_battle();
    for (int frame = 0; frame < 10; ++frame) {
      f.orvan->set_linear_velocity(Vec2());
      f.orvan->move_now(at);
      f.driver.frame();
      const OrvanLaserDraw* draw = f.kit->get_laser_draw();
      ASSERT_TRUE(draw && draw->active) << "frame " << frame;
      // Read after the frame, because the beams have to start from where he stands in the finished
      // picture. The comparison is exact, so a position one frame old would fail if he moved at
      // all.
      const Vec2 stood = f.orvan->get_global_position();
      EXPECT_EQ(draw->left_origin, stood + f.kit->left_laser_offset) << "frame " << frame;
      EXPECT_EQ(draw->right_origin, stood + f.kit->right_laser_offset) << "frame " << frame;
      EXPECT_EQ(draw->target_position, above->get_global_position()) << "frame " << frame;
    }
    EXPECT_EQ(hit_log(above)->with_tag("orvan_laser").size(), 10u);
    EXPECT_TRUE(hit_log(below)->with_tag("orvan_laser").empty());
  }
}

// Runs without hold(), which would clear the very velocities that are checked here.
TEST(OrvanAbility, AStrikeFlingsTheEnemyAndRecoilsTheStrategist) {
  OrvanFixture f;
  f.place(150.0);
  f.driver.frame();
  ASSERT_EQ(f.kit->get_strike_count(), 1);
  // The enemy stands to the right, so it flies toward positive x and he recoils toward negative x.
  EXPECT_NEAR(f.enemy->get_linear_velocity().x, 1050.0, 1.0);
  EXPECT_NEAR(f.enemy->get_linear_velocity().y, 0.0, 1e-3);
  EXPECT_NEAR(f.orvan->get_linear_velocity().x, -380.0, 1.0);
  // Both ease back to their own speeds within 0.45 s (the dummy's 300, the strategist's data speed).
  f.driver.frame(26);
  EXPECT_LT(f.enemy->get_linear_velocity().length(), 320.0);
  EXPECT_GT(f.enemy->get_linear_velocity().x, 290.0);
  // 1.6 is the highest factor speed_factor() gives, so this limit holds at any heart rate; the 5
  // is slack for the end of the easing.
  EXPECT_LT(f.orvan->get_linear_velocity().length(), f.orvan->definition->move_speed * 1.6 + 5.0);
  // Which of the four lines pops up is not fixed, so any one of them will do.
  EXPECT_TRUE(f.has_popup("进城的是给") || f.has_popup("进城的人是给") || f.has_popup("差点破绷了") ||
              f.has_popup("轻松绷住"));
  auto* wave = dynamic_cast<OrvanSoundwaveDraw*>(f.kit->get_soundwave_node());
  ASSERT_NE(wave, nullptr) << "the sound-wave node carries its drawer";
  EXPECT_EQ(wave->get_name(), engine::StringName("SoundwaveEffect"));
}

TEST(OrvanAbility, OverheatTimeline) {
  OrvanFixture f;
  f.place(350.0);
  int frames = 0;
  // The frame limit, here 400 against the 210 expected, keeps a kit that never overheats from
  // hanging the test; the assertion after the loop then reports it.
  while (!f.kit->is_overheated() && frames < 400) {
    f.hold(350.0);
    f.driver.frame();
    ++frames;
  }
  ASSERT_TRUE(f.kit->is_overheated());
  EXPECT_NEAR(frames * STEP, 3.5, STEP + 1e-9);
  // The expected damage follows the frames really counted, so a frame more or less does not
  // matter: 210 frames make 280.
  EXPECT_NEAR(hit_log(f.enemy)->total(), 80.0 * frames * STEP, 1e-6) << "80 damage per second until the overheat";
  EXPECT_TRUE(f.has_popup("🔥 过热!"));
  EXPECT_FALSE(f.has_popup("队友镭射关一下"));
  EXPECT_FALSE(f.kit->get_laser_draw()->active);
  EXPECT_FALSE(f.kit->get_laser_player()->is_playing()) << "the hum stops";
  f.driver.frame(20);  // 0.33 s
  // The second popup comes late on purpose: it must be missing after 20 frames and there after 22,
  // which puts its delay at about a third of a second.
  EXPECT_FALSE(f.has_popup("队友镭射关一下"));
  f.driver.frame(2);   // 0.367 s
  EXPECT_TRUE(f.has_popup("队友镭射关一下"));
  // Those 22 frames belong to the cooling time, so they go into the count that is compared with
  // 10.5 s below.
  frames += 22;

  const double damage_at_overheat = hit_log(f.enemy)->total();
  double last_bar = f.kit->get_overheat_bar()->get_value();
  bool smoked = false;
  while (f.kit->is_overheated() && frames < 2000) {
    f.hold(350.0);
    f.driver.frame();
    ++frames;
    // The frame that ends the overheat also hides the label, so the checks below must not run on
    // it.
    if (!f.kit->is_overheated()) break;
    EXPECT_TRUE(f.kit->get_status_label()->is_visible());
    EXPECT_EQ(f.kit->get_status_label()->get_text(), "散热中");
    EXPECT_LE(f.kit->get_overheat_bar()->get_value(), last_bar) << "the bar drains";
    last_bar = f.kit->get_overheat_bar()->get_value();
    smoked = smoked || !f.kit->get_laser_draw()->get_smoke().empty();
  }
  EXPECT_TRUE(smoked);
  // 3.5 s of fire and 7 s of cooling make 630 frames. Two frames of slack, since each of the two
  // phases may end one frame off.
  EXPECT_NEAR(frames * STEP, 3.5 + 7.0, 2 * STEP + 1e-9);
  EXPECT_DOUBLE_EQ(hit_log(f.enemy)->total(), damage_at_overheat) << "silent for 7 s";
  EXPECT_FALSE(f.kit->get_status_label()->is_visible());
  EXPECT_DOUBLE_EQ(f.kit->get_heat(), 0.0);
  f.hold(350.0);
  f.driver.frame();
  EXPECT_GT(hit_log(f.enemy)->total(), damage_at_overheat) << "the lasers fire again";
}

TEST(OrvanAbility, HalfHeatedLasersCoolInTwoPointOneSeconds) {
  OrvanFixture f;
  f.place(350.0);
  // Taken while the kit is still cold, as the colour to compare the pulsing bar with.
  const engine::Color normal_fill = f.kit->get_bar_fill_color();
  // Full heat takes 3.5 s, or 210 frames, so 105 frames bring it to 0.5.
  for (int i = 0; i < 105; ++i) {  // 1.75 s: half heat
    f.hold(350.0);
    f.driver.frame();
  }
  EXPECT_NEAR(f.kit->get_heat(), 0.5, 1e-6);
  int frames = 0;
  bool pulsed = false;
  while (f.kit->get_heat() > 0.0 && frames < 400) {
    // At 700 px neither attack has a target, so nothing adds heat while it drains. Half the heat
    // should go in 126 frames, and a full bar would need twice that.
    f.hold(700.0);
    f.driver.frame();
    ++frames;
    // A pulse passes through the normal colour too, so one frame with another colour is enough.
    pulsed = pulsed || f.kit->get_bar_fill_color() != normal_fill;
  }
  EXPECT_TRUE(pulsed) << "the cooling bar pulses";
  EXPECT_NEAR(frames * STEP, 2.1, STEP + 1e-9);
  EXPECT_EQ(f.kit->get_bar_fill_color(), normal_fill) << "cold again: the normal fill";
  EXPECT_DOUBLE_EQ(f.kit->get_overheat_bar()->get_value(), 0.0);
  EXPECT_FALSE(f.kit->is_overheated());
}

TEST(OrvanAbility, TeamMatesAreNeitherHitNorCounted) {
  OrvanFixture f;
  // At 100 px an enemy would be struck at once, and about ten times in the two seconds that
  // follow; here the target is on his own team.
  f.place(100.0, 0);
  for (int i = 0; i < 120; ++i) {
    f.hold(100.0);
    f.driver.frame();
  }
  EXPECT_EQ(f.kit->get_strike_count(), 0);
  EXPECT_FALSE(f.kit->get_laser_draw()->active);
  // With no enemy the target is the resting rate of 75, give or take 3. The displayed rate gets a
  // little more room.
  EXPECT_NEAR(f.kit->get_target_heart_rate(), 75.0, 3.0 + 1e-9);
  EXPECT_NEAR(f.kit->get_displayed_heart_rate(), 75, 5);
}

TEST(OrvanAbility, HeartRateClimbsTowardTheEnemyAndColoursItsLabel) {
  // The table tests both edges of the three colour bands: up to 94, from 95 to 119, and from 120
  // on.
  struct Colour {
    int displayed;
    engine::Color expected;
  } colours[] = {{60, OrvanAbility::heart_rate_color(75)}, {94, OrvanAbility::heart_rate_color(75)},
                 {95, OrvanAbility::heart_rate_color(110)}, {119, OrvanAbility::heart_rate_color(110)},
                 {120, OrvanAbility::heart_rate_color(175)}, {200, OrvanAbility::heart_rate_color(175)}};
  for (const Colour& c : colours) EXPECT_EQ(OrvanAbility::heart_rate_color(c.displayed), c.expected) << c.displayed;
  EXPECT_NE(OrvanAbility::heart_rate_color(75), OrvanAbility::heart_rate_color(110));
  EXPECT_NE(OrvanAbility::heart_rate_color(110), OrvanAbility::heart_rate_color(175));

  OrvanFixture f;
  f.place(60.0);
  int last = f.kit->get_displayed_heart_rate();
  bool saw_yellow = false, saw_red = false;
  for (int i = 0; i < 60 * 12; ++i) {
    f.hold(60.0);
    f.driver.frame();
    int now = f.kit->get_displayed_heart_rate();
    EXPECT_DOUBLE_EQ(f.kit->get_target_heart_rate(), 175.0);
    // While it climbs, each change of the display is a step of 1 to 4. Close to the target of 175
    // the rate may also fall back, so the last stretch is left out.
    if (now != last && f.kit->get_heart_rate() < 173.0) {
      EXPECT_GE(now - last, 1);
      EXPECT_LE(now - last, 4);
    }
    const engine::Label* rate = f.kit->get_rate_label();
    EXPECT_EQ(rate->get_text(), "心率: " + std::to_string(now));
    EXPECT_EQ(rate->get_text_style().color, OrvanAbility::heart_rate_color(now));
    // Both bands have to be seen on the way up, which shows that the rate climbs through them and
    // does not jump to its target.
    saw_yellow = saw_yellow || (now >= 95 && now < 120);
    saw_red = saw_red || now >= 120;
    last = now;
  }
  EXPECT_TRUE(saw_yellow);
  EXPECT_TRUE(saw_red);
  EXPECT_NEAR(f.kit->get_displayed_heart_rate(), 175, 2);
  // The heart's scale swings around 1 by about a quarter, so at whichever moment the loop ends it
  // must lie between these limits.
  EXPECT_GT(f.kit->get_heart_label()->get_scale().x, 0.74f);
  EXPECT_LT(f.kit->get_heart_label()->get_scale().x, 1.26f);
}

TEST(OrvanAbility, TheHeartBeatsAboutItsCentreWhileTheRatesTextWidensItsBox) {
  OrvanFixture f;
  f.place(60.0);
  engine::Label* heart = f.kit->get_heart_label();
  float narrowest = 1e9f, widest = 0.0f;
  for (int i = 0; i < 60 * 8; ++i) {
    f.hold(60.0);
    f.driver.frame();
    const Vec2 size = heart->get_size();  // laid out, as before a picture is drawn
    // The pivot has to follow the size in each frame. A pivot set once would be off the centre as
    // soon as the text grew, and the heart would swing sideways.
    ASSERT_EQ(heart->get_pivot_offset(), size * 0.5f) << "frame " << i << ", rate " << f.kit->get_displayed_heart_rate();
    narrowest = std::min(narrowest, size.x);
    widest = std::max(widest, size.x);
  }
  EXPECT_GE(f.kit->get_displayed_heart_rate(), 100);
  // Without this the pivot check would prove little, since a box that never changes passes it with
  // a fixed pivot.
  EXPECT_GT(widest, narrowest) << "three digits widen the box the heart stands in";
  EXPECT_NE(heart->get_scale(), Vec2(1.0f, 1.0f)) << "so it beats, and its pivot shows";
}

TEST(OrvanAbility, WanderingSpeedFollowsTheHeartRate) {
  struct Row {
    int displayed;
    // The factor grows by 0.0045 per beat from 1.0 at 75, so 60 gives 1 - 15 * 0.0045 = 0.9325. It
    // is held between 0.8 and 1.6: -100 would come to 0.2125 and 400 to 2.4625.
    double factor;
  } rows[] = {{75, 1.0}, {175, 1.45}, {60, 0.9325}, {200, 1.5625}, {-100, 0.8}, {400, 1.6}};
  for (const Row& r : rows) EXPECT_NEAR(OrvanAbility::speed_factor(r.displayed), r.factor, 1e-9) << r.displayed;

  OrvanFixture f;
  // Outside the range of both attacks, so neither recoil nor heat disturbs the speed.
  f.place(500.0);
  const double base = f.orvan->definition->move_speed;
  EXPECT_DOUBLE_EQ(f.kit->get_base_move_speed(), base);
  for (int i = 0; i < 60 * 8; ++i) {
    f.hold(500.0);
    // Must follow hold(), which stops him: the kit can only scale a velocity that isn't zero. The
    // frame then brings it to the base speed times the factor, 1.0765 at a rate of 92.
    f.orvan->set_linear_velocity({0.0f, static_cast<float>(base)});
    f.driver.frame();
  }
  int displayed = f.kit->get_displayed_heart_rate();
  EXPECT_GT(displayed, 85) << "target 92 at 500 px";
  EXPECT_NEAR(f.orvan->get_linear_velocity().length(), base * OrvanAbility::speed_factor(displayed), 0.5);
}

// --- drawing ---

TEST(OrvanLaserDraw, BeamsImpactAndVisibility) {
  OrvanLaserDraw draw;
  RecordingCanvas idle;
  draw._process(STEP);
  draw._draw(idle);
  EXPECT_FALSE(draw.is_visible()) << "no beams, no smoke";
  EXPECT_EQ(idle.total(), 0);

  const Vec2 target(500, 300);
  // The origins lie 1 px and 1.5 px from the target, too close to give a beam a direction.
  draw.update_laser(target + Vec2(1.0f, 0.0f), target + Vec2(0.0f, 1.5f), target, true);
  EXPECT_TRUE(draw.is_visible());
  RecordingCanvas near;
  draw._draw(near);
  EXPECT_EQ(near.lines, 0) << "origins within 2 px of the target draw no beam";
  EXPECT_EQ(near.polylines, 0);
  EXPECT_EQ(near.circles, 3) << "the impact still shows";

  draw.update_laser(Vec2(100, 100), Vec2(200, 100), target, true);
  RecordingCanvas beams;
  draw._draw(beams);
  EXPECT_EQ(beams.lines, 8) << "four layers per beam";
  EXPECT_EQ(beams.polylines, 4) << "two strands per beam";
  // Each bloom takes three circles and so does the impact, which makes 2 * 3 + 3.
  EXPECT_EQ(beams.circles, 9) << "two blooms and the impact";

  draw.update_laser(Vec2(), Vec2(), Vec2(), false);
  // The call that switches the beams off hides the drawer by itself when there is no smoke; no
  // _process() is needed in between.
  EXPECT_FALSE(draw.is_visible());
  RecordingCanvas off;
  draw._draw(off);
  EXPECT_EQ(off.total(), 0);
}

TEST(OrvanLaserDraw, SmokeComesWhileOverheatedAndFadesWithinItsLife) {
  OrvanLaserDraw draw;
  const Vec2 left(100, 100), right(300, 140);
  int steps_with_smoke = 0;
  for (int i = 0; i < 300; ++i) {
    size_t before = draw.get_smoke().size();
    draw.update_smoke(left, right, true, STEP);
    // Measured before _process(), which removes puffs whose life is over and would spoil the
    // difference. A step adds one puff at each laser point or none at all.
    if (draw.get_smoke().size() == before + 2) ++steps_with_smoke;
    draw._process(STEP);
  }
  // Whether a step smokes is left to chance. Over 300 steps the share strays by about 0.023, so
  // 0.08 is wide enough to hold for nearly any run.
  EXPECT_NEAR(steps_with_smoke / 300.0, 0.8, 0.08) << "about four steps in five";
  for (const auto& puff : draw.get_smoke()) {
    // A puff does not say where it came from, but the two points are 200 px apart, so the nearer
    // one is its source. The 6.5 px allow for puffs that start slightly below it.
    const bool near_left = puff.position.distance_to(left) < puff.position.distance_to(right);
    EXPECT_LT(puff.position.y, (near_left ? left : right).y + 6.5f) << "puffs rise";
  }
  EXPECT_TRUE(draw.is_visible());
  RecordingCanvas smoke;
  draw._draw(smoke);
  EXPECT_GE(smoke.circles, static_cast<int>(2 * draw.get_smoke().size())) << "a puff and its halo each";
  EXPECT_EQ(smoke.lines, 0) << "no beams while overheated";

  int frames = 0;
  while (!draw.get_smoke().empty() && frames < 200) {
    // No longer overheated, so no puffs are added and the old ones run out. The last has to be
    // gone after 1.2 s, or 72 frames, and one more is allowed.
    draw.update_smoke(left, right, false, STEP);
    draw._process(STEP);
    ++frames;
  }
  EXPECT_LE(frames * STEP, 1.2 + STEP);
  EXPECT_FALSE(draw.is_visible());
}

TEST(OrvanSoundwaveDraw, AStrikeFansOutTowardTheEnemyAndFades) {
  OrvanSoundwaveDraw wave;
  wave.trigger_wave(Vec2(-1.0f, 0.0f));
  ASSERT_EQ(wave.get_waves().size(), 2u);
  ASSERT_EQ(wave.get_particles().size(), 12u);
  for (const auto& p : wave.get_particles()) {
    EXPECT_LT(p.position.x, 0.0f) << "to the left of the fighter";
    EXPECT_LT(p.velocity.x, 0.0f);
  }
  RecordingCanvas first;
  wave._draw(first);
  // Two waves with three arcs each. The strings are arcs as well and would raise the count.
  EXPECT_EQ(first.arcs, 2 * 3) << "gold, white and cyan arcs; the strings are still too small";
  EXPECT_EQ(first.circles, 12 + 2 * 7 * 2) << "the particles and two dots per knot";
  for (int i = 0; i < 6; ++i) wave._process(STEP);
  RecordingCanvas grown;
  wave._draw(grown);
  // Radii 77 and 57: strings at 49 and 21 inside the outer wave, at 29 inside the inner.
  EXPECT_EQ(grown.arcs, 2 * 3 + 2 + 1);
  // Left is both pi and -pi, so the sign is dropped before comparing.
  for (float mid : grown.arc_mid_angles) EXPECT_NEAR(std::abs(mid), engine::PI, 1e-4) << "fanning to the left";
  // Zero stands for "not gone yet". If something never fades its time stays zero, and the checks
  // after the loop fail.
  double waves_gone = 0.0, particles_gone = 0.0;
  // Goes on from step 7, since six have run already, so i * STEP is the time since the strike.
  for (int i = 7; i <= 60 && (waves_gone == 0.0 || particles_gone == 0.0); ++i) {
    wave._process(STEP);
    if (waves_gone == 0.0 && wave.get_waves().empty()) waves_gone = i * STEP;
    if (particles_gone == 0.0 && wave.get_particles().empty()) particles_gone = i * STEP;
  }
  EXPECT_NEAR(waves_gone, 0.41, 0.02);
  EXPECT_NEAR(particles_gone, 0.45, 0.02);
  RecordingCanvas after;
  wave._draw(after);
  EXPECT_EQ(after.total(), 0);
}

// --- teardown and rounds ---

TEST(OrvanAbility, TeardownRemovesTheBeamDrawer) {
  OrvanFixture f;
  f.place(350.0);
  f.driver.frame(5);
  engine::Weak<OrvanLaserDraw> draw(f.kit->get_laser_draw());
  ASSERT_TRUE(draw.get());
  f.kit->teardown();
  // The drawer's removal is deferred, so the weak handle turns null only once the queue has been
  // flushed.
  f.tree.flush_deferred();
  EXPECT_FALSE(draw.get());
  // 350 px is within laser range, so the kit takes its firing path with the drawer gone and must
  // cope with that.
  f.hold(350.0);
  f.driver.frame(5);  // ticks on without a drawer
  EXPECT_NE(f.orvan->find_child("OrvanUI"), nullptr) << "the meter stays with the fighter";
}

TEST(OrvanWheel, HeatAndHeartCarryIntoTheNextRound) {
  WheelFixture w({"data/actors/orvan"}, {"data/actors/sparring_partner", "data/actors/sparring_partner"});
  ASSERT_NE(w.stage, nullptr);
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  ActorBody* orvan = w.active(0);
  OrvanAbility* kit = kit_of(orvan);
  ASSERT_NE(kit, nullptr);
  // Waits until there is a strike or some heat to carry over; with everything at zero, a reset
  // could not be told from a value that was kept.
  ASSERT_TRUE(w.driver.run_until([&] { return kit->get_strike_count() > 0 || kit->get_heat() > 0.2; }, 1800));
  WheelFixture::kill(w.active(1));
  ASSERT_EQ(w.stage->get_phase(), WheelBattleStage::Phase::INTERMISSION);
  const double heat = kit->get_heat();
  const int strikes = kit->get_strike_count();
  const double heart = kit->get_heart_rate();
  w.driver.frame();
  EXPECT_EQ(kit->get_strike_count(), strikes);
  // One frame of cooling takes about 0.004 off the heat, well within 0.02, while a reset from a
  // higher value would show.
  EXPECT_NEAR(kit->get_heat(), heat, 0.02) << "nothing resets between rounds";
  EXPECT_NEAR(kit->get_heart_rate(), heart, 4.0);
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 900));
  EXPECT_EQ(w.active(0), orvan);
  ASSERT_NE(kit->get_laser_draw(), nullptr) << "the cleanup leaves the fighter's own drawers";
  ASSERT_NE(orvan->find_child("OrvanUI"), nullptr);
  engine::Weak<ActorBody> second(w.active(1));
  // A beaten fighter may be freed before the predicate looks at it, so a null handle counts as
  // dead too. The limit is two minutes of battle.
  ASSERT_TRUE(w.driver.run_until([&] { return !second.get() || !second->is_alive(); }, 60 * 120));
}

TEST(OrvanAbility, DeathSilencesTheBeams) {
  OrvanFixture f;
  f.place(350.0);
  f.driver.frame(10);
  ASSERT_TRUE(f.kit->get_laser_draw()->active);
  ASSERT_TRUE(f.kit->get_laser_player()->is_playing()) << "the hum runs while the beams fire";
  f.health(f.orvan)->apply_damage(1e6, nullptr);
  // Taken after the killing blow, so that damage from the ten frames before it doesn't count
  // against the silence that follows.
  const double dealt = hit_log(f.enemy)->total();
  f.driver.frame(3);
  EXPECT_FALSE(f.kit->get_laser_draw()->active);
  EXPECT_FALSE(f.kit->get_laser_player()->is_playing());
  EXPECT_DOUBLE_EQ(hit_log(f.enemy)->total(), dealt);
}
