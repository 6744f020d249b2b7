// The default fighter's kit in a small headless battle: one brolo and a dummy
// enemy that stands still, driven frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/battle_fixture.hpp"
#include "game/kits/brolo/brolo_drink_ability.hpp"
#include "game/kits/brolo/brolo_elbow_ability.hpp"
#include "game/kits/brolo/elbow_power_effects.hpp"
#include "game/kits/brolo/projectile_throw_ability.hpp"
#include "engine/render/label2d.hpp"
#include "game/kits/brolo/bouncing_ball_projectile.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {

const std::string THROW = "scripts/abilities/projectile_throw_ability";
const std::string ELBOW = "scripts/abilities/brolo_elbow_ability";
const std::string DRINK = "scripts/abilities/brolo_drink_ability";
const std::vector<std::string> KIT = {THROW, ELBOW, DRINK};
constexpr double FRAME = 1.0 / 60.0;

ProjectileThrowAbility* thrower(ActorBody* b) {
  return b->get_ability_controller()->get_ability_as<ProjectileThrowAbility>("ProjectileThrowAbility");
}
BroloElbowAbility* elbow(ActorBody* b) {
  return b->get_ability_controller()->get_ability_as<BroloElbowAbility>("BroloElbowAbility");
}
BroloDrinkAbility* drink(ActorBody* b) {
  return b->get_ability_controller()->get_ability_as<BroloDrinkAbility>("BroloDrinkAbility");
}
double hp(ActorBody* b) { return BattleFixture::health(b)->current_hp; }

// Texts of the popups now floating with a fighter (the elbow gauge's own label left out).
std::vector<std::string> popups(ActorBody* b) {
  std::vector<std::string> out;
  for (engine::Node* n : b->vfx_root->get_children())
    if (auto* label = dynamic_cast<engine::Label2D*>(n))
      if (!label->is_queued_for_deletion()) out.push_back(label->get_text());
  return out;
}
int count_of(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

ActorBody* spawn_brolo(BattleFixture& f, Vec2 at, std::vector<std::string> abilities = KIT, int team = 0) {
  ActorBody* b = f.spawn(make_definition("brolo", std::move(abilities), 100.0, 300.0), at, team);
  f.tree.flush_deferred();
  return b;
}
// Stands still: no abilities of its own.
ActorBody* spawn_dummy(BattleFixture& f, Vec2 at, double move_speed = 200.0, int team = 1) {
  ActorBody* d = f.spawn(make_definition("dummy", {}, 1000.0, move_speed), at, team);
  f.tree.flush_deferred();
  return d;
}

class BroloKit : public ::testing::Test {
 protected:
  BattleFixture f;

  ActorBody* spawn_brolo(Vec2 at, std::vector<std::string> abilities = KIT, int team = 0) {
    return ::spawn_brolo(f, at, std::move(abilities), team);
  }
  ActorBody* spawn_dummy(Vec2 at, double move_speed = 200.0, int team = 1) {
    return ::spawn_dummy(f, at, move_speed, team);
  }

  std::vector<BouncingBallProjectile*> balls() const {
    std::vector<BouncingBallProjectile*> out;
    for (engine::Node* n : f.projectile_root->get_children())
      if (auto* ball = dynamic_cast<BouncingBallProjectile*>(n))
        if (!ball->is_queued_for_deletion()) out.push_back(ball);
    return out;
  }

  double now() const { return f.tree.get_game_time(); }
  void run(double seconds) { f.driver.run_real_seconds(seconds); }

  // The brolo's ball, put beside it and reported touching it, as a contact start reports it.
  void touch_own_ball(ActorBody* brolo, BouncingBallProjectile* ball, Vec2 offset = {60, 0}) {
    ball->teleport(brolo->get_global_position() + offset);
    ball->body_entered.emit(brolo);
  }
};

// ---------------------------------------------------------------- data file

TEST_F(BroloKit, DataFileInstallsTheKitAndNamesOnlyRealFields) {
  ActorDefinitionPtr def = load_actor_definition_file("data/actors/brolo");
  ASSERT_TRUE(def);
  EXPECT_EQ(def->max_hp, 620.0);
  EXPECT_EQ(def->body_radius, 56.0);
  auto copy = std::make_shared<ActorDefinition>(*def);
  ActorBody* b = f.spawn(copy, {400, 300}, 0);
  AbilityController* abilities = b->get_ability_controller();
  for (const char* name : {"RandomBounceMovementAbility", "ProjectileThrowAbility", "BroloElbowAbility",
                           "BroloDrinkAbility"})
    EXPECT_TRUE(abilities->get_ability(name)) << name;
  // A misspelt parameter or parameter-entry key would silently do nothing.
  for (const auto& [ability_name, params] : def->ability_parameters) {
    auto* ability = dynamic_cast<engine::Tunable*>(abilities->get_ability(ability_name));
    ASSERT_TRUE(ability) << ability_name;
    for (const auto& [field, value] : params.as_map()) {
      EXPECT_TRUE(ability->has_field(field)) << ability_name << "." << field;
      EXPECT_EQ(ability->get_field(field).as_real(), value.as_real()) << ability_name << "." << field;
    }
    for (const auto& spec : def->get_ability_parameter_specs(ability_name))
      EXPECT_TRUE(ability->has_field(spec.as_map().get("key").as_string())) << ability_name;
  }
}

// ---------------------------------------------------------------- drink

TEST_F(BroloKit, DrinkHealsThreeTimesThenCoolsDownUntilFourteenPointFourSeconds) {
  ActorBody* b = spawn_brolo({400, 300}, {DRINK});
  spawn_dummy({800, 300});
  f.start_battle();
  HealthController* health = BattleFixture::health(b);
  std::vector<std::pair<double, double>> heals;  // moment, hit points after
  health->hp_changed.connect([&](double current, double) { heals.push_back({f.tree.current_game_time(), current}); });
  run(0.5);
  EXPECT_FALSE(drink(b)->is_drinking());

  health->set_current_hp(20.0);
  heals.clear();
  run(3.0);
  EXPECT_TRUE(drink(b)->is_drinking());
  ASSERT_EQ(heals.size(), 3u);
  // The drink starts in the next step and heals at once, then every 1.2 s, to the step.
  const double start = heals[0].first;
  EXPECT_NEAR(start - (now() - 3.0), FRAME, 1e-9);
  const double expect_t[] = {0.0, 1.2, 2.4};
  const double expect_hp[] = {70.0, 100.0, 100.0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(heals[i].first - start, expect_t[i], 1e-9) << i;
    EXPECT_EQ(heals[i].second, expect_hp[i]) << i;
  }
  EXPECT_GE(count_of(popups(b), "+50"), 1) << "every popup shows the full heal, also when capped";
  // Thumbs-up until 4.4 s, then a 10 s cooldown.
  run(1.5);
  EXPECT_FALSE(drink(b)->is_drinking());
  EXPECT_NEAR(drink(b)->get_cooldown_remaining(), 10.0 - (now() - start - 4.4), 1e-9);

  health->set_current_hp(20.0);
  heals.clear();
  bool drank_again = f.driver.run_until([&] { return drink(b)->is_drinking(); }, 20 * 60);
  ASSERT_TRUE(drank_again);
  ASSERT_EQ(heals.size(), 1u);  // the first heal of the second drink
  EXPECT_NEAR(heals[0].first - start, 14.4, 1e-9);
  EXPECT_EQ(hp(b), 70.0);
}

TEST(BroloDrink, StartsAtThirtyPercentAndNotAbove) {
  struct Case {
    double hp;
    bool drinks;
  } cases[] = {{30.0, true}, {30.1, false}, {5.0, true}, {100.0, false}};
  for (const auto& c : cases) {
    BattleFixture f;
    ActorBody* b = spawn_brolo(f, {400, 300}, {DRINK});
    f.start_battle();
    BattleFixture::health(b)->set_current_hp(c.hp);
    f.driver.frame(2);
    EXPECT_EQ(drink(b)->is_drinking(), c.drinks) << c.hp;
  }
}

TEST(BroloDrink, StopsWhenTheFighterDiesOrTheBattleIsResolved) {
  for (bool resolve : {false, true}) {
    BattleFixture g;
    ActorBody* b = spawn_brolo(g, {400, 300}, {DRINK});
    g.start_battle();
    HealthController* health = BattleFixture::health(b);
    int heals = 0;
    int thumbs_up = 0;
    health->hp_changed.connect([&](double, double) { ++heals; });
    b->controller<ActionController>()->action_started.connect([&](StringName action, double, int) {
      if (action == StringName("thumbs_up")) ++thumbs_up;
    });
    health->set_current_hp(20.0);
    g.driver.run_real_seconds(0.5);
    ASSERT_EQ(health->current_hp, 70.0);
    heals = 0;
    if (resolve) {
      g.battle->set_phase(BattlePhase::RESOLVED);
    } else {
      health->apply_damage(1000.0, nullptr);
      heals = 0;
      EXPECT_FALSE(drink(b)->is_drinking());
    }
    // The dead fighter fades and is removed meanwhile; its pending sequence must die with it.
    g.driver.run_real_seconds(5.0);
    EXPECT_EQ(heals, 0) << "resolve=" << resolve;
    EXPECT_EQ(thumbs_up, 0) << "resolve=" << resolve;
    if (resolve) {
      EXPECT_EQ(drink(b)->get_cooldown_remaining(), 0.0) << "no cooldown";
    }
  }
}

// ---------------------------------------------------------------- elbow

TEST(BroloElbow, SideOnTestAcceptsWithinTheToleranceOnly) {
  auto at = [](double degrees) {
    double r = degrees * engine::PI / 180.0;
    return Vec2(std::cos(r) * 100.0, std::sin(r) * 100.0);
  };
  struct Case {
    Vec2 offset;
    double tolerance;
    bool side_on;
  } cases[] = {
      {at(0), 0.8, true},      {at(180), 0.8, true},   {at(38), 0.8, true},    {at(-142), 0.8, true},
      {at(39), 0.8, false},    {Vec2(50, 50), 0.8, false}, {Vec2(50, 50), 1.0, false},
      {at(90), 0.8, false},    {at(-90), 0.8, false},  {at(44.3), 1.0, true},  {at(44.6), 1.0, false},
      {Vec2(0.0005f, 0), 0.8, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BroloElbowAbility::is_side_on(c.offset, c.tolerance), c.side_on)
        << c.offset.x << "," << c.offset.y << " t=" << c.tolerance;
}

TEST(BroloElbow, ContactSpendsEveryStackForDamageAndKnockback) {
  // Stacks spent -> damage 40 + 20 n, knockback 1.8 (1 + 0.25 n) x the struck fighter's speed.
  for (int stacks : {0, 1, 3, 20}) {
    BattleFixture g;
    ActorBody* b = spawn_brolo(g, {300, 300}, {ELBOW});
    ActorBody* enemy = spawn_dummy(g, {500, 300});
    g.start_battle();
    g.driver.frame();
    BroloElbowAbility* e = elbow(b);
    for (int i = 0; i < stacks; ++i) {
      ASSERT_TRUE(e->try_elbow_projectile(b->get_global_position() + Vec2(50, 0)));
      g.driver.run_real_seconds(0.2);  // past the shared cooldown
    }
    EXPECT_EQ(e->get_elbow_power_stacks(), stacks);
    if (stacks > 0) {
      EXPECT_GE(count_of(popups(b), "肘力 +1"), 1) << "the last gain texts still float";
    }
    e->on_body_collided(enemy, (b->get_global_position() + enemy->get_global_position()) * 0.5f);
    EXPECT_EQ(count_of(popups(b), "肘力爆发 x" + std::to_string(stacks)), stacks > 0 ? 1 : 0) << stacks;
    EXPECT_EQ(BattleFixture::health(enemy)->current_hp, 1000.0 - (40.0 + 20.0 * stacks)) << stacks;
    EXPECT_EQ(e->get_elbow_power_stacks(), 0);
    EXPECT_EQ(e->get_power_label()->get_text(), "肘力 0");
    g.driver.frame();
    Vec2 v = enemy->get_linear_velocity();
    EXPECT_NEAR(v.length(), 200.0 * 1.8 * (1.0 + 0.25 * stacks), 0.5) << stacks;
    EXPECT_GT(v.x, 0.0f) << "thrown away from the striker";
  }
}

TEST_F(BroloKit, ContactElbowNeedsASideOnLivingEnemyAndAFreeCooldown) {
  ActorBody* b = spawn_brolo({400, 300}, {ELBOW, DRINK});
  ActorBody* above = spawn_dummy({400, 200});
  ActorBody* side = spawn_dummy({480, 300});
  ActorBody* mate = spawn_dummy({320, 300}, 200.0, /*team=*/0);
  f.start_battle();
  f.driver.frame();
  BroloElbowAbility* e = elbow(b);
  e->on_body_collided(above, {});
  e->on_body_collided(mate, {});
  EXPECT_EQ(hp(above), 1000.0);
  EXPECT_EQ(hp(mate), 1000.0);
  EXPECT_EQ(e->get_cooldown_remaining(), 0.0) << "a refused contact starts no cooldown";

  // The cooldown is shared: a ball elbow refuses a contact elbow within 0.15 s and the other way round.
  ASSERT_TRUE(e->try_elbow_projectile(b->get_global_position() + Vec2(-50, 0)));
  e->on_body_collided(side, {});
  EXPECT_EQ(hp(side), 1000.0);
  run(0.2);
  e->on_body_collided(side, {});
  EXPECT_EQ(hp(side), 1000.0 - 60.0) << "one stack spent";
  EXPECT_FALSE(e->try_elbow_projectile(b->get_global_position() + Vec2(50, 0)));
  run(0.2);

  // While drinking: no contact elbow, and the drink's action refuses the ball elbow.
  BattleFixture::health(b)->set_current_hp(20.0);
  f.driver.frame();
  ASSERT_TRUE(drink(b)->is_drinking());
  e->on_body_collided(side, {});
  EXPECT_FALSE(e->try_elbow_projectile(b->get_global_position() + Vec2(50, 0)));
  EXPECT_EQ(hp(side), 940.0);
  EXPECT_EQ(e->get_elbow_power_stacks(), 0);
  EXPECT_EQ(e->get_cooldown_remaining(), 0.0);
}

TEST_F(BroloKit, DrinkingHoldsBackThrowAndContactElbowEvenWithoutItsAction) {
  // With no drink action to block them, only is_drinking() keeps the other two abilities back.
  ActorBody* b = spawn_brolo({400, 300});
  ActorBody* side = spawn_dummy({480, 300});
  drink(b)->drink_action = StringName();
  f.start_battle();
  BattleFixture::health(b)->set_current_hp(20.0);
  run(2.0);
  ASSERT_TRUE(drink(b)->is_drinking());
  elbow(b)->on_body_collided(side, {});
  EXPECT_EQ(hp(side), 1000.0);
  EXPECT_TRUE(balls().empty());
  EXPECT_EQ(thrower(b)->get_throw_state(), ProjectileThrowAbility::ThrowState::READY);
  // The ball elbow does not ask the drink.
  EXPECT_TRUE(elbow(b)->try_elbow_projectile(b->get_global_position() + Vec2(50, 0)));
}

TEST_F(BroloKit, TwoBrolosBumpingSideOnElbowEachOtherOnce) {
  ActorBody* a = spawn_brolo({400, 300}, {ELBOW});
  ActorBody* c = spawn_brolo({480, 300}, {ELBOW}, /*team=*/1);
  f.start_battle();
  a->set_linear_velocity({200, 0});
  c->set_linear_velocity({-200, 0});
  f.driver.run_until([&] { return hp(a) < 100.0 || hp(c) < 100.0; }, 60);
  run(0.1);
  EXPECT_EQ(hp(a), 60.0);
  EXPECT_EQ(hp(c), 60.0);
}

// The gauge hangs just under the fighter, and stays inside the walls when the
// fighter stands against one.
TEST_F(BroloKit, TheGaugeStaysInsideTheArenaBesideAWall) {
  const engine::Rect2 inside(265, 80, 750, 560);  // the fixture's box within its walls
  const Vec2 size = BroloElbowAbility::POWER_PANEL_SIZE;
  struct Case {
    Vec2 at;
    Vec2 expected_top_left;
  } cases[] = {
      {{640, 300}, {640 - 66, 300 + 32 + 2}},                     // in the open: centred under the body
      {{640, 640 - 32}, {640 - 66, 640 - 36}},                    // on the bottom wall: lifted inside
      {{265 + 32, 640 - 32}, {265, 640 - 36}},                    // in the bottom-left corner
      {{1015 - 32, 400}, {1015 - 132, 400 + 32 + 2}},             // on the right wall
  };
  for (const auto& c : cases) {
    ActorBody* b = spawn_brolo(c.at, {ELBOW});
    f.driver.frame();
    auto* panel = dynamic_cast<engine::Node2D*>(b->vfx_root->get_child_by_name("ElbowPowerPanel"));
    ASSERT_NE(panel, nullptr);
    Vec2 top_left = panel->get_global_position();
    EXPECT_NEAR(top_left.x, c.expected_top_left.x, 0.5) << c.at.x << "," << c.at.y;
    EXPECT_NEAR(top_left.y, c.expected_top_left.y, 0.5) << c.at.x << "," << c.at.y;
    const Vec2 bottom_right = top_left + size;
    EXPECT_TRUE(top_left.x >= inside.position.x - 0.5f && top_left.y >= inside.position.y - 0.5f &&
                bottom_right.x <= inside.end().x + 0.5f && bottom_right.y <= inside.end().y + 0.5f)
        << c.at.x << "," << c.at.y;
    b->detach_and_free();
  }
}

TEST(BroloElbowGauge, HeatSaturatesAtFiveStacks) {
  ElbowGaugeLook none = elbow_gauge_look(0, 1.3, 0.0);
  EXPECT_EQ(none.heat, 0.0);
  EXPECT_EQ(none.text_color, elbow_colors::PANEL_MUTED);
  EXPECT_EQ(none.font_size, 23);
  EXPECT_EQ(none.scale, 1.0);
  ElbowGaugeLook five = elbow_gauge_look(5, 1.3, 0.0);
  ElbowGaugeLook twenty = elbow_gauge_look(20, 1.3, 0.0);
  EXPECT_EQ(five.heat, 1.0);
  EXPECT_EQ(five.font_size, 28);
  EXPECT_EQ(twenty.text_color, five.text_color);
  EXPECT_EQ(twenty.scale, five.scale);
  EXPECT_EQ(twenty.outline_color, five.outline_color);
  // Half-way heat is the warm colour (before the pulse whitens it a little).
  ElbowGaugeLook warm = elbow_gauge_look(3, 0.0, 0.0);  // heat 0.6, pulse 0.5
  EXPECT_GT(warm.text_color.r, 0.99f);
  EXPECT_LT(warm.text_color.g, elbow_colors::WARM.g + 0.06f);
  // The flash whitens.
  EXPECT_GT(elbow_gauge_look(1, 0.0, 0.3).text_color.b, elbow_gauge_look(1, 0.0, 0.0).text_color.b);
}

// ---------------------------------------------------------------- throw and ball

TEST_F(BroloKit, ThrowsOneBallAtATimeAndTheNextWhenItExpires) {
  ActorBody* b = spawn_brolo({400, 500}, {THROW});
  spawn_dummy({900, 500});
  f.start_battle();
  double start = now();
  std::vector<double> releases;
  size_t most = 0;
  size_t before = 0;
  for (int i = 0; i < 60 * 12; ++i) {
    f.driver.frame();
    size_t n = balls().size();
    most = std::max(most, n);
    if (n > before) releases.push_back(now() - start);
    before = n;
  }
  EXPECT_EQ(most, 1u);
  ASSERT_EQ(releases.size(), 2u);
  // A 1 s windup from the first step (which ends a frame after the start), a 5 s
  // ball, then the next windup from the first step after it expired.
  EXPECT_NEAR(releases[0], 1.0 + FRAME, 1e-9);
  EXPECT_NEAR(releases[1], 7.0 + 2 * FRAME, 1e-9);
  EXPECT_EQ(thrower(b)->get_throw_state(), ProjectileThrowAbility::ThrowState::READY);
}

TEST_F(BroloKit, BallLaunchesUpAndForwardAndHurtsAnEnemyOncePerCooldown) {
  ActorBody* b = spawn_brolo({400, 500}, {THROW});
  ActorBody* enemy = spawn_dummy({900, 500});
  f.start_battle();
  ASSERT_TRUE(f.driver.run_until([&] { return !balls().empty(); }, 120));
  BouncingBallProjectile* ball = balls()[0];
  // Placed up and forward, clear of the body (32 + 24 px each way), flying 45 degrees up at 1200 px/s.
  EXPECT_NEAR(ball->get_global_position().x, 400 + 56, 1.0);
  EXPECT_NEAR(ball->get_global_position().y, 500 - 56, 1.0);
  EXPECT_NEAR(ball->get_linear_velocity().x, 848.5, 1.0);
  EXPECT_NEAR(ball->get_linear_velocity().y, -848.5, 1.0);
  EXPECT_EQ(ball->get_owner_actor(), b);

  int hits = 0;
  f.combat->damage_dealt.connect([&](ActorBody* src, ActorBody*, double amount) {
    EXPECT_EQ(src, b);
    EXPECT_EQ(amount, 30.0);
    ++hits;
  });
  ball->body_entered.emit(enemy);
  ball->body_entered.emit(enemy);
  EXPECT_EQ(hp(enemy), 970.0) << "the same enemy twice within 0.5 s takes damage once";
  run(0.55);
  ball->body_entered.emit(enemy);
  EXPECT_EQ(hp(enemy), 940.0);
  EXPECT_EQ(hits, 2);
  EXPECT_FALSE(ball->is_queued_for_deletion()) << "the ball is not used up";
}

TEST_F(BroloKit, ThrownBallReallyHitsTheEnemyInItsPath) {
  spawn_brolo({400, 500}, {THROW});
  // On the launch line: 45 degrees up from the spawn point.
  ActorBody* enemy = spawn_dummy({456 + 200, 444 - 200});
  f.start_battle();
  std::vector<StringName> tags;
  struct Spy : BaseAbility {
    std::vector<StringName>* out = nullptr;
    Spy() : BaseAbility("Spy") {}
    void on_damage_applied(double, ActorBody*, const Tags& t) override { out->insert(out->end(), t.begin(), t.end()); }
  };
  auto* spy = enemy->ability_root->make_child<Spy>();
  spy->out = &tags;
  spy->setup(enemy->context);
  run(1.5);
  EXPECT_EQ(hp(enemy), 970.0);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0], StringName("basketball"));
}

TEST_F(BroloKit, EachElbowedTouchSpeedsTheBallUpAndGainsAStack) {
  ActorBody* b = spawn_brolo({400, 300}, {THROW, ELBOW});
  spawn_dummy({900, 300});
  f.start_battle();
  ASSERT_TRUE(f.driver.run_until([&] { return !balls().empty(); }, 120));
  BouncingBallProjectile* ball = balls()[0];
  for (int i = 1; i <= 3; ++i) {
    touch_own_ball(b, ball, {i % 2 ? 60.0f : -60.0f, 5.0f});
    EXPECT_EQ(ball->launch_speed, 1200.0 + 180.0 * i);
    EXPECT_EQ(elbow(b)->get_elbow_power_stacks(), i);
    EXPECT_GT(ball->owner_touch_cooldown_remaining(), 0.0);
    run(0.35);  // past the owner-touch cooldown
  }
  f.driver.frame();
  EXPECT_NEAR(ball->get_linear_velocity().length(), 1740.0, 0.5);

  // From above the touch is no elbow: no stack, no speed, no cooldown; it is reported again next step.
  double speed = ball->launch_speed;
  touch_own_ball(b, ball, {0, -60});
  EXPECT_EQ(ball->launch_speed, speed);
  EXPECT_EQ(elbow(b)->get_elbow_power_stacks(), 3);
  EXPECT_EQ(ball->owner_touch_cooldown_remaining(), 0.0);
}

TEST(BroloThrow, ElbowedTouchesCutAPositiveThrowCooldown) {
  struct Case {
    double throw_cooldown;
    int touches;
    double wait_before;  // seconds after the release before the first touch
    double expect_cut;   // seconds cut in total
  } cases[] = {
      {8.0, 5, 0.1, 5.0},   // 1 s each
      {8.0, 6, 0.1, 5.0},   // the sixth cuts nothing
      {0.5, 1, 0.2, 0.3},   // never more than is left
      {0.0, 2, 0.1, 0.0},   // nothing to cut
  };
  for (const auto& c : cases) {
    BattleFixture g;
    ActorBody* b = spawn_brolo(g, {400, 300}, {THROW, ELBOW});
    spawn_dummy(g, {900, 300});
    thrower(b)->throw_cooldown = c.throw_cooldown;
    g.start_battle();
    auto live_balls = [&] { return thrower(b)->get_active_projectiles(); };
    ASSERT_TRUE(g.driver.run_until([&] { return !live_balls().empty(); }, 120));
    auto* ball = dynamic_cast<BouncingBallProjectile*>(live_balls()[0]);
    g.driver.run_real_seconds(c.wait_before);
    double before = thrower(b)->get_cooldown_remaining();
    for (int i = 0; i < c.touches; ++i) {
      ball->teleport(b->get_global_position() + Vec2(60, 0));
      ball->body_entered.emit(b);
      // A cut shows its seconds rounded up: 0.3 s reads 1 s.
      if (i == 0) {
        EXPECT_EQ(count_of(popups(b), "投篮CD -1s"), c.expect_cut > 0 ? 1 : 0) << c.throw_cooldown;
      }
      g.driver.run_real_seconds(0.35);
      before -= 0.35;
    }
    EXPECT_NEAR(thrower(b)->get_cooldown_remaining(), std::max(before - c.expect_cut, 0.0), 1e-9)
        << c.throw_cooldown << " x" << c.touches;
    EXPECT_NEAR(thrower(b)->get_cooldown_reduction_used(), c.expect_cut, 1e-9);
  }
}

TEST_F(BroloKit, WindupThatLosesItsActionOrItsTargetStillBehaves) {
  // An elbow during the windup replaces the shoot action: no ball at the release.
  ActorBody* b = spawn_brolo({400, 300}, {THROW, ELBOW});
  ActorBody* enemy = spawn_dummy({700, 300});
  f.start_battle();
  run(0.7);
  ASSERT_EQ(thrower(b)->get_throw_state(), ProjectileThrowAbility::ThrowState::THROWING);
  ASSERT_TRUE(elbow(b)->try_elbow_projectile(b->get_global_position() + Vec2(50, 0)));
  run(0.35);
  EXPECT_TRUE(balls().empty());
  EXPECT_EQ(thrower(b)->get_throw_state(), ProjectileThrowAbility::ThrowState::READY);

  // The target is gone at the release: the aim point falls back to 1 px right of the thrower, so the
  // ball is placed on its right and, launched toward that point, flies up and back over it.
  ActorBody* left = spawn_dummy({100 + 265, 300});
  enemy->queue_free();
  f.tree.flush_deferred();
  ASSERT_TRUE(f.driver.run_until([&] { return thrower(b)->get_throw_state() ==
                                              ProjectileThrowAbility::ThrowState::THROWING; }, 60));
  left->queue_free();
  ASSERT_TRUE(f.driver.run_until([&] { return !balls().empty(); }, 90));
  EXPECT_GT(balls()[0]->get_global_position().x, b->get_global_position().x);
  EXPECT_LT(balls()[0]->get_linear_velocity().x, 0.0f);
  EXPECT_LT(balls()[0]->get_linear_velocity().y, 0.0f);
}

TEST_F(BroloKit, NoThrowWhileDrinkingAndBallsVanishWhenTheThrowerDies) {
  ActorBody* b = spawn_brolo({400, 300}, {THROW, DRINK});
  spawn_dummy({800, 300});
  f.start_battle();
  BattleFixture::health(b)->set_current_hp(20.0);
  run(3.0);
  EXPECT_TRUE(drink(b)->is_drinking());
  EXPECT_TRUE(balls().empty());
  EXPECT_EQ(thrower(b)->get_throw_state(), ProjectileThrowAbility::ThrowState::READY);

  ASSERT_TRUE(f.driver.run_until([&] { return !balls().empty(); }, 5 * 60));
  BattleFixture::health(b)->apply_damage(1000.0, nullptr);
  EXPECT_TRUE(balls().empty()) << "removed at once";
  EXPECT_TRUE(thrower(b)->get_active_projectiles().empty());
}

}  // namespace
