// The hat thrower's kit in a small headless battle: the thrower with only his
// hat cycle, and still dummies that log every hit they take.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/fighter/action_controller.hpp"
#include "game/fighter/status_controller.hpp"
#include "game/kits/dorrin_quorv/dorrin_hat_projectile.hpp"
#include "game/kits/dorrin_quorv/dorrin_keys.hpp"
#include "game/kits/dorrin_quorv/dorrin_quorv_hat_ability.hpp"
#include "game/kits/dorrin_quorv/water_drag_trap_ability.hpp"
#include "game/kits/dorrin_quorv/water_dragged_status.hpp"
#include "support/kit_test_support.hpp"
#include "support/wheel_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;
using State = DorrinQuorvHatAbility::State;
using TrapState = WaterDragTrapAbility::State;

namespace {

// Script path that spawn_thrower() gives him by default. The trap needs no entry of its own: the
// cycle adds it to his ability controller while it runs, and lay_trap() does the same by hand.
const std::string HAT = "scripts/abilities/dorrin_quorv_hat_ability";

// Holds the thrower that the helpers below work on. spawn_thrower() must run first, because
// ability(), trap(), trap_count() and lay_trap() go through that pointer, which is null until
// then.
struct HatBattle : BattleFixture {
  using BattleFixture::BattleFixture;
  ActorBody* thrower = nullptr;

  // Puts him on team 0, against the dummies' default team 1. The deferred work of the spawn is
  // flushed here, so a test can ask for his abilities before the first step of the battle.
  ActorBody* spawn_thrower(Vec2 at, std::vector<std::string> abilities = {HAT}) {
    thrower = spawn(fighter_definition("dorrin_quorv", std::move(abilities)), at, 0);
    tree.flush_deferred();
    return thrower;
  }
  // The default 100000 HP outlast any drag, since eight ticks of 11.25 take only 90. A test that
  // wants a death passes its own small hp.
  ActorBody* dummy(const std::string& id, Vec2 at, int team = 1, double hp = 100000.0) {
    ActorBody* d = spawn(dummy_definition(id, hp), at, team);
    tree.flush_deferred();
    return d;
  }
  DorrinQuorvHatAbility* ability() const {
    return thrower->get_ability_controller()->get_ability_as<DorrinQuorvHatAbility>(DorrinQuorvHatAbility::NODE_NAME);
  }
  WaterDragTrapAbility* trap() const {
    return thrower->get_ability_controller()->get_ability_as<WaterDragTrapAbility>(WaterDragTrapAbility::NODE_NAME);
  }
  // Walks the child nodes instead of looking up NODE_NAME, because a lookup by name yields one
  // trap at most and could not show a second. A trap already queued for deletion counts as gone.
  int trap_count() const {
    int n = 0;
    engine::Node* root = thrower->get_child_by_name("AbilityRoot");
    for (engine::Node* c : root->get_children())
      if (dynamic_cast<WaterDragTrapAbility*>(c) && !c->is_queued_for_deletion()) ++n;
    return n;
  }
  // A trap laid by hand on the thrower, as his cycle lays it.
  WaterDragTrapAbility* lay_trap(ActorBody* preferred, Vec2 point) {
    auto* t = dynamic_cast<WaterDragTrapAbility*>(thrower->get_ability_controller()->add_ability(dorrin_keys::TRAP_SCRIPT));
    // Three of these values return as expected results below: 2.2 is the length of the drag in
    // seconds, 78 the depth in pixels to which the picture sinks, and 1.35 the seconds a trap
    // waits with nobody in reach. Change one here and those checks must change with it.
    t->begin_trap(thrower, preferred, point, 45.0, 2.2, 78.0, 120, 1.35);
    return t;
  }
  // Null means the actor is not being dragged, which is how the tests tell that the hand has
  // closed or let go. It is static so that the wheel test can use it without a HatBattle.
  static WaterDraggedStatus* dragged(ActorBody* a) {
    return a->get_status_controller()->get_status_as<WaterDraggedStatus>(WaterDraggedStatus::NODE_NAME);
  }
  double now() const { return tree.current_game_time(); }
};

}  // namespace

// Follows one cycle through its states in order: THROW_WINDUP, HAT_ACTIVE, DRAG_WINDUP, DIVING,
// DRAGGING. Each wait starts from the state reached before it, so a state skipped or held too long
// fails at its own step. The time tolerances of 0.03 s are a little under two steps of 1/60 s.
TEST(DorrinQuorv, TheWholeCycleThrowMarkDiveEscapeAndDrag) {
  HatBattle f;
  f.spawn_thrower({400, 360});
  ActorBody* enemy = f.dummy("enemy", {640, 360});
  f.start_battle();
  DorrinQuorvHatAbility* ability = f.ability();
  const double start = f.now();

  ASSERT_TRUE(f.driver.run_until([&] { return ability->get_state() == State::THROW_WINDUP; }, 60));
  EXPECT_NEAR(f.now() - start, 0.35, 0.03) << "the first throw waits for the cooldown";
  EXPECT_TRUE(f.thrower->controller<ActionController>()->is_action(dorrin_keys::ACTION_THROW));
  // The clock starts as the wind-up begins, not when the hat flies, so the next check measures the
  // whole 2 s in his hand.
  const double thrown = f.now();
  ASSERT_TRUE(f.driver.run_until([&] { return ability->get_state() == State::HAT_ACTIVE; }, 200));
  EXPECT_NEAR(f.now() - thrown, 2.0, 0.03) << "the hat leaves the hand after the 2 s wind-up";
  DorrinHatProjectile* hat = ability->get_hat();
  ASSERT_TRUE(hat);
  EXPECT_NEAR(hat->get_linear_velocity().length(), 760.0f, 15.0f);

  // The enemy stands 240 px away, which a hat at 760 px/s crosses in about a third of a second, so
  // the limit of 120 steps is ample.
  ASSERT_TRUE(f.driver.run_until([&] { return ability->get_state() == State::DRAG_WINDUP; }, 120));
  EXPECT_EQ(ability->get_marked_target(), enemy);
  EXPECT_TRUE(enemy->has_meta(dorrin_keys::HAT_MARK));
  ASSERT_TRUE(ability->get_head_hat());
  const double marked = f.now();

  ASSERT_TRUE(f.driver.run_until([&] { return ability->get_state() == State::DIVING; }, 200));
  EXPECT_NEAR(f.now() - marked, 2.0, 0.03) << "the dive comes 2 s after the mark";
  EXPECT_TRUE(f.thrower->controller<ActionController>()->is_action(dorrin_keys::ACTION_DIVE));
  ASSERT_TRUE(f.driver.run_until([&] { return ability->get_state() == State::DRAGGING; }, 60));
  // He was spawned 240 px from the enemy, so a distance of 280 shows that the dive has moved him.
  // The half pixel absorbs rounding.
  EXPECT_GE(f.thrower->get_global_position().distance_to(enemy->get_global_position()), 280.0f - 0.5f);
  EXPECT_FALSE(enemy->has_meta(dorrin_keys::HAT_MARK)) << "the head hat goes when the trap comes";
  WaterDragTrapAbility* trap = f.trap();
  ASSERT_TRUE(trap);
  // The exact comparison holds because the dummy stands still: its feet are where they were when
  // the trap was laid.
  EXPECT_EQ(trap->trap_position, WaterDragTrapAbility::get_actor_feet_position(enemy));
  EXPECT_TRUE(f.thrower->get_animated_sprite()->is_visible());
}

// Times a trap laid by hand, without waiting for the cycle. The hand rises for 0.16 s and the drag
// lasts 2.2 s, which gives the 2.36 s checked below; eight ticks of 11.25 make 90 damage in all.
TEST(DorrinQuorv, TheDragDealsEightTicksOf11_25AndSinksThePicture78) {
  HatBattle f;
  f.spawn_thrower({300, 200});
  ActorBody* enemy = f.dummy("enemy", {700, 400});
  f.start_battle();
  WaterDragTrapAbility* trap = f.lay_trap(enemy, WaterDragTrapAbility::get_actor_feet_position(enemy));
  // The trap deletes itself after it finishes, so the raw pointer must not be used then. The weak
  // handle can still be asked whether it is gone.
  engine::Weak<WaterDragTrapAbility> weak(trap);
  int finished = 0;
  ActorBody* carried = nullptr;
  // Connecting after lay_trap() is early enough because the trap finishes on a later step.
  // Counting the calls, rather than setting a flag, lets the test notice a second signal.
  trap->trap_finished.connect([&](ActorBody* who) { ++finished, carried = who; });
  EXPECT_EQ(trap->get_state(), TrapState::EXTENDING) << "the hand rises at once";
  EXPECT_TRUE(trap->get_hand());
  EXPECT_TRUE(trap->get_water());
  const double began = f.now();

  ASSERT_TRUE(f.driver.run_until([&] { return HatBattle::dragged(enemy) != nullptr; }, 30));
  EXPECT_NEAR(f.now() - began, 0.16, 0.02) << "the hand grabs after its 0.16 s rise";
  EXPECT_TRUE(enemy->controller<ActionController>()->is_action(dorrin_keys::ACTION_DRAGGED));
  float deepest = 0.0f;
  // The condition also samples the depth each time it is polled. Reading the offset after the loop
  // would be too late, because a living victim's picture is back at zero by then.
  ASSERT_TRUE(f.driver.run_until([&] {
    deepest = std::max(deepest, enemy->get_presentation_offset().y);
    return finished > 0;
  }, 200));
  EXPECT_NEAR(f.now() - began, 2.36, 0.05) << "the trap is gone about 2.4 s after it began";
  // His own cycle runs beside the hand-laid trap: 0.35 s of cooldown and 2 s of wind-up bring his
  // hat out at about 2.35 s. Filtering by tag keeps the count to the drag's own ticks.
  const auto ticks = hit_log(enemy)->with_tag("water_drag");
  ASSERT_EQ(ticks.size(), 8u);
  for (const LoggedHit& h : ticks) {
    EXPECT_DOUBLE_EQ(h.amount, 11.25);
    EXPECT_EQ(h.source, "dorrin_quorv");
  }
  EXPECT_NEAR(deepest, 78.0f, 3.5f);
  EXPECT_EQ(enemy->get_presentation_offset(), Vec2()) << "the picture springs back";
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(carried, enemy);
  // The signal comes before the trap node is destroyed, so one more step is run before the weak
  // handle is checked.
  f.driver.frame();
  EXPECT_FALSE(weak) << "the trap removes itself";
  EXPECT_FALSE(HatBattle::dragged(enemy));
}

// Checks whom the hand picks when several actors stand near its point. Swapping the order in which
// the two enemies register shows that the mark decides, not the place in the registry.
TEST(DorrinQuorv, TheTrapSeizesOnlyEnemiesAndPrefersTheMarkedOne) {
  struct Case {
    const char* what;
    bool marked_first;     // the marked enemy registered before the other one
    bool other_in_reach;
    bool marked_in_reach;
    int expected;          // 0 marked, 1 other, -1 nobody
  } cases[] = {{"marked registered first", true, true, true, 0},
               {"marked registered second", false, true, true, 0},
               {"only another enemy", true, true, false, 1},
               {"nobody in reach", true, false, false, -1}};
  for (const Case& c : cases) {
    HatBattle f;
    const Vec2 point(640, 400);
    f.spawn_thrower(point - Vec2(0, 40));  // the thrower himself stands on the point
    f.dummy("ally", point - Vec2(-20, 50), 0);
    // Both enemies in reach stand at (650, 360) and (630, 360), equally far from the point at
    // (640, 400), about 41 px. Distance therefore cannot break the tie between them.
    const Vec2 near = point - Vec2(0, 40), far(300, 150);
    ActorBody* marked = nullptr;
    ActorBody* other = nullptr;
    if (c.marked_first) marked = f.dummy("marked", c.marked_in_reach ? near + Vec2(10, 0) : far);
    other = f.dummy("other", c.other_in_reach ? near - Vec2(10, 0) : far + Vec2(200, 0));
    if (!c.marked_first) marked = f.dummy("marked", c.marked_in_reach ? near + Vec2(10, 0) : far);
    f.start_battle();
    ActorBody* carried = nullptr;
    // A separate flag is needed because the signal also comes with a null actor when nobody was
    // seized, so carried alone cannot tell that ending from a trap still at work.
    bool finished = false;
    WaterDragTrapAbility* trap = f.lay_trap(marked, point);
    trap->trap_finished.connect([&](ActorBody* who) { finished = true, carried = who; });
    const double began = f.now();
    // The limit has to cover both endings: 1.35 s of waiting, about 81 steps, and a full drag of
    // 2.36 s, about 142 steps.
    ASSERT_TRUE(f.driver.run_until([&] { return finished; }, 400)) << c.what;
    ActorBody* expected = c.expected == 0 ? marked : c.expected == 1 ? other : nullptr;
    EXPECT_EQ(carried, expected) << c.what;
    if (c.expected < 0) {
      EXPECT_NEAR(f.now() - began, 1.35, 0.03) << c.what << ": the trap waits 1.35 s";
    }
    // Index 1 is the ally because it is spawned right after the thrower. Spawning anything between
    // the two would make this look at another actor's log.
    EXPECT_TRUE(hit_log(f.registry->get_actors()[1])->hits.empty()) << c.what << ": the ally is never seized";
    EXPECT_FALSE(HatBattle::dragged(f.thrower)) << c.what;
  }
}

// Covers the marked enemy leaving during the 0.16 s in which the hand rises, before any drag
// status exists. The cycle must go back to READY with its normal cooldown, and the next one must
// lay a single trap.
TEST(DorrinQuorv, AnEnemyThatSlipsAwayEndsTheCycleAndNeverMoreThanOneTrap) {
  HatBattle f;
  f.spawn_thrower({400, 360});
  ActorBody* enemy = f.dummy("enemy", {640, 360});
  f.start_battle();
  DorrinQuorvHatAbility* ability = f.ability();
  ASSERT_TRUE(f.driver.run_until([&] { return ability->get_state() == State::DRAGGING; }, 600));
  EXPECT_EQ(f.trap_count(), 1);
  EXPECT_EQ(f.trap()->get_state(), TrapState::EXTENDING);
  // The marked enemy slips out of reach while the hand rises: it escapes.
  enemy->move_now({400, 620});
  f.driver.frame();
  // Thirty steps are half a second, well short of the 1.35 s that a trap waits with nobody in
  // reach. The cycle must therefore end through the escape and not by running out that wait.
  ASSERT_TRUE(f.driver.run_until([&] { return ability->get_state() == State::READY; }, 30));
  EXPECT_NEAR(ability->get_cooldown(), 0.35, 0.02);
  // The hat has already struck and marked this enemy, so an empty log also shows that the mark
  // itself deals no hit. That is why the first logged hit can stand for a biting trap further
  // down.
  EXPECT_TRUE(hit_log(enemy)->hits.empty());
  f.driver.frame();
  EXPECT_EQ(f.trap_count(), 0);
  // The next cycle lays its own trap, never a second one beside it.
  int most = 0;
  f.driver.run_until([&] {
    most = std::max(most, f.trap_count());
    return !hit_log(enemy)->hits.empty();
  }, 900);
  // Equality checks both sides: 0 would mean that no new trap was laid, and 2 that two traps
  // overlapped on some step.
  EXPECT_EQ(most, 1);
}

// An early end frees the victim at once: it moves and acts again.
TEST(DorrinQuorv, AVictimFreedEarlyActsAgainAtOnce) {
  struct Case {
    const char* what;
    int end;  // 0: the thrower dies, 1: the battle is resolved
  } cases[] = {{"thrower dead", 0}, {"battle resolved", 1}};
  for (const Case& c : cases) {
    HatBattle f;
    f.spawn_thrower({300, 200});
    ActorBody* enemy = f.dummy("enemy", {700, 400});
    f.start_battle();
    f.lay_trap(enemy, WaterDragTrapAbility::get_actor_feet_position(enemy));
    ASSERT_TRUE(f.driver.run_until([&] { return HatBattle::dragged(enemy) != nullptr; }, 30)) << c.what;
    // Thirty steps are 0.5 s, well inside the 2.2 s drag, so whatever frees the victim below is
    // the early end and not the drag running out.
    f.driver.frame(30);
    ASSERT_TRUE(enemy->controller<ActionController>()->is_action(dorrin_keys::ACTION_DRAGGED)) << c.what;
    if (c.end == 0) BattleFixture::health(f.thrower)->apply_damage(1e9, nullptr);
    if (c.end == 1) f.battle->set_phase(BattlePhase::RESOLVED);
    // Two steps are the time allowed for the end to reach the trap and for the victim's status,
    // action and picture to be restored.
    f.driver.frame(2);
    EXPECT_FALSE(HatBattle::dragged(enemy)) << c.what;
    EXPECT_FALSE(enemy->controller<ActionController>()->is_busy()) << c.what << ": the drag's action is cleared";
    EXPECT_EQ(enemy->get_presentation_offset(), Vec2()) << c.what << ": the picture is put back";
    // About 0.53 s have passed since the grab. At five ticks in 1.25 s that makes two, and the
    // bound leaves one to spare.
    EXPECT_LE(hit_log(enemy)->with_tag("water_drag").size(), 3u) << c.what;
  }
}

// Uses 50 HP so that the victim dies midway: four ticks take 45 and leave 5, and the fifth brings
// the total to 56.25. The body must then outlast the rest of the drag.
TEST(DorrinQuorv, AVictimKilledInTheDragKeepsSinkingUntilItsRetireDelay) {
  HatBattle f;
  f.spawn_thrower({300, 200});
  ActorBody* enemy = f.dummy("enemy", {700, 400}, 1, 50.0);
  f.start_battle();
  WaterDragTrapAbility* trap = f.lay_trap(enemy, WaterDragTrapAbility::get_actor_feet_position(enemy));
  ActorBody* carried = nullptr;
  trap->trap_finished.connect([&](ActorBody* who) { carried = who; });
  ASSERT_TRUE(f.driver.run_until([&] { return HatBattle::dragged(enemy) != nullptr; }, 30));
  // Fetched while the victim lives and read again after its death, which works because the drag
  // and its status go on until the trap is done.
  WaterDraggedStatus* status = HatBattle::dragged(enemy);
  const double grabbed = f.now();
  ASSERT_TRUE(f.driver.run_until([&] { return !enemy->is_alive(); }, 200));
  EXPECT_NEAR(f.now() - grabbed, 1.25, 0.03) << "the fifth tick of 11.25 kills 50 HP";
  EXPECT_TRUE(status->victim_died_during_drag());
  // At death 0.95 s of the drag remain, and 0.05 s more bring the delay to 1.00 s. Those last
  // three steps keep the body in place when the trap finishes, so its offset can still be read
  // below.
  EXPECT_NEAR(enemy->get_status_controller()->get_death_retire_delay(), 2.2 - 1.25 + 0.05, 0.03);
  ASSERT_TRUE(f.driver.run_until([&] { return carried != nullptr; }, 200));
  EXPECT_EQ(carried, enemy);
  // A survivor's offset goes back to zero, but here it stays near 78, so the corpse does not jump
  // back up before it is removed.
  EXPECT_NEAR(enemy->get_presentation_offset().y, 78.0f, 3.5f) << "the dead keep their sunk picture";
  // The drag runs on to its end without further ticks: the dead body takes none of the remaining
  // three.
  EXPECT_EQ(hit_log(enemy)->with_tag("water_drag").size(), 5u);
}

// Calls the picker directly, without starting a battle, for three arenas: one with room, one where
// a corner is expected, and one too small to move in.
TEST(DorrinQuorv, TheEscapeGoesFarFromTheEnemyOrToTheFarthestCorner) {
  {
    HatBattle f;
    f.spawn_thrower({400, 360});
    ActorBody* enemy = f.dummy("enemy", {500, 360});
    // One good pick would prove little, so the distance rule is checked on fifty in a row. He
    // starts only 100 px from the enemy, so staying put would fail.
    for (int i = 0; i < 50; ++i)
      EXPECT_GE(f.ability()->pick_escape_teleport_position(enemy).distance_to(enemy->get_global_position()), 280.0f);
  }
  {
    // Every point of a small arena lies within 280 px of the enemy: the far corner.
    HatBattle f(Vec2(265, 80), Vec2(300, 300));
    f.spawn_thrower({400, 200});
    ActorBody* enemy = f.dummy("enemy", {300, 120});
    const Vec2 p = f.ability()->pick_escape_teleport_position(enemy);
    // The arena runs from (265, 80) to (565, 380) and the enemy stands near its top left, so the
    // bottom right corner is the farthest. His radius is taken off both coordinates.
    const double r = f.thrower->definition->body_radius;  // the safe rectangle keeps his body inside
    EXPECT_NEAR(p.x, 265 + 300 - r, 0.5);
    EXPECT_NEAR(p.y, 80 + 300 - r, 0.5);
  }
  {
    HatBattle f(Vec2(265, 80), Vec2(80, 80));
    f.spawn_thrower({300, 120});
    ActorBody* enemy = f.dummy("enemy", {310, 120});
    // He must stay even though the enemy is only 10 px away. The comparison is exact because his
    // own position is handed back unchanged.
    EXPECT_EQ(f.ability()->pick_escape_teleport_position(enemy), f.thrower->get_global_position())
        << "an arena too small for the safe rectangle keeps him where he is";
  }
}

// The enemy is about 654 px away, some 0.86 s of flight at 760 px/s, so the hat is still in the
// air when the thrower takes it back.
TEST(DorrinQuorv, TheHatComesBackToItsThrowerOnlyAfterThePickupDelay) {
  HatBattle f;
  f.spawn_thrower({400, 360});
  f.dummy("enemy", {1000, 620});
  f.start_battle();
  DorrinQuorvHatAbility* ability = f.ability();
  ASSERT_TRUE(f.driver.run_until([&] { return ability->get_state() == State::HAT_ACTIVE; }, 200));
  DorrinHatProjectile* hat = ability->get_hat();
  ASSERT_TRUE(hat);
  // Reports the contact by hand, just after the throw, so the delay is tested without having to
  // place him on the moving hat.
  hat->on_hit_area_entered(f.thrower);
  EXPECT_FALSE(hat->is_finished()) << "too early to take it back";
  f.driver.run_until([&] { return hat->is_pickup_enabled(); }, 60);
  f.thrower->move_now(hat->get_global_position());
  ASSERT_TRUE(f.driver.run_until([&] { return ability->get_state() != State::HAT_ACTIVE; }, 5));
  EXPECT_EQ(ability->get_state(), State::READY);
  f.driver.frame();
  // One step is far less than the 0.35 s cooldown, about 21 steps, so catching the hat must skip
  // that wait, unlike the enemy's escape, which restores it.
  EXPECT_EQ(ability->get_state(), State::THROW_WINDUP) << "a pick-up allows the next throw on the next step";
}

// Two partners are listed so that killing the first leads to another round. The thrower and his
// ability live on between rounds, so a leftover trap or a stuck DRAGGING state would show in the
// second.
TEST(DorrinQuorv, ARoundWonMidDragLeavesNoTrapAndTheNextRoundDragsAgain) {
  WheelFixture w({"data/actors/dorrin_quorv"}, {"data/actors/sparring_partner", "data/actors/sparring_partner"});
  ASSERT_TRUE(w.stage);
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  ActorBody* thrower = w.active(0);
  auto* ability = thrower->get_ability_controller()->get_ability_as<DorrinQuorvHatAbility>(
      DorrinQuorvHatAbility::NODE_NAME);
  ASSERT_TRUE(ability);
  // The state alone is not enough: it turns to DRAGGING when the trap is laid, 0.16 s before the
  // hand closes. The status shows that the victim is really held.
  auto dragging = [&](ActorBody* victim) {
    return ability->get_state() == State::DRAGGING && HatBattle::dragged(victim) != nullptr;
  };
  ActorBody* first = w.active(1);
  ASSERT_TRUE(w.driver.run_until([&] { return dragging(first); }, 1800));
  WheelFixture::kill(first);
  ASSERT_EQ(w.stage->get_phase(), WheelBattleStage::Phase::INTERMISSION);
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::COUNTDOWN, 600));
  EXPECT_EQ(w.projectile_count(), 0) << "the clean-up between rounds takes the water and the hand";
  // Fighters stand still until the next round fights; the trap's first step then finds its victim gone.
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  w.driver.frame();
  EXPECT_EQ(thrower->get_ability_controller()->get_ability(WaterDragTrapAbility::NODE_NAME), nullptr);
  // Only DRAGGING is ruled out, because the test does not care which other state the cycle has
  // reached after this step.
  EXPECT_NE(ability->get_state(), State::DRAGGING);
  // Fetched again because the first partner is dead and the next one now stands in the active
  // place.
  ActorBody* second = w.active(1);
  ASSERT_TRUE(w.driver.run_until([&] { return dragging(second); }, 1800)) << "the next round starts a fresh cycle";
  EXPECT_EQ(w.projectile_count(), 2) << "one water and one hand: a single trap";

}
