/*
 * Plays the gambler's throws and recalls step by step in small battles and checks positions, hits
 * and timing. Most tests hold back his own throws and call throw_at() or start_recall()
 * themselves, then count steps of 1/60 s. A thrown thing travels, hits and comes to rest; a
 * resting three starts a recall, in which a taunt plays before the things lying about fly off and
 * can hit again. Weak handles follow the projectiles, since a recall, a clean-up or the cap on
 * lying things destroys them. Two tests look at what ends a recall or clears the floor, one of
 * them across wheel rounds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/platform.hpp"
#include "game/kits/french_gambler/french_gambler_ability.hpp"
#include "game/kits/french_gambler/french_gambler_projectile.hpp"
#include "support/kit_test_support.hpp"
#include "support/wheel_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;
using Mode = FrenchGamblerProjectile::TravelMode;
using Roll = FrenchGamblerAbility::Roll;

namespace {

// Has to match the step the driver runs, because frames() and the measured recall time are worked
// out from it.
constexpr double STEP = 1.0 / 60.0;
// A shoe carries point 0, the same value that roll_throw() gives with a shoe.
constexpr Roll SHOE{true, 0};
constexpr Roll card_of(int point) { return Roll{false, point}; }

// The gambler as his data file has him, standing still, with only his throws.
ActorDefinitionPtr gambler_definition(ValueMap params = {}) {
  auto d = fighter_definition("french_gambler", {"scripts/abilities/french_gambler_ability"});
  // Starts from an empty map, so the ability gets just the overrides the test passes and nothing
  // set earlier in the definition.
  d->ability_parameters = ValueMap();
  d->ability_parameters.set("FrenchGamblerAbility", std::move(params));
  return d;
}

// Throws only when a test says so.
ValueMap no_throws() { return ValueMap{{"attack_interval", 1000.0}}; }

FrenchGamblerAbility* gambler_of(ActorBody* a) {
  return a->get_ability_controller()->get_ability_as<FrenchGamblerAbility>(FrenchGamblerAbility::NODE_NAME);
}

// Rounds instead of cutting off, since a quotient may fall a hair below a whole number: 0.3 s must
// give 18 steps, not 17. For 0.41 s the 24.6 becomes 25.
int frames(double seconds) { return static_cast<int>(std::lround(seconds / STEP)); }

}  // namespace

// Of 1600 rolls, 3 in 16 is 300 and 1 in 16 is 100. The margins of 50 and 30 are each a little
// over three standard deviations, about 15.6 and 9.7.
TEST(FrenchGamblerAbility, RollsAreMostlyCardsOfOneToThirteenWithThreesAndShoes) {
  BattleFixture f;
  FrenchGamblerAbility* ability = gambler_of(f.spawn(gambler_definition(), {300, 300}, 0));
  // Seeds the shared generator after the spawn, so nothing drawn while spawning can shift the
  // sequence and the counts repeat from run to run.
  engine::rng().seed(2024);
  int threes = 0, shoes = 0, above = 0;
  for (int i = 0; i < 1600; ++i) {
    Roll r = ability->roll_throw();
    if (r.shoe) {
      ++shoes;
      EXPECT_EQ(r.point, 0);
      continue;
    }
    if (r.point == 3) ++threes;
    // Counts points on either side of the range, so a card below 1 fails the last check as well.
    if (r.point < 1 || r.point > 13) ++above;
  }
  EXPECT_NEAR(threes, 300, 50) << "3 in 16";
  EXPECT_NEAR(shoes, 100, 30) << "1 in 16";
  EXPECT_EQ(above, 0) << "no card of 14 or more";
}

// The throw runs from x 300 to x 650, 350 px, past the target at 500. The card must therefore go
// through it, and the hit is worth the card's own points, 4.
TEST(FrenchGamblerAbility, AFourSlidesThroughItsTargetHitsOnceAndLiesStill) {
  BattleFixture f;
  ActorBody* gambler = f.spawn(gambler_definition(no_throws()), {300, 300}, 0);
  ActorBody* target = f.spawn(dummy_definition("target", 1e6), {500, 300}, 1);
  f.start_battle();
  FrenchGamblerProjectile* four = gambler_of(gambler)->throw_at(target, card_of(4));
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->get_mode(), Mode::SLIDING);
  f.driver.frame(frames(0.2));
  EXPECT_EQ(four->get_mode(), Mode::RESTING);
  EXPECT_LT(four->get_global_position().distance_to(Vec2(650, 300)), 0.01) << "350 px along the line";
  ASSERT_EQ(hit_log(target)->hits.size(), 1u);
  EXPECT_DOUBLE_EQ(hit_log(target)->hits[0].amount, 4.0);
  EXPECT_EQ(hit_log(target)->hits[0].tag, "french_card");
  // Two more seconds give the resting card time to drift, hit again or start a recall, none of
  // which may happen.
  f.driver.frame(120);
  EXPECT_LT(four->get_global_position().distance_to(Vec2(650, 300)), 0.01) << "it lies where it stopped";
  EXPECT_EQ(hit_log(target)->hits.size(), 1u);
  EXPECT_EQ(gambler_of(gambler)->get_recall_count(), 0) << "only a three calls the cards back";
}

TEST(FrenchGamblerAbility, ARestingThreeStartsTheRecallAfterItsDelayAndTheCardsFlyHome) {
  BattleFixture f;
  ActorBody* gambler = f.spawn(gambler_definition(no_throws()), {300, 300}, 0);
  ActorBody* target = f.spawn(dummy_definition("target", 1e6), {500, 150}, 1);
  f.start_battle();
  FrenchGamblerAbility* ability = gambler_of(gambler);
  engine::Weak<FrenchGamblerProjectile> three(ability->throw_at(target, card_of(3)));
  ASSERT_TRUE(three.get());
  // 0.41 s rounds to 25 steps. After 24 the card lies still and nothing has begun; the 25th step,
  // run below, must start the recall.
  f.driver.frame(frames(0.41) - 1);
  EXPECT_FALSE(ability->is_recall_active());
  EXPECT_TRUE(three.get()->is_resting());
  target->move_now({500, 500});  // out of the card's way home
  f.driver.frame();
  EXPECT_TRUE(ability->is_recall_active()) << "0.41 s after the throw";
  EXPECT_EQ(ability->get_recall_count(), 1);
  // The taunt plays to its end (0.5 s) before any card moves.
  f.driver.frame(frames(0.5) - 2);
  EXPECT_TRUE(three.get()->is_resting());
  // The taunt takes 30 steps and 28 have gone by, so three more pass its end with one to spare.
  // The card is then on its way but not yet home.
  f.driver.frame(3);
  ASSERT_TRUE(three.get());
  EXPECT_EQ(three.get()->get_mode(), Mode::RECALLING);
  // Home at 3000 px/s, 50 px a step: it lies 400 px away.
  f.driver.frame(10);
  // Ten steps at 50 px cover up to 500 px, more than the 400 px to the gambler, so by now the card
  // must have arrived and been destroyed.
  EXPECT_FALSE(three.get()) << "it reached the gambler and is gone";
  // Filtered by tag because the throw itself may have hit the target earlier, and that hit is
  // still in the log.
  EXPECT_EQ(hit_log(target)->with_tag("french_card_recall").size(), 0u) << "nobody stood in its way";
}

// Shows where a recalled thing goes and whom it meets first. A card flies to the gambler, while a
// shoe goes for the recall's target and turns home only if that target is dead.
TEST(FrenchGamblerAbility, RecalledThingsHitTheFirstEnemyOnTheirWay) {
  struct Case {
    const char* what;
    Roll roll;
    bool target_dies;
    const char* hit_enemy;  // "between", "target" or ""
    const char* tag;
    // A seven returns for 14, twice its points, while the four above hit for its plain 4 on the
    // way out. The shoe's 80 is the same on both of its routes.
    double amount;
  } cases[] = {
      {"a seven flying home through an enemy", card_of(7), false, "between", "french_card_recall", 14.0},
      {"a shoe sent at the target", SHOE, false, "target", "french_shoe_recall", 80.0},
      {"a shoe whose target died flies home through an enemy", SHOE, true, "between", "french_shoe_recall", 80.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BattleFixture f;
    ActorBody* gambler = f.spawn(gambler_definition(no_throws()), {300, 300}, 0);
    ActorBody* target = f.spawn(dummy_definition("target", 1000), {600, 300}, 1);
    // Parked far off the line at first so the throw cannot touch it. Its log is not cleared below,
    // so an early hit would spoil the count of one.
    ActorBody* between = f.spawn(dummy_definition("between", 1e6), {1000, 620}, 1);
    f.start_battle();
    FrenchGamblerAbility* ability = gambler_of(gambler);
    engine::Weak<FrenchGamblerProjectile> thrown(ability->throw_at(target, c.roll));
    ASSERT_TRUE(thrown.get());
    f.driver.frame(frames(0.2) + 1);
    ASSERT_TRUE(thrown.get()->is_resting());
    // Drops the hits of the outward throw, leaving only those of the recall to be counted.
    hit_log(target)->hits.clear();
    // The target steps aside; another enemy stands between the lying thing and the gambler.
    target->move_now({600, 120});
    between->move_now({500, 300});
    if (c.target_dies) f.health(target)->apply_damage(1e6, nullptr);
    // Called directly because no three has been thrown, so nothing else would start a recall here.
    ASSERT_TRUE(ability->start_recall(target));
    // The thing vanishes when it hits or gets home. The limit of two seconds has to hold the 0.5 s
    // taunt and the waiting that follows as well as the flight.
    ASSERT_TRUE(f.driver.run_until([&] { return !thrown.get(); }, 120));
    ActorBody* hit = std::string(c.hit_enemy) == "between" ? between : target;
    ActorBody* spared = hit == between ? target : between;
    // Exactly one hit: unlike the sliding card, a recalled thing ends at the first enemy it meets.
    ASSERT_EQ(hit_log(hit)->hits.size(), 1u);
    EXPECT_EQ(hit_log(hit)->hits[0].tag, c.tag);
    EXPECT_DOUBLE_EQ(hit_log(hit)->hits[0].amount, c.amount);
    if (!c.target_dies) {  // a dead target's body is gone by now
      EXPECT_TRUE(hit_log(spared)->hits.empty());
    }
  }
}

TEST(FrenchGamblerAbility, TwoThreesGiveOneRecallAndThrowingWaitsForItsEnd) {
  BattleFixture f;
  // His own throws roll only ones and twos here, so only the test's threes call the cards back.
  ActorBody* gambler = f.spawn(gambler_definition({{"roll_max", 2}, {"shoe_roll", 99}}), {300, 300}, 0);
  ActorBody* target = f.spawn(dummy_definition("target", 1e7), {700, 300}, 1);
  f.start_battle();
  FrenchGamblerAbility* ability = gambler_of(gambler);
  ability->throw_at(target, card_of(3));
  // The second three follows 0.3 s after the first, before the first one's 0.41 s delay is over.
  // Its own delay ends at about 0.71 s, in the middle of the recall that runs from about 0.41 s to
  // 1.51 s.
  f.driver.frame(frames(0.3));
  ability->throw_at(target, card_of(3));
  ASSERT_TRUE(f.driver.run_until([&] { return ability->is_recall_active(); }, 60));
  const int throws = ability->get_throw_count();
  int recall_frames = 0;
  // The count of 600 keeps a recall that does not end from hanging the test; the check after the
  // loop then reports it.
  while (ability->is_recall_active() && recall_frames < 600) {
    f.driver.frame();
    ++recall_frames;
    EXPECT_EQ(ability->get_throw_count(), throws) << "no throw while the recall runs";
  }
  EXPECT_FALSE(ability->is_recall_active());
  EXPECT_EQ(ability->get_recall_count(), 1) << "the second three found the recall running";
  // Taunt 0.5 s, the cards' wait 0.4 s, no shoes, the finish 0.2 s.
  EXPECT_NEAR(recall_frames * STEP, 1.1, 3 * STEP);
  // 0.3 s is 18 steps. After 17 no throw may have come, and two more must bring exactly one.
  f.driver.frame(frames(0.3) - 1);
  EXPECT_EQ(ability->get_throw_count(), throws);
  f.driver.frame(2);
  EXPECT_EQ(ability->get_throw_count(), throws + 1) << "throwing resumes 0.3 s after the recall";
}

// Starts a recall with a nine, a shoe and a three on the floor, ends it in one of four ways and
// checks that the things vanish without hitting anyone again.
TEST(FrenchGamblerAbility, DeathAndTheEndOfTheBattleClearTheFloorAndStopTheRecall) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; they
    // get the battle and the gambler as arguments.
    void (*hook)(BattleFixture&, ActorBody*);
  } cases[] = {
      {"gambler died", [](BattleFixture& f, ActorBody* g) { f.health(g)->apply_damage(1e6, nullptr); }},
      {"battle resolved", [](BattleFixture& f, ActorBody* g) {
         f.battle->set_phase(BattlePhase::RESOLVED);
         // Calls the ability's handler as well as setting the phase, so the case does not depend
         // on how the phase change is passed on.
         gambler_of(g)->on_battle_resolved();
       }},
      {"battle ended", [](BattleFixture&, ActorBody* g) { gambler_of(g)->on_battle_ended(); }},
      {"teardown", [](BattleFixture&, ActorBody* g) { gambler_of(g)->teardown(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleFixture f;
    ActorBody* gambler = f.spawn(gambler_definition(no_throws()), {300, 300}, 0);
    ActorBody* target = f.spawn(dummy_definition("target", 1e7), {600, 300}, 1);
    f.start_battle();
    FrenchGamblerAbility* ability = gambler_of(gambler);
    std::vector<engine::Weak<FrenchGamblerProjectile>> thrown;
    for (Roll r : {card_of(9), SHOE, card_of(3)}) thrown.emplace_back(ability->throw_at(target, r));
    ASSERT_TRUE(f.driver.run_until([&] { return ability->is_recall_active(); }, 60));
    // The recall has just begun and its taunt holds things still for 0.5 s, so nothing has come
    // back yet. Any hit logged from here on would be a returning card or shoe.
    hit_log(target)->hits.clear();
    c.hook(f, gambler);
    // Checked before another step is run: the recall must stop inside the hook's own call. The
    // projectiles get some steps to disappear.
    EXPECT_FALSE(ability->is_recall_active());
    f.driver.frame(20);  // a dead gambler's body is gone after its 0.5 s fade
    for (const auto& p : thrown) EXPECT_FALSE(p.get());
    EXPECT_TRUE(hit_log(target)->hits.empty()) << "nothing came back";
    if (std::string(c.name) != "gambler died") {
      EXPECT_TRUE(ability->get_projectiles().empty());
      EXPECT_FALSE(ability->is_recall_active());
    }
  }
}

// The same gambler and ability go on into the next round, so the ability's list must not keep
// projectiles that the stage destroyed, and his throwing must start again by itself.
TEST(FrenchGamblerAbility, AWheelSurvivorKeepsThrowingAndForgetsTheClearedFloor) {
  WheelFixture w({"data/actors/french_gambler"}, {"data/actors/sparring_partner", "data/actors/sparring_partner"});
  ASSERT_NE(w.stage, nullptr);
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  ActorBody* gambler = w.active(0);
  FrenchGamblerAbility* ability = gambler_of(gambler);
  // Waits for two projectiles in his list, so that the clean-up after the kill has something to
  // remove.
  ASSERT_TRUE(w.driver.run_until([&] { return ability->get_projectiles().size() >= 2u; }, 600));

  WheelFixture::kill(w.active(1));
  ASSERT_EQ(w.stage->get_phase(), WheelBattleStage::Phase::INTERMISSION);
  w.driver.frame();
  EXPECT_EQ(w.projectile_count(), 0) << "the stage cleared the lying cards";
  EXPECT_TRUE(ability->get_projectiles().empty()) << "and the gambler forgot them";

  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  ActorBody* next = w.active(1);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(w.active(0), gambler);
  // The count carries over from the first round, so the test looks for a rise above this value and
  // not for a first throw.
  const int throws = ability->get_throw_count();
  ASSERT_TRUE(w.driver.run_until([&] { return ability->get_throw_count() > throws; }, 60));
}

// With no three among the throws nothing ever clears the floor (roll_max 1 throws nothing but shoes):
// past the cap the oldest lying card or shoe goes, whatever is still in the air stays.
TEST(FrenchGamblerAbility, ThrowsWithoutAThreeLieUpToTheCapAndTheOldestGoes) {
  BattleFixture f;
  ActorBody* gambler = f.spawn(gambler_definition(no_throws()), {300, 300}, 0);
  ActorBody* target = f.spawn(dummy_definition("target", 1e7), {600, 300}, 1);
  f.start_battle();
  FrenchGamblerAbility* ability = gambler_of(gambler);
  const std::size_t cap = FrenchGamblerAbility::MAX_LYING_PROJECTILES;
  std::vector<engine::Weak<FrenchGamblerProjectile>> thrown;
  // Throws two more than the cap, with cards at even places and shoes at odd ones. The two that
  // must go, 0 and 1, are thus one of each kind, which shows that both share a single cap.
  for (std::size_t i = 0; i < cap + 2; ++i) thrown.emplace_back(ability->throw_at(target, i % 2 ? SHOE : card_of(5)));
  f.driver.frame(frames(0.2) + 1);
  auto lying = [&] {
    std::size_t n = 0;
    // The bool adds 1 for a resting projectile and 0 for one in flight, so flying things stay out
    // of the count.
    for (FrenchGamblerProjectile* p : ability->get_projectiles()) n += p->is_resting();
    return n;
  };
  EXPECT_EQ(lying(), cap);
  EXPECT_FALSE(thrown[0].get()) << "the oldest went";
  EXPECT_FALSE(thrown[1].get());
  EXPECT_TRUE(thrown[2].get());
  EXPECT_TRUE(thrown.back().get());

  engine::Weak<FrenchGamblerProjectile> in_the_air(ability->throw_at(target, card_of(5)));
  f.driver.frame(2);
  // With this throw the list holds one more than the cap, but only things at rest count, so number
  // 2 keeps its place for now.
  EXPECT_TRUE(thrown[2].get()) << "one in the air takes no place on the floor";
  f.driver.frame(frames(0.2));
  ASSERT_TRUE(in_the_air.get());
  EXPECT_TRUE(in_the_air.get()->is_resting());
  EXPECT_EQ(lying(), cap);
  // Numbers 0 and 1 are gone already, which makes number 2 the oldest when the new card comes to
  // rest; the count stays at the cap.
  EXPECT_FALSE(thrown[2].get()) << "its landing takes the next oldest";
}
