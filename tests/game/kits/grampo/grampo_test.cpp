/*
 * Runs small battles frame by frame and checks the phone thrower through his ability's counters,
 * timers and multipliers. Throws are followed from the choice of target through the delayed spawn
 * to the hit, scrolls from the decision after a throw to the result. Where only a video's effect
 * matters, it is applied by hand, so the random pick plays no part. Parameters force the scroll
 * chance to 1 where the timing rules are under test. Fighters and phones are nodes of the
 * fixture's tree, so a raw pointer to one holds only while that node lives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/fighter/action_controller.hpp"
#include "game/kits/grampo/phone_projectile.hpp"
#include "game/kits/grampo/phone_scroll_panel.hpp"
#include "game/kits/grampo/phone_scroll_throw_ability.hpp"
#include "support/kit_test_support.hpp"
#include "support/wheel_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {

constexpr double STEP = 1.0 / 60.0;

// The old man as his data file has it, with only his phone ability (and standing still).
ActorDefinitionPtr grampo_definition(ValueMap params = {}) {
  // The whole parameter set is replaced, not merged: with empty `params` the ability runs on its
  // own defaults, whatever values the data file gives it. Values passed in must use the ability's
  // parameter names.
  auto d = fighter_definition("grampo", {"scripts/abilities/phone_scroll_throw_ability"});
  d->ability_parameters = ValueMap();
  d->ability_parameters.set("PhoneScrollThrowAbility", std::move(params));
  return d;
}

PhoneScrollThrowAbility* phone_of(ActorBody* a) {
  return a->get_ability_controller()->get_ability_as<PhoneScrollThrowAbility>(PhoneScrollThrowAbility::NODE_NAME);
}

// Phones already queued for deletion are left out although they are still children of the root, so
// a phone that has just hit does not count as in flight.
std::vector<PhoneProjectile*> phones(BattleFixture& f) {
  std::vector<PhoneProjectile*> out;
  for (int i = 0; i < f.projectile_root->get_child_count(); ++i)
    if (auto* p = dynamic_cast<PhoneProjectile*>(f.projectile_root->get_child(i)))
      if (!p->is_queued_for_deletion()) out.push_back(p);
  return out;
}

// Applies a result directly, with no roll and no change to the odds. The key must be a known one,
// since the lookup is dereferenced unchecked; with `times` at 0 nothing happens, which gives a
// baseline row.
void apply(PhoneScrollThrowAbility* a, const char* key, int times = 1) {
  for (int i = 0; i < times; ++i) a->apply_video_result(*a->find_video(key));
}

}  // namespace

TEST(GrampoPhoneThrow, AimsAtTheNearestEnemyInRangeAndSpawnsThePhoneLater) {
  BattleFixture f({0, 0}, {3000, 1000});
  // He stands in the middle so that the sign of the phone's velocity names its target: the enemy
  // in range is to the left, the one a pixel too far is to the right, and the ally, nearer than
  // both, is straight above.
  ActorBody* grampo = f.spawn(grampo_definition(), {1500, 500}, 0);
  f.spawn(dummy_definition("ally", 1e6), {1500, 300}, 0);
  f.spawn(dummy_definition("beyond", 1e6), {1500 + 1251, 500}, 1);
  ActorBody* at_range = f.spawn(dummy_definition("at_range", 1e6), {250, 500}, 1);  // exactly 1250 px
  f.start_battle();
  PhoneScrollThrowAbility* ability = phone_of(grampo);
  ASSERT_TRUE(f.driver.run_until([&] { return ability->get_successful_throw_count() == 1; }, 60))
      << "an enemy exactly at the range is a target";
  EXPECT_TRUE(phones(f).empty()) << "the phone leaves 0.08 s after the throw";
  EXPECT_NEAR(ability->get_attack_cooldown(), 1.05, 1e-9);
  // Four steps are 0.067 s, still short of the 0.08 s delay; the fifth makes 0.083 s and lets the
  // phone out.
  f.driver.frame(4);
  EXPECT_TRUE(phones(f).empty());
  f.driver.frame(1);
  std::vector<PhoneProjectile*> thrown = phones(f);
  ASSERT_EQ(thrown.size(), 1u) << "spawned on the fifth step, 0.08 s after the throw";
  PhoneProjectile* phone = thrown.front();
  // The phone is freed after its hit, so the check at the end needs a weak handle; the raw pointer
  // would dangle by then.
  engine::Weak<PhoneProjectile> first(phone);
  EXPECT_DOUBLE_EQ(phone->damage, 28.0) << "the ability's damage, not the phone's own 26";
  EXPECT_DOUBLE_EQ(phone->launch_speed, 920.0);
  EXPECT_TRUE(phone->bounce_audio_key.empty());
  // The phone may already have flown for one step when it is seen, 920 / 60 = 15.3 px, which the
  // tolerance of 20 covers.
  Vec2 from_thrower = phone->get_global_position() - grampo->get_global_position();
  EXPECT_NEAR(from_thrower.length(), 32 + 23 + 8, 20.0) << "just outside his body";
  EXPECT_LT(phone->get_linear_velocity().x, -900.0f) << "toward the enemy at the range, not the ally";

  // About 1200 px at 920 px/s take some 1.3 s, well inside the 120 frames.
  ASSERT_TRUE(f.driver.run_until([&] { return !hit_log(at_range)->hits.empty(); }, 120));
  EXPECT_DOUBLE_EQ(hit_log(at_range)->hits.front().amount, 28.0);
  EXPECT_EQ(hit_log(at_range)->hits.front().tag, "phone");
  f.driver.frame();
  EXPECT_FALSE(first.get()) << "a phone ends with its first hit";
}

TEST(GrampoPhoneThrow, AlliesOnlyMeansNoThrowAndABusyActionKeepsTheTurnDue) {
  BattleFixture f;
  ActorBody* grampo = f.spawn(grampo_definition(), {400, 300}, 0);
  f.spawn(dummy_definition("ally", 1e6), {600, 300}, 0);
  f.start_battle();
  PhoneScrollThrowAbility* ability = phone_of(grampo);
  // A full second without a target must leave the cooldown at 0: the turn stays due instead of
  // being spent.
  f.driver.frame(60);
  EXPECT_EQ(ability->get_successful_throw_count(), 0);
  EXPECT_DOUBLE_EQ(ability->get_attack_cooldown(), 0.0);

  ActorBody* enemy = f.spawn(dummy_definition("enemy", 1e6), {800, 300}, 1);
  (void)enemy;
  auto* actions = grampo->controller<ActionController>();
  ASSERT_TRUE(actions->submit_request(ActionRequest::start(nullptr, "busy", 0.5, 100)));
  f.driver.frame(20);
  EXPECT_EQ(ability->get_successful_throw_count(), 0) << "a refused throw does not count";
  // The 20 frames before and these 30 make 0.83 s. Had the refused attempt started the 1.05 s
  // cooldown, the throw would come too late for this wait.
  ASSERT_TRUE(f.driver.run_until([&] { return ability->get_successful_throw_count() == 1; }, 30));
}

TEST(GrampoPhoneThrow, TheIntervalFollowsItsMultiplierDownToItsFloor) {
  BattleFixture f;
  ActorBody* grampo = f.spawn(grampo_definition(), {400, 300}, 0);
  PhoneScrollThrowAbility* ability = phone_of(grampo);
  // A beauty pick multiplies the interval by 0.8 and an emo pick by 1.15. Four beauty picks give
  // 0.8^4 = 0.4096; six would give 1.05 * 0.262 = 0.275, which the floor lifts to 0.35.
  struct Row {
    const char* video;
    int picks;
    double interval;
  } rows[] = {{"beauty", 0, 1.05}, {"beauty", 1, 0.84}, {"beauty", 4, 1.05 * 0.4096},
              {"beauty", 6, 0.35}, {"emo", 2, 1.05 * 1.15 * 1.15}};
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.picks << " x " << r.video);
    // Without a new start the picks of one row would carry over into the next, and the row with
    // four beauty picks would be measured with five.
    f.start_battle();  // fresh modifiers
    apply(ability, r.video, r.picks);
    EXPECT_NEAR(ability->effective_attack_interval(), r.interval, 1e-9);
  }
}

TEST(GrampoPhoneThrow, APhoneKeepsItsSpeedAndPassesThroughItsThrower) {
  BattleFixture f;
  ActorBody* grampo = f.spawn(grampo_definition(), {400, 300}, 0);
  auto made = engine::scene_registry().create(PhoneProjectile::SCENE);
  auto* phone = dynamic_cast<PhoneProjectile*>(f.projectile_root->add_child(std::move(made)));
  ASSERT_NE(phone, nullptr);
  // It starts 300 px to the right of its thrower and flies away from him, so it can reach him only
  // after bouncing back.
  phone->setup({700, 300}, {1200, 300}, grampo, f.combat);
  std::vector<float> speeds;
  bool crossed_owner = false;
  for (int i = 0; i < 150 && !phone->is_queued_for_deletion(); ++i) {
    f.driver.frame();
    speeds.push_back(phone->get_linear_velocity().length());
    // A step is 15.3 px and the window around him is 20 px wide, so a phone flying through his
    // centre cannot skip it between two frames.
    if (phone->get_global_position().distance_to(grampo->get_global_position()) < 10.0f) crossed_owner = true;
  }
  // Guards the speed check below: a phone that ended early would leave few samples, or none, and
  // the loop would pass without proving much.
  ASSERT_GT(speeds.size(), 100u);
  for (float s : speeds) EXPECT_NEAR(s, 920.0f, 1.0f);
  EXPECT_TRUE(crossed_owner) << "back from the right wall it flies through the old man";
}

TEST(GrampoVideoScroll, NoScrollInTheFirstThreeThrowsNorTwoInARowAndTheRollTimeline) {
  BattleFixture f;
  ValueMap params;
  // With a certain roll, any throw that is not followed by a scroll is held back by the rules
  // alone.
  params.set("scroll_chance_after_throw", 1.0);
  ActorBody* grampo = f.spawn(grampo_definition(params), {300, 300}, 0);
  f.spawn(dummy_definition("enemy", 1e9), {800, 300}, 1);
  f.start_battle();
  PhoneScrollThrowAbility* ability = phone_of(grampo);
  for (int n = 1; n <= 3; ++n) {
    ASSERT_TRUE(f.driver.run_until([&] { return ability->get_successful_throw_count() == n; }, 200));
    EXPECT_FALSE(ability->get_should_scroll_after_throw()) << "throw " << n;
  }
  ASSERT_TRUE(f.driver.run_until([&] { return ability->get_successful_throw_count() == 4; }, 200));
  EXPECT_TRUE(ability->get_should_scroll_after_throw());
  // The flag set by the fourth throw is only a promise; the scroll itself takes the place of the
  // next throw once the turn comes round.
  ASSERT_TRUE(f.driver.run_until([&] { return ability->is_scrolling(); }, 200));
  int frames = 0;
  // The cap of 400 frames ends the loop if a scroll never finishes, so the timing check fails
  // instead of the run hanging.
  while (ability->is_scrolling() && frames < 400) {
    f.driver.frame();
    ++frames;
  }
  EXPECT_NEAR(frames * STEP, 1.92, STEP + 1e-9) << "the result comes 1.92 s after the start";
  EXPECT_EQ(ability->get_roll_steps(), 16);
  EXPECT_FALSE(ability->get_active_video_key().empty());
  EXPECT_GT(ability->get_result_timer(), 0.0);
  EXPECT_FALSE(ability->get_should_scroll_after_throw()) << "the next turn is a throw again";
  // The opening rule counts the throws of the battle, not those since the last scroll, so the
  // fifth throw rolls at once. What may not follow a scroll directly is another scroll.
  ASSERT_TRUE(f.driver.run_until([&] { return ability->get_successful_throw_count() == 5; }, 200));
  EXPECT_TRUE(ability->get_should_scroll_after_throw()) << "the throw right after a scroll may roll one too";
}

TEST(GrampoVideoScroll, ChancesOfTheDefaultsAndAfterPicks) {
  BattleFixture f;
  ActorBody* grampo = f.spawn(grampo_definition(), {300, 300}, 0);
  PhoneScrollThrowAbility* ability = phone_of(grampo);
  // A pick adds 0.05 to its own video and shrinks the others in proportion so that the sum stays
  // 1. After one fitness pick the others are scaled by 0.807 / 0.857, which turns 0.143 into
  // 0.13466 and horror's 0.142 into 0.13372.
  struct Row {
    int fitness_picks;
    double fitness, other, horror;
  } rows[] = {{0, 0.143, 0.143, 0.142}, {1, 0.193, 0.13466, 0.13372}, {2, 0.243, 0.12631, 0.12543}};
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.fitness_picks << " fitness picks");
    ability->reset_video_probabilities();
    for (int i = 0; i < r.fitness_picks; ++i) ability->increase_next_video_probability("fitness");
    EXPECT_NEAR(ability->get_video_probability("fitness"), r.fitness, 1e-5);
    for (const char* k : {"beauty", "funny", "health", "emo", "abstract"})
      EXPECT_NEAR(ability->get_video_probability(k), r.other, 1e-5) << k;
    EXPECT_NEAR(ability->get_video_probability("horror"), r.horror, 1e-5);
    double total = 0.0;
    for (const PhoneVideo& v : ability->get_videos()) total += ability->get_video_probability(v.key);
    EXPECT_NEAR(total, 1.0, 1e-12);
  }
  ability->reset_video_probabilities();
  // At 0.05 a pick the chance would pass 1 at the eighteenth, so the remaining picks check that it
  // is capped and that the total does not grow beyond it.
  for (int i = 0; i < 40; ++i) ability->increase_next_video_probability("emo");
  EXPECT_DOUBLE_EQ(ability->get_video_probability("emo"), 1.0) << "certain after enough picks, and stays so";
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ability->pick_video_result()->key, "emo");
}

TEST(GrampoVideoScroll, HealthHealsInTicksAndFurtherPicksAddTime) {
  BattleFixture f;
  ActorBody* grampo = f.spawn(grampo_definition(), {300, 300}, 0);
  f.start_battle();
  PhoneScrollThrowAbility* ability = phone_of(grampo);
  HealthController* health = BattleFixture::health(grampo);
  std::vector<double> heals;
  health->heal_received.connect([&](double amount, ActorBody*, const Tags&) { heals.push_back(amount); });
  health->set_current_hp(100.0);
  apply(ability, "health");
  // One pick lasts 8 s and heals every half second, 16 ticks that sum to 15 % of his maximum. The
  // extra half second is one more interval, in which a seventeenth tick would show.
  f.driver.frame(8 * 60 + 30);
  ASSERT_EQ(heals.size(), 16u);
  for (double h : heals) EXPECT_NEAR(h, health->max_hp * 0.009375, 1e-9);
  heals.clear();
  apply(ability, "health", 2);
  EXPECT_DOUBLE_EQ(ability->get_health_regen_remaining(), 16.0) << "time adds up, the rate does not";
  // Two picks give 16 s at the same pace, so 4 s bring eight heals; two effects running side by
  // side would bring more.
  f.driver.frame(4 * 60 + 2);
  EXPECT_EQ(heals.size(), 8u);
}

TEST(GrampoVideoScroll, FunnySpeedCompoundsAndHorrorCanKill) {
  BattleFixture f;
  // The movement ability is needed here because the multiplier is also checked on his real
  // velocity: 230 * 1.15^4 is about 402.
  ActorBody* grampo = f.spawn(fighter_definition("grampo", {"scripts/abilities/random_bounce_movement_ability",
                                                            "scripts/abilities/phone_scroll_throw_ability"}),
                              {300, 300}, 0);
  f.start_battle();
  PhoneScrollThrowAbility* ability = phone_of(grampo);
  apply(ability, "funny", 4);
  EXPECT_NEAR(ability->get_move_speed_multiplier(), std::pow(1.15, 4), 1e-12);
  f.driver.frame(30);
  EXPECT_NEAR(grampo->get_linear_velocity().length(), 230.0 * 1.74900625, 2.0);

  HealthController* health = BattleFixture::health(grampo);
  health->set_current_hp(health->max_hp * 0.1);
  apply(ability, "horror");
  f.driver.frame();
  EXPECT_FALSE(grampo->is_alive()) << "a horror video at 10 % of his hit points kills him";
}

TEST(GrampoVideoScroll, ThePanelShowsTheRollThenTheResult) {
  BattleFixture f;
  ValueMap params;
  params.set("scroll_chance_after_throw", 1.0);
  // Lifts the rule for the first three throws, so the very first throw leads to a scroll.
  params.set("guaranteed_no_scroll_throws", 0);
  params.set("attack_interval", 3.0);  // the next scroll comes well after the result has gone
  ActorBody* grampo = f.spawn(grampo_definition(params), {300, 300}, 0);
  f.spawn(dummy_definition("enemy", 1e9), {800, 300}, 1);
  f.start_battle();
  PhoneScrollThrowAbility* ability = phone_of(grampo);
  PhoneScrollPanel* panel = ability->get_panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->is_visible());
  ASSERT_TRUE(f.driver.run_until([&] { return ability->is_scrolling(); }, 400));
  // The panel is read one frame after the ability's state changes, which leaves it an update to
  // follow.
  f.driver.frame();
  EXPECT_TRUE(panel->is_visible());
  EXPECT_EQ(panel->get_title()->get_text(), "老汉刷视频中...");
  EXPECT_FALSE(panel->get_roll_line()->get_text().empty());
  ASSERT_TRUE(f.driver.run_until([&] { return !ability->is_scrolling(); }, 200));
  f.driver.frame();
  const PhoneVideo* picked = ability->find_video(ability->get_active_video_key());
  ASSERT_NE(picked, nullptr);
  EXPECT_EQ(panel->get_title()->get_text(), "刷到了" + picked->name);
  EXPECT_FALSE(panel->get_roll_line()->is_visible());
  // 1.7 s are 102 frames; the two more absorb the cast's truncation and the uneven step. The check
  // that no scroll is running then makes sure the panel is hidden because its time ran out.
  f.driver.frame(static_cast<int>(1.7 * 60) + 2);
  ASSERT_FALSE(ability->is_scrolling());
  EXPECT_FALSE(panel->is_visible()) << "the result stays 1.7 s";
}

TEST(GrampoPhoneThrow, AWheelSurvivorKeepsItsVideosAndLosesItsPhones) {
  WheelFixture w({"data/actors/grampo"}, {"data/actors/sparring_partner", "data/actors/sparring_partner"});
  ASSERT_NE(w.stage, nullptr);
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  ActorBody* grampo = w.active(0);
  PhoneScrollThrowAbility* ability = phone_of(grampo);
  // Waiting for a phone in flight gives the clearing below something to clear. Two throws are also
  // too few for a scroll, so no earlier pick has touched the multiplier or the odds.
  ASSERT_TRUE(w.driver.run_until([&] { return ability->get_successful_throw_count() >= 2 && w.projectile_count() > 0; },
                                 600));
  apply(ability, "beauty");
  // Raised separately because applying a result leaves the odds alone: one raise gives 0.143 +
  // 0.05 = 0.193.
  ability->increase_next_video_probability("beauty");
  const int throws = ability->get_successful_throw_count();

  WheelFixture::kill(w.active(1));
  ASSERT_EQ(w.stage->get_phase(), WheelBattleStage::Phase::INTERMISSION);
  w.driver.frame();
  EXPECT_EQ(w.projectile_count(), 0) << "the stage clears the phones in flight";
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  EXPECT_EQ(w.active(0), grampo);
  EXPECT_GE(ability->get_successful_throw_count(), throws) << "no round reset: the count runs on";
  EXPECT_NEAR(ability->get_damage_multiplier(), 1.2, 1e-12);
  EXPECT_NEAR(ability->get_video_probability("beauty"), 0.193, 1e-5);
  // He must also go on fighting: a phone after the intermission shows that his throw cycle
  // survived the round change.
  ASSERT_TRUE(w.driver.run_until([&] { return w.projectile_count() > 0; }, 200));
}
