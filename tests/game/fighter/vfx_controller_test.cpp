#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/draw_tree.hpp"
#include "engine/render/label2d.hpp"
#include "game/fighter/vfx_controller.hpp"
#include "support/battle_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

// Without any tree the popups still come up, only unanimated, instead of crashing.
TEST(Vfx, PopupsOutsideAnyTreeComeUpStill) {
  ASSERT_EQ(engine::SceneTree::current(), nullptr);
  auto body = make_actor_body_scene();
  body->initialize(make_definition("a"), -1, 0, nullptr, nullptr, nullptr, nullptr);
  auto* vfx = body->controller<VfxController>();
  ASSERT_NE(vfx, nullptr);
  for (const VfxRequestPtr& r : {VfxRequest::damage_popup(nullptr, 12, Vec2(10, 10)),
                                 VfxRequest::heal_popup(nullptr, 12, Vec2(10, 10)),
                                 VfxRequest::text_popup(nullptr, "接住！", Vec2(10, 10), engine::Color::white())})
    EXPECT_NE(vfx->submit_request(r), nullptr);
}

namespace {
// The course a popup ran as plain tweens (position and fade in parallel, then
// freed; the scale in its own legs), applied to a stand-in label.
void run_as_tweens(engine::Label2D* l, Vec2 from, Vec2 to, double rise, engine::Ease rise_ease, double fade_delay,
                   double fade, const std::vector<std::array<double, 3>>& scale_legs, bool legs_apart) {
  engine::Tween* t = l->create_tween();
  t->set_parallel(true);
  t->tween_vec2([l](Vec2 p) { l->set_position(p); }, from, to, rise)->set_ease(rise_ease);
  engine::Tween* legs = legs_apart ? l->create_tween() : t;
  if (legs_apart) legs->set_parallel(false);
  for (std::size_t i = 0; i < scale_legs.size(); ++i)
    legs->tween_float([l](double s) { l->set_scale(Vec2(s, s)); }, scale_legs[i][0], scale_legs[i][1],
                      scale_legs[i][2])
        ->set_ease(legs_apart ? (i == 0 ? engine::Ease::SineOut : engine::Ease::SineIn) : engine::Ease::Linear);
  t->tween_float([l](double a) { l->set_opacity(a); }, 1.0, 0.0, fade)->set_delay(fade_delay);
  t->chain()->tween_callback([l] { l->queue_free(); });
}
// What a drawn frame gathers: the popups' labels show their course then.
void look(BattleFixture& f) { engine::collect_draw_items(f.tree.root(), engine::Transform2D()); }

// A popup and, beside it, a plain label moved by tweens of its own along
// the popup's course: the label shows what the popup should.
struct Pair {
  engine::Weak<engine::Label2D> popup, shadow;
};
// Any kind of popup with its shadow: 0 damage, 1 heal, 2 text (a damage
// popup's sideways drift is drawn from the generator seeded with `seed`).
Pair popup_with_shadow(BattleFixture& f, VfxController* vfx, int kind, Vec2 at, unsigned seed = 0) {
  if (kind == 0) engine::rng().seed(seed);
  const VfxRequestPtr r = kind == 0   ? VfxRequest::damage_popup(nullptr, 12, at)
                          : kind == 1 ? VfxRequest::heal_popup(nullptr, 12, at)
                                      : VfxRequest::text_popup(nullptr, "接住！", at, engine::Color::white());
  engine::Label2D* p = vfx->submit_request(r);
  EXPECT_NE(p, nullptr);
  auto* s = f.scene->make_child<engine::Label2D>(StringName("Shadow"));
  s->set_top_level(true);
  const Vec2 start = p ? p->get_position() : at;
  s->set_position(start);
  if (p) s->set_scale(p->get_scale());
  if (kind == 0) {
    engine::rng().seed(seed);
    engine::rng().randf_range(-30.0, 30.0);  // the popup's spread
    const float dx = static_cast<float>(engine::rng().randf_range(-12.0, 12.0));
    run_as_tweens(s, start, start + Vec2(dx, -51.2f), 0.8, engine::Ease::QuadOut, 0.32, 0.48,
                  {{1.0, 1.3, 0.05}, {1.3, 1.0, 0.05}}, true);
  } else if (kind == 1) {
    run_as_tweens(s, start, start + Vec2(0, -50), 0.8, engine::Ease::Linear, 0.3, 0.7, {{1.3, 1.0, 0.1}}, false);
  } else {
    const double life = std::max(r->duration, 0.05);
    run_as_tweens(s, start, start + r->end_offset, life, engine::Ease::Linear, 0.45 * life, 0.55 * life,
                  {{1.25, 1.0, std::min(0.2 * life, 0.15)}}, false);
  }
  return {p, s};
}
Pair heal_popup_with_shadow(BattleFixture& f, VfxController* vfx, Vec2 at) { return popup_with_shadow(f, vfx, 1, at); }
void expect_pairs_match(const std::vector<Pair>& pairs, int frame) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const Pair& pr = pairs[i];
    ASSERT_EQ(static_cast<bool>(pr.popup), static_cast<bool>(pr.shadow)) << "popup " << i << " frame " << frame;
    if (!pr.popup) continue;
    ASSERT_EQ(pr.popup->get_position(), pr.shadow->get_position()) << "popup " << i << " frame " << frame;
    ASSERT_EQ(pr.popup->get_scale(), pr.shadow->get_scale()) << "popup " << i << " frame " << frame;
    ASSERT_EQ(pr.popup->get_opacity(), pr.shadow->get_opacity()) << "popup " << i << " frame " << frame;
  }
}
}  // namespace

// Each kind of popup rises, scales, fades and goes exactly as the same course
// run by separate tweens would, at an uneven game speed: it goes in the same
// frame, drawn or not, and shows the same values whenever it is drawn, also
// after a long stretch of frames nobody drew.
TEST(Vfx, APopupsCourseMatchesTheSameCourseAsSeparateTweens) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a"), Vec2(400, 300), 0);
  auto* vfx = a->controller<VfxController>();
  ASSERT_NE(vfx, nullptr);
  f.tree.time_scale().hold(StringName("test"), 0, 0.37);
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    engine::rng().seed(11);
    engine::Label2D* popup =
        vfx->submit_request(kind == 0   ? VfxRequest::damage_popup(nullptr, 12, Vec2(10, 10))
                            : kind == 1 ? VfxRequest::heal_popup(nullptr, 12, Vec2(10, 10))
                                        : VfxRequest::text_popup(nullptr, "接住！", Vec2(10, 10), engine::Color::white()));
    ASSERT_NE(popup, nullptr);
    const Vec2 start = popup->get_position();
    auto* shadow = f.scene->make_child<engine::Label2D>(StringName("Shadow"));
    shadow->set_top_level(true);
    shadow->set_position(start);
    shadow->set_scale(popup->get_scale());
    if (kind == 0) {
      engine::rng().seed(11);
      engine::rng().randf_range(-30.0, 30.0);  // the popup's spread
      const float dx = static_cast<float>(engine::rng().randf_range(-12.0, 12.0));
      run_as_tweens(shadow, start, start + Vec2(dx, -51.2f), 0.8, engine::Ease::QuadOut, 0.32, 0.48,
                    {{1.0, 1.3, 0.05}, {1.3, 1.0, 0.05}}, true);
    } else if (kind == 1) {
      run_as_tweens(shadow, start, start + Vec2(0, -50), 0.8, engine::Ease::Linear, 0.3, 0.7, {{1.3, 1.0, 0.1}},
                    false);
    } else {
      const VfxRequestPtr r = VfxRequest::text_popup(nullptr, "x", Vec2(), engine::Color::white());
      const double life = std::max(r->duration, 0.05);
      run_as_tweens(shadow, start, start + r->end_offset, life, engine::Ease::Linear, 0.45 * life, 0.55 * life,
                    {{1.25, 1.0, std::min(0.2 * life, 0.15)}}, false);
    }
    engine::Weak<engine::Label2D> p(popup), s(shadow);
    int frames = 0;
    while (s && frames < 600) {
      f.driver.frame();
      ++frames;
      ASSERT_EQ(static_cast<bool>(p), static_cast<bool>(s)) << "frame " << frames;
      if (!p) break;
      if (frames % 3 != 0 || (frames > 10 && frames < 45)) continue;  // not drawn
      look(f);
      ASSERT_EQ(p->get_position(), s->get_position()) << "frame " << frames;
      ASSERT_EQ(p->get_scale(), s->get_scale()) << "frame " << frames;
      ASSERT_EQ(p->get_opacity(), s->get_opacity()) << "frame " << frames;
    }
    EXPECT_GT(frames, 60) << "a course of 0.8 s and more at 0.37 speed";
    EXPECT_FALSE(p);
  }
}

// A fighter's popups move together, yet each exactly as a tween of its own
// would, whenever in the frame it was made: a tween made before this frame's
// walk over the game clock's tweens moves in it (timers fire on that clock
// before the walk), one made during or after the walk first moves in the next
// frame. A popup whose label goes early leaves the others on course.
TEST(Vfx, PopupsMadeAnyTimeInAFrameMoveAsTweensOfTheirOwn) {
  enum class When { BetweenFrames, DuringInput, FromATimer, DuringAdvanceBeforeFlock, DuringAdvanceAfterFlock,
                    AfterAdvance };
  for (When when : {When::BetweenFrames, When::DuringInput, When::FromATimer, When::DuringAdvanceBeforeFlock,
                    When::DuringAdvanceAfterFlock, When::AfterAdvance}) {
    SCOPED_TRACE(static_cast<int>(when));
    BattleFixture f;
    ActorBody* a = f.spawn(make_definition("a"), Vec2(400, 300), 0);
    auto* vfx = a->controller<VfxController>();
    ASSERT_NE(vfx, nullptr);
    std::vector<Pair> pairs;
    f.driver.frame();  // so the clocks have advanced once before
    auto make = [&] { pairs.push_back(heal_popup_with_shadow(f, vfx, Vec2(10, 10))); };
    // The tween that makes the second popup comes before the fighter's popups in the tree's order.
    if (when == When::DuringAdvanceBeforeFlock) f.scene->create_tween()->tween_callback(make);
    make();
    switch (when) {
      case When::BetweenFrames: make(); break;
      case When::DuringInput:
        f.tree.gui_input_hook = [&](engine::InputEvent&) {
          make();
          return true;
        };
        f.tree.push_input(engine::InputEvent::key(32, true));
        break;
      case When::FromATimer: f.tree.create_timer(0.001, make); break;
      case When::DuringAdvanceBeforeFlock: break;
      case When::DuringAdvanceAfterFlock: f.scene->create_tween()->tween_callback(make); break;
      case When::AfterAdvance:
        f.scene->create_tween()->tween_callback([&] { f.tree.call_deferred(make); });
        break;
    }
    for (int frame = 1; frame <= 80; ++frame) {
      f.driver.frame();
      if (frame == 1) {
        ASSERT_EQ(pairs.size(), 2u);
      }
      if (frame == 5) {
        // The first popup's label goes early, as when something frees it.
        pairs[0].popup->queue_free();
        pairs[0].shadow->queue_free();
      }
      look(f);
      ASSERT_NO_FATAL_FAILURE(expect_pairs_match(pairs, frame));
    }
    EXPECT_FALSE(pairs[1].popup) << "over after its 0.8 s";
  }
}

// Popups made one after another on one fighter, some ending while others are
// under way (the finished ones are cleared from the flock now and then), each
// keep their own label and course: every label shows what a tween of its own
// would have left on it, and goes when that would have.
TEST(Vfx, StaggeredPopupsKeepTheirOwnLabelsAsFinishedOnesAreClearedAway) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a"), Vec2(400, 300), 0);
  auto* vfx = a->controller<VfxController>();
  ASSERT_NE(vfx, nullptr);
  std::vector<Pair> pairs;
  for (int frame = 1; frame <= 260; ++frame) {
    // Made every 7 frames at first, then more sparsely: often more than half have ended.
    if ((frame < 80 && frame % 7 == 1) || (frame <= 200 && frame % 37 == 0)) {
      const Vec2 at(10.0f + static_cast<float>(pairs.size()) * 13.0f, 10.0f);
      pairs.push_back(heal_popup_with_shadow(f, vfx, at));
      ASSERT_TRUE(pairs.back().popup);
    }
    f.driver.frame();
    look(f);
    ASSERT_NO_FATAL_FAILURE(expect_pairs_match(pairs, frame));
  }
  for (const Pair& pr : pairs) EXPECT_FALSE(pr.popup);
}

// Popups of every kind made on many frames while the game speed changes now
// and then (long runs of equal steps, single odd steps, a change on the very
// frame popups are made): each still shows, whenever drawn, what a tween of
// its own would have left on it, and goes in the same frame.
TEST(Vfx, PopupsFollowTheirCourseAcrossChangesOfTheStepLength) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a"), Vec2(400, 300), 0);
  auto* vfx = a->controller<VfxController>();
  ASSERT_NE(vfx, nullptr);
  // (frame, speed): speeds held from that frame on.
  const std::vector<std::pair<int, double>> speeds = {{1, 1.0},  {23, 0.37}, {24, 1.0}, {61, 0.5},
                                                      {62, 0.5}, {90, 1.7},  {91, 1.0}, {140, 0.25}};
  std::vector<Pair> pairs;
  std::size_t next_speed = 0;
  for (int frame = 1; frame <= 700; ++frame) {
    if (next_speed < speeds.size() && speeds[next_speed].first == frame)
      f.tree.time_scale().hold(StringName("test"), 0, speeds[next_speed++].second);
    if (frame <= 200 && (frame % 5 == 1 || frame == 23 || frame == 24 || frame == 90)) {
      const Vec2 at(10.0f + static_cast<float>(pairs.size() % 40) * 13.0f, 10.0f);
      pairs.push_back(popup_with_shadow(f, vfx, frame % 3, at, static_cast<unsigned>(frame)));
      ASSERT_TRUE(pairs.back().popup);
    }
    f.driver.frame();
    if (frame % 4 == 0 || (frame > 85 && frame < 100)) {
      look(f);
      ASSERT_NO_FATAL_FAILURE(expect_pairs_match(pairs, frame));
    } else {
      for (std::size_t i = 0; i < pairs.size(); ++i)
        ASSERT_EQ(static_cast<bool>(pairs[i].popup), static_cast<bool>(pairs[i].shadow))
            << "popup " << i << " frame " << frame;
    }
  }
  for (const Pair& pr : pairs) EXPECT_FALSE(pr.popup);
}
