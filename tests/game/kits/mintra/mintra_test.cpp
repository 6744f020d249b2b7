// The wealth character's kit in a small headless battle: the fighter with its
// flight gauge, notes, coins and ingots, and still dummies that log every hit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/camera2d.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/draw_tree.hpp"
#include "engine/render/sprite2d.hpp"
#include "engine/render/view.hpp"
#include "engine/ui/range.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/kits/mintra/mintra_ability.hpp"
#include "game/kits/mintra/mintra_keys.hpp"
#include "game/kits/mintra/mintra_projectiles.hpp"
#include "game/sim/battle_sim.hpp"
#include "support/kit_test_support.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;
using State = MintraAbility::State;
using Wealth = MintraWealthProjectile::WealthType;

namespace {

const std::string MINTRA = "scripts/abilities/mintra_ability";
// The length of one driver frame in seconds. The tolerances below are written in steps because a
// state change shows up only when a frame is polled, so a time may be off by about one frame.
constexpr double STEP = 1.0 / 60.0;

// Each test, and each table case, builds its own battle, so nothing carries over between them.
// spawn_mintra has to come before ability, run_to and item, because they all work through the
// mintra pointer it sets.
struct MintraBattle : BattleFixture {
  ActorBody* mintra = nullptr;

  // Without a definition the fighter gets the default one. Tests that need sounds removed pass in
  // a definition they have already changed. The flush runs the work put off by the spawn before
  // the caller touches the ability.
  ActorBody* spawn_mintra(Vec2 at, ActorDefinitionPtr def = nullptr) {
    if (!def) def = fighter_definition("mintra", {MINTRA});
    mintra = spawn(def, at, 0);
    tree.flush_deferred();
    return mintra;
  }
  // The 100000 health is far above the 10 or 30 damage of a single hit, so a dummy outlives what
  // it logs. Team 0 is the fighter's own side and makes the dummy an ally.
  ActorBody* dummy(const std::string& id, Vec2 at, int team = 1) {
    ActorBody* d = spawn(dummy_definition(id, 100000.0), at, team);
    tree.flush_deferred();
    return d;
  }
  MintraAbility* ability() const {
    return mintra->get_ability_controller()->get_ability_as<MintraAbility>(MintraAbility::NODE_NAME);
  }
  // Gives up after max_frames, 1200 frames or 20 s by default, which is well beyond the longest
  // flight of 6.2 s. The result has to be checked, because on a timeout the ability is still in
  // some other state.
  bool run_to(State s, int max_frames = 60 * 20) {
    return driver.run_until([&] { return ability()->current_state == s; }, max_frames);
  }
  template <typename T>
  int live_count() const {
    int n = 0;
    for (engine::Node* c : projectile_root->get_children())
      if (dynamic_cast<T*>(c) && !c->is_queued_for_deletion()) ++n;
    return n;
  }
  // A coin or an ingot of the fighter's, placed and set up by hand.
  MintraWealthProjectile* item(Wealth kind, Vec2 at, double energy) {
    // The projectile root takes ownership and the returned pointer only borrows. The 30.0 is the
    // damage the item deals, which the damage expectations below rely on.
    auto* p = projectile_root->add(std::make_unique<MintraWealthProjectile>());
    p->setup(nullptr, at, kind, 30.0, energy, mintra, combat, "");
    return p;
  }
};

}  // namespace

// The flights last as long as their sounds, alternating; without the second the first repeats.
TEST(Mintra, FlightsLastAsLongAsTheirFlightSounds) {
  struct Case {
    const char* name;
    bool second_sound;
    std::vector<double> flights;
  } cases[] = {
      {"both sounds", true, {6.2, 4.8, 6.2}},
      {"no second sound", false, {6.2, 6.2, 6.2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MintraBattle f;
    ActorDefinitionPtr def = fighter_definition("mintra", {MINTRA});
    // The definition is changed before the spawn, so the ability never gets to see the second
    // sound.
    if (!c.second_sound) def->audio_library.erase(mintra_keys::FLY_SOUND_2);
    f.spawn_mintra({640, 360}, def);
    f.start_battle();
    for (double expected : c.flights) {
      ASSERT_TRUE(f.run_to(State::FLYING));
      int frames = 0;
      // The comma expression counts one frame per poll and then tests the state, so frames ends up
      // as the measured length of the flight: about 372 for 6.2 s and 288 for 4.8 s.
      ASSERT_TRUE(f.driver.run_until([&] { return ++frames, f.ability()->current_state == State::NORMAL; }, 60 * 10));
      EXPECT_NEAR(frames * STEP, expected, 1.5 * STEP);
      EXPECT_NEAR(f.ability()->fly_duration, expected, 1e-3);
      // Landing leaves the gauge at zero, so 100 fills it in one call. The ability leaves NORMAL
      // within that call, and the next turn of the loop waits for a new flight.
      f.ability()->on_energy_gained(100.0);  // a full gauge: the next take-off
      EXPECT_EQ(f.ability()->current_state, State::STARTUP);
    }
  }
}

TEST(Mintra, GaugeIsFullAtTakeOffDrainsEvenlyAndTheFlightIsFaster) {
  MintraBattle f;
  f.spawn_mintra({640, 360});
  f.start_battle();
  MintraAbility* a = f.ability();
  // The flight changes move_speed in the definition itself, so the ground value has to be read
  // before take-off to have something to compare with.
  const double ground_speed = f.mintra->context->definition->move_speed;
  engine::ProgressBar* bar = a->get_gauge_bar();
  ASSERT_TRUE(bar);
  EXPECT_EQ(a->current_state, State::STARTUP);
  EXPECT_DOUBLE_EQ(a->fly_energy, 100.0);
  EXPECT_DOUBLE_EQ(bar->get_value(), 100.0);

  ASSERT_TRUE(f.run_to(State::FLYING));
  // The first flying frame may already have drained its share, which is 100 / 60 / 6.2 or about
  // 0.27, so the gauge need not read exactly 100 here.
  EXPECT_NEAR(a->fly_energy, 100.0, 100.0 * STEP / 6.2 + 1e-9);
  EXPECT_NEAR(f.mintra->context->definition->move_speed, ground_speed * 1.6, 1e-9);
  std::vector<double> samples;
  for (int i = 0; i < 3; ++i) {
    // 93 frames are 1.55 s, and 6.2 / 4 = 1.55, so each round drains 25. Only differences between
    // samples are compared, which cancels the unknown part of a frame at take-off.
    f.driver.frame(93);  // 1.55 s: a quarter of the 6.2 s flight
    samples.push_back(a->fly_energy);
  }
  EXPECT_NEAR(samples[0] - samples[1], 25.0, 0.5);
  EXPECT_NEAR(samples[1] - samples[2], 25.0, 0.5);
  EXPECT_DOUBLE_EQ(bar->get_value(), a->fly_energy);

  ASSERT_TRUE(f.run_to(State::NORMAL));
  EXPECT_DOUBLE_EQ(a->fly_energy, 0.0);
  EXPECT_DOUBLE_EQ(bar->get_value(), 0.0);
  EXPECT_DOUBLE_EQ(f.mintra->context->definition->move_speed, ground_speed) << "the data speed comes back";
}

// A flight length of 0 from data or settings with no flight sound: the bar stays a number.
TEST(Mintra, AZeroFlightLengthWithoutFlightSoundsGivesNoNaN) {
  MintraBattle f;
  ActorDefinitionPtr def = fighter_definition("mintra", {MINTRA});
  def->audio_library.erase(mintra_keys::FLY_SOUND_1);
  def->audio_library.erase(mintra_keys::FLY_SOUND_2);
  f.spawn_mintra({640, 360}, def);
  // With both sounds gone no sound length replaces this value, so the zero reaches the drain
  // calculation. A plain division by it would give infinity or NaN, which the isfinite checks
  // would catch.
  f.ability()->fly_duration = 0.0;
  f.start_battle();
  ASSERT_TRUE(f.run_to(State::FLYING));
  f.driver.frame();
  EXPECT_TRUE(std::isfinite(f.ability()->fly_energy));
  EXPECT_TRUE(std::isfinite(f.ability()->get_gauge_bar()->get_value()));
  EXPECT_EQ(f.ability()->current_state, State::NORMAL) << "it lands at once";
}

TEST(Mintra, EnergyOnlyCountsOnTheGroundAndNeverOverfillsTheGauge) {
  MintraBattle f;
  f.spawn_mintra({640, 360});
  f.start_battle();
  MintraAbility* a = f.ability();
  ASSERT_TRUE(f.run_to(State::FLYING));
  // One second into a 6.2 s flight the gauge stands near 84. It is well below full, so an accepted
  // gain would show and could not be hidden by the cap at 100.
  f.driver.frame(60);
  double in_flight = a->fly_energy;
  a->on_energy_gained(30.0);
  EXPECT_DOUBLE_EQ(a->fly_energy, in_flight) << "lost during the flight";

  ASSERT_TRUE(f.run_to(State::NORMAL));
  // The gauge is empty after landing, so the two gains add up to exactly 4.5 and show that small
  // amounts accumulate without a take-off.
  a->on_energy_gained(1.5);
  a->on_energy_gained(3.0);
  EXPECT_DOUBLE_EQ(a->fly_energy, 4.5);
  // 4.5 + 500 is cut to 100, and the same call starts the take-off; no frame runs between the gain
  // and the state check.
  a->on_energy_gained(500.0);
  EXPECT_DOUBLE_EQ(a->fly_energy, 100.0);
  EXPECT_EQ(a->current_state, State::STARTUP);
  a->on_energy_gained(3.0);
  EXPECT_DOUBLE_EQ(a->fly_energy, 100.0) << "lost during the take-off pause";
  EXPECT_DOUBLE_EQ(a->get_gauge_bar()->get_value(), 100.0);
}

// First cast 0.1 s after landing, then every 1.5 s; sixteen items per cast within 0.525 s.
TEST(Mintra, CastsComeEvery1_5SecondsWithSixteenItemsEach) {
  MintraBattle f;
  f.spawn_mintra({640, 360});
  f.start_battle();
  ASSERT_TRUE(f.run_to(State::NORMAL));
  const double landed = f.tree.current_game_time();
  std::vector<double> spawned;
  // Connected only after landing, so the list holds items of this stay on the ground. Each entry
  // is the game time at which one item entered the tree.
  f.tree.node_added.connect([&](engine::Node* n) {
    if (dynamic_cast<MintraWealthProjectile*>(n)) spawned.push_back(f.tree.current_game_time());
  });
  // 1.75 s is 105 frames: enough for the whole first cast, which ends by 0.1 + 0.525 = 0.625 s,
  // and for the start of the second at about 1.6 s. The second may be cut short, so below it only
  // has to be non-empty.
  f.driver.frame(static_cast<int>(1.75 * 60));
  ASSERT_EQ(f.ability()->current_state, State::NORMAL);
  std::vector<double> first, second;
  // The 1.0 s border lies in the quiet gap between the end of the first cast at 0.625 s and the
  // start of the second at 1.6 s, so no item can land in the wrong group.
  for (double t : spawned) (t < landed + 1.0 ? first : second).push_back(t - landed);
  ASSERT_EQ(first.size(), 16u);
  EXPECT_NEAR(first.front(), 0.1, 1.5 * STEP);
  EXPECT_LE(first.back() - first.front(), 0.525 + STEP);
  // The lower bound makes sure the sixteen items are spread out in time and do not all appear in
  // one frame.
  EXPECT_GE(first.back() - first.front(), 0.225 - STEP);
  ASSERT_FALSE(second.empty());
  EXPECT_NEAR(second.front() - first.front(), 1.5, 1.5 * STEP);
}

// Every item starts outside what the camera shows, at any zoom, the portrait duel camera included.
TEST(Mintra, EveryItemStartsOutsideTheVisibleView) {
  struct Case {
    const char* name;
    Vec2 view;
    float zoom;
    bool camera;
    Vec2 camera_at;
  } cases[] = {
      {"no camera", {1280, 720}, 1.0f, false, {}},
      {"zoom 1", {1280, 720}, 1.0f, true, {640, 360}},
      {"zoomed out", {1280, 720}, 0.5f, true, {640, 360}},
      {"zoomed in", {1280, 720}, 2.5f, true, {300, 200}},
      {"portrait duel camera", {720, 1280}, 0.92f, true, {700, 420}},
  };
  // The view size is shared by the whole process and not owned by the battle. The old value is
  // kept here and put back after the last case.
  const Vec2 saved_view = engine::get_view_size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::set_view_size(c.view);
    MintraBattle f;
    f.spawn_mintra({640, 360});
    // Without a camera the expected view is one view size centred on the fighter's spawn point.
    // With a camera it is replaced by the rectangle the camera reports, which accounts for its
    // position and zoom.
    engine::Rect2 visible(Vec2(640, 360) - c.view * 0.5f, c.view);
    if (c.camera) {
      auto* cam = f.scene->make_child<engine::Camera2D>("Camera");
      cam->set_position(c.camera_at);
      cam->set_zoom({c.zoom, c.zoom});
      cam->make_current();
      visible = cam->get_visible_rect();
    }
    for (int i = 0; i < 360; ++i) {
      Vec2 p = f.ability()->offscreen_start_point(i * M_PI / 180.0);
      // Distance from a point to a rectangle: on each axis, how far the point lies beyond half the
      // size, or zero if it is within. For a 1280 by 720 view centred on (640, 360), the point
      // (1350, 400) gives dx = 710 - 640 = 70 and dy = 0, so the distance is 70.
      float dx = std::max(std::abs(p.x - visible.get_center().x) - visible.size.x / 2, 0.0f);
      float dy = std::max(std::abs(p.y - visible.get_center().y) - visible.size.y / 2, 0.0f);
      ASSERT_GE(std::hypot(dx, dy), 69.9f) << "angle " << i;
    }
  }
  engine::set_view_size(saved_view);
}

// What an item brings: its energy when it reaches the fighter, double when it
// struck an enemy, whether or not the damage went through.
TEST(Mintra, ItemsBringEnergyAndHurtTheEnemiesOnTheirWay) {
  // expected_energy is what the signal must carry: the item's own energy when it reaches the
  // fighter, twice that when it strikes an enemy. In the refused case 1.5 still becomes 3.0 while
  // the damage stays 0, so the doubling hangs on the contact and not on the damage.
  struct Case {
    const char* name;
    Wealth kind;
    double energy;
    bool hits_enemy;
    bool battle_active;
    double expected_energy;
    double expected_damage;
    const char* tag;
  } cases[] = {
      {"coin reaches the fighter", Wealth::COIN, 1.5, false, true, 1.5, 0.0, ""},
      {"coin strikes an enemy", Wealth::COIN, 1.5, true, true, 3.0, 30.0, "mintra_coin"},
      {"coin refused by a resolved battle", Wealth::COIN, 1.5, true, false, 3.0, 0.0, ""},
      {"ingot strikes an enemy", Wealth::INGOT, 3.0, true, true, 6.0, 30.0, "mintra_ingot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MintraBattle f;
    f.spawn_mintra({400, 360});
    ActorBody* enemy = f.dummy("enemy", {800, 360});
    ActorBody* ally = f.dummy("ally", {600, 360}, 0);
    f.start_battle();
    // The phase is changed after the start and before the contact, so the item meets an enemy that
    // can be touched but no longer hurt.
    if (!c.battle_active) f.battle->set_phase(BattlePhase::RESOLVED);
    MintraWealthProjectile* p = f.item(c.kind, {620, 360}, c.energy);
    std::vector<double> got;
    p->energy_gained.connect([&](double e) { got.push_back(e); });
    // The contacts are reported by hand, so the order of ally, target and second enemy is fixed
    // and does not depend on where the bodies stand.
    p->on_body_entered(ally);
    EXPECT_TRUE(got.empty()) << "allies are passed through";
    p->on_body_entered(c.hits_enemy ? enemy : f.mintra);
    p->on_body_entered(enemy);  // once consumed nothing more happens
    ASSERT_EQ(got.size(), 1u);
    EXPECT_DOUBLE_EQ(got[0], c.expected_energy);
    EXPECT_DOUBLE_EQ(hit_log(enemy)->total(), c.expected_damage);
    // front() needs at least one hit in the log, so the tag is read only in cases that expect
    // damage.
    if (c.expected_damage > 0.0) {
      EXPECT_EQ(hit_log(enemy)->hits.front().tag, c.tag);
    }
    // No frame has run since the contact, so the item is only marked for removal and can still be
    // read through p.
    EXPECT_TRUE(p->is_queued_for_deletion());
  }
}

TEST(Mintra, ItemsFlyThroughWallsToTheFighterAndVanishWhenHeDies) {
  MintraBattle f;
  f.spawn_mintra({640, 360});
  f.start_battle();
  // The item starts 760 px above the fighter, outside the arena. At 750 px/s one second brings its
  // centre to within 10 px of his, close enough to touch him.
  MintraWealthProjectile* outside = f.item(Wealth::COIN, {640, -400}, 1.5);
  double got = 0.0;
  outside->energy_gained.connect([&](double e) { got += e; });
  outside->speed = 750.0;
  f.driver.frame(60);  // 750 px: through the top wall onto the fighter
  EXPECT_DOUBLE_EQ(got, 1.5);

  MintraWealthProjectile* late = f.item(Wealth::INGOT, {640, -400}, 3.0);
  late->energy_gained.connect([&](double e) { got += e; });
  // The item removes itself from the tree, which would leave the raw pointer dangling. The weak
  // reference turns empty instead and can be asked afterwards.
  engine::Weak<MintraWealthProjectile> late_ref(late);
  BattleFixture::health(f.mintra)->set_current_hp(0);
  f.driver.frame(2);
  EXPECT_FALSE(late_ref.get()) << "removed on its next step";
  // got is shared by both items, so it would read 4.5 if the ingot had still paid its 3.0.
  EXPECT_DOUBLE_EQ(got, 1.5) << "gone without energy";
}

TEST(Mintra, NotesPassAlliesHurtEnemiesAndBreakOnWalls) {
  MintraBattle f;
  f.spawn_mintra({400, 360});
  ActorBody* enemy = f.dummy("enemy", {800, 360});
  ActorBody* ally = f.dummy("ally", {600, 360}, 0);
  auto* note = f.projectile_root->add(std::make_unique<MintraNoteProjectile>());
  // The note flies right with 10 damage. Its contacts are reported by hand: the ally must leave
  // has_hit false, so that the same note can still spend itself on the enemy.
  note->setup(nullptr, {500, 360}, {1, 0}, 10.0, f.mintra, f.combat, "");
  note->on_body_entered(ally);
  EXPECT_FALSE(note->has_hit());
  note->on_body_entered(enemy);
  EXPECT_TRUE(note->has_hit());
  ASSERT_EQ(hit_log(enemy)->hits.size(), 1u);
  EXPECT_DOUBLE_EQ(hit_log(enemy)->hits[0].amount, 10.0);
  EXPECT_EQ(hit_log(enemy)->hits[0].tag, "mintra_note");
  EXPECT_TRUE(hit_log(ally)->hits.empty());

  auto* to_wall = f.projectile_root->add(std::make_unique<MintraNoteProjectile>());
  to_wall->setup(nullptr, {400, 200}, {0, -1}, 10.0, f.mintra, f.combat, "");
  engine::Weak<MintraNoteProjectile> to_wall_ref(to_wall);
  // At 650 px/s ten frames take the note from y 200 to about y 92, still short of the wall at 80.
  // Twenty more would take it to about y -125, so it cannot miss the wall.
  f.driver.frame(10);  // 108 px up: still inside
  ASSERT_TRUE(to_wall_ref.get());
  EXPECT_FALSE(to_wall->has_hit());
  f.driver.frame(20);  // 325 px up in all: past the top wall at y 80
  EXPECT_FALSE(to_wall_ref.get()) << "broken on the wall";
}

// A note on its own flight through what stands in its way: allies and bodies
// that never move let it by, another kit's projectile breaks it, the first
// enemy takes its damage.
TEST(Mintra, NotesInFlightPassAlliesAndStillBodiesAndBreakOnProjectiles) {
  enum class Between { ALLY, STILL_BODY, PROJECTILE };
  struct Case {
    const char* name;
    Between between;
    bool enemy_hurt;
  } cases[] = {
      {"an ally", Between::ALLY, true},
      {"a body that never moves, on the fighters' layer", Between::STILL_BODY, true},
      {"another kit's projectile", Between::PROJECTILE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MintraBattle f;
    // The fighter stands at y 200, off the row at y 360 along which the note flies, so she is not
    // in its way herself.
    f.spawn_mintra({340, 200});
    ActorBody* enemy = f.dummy("enemy", {800, 360});
    ActorBody* ally = nullptr;
    switch (c.between) {
      case Between::ALLY: ally = f.dummy("ally", {600, 360}, 0); break;
      case Between::STILL_BODY: {
        auto* post = f.arena_root->make_child<engine::StaticBody2D>(engine::StringName("Post"));
        post->set_position({600, 360});
        // The post shares the collision layer of the fighters, so the layer alone cannot tell it
        // from an enemy; the note has to recognise that this body is not one it can hit.
        post->set_collision_layer(1u << 1);
        post->add_shape(engine::Shape2D::rectangle({40, 200}));
        break;
      }
      case Between::PROJECTILE: {
        auto* stone = f.projectile_root->make_child<engine::RigidBody2D>(engine::StringName("Stone"));
        stone->set_position({600, 360});
        // The stone sits on a different layer bit from the post. It is a plain rigid body, so the
        // note must break on it without knowing its class.
        stone->set_collision_layer(1u << 2);
        stone->add_shape(engine::Shape2D::circle(20.0f));
        break;
      }
    }
    f.tree.flush_deferred();
    auto* note = f.projectile_root->add(std::make_unique<MintraNoteProjectile>());
    note->setup(nullptr, {450, 360}, {1, 0}, 10.0, f.mintra, f.combat, "");
    engine::Weak<MintraNoteProjectile> ref(note);
    // From x 450 the obstacle at 600 is reached after about 14 frames and the enemy at 800 after
    // about 33, so 45 frames leave time for both meetings.
    f.driver.frame(45);  // 487 px at 650 px/s: past the enemy, before the wall and her own take-off
    EXPECT_FALSE(ref.get()) << "spent or broken";
    // The note is gone in all three cases, so only the enemy's log tells whether it passed the
    // obstacle or broke on it.
    EXPECT_EQ(hit_log(enemy)->hits.size(), c.enemy_hurt ? 1u : 0u);
    if (ally) {
      EXPECT_TRUE(hit_log(ally)->hits.empty());
    }
  }
}

TEST(Mintra, FlightSpraysNotesThatDoDamageAndDeathInFlightStopsTheHumAtOnce) {
  MintraBattle f;
  f.spawn_mintra({640, 360});
  ActorBody* enemy = f.dummy("enemy", {760, 360});
  f.start_battle();
  ASSERT_TRUE(f.run_to(State::FLYING));
  EXPECT_TRUE(f.ability()->is_humming());
  f.driver.frame(30);
  EXPECT_FALSE(hit_log(enemy)->with_tag("mintra_note").empty());
  BattleFixture::health(f.mintra)->set_current_hp(0);
  // No frame runs between the loss of health and this check, so the hum has to stop within the
  // health change itself and not on a later step of the ability.
  EXPECT_FALSE(f.ability()->is_humming());
  EXPECT_EQ(f.ability()->current_state, State::FLYING) << "no hook of its own at death";
}

TEST(Mintra, TeardownRemovesTheGaugeAndTheHum) {
  MintraBattle f;
  f.spawn_mintra({640, 360});
  f.start_battle();
  ASSERT_TRUE(f.run_to(State::FLYING));
  // The gauge must exist first, otherwise its absence after teardown would prove nothing.
  ASSERT_TRUE(f.ability()->get_gauge());
  f.ability()->teardown();
  // One frame lets removals that were only queued take effect before the tree is searched.
  f.driver.frame();
  EXPECT_FALSE(f.ability()->get_gauge());
  EXPECT_FALSE(f.ability()->is_humming());
  EXPECT_FALSE(f.mintra->find_child(mintra_keys::GAUGE_NODE));
}

// In a wheel battle the survivor keeps its cycle and gauge into the next round;
// the stage clears its notes and items between rounds.
TEST(Mintra, AWheelBattleOfTwoRoundsResolves) {
  // The simulator runs inside the test process and writes to these streams, so its output can be
  // parsed and its error text shown when the exit code is wrong. The fixed seed keeps the battle
  // the same from run to run.
  std::ostringstream out, err;
  int code = sim::battle_sim_main({"--wheel", "mintra;sparring_partner,sparring_partner", "--seed", "3",
                                   "--max-seconds", "600"},
                                  out, err);
  ASSERT_EQ(code, sim::EXIT_SIM_RESOLVED) << err.str();
  std::string last, line;
  // The result is the last non-empty line of the output. Earlier lines and a trailing blank line
  // are skipped, because parsing the whole text as one JSON value could fail.
  std::istringstream lines(out.str());
  while (std::getline(lines, line))
    if (!line.empty()) last = line;
  nlohmann::json s = nlohmann::json::parse(last);
  EXPECT_EQ(s["winner_side"], 0);
  EXPECT_EQ(s["scores"], nlohmann::json::array({2, 0}));
}

namespace {

// Writes down every image drawn, with the transform in force and what it was told, as raw bits.
class ImageRecorder : public engine::Canvas {
 public:
  struct DrawItemView {
    engine::Transform2D transform;
    engine::Color modulate;
    int z = 0;
  };
  std::vector<std::uint32_t> words;

  // Starts one item: the transform stack is reset and five words are written, four for the colour
  // and one for z. The list itself is not cleared, so a recorder that has only begun holds exactly
  // five words.
  void begin(const DrawItemView& item) {
    stack_.clear();
    now_ = item.transform;
    for (float v : {item.modulate.r, item.modulate.g, item.modulate.b, item.modulate.a}) add(v);
    words.push_back(static_cast<std::uint32_t>(item.z));
  }
  void draw_texture_rect_region(const engine::Texture& texture, engine::Rect2 dst, engine::Rect2 src,
                                engine::Color modulate, bool flip_h, bool flip_v, const engine::Material& m) override {
    // The texture is identified by the low 32 bits of its address, which is enough to see whether
    // both drawings use the same texture object within one run.
    words.push_back(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&texture)));
    // One image adds 23 words: the texture, 21 floats for transform, rectangles, colour and
    // material, and one word for the flips. The order does not matter as long as it is the same
    // for both recordings.
    for (float v : {now_.x.x, now_.x.y, now_.y.x, now_.y.y, now_.origin.x, now_.origin.y, dst.position.x,
                    dst.position.y, dst.size.x, dst.size.y, src.position.x, src.position.y, src.size.x, src.size.y,
                    modulate.r, modulate.g, modulate.b, modulate.a, m.flash, m.purple, m.reveal})
      add(v);
    words.push_back((flip_h ? 1u : 0u) | (flip_v ? 2u : 0u));
  }
  // The other drawing calls leave only a marker number without their arguments. That is enough to
  // make the lists differ if a note drew anything besides its image.
  void draw_circle(Vec2, float, engine::Color, bool, float, bool, int) override { words.push_back(1); }
  void draw_rect(engine::Rect2, engine::Color, bool, float) override { words.push_back(2); }
  void draw_line(Vec2, Vec2, engine::Color, float, bool) override { words.push_back(3); }
  void draw_polyline(std::span<const Vec2>, engine::Color, float, bool, bool) override { words.push_back(4); }
  void draw_polygon(std::span<const Vec2>, std::span<const engine::Color>, const engine::Texture*,
                    std::span<const Vec2>) override {
    words.push_back(5);
  }
  void draw_arc(Vec2, float, float, float, int, engine::Color, float, bool) override { words.push_back(6); }
  void draw_text(std::string_view, engine::Rect2, const engine::TextStyle&) override { words.push_back(7); }
  void draw_style_box(engine::Rect2, const engine::StyleBox&) override { words.push_back(8); }
  void push_clip_rect(engine::Rect2) override {}
  void pop_clip_rect() override {}
  // The new transform is multiplied on the right, so it acts in the local space of the one in
  // force. The old one is saved whole, so popping restores its exact bits with no inverse to
  // compute.
  void push_transform(const engine::Transform2D& t) override {
    stack_.push_back(now_);
    now_ = now_ * t;
  }
  void pop_transform() override {
    // A pop without a push is ignored, so it is not reported by open(), which only counts pushes
    // left over.
    if (stack_.empty()) return;
    now_ = stack_.back();
    stack_.pop_back();
  }
  engine::Transform2D get_transform() const override { return now_; }
  engine::Color get_modulate() const override { return engine::Color::white(); }
  // Pushes left standing when the item is done.
  std::size_t open() const { return stack_.size(); }

 private:
  void add(float v) {
    std::uint32_t w;
    // Copying the bytes keeps the exact bit pattern; a cast to an integer would convert the value
    // and drop its fraction.
    std::memcpy(&w, &v, sizeof w);
    words.push_back(w);
  }
  engine::Transform2D now_;
  std::vector<engine::Transform2D> stack_;
};

}  // namespace

// A note draws its image itself: what reaches the canvas must be, to the bit, what a
// centred sprite child scaled to the note's size would draw, under a turned, scaled
// and moved layer, for wide, tall and square images, and nothing before its set-up.
TEST(Mintra, ANoteDrawsItsImageAsACentredSpriteChildWould) {
  struct Case {
    const char* label;
    int width, height;
    Vec2 direction;
  };
  const Case cases[] = {
      {"wide image", 48, 30, {0.6f, 0.8f}},
      {"tall image", 17, 64, {-1.0f, 0.25f}},
      {"square image", 36, 36, {0.0f, -1.0f}},
      {"odd sizes", 7, 5, {0.3f, -0.2f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MintraBattle f;
    ActorBody* owner = f.spawn_mintra({300, 300});
    // Turn, uneven scale and offset together make the order in which transforms are multiplied
    // matter, so a note that composed them differently would give other bits.
    auto* layer = f.projectile_root->make_child<engine::Node2D>("TurnedLayer");
    layer->set_position({13.3f, -7.1f});
    layer->set_rotation(0.3);
    layer->set_scale({1.7f, 0.9f});
    auto image = engine::Texture::create(c.width, c.height, engine::Color(1, 0.5f, 0));
    auto* note = layer->add(std::make_unique<MintraNoteProjectile>());
    note->set_z_index(1);
    ImageRecorder unset;
    unset.begin({});
    static_cast<engine::CanvasItem*>(note)->_draw(unset);
    // The five words come from begin alone, so any drawing call would raise the count.
    EXPECT_EQ(unset.words.size(), 5u) << "a note not yet set up draws nothing";
    note->setup(image, {250.5f, 410.25f}, c.direction, 10.0, owner, f.combat, "");

    // The same place and turn in the same layer, with the image on a sprite.
    auto* shell = layer->make_child<engine::Node2D>("Shell");
    shell->set_z_index(1);
    // Place and turn are read back from the note after its set-up, so the comparison does not
    // depend on how the note turns its direction into an angle.
    shell->set_position_and_rotation(note->get_position(), note->get_rotation());
    auto* sprite = shell->make_child<engine::Sprite2D>("Sprite");
    sprite->set_texture(image);
    // The longer side is brought to LONGER_SIDE and the shape is kept. A 48 by 30 image is scaled
    // by LONGER_SIDE / 48, so its height becomes 0.625 of LONGER_SIDE; for 17 by 64 the height
    // decides.
    const float s = MintraNoteProjectile::LONGER_SIDE / static_cast<float>(std::max(c.width, c.height));
    sprite->set_scale({s, s});

    ImageRecorder drawn, expected;
    for (const engine::DrawItem& d : engine::collect_draw_items(layer, engine::Transform2D())) {
      // The collected list also holds whatever else the layer contains, such as the shell. Only
      // the note and the sprite have a recorder; the rest is skipped.
      ImageRecorder* into = d.item == note ? &drawn : (d.item == sprite ? &expected : nullptr);
      if (!into) continue;
      into->begin({d.transform, d.modulate, d.z});
      d.item->_draw(*into);
      EXPECT_EQ(into->open(), 0u);
    }
    // Without this check two items that drew nothing could compare as equal and the test would
    // pass on empty drawings.
    ASSERT_GT(expected.words.size(), 5u);
    EXPECT_EQ(drawn.words, expected.words);
  }
}

// A note breaks on the very step its centre leaves the arena, also under a layer
// that moves, turns and scales what it carries, and never before.
TEST(Mintra, ANoteBreaksOnTheStepItsCentreLeavesTheArena) {
  struct Case {
    const char* label;
    Vec2 offset;
    double turn;
    Vec2 scale;
    Vec2 direction;
  };
  const Case cases[] = {
      {"plain layer, upwards", {}, 0.0, {1, 1}, {0, -1}},
      {"plain layer, to the lower left", {}, 0.0, {1, 1}, {-0.7f, 0.7f}},
      {"moved, turned and scaled layer, to the right", {31.7f, -12.2f}, 0.4, {1.3f, 0.8f}, {1, 0.05f}},
      {"turned layer, downwards", {-5.0f, 9.0f}, -1.1, {1, 1}, {0.1f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MintraBattle f;
    f.spawn_mintra({400, 360});
    auto* layer = f.projectile_root->make_child<engine::Node2D>("Layer");
    layer->set_position_and_rotation(c.offset, c.turn);
    layer->set_scale(c.scale);
    auto* note = layer->add(std::make_unique<MintraNoteProjectile>());
    note->setup(nullptr, {640, 360}, c.direction, 10.0, f.mintra, f.combat, "");
    // The arena rectangle is taken once before the first step and is compared with global
    // positions, so the layer's own offset, turn and scale must not shift the border.
    const engine::Rect2 walls = playable_arena_rect_for(note);
    ASSERT_GT(walls.size.x, 2.0f * MintraNoteProjectile::RADIUS);
    int steps = 0;
    // The limit of 600 steps, 10 s of flight, ends the loop for a note that never breaks; the
    // check after the loop then fails.
    while (!note->has_hit() && steps < 600) {
      // The note is stepped by hand and no driver frame runs, so nothing else in the battle moves
      // and the note can still be read after it has broken.
      note->_physics_process(STEP);
      ++steps;
      const Vec2 at = note->get_global_position();
      // The equality works both ways on every step: a note broken while its centre is inside
      // fails, and so does one still whole with its centre outside.
      ASSERT_EQ(note->has_hit(), !walls.has_point(at)) << "step " << steps << " at " << at.x << ", " << at.y;
    }
    EXPECT_TRUE(note->has_hit());
    // Ten steps are about 108 px at 650 px/s on a plain layer. A note that broke right at its
    // start would satisfy has_hit but not this.
    EXPECT_GT(steps, 10);
  }
}
