/*
 * Checks a card ability in three layers, from pure arithmetic up to a full battle. Hand scoring is
 * called directly on hand-written cards; the deck and the draw are read from a spawned dealer,
 * with a seeded generator replaying the same shuffles; the rest drive real frames and follow a
 * deal from face-down cards to named hand, discard, aim, flight and the next deal. The battle
 * tests wait on visible state such as the label or the projectile list, so they work for whatever
 * hand is drawn. Since nodes are freed along the way, tests that look at one afterwards hold it
 * through a weak pointer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/render/label2d.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/kits/dealer_guy/card_projectile.hpp"
#include "game/kits/dealer_guy/dealer_card_ability.hpp"
#include "support/kit_test_support.hpp"
#include "support/wheel_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {

// The dealer as his data file has him, standing still, with only his cards.
ActorDefinitionPtr dealer_definition(ValueMap params = {}) {
  auto d = fighter_definition("dealer_guy", {"scripts/abilities/dealer_card_ability"});
  // Drops any parameters the definition came with, so a test runs on the ability's own defaults
  // plus the overrides it names.
  d->ability_parameters = ValueMap();
  d->ability_parameters.set("DealerCardAbility", std::move(params));
  return d;
}

DealerCardAbility* cards_of(ActorBody* a) {
  return a->get_ability_controller()->get_ability_as<DealerCardAbility>(DealerCardAbility::NODE_NAME);
}

// The picture path stays blank because hands built this way are scored and never shown.
DealerCard card(const char* suit, int rank) { return DealerCard{suit, rank, ""}; }

// Builds a fresh list of raw pointers on each call. Use it before running more frames, since a
// card that lands or is cleared leaves the ability's list.
std::vector<CardProjectile*> flying(DealerCardAbility* ability) {
  std::vector<CardProjectile*> out;
  for (engine::Node* n : ability->get_active_projectiles())
    if (auto* p = dynamic_cast<CardProjectile*>(n)) out.push_back(p);
  return out;
}

}  // namespace

// A hand's total is the sum of rank times multiplier over its scoring cards. Kings full of twos
// gives (13 + 13 + 13 + 2 + 2) x 20 = 860, while a high card scores a single card, so king high is
// just 13 x 1.
TEST(DealerCardHands, EachHandScoresItsCardsTimesItsMultiplier) {
  DealerCardAbility ability;  // damage_scale 1
  struct Case {
    const char* what;
    std::vector<DealerCard> hand;
    const char* name;
    int multiplier;
    std::vector<int> scoring;
    double total;
  } cases[] = {
      {"a pair of sevens", {card("spade", 7), card("heart", 7), card("club", 2), card("diamond", 9), card("spade", 12)},
       "对子", 2, {0, 1}, 28},
      {"kings full of twos", {card("spade", 13), card("heart", 2), card("club", 13), card("diamond", 13), card("spade", 2)},
       "葫芦", 20, {0, 1, 2, 3, 4}, 860},
      {"four of a kind is high card", {card("spade", 5), card("heart", 5), card("club", 11), card("diamond", 5),
                                       card("club", 5)}, "高牌", 1, {2}, 11},
      {"four queens: the first queen", {card("spade", 12), card("heart", 12), card("club", 3), card("diamond", 12),
                                        card("club", 12)}, "高牌", 1, {0}, 12},
      {"king high", {card("spade", 1), card("heart", 3), card("club", 6), card("diamond", 9), card("spade", 13)},
       "高牌", 1, {4}, 13},
      {"the ace is the lowest", {card("spade", 1), card("heart", 2), card("club", 5), card("diamond", 8),
                                 card("spade", 10)}, "高牌", 1, {4}, 10},
      {"a straight is high card", {card("spade", 4), card("heart", 5), card("club", 6), card("diamond", 7),
                                   card("spade", 8)}, "高牌", 1, {4}, 8},
      {"a flush", {card("heart", 2), card("heart", 5), card("heart", 7), card("heart", 9), card("heart", 11)},
       "同花", 15, {0, 1, 2, 3, 4}, 15 * 34},
      {"a straight flush is a flush", {card("club", 2), card("club", 3), card("club", 4), card("club", 5),
                                       card("club", 6)}, "同花", 15, {0, 1, 2, 3, 4}, 15 * 20},
      {"three of a kind", {card("spade", 4), card("heart", 9), card("club", 4), card("diamond", 4), card("spade", 1)},
       "三条", 10, {0, 2, 3}, 120},
      {"two pair", {card("spade", 6), card("heart", 3), card("club", 6), card("diamond", 3), card("spade", 13)},
       "两对", 5, {0, 2, 1, 3}, 90},
      {"four cards", {card("spade", 6), card("heart", 6), card("club", 6), card("diamond", 6)}, "高牌", 1, {0}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PokerHandResult r = DealerCardAbility::evaluate_hand(c.hand);
    EXPECT_EQ(r.name, c.name);
    EXPECT_EQ(r.multiplier, c.multiplier);
    // Compared as sets: the order of the indices is not checked here, so two pair may be listed as
    // 0, 2, 1, 3.
    std::vector<int> got = r.active_indices, want = c.scoring;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    double total = 0.0;
    for (int i : r.active_indices) total += ability.card_damage(c.hand[static_cast<std::size_t>(i)].rank, r.multiplier);
    EXPECT_DOUBLE_EQ(total, c.total);
  }
  // Unclamped, a king in a full house would give 13 x 20 x -1 = -260, which must not come out as
  // negative damage.
  ability.damage_scale = -1.0;
  EXPECT_DOUBLE_EQ(ability.card_damage(13, 20), 0.0) << "a negative scale counts as 0";
  ability.damage_scale = 0.5;
  // 7 x 2 x 0.5 = 7: a fractional scale applies to the product.
  EXPECT_DOUBLE_EQ(ability.card_damage(7, 2), 7.0);
}

// Suits come in blocks of 13 with ranks 1 to 13 inside each, so index 13 is the ace of the second
// suit and index 51 the king of the last. The draw test's seeded replay starts from this order.
TEST(DealerCardHands, TheDeckHoldsFiftyTwoCardsInSuitOrder) {
  BattleFixture f;
  DealerCardAbility* ability = cards_of(f.spawn(dealer_definition(), {400, 200}, 0));
  const auto& deck = ability->get_full_deck();
  ASSERT_EQ(deck.size(), 52u);
  EXPECT_EQ(deck[0].suit, "spade");
  EXPECT_EQ(deck[0].rank, 1);
  EXPECT_EQ(deck[0].texture_path, "assets/actors/dealer_guy/cards/spade_1");
  EXPECT_EQ(deck[13].suit, "heart");
  EXPECT_EQ(deck[51].texture_path, "assets/actors/dealer_guy/cards/diamond_13");
}

// Both limits are inclusive: 200 of 1000 hit points (20%) already draws 10 hands and 100 (10%)
// draws 20, while 201 and 101 still fall in the band above.
TEST(DealerCardHands, LowHitPointsDrawMoreHandsAndKeepTheEarliestBest) {
  struct Case {
    double hp;  // of 1000
    int draws;
  } cases[] = {{1000, 1}, {201, 1}, {200, 10}, {101, 10}, {100, 20}, {1, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "hp " << c.hp);
    BattleFixture f;
    ActorBody* dealer = f.spawn(dealer_definition(), {400, 200}, 0);
    auto* health = f.health(dealer);
    health->max_hp = 1000.0;
    health->current_hp = c.hp;
    DealerCardAbility* ability = cards_of(dealer);
    EXPECT_EQ(ability->draw_count(), c.draws);

    // The same shuffles by hand: the first hand is kept unless a later one has a strictly higher multiplier.
    engine::rng().seed(99);
    std::vector<DealerCard> expected_hand;
    int best = 0;
    for (int i = 0; i < c.draws; ++i) {
      // Each draw shuffles a fresh copy in full suit order. Shuffling the previous result further
      // would give other hands from the same seed.
      std::vector<DealerCard> deck = ability->get_full_deck();
      engine::rng().shuffle(deck);
      deck.resize(5);
      int m = DealerCardAbility::evaluate_hand(deck).multiplier;
      // Strictly greater, so a later hand with an equal multiplier does not replace the earlier
      // one, even if its cards would do more damage.
      if (i == 0 || m > best) {
        best = m;
        expected_hand = deck;
      }
    }
    // The next number marks how far the generator has advanced. One shuffle too many or too few in
    // the ability would leave it elsewhere and give a different value.
    const std::uint64_t after = engine::rng().next_u64();

    engine::rng().seed(99);
    std::vector<DealerCard> hand;
    PokerHandResult result = ability->draw_best_hand(hand);
    // Must come straight after the draw: any other use of the generator in between would shift the
    // number compared.
    EXPECT_EQ(engine::rng().next_u64(), after) << "exactly " << c.draws << " shuffles";
    EXPECT_EQ(result.multiplier, best);
    ASSERT_EQ(hand.size(), 5u);
    // The path contains suit and rank, so equal paths in equal places mean the same cards in the
    // same order.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(hand[i].texture_path, expected_hand[i].texture_path);
  }
}

TEST(DealerCardAbility, DealsTurnsDiscardsAndFiresTheScoringCards) {
  BattleFixture f;
  ActorBody* dealer = f.spawn(dealer_definition(), {400, 150}, 0);
  // Far more hit points than a hand can take: the best, three kings and two queens, does (39 + 24)
  // x 20 = 1260. The target therefore outlives the volley and its log holds every hit.
  ActorBody* target = f.spawn(dummy_definition("target", 1e7), {900, 450}, 1);
  f.start_battle();
  DealerCardAbility* ability = cards_of(dealer);
  ASSERT_TRUE(ability->is_running());

  // Five cards dealt 0.12 s apart, face down, flying to their places in the row below him.
  f.driver.frame(40);
  // 40 frames are about 0.67 s. With 0.12 s between cards the fifth leaves 0.48 s after the first,
  // which leaves it time to reach its place.
  std::vector<engine::Sprite2D*> cards = ability->get_card_sprites();
  ASSERT_EQ(cards.size(), 5u);
  // Places are 45 apart and centred on 15, not on 0.
  const float xs[] = {-75, -30, 15, 60, 105};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(cards[static_cast<std::size_t>(i)]->get_position().x, xs[i], 1e-3);
    EXPECT_NEAR(cards[static_cast<std::size_t>(i)]->get_position().y, 160.0f, 1e-3);
    EXPECT_EQ(cards[static_cast<std::size_t>(i)]->get_texture(),
              engine::load_texture("assets/actors/dealer_guy/cards/card_back"));
  }
  EXPECT_EQ(ability->get_card_layer()->get_z_index(), 1000);
  EXPECT_EQ(ability->get_hand_label(), nullptr);

  // Turned over, the hand named.
  const std::vector<DealerCard> hand = ability->get_current_hand();
  // The shuffle is not seeded here, so everything expected below is worked out from the hand
  // actually drawn.
  const PokerHandResult result = DealerCardAbility::evaluate_hand(hand);
  ASSERT_TRUE(f.driver.run_until([&] { return ability->get_hand_label() != nullptr; }, 60));
  EXPECT_EQ(ability->get_hand_label()->get_text(),
            engine::strfmt("%s (x%d)", result.name.c_str(), result.multiplier));
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(ability->get_card_sprites()[i]->get_texture(), engine::load_texture(hand[i].texture_path));

  // The cards that do not score drop away; the scoring ones are fired, each its rank times the multiplier.
  ASSERT_TRUE(f.driver.run_until([&] { return !ability->get_active_projectiles().empty(); }, 120));
  std::vector<CardProjectile*> fired = flying(ability);
  ASSERT_EQ(fired.size(), result.active_indices.size());
  double expected_total = 0.0;
  // Here the order does matter: the k-th card fired must be the k-th scoring index, unlike in the
  // scoring table, where indices are sorted first.
  for (std::size_t k = 0; k < fired.size(); ++k) {
    const DealerCard& c = hand[static_cast<std::size_t>(result.active_indices[k])];
    EXPECT_DOUBLE_EQ(fired[k]->get_damage(), c.rank * result.multiplier);
    EXPECT_EQ(fired[k]->get_target(), target);
    expected_total += c.rank * result.multiplier;
  }
  EXPECT_TRUE(ability->get_card_sprites().empty()) << "the fired cards left his hand, the others dropped away";
  ASSERT_TRUE(f.driver.run_until([&] { return ability->get_active_projectiles().empty(); }, 60));
  // The sum of the hits equals the sum of the cards' damage, so each card landed at full value and
  // none struck twice.
  EXPECT_DOUBLE_EQ(hit_log(target)->total(), expected_total);
  for (const LoggedHit& h : hit_log(target)->hits) {
    EXPECT_EQ(h.tag, "dealer_card");
    EXPECT_EQ(h.source, "dealer_guy");
  }

  // The next hand follows.
  ASSERT_TRUE(f.driver.run_until([&] { return ability->get_card_sprites().size() == 5u; }, 120));
}

TEST(DealerCardAbility, ANegativeDamageScaleFiresHarmlessCards) {
  BattleFixture f;
  ActorBody* dealer = f.spawn(dealer_definition({{"damage_scale", -1.0}}), {400, 150}, 0);
  ActorBody* target = f.spawn(dummy_definition("target", 1000), {800, 300}, 1);
  f.start_battle();
  DealerCardAbility* ability = cards_of(dealer);
  int seen = 0;
  // Eight seconds, long enough for a deal to be fired. The count goes up per card and frame, and
  // only proves that the damage check ran at all.
  for (int frame = 0; frame < 60 * 8; ++frame) {
    f.driver.frame();
    for (CardProjectile* p : flying(ability)) {
      EXPECT_DOUBLE_EQ(p->get_damage(), 0.0);
      ++seen;
    }
  }
  EXPECT_GT(seen, 0);
  EXPECT_DOUBLE_EQ(f.health(target)->current_hp, 1000.0);
}

// Four ways to end a run must leave the same state: no cards in hand or in flight, no label,
// nothing running.
TEST(DealerCardAbility, TheEndOfTheRunRemovesCardsLabelAndCardsInFlight) {
  struct Case {
    const char* name;
    void (*hook)(BattleFixture&, ActorBody*);
  } cases[] = {
      {"battle resolved", [](BattleFixture& f, ActorBody* d) {
         // The phase changes before the handler is called, so the handler runs with the battle
         // already resolved.
         f.battle->set_phase(BattlePhase::RESOLVED);
         cards_of(d)->on_battle_resolved();
       }},
      {"battle ended", [](BattleFixture&, ActorBody* d) { cards_of(d)->on_battle_ended(); }},
      {"dealer died", [](BattleFixture& f, ActorBody* d) { f.health(d)->apply_damage(1e6, nullptr); }},
      {"teardown", [](BattleFixture&, ActorBody* d) { cards_of(d)->teardown(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleFixture f;
    // At speed 20 the cards would need about half a minute or more to reach a target over 600 px
    // away, so they are still in the air when the hook runs.
    ActorBody* dealer = f.spawn(dealer_definition({{"projectile_speed", 20.0}}), {300, 150}, 0);
    ActorBody* target = f.spawn(dummy_definition("target", 1e6), {950, 600}, 1);
    f.start_battle();
    DealerCardAbility* ability = cards_of(dealer);
    ASSERT_TRUE(f.driver.run_until([&] { return !ability->get_active_projectiles().empty(); }, 300));
    // Into the next deal, with the first hand's cards still crawling toward the target.
    ASSERT_TRUE(f.driver.run_until([&] { return ability->get_card_sprites().size() >= 2u; }, 120));
    // The hook is expected to free these nodes, so raw pointers would dangle; a weak pointer reads
    // as null instead.
    std::vector<engine::Weak<engine::Node>> in_flight;
    for (engine::Node* n : ability->get_active_projectiles()) in_flight.emplace_back(n);
    engine::Weak<engine::Node2D> layer(ability->get_card_layer());

    c.hook(f, dealer);
    // 20 frames are a third of a second, inside the fade, so the ability of a dead dealer can
    // still be read below. Waiting past the fade would leave that pointer dangling.
    f.driver.frame(20);  // a dead dealer's body is gone after its 0.5 s fade
    for (const auto& p : in_flight) EXPECT_FALSE(p.get());
    EXPECT_TRUE(ability->get_card_sprites().empty());
    EXPECT_EQ(ability->get_hand_label(), nullptr);
    EXPECT_FALSE(ability->is_running());
    EXPECT_TRUE(hit_log(target)->hits.empty()) << "nothing reached the target";
    // The layer may be freed or kept, depending on how the run ended; if kept, it must be empty.
    if (layer.get()) {
      EXPECT_EQ(layer.get()->get_child_count(), 0) << "no new deal";
    }
  }
}

TEST(DealerCardAbility, ATargetThatDiesWhileTheCardsAimSendsThemAtTheNextEnemy) {
  BattleFixture f;
  // A longer aim leaves a wide window in which to kill the target before the cards are released.
  ActorBody* dealer = f.spawn(dealer_definition({{"aim_duration", 0.5}}), {400, 150}, 0);
  ActorBody* near = f.spawn(dummy_definition("near", 1e6), {600, 300}, 1);
  ActorBody* far = f.spawn(dummy_definition("far", 1e6), {950, 600}, 1);
  f.start_battle();
  DealerCardAbility* ability = cards_of(dealer);
  // The label shows for 0.4 s, the discard takes 0.4 s, then the cards turn for 0.5 s.
  ASSERT_TRUE(f.driver.run_until([&] { return ability->get_hand_label() != nullptr; }, 120));
  // 1.05 s is 63 frames, halfway through the aim, which lasts from 0.8 to 1.3 s after the label
  // appears. Rounding matters because a product just under 63 would be cut to 62.
  f.driver.frame(static_cast<int>(std::lround((0.4 + 0.4 + 0.25) * 60)));
  ASSERT_TRUE(ability->get_active_projectiles().empty()) << "still aiming";
  f.health(near)->apply_damage(1e7, nullptr);
  // About 0.25 s of aiming is left, so 30 frames give twice the time needed.
  ASSERT_TRUE(f.driver.run_until([&] { return !ability->get_active_projectiles().empty(); }, 30));
  for (CardProjectile* p : flying(ability)) EXPECT_EQ(p->get_target(), far);
}

TEST(DealerCardAbility, WithoutAnEnemyTheCardsGoUnfiredAndTheLabelStays) {
  BattleFixture f;
  ActorBody* dealer = f.spawn(dealer_definition(), {400, 150}, 0);
  // A teammate within reach shows that the cards do not fall back on a friend when no enemy
  // exists.
  f.spawn(dummy_definition("mate", 1e6), {700, 300}, 0);
  f.start_battle();
  DealerCardAbility* ability = cards_of(dealer);
  ASSERT_TRUE(f.driver.run_until([&] { return ability->get_hand_label() != nullptr; }, 120));
  // Watched weakly because the next deal deletes the label, and that deletion is what the last
  // wait looks for.
  engine::Weak<engine::Label2D> label(ability->get_hand_label());
  // One second is well past the 0.4 s the label normally shows, so a label still there was kept on
  // purpose.
  f.driver.frame(60);
  EXPECT_TRUE(ability->get_active_projectiles().empty());
  EXPECT_TRUE(label.get()) << "the label stays until the next deal";
  EXPECT_TRUE(f.driver.run_until([&] { return !label.get(); }, 120));
  EXPECT_TRUE(ability->is_running());
}

TEST(DealerCardAbility, AWheelSurvivorDealsOnIntoTheNextRound) {
  WheelFixture w({"data/actors/dealer_guy"}, {"data/actors/sparring_partner", "data/actors/sparring_partner"});
  ASSERT_NE(w.stage, nullptr);
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  ActorBody* dealer = w.active(0);
  DealerCardAbility* ability = cards_of(dealer);
  // The kill has to come while cards are in the air, or the checks on clearing them would prove
  // nothing.
  ASSERT_TRUE(w.driver.run_until([&] { return !ability->get_active_projectiles().empty(); }, 600));
  // Remembered to tell a run that carried on from one that was stopped and started again between
  // the rounds.
  const int generation = ability->get_run_generation();

  WheelFixture::kill(w.active(1));
  ASSERT_EQ(w.stage->get_phase(), WheelBattleStage::Phase::INTERMISSION);
  // One frame lets the stage's removals take effect before the projectiles are counted.
  w.driver.frame();
  EXPECT_EQ(w.projectile_count(), 0) << "the stage cleared the cards in flight";
  EXPECT_TRUE(ability->get_active_projectiles().empty()) << "and the dealer forgot them";

  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  ActorBody* next = w.active(1);
  ASSERT_NE(next, nullptr);
  // The same body must still be in place, which also keeps the ability pointer taken in the first
  // round valid.
  EXPECT_EQ(w.active(0), dealer);
  EXPECT_TRUE(ability->is_running());
  EXPECT_EQ(ability->get_run_generation(), generation) << "the same run goes on";
  ASSERT_TRUE(w.driver.run_until([&] { return !ability->get_active_projectiles().empty(); }, 600));
  // Cards of the new round must aim at the new opponent and not at the one killed earlier.
  for (CardProjectile* p : flying(ability)) EXPECT_EQ(p->get_target(), next);
}
