// The rage cat's kit in a small headless battle: a cat with its claw and combat
// state, and still dummies that log every hit they take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/render/label2d.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/base_status.hpp"
#include "game/kits/purrkin/purrkin_claw_attack_ability.hpp"
#include "game/kits/purrkin/purrkin_combat_state_ability.hpp"
#include "game/kits/purrkin/purrkin_combo_panel.hpp"
#include "game/kits/purrkin/purrkin_keys.hpp"
#include "support/kit_test_support.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {

// One driver frame in seconds, the slack allowed between two claws.
constexpr double FRAME = 1.0 / 60.0;
const std::string CLAW = "scripts/abilities/purrkin_claw_attack_ability";
const std::string STATE = "scripts/abilities/purrkin_combat_state_ability";
// The name under which the test status is registered below and by which a status controller can
// create it.
constexpr const char* FLEE = "tests/purrkin_flee_status";

// Stands in for fear: it drives its carrier sideways at every step and holds no action.
class FleeStatus : public BaseStatus {
 public:
  FleeStatus() : BaseStatus("FleeStatus") {}
  void on_physics_tick(double) override {
    // A carrier without a movement controller is simply not moved.
    if (auto* movement = context->controller<MovementController>())
      movement->submit_request(MovementRequest::set_velocity(this, Vec2(100.0f, 0.0f), 500));
  }
};
ARENA_REGISTER_COMPONENT(FLEE, FleeStatus);

// Adds a cat and shortcuts to its two abilities to the plain fixture. Call spawn_cat first: claw,
// state and popups all go through the cat pointer, which is null until then.
struct CatBattle : BattleFixture {
  ActorBody* cat = nullptr;

  ActorBody* spawn_cat(Vec2 at, std::vector<std::string> abilities = {CLAW, STATE}, bool with_hitboxes = true) {
    ActorDefinitionPtr def = fighter_definition("purrkin", std::move(abilities));
    // The controller has to leave the definition before the spawn, as the body is built from it.
    if (!with_hitboxes) std::erase(def->controller_scripts, std::string("scripts/controllers/hitbox_controller"));
    cat = spawn(def, at, 0);
    // Runs what the spawn put off, so a test can reach the abilities before its first frame.
    tree.flush_deferred();
    return cat;
  }
  // The 100000 hit points outlast any test here, so a dummy falls only when a test makes it; team
  // 1 is the cat's enemy.
  ActorBody* dummy(const std::string& id, Vec2 at, int team = 1) {
    ActorBody* d = spawn(dummy_definition(id, 100000.0), at, team);
    tree.flush_deferred();
    return d;
  }
  PurrkinClawAttackAbility* claw() const {
    return cat->get_ability_controller()->get_ability_as<PurrkinClawAttackAbility>(PurrkinClawAttackAbility::NODE_NAME);
  }
  PurrkinCombatStateAbility* state() const {
    return cat->get_ability_controller()->get_ability_as<PurrkinCombatStateAbility>(
        PurrkinCombatStateAbility::NODE_NAME);
  }
  // Keeps the order of the log, so a test can compare a whole run of claws, normal and enhanced,
  // in one go.
  std::vector<double> claw_amounts(ActorBody* target) const {
    std::vector<double> out;
    for (const auto& h : hit_log(target)->with_tag("purrkin_claw")) out.push_back(h.amount);
    return out;
  }
  // Leaves out labels already queued for deletion, which remain children until they are freed.
  std::vector<std::string> popups() const {
    std::vector<std::string> out;
    for (engine::Node* n : cat->vfx_root->get_children())
      if (auto* label = dynamic_cast<engine::Label2D*>(n))
        if (!label->is_queued_for_deletion()) out.push_back(label->get_text());
    return out;
  }
  double now() const { return tree.get_game_time(); }
};

}  // namespace

TEST(PurrkinClaw, ReachIsTwoHundredPixelsToTheNearestEnemyAndNeverATeammate) {
  struct Case {
    const char* what;
    Vec2 offset;
    int team;
    bool clawed;
  } cases[] = {
      {"an enemy exactly 200 px away", {200, 0}, 1, true},
      {"an enemy just beyond reach", {200.5f, 0}, 1, false},
      {"a teammate close by", {80, 0}, 0, false},
  };
  for (const auto& c : cases) {
    // A fresh battle for each case, so neither combo nor stance carries over from the one before.
    CatBattle f;
    f.spawn_cat({400, 360});
    f.dummy("other", Vec2(400, 360) + c.offset, c.team);
    f.start_battle();
    f.driver.frame();  // the first step in reach claws at once
    EXPECT_EQ(f.state()->combo_count, c.clawed ? 1 : 0) << c.what;
    EXPECT_EQ(f.claw()->is_in_attack_stance(), c.clawed) << c.what;
  }
}

TEST(PurrkinClaw, IntervalFallsLinearlyWithRageToItsFloor) {
  CatBattle f;
  f.spawn_cat({400, 360});
  struct Case {
    double rage;
    double interval;
  } cases[] = {{0, 1.0}, {100, 0.65}, {150, 0.475}, {200, 0.3}, {300, 0.3}};
  // The interval is 1 - 0.7 x rage / 200, held at 0.3 from rage 200 on. Rage 150 gives 1 - 0.525 =
  // 0.475, and rage 300 still gives 0.3.
  for (const auto& c : cases) {
    f.state()->rage = c.rage;
    EXPECT_NEAR(f.state()->get_attack_interval(1.0, 0.3, 200.0), c.interval, 1e-9) << c.rage;
  }
}

TEST(PurrkinClaw, ClawsComeEvery0475SecondsAtRage150) {
  CatBattle f;
  f.spawn_cat({400, 360});
  ActorBody* enemy = f.dummy("enemy", {520, 360});
  f.start_battle();
  // Set after the battle start, which would clear it.
  f.state()->rage = 150.0;
  f.state()->combo_max = 100;  // no enhanced claw spends the rage here
  // Long enough for four claws, at about 0, 0.475, 0.95 and 1.425 s.
  f.driver.run_real_seconds(1.6);
  std::vector<LoggedHit> hits = hit_log(enemy)->with_tag("purrkin_claw");
  ASSERT_GE(hits.size(), 4u);
  for (size_t i = 1; i < hits.size(); ++i)
    EXPECT_NEAR(hits[i].game_time - hits[i - 1].game_time, 0.475, FRAME) << i;
}

TEST(PurrkinClaw, EveryFourthClawIsEnhancedAndSpendsTheRage) {
  CatBattle f;
  f.spawn_cat({400, 360});
  ActorBody* enemy = f.dummy("enemy", {520, 360});
  f.start_battle();
  f.driver.frame();
  EXPECT_EQ(f.claw_amounts(enemy), std::vector<double>({30}));
  // At rage 0 the claws come at about 0, 1 and 2 s, so three have landed and the fourth is still
  // due.
  f.driver.run_real_seconds(2.0);
  EXPECT_EQ(f.claw_amounts(enemy), std::vector<double>({30, 30, 30}));
  PurrkinComboPanel* panel = f.state()->get_panel();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->get_filled(), 3);
  EXPECT_NE(panel->fill_color(), engine::Color(1.0f, 0.76f, 0.12f, 0.95f)) << "a full row flashes";

  f.state()->rage = 40.0;  // as if it had taken 80 damage
  f.driver.run_until([&] { return f.claw_amounts(enemy).size() == 4; }, 120);
  // Only the base damage is multiplied and the rage is added afterwards: 45 + 40 = 85.
  EXPECT_EQ(f.claw_amounts(enemy).back(), 30 * 1.5 + 40);
  EXPECT_EQ(hit_log(enemy)->hits.back().tag, "purrkin_claw");
  EXPECT_EQ(f.state()->combo_count, 0);
  EXPECT_EQ(f.state()->rage, 0.0);
  EXPECT_EQ(panel->get_filled(), 0) << "the 4th claw empties the cells";
  EXPECT_EQ(panel->get_label()->get_text(), "怒气值 0");
}

TEST(PurrkinClaw, WithoutCombatStateItClawsAtTheBaseIntervalAndNeverEnhances) {
  CatBattle f;
  f.spawn_cat({400, 360}, {CLAW});
  ActorBody* enemy = f.dummy("enemy", {520, 360});
  f.start_battle();
  // Claws at 0, 1, 2, 3 and 4 s make five. The fourth is a plain 30 too, since the combo is
  // counted by the missing ability.
  f.driver.run_real_seconds(4.5);
  EXPECT_EQ(f.claw_amounts(enemy), std::vector<double>({30, 30, 30, 30, 30}));
}

TEST(PurrkinClaw, WithoutHitboxControllerTheClawFailsAndSpendsNothing) {
  CatBattle f;
  f.spawn_cat({400, 360}, {CLAW, STATE}, false);
  ActorBody* enemy = f.dummy("enemy", {520, 360});
  f.start_battle();
  f.state()->rage = 80.0;
  // Combo and rage are both loaded, so a failed claw that still spent either of them would show.
  f.state()->combo_count = 3;  // the next claw would be the enhanced one
  // Must exist before the frames run, or the warning would be missed.
  engine::LogCapture log;
  f.driver.frame(120);
  const auto warnings = std::count_if(log.entries().begin(), log.entries().end(), [](const engine::LogEntry& e) {
    return e.text == "PurrkinClawAttackAbility: missing HitboxController.";
  });
  EXPECT_EQ(warnings, 1) << "told once per fighter, not on every step";
  EXPECT_EQ(f.state()->combo_count, 3);
  EXPECT_EQ(f.state()->rage, 80.0);
  EXPECT_TRUE(hit_log(enemy)->hits.empty());
  // The timer has run past even the base interval, which shows that a failure does not reset it.
  EXPECT_GT(f.claw()->get_attack_timer(), 1.0) << "a failed claw is tried again on the next step";
}

TEST(PurrkinClaw, LeavesTheStanceWhenNoEnemyIsInReachAndTakesTheNextNearest) {
  CatBattle f;
  f.spawn_cat({400, 360});
  // 100 px away, against 160 px for the other dummy; both are in reach, so distance decides.
  ActorBody* near = f.dummy("near", {500, 360});
  ActorBody* far = f.dummy("far", {400, 520});
  f.start_battle();
  f.driver.frame(10);
  EXPECT_EQ(f.claw()->find_target_in_reach(), near);
  EXPECT_TRUE(f.claw()->is_in_attack_stance());

  // A dead enemy no longer counts as a target, although its body was not removed by the test.
  BattleFixture::health(near)->set_current_hp(0);
  f.driver.frame();
  EXPECT_EQ(f.claw()->find_target_in_reach(), far);
  EXPECT_TRUE(f.claw()->is_in_attack_stance());

  // About 525 px from the cat, far out of reach, which leaves it without a target.
  far->set_global_position({900, 520});
  f.driver.frame();
  EXPECT_FALSE(f.claw()->is_in_attack_stance());
  // The timer waits at the full base interval, so the next enemy to come into reach is clawed at
  // once.
  EXPECT_EQ(f.claw()->get_attack_timer(), 1.0);
  f.driver.frame(30);
  EXPECT_EQ(f.cat->get_animated_sprite()->get_animation(), engine::StringName("idle"));
}

TEST(PurrkinClaw, AFrightenedCatKeepsClawingWhileItFlees) {
  CatBattle f;
  f.spawn_cat({400, 360});
  // Straight below the cat, so the flight to the right opens the distance slowly: after a second
  // it is about 189 px, still within the 200 px reach for the second claw.
  ActorBody* enemy = f.dummy("enemy", {400, 520});
  f.start_battle();
  ASSERT_TRUE(f.cat->get_status_controller()->add_status(FLEE, "fear"));
  Vec2 start = f.cat->get_global_position();
  f.driver.run_real_seconds(1.05);
  EXPECT_GT(f.cat->get_global_position().x - start.x, 80.0f) << "it flees";
  EXPECT_EQ(f.state()->combo_count, 2) << "and claws on the way: at once and a second later";
  EXPECT_EQ(f.claw_amounts(enemy).size(), 2u);
}

TEST(PurrkinCombatState, RageComesOnlyFromOthersDamage) {
  struct Case {
    const char* what;
    double amount;
    int source;  // 0 none, 1 the enemy, 2 the cat itself
    double rage;
    const char* popup;
  } cases[] = {
      {"a hit of 25", 25, 1, 12.5, "怒气+13"},
      {"self-damage", 25, 2, 0, nullptr},
      {"damage without a source", 25, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    CatBattle f;
    // No claw ability here, so no enhanced claw can spend the rage before it is read.
    f.spawn_cat({400, 360}, {STATE});
    ActorBody* enemy = f.dummy("enemy", {700, 360});
    f.start_battle();
    ActorBody* source = c.source == 1 ? enemy : c.source == 2 ? f.cat : nullptr;
    BattleFixture::health(f.cat)->apply_damage(c.amount, source, {});
    EXPECT_DOUBLE_EQ(f.state()->rage, c.rage) << c.what;
    std::vector<std::string> texts = f.popups();
    // Searching from position 0 only makes this a test for the prefix, so other popups on the cat
    // do not count.
    bool has_popup = std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("怒气+", 0) == 0; });
    EXPECT_EQ(has_popup, c.popup != nullptr) << c.what;
    // Half of 25 is 12.5; the popup rounds it to 13 while the stored rage keeps the fraction.
    if (c.popup) {
      EXPECT_NE(std::find(texts.begin(), texts.end(), c.popup), texts.end()) << c.what;
    }
  }
}

TEST(PurrkinCombatState, AfterThreeHundredDamageTheLabelShows150AndTheNextEnhancedClawDeals195) {
  CatBattle f;
  f.spawn_cat({400, 360});
  ActorBody* enemy = f.dummy("enemy", {520, 360});
  f.start_battle();
  EXPECT_EQ(f.state()->get_panel()->get_label()->get_text(), "怒气值 0");
  // Half the damage becomes rage, so 300 gives 150.
  BattleFixture::health(f.cat)->apply_damage(300, enemy, {});
  f.driver.frame();
  EXPECT_EQ(f.state()->get_panel()->get_label()->get_text(), "怒气值 150");
  EXPECT_NEAR(f.state()->get_attack_interval(1.0, 0.3, 200.0), 0.475, 1e-9);
  f.driver.run_until([&] { return f.claw_amounts(enemy).size() == 4; }, 240);
  // Rage shortens the interval but adds nothing to the first three claws; the fourth deals 30 x
  // 1.5 + 150 = 195.
  EXPECT_EQ(f.claw_amounts(enemy), std::vector<double>({30, 30, 30, 195}));
}

TEST(PurrkinCombatState, DeathHidesThePanelAndTheClawForGood) {
  CatBattle f;
  f.spawn_cat({400, 360});
  f.dummy("enemy", {520, 360});
  f.start_battle();
  f.driver.frame(2);
  ASSERT_TRUE(f.claw()->get_claw());
  EXPECT_TRUE(f.claw()->get_claw()->is_visible()) << "the first claw is out";
  BattleFixture::health(f.cat)->set_current_hp(0);
  // Several frames, so that a panel or claw shown again by a later step would be caught.
  f.driver.frame(5);
  EXPECT_FALSE(f.state()->get_panel()->is_visible());
  EXPECT_FALSE(f.claw()->get_claw()->is_visible());
  EXPECT_FALSE(f.claw()->is_in_attack_stance());
}

TEST(PurrkinCombatState, BattleStartClearsRageAndCombo) {
  CatBattle f;
  f.spawn_cat({400, 360});
  // Set before the start on purpose. Tests that need rage or combo in battle set them after
  // start_battle for this reason.
  f.state()->rage = 70;
  f.state()->combo_count = 2;
  f.start_battle();
  EXPECT_EQ(f.state()->rage, 0.0);
  EXPECT_EQ(f.state()->combo_count, 0);
}

// A cat that survives a wheel round hears no battle start: its rage and combo go on
// into the next round, and it claws no one while the stage holds fighter motion.
TEST(PurrkinCombatState, RageAndComboCarryIntoTheNextRound) {
  CatBattle f;
  f.spawn_cat({400, 360});
  ActorBody* first = f.dummy("first", {520, 360});
  f.start_battle();
  // 70 frames are about 1.17 s: one claw at once and one after a second.
  f.driver.frame(70);  // two claws
  ASSERT_EQ(f.state()->combo_count, 2);
  f.state()->rage = 60.0;

  // Paused before the opponents are swapped, so the cat has no chance to claw the new one early.
  f.battle->set_actor_motion_paused(true);
  // Frees the dummy, so the first pointer and its hit log must not be used from here on.
  first->detach_and_free();
  ActorBody* second = f.dummy("second", {400, 480});
  f.driver.frame(120);
  EXPECT_TRUE(hit_log(second)->hits.empty()) << "no claw while motion is paused";

  f.battle->set_actor_motion_paused(false);
  f.driver.run_until([&] { return f.claw_amounts(second).size() == 2; }, 240);
  // The combo goes on from 2: the third claw is a plain 30, and the fourth is enhanced and spends
  // the 60 rage kept from before, 105 in all.
  EXPECT_EQ(f.claw_amounts(second), std::vector<double>({30, 45 + 60}));
}
