/*
 * Runs the agent's ability and its bullet in headless battles and checks them step by step. The
 * ability tests spawn an agent and dummies, start the battle and read the ability's state, the
 * action and damage signals and the bullets that appear under the projectile root, from pistol
 * hits through the charge bar to the sniper shot and its follow-up. The bullet tests skip the
 * ability and put single bullets into a battle that is not started. One headless frame is one
 * physics step, so times are counted in steps; at game speed 0.6 a step is 0.01 s. Signals are
 * connected before the frames whose events they record, since an event missed earlier is not
 * repeated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/core/game_speed.hpp"
#include "support/battle_fixture.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/kits/agent/agent_ability.hpp"
#include "game/kits/agent/agent_charge_bar.hpp"
#include "game/kits/agent/agent_bullet_projectile.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {

// An agent with `params` stored under "AgentAbility", where the ability's settings are looked up.
// Unless `wanders` is set it has no movement ability, which keeps distances and angles fixed in
// the tests that measure them.
ActorDefinitionPtr agent_definition(ValueMap params = {}, bool wanders = false) {
  std::vector<std::string> abilities = {"scripts/abilities/agent_ability"};
  if (wanders) abilities.insert(abilities.begin(), "scripts/abilities/random_bounce_movement_ability");
  auto d = make_definition("agent", abilities, 100.0, 280.0);
  d->ability_parameters.set("AgentAbility", std::move(params));
  return d;
}

// A target without abilities: it neither attacks nor moves by itself. The large default health
// lets it outlast a long run of hits.
ActorDefinitionPtr dummy_definition(double hp = 100000.0, double radius = 32.0) {
  auto d = make_definition("dummy", {}, hp);
  d->body_radius = radius;
  return d;
}

AgentAbility* agent_of(ActorBody* a) {
  return a->get_ability_controller()->get_ability_as<AgentAbility>(AgentAbility::NODE_NAME);
}

// Leaves out bullets already marked for deletion, so one that has ended is not counted during the
// frame in which it still hangs in the tree.
std::vector<AgentBulletProjectile*> bullets_in(engine::Node* root) {
  std::vector<AgentBulletProjectile*> out;
  for (engine::Node* n : root->get_children())
    if (auto* b = dynamic_cast<AgentBulletProjectile*>(n); b && !b->is_queued_for_deletion()) out.push_back(b);
  return out;
}

// Game seconds per physics step at a game speed (one step per headless frame).
double step_seconds(BattleFixture& f) { return f.tree.get_physics_step_seconds(); }

}  // namespace

// Times are game seconds from the start of the pistol action. After the last bullet the action
// runs 0.2 s more and the ability needs 0.32 s to be ready: with the last bullet at 2.24 that
// gives 2.44 and 2.56.
TEST(AgentAbility, PistolBurstsFireOnTheirSchedule) {
  struct Case {
    double game_speed;  // 0.6 makes every default wait a whole number of 0.01 s steps
    // A count of 0 still fires one bullet, with the same times as a count of 1.
    int burst_count;
    std::vector<double> bullet_times;
    std::vector<float> spreads;
    // The length announced when the action starts. It is worked out from the plain waits, so it
    // stays 2.44 at speed 1.0, although there the waits are rounded up to whole steps: 0.12 s to 8
    // steps and 0.32 s to 20.
    double action_length;
    double ready_at;
  } cases[] = {
      {0.6, 3, {2.0, 2.12, 2.24}, {-0.09f, 0.0f, 0.09f}, 2.44, 2.56},
      // At 60 steps per second a 0.12 s wait takes 8 steps.
      {1.0, 3, {2.0, 2.0 + 8 / 60.0, 2.0 + 16 / 60.0}, {-0.09f, 0.0f, 0.09f}, 2.44, 2.0 + 16 / 60.0 + 20 / 60.0},
      {0.6, 1, {2.0}, {-0.09f}, 2.2, 2.32},
      {0.6, 0, {2.0}, {-0.09f}, 2.2, 2.32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "speed " << c.game_speed << " count " << c.burst_count);
    BattleFixture f;
    GameTimeScale(f.tree).set_game_speed(c.game_speed);
    ActorBody* agent = f.spawn(agent_definition(ValueMap{{"pistol_burst_count", c.burst_count}}), {400, 360}, 0);
    f.spawn(dummy_definition(), {700, 360}, 1);
    auto* actions = agent->controller<ActionController>();
    int steps = -1;
    double action_duration = 0.0;
    actions->action_started.connect([&](StringName name, double duration, int priority) {
      // Reacts to the first pistol action alone; -1 means it has not begun, and later bursts must
      // not restart the count.
      if (name != StringName("agent_pistol") || steps >= 0) return;
      steps = 0;
      action_duration = duration;
      EXPECT_EQ(priority, 42);
    });
    f.start_battle();
    AgentAbility* ability = agent_of(agent);
    // Remembers bullets by id, so each is timed and its angle taken in the frame in which it first
    // appears.
    std::set<engine::ObjectId> seen;
    std::vector<double> times;
    std::vector<float> angles;
    double lapsed_at = -1.0, ready_at = -1.0;
    // The limit of 400 frames ends the loop when the ability never gets ready; ready_at then stays
    // -1 and the checks fail.
    for (int i = 0; i < 400 && ready_at < 0.0; ++i) {
      f.driver.frame();
      // The frame in which the action starts is step 0: the callback sets the counter during the
      // frame, and it goes up at the end of this pass.
      if (steps < 0) continue;
      double t = steps * step_seconds(f);
      for (AgentBulletProjectile* b : bullets_in(f.projectile_root)) {
        if (!seen.insert(b->get_instance_id()).second) continue;
        times.push_back(t);
        angles.push_back(b->direction.angle());
      }
      if (lapsed_at < 0.0 && !actions->is_action("agent_pistol")) lapsed_at = t;
      // The ability can be READY before its first shot too, so the state counts from the first
      // bullet on.
      if (!times.empty() && ability->get_state() == AgentAbility::State::READY) ready_at = t;
      steps++;
    }
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(times.size(), c.bullet_times.size());
    for (size_t i = 0; i < times.size(); ++i) {
      EXPECT_NEAR(times[i], c.bullet_times[i], 1e-6) << "bullet " << i;
      EXPECT_NEAR(angles[i], c.spreads[i], 1e-4) << "the enemy is straight to the right";
    }
    EXPECT_NEAR(action_duration, c.action_length, 1e-9);
    // 2.44 s is no whole number of steps at speed 1.0, so the end of the action may be noticed up
    // to one step away.
    EXPECT_NEAR(lapsed_at, c.action_length, step_seconds(f) + 1e-6);
    EXPECT_NEAR(ready_at, c.ready_at, 1e-6);
  }
}

// Plays one whole cycle: five pistol hits fill the bar, the sniper spends them, hits after 0.75 s
// of aiming, follows up with a bullet at 1.37 s and is ready at 1.55 s.
TEST(AgentAbility, HitsFillTheBarThenTheSniperHitsAndFollowsUp) {
  BattleFixture f;
  GameTimeScale(f.tree).set_game_speed(0.6);  // 0.01 s steps
  ActorBody* agent = f.spawn(agent_definition({}, /*wanders=*/true), {400, 300}, 0);
  ActorBody* enemy = f.spawn(dummy_definition(), {760, 420}, 1);
  f.start_battle();
  AgentAbility* ability = agent_of(agent);
  AgentChargeBar* bar = ability->get_charge_bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->get_cells(), 5);
  // The bar is 106 px wide, so -53 centres it, and 66 is the body radius of 32 plus 34.
  EXPECT_FLOAT_EQ(bar->get_size().x, 106.0f);
  EXPECT_EQ(bar->get_position(), Vec2(-53.0f, 66.0f)) << "centred, radius + 34 below the body";
  EXPECT_TRUE(bar->is_visible());

  int pistol_hits = 0;
  std::vector<double> sniper_hits;  // game seconds since the aim began
  int aim_steps = -1;
  // Tells the shots apart by their damage: 15 from a pistol bullet, 100 from the sniper.
  // `aim_steps` is captured by reference, so a sniper hit takes the time of the step in which it
  // lands.
  f.combat->damage_dealt.connect([&](ActorBody* source, ActorBody* target, double amount) {
    EXPECT_EQ(source, agent);
    EXPECT_EQ(target, enemy);
    if (amount == 15.0) pistol_hits++;
    if (amount == 100.0) sniper_hits.push_back(aim_steps * 0.01);
  });
  auto* actions = agent->controller<ActionController>();
  double sniper_action_length = 0.0;
  actions->action_started.connect([&](StringName name, double duration, int) {
    if (name == StringName("agent_sniper")) sniper_action_length = duration;
  });
  for (int i = 0; i < 3000 && ability->get_state() != AgentAbility::State::SNIPER_AIM; ++i) {
    int before = pistol_hits;
    f.driver.frame();
    // Leaves before the charge checks, because the charge drops to 0 in the same frame in which
    // the aim starts and would no longer match the hits.
    if (ability->get_state() == AgentAbility::State::SNIPER_AIM) break;
    ASSERT_EQ(ability->get_hit_charge(), std::min(pistol_hits, 5)) << "one charge per enemy struck";
    ASSERT_EQ(bar->get_charge(), ability->get_hit_charge());
    // True in the one frame in which the fifth hit lands: the bar is full and the sniper queued at
    // once, even if the aim begins later.
    if (pistol_hits >= 5 && before < 5) {
      EXPECT_TRUE(ability->is_sniper_queued());
      EXPECT_TRUE(bar->is_full());
    } else if (pistol_hits < 5) {
      EXPECT_EQ(bar->fill_color(), engine::Color(0.22f, 0.82f, 0.65f, 0.95f));
    }
  }
  ASSERT_EQ(ability->get_state(), AgentAbility::State::SNIPER_AIM);
  EXPECT_GE(pistol_hits, 5);
  EXPECT_EQ(ability->get_hit_charge(), 0) << "the sniper spends the charge";
  EXPECT_EQ(ability->get_sniper_target(), enemy);
  EXPECT_TRUE(actions->is_action("agent_sniper"));
  EXPECT_NEAR(sniper_action_length, 1.67, 1e-9);
  engine::Sprite2D* marker = ability->get_aim_marker();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->get_parent(), f.projectile_root);
  // (The enemy may drift a little after a shove by the wandering agent.)
  EXPECT_NEAR(marker->get_global_position().distance_to(enemy->get_presented_global_position() - Vec2(0, 7.2f)), 0,
              2.0)
      << "raised by 0.15 of a 48 px half height";

  // Timeline of the sniper cycle, from the step it started.
  aim_steps = 0;
  double followup_at = -1.0, ready_at = -1.0;
  std::set<engine::ObjectId> seen;
  // Bullets still flying from the pistol are marked as seen, so the first new one is the
  // follow-up.
  for (AgentBulletProjectile* b : bullets_in(f.projectile_root)) seen.insert(b->get_instance_id());
  for (int i = 0; i < 300 && ready_at < 0.0; ++i) {
    // Counted before the frame, so that a damage signal sent during the frame already reads the
    // right step.
    aim_steps++;
    f.driver.frame();
    double t = aim_steps * 0.01;
    // The standing check begins with the second step of the aim.
    if (ability->get_state() == AgentAbility::State::SNIPER_AIM && aim_steps > 1) {
      EXPECT_EQ(agent->get_step_velocity(), Vec2()) << "stands still while aiming, t=" << t;
    }
    for (AgentBulletProjectile* b : bullets_in(f.projectile_root))
      if (seen.insert(b->get_instance_id()).second && followup_at < 0.0) followup_at = t;
    if (ability->get_state() == AgentAbility::State::READY) ready_at = t;
  }
  ASSERT_EQ(sniper_hits.size(), 1u);
  EXPECT_NEAR(sniper_hits[0], 0.75, 1e-6);
  EXPECT_NEAR(followup_at, 1.37, 1e-6);
  EXPECT_NEAR(ready_at, 1.55, 1e-6);
  // The action was announced with 1.67 s but the cycle is over at 1.55 s, so it has been cleared
  // and has not simply run out.
  EXPECT_FALSE(actions->is_action("agent_sniper")) << "the finished cycle clears its own action";
  EXPECT_EQ(ability->get_aim_marker(), nullptr);
}

// When the target dies during the aim, the next enemy takes its place and the timer goes on: 0.2 s
// before the death and 0.55 s after it make the usual 0.75 s.
TEST(AgentAbility, AimMovesToTheNextEnemyWhenTheTargetDies) {
  BattleFixture f;
  GameTimeScale(f.tree).set_game_speed(0.6);
  ActorBody* agent = f.spawn(agent_definition(ValueMap{{"sniper_charge_required", 0}}), {400, 360}, 0);
  // 200 px away and so the first target; the other enemy is about 525 px away. Its 1000 health
  // survives the pistol but not the 5000 applied below.
  ActorBody* near_enemy = f.spawn(dummy_definition(1000.0), {600, 360}, 1);
  ActorBody* far_enemy = f.spawn(dummy_definition(), {900, 200}, 2);
  f.start_battle();
  AgentAbility* ability = agent_of(agent);
  EXPECT_EQ(ability->get_charge_bar()->get_cells(), 1) << "a requirement below 1 counts as 1";
  ASSERT_TRUE(f.driver.run_until([&] { return ability->get_state() == AgentAbility::State::SNIPER_AIM; }, 600));
  ASSERT_EQ(ability->get_sniper_target(), near_enemy);
  std::vector<std::pair<ActorBody*, double>> hits;
  int steps = 0;
  f.combat->damage_dealt.connect([&](ActorBody*, ActorBody* target, double amount) {
    if (amount == 100.0) hits.push_back({target, steps * 0.01});
  });
  // Takes the aim to 0.20 s, well before the shot.
  for (; steps < 20; ++steps) f.driver.frame();
  BattleFixture::health(near_enemy)->apply_damage(5000.0, nullptr);
  for (int i = 0; i < 80; ++i) {
    steps++;
    f.driver.frame();
    // One step after the death, target and marker must both have moved on. The 10 px allow for the
    // marker being raised above the body's centre.
    if (steps == 21) {
      EXPECT_EQ(ability->get_sniper_target(), far_enemy);
      ASSERT_NE(ability->get_aim_marker(), nullptr);
      EXPECT_LT(ability->get_aim_marker()->get_global_position().distance_to(far_enemy->get_global_position()), 10);
    }
  }
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].first, far_enemy);
  EXPECT_NEAR(hits[0].second, 0.75, 1e-6) << "the aim timer does not restart";
}

// Both endings must clear the ability's actions, state, bar and recoil at once, and its bullets
// and marker by the end of the next frame.
TEST(AgentAbility, DeathAndTheBattleEndClearEverything) {
  struct Case {
    bool dies;  // else the battle resolves
  } cases[] = {{true}, {false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dies ? "death" : "resolved");
    BattleFixture f;
    // With one charge required, the first hit is enough to bring on the sniper, while pistol
    // bullets are still in flight.
    ActorBody* agent = f.spawn(agent_definition(ValueMap{{"sniper_charge_required", 1}}), {400, 360}, 0);
    f.spawn(dummy_definition(), {700, 360}, 1);
    f.start_battle();
    AgentAbility* ability = agent_of(agent);
    ASSERT_TRUE(f.driver.run_until([&] { return ability->get_state() == AgentAbility::State::SNIPER_AIM; }, 600));
    // Without a bullet in the air the later check that they are gone would prove nothing.
    ASSERT_FALSE(bullets_in(f.projectile_root).empty());
    agent->visual_root->set_rotation(0.3);  // as if a recoil were running
    auto* actions = agent->controller<ActionController>();
    ASSERT_TRUE(actions->is_action("agent_sniper"));
    if (c.dies) {
      BattleFixture::health(agent)->apply_damage(1000.0, nullptr);
    } else {
      // The test resolves the battle by hand, so it sets the phase and also notifies the abilities
      // itself.
      f.battle->set_phase(BattlePhase::RESOLVED);
      agent->get_ability_controller()->notify_battle_resolved();
    }
    EXPECT_FALSE(actions->is_action("agent_sniper")) << "own actions cleared at once";
    EXPECT_FALSE(actions->is_action("agent_pistol"));
    EXPECT_EQ(ability->get_state(), AgentAbility::State::INACTIVE);
    EXPECT_FALSE(ability->get_charge_bar()->is_visible());
    EXPECT_DOUBLE_EQ(agent->visual_root->get_rotation(), 0.0);
    f.driver.frame();
    EXPECT_TRUE(bullets_in(f.projectile_root).empty()) << "bullets removed at the end of the frame";
    EXPECT_EQ(ability->get_aim_marker(), nullptr);
    // The dead agent is removed with its ability during the next 120 frames, so the raw pointer
    // must not be used after them in that case; the weak one turns null instead.
    engine::Weak<AgentAbility> still(ability);
    f.driver.frame(120);
    if (c.dies) {
      EXPECT_EQ(still.get(), nullptr) << "the dead agent faded and was removed";
    } else {
      EXPECT_EQ(ability->get_state(), AgentAbility::State::INACTIVE) << "nothing more after the battle";
    }
    EXPECT_TRUE(bullets_in(f.projectile_root).empty());
  }
}

// ---------------------------------------------------------------- the bullet

namespace {
// Makes a bullet as a scene and adds it to the projectile root, which owns it from then on, before
// setup() gives it start, direction, owner and damage. The returned pointer is good until the
// bullet ends and is freed.
AgentBulletProjectile* fire(BattleFixture& f, Vec2 from, Vec2 direction, ActorBody* owner, double damage = 15.0) {
  auto made = engine::scene_registry().create(AgentBulletProjectile::SCENE);
  auto* bullet = dynamic_cast<AgentBulletProjectile*>(made.get());
  EXPECT_NE(bullet, nullptr);
  f.projectile_root->add_child(std::move(made));
  bullet->setup(from, direction, owner, f.combat, damage);
  return bullet;
}
double hp(ActorBody* a) { return BattleFixture::health(a)->current_hp; }
}  // namespace

// At 12 px a step the bullet is near x = 880 after 45 frames, past both enemies but short of the
// wall at 1015. On the way back it hurts b a second time, and the team mate keeps full health in
// both directions.
TEST(AgentBullet, PassesThroughEveryFighterHurtingOnlyEnemies) {
  BattleFixture f;
  ActorBody* owner = f.spawn(dummy_definition(100), {300, 360}, 0);
  ActorBody* mate = f.spawn(dummy_definition(100), {450, 360}, 0);
  ActorBody* a = f.spawn(dummy_definition(100), {600, 360}, 1);
  ActorBody* b = f.spawn(dummy_definition(100), {750, 360}, 2);
  f.driver.frame();
  AgentBulletProjectile* bullet = fire(f, {340, 360}, {1, 0}, owner);
  std::vector<ActorBody*> struck;
  bullet->enemy_hit.connect([&](ActorBody* actor) { struck.push_back(actor); });
  f.driver.frame(45);  // past both enemies, not yet back from the wall
  EXPECT_EQ(struck, (std::vector<ActorBody*>{a, b}));
  EXPECT_EQ(hp(a), 85.0);
  EXPECT_EQ(hp(b), 85.0);
  EXPECT_EQ(hp(mate), 100.0);
  EXPECT_EQ(hp(owner), 100.0);
  ASSERT_TRUE(f.driver.run_until([&] { return bullet->direction.x < 0.0f; }, 60)) << "reflected by the right wall";
  f.driver.frame(40);
  EXPECT_EQ(hp(b), 70.0) << "met again on the way back";
  EXPECT_EQ(hp(mate), 100.0);

  // Fast enough to cross two enemies in one step: both hit, once each.
  BattleFixture g;
  ActorBody* o2 = g.spawn(dummy_definition(100), {300, 200}, 0);
  ActorBody* e1 = g.spawn(dummy_definition(100), {500, 200}, 1);
  ActorBody* e2 = g.spawn(dummy_definition(100), {620, 200}, 1);
  g.driver.frame();
  AgentBulletProjectile* fast = fire(g, {340, 200}, {1, 0}, o2);
  // 24000 px/s is 400 px in one step of 1/60 s, from x = 340 to 740, so both enemies at 500 and
  // 620 lie inside a single move.
  fast->speed = 400 * 60.0;
  int hits = 0;
  fast->enemy_hit.connect([&](ActorBody*) { hits++; });
  g.driver.frame();
  EXPECT_EQ(hits, 2);
  EXPECT_EQ(hp(e1), 85.0);
  EXPECT_EQ(hp(e2), 85.0);
}

TEST(AgentBullet, ReflectsOffWallsAtTheMirroredAngle) {
  const float r = std::sqrt(0.5f);
  struct Case {
    Vec2 from, direction;
    Vec2 expect_position, expect_direction;
  } cases[] = {
      // 12 px a step: 7.07 px to the top wall (y = 80), the rest mirrored below it.
      {{600, 85}, {1, -1}, {600 + 12 * r, 80 + (12 * r - 5)}, {r, r}},
      {{600, 86}, {0, -1}, {600, 80 + (12 - 6)}, {0, 1}},
      {{600, 300}, {0, 0}, {612, 300}, {1, 0}},  // no direction: towards +x
  };
  for (const auto& c : cases) {
    BattleFixture f;
    // The owner stands away from the paths, so nothing but the wall affects the bullet.
    ActorBody* owner = f.spawn(dummy_definition(), {400, 500}, 0);
    f.driver.frame();
    AgentBulletProjectile* bullet = fire(f, c.from, c.direction, owner);
    f.driver.frame();
    EXPECT_NEAR(bullet->get_global_position().x, c.expect_position.x, 1e-3);
    EXPECT_NEAR(bullet->get_global_position().y, c.expect_position.y, 1e-3);
    EXPECT_NEAR(bullet->direction.x, c.expect_direction.x, 1e-5);
    EXPECT_NEAR(bullet->direction.y, c.expect_direction.y, 1e-5);
    EXPECT_NEAR(bullet->get_rotation(), c.expect_direction.angle(), 1e-5);
  }
}

// The bullet meets the enemy, turns at the wall and meets it again. At 720 px/s the way there and
// back takes 0.056 s from x = 995 and 0.15 s from x = 960, and the hit cooldown lies between the
// two.
TEST(AgentBullet, SameEnemyOnlyAfterTheHitCooldown) {
  struct Case {
    float enemy_x;  // a 16 px enemy in front of the right wall (inner face at x = 1015)
    int hits;
  } cases[] = {
      {995.0f, 1},  // back through it 40 px (0.056 s) later: still cooling down
      {960.0f, 2},  // 110 px (0.15 s) later: hit again
  };
  for (const auto& c : cases) {
    BattleFixture f;
    ActorBody* owner = f.spawn(dummy_definition(), {400, 360}, 0);
    ActorBody* enemy = f.spawn(dummy_definition(1000, 16), {c.enemy_x, 360}, 1);
    f.driver.frame();
    AgentBulletProjectile* bullet = fire(f, {800, 360}, {1, 0}, owner);
    int hits = 0;
    bullet->enemy_hit.connect([&](ActorBody* a) {
      EXPECT_EQ(a, enemy);
      hits++;
    });
    // 40 frames are 480 px: 215 to the wall and 265 back to about x = 750, past the enemy in both
    // cases but not round to it a third time.
    f.driver.frame(40);
    EXPECT_EQ(hits, c.hits) << c.enemy_x;
  }
}

// A bullet lives 180 steps, or 3 s at 60 steps a second, but ends in the first step or so once its
// owner is dead. It flies through the dead fighter in its path without a hit.
TEST(AgentBullet, EndsByItselfOnlyOnceAndPassesTheDead) {
  struct Case {
    bool kill_owner;
    int frames;  // steps until it ends
  } cases[] = {{false, 180}, {true, 1}};
  for (const auto& c : cases) {
    BattleFixture f;
    ActorBody* owner = f.spawn(dummy_definition(100), {300, 360}, 0);
    ActorBody* dead = f.spawn(dummy_definition(100), {500, 360}, 1);
    f.driver.frame();
    BattleFixture::health(dead)->apply_damage(500.0, nullptr);
    f.driver.frame();
    AgentBulletProjectile* bullet = fire(f, {340, 360}, {1, 0}, owner);
    // The bullet frees itself, so the loop and the last checks go through a weak pointer and not
    // through `bullet`.
    engine::Weak<AgentBulletProjectile> weak(bullet);
    int expired = 0, hits = 0;
    bullet->expired.connect([&] { expired++; });
    bullet->enemy_hit.connect([&](ActorBody*) { hits++; });
    // The owner dies after the shot and before the bullet's first step, so the bullet is what has
    // to notice it.
    if (c.kill_owner) BattleFixture::health(owner)->apply_damage(500.0, nullptr);
    int frames = 0;
    while (weak.get() && !weak.get()->is_expired() && frames < 400) {
      f.driver.frame();
      frames++;
    }
    EXPECT_NEAR(frames, c.frames, 1);
    EXPECT_EQ(expired, 1);
    EXPECT_EQ(hits, 0) << "a dead fighter is not met";
    // One more frame removes the expired bullet, and the signal must not come a second time with
    // the removal.
    f.driver.frame();
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(expired, 1);
  }
}
