/*
 * Checks the notebook ability from the laying of the notebook to the execution: where it lands,
 * who can take it, how the countdown runs or is cancelled, and what a wheel round leaves of it.
 * The battle tests build a NoxleyBattle, add fighters, call start(), whose one frame lays the
 * notebook, and then take_notebook(), which puts the owner on it. Time is counted in driver
 * frames, sixty to the second, and results are read from the ability's state and the dummies' hit
 * logs. The placement tests seed the shared random generator so that their draws repeat.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/core/platform.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/widgets.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/kits/noxley/fate_ledger_pickup.hpp"
#include "game/kits/noxley/noxley_ability.hpp"
#include "support/kit_test_support.hpp"
#include "support/wheel_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {

constexpr double STEP = 1.0 / 60.0;
using State = NoxleyAbility::State;

// The noxley as its data file has it, standing still, with only its notebook ability.
ActorDefinitionPtr noxley_definition(ValueMap params = {}) {
  auto d = fighter_definition("noxley", {"scripts/abilities/noxley_ability", HIT_LOG});
  // The whole parameter map is replaced, so a test that passes nothing runs on the ability's own
  // defaults, and one that passes a value changes that value alone.
  d->ability_parameters = ValueMap();
  d->ability_parameters.set("NoxleyAbility", std::move(params));
  return d;
}

NoxleyAbility* ability_of(ActorBody* a) {
  return a->get_ability_controller()->get_ability_as<NoxleyAbility>(NoxleyAbility::NODE_NAME);
}

// A battle with the noxley at (400, 360) and the given enemies; the notebook is placed after the first frame.
struct NoxleyBattle {
  explicit NoxleyBattle(ValueMap params = {}) {
    noxley = f.spawn(noxley_definition(std::move(params)), {400, 360}, 0);
    ability = ability_of(noxley);
  }
  ActorBody* enemy(const std::string& id, double hp, Vec2 at) { return f.spawn(dummy_definition(id, hp), at, 1); }
  void start() {
    f.start_battle();
    f.driver.frame();
  }
  // The owner walks onto its notebook.
  void take_notebook() {
    FateLedgerPickup* note = ability->get_fate_ledger();
    // A fatal assertion leaves this helper but not the test that called it, and it compiles only
    // because the helper returns void. After a failure here the caller goes on with the notebook
    // untaken.
    ASSERT_NE(note, nullptr);
    noxley->move_now(note->get_global_position());
    ASSERT_TRUE(f.driver.run_until([&] { return ability->get_state() == State::ARMED_COUNTDOWN; }, 5));
  }
  // A missing label gives a text that no countdown can show, so the comparison fails with a
  // readable message instead of dereferencing null.
  std::string label_text() const {
    engine::Label* label = ability->get_countdown_label();
    return label ? label->get_text() : std::string("<none>");
  }
  // False both for a hidden panel and for one that does not exist, so a false result does not
  // prove that the panel was built.
  bool label_shown() const {
    engine::Panel* panel = ability->get_countdown_root();
    return panel && panel->is_visible();
  }

  BattleFixture f;
  ActorBody* noxley = nullptr;
  NoxleyAbility* ability = nullptr;
};

}  // namespace

TEST(NoxleyNotebook, HiddenFromTheListsButItsDataLoads) {
  std::vector<std::string> listed = ActorCatalog::get_actor_paths();
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "data/actors/noxley"), 0);
  // The second actor is a control: without it an empty list would pass the check above.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "data/actors/kelvo"), 1);
  ConstActorDefinitionPtr loaded = ActorCatalog::load_actor_definition("data/actors/noxley");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->ability_scripts[1], "scripts/abilities/noxley_ability");
  EXPECT_GT(loaded->max_hp, 200.0) << "well above the gorvak's execution threshold";
}

// The owner stands near the top left corner of the arena, 35 px and 50 px in, so a spot 300 px
// away exists in the normal arena. The narrow arena is 100 px wide, less than the 112 px that two
// margins take, so there the notebook need only lie inside. The last case asks for 5000 px, which
// no point can satisfy, and still expects the margin to be kept.
TEST(NoxleyNotebook, PlacedFarFromItsOwnerInsideTheArena) {
  struct Case {
    const char* name;
    Vec2 arena_size;
    ValueMap params;
    bool far_enough;  // at least min_spawn_distance away
    float margin;     // kept from every side
  } cases[] = {
      {"normal arena", {750, 560}, {}, true, 56.0f},
      {"arena no wider than twice the margin", {100, 700}, {}, true, 0.0f},
      {"no draw far enough", {750, 560}, ValueMap{{"min_spawn_distance", 5000.0}}, false, 56.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
      BattleFixture f({265, 80}, c.arena_size);
      ActorBody* noxley = f.spawn(noxley_definition(c.params), {300, 130}, 0);
      f.spawn(dummy_definition("enemy", 1e6), {300, 600}, 1);
      NoxleyAbility* ability = ability_of(noxley);
      // Seeded after the spawns, so that random numbers they may use cannot shift the draws for
      // the notebook.
      engine::rng().seed(seed);
      f.start_battle();
      f.driver.frame();
      FateLedgerPickup* note = ability->get_fate_ledger();
      ASSERT_NE(note, nullptr);
      // The notebook hangs under the projectile root and not under its owner, so whatever empties
      // that root takes the notebook too.
      EXPECT_EQ(note->get_parent(), f.projectile_root);
      Vec2 p = note->get_global_position();
      engine::Rect2 arena = ability->get_playable_arena_rect();
      EXPECT_GE(p.x, arena.position.x + c.margin);
      EXPECT_LE(p.x, arena.end().x - c.margin);
      EXPECT_GE(p.y, arena.position.y + c.margin);
      EXPECT_LE(p.y, arena.end().y - c.margin);
      if (c.far_enough) {
        EXPECT_GE(p.distance_to({300, 130}), 300.0f);
      }
    }
  }
}

// Repeats the draws outside the ability and compares the results. The 5000 px demand can't be met,
// so no draw ends the search early and all 50 attempts count.
TEST(NoxleyNotebook, WithoutAFarEnoughDrawTheFarthestOfAllIsTaken) {
  BattleFixture f;
  ActorBody* noxley = f.spawn(noxley_definition({{"min_spawn_distance", 5000.0}, {"max_spawn_attempts", 50}}),
                              {300, 130}, 0);
  NoxleyAbility* ability = ability_of(noxley);
  engine::Rect2 safe = ability->get_playable_arena_rect();
  // The area drawn from is the arena less 56 px on each side: a width of 750 would leave 638.
  safe = engine::Rect2(safe.position + Vec2(56, 56), safe.size - Vec2(112, 112));
  engine::rng().seed(7);
  Vec2 chosen = ability->choose_spawn_position({300, 130});
  // The same seed replays the sequence the ability has just used. The loop below must therefore
  // draw x before y, over the same ranges and 50 times, or the two sequences part.
  engine::rng().seed(7);
  float farthest = 0.0f;
  for (int i = 0; i < 50; ++i) {
    float x = static_cast<float>(engine::rng().randf_range(safe.position.x, safe.end().x));
    float y = static_cast<float>(engine::rng().randf_range(safe.position.y, safe.end().y));
    farthest = std::max(farthest, Vec2(x, y).distance_to({300, 130}));
  }
  EXPECT_FLOAT_EQ(chosen.distance_to({300, 130}), farthest);
}

TEST(NoxleyNotebook, OthersRunningOverItChangeNothing) {
  NoxleyBattle b;
  ActorBody* enemy = b.enemy("enemy", 1e6, {900, 600});
  ActorBody* mate = b.f.spawn(dummy_definition("mate", 1e6), {300, 600}, 0);
  b.start();
  FateLedgerPickup* note = b.ability->get_fate_ledger();
  ASSERT_NE(note, nullptr);
  for (ActorBody* other : {enemy, mate}) {
    other->move_now(note->get_global_position());
    // Each fighter stands on the notebook for three frames, long enough for a pickup to show, and
    // goes back to its own place before the next one comes.
    b.f.driver.frame(3);
    other->move_now({other == enemy ? 900.0f : 300.0f, 600.0f});
    b.f.driver.frame(2);
  }
  // The same pointer as before means that the notebook was neither taken nor swapped for a new
  // one.
  EXPECT_EQ(b.ability->get_fate_ledger(), note);
  EXPECT_FALSE(note->is_consumed());
  EXPECT_EQ(b.ability->get_state(), State::SEARCHING_NOTE);
  EXPECT_FALSE(b.label_shown());
}

TEST(NoxleyNotebook, TakenItCountsDownTwentySecondsThenExecutesEveryEnemy) {
  NoxleyBattle b;
  ActorBody* weak = b.enemy("weak", 5000, {900, 600});
  ActorBody* strong = b.enemy("strong", 20000, {950, 200});
  ActorBody* mate = b.f.spawn(dummy_definition("mate", 1000), {300, 600}, 0);
  b.start();
  // The notebook frees itself after the pickup, so it is watched through a weak handle, which
  // turns null instead of dangling.
  engine::Weak<FateLedgerPickup> note(b.ability->get_fate_ledger());
  b.take_notebook();
  // The wait in take_notebook() stops on the frame of the pickup, before any time has run off the
  // countdown.
  EXPECT_EQ(b.label_text(), "20.00");
  EXPECT_TRUE(b.label_shown());
  engine::Panel* panel = b.ability->get_countdown_root();
  EXPECT_EQ(panel->get_parent(), b.noxley->vfx_root);
  EXPECT_EQ(panel->get_name(), engine::StringName("NoxleyCountdown"));
  EXPECT_FLOAT_EQ(panel->get_position().x, -80.0f);
  // The panel hangs 20 px below the lower edge of the picture. With a half height of 40, that is
  // 160 px times 0.5 and halved again, y comes to 60.
  EXPECT_FLOAT_EQ(panel->get_position().y, static_cast<float>(b.ability->image_half_height() + 20.0));
  EXPECT_DOUBLE_EQ(b.ability->image_half_height(), 40.0) << "160 px frames at half size";
  ASSERT_NE(b.ability->get_bgm_player(), nullptr) << "the countdown music plays";
  EXPECT_TRUE(b.ability->get_bgm_player()->is_playing());
  EXPECT_EQ(b.noxley->get_animated_sprite()->get_animation(), engine::StringName("armed"));
  b.f.driver.frame(10);  // the notebook fades out over 0.15 s and goes
  EXPECT_FALSE(note.get());

  // Starts at 10 because the frames spent on the fade already belong to the countdown. The
  // predicate below runs once a frame and so keeps the count going: at 60 one second has passed.
  int frames = 10;
  std::string one_second_in;
  ASSERT_TRUE(b.f.driver.run_until(
      [&] {
        ++frames;
        if (frames == 60) one_second_in = b.label_text();
        return b.ability->get_state() == State::EXECUTED;
      },
      1300));
  // Twenty seconds are 1200 frames, and one frame either way is allowed. The limit of 1300 above
  // leaves room for that but still ends a countdown that never finishes.
  EXPECT_NEAR(frames * STEP, 20.0, STEP + 1e-9);
  EXPECT_EQ(one_second_in, "19.00");
  EXPECT_FALSE(b.label_shown());
  EXPECT_EQ(b.ability->get_bgm_player(), nullptr) << "the music stops at the execution";

  for (ActorBody* enemy : {weak, strong}) {
    auto hits = hit_log(enemy)->with_tag("fate_ledger_execution");
    ASSERT_EQ(hits.size(), 1u);
    // The execution is a fixed amount of damage and not a sure kill: 5000 hp are gone, while 20000
    // leave 10001.
    EXPECT_DOUBLE_EQ(hits[0].amount, 9999.0);
    EXPECT_EQ(hits[0].source, "noxley");
  }
  EXPECT_FALSE(weak->is_alive());
  EXPECT_TRUE(strong->is_alive());
  EXPECT_DOUBLE_EQ(BattleFixture::health(strong)->current_hp, 20000.0 - 9999.0);
  EXPECT_TRUE(hit_log(mate)->hits.empty());
  b.f.driver.frame(120);
  EXPECT_EQ(hit_log(strong)->hits.size(), 1u) << "one execution per battle";
}

// The pickup and the execution stay two separate steps even with no time between them. If the
// pickup went straight to EXECUTED, take_notebook() would wait in vain for ARMED_COUNTDOWN.
TEST(NoxleyNotebook, ZeroCountdownExecutesOnTheFirstTickAfterThePickup) {
  NoxleyBattle b({{"countdown_duration", 0.0}});
  ActorBody* enemy = b.enemy("enemy", 5000, {900, 600});
  b.start();
  b.take_notebook();
  EXPECT_EQ(b.label_text(), "0.00");
  EXPECT_TRUE(hit_log(enemy)->hits.empty());
  b.f.driver.frame();
  EXPECT_EQ(b.ability->get_state(), State::EXECUTED);
  EXPECT_EQ(hit_log(enemy)->with_tag("fate_ledger_execution").size(), 1u);
}

TEST(NoxleyNotebook, DeathOrTheEndOfTheBattleCancelsTheCountdown) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing and get the
    // battle as an argument.
    void (*end)(NoxleyBattle&);
  } cases[] = {
      {"the owner dies", [](NoxleyBattle& b) { BattleFixture::health(b.noxley)->apply_damage(1e6, nullptr); }},
      {"the battle is decided",
       [](NoxleyBattle& b) {
         // The phase is set before the callback is called by hand, so the ability finds the battle
         // already decided.
         b.f.battle->set_phase(BattlePhase::RESOLVED);
         b.ability->on_battle_resolved();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NoxleyBattle b;
    ActorBody* enemy = b.enemy("enemy", 1e6, {900, 600});
    b.f.spawn(dummy_definition("other", 1e6), {950, 200}, 1);
    b.start();
    b.take_notebook();
    // Two seconds into the countdown, so that there is a running clock and playing music to
    // cancel.
    b.f.driver.frame(120);
    engine::Weak<engine::AudioPlayer> music(b.ability->get_bgm_player());
    ASSERT_TRUE(music.get());
    c.end(b);
    // Checked before another frame runs: the cancelling happens within the call itself. The music
    // player gets one more frame to go.
    EXPECT_EQ(b.ability->get_state(), State::INACTIVE);
    EXPECT_FALSE(b.label_shown());
    // A dead fighter's body may be retired a little later, its ability with it.
    engine::Weak<NoxleyAbility> ability(b.ability);
    b.f.driver.frame();
    EXPECT_FALSE(music.get()) << "the music stops";
    // 25 seconds, longer than the whole countdown, so a clock that had kept running would have
    // executed by now.
    b.f.driver.frame(25 * 60);
    EXPECT_TRUE(hit_log(enemy)->with_tag("fate_ledger_execution").empty()) << "nothing is executed";
    if (NoxleyAbility* still = ability.get()) {
      EXPECT_EQ(still->get_state(), State::INACTIVE);
      EXPECT_EQ(still->get_fate_ledger(), nullptr) << "the notebook does not come back";
    }
    EXPECT_EQ(b.f.projectile_root->get_child_count(), 0);
  }
}

TEST(NoxleyNotebook, ANotebookClearedAwayIsNotReplacedUntilTheNextBattle) {
  NoxleyBattle b;
  b.enemy("enemy", 1e6, {900, 600});
  b.start();
  ASSERT_NE(b.ability->get_fate_ledger(), nullptr);
  // What the wheel stage does between rounds: everything under the projectile root goes.
  for (engine::Node* child : b.f.projectile_root->get_children()) child->queue_free();
  b.f.driver.frame(60);
  // The ability's own reference must turn null with the freed node, yet its state stays at
  // searching: a lost notebook is not a taken one.
  EXPECT_EQ(b.ability->get_fate_ledger(), nullptr);
  EXPECT_EQ(b.ability->get_state(), State::SEARCHING_NOTE);
  EXPECT_EQ(b.f.projectile_root->get_child_count(), 0);
  // The callback alone, without a second start_battle(), is what permits a new notebook; the next
  // frame lays it.
  b.ability->on_battle_started();
  b.f.driver.frame();
  EXPECT_NE(b.ability->get_fate_ledger(), nullptr) << "a new battle lays a new one";
  EXPECT_EQ(b.f.projectile_root->get_child_count(), 1);
}

TEST(NoxleyNotebook, TheCountdownMusicLastsTheWholeCountdown) {
  auto music = engine::AudioStream::load("assets/actors/noxley/sfx/vexa_bgm");
  ASSERT_TRUE(music);
  // The duration is read from a fresh ability, so a changed default moves both limits. For 20
  // seconds the music has to last at least 20 and less than 22.
  EXPECT_GE(music->get_length(), NoxleyAbility().countdown_duration) << "no silence before the execution";
  EXPECT_LT(music->get_length(), NoxleyAbility().countdown_duration + 2.0);
}

TEST(NoxleyNotebook, AWheelSurvivorKeepsItsStateAndGetsNoNewNotebook) {
  // Two opponents, so that the first one's death leads to another round and does not end the
  // match.
  WheelFixture w({"data/actors/noxley"}, {"data/actors/sparring_partner", "data/actors/sparring_partner"});
  ASSERT_NE(w.stage, nullptr);
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  w.driver.frame();
  NoxleyAbility* ability = ability_of(w.active(0));
  ASSERT_NE(ability->get_fate_ledger(), nullptr);
  EXPECT_EQ(ability->get_state(), State::SEARCHING_NOTE);

  WheelFixture::kill(w.active(1));  // beaten before the notebook was taken
  w.driver.frame();
  EXPECT_EQ(ability->get_fate_ledger(), nullptr) << "the stage clears the notebook away";
  EXPECT_EQ(w.projectile_count(), 0);
  // The kill has already taken the stage out of FIGHTING, so this waits for the second round and
  // does not return at once on the first.
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  w.driver.frame(30);
  EXPECT_EQ(ability->get_state(), State::SEARCHING_NOTE) << "the survivor keeps its state";
  EXPECT_EQ(ability->get_fate_ledger(), nullptr) << "and no new notebook is laid";
  EXPECT_EQ(w.projectile_count(), 0);
}
