#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/render/camera2d.hpp"
#include "engine/render/view.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/fighter/fear_queries.hpp"
#include "game/fighter/status_controller.hpp"
#include "game/kits/rovik/rovik_ability.hpp"
#include "game/kits/rovik/rovik_keys.hpp"
#include "game/kits/rovik/rovik_tomato_projectile.hpp"
#include "game/kits/tiger/tiger_fear_status.hpp"
#include "support/kit_test_support.hpp"
#include "support/wheel_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {

constexpr double STEP = 1.0 / 60.0;
using State = RovikTomatoProjectile::TomatoState;

// The thrower as his data file has him (frames, sounds), with only his ability and the hit log: he stands still.
ActorDefinitionPtr rovik_definition() {
  return fighter_definition(rovik_keys::ACTOR_ID, {"scripts/abilities/rovik_ability", HIT_LOG});
}

RovikAbility* ability_of(ActorBody* a) {
  return a->get_ability_controller()->get_ability_as<RovikAbility>(RovikAbility::NODE_NAME);
}

// The fixture's box: playable rect (265, 80) 750 x 560, centre (640, 360).
const Vec2 CENTRE{640.0f, 360.0f};

void fear(ActorBody* a, double seconds) {
  auto* fear = a->get_status_controller()->add_status_as<TigerFearStatus>(TigerFearStatus::SCRIPT);
  ASSERT_NE(fear, nullptr);
  fear->initialize_fear(nullptr, seconds);
}

void cure_fear(ActorBody* a) {
  StatusController* statuses = a->get_status_controller();
  BaseStatus* fear = statuses->get_status(TIGER_FEAR_STATUS_NAME);
  ASSERT_NE(fear, nullptr);
  statuses->remove_status(fear);
}

// A thrower whose entrance is skipped: the battle starts and the round reset gives him a full orbit.
struct ReadyThrower {
  explicit ReadyThrower(Vec2 at = {400, 360}, int count = 16) {
    thrower = f.spawn(rovik_definition(), at, 0);
    ability_of(thrower)->tomato_count = count;
  }
  // `feared_for` > 0: the tiger's fear is on him before the orbit is filled, so nothing is thrown.
  void start(double feared_for = 0.0) {
    f.start_battle();
    if (feared_for > 0.0) fear(thrower, feared_for);
    ability_of(thrower)->reset_round();
    f.driver.frame();
  }
  RovikAbility* ability() const { return ability_of(thrower); }
  BattleFixture f;
  ActorBody* thrower = nullptr;
};

// A thrower and an enemy far off, the battle started: his entrance runs.
struct Entrance {
  Entrance() {
    thrower = f.spawn(rovik_definition(), {400, 500}, 0);
    f.spawn(dummy_definition("enemy", 1000), {1000, 600}, 1);
    f.start_battle();
  }
  RovikAbility* ability() const { return ability_of(thrower); }
  // Runs until all sixteen tomatoes are made (the first are on their way by then).
  bool summoned() { return f.driver.run_until([&] { return ability()->get_tomatoes().size() == 16; }, 300); }
  BattleFixture f;
  ActorBody* thrower = nullptr;
};

// A tomato of `owner` made by hand, thrown at `target` from `from`.
RovikTomatoProjectile* throw_tomato(BattleFixture& f, ActorBody* owner, Vec2 from, ActorBody* target) {
  auto made = engine::scene_registry().create(rovik_keys::TOMATO_SCENE);
  auto* tomato = dynamic_cast<RovikTomatoProjectile*>(made.get());
  EXPECT_NE(tomato, nullptr);
  made.release();
  f.projectile_root->add(std::unique_ptr<RovikTomatoProjectile>(tomato));
  tomato->set_global_position(from);
  tomato->setup(owner, ability_of(owner), f.combat, 0, "rovik_tomato_voice_01", rovik_keys::TOMATO_HIT_SOUND, 25.0);
  tomato->throw_to_target(target);
  return tomato;
}

}  // namespace

// --- the entrance ------------------------------------------------------------------------

TEST(RovikEntrance, FallsFromTheNearestEnemysSideUnseenAndOutOfCollisions) {
  struct Case {
    float enemy_x;
    float side;
  };
  for (const Case& c : {Case{900, 1}, Case{400, -1}, Case{640, 1}}) {
    SCOPED_TRACE(c.enemy_x);
    BattleFixture f;
    ActorBody* thrower = f.spawn(rovik_definition(), {400, 500}, 0);
    f.spawn(dummy_definition("enemy", 1000), {c.enemy_x, 600}, 1);
    f.start_battle();
    RovikAbility* a = ability_of(thrower);
    EXPECT_FALSE(thrower->presentation_root->is_visible());
    EXPECT_EQ(thrower->get_collision_layer(), 0u);
    EXPECT_EQ(thrower->get_collision_mask(), 0u);
    f.driver.frame();
    f.driver.frame();
    ASSERT_TRUE(a->is_scripted_motion_active());
    EXPECT_EQ(a->get_scripted_position(), CENTRE + Vec2(c.side * 430.0f, -520.0f));
    EXPECT_EQ(thrower->get_global_position(), a->get_scripted_position()) << "held at the start point";
    EXPECT_EQ(thrower->controller<ActionController>()->get_current_action(), rovik_keys::INTRO_ACTION);
    EXPECT_FALSE(thrower->presentation_root->is_visible()) << "unseen until the fall";
    EXPECT_TRUE(a->is_fear_immune());
    EXPECT_TRUE(thrower->is_out_of_bounds_exempt());
  }
}

// The intro action lasts 8 + 0.28 + 0.18 + 1.36 + 0.035 x 16 = 10.38 s; the landing burst
// hurts an enemy exactly 150 px away for 55 and sends it off at 620 px/s; a team-mate is spared.
TEST(RovikEntrance, IntroActionLengthAndTheLandingBurst) {
  BattleFixture f;
  ActorBody* thrower = f.spawn(rovik_definition(), {400, 500}, 0);
  ActorBody* enemy = f.spawn(dummy_definition("enemy", 1000), CENTRE + Vec2(150, 0), 1);
  ActorBody* mate = f.spawn(dummy_definition("mate", 1000), CENTRE + Vec2(0, 100), 0);
  ActorBody* far = f.spawn(dummy_definition("far", 1000), CENTRE + Vec2(-151, 0), 1);
  f.start_battle();
  f.driver.frame();
  // Up to the landing: the burst is the first hit of the battle.
  ASSERT_TRUE(f.driver.run_until([&] { return !hit_log(enemy)->hits.empty(); }, 300));
  auto hits = hit_log(enemy)->with_tag(rovik_keys::LANDING_BURST_TAG.str());
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_DOUBLE_EQ(hits[0].amount, 55.0);
  EXPECT_TRUE(hit_log(mate)->hits.empty());
  EXPECT_TRUE(hit_log(far)->hits.empty()) << "151 px is out of reach";
  EXPECT_TRUE(thrower->presentation_root->is_visible());
  EXPECT_EQ(ability_of(thrower)->get_scripted_position(), CENTRE);
  f.driver.frame();
  Vec2 v = enemy->get_linear_velocity();
  EXPECT_GT(v.x, 560.0f) << "pushed straight away from the landing point";
  EXPECT_LE(v.length(), 620.5f);
  EXPECT_NEAR(v.y, 0.0f, 1.0f);
  EXPECT_EQ(mate->get_linear_velocity().length(), 0.0f);
  // 0.35 s later the push has eased back to the dummy's own speed (300).
  f.driver.run_real_seconds(0.4);
  EXPECT_LT(enemy->get_linear_velocity().length(), 320.0f);
  RovikAbility* a = ability_of(thrower);
  EXPECT_TRUE(f.driver.run_until([&] { return a->is_intro_complete() && !a->is_dunk_in_progress(); }, 900));
  EXPECT_FALSE(thrower->is_out_of_bounds_exempt());
}

// Alone, no dunk replaces the intro action: it runs its full 8 + 0.28 + 0.18 + 1.36 + 0.035 x 16 = 10.38 s.
TEST(RovikEntrance, IntroActionLastsItsFullLengthWithoutAnEnemy) {
  BattleFixture f;
  ActorBody* thrower = f.spawn(rovik_definition(), {400, 500}, 0);
  f.start_battle();
  auto* actions = thrower->controller<ActionController>();
  ASSERT_TRUE(f.driver.run_until([&] { return actions->get_current_action() == rovik_keys::INTRO_ACTION; }, 5));
  double started = f.tree.get_game_time();
  ASSERT_TRUE(f.driver.run_until([&] { return actions->get_current_action() != rovik_keys::INTRO_ACTION; }, 1200));
  EXPECT_NEAR(f.tree.get_game_time() - started, 10.38, 2 * STEP);
  EXPECT_EQ(ability_of(thrower)->get_scripted_position(), CENTRE);
}

TEST(RovikEntrance, TomatoCountIsClampedToOneToSixteen) {
  struct Case {
    int asked, made;
  };
  for (const Case& c : {Case{0, 1}, Case{-3, 1}, Case{5, 5}, Case{40, 16}}) {
    SCOPED_TRACE(c.asked);
    BattleFixture f;
    ActorBody* thrower = f.spawn(rovik_definition(), {400, 500}, 0);
    f.spawn(dummy_definition("enemy", 100000), {1000, 600}, 1);
    RovikAbility* a = ability_of(thrower);
    a->tomato_count = c.asked;
    f.start_battle();
    // Until the barrage starts every tomato of the entrance is in the orbit.
    ASSERT_TRUE(f.driver.run_until([&] { return a->is_initial_barrage_active(); }, 600));
    EXPECT_EQ(static_cast<int>(a->get_tomatoes().size()), c.made);
  }
}

// A 1280 x 720 view through a camera at zoom 0.6 shows a half size of (1066.7, 600): the tomatoes
// start 150 px (+-36) beyond it on the side their index names, in lanes that reach past its corners.
TEST(RovikEntrance, TomatoesStartBeyondTheVisibleView) {
  const Vec2 saved_view = engine::get_view_size();
  engine::set_view_size({1280, 720});
  {
    BattleFixture f;
    ActorBody* thrower = f.spawn(rovik_definition(), {400, 500}, 0);
    auto* cam = f.scene->make_child<engine::Camera2D>("Camera");
    cam->set_position({700, 400});
    cam->set_zoom({0.6f, 0.6f});
    cam->make_current();
    const Vec2 c = cam->get_visible_rect().get_center();
    const Vec2 half = cam->get_visible_rect().size * 0.5f;
    EXPECT_NEAR(half.x, 1066.67, 0.1);
    EXPECT_NEAR(half.y, 600.0, 0.1);
    for (int i = 0; i < 400; ++i) {
      Vec2 d = ability_of(thrower)->offscreen_spawn_position(i) - c;
      float out = 0.0f;     // how far beyond the view, on its own side
      float along = 0.0f;   // where along that side
      float reach = 0.0f;
      switch (i % 4) {
        case 0: out = -d.y - half.y; along = d.x; reach = 1.7f * 0.92f * half.x; break;
        case 1: out = d.y - half.y; along = d.x; reach = 1.7f * 0.92f * half.x; break;
        case 2: out = -d.x - half.x; along = d.y; reach = 1.55f * 0.92f * half.y; break;
        default: out = d.x - half.x; along = d.y; reach = 1.55f * 0.92f * half.y; break;
      }
      ASSERT_GE(out, 114.0f) << i;
      ASSERT_LE(out, 186.0f) << i;
      ASSERT_LE(std::abs(along), reach + 36.0f) << i;
    }
  }
  engine::set_view_size(saved_view);
}

// Each tomato's flight bends, over its second half, onto its slot as the orbit has turned by then: from beyond
// the screen into the orbit none of them jumps, though the orbit turns by more than a radian during a flight.
TEST(RovikEntrance, TomatoesGlideFromTheirFlightOntoTheTurningOrbit) {
  Entrance e;
  BattleFixture& f = e.f;
  RovikAbility* a = e.ability();
  std::map<RovikTomatoProjectile*, Vec2> last;  // none is freed during the entrance
  float largest_step = 0.0f;
  for (int frame = 0; frame < 900 && !a->is_initial_barrage_active(); ++frame) {
    f.driver.frame();
    for (RovikTomatoProjectile* t : a->get_tomatoes()) {
      if (t->state != State::SUMMONING && t->state != State::ORBITING) continue;
      const Vec2 p = t->get_global_position();
      if (auto seen = last.find(t); seen != last.end())
        largest_step = std::max(largest_step, p.distance_to(seen->second));
      last[t] = p;
    }
  }
  ASSERT_TRUE(a->is_initial_barrage_active());
  EXPECT_EQ(last.size(), 16u);
  EXPECT_LT(largest_step, 60.0f);
}

// Where a tomato on its way or in its orbit slot is seen does not hang on where its layer sits: the layer moved
// and turned between frames of the entrance (each case at another moment) leaves every moving tomato where an
// unmoved layer has it.
TEST(RovikEntrance, TomatoesFollowTheirPathWhereverTheLayerIsMoved) {
  struct Case {
    int moved_after;  // frames after all sixteen are made
    Vec2 shift;
    double turn;
  };
  // Each frame: where the tomatoes in flight or orbit are seen (zero for the others). The fixture seeds the
  // shared random numbers, so the two runs go one after the other.
  auto flights = [](const Case& c, bool move) {
    std::vector<std::vector<Vec2>> seen;
    std::vector<std::vector<bool>> orbiting;
    Entrance e;
    EXPECT_TRUE(e.summoned());
    e.f.driver.frame(c.moved_after);
    if (move) {
      e.f.projectile_root->set_position(c.shift);
      e.f.projectile_root->set_rotation(c.turn);
    }
    for (int frame = 0; frame < 90 && !e.ability()->is_initial_barrage_active(); ++frame) {
      e.f.driver.frame();
      auto& now = seen.emplace_back();
      auto& in_orbit = orbiting.emplace_back();
      for (RovikTomatoProjectile* t : e.ability()->get_tomatoes()) {
        const bool shown = t->state == State::SUMMONING || t->state == State::ORBITING;
        now.push_back(shown ? t->get_global_position() : Vec2());
        in_orbit.push_back(t->state == State::ORBITING);
      }
    }
    return std::pair(seen, orbiting);
  };
  const Case cases[] = {{0, {120.0f, -45.0f}, 0.0}, {12, {-300.0f, 80.0f}, 0.6}, {30, {35.0f, 210.0f}, -1.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moved_after);
    const auto [still, orbiting] = flights(c, false);
    const auto moved = flights(c, true).first;
    ASSERT_EQ(still.size(), moved.size());
    int in_flight = 0;
    int in_orbit = 0;
    for (std::size_t frame = 1; frame < still.size(); ++frame) {
      ASSERT_EQ(still[frame].size(), moved[frame].size());
      for (std::size_t i = 0; i < still[frame].size(); ++i) {
        // One still waiting to set off keeps its place in the layer, and so goes with it.
        const bool flying = still[frame][i] != Vec2() && i < still[frame - 1].size() &&
                            still[frame - 1][i] != Vec2() && still[frame][i] != still[frame - 1][i];
        if (!flying) continue;
        EXPECT_LT(still[frame][i].distance_to(moved[frame][i]), 0.05f) << frame << " " << i;
        ++(orbiting[frame][i] ? in_orbit : in_flight);
      }
    }
    EXPECT_GT(in_flight, 0);
    EXPECT_GT(in_orbit, 0);
  }
}

// While he cannot act (here: his ability switched off) the tomatoes in flight stand still, and once he
// can again every one of them ends its flight in the orbit, so the barrage has all sixteen.
TEST(RovikEntrance, TomatoesInFlightWaitWhileHeCannotAct) {
  Entrance e;
  BattleFixture& f = e.f;
  RovikAbility* a = e.ability();
  ASSERT_TRUE(e.summoned());
  f.driver.frame(20);  // the first ones are on their way, the last still waiting to set off
  a->enabled = false;
  f.driver.frame();
  std::map<RovikTomatoProjectile*, Vec2> held;
  for (RovikTomatoProjectile* t : a->get_tomatoes()) held[t] = t->get_global_position();
  f.driver.run_real_seconds(2.0);  // longer than any flight
  for (RovikTomatoProjectile* t : a->get_tomatoes()) {
    EXPECT_EQ(t->state, State::SUMMONING);
    EXPECT_EQ(t->get_global_position(), held[t]);
  }
  EXPECT_TRUE(a->get_orbit_tomatoes().empty());
  a->enabled = true;
  ASSERT_TRUE(f.driver.run_until([&] { return a->is_initial_barrage_active(); }, 600));
  EXPECT_EQ(a->get_tomatoes().size(), 16u);
  for (RovikTomatoProjectile* t : a->get_tomatoes()) EXPECT_NE(t->state, State::SUMMONING);
}

// A tomato still waiting to set off stays exactly as it is (place and turn) while he cannot act, also one whose
// wait runs out in the very frame he stops being able to: it sets off only once he can again. The sweep over
// the frame he stops in makes some wait end right then.
TEST(RovikEntrance, TomatoesYetToSetOffKeepTheirPoseWhileHeCannotAct) {
  struct Pose {
    Vec2 at;
    double turn;
  };
  auto poses = [](RovikAbility* a) {
    std::map<RovikTomatoProjectile*, Pose> out;
    for (RovikTomatoProjectile* t : a->get_tomatoes())
      if (t->state == State::SUMMONING) out[t] = {t->get_global_position(), t->get_rotation()};
    return out;
  };
  int waiting_seen = 0;
  for (int k = 0; k < 24; ++k) {
    SCOPED_TRACE(k);
    Entrance e;
    RovikAbility* a = e.ability();
    ASSERT_TRUE(e.summoned());
    e.f.driver.frame(k);
    auto before = poses(a);
    e.f.driver.frame();
    auto still = poses(a);
    std::erase_if(still, [&](const auto& kv) {
      auto seen = before.find(kv.first);
      return seen == before.end() || seen->second.at != kv.second.at || seen->second.turn != kv.second.turn;
    });
    waiting_seen += static_cast<int>(still.size());
    a->enabled = false;
    e.f.driver.frame();
    e.f.driver.run_real_seconds(0.3);
    for (const auto& [t, pose] : still) {
      EXPECT_EQ(t->get_global_position(), pose.at);
      EXPECT_EQ(t->get_rotation(), pose.turn);
    }
  }
  EXPECT_GT(waiting_seen, 0);
}

// Death during the entrance: tomatoes and marker go, the fighter is seen and solid again, nothing more runs.
TEST(RovikEntrance, DeathDuringTheSummonClearsEverything) {
  Entrance e;
  BattleFixture& f = e.f;
  ActorBody* thrower = e.thrower;
  RovikAbility* a = e.ability();
  ASSERT_TRUE(e.summoned());
  BattleFixture::health(thrower)->set_current_hp(0.0);
  EXPECT_TRUE(a->get_tomatoes().empty());
  EXPECT_EQ(a->get_landing_marker(), nullptr);
  EXPECT_TRUE(thrower->presentation_root->is_visible());
  EXPECT_FALSE(a->is_scripted_motion_active());
  EXPECT_FALSE(a->is_collision_suppressed());
  f.driver.run_real_seconds(1.0);
  EXPECT_EQ(f.projectile_root->get_child_count(), 0);
}

// Fear after the body is released used to leave the kit disabled for good (no loop, no pickups,
// exempt from the out-of-bounds rule). Now the entrance waits and goes on once the fear ends.
TEST(RovikEntrance, FearAfterTheReleaseOnlyHoldsTheEntrance) {
  BattleFixture f;
  ActorBody* thrower = f.spawn(rovik_definition(), {400, 500}, 0);
  ActorBody* enemy = f.spawn(dummy_definition("enemy", 100000), {1000, 600}, 1);
  f.start_battle();
  RovikAbility* a = ability_of(thrower);
  ASSERT_TRUE(f.driver.run_until([&] { return a->is_body_released(); }, 600));
  EXPECT_FALSE(a->is_fear_immune());
  EXPECT_FALSE(thrower->is_out_of_bounds_exempt()) << "free to move, so the out-of-bounds rule applies";
  fear(thrower, 1.5);
  std::size_t hits_before = hit_log(enemy)->hits.size();
  f.driver.run_real_seconds(1.4);
  EXPECT_EQ(hit_log(enemy)->hits.size(), hits_before) << "no throw while feared";
  EXPECT_FALSE(a->is_intro_complete());
  EXPECT_EQ(a->get_tomatoes().size(), 16u) << "the unthrown tomatoes keep circling";
  ASSERT_TRUE(f.driver.run_until([&] { return a->is_intro_complete(); }, 900));
  EXPECT_GT(hit_log(enemy)->with_tag(rovik_keys::TOMATO_TAG.str()).size(), 0u);
}

// --- orbit, throw loop and tomatoes ------------------------------------------------------

// n orbiting tomatoes sit 2 pi / n apart on a circle of radius 92 +- 5 centred 20 px above the
// body; a picked-up tomato joins at the end.
// Also after the tomatoes' layer is shifted and turned under a full orbit: the glide carries them back onto
// their slots around him, wherever the layer now sits.
TEST(RovikOrbit, SlotsAreEvenlySpacedAroundAPointAboveTheBody) {
  struct Case {
    int count;
    Vec2 shift;
    double turn;
  };
  const Case cases[] = {{16, {}, 0.0}, {5, {}, 0.0}, {16, {140.0f, -60.0f}, 0.7}, {5, {-90.0f, 35.0f}, -0.4}};
  for (const Case& c : cases) {
    const int count = c.count;
    SCOPED_TRACE(::testing::Message() << count << " turned " << c.turn);
    ReadyThrower t({500, 360}, count);
    t.start(10.0);  // nothing is thrown: no loop while he cannot act
    t.f.driver.run_real_seconds(2.0);
    if (c.turn != 0.0) {
      t.f.projectile_root->set_position(c.shift);
      t.f.projectile_root->set_rotation(c.turn);
      t.f.driver.run_real_seconds(1.5);
    }
    auto orbit = t.ability()->get_orbit_tomatoes();
    ASSERT_EQ(static_cast<int>(orbit.size()), count);
    Vec2 centre = t.thrower->get_global_position() + Vec2(0, -20);
    std::vector<double> angles;
    for (auto* tomato : orbit) {
      Vec2 o = tomato->get_global_position() - centre;
      // 92 +- 5 of wobble, and the glide trails the turning slot a little inside the circle.
      EXPECT_NEAR(o.length(), 91.0, 6.5);
      angles.push_back(std::atan2(o.y, o.x));
    }
    for (std::size_t i = 1; i < angles.size(); ++i) {
      double gap = std::remainder(angles[i] - angles[i - 1], 2.0 * std::numbers::pi);
      EXPECT_NEAR(gap, 2.0 * std::numbers::pi / count, 0.05) << i;
    }
  }
}

TEST(RovikOrbit, APickupJoinsAtTheEndAndIsRefusedWhileFeared) {
  ReadyThrower t({500, 360}, 3);
  ActorBody* enemy = t.f.spawn(dummy_definition("enemy", 100000), {900, 360}, 1);
  t.start();
  fear(t.thrower, 0.5);
  RovikTomatoProjectile* loose = throw_tomato(t.f, t.thrower, {520, 360}, enemy);
  loose->enter_orbit();  // as if it had been lying there
  EXPECT_FALSE(t.ability()->request_pickup(loose)) << "feared";
  t.f.driver.run_real_seconds(0.6);
  RovikTomatoProjectile* another = throw_tomato(t.f, t.thrower, {520, 360}, enemy);
  std::size_t before = t.ability()->get_orbit_tomatoes().size();
  ASSERT_TRUE(t.ability()->request_pickup(another));
  auto orbit = t.ability()->get_orbit_tomatoes();
  ASSERT_EQ(orbit.size(), before + 1);
  EXPECT_EQ(orbit.back(), another);
  EXPECT_EQ(another->state, State::ORBITING);
  EXPECT_FALSE(t.ability()->request_pickup(another)) << "already in the orbit";
}

// Tomatoes the stage frees from outside (a round's clean-up) are dropped from the orbit before the frees
// are carried out, so the loop never throws one, also when it joined the orbit from elsewhere. Here the
// only orbiting tomato is of the last index: throwing it would start a dunk.
TEST(RovikOrbit, AFreedTomatoIsNeverThrownWhereverItJoinedFrom) {
  for (bool own : {true, false}) {
    SCOPED_TRACE(own);
    ReadyThrower t({400, 360}, 1);
    t.f.spawn(dummy_definition("enemy", 100000), {900, 360}, 1);
    RovikAbility* a = t.ability();
    RovikTomatoProjectile* freed = nullptr;
    if (own) {
      t.start(10.0);  // feared: the fresh orbit stays put
      ASSERT_EQ(a->get_orbit_tomatoes().size(), 1u);
      freed = a->get_orbit_tomatoes().front();
      cure_fear(t.thrower);
    } else {
      t.start();
      // His own tomato is thrown at once and the dunk follows; once it is over, a stray joins the orbit.
      ASSERT_TRUE(t.f.driver.run_until([&] { return a->get_orbit_tomatoes().empty() && !a->is_dunk_in_progress(); },
                                       300));
      freed = throw_tomato(t.f, t.thrower, {420, 360}, nullptr);
      freed->enter_orbit();
      ASSERT_TRUE(a->request_pickup(freed));
    }
    freed->queue_free();
    t.f.driver.frame();
    EXPECT_FALSE(a->is_dunk_in_progress()) << "a freed tomato was thrown";
    EXPECT_TRUE(a->get_orbit_tomatoes().empty());
  }
}

// The loop throws every orbiting tomato, one per voice line, and starts again once a fear ends.
TEST(RovikOrbit, ThrowLoopStopsWhileFearedAndResumesAfterwards) {
  ReadyThrower t({400, 360}, 16);
  ActorBody* enemy = t.f.spawn(dummy_definition("enemy", 100000), {900, 360}, 1);
  t.start();
  ASSERT_TRUE(t.f.driver.run_until([&] { return t.ability()->get_orbit_tomatoes().size() <= 13; }, 300));
  fear(t.thrower, 1.0);
  t.f.driver.frame();
  t.f.driver.frame();
  std::size_t left = t.ability()->get_orbit_tomatoes().size();
  t.f.driver.run_real_seconds(0.9);
  EXPECT_EQ(t.ability()->get_orbit_tomatoes().size(), left) << "no throw while feared";
  t.f.driver.run_real_seconds(0.5);
  EXPECT_LT(t.ability()->get_orbit_tomatoes().size(), left) << "the loop picked up again";
  EXPECT_GT(hit_log(enemy)->with_tag(rovik_keys::TOMATO_TAG.str()).size(), 0u);
}

// A homing tomato hits any enemy it passes; a target that dies turns it toward the nearest
// enemy; with none left it comes down 40 px ahead.
TEST(RovikTomato, HomingHitsWhateverEnemyItMeets) {
  BattleFixture f({0, 0}, {1400, 600});
  ActorBody* thrower = f.spawn(rovik_definition(), {100, 300}, 0);
  ActorBody* far = f.spawn(dummy_definition("far", 1000), {1200, 300}, 1);
  ActorBody* between = f.spawn(dummy_definition("between", 1000), {600, 300}, 1);
  RovikTomatoProjectile* tomato = throw_tomato(f, thrower, {200, 300}, far);
  ASSERT_TRUE(f.driver.run_until([&] { return tomato->state != State::HOMING; }, 120));
  EXPECT_EQ(hit_log(between)->with_tag(rovik_keys::TOMATO_TAG.str()).size(), 1u);
  EXPECT_TRUE(hit_log(far)->hits.empty());
  double rest = tomato->get_bounce_end().distance_to(between->get_global_position());
  EXPECT_GE(rest, 69.0);
  EXPECT_LE(rest, 146.0);
  f.driver.run_real_seconds(0.4);
  EXPECT_EQ(tomato->state, State::GROUNDED);
  EXPECT_FLOAT_EQ(static_cast<float>(tomato->get_rotation()), 0.0f);
}

TEST(RovikTomato, ATargetsDeathTurnsItToTheNearestEnemyOrDownAhead) {
  for (bool other_enemy : {true, false}) {
    SCOPED_TRACE(other_enemy);
    BattleFixture f({0, 0}, {1400, 600});
    ActorBody* thrower = f.spawn(rovik_definition(), {100, 300}, 0);
    ActorBody* target = f.spawn(dummy_definition("target", 1000), {1200, 300}, 1);
    ActorBody* other = other_enemy ? f.spawn(dummy_definition("other", 1000), {500, 500}, 1) : nullptr;
    RovikTomatoProjectile* tomato = throw_tomato(f, thrower, {200, 100}, target);
    f.driver.frame();
    BattleFixture::health(target)->set_current_hp(0.0);
    Vec2 before = tomato->get_global_position();
    Vec2 heading = tomato->get_homing_direction();
    if (other) {
      ASSERT_TRUE(f.driver.run_until([&] { return tomato->state != State::HOMING; }, 120));
      EXPECT_EQ(hit_log(other)->hits.size(), 1u);
    } else {
      f.driver.frame();
      EXPECT_EQ(tomato->state, State::LANDING);
      EXPECT_NEAR(tomato->get_bounce_end().distance_to(before + heading * 40.0f), 0.0, 1e-3);
    }
  }
}

// A hit beside a wall used to put the tomato to rest beyond it, out of reach for good.
TEST(RovikTomato, RestingPointsStayInsideThePlayableArena) {
  BattleFixture f;
  ActorBody* thrower = f.spawn(rovik_definition(), {640, 360}, 0);
  const engine::Rect2 arena = *f.scene->arena;
  for (Vec2 at : {Vec2{300, 360}, Vec2{980, 360}, Vec2{640, 115}, Vec2{640, 605}, Vec2{300, 115}}) {
    ActorBody* enemy = f.spawn(dummy_definition("wall_hugger", 100000), at, 1);
    for (int k = 0; k < 12; ++k) {
      RovikTomatoProjectile* tomato = throw_tomato(f, thrower, at + Vec2(0, 10), enemy);
      f.driver.frame();
      ASSERT_EQ(tomato->state, State::LANDING);
      Vec2 rest = tomato->get_bounce_end();
      EXPECT_TRUE(arena.grow(-23.0f).has_point(rest)) << at.x << "," << at.y << " -> " << rest.x << "," << rest.y;
      tomato->queue_free();
    }
    enemy->queue_free();
    f.driver.frame();
  }
}

// --- the dunk ----------------------------------------------------------------------------

// With one tomato, every throw is of the last index and offers the dunk. The stomp deals 45 and
// pushes toward the arena centre at 136.4 px/s; throughout the thrower is fear-immune, touches nothing
// and is spared the out-of-bounds rule (the stomp point may lie past a wall).
TEST(RovikDunk, TheLastTomatoSendsHimAfterItForAStomp) {
  ReadyThrower t({400, 300}, 1);
  ActorBody* enemy = t.f.spawn(dummy_definition("enemy", 100000), {800, 500}, 1);
  t.start();
  RovikAbility* a = t.ability();
  ASSERT_TRUE(t.f.driver.run_until([&] { return a->is_dunk_in_progress(); }, 60));
  auto* statuses = t.thrower->get_status_controller();
  bool immune_throughout = true;
  while (a->is_dunk_in_progress()) {
    immune_throughout = immune_throughout && a->is_fear_immune() && t.thrower->is_out_of_bounds_exempt() &&
                        !statuses->can_apply_status("TigerFearStatus") && t.thrower->get_collision_layer() == 0u;
    t.f.driver.frame();
  }
  EXPECT_TRUE(immune_throughout);
  auto dunks = hit_log(enemy)->with_tag(rovik_keys::DUNK_TAG.str());
  ASSERT_EQ(dunks.size(), 1u);
  EXPECT_DOUBLE_EQ(dunks[0].amount, 45.0);
  EXPECT_EQ(t.thrower->get_collision_layer(), ActorBody::COLLISION_LAYER);
  EXPECT_FALSE(a->is_fear_immune());
  t.f.driver.frame();
  EXPECT_TRUE(engine::Rect2(265, 80, 750, 560).grow(-71.9f).has_point(t.thrower->get_global_position()));
}

TEST(RovikDunk, TheStompPushesTowardTheArenaCentre) {
  ReadyThrower t({400, 300}, 1);
  ActorBody* enemy = t.f.spawn(dummy_definition("enemy", 100000), {900, 500}, 1);
  t.start();
  auto log = hit_log(enemy);
  ASSERT_TRUE(t.f.driver.run_until([&] { return !log->with_tag(rovik_keys::DUNK_TAG.str()).empty(); }, 120));
  t.f.driver.frame();
  Vec2 v = enemy->get_linear_velocity();
  Vec2 toward = (CENTRE - enemy->get_global_position()).normalized();
  EXPECT_NEAR(v.length(), 136.4, 12.0);
  EXPECT_GT(v.normalized().dot(toward), 0.99f);
}

TEST(RovikDunk, TheReboundKeepsClearOfEveryEdgeCornersToo) {
  ReadyThrower t({640, 360}, 1);
  const engine::Rect2 safe = engine::Rect2(265, 80, 750, 560).grow(-72.0f);
  for (Vec2 at : {Vec2{300, 115}, Vec2{980, 115}, Vec2{300, 605}, Vec2{980, 605}, Vec2{300, 360}, Vec2{640, 605}}) {
    ActorBody* enemy = t.f.spawn(dummy_definition("cornered", 100000), at, 1);
    for (Vec2 approach : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 1}, Vec2{0.6f, -0.8f}}) {
      Vec2 stomp = at - Vec2(0, 60);
      Vec2 end = t.ability()->dunk_safe_landing_position(enemy, stomp, approach);
      EXPECT_TRUE(safe.grow(0.01f).has_point(end)) << at.x << "," << at.y << " -> " << end.x << "," << end.y;
    }
    enemy->queue_free();
    t.f.driver.frame();
  }
}

// --- the wheel battle ----------------------------------------------------------------------

// A survivor starts the next round with a full orbit again (the stage clears the projectile layer
// between rounds, and tomatoes were only ever made by the entrance), free and seen, and throws them.
TEST(RovikWheel, ASurvivorGetsAFullOrbitForTheNextRound) {
  WheelFixture w({"data/actors/rovik"}, {"data/actors/sparring_partner", "data/actors/sparring_partner"});
  ASSERT_NE(w.stage, nullptr);
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  ActorBody* thrower = w.active(0);
  RovikAbility* a = ability_of(thrower);
  // The first opponent falls while the thrower's entrance is still summoning.
  ASSERT_TRUE(w.driver.run_until([&] { return a->get_tomatoes().size() == 16; }, 600));
  ActorBody* first = w.active(1);
  ASSERT_NE(first, nullptr);
  WheelFixture::kill(first);
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::COUNTDOWN, 600));
  w.driver.frame();
  EXPECT_EQ(a->get_orbit_tomatoes().size(), 16u);
  EXPECT_EQ(w.projectile_count(), 16);
  EXPECT_TRUE(a->is_intro_complete());
  EXPECT_TRUE(thrower->presentation_root->is_visible());
  EXPECT_FALSE(thrower->is_out_of_bounds_exempt());
  w.driver.run_real_seconds(1.0);
  EXPECT_EQ(a->get_orbit_tomatoes().size(), 16u) << "nothing thrown before the round starts";
  ActorBody* second = w.active(1);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  double hp = BattleFixture::health(second)->current_hp;
  EXPECT_TRUE(w.driver.run_until([&] { return BattleFixture::health(second)->current_hp < hp; }, 300))
      << "the new orbit is thrown at the next opponent";
}
