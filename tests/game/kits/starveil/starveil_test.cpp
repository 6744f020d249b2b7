/*
 * Checks the starveil kit by running small battles frame by frame and comparing launch times,
 * positions and hit logs with expected numbers. The projectile tests bypass the ability: they
 * create a shot from its registered scene, set it up by hand and follow it through its signals.
 * The evolution tests pit a starveil against a heavy target in a Duel, whose ShotLog steps the
 * battle and notes new projectiles, so rhythm is read from differences between frame numbers.
 * Frames must be stepped through the log there, or its clock falls behind the battle. The last
 * test carries a starveil across two wheel rounds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/render/animated_sprite2d.hpp"
#include "engine/render/canvas.hpp"
#include "engine/ui/range.hpp"
#include "engine/ui/widgets.hpp"
#include "game/kits/starveil/starveil_evolution_ability.hpp"
#include "game/kits/starveil/starveil_keys.hpp"
#include "game/kits/starveil/starveil_projectiles.hpp"
#include "support/kit_test_support.hpp"
#include "support/wheel_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {

// Game seconds per driver frame. Multiplying a frame count by it gives a time, and tolerances of
// one STEP allow for a timer that runs out between two frames.
constexpr double STEP = 1.0 / 60.0;

// A target that nothing pushes around: stones bounce off it instead of sending it drifting.
ActorDefinitionPtr heavy_dummy(const std::string& id, double hp = 1e7) {
  // The default 1e7 hit points dwarf the 28 of a stone or the 18 of a bullet, so a target survives
  // a whole run through the stages.
  auto d = dummy_definition(id, hp);
  d->mass = 1000.0;
  return d;
}

// The starveil as its data file has it, standing still, with only its kit.
ActorDefinitionPtr starveil_definition(ValueMap params = {}) {
  auto d = fighter_definition("starveil", {"scripts/abilities/starveil_evolution_ability"});
  // Starts from an empty map, so the kit sees just the overrides passed in and uses its own
  // defaults for the rest.
  d->ability_parameters = ValueMap();
  d->ability_parameters.set(StarveilEvolutionAbility::NODE_NAME, std::move(params));
  return d;
}

StarveilEvolutionAbility* kit_of(ActorBody* a) {
  // Looks the ability up by node name on a spawned actor; the callers use the result without a
  // null check, so the actor must carry the kit.
  return a->get_ability_controller()->get_ability_as<StarveilEvolutionAbility>(StarveilEvolutionAbility::NODE_NAME);
}

// Asks a temporary ability, so these are the kit's default numbers, untouched by any actor's
// overrides. They are returned by value because the ability is gone when the statement ends.
StarveilProjectile::Settings stage_settings(int stage) { return StarveilEvolutionAbility().projectile_settings(stage); }

// Puts a shot in the tree, then places, configures and sets it up, in that order. The projectile
// root holds the node, which goes away by itself at the end of its flight, so callers that outlast
// it keep a Weak.
StarveilProjectile* launch(BattleFixture& f, const StarveilProjectile::Settings& settings, Vec2 from, Vec2 to,
                           ActorBody* owner) {
  auto* shot = static_cast<StarveilProjectile*>(
      f.projectile_root->add_child(engine::scene_registry().create(starveil_keys::PROJECTILE_SCENE)));
  shot->set_global_position(from);
  shot->configure(settings);
  shot->setup(from, to, owner, f.combat);
  return shot;
}

StarveilStoneProjectile* throw_stone(BattleFixture& f, Vec2 from, Vec2 to, ActorBody* owner) {
  auto* stone = static_cast<StarveilStoneProjectile*>(
      f.projectile_root->add_child(engine::scene_registry().create(starveil_keys::STONE_SCENE)));
  stone->set_global_position(from);
  // The tests below rely on 28.0 as the damage, 760.0 as the speed in px/s, 2.2 as the lifetime in
  // seconds and 0.36 as the picture scale that fixes the body radius.
  stone->configure(engine::load_texture(starveil_keys::STONE_IMAGE), 28.0, 760.0, 2.2, 86.0, 10.0,
                   starveil_keys::TAG_STONE, starveil_keys::SFX_STONE_HIT, Vec2(0.36f, 0.36f));
  stone->setup(from, to, owner, f.combat);
  return stone;
}

// Every projectile the kit launches, with the frame and stage it left in.
struct ShotLog {
  struct Shot {
    // Counted from the log's first step, not from the launch of the battle itself.
    int frame;
    int stage;
  };
  StarveilEvolutionAbility* kit = nullptr;
  // Ids rather than pointers, because the address of a freed shot may be given to a later one.
  std::set<engine::ObjectId> seen;
  std::vector<Shot> shots;
  int frame = 0;

  // Logs a shot the first time it appears among the kit's active projectiles; insert() reports
  // false for one already seen. A shot that came and went between two polls would not be logged,
  // so this runs after every frame.
  void poll() {
    for (engine::Node* n : kit->get_active_projectiles())
      if (seen.insert(n->get_instance_id()).second)
        shots.push_back({frame, static_cast<int>(n->get_meta(starveil_keys::META_STAGE).as_int())});
  }
  void step(BattleFixture& f, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      f.driver.frame();
      // Counted before the poll, so a shot launched in the very first frame is logged as frame 1,
      // and one at 0.25 s as frame 15.
      ++frame;
      poll();
    }
  }
  // Tests the condition before each step, so one that already holds costs no frame, and once more
  // after the last step. A limit of 60 therefore allows 60 frames and 61 checks.
  bool run_until(BattleFixture& f, const std::function<bool()>& done, int max_frames) {
    for (int i = 0; i < max_frames; ++i) {
      if (done()) return true;
      step(f);
    }
    return done();
  }
  // Keeps launch order, which lets callers subtract neighbouring frames to get the attack cycle.
  std::vector<Shot> of_stage(int stage) const {
    std::vector<Shot> out;
    for (const Shot& s : shots)
      if (s.stage == stage) out.push_back(s);
    return out;
  }
};

// A starveil at (300, 360) facing one heavy target 400 px to its right, the battle started.
struct Duel {
  // Both fighters stand in the arena before the battle starts, and the log gets its kit last,
  // before anything can step it. A log without a kit would dereference null in poll().
  explicit Duel(ValueMap params = {}) {
    starveil = f.spawn(starveil_definition(std::move(params)), {300, 360}, 0);
    target = f.spawn(heavy_dummy("target"), {700, 360}, 1);
    f.start_battle();
    log.kit = kit_of(starveil);
  }
  // Compares with >= so that a stage passed within one frame still counts. The limit of 4000
  // frames is about 67 s of game time.
  bool reach_stage(int stage) {
    return log.run_until(f, [&] { return log.kit->get_stage() >= stage; }, 4000);
  }
  // Declared before the log and the actor pointers, so it is destroyed after them.
  BattleFixture f;
  ActorBody* starveil = nullptr;
  ActorBody* target = nullptr;
  ShotLog log;
};

}  // namespace

// --- the projectiles ----------------------------------------------------------------------

TEST(StarveilProjectile, ABulletThatHitsNothingEndsAtItsAimPoint) {
  BattleFixture f;
  ActorBody* owner = f.spawn(heavy_dummy("owner"), {300, 500}, 0);
  StarveilProjectile* bullet = launch(f, stage_settings(4), {400, 200}, {700, 200}, owner);
  // The bullet deletes itself, so a plain pointer could not tell afterwards whether it is gone.
  engine::Weak<StarveilProjectile> alive(bullet);
  bool expired = false;
  Vec2 end;
  // The position is taken inside the signal, while the node still exists.
  bullet->expired.connect([&](engine::Node* p) {
    expired = true;
    end = static_cast<StarveilProjectile*>(p)->get_global_position();
  });
  ASSERT_TRUE(f.driver.run_until([&] { return expired; }, 120));
  EXPECT_GE(end.x - 400.0f, 300.0f);
  // At 1450 px/s a step covers 24.17 px. Twelve steps make 290 px and thirteen 314.2 px, so the
  // bullet ends within one step beyond its 300 px.
  EXPECT_LE(end.x - 400.0f, 300.0f + 1450.0f * STEP + 0.01f) << "it stops on the first step past its aim";
  EXPECT_NEAR(end.y, 200.0f, 1e-3);
  // The signal comes first and the deletion follows, so one more frame is needed before the weak
  // reference reads null.
  f.driver.frame();
  EXPECT_FALSE(alive.get());
}

TEST(StarveilProjectile, ABulletStrikesWhatPassesWithinItsRadiusOfTheCentre) {
  struct Case {
    float offset;  // of the enemy's centre from the bullet's line
    bool hit;
  } cases[] = {{0.0f, true}, {30.0f, true}, {41.0f, true}, {44.0f, false}};
  // The cases bracket the reach: a centre 41 px off the line must be struck and one 44 px off must
  // be missed. Each gets a fresh battle so that hit logs do not mix.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    BattleFixture f;
    ActorBody* owner = f.spawn(heavy_dummy("owner"), {300, 500}, 0);
    ActorBody* enemy = f.spawn(heavy_dummy("enemy"), {600, 200 + c.offset}, 1);
    // Off every layer the bullet's shape could meet: only the distance to its centre counts.
    enemy->set_collision_layer(0);
    std::vector<ActorBody*> struck;
    // The aim lies 200 px beyond the enemy, so a miss flies all the way past it before the bullet
    // ends.
    StarveilProjectile* bullet = launch(f, stage_settings(4), {400, 200}, {800, 200}, owner);
    bullet->hit_actor.connect([&](ActorBody* t, engine::Node*) { struck.push_back(t); });
    engine::Weak<StarveilProjectile> alive(bullet);
    f.driver.run_until([&] { return !alive.get(); }, 120);
    // Asserted rather than expected, since struck[0] is read below.
    ASSERT_EQ(struck.size(), c.hit ? 1u : 0u);
    EXPECT_EQ(hit_log(enemy)->with_tag("starveil_ak").size(), c.hit ? 1u : 0u);
    if (c.hit) {
      EXPECT_EQ(struck[0], enemy);
      EXPECT_DOUBLE_EQ(hit_log(enemy)->hits[0].amount, 18.0);
    }
  }
}

TEST(StarveilProjectile, ASpearPiercesTwoEnemiesOnceEachThenFadesHarmlessAtItsAim) {
  BattleFixture f;
  ActorBody* owner = f.spawn(heavy_dummy("owner"), {300, 600}, 0);
  // Side by side across its path: the 12 px shaft grazes both.
  ActorBody* upper = f.spawn(heavy_dummy("upper"), {600, 327}, 1);
  // The centres lie 33 px either side of the line y = 360. With bodies of 32 px radius that leaves
  // 1 px to the line, inside the shaft's half width of 6 px, and a 2 px gap between the bodies so
  // they do not push each other.
  ActorBody* lower = f.spawn(heavy_dummy("lower"), {600, 393}, 1);
  std::vector<ActorBody*> struck;
  StarveilProjectile* spear = launch(f, stage_settings(2), {350, 360}, {700, 360}, owner);
  spear->hit_actor.connect([&](ActorBody* t, engine::Node*) { struck.push_back(t); });
  bool expired = false;
  spear->expired.connect([&](engine::Node*) { expired = true; });
  engine::Weak<StarveilProjectile> alive(spear);

  // Fading begins when the spear passes its aim. At 1150 px/s a step is 19.17 px, so the 350 px
  // take 19 steps and it rests near x = 714, within the bounds below.
  ASSERT_TRUE(f.driver.run_until([&] { return spear->is_fading(); }, 60));
  const double fade_start = f.tree.current_game_time();
  const Vec2 rest = spear->get_global_position();
  EXPECT_GE(rest.x, 700.0f);
  EXPECT_LE(rest.x, 700.0f + 1150.0f * STEP + 0.01f);
  ASSERT_EQ(struck.size(), 2u);
  EXPECT_NE(struck[0], struck[1]);
  EXPECT_EQ(hit_log(upper)->with_tag("starveil_spear").size(), 1u);
  EXPECT_EQ(hit_log(lower)->with_tag("starveil_spear").size(), 1u);

  // Someone walks into the fading spear: nothing happens to them.
  ActorBody* late = f.spawn(heavy_dummy("late"), rest, 1);
  // Half a second, well inside the 1.5 s fade, so the latecomer stands in the spear while it is
  // still there.
  f.driver.frame(30);
  EXPECT_EQ(spear->get_global_position(), rest) << "it stays where it stopped";
  EXPECT_FALSE(expired);
  ASSERT_TRUE(f.driver.run_until([&] { return expired; }, 120));
  // Two steps of slack, because both the start and the end of the fade are noticed at frame ends.
  EXPECT_NEAR(f.tree.current_game_time() - fade_start, 1.5, 2 * STEP);
  EXPECT_TRUE(hit_log(late)->hits.empty());
  EXPECT_EQ(struck.size(), 2u);
  f.driver.frame();
  EXPECT_FALSE(alive.get());
}

TEST(StarveilProjectile, AHitAfterTheActivePhaseDealsNothingButIsStillReported) {
  struct Case {
    BattlePhase phase;
    double damage;
  } cases[] = {{BattlePhase::ACTIVE, 18.0}, {BattlePhase::RESOLVED, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.phase));
    BattleFixture f;
    ActorBody* owner = f.spawn(heavy_dummy("owner"), {300, 500}, 0);
    ActorBody* enemy = f.spawn(heavy_dummy("enemy"), {600, 200}, 1);
    // Sets the phase directly instead of starting the battle, so the two cases differ in nothing
    // else.
    f.battle->set_phase(c.phase);
    int reported = 0;
    StarveilProjectile* bullet = launch(f, stage_settings(4), {400, 200}, {800, 200}, owner);
    bullet->hit_actor.connect([&](ActorBody*, engine::Node*) { ++reported; });
    // The enemy is 200 px away, about 0.14 s of flight, so 30 frames leave ample time for a second
    // report if there were one.
    f.driver.frame(30);
    EXPECT_EQ(reported, 1);
    EXPECT_DOUBLE_EQ(hit_log(enemy)->total(), c.damage);
  }
}

TEST(StarveilStone, KeepsItsSpeedThroughEveryBounceAndEndsAfterItsLifetime) {
  BattleFixture f;
  ActorBody* owner = f.spawn(heavy_dummy("owner"), {300, 600}, 0);
  // Aimed at the right wall at a slant, so it glances off walls for its whole life.
  StarveilStoneProjectile* stone = throw_stone(f, {850, 300}, {1000, 380}, owner);
  // The radius comes from the picture's height, not its width of 219: 161 * 0.36 / 2 = 28.98 px.
  EXPECT_NEAR(stone->body_radius(), 161.0 * 0.36 / 2.0, 1e-3);
  bool expired = false;
  double expired_at = 0.0;
  stone->expired.connect([&](engine::Node*) {
    expired = true;
    expired_at = f.tree.current_game_time();
  });
  const double start = f.tree.current_game_time();
  float first_vx = 0.0f;
  int turns = 0;
  float last_vx = 0.0f;
  // A cap of 3.3 s, longer than the 2.2 s lifetime, so a stone that did not expire would fail the
  // assertion after the loop instead of hanging it.
  for (int i = 0; i < 200 && !expired; ++i) {
    f.driver.frame();
    // The stone may be on its way out after expiring, so its velocity is no longer read.
    if (expired) break;
    Vec2 v = stone->get_linear_velocity();
    if (i == 0) first_vx = v.x;
    // A changed sign of the horizontal speed marks a bounce off a side. The first frame is left
    // out because last_vx holds no measurement yet.
    if (i > 0 && (v.x > 0.0f) != (last_vx > 0.0f)) ++turns;
    last_vx = v.x;
    EXPECT_NEAR(v.length(), 760.0f, 0.5f) << "frame " << i;
  }
  EXPECT_GT(first_vx, 0.0f);
  EXPECT_GE(turns, 1) << "it glanced off the right wall";
  ASSERT_TRUE(expired);
  EXPECT_NEAR(expired_at - start, 2.2, STEP + 1e-6);
  EXPECT_TRUE(hit_log(owner)->hits.empty());
}

TEST(StarveilStone, PassesItsThrowerOnlyAtFirstAndNeverHurtsHimOrATeamMate) {
  struct Case {
    const char* name;
    Vec2 owner, mate, from, to;
    // Each turn is the obstacle's edge moved by the stone's radius of about 29 px. The right wall
    // at 1015 gives 986; a body of 32 px radius at 700 gives 761, and one at 400 gives 461.
    std::vector<float> turns_at;  // where the stone turns back, in order (x)
  } cases[] = {
      // From inside its thrower to the right wall and back: through him at first, off him after 0.2 s.
      {"its thrower", {700, 360}, {400, 600}, {700, 360}, {900, 360}, {1015 - 29, 700 + 32 + 29}},
      {"a team-mate", {900, 600}, {400, 360}, {550, 360}, {300, 360}, {400 + 32 + 29}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleFixture f;
    ActorBody* owner = f.spawn(heavy_dummy("owner"), c.owner, 0);
    ActorBody* mate = f.spawn(heavy_dummy("mate"), c.mate, 0);
    StarveilStoneProjectile* stone = throw_stone(f, c.from, c.to, owner);
    // The stone starts in the middle of its thrower here, so without the exception it would
    // collide before leaving him.
    EXPECT_TRUE(stone->has_collision_exception_with(owner));
    std::vector<float> turns;
    float last_vx = stone->get_linear_velocity().x;
    // 70 frames are 1.17 s, short of the 2.2 s lifetime. The longer path, 286 px out and 225 px
    // back at 760 px/s, needs about 0.67 s.
    for (int i = 0; i < 70 && !stone->is_finished(); ++i) {
      f.driver.frame();
      const float vx = stone->get_linear_velocity().x;
      if ((vx > 0.0f) != (last_vx > 0.0f)) turns.push_back(stone->get_global_position().x);
      last_vx = vx;
      // Sixteen frames have run by now, 0.27 s, so the 0.2 s are over. The stone is then some 200
      // px from its thrower, clear of the 61 px at which they touch.
      if (i == 15) {
        EXPECT_FALSE(stone->has_collision_exception_with(owner)) << "lifted after 0.2 s";
      }
    }
    EXPECT_FALSE(stone->is_finished());
    ASSERT_GE(turns.size(), c.turns_at.size());
    // The position is read at the end of the frame of the turn, up to one step of 12.7 px away
    // from the contact, hence 14 px.
    for (size_t k = 0; k < c.turns_at.size(); ++k) EXPECT_NEAR(turns[k], c.turns_at[k], 14.0f) << "turn " << k;
    EXPECT_TRUE(hit_log(owner)->hits.empty());
    EXPECT_TRUE(hit_log(mate)->hits.empty());
  }
}

TEST(StarveilStone, BreaksOnTheFirstEnemyItTouches) {
  BattleFixture f;
  ActorBody* owner = f.spawn(heavy_dummy("owner"), {300, 360}, 0);
  ActorBody* enemy = f.spawn(heavy_dummy("enemy"), {600, 360}, 1);
  ActorBody* behind = f.spawn(heavy_dummy("behind"), {700, 360}, 1);
  std::vector<ActorBody*> struck;
  // Starts 80 px from the owner's centre, beyond the 61 px of contact, and has a second enemy in
  // line behind the first to show that it goes no further.
  StarveilStoneProjectile* stone = throw_stone(f, {380, 360}, {600, 360}, owner);
  stone->hit_actor.connect([&](ActorBody* t, engine::Node*) { struck.push_back(t); });
  engine::Weak<StarveilStoneProjectile> alive(stone);
  ASSERT_TRUE(f.driver.run_until([&] { return !alive.get(); }, 60));
  ASSERT_EQ(struck.size(), 1u);
  EXPECT_EQ(struck[0], enemy);
  ASSERT_EQ(hit_log(enemy)->hits.size(), 1u);
  EXPECT_EQ(hit_log(enemy)->hits[0].tag, "starveil_stone");
  EXPECT_DOUBLE_EQ(hit_log(enemy)->hits[0].amount, 28.0);
  EXPECT_TRUE(hit_log(behind)->hits.empty());
}

TEST(StarveilProjectile, PicturesMatchTheirHitShapes) {
  auto stone = engine::load_texture(starveil_keys::STONE_IMAGE);
  auto spear = engine::load_texture(starveil_keys::SPEAR_IMAGE);
  auto cleaver = engine::load_texture(starveil_keys::CLEAVER_IMAGE);
  ASSERT_TRUE(stone && spear && cleaver);
  // The stone's body radius is derived from these pixels, so a picture of another size would
  // change how it collides.
  EXPECT_EQ(stone->get_width(), 219);
  EXPECT_EQ(stone->get_height(), 161);
  // Drawn at their kit scale they cover their hit rectangles (the spear upright, before its turn).
  for (int stage : {2, 3}) {
    SCOPED_TRACE(stage);
    StarveilProjectile::Settings s = stage_settings(stage);
    ASSERT_TRUE(s.texture);
    // Checks that what is drawn is what hits: scaled picture and hit rectangle may differ by at
    // most 0.1 px a side.
    EXPECT_NEAR(s.texture->get_width() * s.visual_scale, s.hit_rect_size.x, 0.1);
    EXPECT_NEAR(s.texture->get_height() * s.visual_scale, s.hit_rect_size.y, 0.1);
  }
  EXPECT_FALSE(stage_settings(4).texture) << "the bullet draws its own tracer";
}

// --- the evolution ------------------------------------------------------------------------

TEST(StarveilEvolution, AttackCyclesOfTheFourStages) {
  Duel d;
  ASSERT_TRUE(d.reach_stage(4));
  // Two more seconds collect about 15 bullets, fewer than the 30 of a clip, so no reload gap
  // disturbs the stage 4 cycle.
  d.log.step(d.f, 120);
  ASSERT_FALSE(d.log.shots.empty());
  EXPECT_NEAR(d.log.shots[0].frame * STEP, 0.25, STEP + 1e-9) << "the first attack 0.25 s after the start";
  // Cycles that are no whole number of frames alternate: 0.13 s is 7.8 frames, seen as gaps of 7
  // or 8, both within one step of it.
  const double cycles[] = {3.0, 1.35, 0.92, 0.13};
  for (int stage = 1; stage <= 4; ++stage) {
    SCOPED_TRACE(stage);
    std::vector<ShotLog::Shot> shots = d.log.of_stage(stage);
    ASSERT_GE(shots.size(), 3u);
    for (size_t i = 1; i < shots.size(); ++i)
      EXPECT_NEAR((shots[i].frame - shots[i - 1].frame) * STEP, cycles[stage - 1], STEP + 1e-9) << "shot " << i;
  }
  EXPECT_EQ(d.log.of_stage(1).size(), 3u) << "three stones, three hits";
}

TEST(StarveilEvolution, TheThirdStoneHitEvolvesAtOnceAndLaterStonesDoNotCount) {
  // Stones every 0.2 s at a far target: several are still flying when the third one lands.
  Duel d({{"throw_windup", 0.1}, {"throw_cooldown", 0.1}});
  d.target->move_now({950, 360});
  StarveilEvolutionAbility* kit = d.log.kit;
  auto* sprite = d.starveil->get_animated_sprite();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(d.starveil->definition->default_animation, StringName("stage_1"));
  size_t stones_at_evolution = 0;
  for (int i = 0; i < 600 && kit->get_stage() == 1; ++i) {
    d.log.step(d.f);
    // Read in the same frame the stage changes, before another stone can land and blur the count.
    if (kit->get_stage() == 2) stones_at_evolution = hit_log(d.target)->with_tag("starveil_stone").size();
  }
  ASSERT_EQ(kit->get_stage(), 2);
  EXPECT_EQ(stones_at_evolution, 3u) << "the third hit evolves at once";
  EXPECT_EQ(d.starveil->definition->default_animation, StringName("stage_2"));
  EXPECT_EQ(sprite->get_animation(), StringName("stage_2"));

  // Gives the stones still in the air time to arrive, so that they can be shown to do damage
  // without raising the new stage's count.
  d.log.step(d.f, 60);
  const size_t stones = hit_log(d.target)->with_tag("starveil_stone").size();
  const size_t spears = hit_log(d.target)->with_tag("starveil_spear").size();
  EXPECT_GT(stones, 3u) << "stones thrown at stage 1 landed after the change";
  EXPECT_EQ(kit->get_stage_hits(), static_cast<int>(spears)) << "only spears count at stage 2";
}

TEST(StarveilEvolution, ASpearThroughTwoEnemiesCountsTwo) {
  Duel d;
  ASSERT_TRUE(d.reach_stage(2));
  StarveilEvolutionAbility* kit = d.log.kit;
  // Waits for a pause with over half a second left, so the second enemy is in place before the
  // next spear leaves.
  ASSERT_TRUE(d.log.run_until(d.f, [&] { return !kit->is_attacking() && kit->get_cooldown() > 0.5; }, 200));
  const int before = kit->get_stage_hits();
  // A second enemy right behind the first: the spear stops at the first's centre, its tip reaching the second.
  ActorBody* behind = d.f.spawn(heavy_dummy("behind"), {770, 360}, 1);
  const size_t shots = d.log.shots.size();
  ASSERT_TRUE(d.log.run_until(d.f, [&] { return d.log.shots.size() > shots; }, 200));
  // Half a second is enough for this spear to arrive but shorter than the 1.35 s cycle, so a
  // following spear cannot add hits.
  d.log.step(d.f, 30);
  EXPECT_EQ(hit_log(behind)->with_tag("starveil_spear").size(), 1u);
  EXPECT_EQ(kit->get_stage_hits(), before + 2);
}

TEST(StarveilEvolution, AnEvolutionDuringTheWindupGivesTheNewStagesCooldown) {
  Duel d;
  // Close enough that the third stone lands during its 1 s windup.
  d.target->move_now({480, 360});
  ASSERT_TRUE(d.reach_stage(2));
  ASSERT_TRUE(d.log.run_until(d.f, [&] { return d.log.of_stage(2).size() == 1; }, 400));
  std::vector<ShotLog::Shot> stones = d.log.of_stage(1);
  ASSERT_EQ(stones.size(), 3u);
  const double gap = (d.log.of_stage(2)[0].frame - stones.back().frame) * STEP;
  // The cooldown is chosen when the windup ends, by the stage held then. Keeping stage 1's would
  // give its full 3.0 s cycle instead of 2.0 s.
  EXPECT_NEAR(gap, 1.0 + 1.0, STEP + 1e-9) << "the stone's windup, then the spear's cooldown";
}

TEST(StarveilEvolution, TheRifleReloadsAfterItsClip) {
  struct Case {
    const char* name;
    ValueMap params;
    int clip;
  } cases[] = {{"defaults", {}, 30}, {"a clip of 0 holds one bullet", ValueMap{{"stage_4_magazine_size", 0}}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Duel d(c.params);
    StarveilEvolutionAbility* kit = d.log.kit;
    ASSERT_TRUE(d.reach_stage(4));
    // Read on reaching stage 4, before the first bullet, so it shows the full clip.
    EXPECT_EQ(kit->get_magazine(), c.clip);
    ASSERT_TRUE(d.log.run_until(d.f, [&] { return static_cast<int>(d.log.of_stage(4).size()) == c.clip; }, 600));
    EXPECT_TRUE(kit->is_reloading()) << "the last bullet of the clip starts the reload";
    engine::Control* display = kit->get_reload_display();
    ASSERT_NE(display, nullptr);
    auto* label = dynamic_cast<engine::Label*>(display->get_child_by_name("ReloadLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get_text(), "换弹中...");
    ASSERT_NE(kit->get_reload_bar(), nullptr);
    // The bar is read in the frame the reload starts. 60 frames of a 2.0 s reload then make 50
    // percent, with one step worth 0.83.
    EXPECT_NEAR(kit->get_reload_bar()->get_value(), 0.0, 1e-9);
    d.log.step(d.f, 60);
    EXPECT_NEAR(kit->get_reload_bar()->get_value(), 50.0, 1.0) << "half way";
    ASSERT_TRUE(d.log.run_until(d.f, [&] { return static_cast<int>(d.log.of_stage(4).size()) > c.clip; }, 200));
    std::vector<ShotLog::Shot> shots = d.log.of_stage(4);
    // Index clip - 1 is the last bullet of the first clip and index clip the first of the next, so
    // the reload takes the place of the usual 0.13 s gap.
    EXPECT_NEAR((shots[c.clip].frame - shots[c.clip - 1].frame) * STEP, 2.0, STEP + 1e-9);
    EXPECT_EQ(kit->get_magazine(), c.clip - 1);
    // A clip of one bullet is empty again at once.
    EXPECT_EQ(kit->is_reloading(), c.clip == 1);
    EXPECT_EQ(kit->get_reload_display() != nullptr, c.clip == 1);
  }
}

TEST(StarveilEvolution, ATargetLeavingTheBattleDuringTheWindupKeepsTheRhythm) {
  Duel d;
  ASSERT_TRUE(d.log.run_until(d.f, [&] { return d.log.shots.size() == 1; }, 60));
  // The first shot has just left, so the target goes during the windup. The replacement is spawned
  // before the next frame, and d.target must not be used from here on.
  d.target->queue_free();
  d.f.spawn(heavy_dummy("next"), {300, 600}, 1);
  ASSERT_TRUE(d.log.run_until(d.f, [&] { return d.log.shots.size() == 2; }, 400));
  EXPECT_NEAR((d.log.shots[1].frame - d.log.shots[0].frame) * STEP, 3.0, STEP + 1e-9);
}

TEST(StarveilEvolution, WithOnlyTeamMatesLeftItDoesNotAttack) {
  BattleFixture f;
  ActorBody* starveil = f.spawn(starveil_definition(), {300, 360}, 0);
  f.spawn(heavy_dummy("mate"), {500, 360}, 0);
  f.start_battle();
  // Four seconds, past both the first attack at 0.25 s and a full 3 s cycle.
  f.driver.frame(240);
  EXPECT_TRUE(kit_of(starveil)->get_active_projectiles().empty());
  EXPECT_EQ(f.projectile_root->get_child_count(), 0);
  EXPECT_FALSE(starveil->controller<ActionController>()->is_busy());
}

TEST(StarveilEvolution, AtItsDeathAllItsProjectilesVanish) {
  // Quick stones at a far target: several in flight at once.
  Duel d({{"throw_windup", 0.1}, {"throw_cooldown", 0.1}});
  d.target->move_now({1000, 360});
  StarveilEvolutionAbility* kit = d.log.kit;
  ASSERT_TRUE(d.log.run_until(d.f, [&] { return kit->get_active_projectiles().size() >= 3; }, 120));
  std::vector<engine::Weak<engine::Node>> shots;
  for (engine::Node* n : kit->get_active_projectiles()) shots.emplace_back(n);
  BattleFixture::health(d.starveil)->apply_damage(1e9, nullptr);
  // Checked before any frame runs: the death itself must have removed or queued each shot, not
  // some later update.
  for (const auto& s : shots) EXPECT_TRUE(!s.get() || s.get()->is_queued_for_deletion()) << "at once";
  d.f.driver.frame();
  for (const auto& s : shots) EXPECT_FALSE(s.get());
  EXPECT_TRUE(kit->get_active_projectiles().empty());
  EXPECT_EQ(kit->get_stage(), 1) << "the stage stays as it was";
}

TEST(StarveilEvolution, MuzzlePoints) {
  BattleFixture f;
  ActorBody* starveil = f.spawn(starveil_definition(), {300, 360}, 0);
  StarveilEvolutionAbility* kit = kit_of(starveil);
  // Taken from the definition, so the expected points follow the data file if the body size
  // changes.
  const float r = static_cast<float>(starveil->definition->body_radius);
  struct Case {
    const char* name;
    Vec2 aim;
    Vec2 muzzle;
  } cases[] = {
      {"to the right", {600, 360}, {300 + r + 44, 342}},
      {"straight up", {300, 100}, {300, 360 - r - 44 - 18}},
      {"an aim on the centre throws to the right", {300, 360}, {300 + r + 44, 342}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The muzzle is r + 44 px from the centre towards the aim, then raised by 18 px: 360 - 18 =
    // 342 when aiming right. An aim on the centre has no direction and falls back to the right.
    Vec2 m = kit->muzzle_point(c.aim);
    EXPECT_NEAR(m.x, c.muzzle.x, 1e-3);
    EXPECT_NEAR(m.y, c.muzzle.y, 1e-3);
  }
}

TEST(StarveilEvolution, TheSurvivorOfAWheelRoundKeepsItsStageAndHits) {
  // Two opponents on the other side, so that a second round follows the first kill.
  WheelFixture w({"data/actors/starveil"}, {"data/actors/sparring_partner", "data/actors/sparring_partner"});
  ASSERT_NE(w.stage, nullptr);
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  ActorBody* starveil = w.active(0);
  StarveilEvolutionAbility* kit = kit_of(starveil);
  // Waits up to a minute for a moment with a raised stage and a shot in flight; otherwise keeping
  // the one and clearing the other would prove nothing.
  ASSERT_TRUE(w.driver.run_until([&] { return kit->get_stage() >= 2 && !kit->get_active_projectiles().empty(); },
                                 60 * 60));
  const int stage = kit->get_stage();
  const int hits = kit->get_stage_hits();
  std::vector<engine::Weak<engine::Node>> shots;
  for (engine::Node* n : kit->get_active_projectiles()) shots.emplace_back(n);

  WheelFixture::kill(w.active(1));
  // No frame has run since the kill, so the phase changes within it. The shots get one frame to be
  // freed before they are checked.
  ASSERT_EQ(w.stage->get_phase(), WheelBattleStage::Phase::INTERMISSION);
  w.driver.frame();
  for (const auto& s : shots) EXPECT_FALSE(s.get()) << "the stage clears its shots";
  EXPECT_TRUE(kit->get_active_projectiles().empty());
  EXPECT_EQ(w.projectile_count(), 0);

  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  EXPECT_EQ(w.active(0), starveil);
  EXPECT_EQ(kit->get_stage(), stage) << "no step back between rounds";
  EXPECT_EQ(kit->get_stage_hits(), hits);
  EXPECT_EQ(starveil->definition->default_animation, StringName("stage_" + std::to_string(stage)));
  // Shows that the survivor not only kept its state but attacks again in the new round.
  ASSERT_TRUE(w.driver.run_until([&] { return !kit->get_active_projectiles().empty(); }, 300));
}
