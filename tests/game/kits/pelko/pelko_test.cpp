/*
 * Drives a milk thrower through small headless battles and checks his cycle of drinking, falling
 * sick and throwing, the crate's flight and burst, and the bottles left on the floor. The cycle
 * tests spawn him and any dummies, start the battle and then step frames, because state and timers
 * advance only as the driver runs. Results come from the actors' hit logs and from the ability's
 * list of live crates and bottles. Bottle tests lay their bottles by hand, so they need not wait
 * for a throw. The last test uses the wheel stage to see what survives from one round into the
 * next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/ui/containers.hpp"
#include "game/kits/pelko/pelko_milk_ability.hpp"
#include "game/kits/pelko/pelko_milk_bottle_pickup.hpp"
#include "game/kits/pelko/pelko_milk_crate_projectile.hpp"
#include "support/kit_test_support.hpp"
#include "support/wheel_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {

// One driver frame in seconds. Time tolerances are multiples of it, so an event landing a frame or
// so early or late still passes.
constexpr double STEP = 1.0 / 60.0;
constexpr const char* PELKO_ABILITY = "scripts/abilities/pelko_milk_ability";

// The thrower as his data file has him, standing still, with his milk and a hit log.
ActorDefinitionPtr pelko_definition(ValueMap params = {}, double max_hp = 0.0) {
  auto d = fighter_definition("pelko", {PELKO_ABILITY, HIT_LOG});
  // Starts from an empty map, so a test changes just the parameters it names and the rest stay at
  // the ability's defaults.
  d->ability_parameters = ValueMap();
  d->ability_parameters.set("PelkoMilkAbility", std::move(params));
  // Zero, the default argument, keeps the hit points the definition already has.
  if (max_hp > 0.0) d->max_hp = max_hp;
  return d;
}

// Looks the ability up by its node name; the actor must have an ability controller, as the result
// of that call is used at once.
PelkoMilkAbility* milk_of(ActorBody* a) {
  return a->get_ability_controller()->get_ability_as<PelkoMilkAbility>(PelkoMilkAbility::NODE_NAME);
}

// Picks the entities of one type out of the ability's mixed list. The pointers are raw and a later
// frame may free what they point to, so call this again after stepping, or hold an engine::Weak.
template <typename T>
std::vector<T*> live_of(PelkoMilkAbility* ability) {
  std::vector<T*> out;
  for (engine::Node* n : ability->get_live_entities())
    if (auto* t = dynamic_cast<T*>(n)) out.push_back(t);
  return out;
}

// A bottle laid by hand, as a burst would lay it.
PelkoMilkBottlePickup* lay_bottle(BattleFixture& f, Vec2 at, Vec2 velocity, ActorBody* owner) {
  auto made = engine::scene_registry().create(PelkoMilkBottlePickup::SCENE);
  // The projectile layer takes ownership here; the raw pointer serves only to set the bottle up
  // and to hand it to the test.
  auto* bottle = dynamic_cast<PelkoMilkBottlePickup*>(f.projectile_root->add_child(std::move(made)));
  bottle->set_global_position(at);
  // A null owner gives a bottle with no thrower and no ability behind it, which is enough to test
  // how it slides.
  PelkoMilkAbility* ability = owner ? milk_of(owner) : nullptr;
  bottle->setup(owner, velocity, ability, f.combat);
  // Enters the bottle in the ability's own list, as the test of his death expects him to clear a
  // bottle laid this way.
  if (ability) ability->remember_entity(bottle);
  return bottle;
}

}  // namespace

TEST(PelkoMilk, CycleOfTheDefaults) {
  BattleFixture f;
  ActorBody* pelko = f.spawn(pelko_definition(), {300, 360}, 0);
  f.spawn(dummy_definition("target", 1e7), {950, 360}, 1);
  f.start_battle();
  PelkoMilkAbility* ability = milk_of(pelko);
  EXPECT_EQ(ability->milk_count, 1);

  std::vector<double> throws;
  int frames = 0;
  auto was = ability->get_state();
  // Nine seconds hold exactly two throws, near 2.8 s and 7.8 s; a third cycle would need the milk
  // regained at 10 s.
  while (frames < 60 * 9) {
    f.driver.frame();
    ++frames;
    auto now = ability->get_state();
    // Compares with the state of the frame before, so a throw that lasts many frames is counted
    // once, at its start.
    if (now == PelkoMilkAbility::State::THROWING && was != now) {
      throws.push_back(frames * STEP);
      if (throws.size() == 1) {
        EXPECT_EQ(ability->get_last_throw_voice(), "pelko_throw_voice_2") << "the first throw says the second line";
        EXPECT_EQ(live_of<PelkoMilkCrateProjectile>(ability).size(), 1u) << "the crate leaves as the throw starts";
        auto self = hit_log(pelko)->with_tag(PelkoMilkAbility::SELF_SICK_TAG);
        // The sickness must be over before the throw begins, so all its ticks are already logged
        // in this frame.
        ASSERT_EQ(self.size(), 8u) << "eight sickness ticks, the last on the sickness's final step";
        for (const auto& hit : self) EXPECT_DOUBLE_EQ(hit.amount, 1.0);
        EXPECT_TRUE(ability->has_played_poison_voice());
      }
    }
    was = now;
  }
  ASSERT_GE(throws.size(), 2u);
  EXPECT_NEAR(throws[0], 2.8, 3 * STEP);
  // Rest ends at 4.7 s with no milk; the milk regained at 5 s starts the next cycle.
  EXPECT_NEAR(throws[1] - throws[0], 5.0, 4 * STEP) << "about one crate every 5 s";
  // Two cycles of eight ticks each.
  EXPECT_EQ(hit_log(pelko)->with_tag(PelkoMilkAbility::SELF_SICK_TAG).size(), 16u);
}

TEST(PelkoMilk, WithoutStartingMilkHeWaitsForTheFirstRegainedOne) {
  BattleFixture f;
  ActorBody* pelko = f.spawn(pelko_definition(ValueMap{{"starting_milk_count", 0}}), {300, 360}, 0);
  f.spawn(dummy_definition("target", 1e7), {950, 360}, 1);
  f.start_battle();
  PelkoMilkAbility* ability = milk_of(pelko);
  // 295 frames are about 4.92 s, five frames short of the regained milk, so he must still be idle.
  f.driver.frame(295);
  EXPECT_EQ(ability->get_state(), PelkoMilkAbility::State::IDLE);
  EXPECT_EQ(ability->milk_count, 0);
  ASSERT_TRUE(f.driver.run_until([&] { return ability->get_state() == PelkoMilkAbility::State::DRINKING; }, 10));
  EXPECT_NEAR(f.tree.get_game_time(), 5.0, 2 * STEP);
}

TEST(PelkoMilk, TheSicknessCanKillHimAndHisDeathClearsWhatHeMade) {
  BattleFixture f;
  ActorBody* pelko = f.spawn(pelko_definition({}, 5.0), {300, 360}, 0);
  ActorBody* enemy = f.spawn(dummy_definition("target", 1e7), {950, 360}, 1);
  f.start_battle();
  // Lies well away from both fighters, so that nobody picks it up and only his death can remove
  // it.
  PelkoMilkBottlePickup* bottle = lay_bottle(f, {600, 200}, {}, pelko);
  engine::Weak<engine::Node> kept(bottle);
  (void)enemy;
  ASSERT_TRUE(f.driver.run_until([&] { return !pelko->is_alive(); }, 200));
  // With 5 hit points and 1 damage a tick, the fifth tick kills him and the remaining three are
  // not dealt.
  EXPECT_EQ(hit_log(pelko)->with_tag(PelkoMilkAbility::SELF_SICK_TAG).size(), 5u);
  // The removal is checked a frame later, and through a weak reference, since the raw pointer may
  // no longer be used.
  f.driver.frame();
  EXPECT_FALSE(kept.get()) << "his death removes his bottles";
  EXPECT_FALSE(milk_of(pelko)->get_counter()->is_visible());
}

TEST(PelkoMilk, CrateHurtsTheEnemyPassesAnAllyAndBursts) {
  BattleFixture f;
  ActorBody* pelko = f.spawn(pelko_definition(), {300, 360}, 0);
  // Stands on the straight line from the thrower at x 300 to the enemy at x 800, so the crate has
  // to cross him.
  ActorBody* ally = f.spawn(dummy_definition("ally", 1e7), {520, 360}, 0);
  ActorBody* enemy = f.spawn(dummy_definition("target", 1e7), {800, 360}, 1);
  f.start_battle();
  PelkoMilkAbility* ability = milk_of(pelko);
  ASSERT_TRUE(f.driver.run_until([&] { return !hit_log(enemy)->hits.empty(); }, 400));
  const auto crate_hits = hit_log(enemy)->with_tag(PelkoMilkCrateProjectile::DAMAGE_TAG);
  ASSERT_EQ(crate_hits.size(), 1u);
  EXPECT_DOUBLE_EQ(crate_hits[0].amount, 40.0);
  EXPECT_TRUE(hit_log(ally)->hits.empty()) << "the ally in its path is unharmed";
  f.driver.frame();
  EXPECT_TRUE(live_of<PelkoMilkCrateProjectile>(ability).empty()) << "the crate burst";
  const size_t bottles = live_of<PelkoMilkBottlePickup>(ability).size();
  // The number of bottles varies from burst to burst, so only its range is checked.
  EXPECT_GE(bottles, 3u);
  EXPECT_LE(bottles, 5u);
}

TEST(PelkoMilk, WithNoEnemyTheCrateFliesRightAndVanishesUnburstAfterItsLifetime) {
  BattleFixture f;
  // At a speed of 20 the crate moves only about 100 px in five seconds, so its lifetime ends the
  // flight and not a wall.
  ActorBody* pelko = f.spawn(pelko_definition(ValueMap{{"crate_speed", 20.0}}), {300, 360}, 0);
  f.start_battle();
  PelkoMilkAbility* ability = milk_of(pelko);
  ASSERT_TRUE(f.driver.run_until([&] { return !live_of<PelkoMilkCrateProjectile>(ability).empty(); }, 400));
  PelkoMilkCrateProjectile* crate = live_of<PelkoMilkCrateProjectile>(ability).front();
  EXPECT_FLOAT_EQ(crate->get_direction().x, 1.0f);
  EXPECT_GT(crate->get_global_position().x, 300.0f + 32.0f);
  engine::Weak<engine::Node> kept(crate);
  // 297 frames after the crate was first seen it must still exist; six more take it past the 300
  // that make up 5 s.
  f.driver.frame(60 * 5 - 3);
  EXPECT_TRUE(kept.get());
  f.driver.frame(6);
  EXPECT_FALSE(kept.get()) << "gone at 5 s";
  EXPECT_TRUE(live_of<PelkoMilkBottlePickup>(ability).empty()) << "without bottles";
}

TEST(PelkoMilkBottle, SlidesWithFrictionPerStep) {
  BattleFixture f;
  PelkoMilkBottlePickup* bottle = lay_bottle(f, {400, 360}, {250, 0}, nullptr);
  f.driver.frame(60);
  // These figures fit a factor of 0.98 per step: 250 x 0.98^60 is about 74.4, and the whole slide
  // is 250 / 60 x 0.98 / 0.02, about 204 px.
  EXPECT_NEAR(bottle->get_velocity().x, 74.4, 0.5);
  f.driver.frame(360);  // it would lie until its 8 s lifetime ends
  EXPECT_NEAR(bottle->get_global_position().x - 400.0f, 204.0, 1.5);
}

// The poison counts 1/60 s slices of game time, so a window at any refresh rate and a headless run agree.
TEST(PelkoMilkBottle, PoisonDealsFortyFiveAtAnyFrameRate) {
  for (double fps : {60.0, 30.0, 144.0, 24.0}) {
    SCOPED_TRACE(::testing::Message() << fps << " frames per second");
    BattleFixture f;
    // Steps the same tree at its own frame length in place of the fixture's driver. At 24 frames
    // per second a frame holds 2.5 slices, at 144 less than half of one, so remainders must carry
    // over between frames.
    engine::HeadlessDriver driver(f.tree, 1.0 / fps);
    // Without starting milk he throws nothing in these 3 s, so the hits in the log come from the
    // laid bottle alone.
    ActorBody* pelko = f.spawn(pelko_definition(ValueMap{{"starting_milk_count", 0}}), {300, 200}, 0);
    ActorBody* enemy = f.spawn(dummy_definition("target", 1e7), {700, 400}, 1);
    f.start_battle();
    lay_bottle(f, {700, 400}, {}, pelko);
    driver.run_real_seconds(3.0);
    auto* log = hit_log(enemy);
    ASSERT_EQ(log->with_tag(PelkoMilkBottlePickup::HIT_TAG).size(), 1u);
    EXPECT_EQ(log->with_tag(PelkoMilkBottlePickup::DOT_TAG).size(), 7u);
    EXPECT_DOUBLE_EQ(log->total(), 45.0);
    EXPECT_TRUE(f.projectile_root->get_children().empty()) << "the bottle goes when its poison ends";
  }
}

TEST(PelkoMilkBottle, TwoBottlesStackWhileThePoisonSoundIsShared) {
  BattleFixture f;
  ActorBody* pelko = f.spawn(pelko_definition(ValueMap{{"starting_milk_count", 0}}), {300, 200}, 0);
  ActorBody* enemy = f.spawn(dummy_definition("target", 1e7), {700, 400}, 1);
  f.start_battle();
  lay_bottle(f, {700, 400}, {}, pelko);
  lay_bottle(f, {700, 400}, {}, pelko);
  std::vector<std::int64_t> sound_times;
  for (int i = 0; i < 180; ++i) {
    f.driver.frame();
    std::int64_t t = enemy->get_meta(PelkoMilkBottlePickup::LAST_SICK_SFX_META, engine::Value(0)).as_int(0);
    // Zero means that no sound has played yet. The stamp stays on the enemy between sounds, so
    // only a changed value counts as a new one.
    if (t != 0 && (sound_times.empty() || sound_times.back() != t)) sound_times.push_back(t);
  }
  EXPECT_DOUBLE_EQ(hit_log(enemy)->total(), 90.0) << "both poisons run in full";
  EXPECT_EQ(hit_log(enemy)->with_tag(PelkoMilkBottlePickup::DOT_TAG).size(), 14u);
  // Both bottles tick in the same frames: one sound at each tick moment, seven in all.
  EXPECT_EQ(sound_times.size(), 7u);
  for (size_t i = 1; i < sound_times.size(); ++i) EXPECT_GT(sound_times[i] - sound_times[i - 1], 200);
}

TEST(PelkoMilkBottle, TheThrowerDrinksHisBottleBackUnlessHisStockIsFull) {
  BattleFixture f;
  // Five is a full stock, so the first bottle has to be refused.
  ActorBody* pelko = f.spawn(pelko_definition(ValueMap{{"starting_milk_count", 5}}), {300, 360}, 0);
  f.spawn(dummy_definition("target", 1e7), {950, 360}, 1);
  f.start_battle();
  PelkoMilkAbility* ability = milk_of(pelko);
  f.driver.frame(2);
  ASSERT_EQ(ability->get_state(), PelkoMilkAbility::State::DRINKING);
  ASSERT_EQ(ability->milk_count, 5) << "the milk is spent at the end of the drink";
  PelkoMilkBottlePickup* refused = lay_bottle(f, {300, 360}, {}, pelko);
  f.driver.frame(5);
  EXPECT_FALSE(refused->is_consumed()) << "a full stock leaves it on the floor";
  EXPECT_TRUE(refused->is_visible());
  EXPECT_TRUE(hit_log(pelko)->with_tag(PelkoMilkBottlePickup::HIT_TAG).empty());

  // Finishing the drink spends one milk and makes room for the bottle laid next.
  ASSERT_TRUE(f.driver.run_until([&] { return ability->milk_count == 4; }, 120));
  PelkoMilkBottlePickup* drunk = lay_bottle(f, {300, 360}, {}, pelko);
  engine::Weak<engine::Node> kept(drunk);
  f.driver.frame(3);
  EXPECT_TRUE(drunk->is_consumed());
  EXPECT_EQ(ability->milk_count, 5);
  // With the stock full again the regain timer stands at zero and does not go on counting.
  EXPECT_DOUBLE_EQ(ability->get_regen_timer(), 0.0);
  f.driver.frame(12);
  EXPECT_FALSE(kept.get()) << "faded out and gone";
}

TEST(PelkoMilk, IconRowShowsTheStockAndHidesOnceResolved) {
  BattleFixture f;
  ActorBody* pelko = f.spawn(pelko_definition(ValueMap{{"starting_milk_count", 3}}), {300, 360}, 0);
  f.spawn(dummy_definition("target", 1e7), {950, 360}, 1);
  f.start_battle();
  PelkoMilkAbility* ability = milk_of(pelko);
  f.driver.frame();
  engine::HBoxContainer* row = ability->get_counter();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->get_name(), engine::StringName(PelkoMilkAbility::COUNTER_NODE_NAME));
  EXPECT_TRUE(row->is_visible());
  EXPECT_EQ(row->get_child_count(), 3);
  EXPECT_NEAR(row->get_position().x, -row->get_size().x / 2.0f, 0.01f) << "centred under him";
  // The phase is set by hand, so the ability has to be told of the result by hand as well.
  f.battle->set_phase(BattlePhase::RESOLVED);
  ability->on_battle_resolved();
  f.driver.frame();
  EXPECT_FALSE(row->is_visible());
}

TEST(PelkoMilk, AWheelRoundClearsHisBottlesAndHeKeepsHisStock) {
  WheelFixture w({"data/actors/pelko"}, {"data/actors/sparring_partner", "data/actors/sparring_partner"});
  ASSERT_NE(w.stage, nullptr);
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  ActorBody* pelko = w.active(0);
  PelkoMilkAbility* ability = milk_of(pelko);
  // Wait for a burst: bottles on the floor.
  ASSERT_TRUE(w.driver.run_until([&] { return !live_of<PelkoMilkBottlePickup>(ability).empty(); }, 900));
  // Weak references are taken before the kill, because the stage frees these nodes and the
  // ability's list would no longer show them.
  std::vector<engine::Weak<engine::Node>> made;
  for (engine::Node* n : ability->get_live_entities()) made.emplace_back(n);
  const int stock = ability->milk_count;

  WheelFixture::kill(w.active(1));
  ASSERT_EQ(w.stage->get_phase(), WheelBattleStage::Phase::INTERMISSION);
  w.driver.frame();
  for (const auto& n : made) EXPECT_FALSE(n.get()) << "the stage removes his crates and bottles";
  EXPECT_EQ(w.projectile_count(), 0);
  // At least the old stock, not exactly it, since a milk may be regained in the meantime.
  EXPECT_GE(ability->milk_count, stock) << "his stock goes into the next round";

  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  EXPECT_EQ(w.active(0), pelko);
  ASSERT_TRUE(w.driver.run_until([&] { return !live_of<PelkoMilkCrateProjectile>(ability).empty(); }, 600))
      << "he throws on in the next round";
}
