// The tiger's kit in a small headless battle: a tiger with only its own
// ability (so it stands still unless the kit moves it) against still dummies
// that log every hit they take.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/canvas_layer.hpp"
#include "engine/render/line2d.hpp"
#include "game/fighter/fear_queries.hpp"
#include "game/kits/tiger/tiger_ability.hpp"
#include "game/kits/tiger/tiger_bleed_status.hpp"
#include "game/kits/tiger/tiger_effects.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/kits/tiger/tiger_fear_status.hpp"
#include "support/kit_test_support.hpp"
#include "support/wheel_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {

// Game seconds per driver frame, used as the unit of tolerance: a timer noticed at frame ends can
// be off by a frame at either end of the measured span.
constexpr double FRAME = 1.0 / 60.0;
const std::string TIGER = "scripts/abilities/tiger_ability";

// Stand-ins for the kits that are spared from fear.
class FearImmuneStandIn : public BaseAbility {
 public:
  FearImmuneStandIn() : BaseAbility("FearImmuneStandIn") {}
  bool is_fear_immune() const override { return true; }
};
class StatusImmuneStandIn : public BaseAbility {
 public:
  StatusImmuneStandIn() : BaseAbility("StatusImmuneStandIn") {}
  bool is_status_immune(engine::StringName name) const override { return name == TIGER_FEAR_STATUS_NAME; }
};
// Answers through a second base, ScooterRiderQuery, so the rider is recognised by that interface
// and not by a BaseAbility method.
class ScooterStandIn : public BaseAbility, public ScooterRiderQuery {
 public:
  ScooterStandIn() : BaseAbility("ScooterStandIn") {}
  bool riding = true;
  bool is_riding_scooter() const override { return riding; }
};
// Registered under paths so that a dummy can be given them as extra components by name, the way
// real abilities are.
ARENA_REGISTER_COMPONENT("tests/tiger_fear_immune_stand_in", FearImmuneStandIn);
ARENA_REGISTER_COMPONENT("tests/tiger_status_immune_stand_in", StatusImmuneStandIn);
ARENA_REGISTER_COMPONENT("tests/tiger_scooter_stand_in", ScooterStandIn);

struct TigerBattle : BattleFixture {
  // The default arena is 1400 by 1000; a test with a longer pounce asks for a wider one.
  explicit TigerBattle(Vec2 size = {1400, 1000}) : BattleFixture({0, 0}, size) {}
  ActorBody* tiger = nullptr;

  // A still tiger (`move_speed` 0) keeps its distance through a roar charge.
  ActorBody* spawn_tiger(Vec2 at, const std::string& id = "tiger", int team = 0, double move_speed = -1.0) {
    ActorDefinitionPtr def = fighter_definition("tiger", {TIGER});
    def->id = engine::StringName(id);
    // Any negative speed means keep the definition's own, because 0.0 is itself a valid request
    // for a tiger that stays put.
    if (move_speed >= 0.0) def->move_speed = move_speed;
    ActorBody* t = spawn(def, at, team);
    // Runs the calls deferred by the spawn now, so the tests can use the actor before the first
    // frame.
    tree.flush_deferred();
    // The first tiger becomes the one ability() uses when it gets no argument; later ones must be
    // passed explicitly.
    if (!tiger) tiger = t;
    return t;
  }
  ActorBody* dummy(const std::string& id, Vec2 at, double hp = 100000.0, std::vector<std::string> extra = {}) {
    ActorBody* d = spawn(dummy_definition(id, hp, std::move(extra)), at, 1);
    tree.flush_deferred();
    return d;
  }
  TigerAbility* ability(ActorBody* t = nullptr) const {
    return (t ? t : tiger)->get_ability_controller()->get_ability_as<TigerAbility>(TigerAbility::NODE_NAME);
  }
  // Null while the actor does not carry the status, which is how the tests tell frightened from
  // unfrightened.
  static TigerFearStatus* fear(ActorBody* a) {
    return a->get_status_controller()->get_status_as<TigerFearStatus>(TIGER_FEAR_STATUS_NAME);
  }
  static TigerBleedStatus* bleed(ActorBody* a) {
    return a->get_status_controller()->get_status_as<TigerBleedStatus>(engine::StringName("TigerBleedStatus"));
  }
  double now() const { return tree.get_game_time(); }
  // Steps until `done` holds (at most `seconds`); the game time it held at, or -1.
  template <typename F>
  double run_until(F done, double seconds) {
    // Steps first and checks afterwards, so even a condition that already holds costs one frame.
    // The added 0.5 rounds to the nearest count: 1.5 s gives 90 steps. The -1 of a failure falls
    // outside the expected times that are compared later.
    for (int i = 0, n = static_cast<int>(seconds * 60.0 + 0.5); i < n; ++i) {
      driver.frame();
      if (done()) return now();
    }
    return -1.0;
  }
};

}  // namespace

TEST(TigerRoar, FrightensAStillOpponentOnTheRoarTimeline) {
  TigerBattle f;
  f.spawn_tiger({500, 500}, "tiger", 0, 0.0);
  ActorBody* d = f.dummy("d", {800, 500});
  f.start_battle();
  auto* actions = d->controller<ActionController>();
  // Keeps the dummy busy beforehand, so that is_busy() turning false below can be put down to the
  // fright.
  ASSERT_TRUE(actions->submit_request(ActionRequest::start(d, engine::StringName("busy"), 30.0, 5)));

  // The timeline adds up to 2.0 s until the charge, 0.55 s of charging and 0.30 s until the wave
  // reaches a dummy 300 px away: fear at about 2.85 s. Each span is measured from the previous
  // event, so errors do not pile up.
  double charge = f.run_until([&] { return f.ability()->is_charging_roar(); }, 3.0);
  EXPECT_NEAR(charge, 2.0, 2 * FRAME);
  double roar = f.run_until([&] { return !f.ability()->is_charging_roar(); }, 1.0);
  EXPECT_NEAR(roar - charge, 0.55, 2 * FRAME);
  double scared = f.run_until([&] { return f.fear(d) != nullptr; }, 1.0);
  EXPECT_NEAR(scared - roar, 0.30, 3 * FRAME);
  EXPECT_NEAR(f.ability()->get_claw_timer(), 0.48, 2 * FRAME);
  EXPECT_FALSE(actions->is_busy()) << "the fright ends the current action";
  ASSERT_NE(f.fear(d)->get_label(), nullptr);
  EXPECT_EQ(f.fear(d)->get_label()->get_text(), "恐惧");

  // A few frames for the flight to get going before its speed is read: 0.45 * 300 = 135 px/s.
  for (int i = 0; i < 6; ++i) f.driver.frame();
  Vec2 v = d->get_linear_velocity();
  EXPECT_NEAR(v.length(), 135.0, 1.0) << "0.45 of its 300 px/s";
  EXPECT_GT(v.x, 0.0f) << "away from the tiger";
  double gone = f.run_until([&] { return f.fear(d) == nullptr; }, 3.0);
  EXPECT_NEAR(gone - scared, 2.0, 3 * FRAME);
}

TEST(TigerRoar, SparesTheFarTheWideAndTheImmuneYetSweepsThemAll) {
  struct Case {
    const char* what;
    Vec2 at;
    std::vector<std::string> extra;
    bool swept;
  } cases[] = {
      {"520 px away", {1020, 500}, {}, false},
      {"fear immune", {800, 500}, {"tests/tiger_fear_immune_stand_in"}, true},
      {"status immune", {800, 500}, {"tests/tiger_status_immune_stand_in"}, true},
      {"riding a scooter", {800, 500}, {"tests/tiger_scooter_stand_in"}, true},
  };
  for (const auto& c : cases) {
    TigerBattle f;
    f.spawn_tiger({500, 500}, "tiger", 0, 0.0);
    ActorBody* d = f.dummy("d", c.at, 100000.0, c.extra);
    f.start_battle();
    f.run_until([&] { return f.ability()->is_charging_roar(); }, 3.0);
    f.run_until([&] { return !f.ability()->is_charging_roar(); }, 1.0);
    bool seen_timer = false;
    // 45 frames are 0.75 s, well past the 0.30 s in which a dummy at 300 px was reached above.
    for (int i = 0; i < 45; ++i) {
      f.driver.frame();
      EXPECT_EQ(f.fear(d), nullptr) << c.what;
      // The timer counts down right after it is set, so its starting value shows in one frame.
      // Looking at each frame with a tolerance of 1e-6 catches it there.
      seen_timer = seen_timer || std::abs(f.ability()->get_claw_timer() - 0.48) < 1e-6;
    }
    EXPECT_EQ(seen_timer, c.swept) << c.what << ": a sweep sets the claw timer, refused or not";
  }
}

TEST(TigerRoar, NinetyDegreesOffTheBearingIsNeverFrightened) {
  TigerBattle f;
  f.spawn_tiger({500, 500}, "tiger", 0, 0.0);
  ActorBody* ahead = f.dummy("ahead", {800, 500});
  // Straight below the tiger and 320 px off, while the other dummy is 300 px to the right. Both
  // are within range, so the angle alone must spare this one.
  ActorBody* side = f.dummy("side", {500, 820});
  f.start_battle();
  f.run_until([&] { return f.fear(ahead) != nullptr; }, 4.0);
  // Another second after the first fright, so the remaining waves have time to pass as well.
  for (int i = 0; i < 60; ++i) f.driver.frame();
  EXPECT_EQ(f.fear(side), nullptr);
}

// The waves of one roar look at the opponents together. One that steps onto an arc is seen there at the
// next update, whichever waves are still sweeping: the first one's, a middle one's while the later ones follow
// it, or the last one's once those before it have gone.
TEST(TigerRoar, AnOpponentSteppingOntoAnArcIsSeenThereAtTheNextUpdate) {
  struct Case {
    const char* what;
    int wave;          // the wave whose arc it steps onto
    int waves_left;    // once this many waves are left sweeping
  } cases[] = {
      {"the first wave, all five sweeping", 0, 5},
      {"a middle wave, all five sweeping", 2, 5},
      {"the last wave, alone", 4, 1},
  };
  for (const auto& c : cases) {
    TigerBattle f;
    f.spawn_tiger({500, 500}, "tiger", 0, 0.0);
    f.dummy("ahead", {800, 500});  // sets the bearing: straight to the right
    ActorBody* mover = f.dummy("mover", {100, 500});  // behind the tiger: never on an arc
    f.start_battle();
    f.run_until([&] { return f.ability()->is_charging_roar(); }, 3.0);
    f.run_until([&] { return !f.ability()->is_charging_roar(); }, 1.0);
    // Lists the waves in child order and leaves out those already queued for deletion, which would
    // otherwise still be counted as sweeping.
    auto waves = [&] {
      std::vector<tiger_effects::TigerRoarWave*> out;
      for (engine::Node* n : battle_scene(f.tiger)->get_children())
        if (auto* w = dynamic_cast<tiger_effects::TigerRoarWave*>(n); w && !w->is_queued_for_deletion())
          out.push_back(w);
      return out;
    };
    // Two frames into the chosen wave's sweep with that many waves left (the last sweeps alone for four).
    int ready = 0;
    for (int i = 0; i < 120 && ready < 2; ++i) {
      f.driver.frame();
      auto w = waves();
      // Waves that are gone shift the index. With one left of five, wave 4 sits at 4 - (5 - 1) =
      // 0; with all five there, wave 2 stays at 2.
      const auto chosen = static_cast<std::size_t>(c.wave - (5 - c.waves_left));
      // The size is compared first, which keeps the index in bounds. Full opacity marks a wave
      // that has begun to sweep, and a frame that fails either test starts the count again.
      ready = (static_cast<int>(w.size()) == c.waves_left && w[chosen]->get_opacity() >= 1.0) ? ready + 1 : 0;
    }
    ASSERT_EQ(ready, 2) << c.what;
    auto w = waves();
    tiger_effects::TigerRoarWave* wave = w[static_cast<std::size_t>(c.wave - (5 - c.waves_left))];
    auto* arc = wave->find_child_of_type<engine::Line2D>(false);
    ASSERT_NE(arc, nullptr);
    // A point of its arc a little off the bearing, off the other fighters.
    const Vec2 on_arc = wave->get_global_position() + arc->get_points()[8];
    // Confirms that the mover is still unafraid, so the fear found one frame later comes from the
    // step onto the arc.
    ASSERT_EQ(f.fear(mover), nullptr) << c.what;
    mover->move_now(on_arc);
    f.driver.frame();
    EXPECT_NE(f.fear(mover), nullptr) << c.what;
  }
}

TEST(TigerRoar, AloneAfterTheResultItRoarsEvery455Seconds) {
  TigerBattle f;
  f.spawn_tiger({500, 500});
  f.start_battle();
  f.battle->set_phase(BattlePhase::RESOLVED);
  std::vector<double> starts;
  bool was = false;
  // Twelve seconds hold exactly three charges, at about 2.0, 6.55 and 11.1 s; a fourth would come
  // at 15.65 s.
  for (int i = 0; i < 12 * 60; ++i) {
    f.driver.frame();
    bool is = f.ability()->is_charging_roar();
    // Records the change from not charging to charging, so a charge that lasts many frames is
    // counted once.
    if (is && !was) starts.push_back(f.now());
    was = is;
  }
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_NEAR(starts[0], 2.0, 2 * FRAME);
  // Each count may take one step more than its exact length.
  EXPECT_NEAR(starts[1] - starts[0], 4.55, 3 * FRAME);
  EXPECT_NEAR(starts[2] - starts[1], 4.55, 3 * FRAME);
}

TEST(TigerClaw, DashesAtAnOpponentWithinReachAndHitsAtTheNextStep) {
  TigerBattle f;
  f.spawn_tiger({500, 500});
  ActorBody* d = f.dummy("d", {640, 500});
  f.start_battle();
  double start = f.run_until([&] { return f.ability()->is_claw_dashing(); }, 1.0);
  EXPECT_NEAR(start, 0.2, 2 * FRAME);
  // The dash is timed to cover the distance at 760 px/s: 140 / 760 = 0.184 s. It is read in the
  // frame the dash begins, before the countdown has started.
  EXPECT_NEAR(f.ability()->get_claw_dash_timer(), 140.0 / 760.0, 1e-6);
  EXPECT_NEAR(f.ability()->get_claw_timer(), 0.9, 1e-9);
  f.driver.frame();
  auto claws = hit_log(d)->with_tag("tiger_claw");
  ASSERT_EQ(claws.size(), 1u) << "the hit lands at the next step";
  EXPECT_DOUBLE_EQ(claws[0].amount, 30.0);
  double next = f.run_until([&] { return hit_log(d)->with_tag("tiger_claw").size() == 2; }, 1.5);
  // The claw timer restarts at 0.9 when the dash begins, and the hit follows one step later, which
  // is the extra FRAME.
  EXPECT_NEAR(next - start, 0.9 + FRAME, 2 * FRAME);
}

TEST(TigerClaw, NoClawAt160Pixels) {
  TigerBattle f;
  f.spawn_tiger({500, 500});
  ActorBody* d = f.dummy("d", {660, 500});
  f.start_battle();
  // 110 frames are 1.83 s, so the check ends before the first roar at 2.0 s, after which a claw
  // may rush from afar. At 140 px the claw would have come at 0.2 s.
  for (int i = 0; i < 110; ++i) f.driver.frame();
  EXPECT_FALSE(f.ability()->is_claw_dashing());
  EXPECT_TRUE(hit_log(d)->hits.empty());
}

TEST(TigerClaw, AfterARoarTheFirstClawRushesAFrightenedOpponentFromAfar) {
  TigerBattle f;
  f.spawn_tiger({300, 500});
  // At the default range a dummy 520 px away was out of reach, so the field is raised before the
  // battle starts.
  f.ability()->roar_range = 700.0;  // so the roar reaches 600 px
  ActorBody* d = f.dummy("d", {900, 500});
  f.start_battle();
  f.run_until([&] { return f.fear(d) != nullptr; }, 4.0);
  double rush = f.run_until([&] { return f.ability()->is_claw_dashing(); }, 1.0);
  ASSERT_GT(rush, 0.0);
  EXPECT_TRUE(f.ability()->is_feared_rush_used());
  // The dash is flagged one step before the body moves, so the rush speed is read a frame later.
  f.driver.frame();
  EXPECT_NEAR(f.tiger->get_linear_velocity().length(), 880.0, 1.0);
  double hit = f.run_until([&] { return !hit_log(d)->with_tag("tiger_claw").empty(); }, 1.5);
  ASSERT_GT(hit, 0.0);
  // The rush strikes once within 220 px. The tiger covers 14.7 px a step, so it may be up to that
  // much off when the hit is noticed.
  EXPECT_LE(f.tiger->get_global_position().distance_to(d->get_global_position()), 220.0 + 880.0 * FRAME);
}

TEST(TigerBleed, OneLayerDealsSevenTicksAndFeedsItsTigersPool) {
  TigerBattle f;
  ActorBody* t = f.spawn_tiger({300, 300});
  // With its ability off the tiger neither claws nor roars, so each hit logged below comes from
  // the bleed. Its pool is still credited.
  f.ability(t)->enabled = false;
  ActorBody* d = f.dummy("d", {900, 700});
  f.start_battle();
  auto* b = d->get_status_controller()->add_status_as<TigerBleedStatus>(TigerBleedStatus::SCRIPT);
  // The status needs its tiger before it gets a layer, since a layer added without an argument has
  // to be credited to someone.
  b->initialize_bleed(t);
  b->add_layer();
  for (int i = 0; i < 5 * 60; ++i) f.driver.frame();
  auto ticks = hit_log(d)->with_tag("tiger_bleed");
  EXPECT_EQ(ticks.size(), 7u);
  // Seven ticks of 10 each, and the pool below grows by the same 70. When the last layer runs out,
  // the status removes itself.
  EXPECT_DOUBLE_EQ(hit_log(d)->total(), 70.0);
  EXPECT_DOUBLE_EQ(f.ability(t)->execute_pool, 70.0);
  EXPECT_EQ(f.bleed(d), nullptr);
}

TEST(TigerBleed, TwoLayersASecondApartCountDownOnTheLabel) {
  TigerBattle f;
  ActorBody* t = f.spawn_tiger({300, 300});
  f.ability(t)->enabled = false;
  ActorBody* d = f.dummy("d", {900, 700});
  f.start_battle();
  auto* b = d->get_status_controller()->add_status_as<TigerBleedStatus>(TigerBleedStatus::SCRIPT);
  b->initialize_bleed(t);
  b->add_layer();
  for (int i = 0; i < 60; ++i) f.driver.frame();
  b->add_layer();
  EXPECT_EQ(b->get_label()->get_text(), "流血 x2");
  // The count stays while the label is written over or freed: the next tick shows it again all the same.
  b->get_label()->set_text("");
  f.driver.frame();
  EXPECT_EQ(b->get_label()->get_text(), "流血 x2") << "written over";
  b->get_label()->detach_and_free();
  f.driver.frame();
  ASSERT_NE(b->get_label(), nullptr);
  EXPECT_EQ(b->get_label()->get_text(), "流血 x2") << "freed";
  // Counting from the first layer, 60 + 1 + 1 + 179 = 241 frames have run, just over 4.0 s: the
  // first layer has ended and the second, a second younger, has not. The next 60 frames take it
  // past 5.0 s.
  for (int i = 0; i < 3 * 60 - 1; ++i) f.driver.frame();  // 4.0 s after the first
  ASSERT_NE(f.bleed(d), nullptr);
  EXPECT_EQ(f.bleed(d)->get_label()->get_text(), "流血 x1");
  for (int i = 0; i < 60; ++i) f.driver.frame();  // 5.0 s
  EXPECT_EQ(f.bleed(d), nullptr);
}

TEST(TigerBleed, EachTigersLayersCreditThatTiger) {
  TigerBattle f;
  ActorBody* a = f.spawn_tiger({300, 300}, "tiger_a");
  ActorBody* b = f.spawn_tiger({300, 700}, "tiger_b");
  f.ability(a)->enabled = false;
  f.ability(b)->enabled = false;
  ActorBody* d = f.dummy("d", {900, 500});
  f.start_battle();
  auto* s = d->get_status_controller()->add_status_as<TigerBleedStatus>(TigerBleedStatus::SCRIPT);
  // Initialised with one tiger, but each layer below names its own, so the credit must follow the
  // layer and not the status.
  s->initialize_bleed(a);
  s->add_layer(a);
  s->add_layer(b);
  EXPECT_EQ(s->get_label()->get_text(), "流血 x2");
  for (int i = 0; i < 5 * 60; ++i) f.driver.frame();
  double from_a = 0.0, from_b = 0.0;
  // The conditional picks which sum to add to. Whatever is not from tiger_a goes to from_b, so a
  // stray source would upset the second total.
  for (const auto& h : hit_log(d)->with_tag("tiger_bleed")) (h.source == "tiger_a" ? from_a : from_b) += h.amount;
  EXPECT_DOUBLE_EQ(from_a, 70.0);
  EXPECT_DOUBLE_EQ(from_b, 70.0);
  EXPECT_DOUBLE_EQ(f.ability(a)->execute_pool, 70.0);
  EXPECT_DOUBLE_EQ(f.ability(b)->execute_pool, 70.0);
}

TEST(TigerBleed, ADeadTigersLayersRunOutHarmlesslyWhileTheOthersGoOn) {
  TigerBattle f;
  ActorBody* a = f.spawn_tiger({300, 300}, "tiger_a");
  ActorBody* b = f.spawn_tiger({300, 700}, "tiger_b");
  f.ability(a)->enabled = false;
  f.ability(b)->enabled = false;
  ActorBody* d = f.dummy("d", {900, 500});
  f.start_battle();
  auto* s = d->get_status_controller()->add_status_as<TigerBleedStatus>(TigerBleedStatus::SCRIPT);
  s->initialize_bleed(a);
  s->add_layer(a);
  s->add_layer(b);
  // Killed before any tick, so its layer must add nothing: the expected 70 is the yield of one
  // layer, not two.
  f.health(a)->apply_damage(1e9, nullptr);
  for (int i = 0; i < 5 * 60; ++i) f.driver.frame();
  for (const auto& h : hit_log(d)->with_tag("tiger_bleed")) EXPECT_EQ(h.source, "tiger_b");
  EXPECT_DOUBLE_EQ(hit_log(d)->total(), 70.0);
}

TEST(TigerExecution, WindupPounceAndBiteKillALowOpponent) {
  TigerBattle f;
  f.spawn_tiger({300, 500});
  ActorBody* d = f.dummy("d", {800, 500}, 150.0);
  f.start_battle();
  // Elsewhere dummies with 150 or 180 hit points start a windup with no pool at all; the 40 here
  // is what the bite has to empty.
  f.ability()->add_execute_pool(40.0);
  double windup = f.run_until([&] { return f.ability()->is_in_windup(); }, 0.5);
  double pounce = f.run_until([&] { return f.ability()->is_pouncing(); }, 2.0);
  EXPECT_NEAR(pounce - windup, 1.0, 2 * FRAME);
  // During the pounce the tiger is on no collision layer, so bodies in its path do not stop it.
  // The layer must return when it lands.
  EXPECT_EQ(f.tiger->get_collision_layer(), 0u);
  double landed = f.run_until([&] { return !f.ability()->is_pouncing(); }, 1.0);
  EXPECT_NEAR(landed - pounce, 0.35, 3 * FRAME);
  EXPECT_NE(f.tiger->get_collision_layer(), 0u) << "collisions are back";
  EXPECT_NEAR(f.ability()->get_execute_cooldown(), 5.0, 1e-9);
  // Pool and cooldown change on landing, while the victim dies 0.08 s later, so both are checked
  // before waiting for the death.
  EXPECT_DOUBLE_EQ(f.ability()->execute_pool, 0.0) << "a bite empties the pool";
  EXPECT_NE(f.ability()->get_teeth_overlay(), nullptr);
  double dead = f.run_until([&] { return !d->is_alive(); }, 0.5);
  EXPECT_NEAR(dead - landed, 0.08, 2 * FRAME);
  EXPECT_EQ(hit_log(d)->with_tag("tiger_execute").size(), 1u);
}

TEST(TigerExecution, AWindupOnANearOpponentIsGivenUpAtFourSeconds) {
  TigerBattle f;
  f.spawn_tiger({500, 500});
  f.ability()->claw_damage = 0.0;  // the claws still come; they must not finish it
  f.dummy("d", {700, 500}, 180.0);
  f.start_battle();
  double windup = f.run_until([&] { return f.ability()->is_in_windup(); }, 0.5);
  // At 200 px the windup does not turn into a pounce, while at 500 px it did after 1.0 s. Giving
  // up still costs the full 5 s cooldown.
  double given_up = f.run_until([&] { return !f.ability()->is_in_windup(); }, 5.0);
  EXPECT_FALSE(f.ability()->is_pouncing());
  EXPECT_NEAR(given_up - windup, 4.0, 2 * FRAME);
  EXPECT_NEAR(f.ability()->get_execute_cooldown(), 5.0, 1e-9);
}

TEST(TigerExecution, APounceAtAFarTargetEndsWithoutABite) {
  // Widened to 2000 px so that no wall cuts the pounce short.
  TigerBattle f({2000, 1000});
  f.spawn_tiger({100, 500});
  ActorBody* d = f.dummy("d", {1000, 500}, 150.0);
  f.start_battle();
  f.run_until([&] { return f.ability()->is_pouncing(); }, 2.0);
  Vec2 from = f.tiger->get_global_position();
  f.run_until([&] { return !f.ability()->is_pouncing(); }, 1.0);
  // The target is 900 px away, so a flight of 747.5 px falls about 150 px short of it.
  EXPECT_NEAR(f.tiger->get_global_position().distance_to(from), 747.5, 20.0);
  // Half a second, far longer than the 0.08 s a bite takes after landing.
  for (int i = 0; i < 30; ++i) f.driver.frame();
  EXPECT_TRUE(d->is_alive());
  EXPECT_TRUE(hit_log(d)->with_tag("tiger_execute").empty());
}

TEST(TigerExecution, TeethSizesFollowTheVictimsBody) {
  struct Case {
    // Height is 4.4 times the radius, width 1.8 times the height kept within 120 to 320, and the
    // gap a fifth of the height but at least 24. Radius 42 gives 184.8, then 332.6 cut to 320, and
    // 36.96; radius 10 gives 44, then 79.2 raised to 120, and 8.8 raised to 24.
    double radius, height, width, gap;
  } cases[] = {{42, 184.8, 320.0, 36.96}, {32, 140.8, 253.44, 28.16}, {10, 44.0, 120.0, 24.0}};
  for (const auto& c : cases) {
    auto s = TigerAbility::teeth_sizes(c.radius, 400.0);
    EXPECT_NEAR(s.height, c.height, 1e-9) << c.radius;
    EXPECT_NEAR(s.width, c.width, 1e-9) << c.radius;
    EXPECT_NEAR(s.gap, c.gap, 1e-9) << c.radius;
    // The scale stretches a picture 400 wide to the chosen width, so 320 gives 0.8. A picture of
    // width 0 cannot be divided by and gets a fixed 0.25.
    EXPECT_NEAR(s.scale, c.width / 400.0, 1e-12) << c.radius;
  }
  EXPECT_DOUBLE_EQ(TigerAbility::teeth_sizes(42, 0.0).scale, 0.25);
}

TEST(TigerExecution, TheBloodAuraShowsThePool) {
  TigerBattle f;
  f.spawn_tiger({500, 500});
  f.start_battle();
  TigerAbility* t = f.ability();
  ASSERT_NE(t->get_blood_aura(), nullptr);
  EXPECT_EQ(t->get_blood_aura()->get_child_count(), 0) << "no pool, no aura";
  for (int i = 0; i < 3; ++i) t->add_execute_pool(10.0);
  ASSERT_EQ(t->get_blood_aura()->get_child_count(), 2);
  auto* outer = dynamic_cast<engine::Line2D*>(t->get_blood_aura()->get_child(0));
  ASSERT_NE(outer, nullptr);
  // A pool of 30 out of 300 would give 5.5 px, so the lower limit of a quarter applies: 55 / 4 =
  // 13.75.
  EXPECT_NEAR(outer->get_point_position(0).length(), 13.75, 1e-4) << "a quarter of its size at least";
  // The outer ring grows with the pool up to 55 px at a full pool, and no further.
  struct Size {
    double pool, outer_radius;
  } sizes[] = {{150.0, 27.5}, {300.0, 55.0}, {5000.0, 55.0}};
  for (const Size& s : sizes) {
    // Emptied directly so that the amount added next is the whole pool; the aura is then looked at
    // after add_execute_pool() has run. Half a pool, 150, gives 27.5 px.
    t->execute_pool = 0.0;
    t->add_execute_pool(s.pool);
    ASSERT_EQ(t->get_blood_aura()->get_child_count(), 2) << s.pool;
    // Fetched again after each change instead of reusing the earlier pointer, whose ring may have
    // been replaced.
    outer = dynamic_cast<engine::Line2D*>(t->get_blood_aura()->get_child(0));
    ASSERT_NE(outer, nullptr);
    EXPECT_NEAR(outer->get_point_position(0).length(), s.outer_radius, 1e-4) << s.pool;
  }
}

// The tiger has no round reset: a survivor keeps its pool and its execution
// rhythm into the next round, and the stage's clean-up takes the beaten
// fighter with the fear and bleed it carried.
TEST(TigerWheel, TheSurvivorKeepsItsPoolIntoTheNextRound) {
  // Two opponents, so that a second round follows once the first is beaten.
  WheelFixture w({"data/actors/tiger"}, {"data/actors/sparring_partner", "data/actors/sparring_partner"});
  ASSERT_NE(w.stage, nullptr);
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  ActorBody* tiger = w.active(0);
  auto* ability = tiger->get_ability_controller()->get_ability_as<TigerAbility>(TigerAbility::NODE_NAME);
  ASSERT_NE(ability, nullptr);
  ActorBody* first = w.active(1);
  ability->add_execute_pool(50.0);
  auto* bleed = first->get_status_controller()->add_status_as<TigerBleedStatus>(TigerBleedStatus::SCRIPT);
  ASSERT_NE(bleed, nullptr);
  bleed->initialize_bleed(tiger);
  bleed->add_layer();
  engine::Weak<ActorBody> beaten(first);

  // No frame runs between adding the layer and the kill, so the bleed cannot tick and feed the
  // pool, which must stay at exactly 50.
  WheelFixture::kill(first);
  ASSERT_EQ(w.stage->get_phase(), WheelBattleStage::Phase::INTERMISSION);
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 900));
  EXPECT_EQ(w.active(0), tiger);
  EXPECT_FALSE(beaten.get()) << "the beaten fighter and its statuses are gone";
  EXPECT_DOUBLE_EQ(ability->execute_pool, 50.0);
  ASSERT_NE(ability->get_blood_aura(), nullptr);
  // The second sparring partner (100 HP) falls to the execution in the new round.
  engine::Weak<ActorBody> second(w.active(1));
  ASSERT_NE(second.get(), nullptr);
  // The weak reference is tested first because the beaten partner may already be freed when the
  // condition is checked.
  ASSERT_TRUE(w.driver.run_until([&] { return !second.get() || !second->is_alive(); }, 600));
  EXPECT_DOUBLE_EQ(ability->execute_pool, 0.0) << "the bite emptied the pool";
}
