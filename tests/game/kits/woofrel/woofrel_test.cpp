/*
 * Puts a fighter that carries only the laser ability into a small simulated battle and steps it by
 * frames through waiting, charging, firing and cooling down, checking timing, aim, damage and
 * clean-up against worked numbers. Some tests drive the whole ability, which makes the orb, the
 * beam and the sounds itself; others hang a beam alone on a plain dummy, so that its geometry and
 * damage ramp can be measured without spin, recoil or sweep. Each battle has its own fixture, so
 * nothing carries over between cases. In the ability tests the fighters are spawned first, then
 * the battle is started, and only then do frames count.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/game_speed.hpp"
#include "support/battle_fixture.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/render/animated_sprite2d.hpp"
#include "game/kits/woofrel/woofrel_laser_ability.hpp"
#include "game/kits/woofrel/woofrel_charge_orb.hpp"
#include "game/kits/woofrel/woofrel_laser_beam.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {

// The lengths noted beside these paths are what the stage tests expect, so a sound file of another
// length means new expected numbers there.
constexpr const char* CHARGE_SOUND = "assets/actors/woofrel/sfx/laser_charge";  // 5.66 s
constexpr const char* FIRE_SOUND = "assets/actors/woofrel/sfx/laser_fire";      // 5.5 s
constexpr const char* SHORT_SOUND = "assets/actors/agent/sfx/sniper_ready";     // 0.57 s

// The woofrel as its data file has it (frames and sounds), standing still,
// with the laser's parameters replaced by `params` and the sounds by `sounds`.
ActorDefinitionPtr woofrel_definition(ValueMap params = {}, std::map<StringName, std::string> sounds = {}) {
  auto loaded = load_actor_definition_file("data/actors/woofrel");
  // A copy, so that the changes below stay out of the loaded record.
  auto d = std::make_shared<ActorDefinition>(*loaded);
  d->ability_scripts = {"scripts/abilities/woofrel_laser_ability"};
  // Emptied first, so the test's own values are the only overrides; whatever a test leaves out
  // falls to the ability's defaults, not to the data file.
  d->ability_parameters = ValueMap();
  d->ability_parameters.set("WoofrelLaserAbility", std::move(params));
  d->audio_library = std::move(sounds);
  return d;
}

// Far more hit points than any fire here takes, yet fewer than the 1e6 damage the tests use to
// kill outright.
ActorDefinitionPtr dummy_definition(double hp = 100000.0) { return make_definition("dummy", {}, hp); }

WoofrelLaserAbility* laser_of(ActorBody* a) {
  return a->get_ability_controller()->get_ability_as<WoofrelLaserAbility>(WoofrelLaserAbility::NODE_NAME);
}

using State = WoofrelLaserAbility::State;

}  // namespace

TEST(WoofrelLaser, StagesLastAsLongAsTheirSounds) {
  // All cases set charge_time 1.5 and fire_duration 1.2. The first has sounds longer than these
  // fields and the second shorter ones, so the sound's length has to win both ways, not merely as
  // a minimum or a maximum.
  struct Case {
    std::map<StringName, std::string> sounds;
    double charge, fire;
  } cases[] = {
      {{{"laser_charge", CHARGE_SOUND}, {"laser_fire", FIRE_SOUND}}, 5.66, 5.5},
      {{{"laser_charge", SHORT_SOUND}, {"laser_fire", SHORT_SOUND}}, 0.57, 0.57},
      {{}, 1.5, 1.2},  // no sounds: the fallback fields
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "charge " << c.charge);
    BattleFixture f;
    ActorBody* dog = f.spawn(woofrel_definition(ValueMap{{"charge_time", 1.5}, {"fire_duration", 1.2}}, c.sounds),
                             {400, 360}, 0);
    f.spawn(dummy_definition(), {800, 360}, 1);
    f.start_battle();
    WoofrelLaserAbility* laser = laser_of(dog);
    const double dt = 1.0 / 60.0;
    int frames = 0;
    // The condition doubles as the counter: frames goes up once per check, so it gives the elapsed
    // steps to within one, which the tolerances allow for.
    ASSERT_TRUE(f.driver.run_until(
        [&] {
          frames++;
          return laser->get_state() == State::CHARGING;
        },
        200));
    // 0.45 s is 27 steps, so counts of 27 to 29 pass.
    EXPECT_NEAR(frames * dt, 0.45 + dt, dt + 1e-9) << "the first charge waits 0.45 s";
    EXPECT_NEAR(laser->get_charge_duration(), c.charge, 1e-3);
    frames = 0;
    ASSERT_TRUE(f.driver.run_until(
        [&] {
          frames++;
          return laser->get_state() == State::FIRING;
        },
        1000));
    // A sound ends on the real clock and is noticed at the next step.
    EXPECT_NEAR(frames * dt, c.charge, 2 * dt + 1e-9);
    EXPECT_NEAR(laser->get_fire_duration(), c.fire, 1e-3);
    frames = 0;
    ASSERT_TRUE(f.driver.run_until(
        [&] {
          frames++;
          return laser->get_state() == State::READY;
        },
        1000));
    EXPECT_NEAR(frames * dt, c.fire, 2 * dt + 1e-9);
    // The cooldown starts as the fire ends, so at most one step of it may have run off when READY
    // is first seen.
    EXPECT_NEAR(laser->get_cooldown_remaining(), 1.1, dt + 1e-9);
    EXPECT_EQ(laser->get_laser_beam(), nullptr);
    EXPECT_EQ(laser->get_fire_player(), nullptr);
  }
}

// With no sounds given, charge_time counts: 2.0 s is 120 steps, well inside the 200 frames of the
// loop.
TEST(WoofrelLaser, OrbGrowsAtTheMouthThroughFiveChargeAnimations) {
  BattleFixture f;
  ActorBody* dog = f.spawn(woofrel_definition(ValueMap{{"charge_time", 2.0}}), {400, 360}, 0);
  f.spawn(dummy_definition(), {800, 360}, 1);
  f.start_battle();
  WoofrelLaserAbility* laser = laser_of(dog);
  ASSERT_TRUE(f.driver.run_until([&] { return laser->get_state() == State::CHARGING; }, 200));
  WoofrelChargeOrb* orb = laser->get_charge_orb();
  ASSERT_NE(orb, nullptr);
  EXPECT_EQ(orb->get_parent(), dog->vfx_root);
  std::vector<StringName> animations;
  double last_radius = 0.0;
  std::vector<double> progress;
  for (int i = 0; i < 200; ++i) {
    f.driver.frame();
    // Leave before reading the orb: the ability has let go of it once the charge is over, so the
    // pointer may no longer be used.
    if (laser->get_state() != State::CHARGING) break;
    StringName now = dog->get_animated_sprite()->get_animation();
    // Only changes are recorded, so a slip back to another pose between two stages would show up
    // as an extra entry.
    if (animations.empty() || animations.back() != now) animations.push_back(now);
    double r = orb->current_radius();
    EXPECT_GE(r, last_radius);
    last_radius = r;
    progress.push_back(orb->get_progress());
    // The mouth lies 52 px from the body's centre along the sprite's own y axis: for an unturned
    // dog at (400, 360) that is (400, 412).
    Vec2 mouth = dog->get_global_position() +
                 Vec2(0, 52).rotated(static_cast<float>(dog->visual_root->get_global_rotation()));
    EXPECT_LT(orb->get_global_position().distance_to(mouth), 0.5) << "at the mouth, turned with the sprite";
  }
  EXPECT_EQ(animations, (std::vector<StringName>{"charge_01", "charge_02", "charge_03", "charge_04", "charge_05"}))
      << "each stage once, in order, and never the idle pose between them";
  // One step out of 120 has passed at the first reading. The last reading is a full 1.0 because
  // the state changes only on a later step.
  EXPECT_NEAR(progress.front(), 1.0 / 120.0, 1e-6);
  EXPECT_NEAR(progress.back(), 1.0, 1e-6);
  EXPECT_NEAR(last_radius, 38.0, 1e-6);
  WoofrelChargeOrb fresh;
  EXPECT_DOUBLE_EQ(fresh.current_radius(), 7.0) << "a 7 px ball at progress 0";
  EXPECT_EQ(laser->get_state(), State::FIRING);
  EXPECT_EQ(laser->get_charge_orb(), nullptr) << "the fire replaces the orb by the beam";
  EXPECT_NE(laser->get_laser_beam(), nullptr);
  // The sprite keeps the last charge pose when the fire starts.
  EXPECT_EQ(dog->get_animated_sprite()->get_animation(), StringName("charge_05"));
}

TEST(WoofrelLaser, OnlyEnemiesWithinRangeStartACharge) {
  // The dog stands at x = 400, so the first two rows put the limit of the range between 1250 and
  // 1260 px.
  struct Case {
    float enemy_x;
    int team;
    bool alive;
    bool charges;
  } cases[] = {
      {1650, 1, true, true},   // 1250 px away
      {1660, 1, true, false},  // 1260 px away
      {900, 0, true, false},   // a teammate
      {900, 1, false, false},  // dead
  };
  for (const auto& c : cases) {
    BattleFixture f({0, 0}, {2000, 800});
    ActorBody* dog = f.spawn(woofrel_definition(), {400, 400}, 0);
    ActorBody* other = f.spawn(dummy_definition(), {c.enemy_x, 400}, c.team);
    // Killed before the battle starts, so the ability never sees this target alive.
    if (!c.alive) BattleFixture::health(other)->apply_damage(1e6, nullptr);
    f.start_battle();
    // 40 steps are 0.67 s: past the 0.45 s wait, and early enough that a charge begun then is
    // still running.
    f.driver.frame(40);
    EXPECT_EQ(laser_of(dog)->get_state() == State::CHARGING, c.charges) << c.enemy_x << " team " << c.team;
  }
  // Equally near enemies: the one registered first.
  BattleFixture f;
  ActorBody* dog = f.spawn(woofrel_definition(), {600, 360}, 0);
  // 200 px above the dog, with the next one 200 px below, so distance cannot decide between them.
  ActorBody* first = f.spawn(dummy_definition(), {600, 160}, 1);
  f.spawn(dummy_definition(), {600, 560}, 2);
  f.start_battle();
  f.driver.frame(40);
  EXPECT_EQ(laser_of(dog)->get_target(), first);
}

TEST(WoofrelLaser, BeamTicksRampOnOneEnemyAndRecoilPushesBack) {
  BattleFixture f({0, 0}, {1600, 800});
  GameTimeScale(f.tree).set_game_speed(0.6);  // 0.01 s steps, 14 to a tick
  // A narrow sweep, so that neither it nor the circling mouth takes the beam off the enemy.
  ActorBody* dog = f.spawn(woofrel_definition(ValueMap{{"charge_time", 0.5},
                                                       {"fire_duration", 3.0},
                                                       {"fire_beam_sweep_radians", 0.05}}),
                           {700, 400}, 0);
  ActorBody* enemy = f.spawn(dummy_definition(), {900, 400}, 1);
  f.start_battle();
  WoofrelLaserAbility* laser = laser_of(dog);
  std::vector<std::pair<double, double>> ticks;  // game time since the fire began, amount
  // Stays at -1 until the fire is seen, then counts its steps; the handler below turns it into the
  // time of each tick.
  int fire_steps = -1;
  f.combat->damage_dealt.connect([&](ActorBody* source, ActorBody* target, double amount) {
    EXPECT_EQ(source, dog);
    EXPECT_EQ(target, enemy);
    ticks.push_back({fire_steps * 0.01, amount});
  });
  ASSERT_TRUE(f.driver.run_until([&] { return laser->get_state() == State::FIRING; }, 400));
  fire_steps = 0;
  WoofrelLaserBeam* beam = laser->get_laser_beam();
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->get_parent(), f.projectile_root);
  std::vector<double> mouth_angles;
  // Ten ticks fit exactly: with the first in step 1 and 14 steps between them, the tenth comes in
  // step 1 + 9 * 14 = 127.
  while (fire_steps < 127) {
    // Read before the frame, because the muzzle is placed from where the body stood before the
    // recoil. Read afterwards it would be 2.4 px off (240 px/s for 0.01 s), far beyond the 0.01
    // tolerance.
    Vec2 centre = dog->get_global_position();
    // Raised before the frame, so a tick landing within that frame is stamped with its own step.
    fire_steps++;
    f.driver.frame();
    ASSERT_EQ(laser->get_state(), State::FIRING);
    EXPECT_NEAR(dog->get_step_velocity().x, -240.0, 1e-3) << "recoil away from the aim";
    EXPECT_NEAR(dog->get_step_velocity().y, 0.0, 1e-3);
    Vec2 mouth = beam->get_muzzle_position() - centre;
    EXPECT_NEAR(mouth.length(), 52.0, 0.01) << "the muzzle circles the body with the spinning sprite";
    mouth_angles.push_back(mouth.angle());
    double t = fire_steps * 0.01;
    // At t = 0.1 the beam is sin(1.1) * 0.05 = 0.045 rad off the aim.
    EXPECT_NEAR(beam->get_direction().angle(), std::sin(11.0 * t) * 0.05, 1e-4) << "the sweep about the aim";
    EXPECT_EQ(beam->get_impact_actor(), enemy);
  }
  // 1.27 s at 240 px/s is 304.8 px, which takes the dog from x = 700 to about 395.
  EXPECT_NEAR(dog->get_global_position().x, 700 - 240 * 1.27, 3.0) << "backed away for the whole fire";
  // About 4.2 rad/s of spin: the mouth went round most of a turn.
  double turned = 0.0;
  // The remainder brings each difference into the range from -pi to pi, so the jump where the
  // angle wraps, say from 3.14 to -3.10, counts as about +0.04 and not -6.24.
  for (size_t i = 1; i < mouth_angles.size(); ++i)
    turned += std::remainder(mouth_angles[i] - mouth_angles[i - 1], 2.0 * engine::PI);
  // 127 angles give 126 differences, hence 1.26 s and about 5.3 rad.
  EXPECT_NEAR(turned, 4.2 * 1.26, 0.3);
  ASSERT_EQ(ticks.size(), 10u);
  double total = 0.0;
  for (size_t n = 0; n < ticks.size(); ++n) {
    // The base is damage per second times the tick, about 10, and each further tick on the same
    // enemy adds 1: 10, 11, up to 19, which sum to about 145.
    EXPECT_NEAR(ticks[n].second, 71.42857 * 0.14 + n, 1e-6) << "tick " << n;
    EXPECT_NEAR(ticks[n].first, ticks[0].first + 0.14 * n, 1e-6) << "one tick every 0.14 s";
    total += ticks[n].second;
  }
  EXPECT_LE(ticks[0].first, 0.01) << "the first tick lands in the beam's first step";
  EXPECT_NEAR(total, 144.999998, 1e-5);
  // The impact sits on the near side of the enemy: along - 0.55 radius.
  Vec2 muzzle = beam->get_muzzle_position();
  // The enemy's distance measured along the beam; the impact lies 0.55 * 32 = 17.6 px short of it.
  double along = (enemy->get_global_position() - muzzle).dot(beam->get_direction());
  EXPECT_NEAR(beam->get_impact_position().distance_to(muzzle), along - 0.55 * 32, 0.01);
  EXPECT_TRUE(beam->has_impact());
}

TEST(WoofrelLaser, BeamEndsAtWallsEnemiesOrItsFullLength) {
  // The muzzle is at (400, 452), so a body at y = 452 is on the beam's axis. The wall is met at x
  // = 1015. A body counts as hit while its centre is within half the width plus its radius, 52 +
  // 32 = 84 px, of the axis: 83 px hits and 85 px misses.
  struct Case {
    const char* what;
    double range;
    Vec2 direction;
    std::vector<std::pair<Vec2, int>> others;  // position, team
    double length;                              // from the muzzle
    bool impact;
    int impact_other;  // index into others, or -1
  } cases[] = {
      {"nothing within range", 300, {1, 0}, {}, 300, false, -1},
      {"wall", 1320, {1, 0}, {}, 1015 - 400, true, -1},
      {"enemy first", 1320, {1, 0}, {{{700, 400 + 52}, 1}}, 300 - 0.55 * 32, true, 0},
      {"teammate hides the wall", 1320, {1, 0}, {{{700, 400 + 52}, 0}}, 1320, false, -1},
      {"enemy just within the side", 1320, {1, 0}, {{{700, 452 + 52 + 32 - 1}, 1}}, 300 - 0.55 * 32, true, 0},
      {"enemy just beyond the side", 1320, {1, 0}, {{{700, 452 + 52 + 32 + 1}, 1}}, 1015 - 400, true, -1},
      {"nearer of two enemies", 1320, {1, 0}, {{{800, 452}, 1}, {{650, 452 + 40}, 2}}, 250 - 0.55 * 32, true, 1},
      // Its body covers the muzzle, but its centre is behind it.
      {"behind the muzzle", 1320, {1, 0}, {{{380, 470}, 1}}, 1015 - 400, true, -1},
  };
  // Also with the fighters' parent moved off the stage's origin: every place is where the fighter is drawn.
  for (const Vec2 fighters_at : {Vec2(0, 0), Vec2(37, -21)})
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(fighters_at.x);
    BattleFixture f;
    f.actor_root->set_position(fighters_at);
    ActorBody* dog = f.spawn(dummy_definition(), {400, 400}, 0);  // the beam alone, no laser ability
    std::vector<ActorBody*> others;
    for (const auto& [pos, team] : c.others) others.push_back(f.spawn(dummy_definition(), pos, team));
    f.driver.frame();
    auto* beam = f.projectile_root->make_child<WoofrelLaserBeam>();
    // After the muzzle offset come range, width, damage per second and seconds per tick.
    beam->setup(dog, f.registry, f.combat, {0, 52}, c.range, 104, 71.42857, 0.14);
    beam->set_beam_direction(c.direction);
    f.driver.frame();
    EXPECT_NEAR(beam->get_muzzle_position().x, 400, 1e-3);
    EXPECT_NEAR(beam->get_muzzle_position().y, 452, 1e-3);
    EXPECT_NEAR(beam->get_impact_position().distance_to(beam->get_muzzle_position()), c.length, 0.6);
    EXPECT_EQ(beam->has_impact(), c.impact);
    EXPECT_EQ(beam->get_impact_actor(), c.impact_other < 0 ? nullptr : others[c.impact_other]);
    if (!c.impact) {
      f.driver.frame(10);
      EXPECT_TRUE(beam->get_particles().empty()) << "no spray without an impact";
    }
  }
  // Lower bounds of the set-up.
  BattleFixture f;
  ActorBody* dog = f.spawn(dummy_definition(), {400, 400}, 0);
  auto* beam = f.projectile_root->make_child<WoofrelLaserBeam>();
  // Range 5, width 1 and tick 0.001 all lie below their floors and are raised to them.
  beam->setup(dog, f.registry, f.combat, {0, 52}, 5, 1, 71.42857, 0.001);
  EXPECT_EQ(beam->max_range, 32.0);
  EXPECT_EQ(beam->beam_width, 8.0);
  EXPECT_EQ(beam->damage_tick_interval, 0.02);
}

TEST(WoofrelLaser, RampRestartsOnASecondEnemyAndAfterAGap) {
  BattleFixture f({0, 0}, {1600, 800});
  GameTimeScale(f.tree).set_game_speed(0.6);
  ActorBody* dog = f.spawn(dummy_definition(), {300, 400}, 0);
  ActorBody* a = f.spawn(dummy_definition(), {700, 452}, 1);
  // 52 px to the side of the downward beam, inside the 84 px reach, and far outside the beam that
  // points at the first enemy.
  ActorBody* b = f.spawn(dummy_definition(), {300 + 52, 800}, 1);
  f.driver.frame();
  std::vector<std::pair<ActorBody*, double>> hits;
  f.combat->damage_dealt.connect([&](ActorBody*, ActorBody* t, double amount) { hits.push_back({t, amount}); });
  auto* beam = f.projectile_root->make_child<WoofrelLaserBeam>();
  beam->setup(dog, f.registry, f.combat, {0, 52}, 1320, 104, 71.42857, 0.14);
  beam->set_beam_direction({1, 0});
  f.driver.frame(29);  // ticks at steps 1, 15, 29 on a
  beam->set_beam_direction({0, 1});
  f.driver.frame(14);  // switched at once to b: the ramp restarts, the timer does not
  beam->set_beam_direction({-1, -1});
  f.driver.frame(20);  // nothing hit for more than a tick
  beam->set_beam_direction({1, 0});
  f.driver.frame();
  const double base = 71.42857 * 0.14;
  // About 10, 11 and 12 on a at steps 1, 15 and 29, then 10 on b at step 43. The tick due at step
  // 57 finds nobody, so the return to a at step 64 hits at once, with the ramp back at its base.
  std::vector<std::pair<ActorBody*, double>> expected = {
      {a, base}, {a, base + 1}, {a, base + 2}, {b, base}, {a, base}};
  ASSERT_EQ(hits.size(), expected.size());
  for (size_t i = 0; i < hits.size(); ++i) {
    EXPECT_EQ(hits[i].first, expected[i].first) << i;
    EXPECT_NEAR(hits[i].second, expected[i].second, 1e-6) << i;
  }
}

// The charge lasts as long as its 0.57 s sound, not the 0.3 s of charge_time, and the fire 5.5 s.
TEST(WoofrelLaser, ResolvedBattleLetsTheFireRunOutAndDeathCleansUp) {
  struct Case {
    bool dies;
  } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dies ? "death" : "resolved");
    BattleFixture f;
    ActorBody* dog = f.spawn(woofrel_definition(ValueMap{{"charge_time", 0.3}},
                                                {{"laser_fire", FIRE_SOUND}, {"laser_charge", SHORT_SOUND}}),
                             {400, 360}, 0);
    ActorBody* enemy = f.spawn(dummy_definition(), {800, 360}, 1);
    f.start_battle();
    WoofrelLaserAbility* laser = laser_of(dog);
    ASSERT_TRUE(f.driver.run_until([&] { return laser->get_state() == State::FIRING; }, 400));
    f.driver.frame(30);
    ASSERT_NE(laser->get_fire_player(), nullptr);
    // Taken half a second into the fire, so that damage already dealt does not count against the
    // check at the end.
    double hp_before = BattleFixture::health(enemy)->current_hp;
    if (c.dies) {
      BattleFixture::health(dog)->apply_damage(1e6, nullptr);
      // No frame has run since the blow: the ability has to clean up within the death itself.
      EXPECT_EQ(laser->get_state(), State::READY);
      EXPECT_EQ(laser->get_laser_beam(), nullptr);
      EXPECT_EQ(laser->get_fire_player(), nullptr) << "the fire sound stopped";
      EXPECT_DOUBLE_EQ(dog->visual_root->get_rotation(), 0.0) << "back to the rotation before the charge";
      f.driver.frame();
      // The ability drops its pointer at once, but the beam node is looked for in the tree only
      // after a frame has passed.
      EXPECT_EQ(f.projectile_root->find_child_of_type<WoofrelLaserBeam>(), nullptr);
      continue;
    }
    f.battle->set_phase(BattlePhase::RESOLVED);
    dog->get_ability_controller()->notify_battle_resolved();
    EXPECT_EQ(laser->get_state(), State::FIRING);
    int frames = 0;
    // 600 frames are 10 s, well over the 5.5 s sound, so a fire that never ended would fail the
    // timing check instead of hanging the test.
    while (laser->get_state() == State::FIRING && frames < 600) {
      // The last recoil requests run out 0.12 s later; after that nothing pushes the dog.
      if (frames == 10) dog->set_linear_velocity(Vec2());
      f.driver.frame();
      frames++;
      // Asked again, because the frame just run may have ended the fire and taken the beam away.
      if (laser->get_state() == State::FIRING) {
        ASSERT_NE(laser->get_laser_beam(), nullptr);
        // Ten frames are 0.17 s, past the last recoil request, and the leftover speed was cleared
        // just before the eleventh.
        if (frames > 10) {
          EXPECT_NEAR(dog->get_step_velocity().length(), 0.0, 1e-3) << "no recoil after the battle";
        }
      }
    }
    // The 30 frames before the battle was resolved, and one for the step in which the fire was
    // noticed, are already gone: 5.5 s less 31 steps leaves about 299 frames.
    EXPECT_NEAR(frames / 60.0, 5.5 - 31 / 60.0, 3 / 60.0) << "runs on until the fire sound ends";
    EXPECT_EQ(BattleFixture::health(enemy)->current_hp, hp_before) << "no damage lands once resolved";
    EXPECT_EQ(laser->get_laser_beam(), nullptr);
  }
}
