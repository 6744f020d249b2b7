#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/registry.hpp"
#include "engine/render/label2d.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/kits/voxelon_zintu/voxelon_zintu_ability.hpp"
#include "game/kits/voxelon_zintu/voxelon_zintu_video_pickup.hpp"
#include "game/kits/voxelon_zintu/voxelon_zintu_video_projectile.hpp"
#include "game/battle/battle_controller.hpp"
#include "support/kit_test_support.hpp"
#include "support/wheel_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {

constexpr double STEP = 1.0 / 60.0;

// The reposter as its data file has it, standing still, with only its own ability and the hit log.
ActorDefinitionPtr reposter_definition(double hp = 100.0) {
  auto d = fighter_definition(VoxelonZintuAbility::ACTOR_ID, {"scripts/abilities/voxelon_zintu_ability", HIT_LOG});
  d->max_hp = hp;
  return d;
}

VoxelonZintuAbility* ability_of(ActorBody* a) {
  return a->get_ability_controller()->get_ability_as<VoxelonZintuAbility>(VoxelonZintuAbility::NODE_NAME);
}

int count_pickups(engine::Node* scene) {
  engine::Node* layer = scene->get_child_by_name(VoxelonZintuAbility::GROUND_ROOT);
  int n = 0;
  if (layer)
    for (int i = 0; i < layer->get_child_count(); ++i)
      if (dynamic_cast<VoxelonZintuVideoPickup*>(layer->get_child(i))) ++n;
  return n;
}

int count_projectiles(engine::Node* root) {
  int n = 0;
  for (int i = 0; i < root->get_child_count(); ++i)
    if (auto* p = dynamic_cast<VoxelonZintuVideoProjectile*>(root->get_child(i)); p && !p->is_queued_for_deletion())
      ++n;
  return n;
}

// A follower made straight from a mother (no split needed).
ActorBody* follower(BattleFixture& f, Vec2 at, int team, double hp = 100.0) {
  ActorBody* a = f.spawn(reposter_definition(hp), at, team);
  ability_of(a)->set_as_follower();
  return a;
}

}  // namespace

TEST(VoxelonZintuVideos, LoneMotherDropsOneVideoEveryThreeSecondsAndNeverTakesOne) {
  BattleFixture f;
  ActorBody* mother = f.spawn(reposter_definition(), {400, 360}, 0);
  f.start_battle();
  f.driver.run_real_seconds(2.9);
  EXPECT_EQ(count_pickups(f.scene), 0);
  f.driver.run_real_seconds(0.2);
  EXPECT_EQ(count_pickups(f.scene), 1);
  f.driver.run_real_seconds(6.0);
  EXPECT_EQ(count_pickups(f.scene), 3) << "they pile up: a mother never takes one";
  EXPECT_TRUE(ability_of(mother)->get_video_ids().empty());
}

// Two followers holding {A} and {B}, of one team or of two: the first touch (heard once by each side)
// gives both {A, B}; a second touch with nothing new changes nothing.
TEST(VoxelonZintuVideos, FollowersTouchingShareTheirVideosWhateverTheirTeams) {
  for (int other_team : {0, 1}) {
    SCOPED_TRACE(other_team);
    BattleFixture f;
    ActorBody* a = follower(f, {300, 300}, 0);
    ActorBody* b = follower(f, {600, 300}, other_team);
    f.start_battle();
    ability_of(a)->receive_video_ids({{"A", 1}});
    ability_of(b)->receive_video_ids({{"B", 4}});
    ability_of(a)->on_body_collided(b, {});
    EXPECT_EQ(ability_of(a)->get_video_ids().size(), 1u) << "one notice is not a touch yet";
    ability_of(b)->on_body_collided(a, {});
    ability_of(a)->on_body_collided(b, {});
    const std::map<std::string, int> both = {{"A", 1}, {"B", 4}};
    EXPECT_EQ(ability_of(a)->get_video_ids(), both);
    EXPECT_EQ(ability_of(b)->get_video_ids(), both);
    EXPECT_FALSE(ability_of(a)->receive_video_ids(both)) << "nothing new: nothing shown";
  }
}

TEST(VoxelonZintuVideos, AFollowerTakesAPickupAndAMotherRefusesIt) {
  BattleFixture f;
  ActorBody* mother = f.spawn(reposter_definition(), {300, 300}, 0);
  ActorBody* a = follower(f, {600, 300}, 1);
  f.start_battle();
  EXPECT_FALSE(ability_of(mother)->try_pickup_video("x", 2, nullptr));
  EXPECT_TRUE(ability_of(a)->try_pickup_video("x", 2, nullptr));
  EXPECT_FALSE(ability_of(a)->try_pickup_video("x", 2, nullptr)) << "already held";
  EXPECT_FALSE(ability_of(a)->try_pickup_video("", 2, nullptr));
  f.driver.frame();
  ASSERT_NE(ability_of(a)->get_follower_label(), nullptr);
  EXPECT_EQ(ability_of(a)->get_follower_label()->get_text(), "视频 x1");
}

// A follower with three videos throws them 0.08 s apart at an enemy 700 px away, and all three
// again 2 s after the first; an enemy at 761 px is out of range; a target dying stops the rest.
TEST(VoxelonZintuVideos, ThrowsEveryHeldVideoAtTheNearestEnemyInRange) {
  struct Case {
    double distance;
    bool dies_after_first;
    std::vector<double> launches;  // seconds after the first launch
  };
  for (const Case& c : {Case{700, false, {0.0, 0.08, 0.16, 2.0, 2.08, 2.16}}, Case{761, false, {}},
                        Case{700, true, {0.0}}}) {
    SCOPED_TRACE(c.distance);
    BattleFixture f({0, 0}, {1400, 600});
    ActorBody* a = follower(f, {100, 300}, 0);
    ActorBody* enemy = f.spawn(dummy_definition("target", 10000), {static_cast<float>(100 + c.distance), 300}, 1);
    ability_of(a)->receive_video_ids({{"v1", 0}, {"v2", 1}, {"v3", 2}});
    f.start_battle();
    std::vector<double> seen;
    int known = 0;
    double t = 0.0;
    bool killed = false;
    for (int i = 0; i < 200; ++i) {  // 3.3 s: the first throw comes within 0.75 s
      f.driver.frame();
      t += STEP;
      int now = count_projectiles(f.projectile_root);
      for (int k = known; k < now; ++k) seen.push_back(t);
      known = now;
      if (c.dies_after_first && !seen.empty() && !killed) {
        BattleFixture::health(enemy)->set_current_hp(0.0);  // the body goes soon after
        killed = true;
      }
    }
    ASSERT_EQ(seen.size(), c.launches.size());
    // Waits end on a 60 Hz frame.
    for (std::size_t k = 0; k < seen.size(); ++k) EXPECT_NEAR(seen[k] - seen[0], c.launches[k], 2 * STEP) << k;
  }
}

// A thrown video turns the way it flies: clockwise (positive) to the right, anticlockwise to the left.
TEST(VoxelonZintuVideos, AThrownVideoSpinsInTheSenseOfItsFlight) {
  for (float side : {1.0f, -1.0f}) {
    SCOPED_TRACE(side);
    BattleFixture f({0, 0}, {1400, 600});
    ActorBody* a = follower(f, {700, 300}, 0);
    f.spawn(dummy_definition("target", 10000), {700 + 500 * side, 300}, 1);
    ability_of(a)->receive_video_ids({{"v1", 0}});
    f.start_battle();
    VoxelonZintuVideoProjectile* video = nullptr;
    ASSERT_TRUE(f.driver.run_until(
        [&] {
          for (engine::Node* n : f.projectile_root->get_children())
            if ((video = dynamic_cast<VoxelonZintuVideoProjectile*>(n))) return true;
          return false;
        },
        120));
    EXPECT_EQ(video->get_velocity().x > 0.0f, side > 0.0f);
    const double before = video->get_rotation();
    f.driver.frame(5);
    EXPECT_NEAR(video->get_rotation() - before, side * video->spin_speed * 5 * STEP, 1e-3);
  }
}

// Straight up or down there is no horizontal sense: it turns clockwise.
TEST(VoxelonZintuVideos, AVideoThrownStraightDownSpinsClockwise) {
  BattleFixture f;
  auto made = engine::scene_registry().create(VoxelonZintuAbility::PROJECTILE_SCENE);
  ASSERT_NE(made, nullptr);
  auto* video = static_cast<VoxelonZintuVideoProjectile*>(f.projectile_root->add_child(std::move(made)));
  video->setup({500, 200}, {500, 400}, nullptr, nullptr, "v1", 0, nullptr);
  f.driver.frame(5);
  EXPECT_NEAR(video->get_rotation(), video->spin_speed * 5 * STEP, 1e-3);
}

// A 30-point hit on a 100-point mother leaves her at 70 and makes a registered follower of her team
// with 49 hit points, 68-104 px away, drawn at the follower scale.
TEST(VoxelonZintuSplit, AHitSplitsOffAFollowerWithItsShareOfHitPoints) {
  BattleFixture f;
  ActorBody* mother = f.spawn(reposter_definition(100), {400, 300}, 0, 3);
  ActorBody* enemy = f.spawn(dummy_definition("enemy", 1000), {800, 500}, 1);
  f.start_battle();
  f.combat->submit_damage(DamageRequest::create(enemy, mother, 30.0, {400, 300}));
  EXPECT_DOUBLE_EQ(BattleFixture::health(mother)->current_hp, 70.0);
  ActorBody* clone = ability_of(mother)->get_last_follower();
  ASSERT_NE(clone, nullptr);
  EXPECT_DOUBLE_EQ(BattleFixture::health(clone)->current_hp, 49.0);
  EXPECT_FALSE(ability_of(clone)->is_mother());
  EXPECT_EQ(clone->team_id, 0);
  EXPECT_EQ(clone->player_index, 3);
  EXPECT_TRUE(f.registry->is_registered(clone));
  EXPECT_TRUE(f.router->is_registered(clone));
  float d = clone->get_global_position().distance_to(mother->get_global_position());
  EXPECT_GE(d, 68.0f);
  EXPECT_LE(d, 104.0f);
  // Made from the record the mother runs on, not from it again through the settings: same look and body.
  EXPECT_DOUBLE_EQ(clone->definition->visual_scale, mother->definition->visual_scale);
  EXPECT_DOUBLE_EQ(clone->definition->max_hp, mother->definition->max_hp);
  EXPECT_FLOAT_EQ(clone->presentation_root->get_scale().x, 0.82f);
  // Within the split cooldown neither splits again; a video of an enemy reposter never splits.
  f.combat->submit_damage(DamageRequest::create(enemy, mother, 5.0, {400, 300}));
  EXPECT_EQ(ability_of(mother)->get_last_follower(), clone);
}

TEST(VoxelonZintuSplit, HitPointShareAndTheHitsThatNeverSplit) {
  struct Case {
    double hp_before, hit;
    const char* tag;
    double share;  // < 0: no split
  };
  for (const Case& c : {Case{4, 2, "", 1.0}, Case{3, 2, "", -1}, Case{3.5, 2, "", 1.05}, Case{10, 10, "", -1},
                        Case{100, 30, VoxelonZintuAbility::DAMAGE_TAG, -1}}) {
    SCOPED_TRACE(c.hp_before);
    BattleFixture f;
    ActorBody* mother = f.spawn(reposter_definition(c.hp_before), {400, 300}, 0);
    ActorBody* enemy = f.spawn(dummy_definition("enemy", 1000), {800, 500}, 1);
    f.start_battle();
    Tags tags;
    if (*c.tag) tags.push_back(c.tag);
    f.combat->submit_damage(DamageRequest::create(enemy, mother, c.hit, {400, 300}, tags));
    ActorBody* clone = ability_of(mother)->get_last_follower();
    if (c.share < 0) {
      EXPECT_EQ(clone, nullptr);
      continue;
    }
    ASSERT_NE(clone, nullptr);
    EXPECT_NEAR(BattleFixture::health(clone)->current_hp, c.share, 1e-9);
  }
}

// Followers of one mother stop splitting at the cap, however often they are hit.
TEST(VoxelonZintuSplit, LivingFollowersOfOneMotherAreCapped) {
  BattleFixture f({0, 0}, {1400, 900});
  ActorBody* mother = f.spawn(reposter_definition(100000), {700, 450}, 0, 0);
  ActorBody* enemy = f.spawn(dummy_definition("enemy", 1000), {100, 100}, 1);
  f.start_battle();
  for (int i = 0; i < 10; ++i) {
    ability_of(mother)->arm_split_cooldown(0.0);
    f.combat->submit_damage(DamageRequest::create(enemy, mother, 1.0, {700, 450}));
  }
  EXPECT_EQ(ability_of(mother)->count_living_followers(), VoxelonZintuAbility::MAX_LIVING_FOLLOWERS);
}

namespace {
struct KillCounter : engine::Node, KillEffectPlayer {
  KillCounter() : engine::Node("KillCounter") {}
  void play_kill_effect(bool) override { ++plays; }
  int plays = 0;
};
}  // namespace

// The battle marks only the fall of a team's last reposter body: a follower made by a real split
// dies quietly while its mother lives, and the mother's death then plays the kill effect.
TEST(VoxelonZintuSplit, OnlyTheLastBodyOfATeamGetsTheKillEffect) {
  BattleFixture f;
  auto* kills = f.system_root->make_child<KillCounter>();
  BattleRules rules;
  rules.team_battle_enabled = true;
  f.battle->setup(f.registry, nullptr, kills, rules);
  ActorBody* mother = f.spawn(reposter_definition(100), {400, 300}, 0);
  ActorBody* enemy = f.spawn(dummy_definition("enemy", 1000), {800, 500}, 1);
  ActorBody* other = f.spawn(dummy_definition("enemy", 1000), {200, 500}, 2);
  f.battle->start_battle();
  f.start_battle();
  f.combat->submit_damage(DamageRequest::create(enemy, mother, 30.0, {400, 300}));
  ActorBody* clone = ability_of(mother)->get_last_follower();
  ASSERT_NE(clone, nullptr);
  BattleFixture::health(clone)->apply_damage(1000.0, other);
  EXPECT_EQ(kills->plays, 0) << "the mother lives on";
  BattleFixture::health(mother)->apply_damage(1000.0, other);
  EXPECT_EQ(kills->plays, 1);
}

// Between two wheel rounds the stage asks the kit which bodies are followers and removes them with
// the videos on the floor; the surviving mother fights the next round and makes the layer again.
TEST(VoxelonZintuWheel, FollowersAndTheFloorVideosGoBetweenRounds) {
  WheelFixture w({"data/actors/voxelon_zintu"}, {"data/actors/brolo", "data/actors/brolo"});
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  ActorBody* mother = w.active(0);
  ASSERT_NE(mother, nullptr);
  ASSERT_TRUE(w.driver.run_until([&] { return w.stage->get_child_by_name(VoxelonZintuAbility::GROUND_ROOT); }, 400));
  engine::Node* ground = w.stage->get_child_by_name(VoxelonZintuAbility::GROUND_ROOT);
  auto* health = mother->controller<HealthController>();
  health->set_current_hp(health->max_hp);
  ActorBody* enemy = w.active(1);
  health->apply_damage(10.0, enemy);
  ActorBody* clone = ability_of(mother)->get_last_follower();
  ASSERT_NE(clone, nullptr);
  WheelFixture::kill(enemy);
  ASSERT_EQ(w.stage->get_phase(), WheelBattleStage::Phase::INTERMISSION);
  EXPECT_TRUE(clone->is_queued_for_deletion());
  EXPECT_FALSE(mother->is_queued_for_deletion());
  EXPECT_TRUE(ground->is_queued_for_deletion());
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  EXPECT_EQ(w.active(0), mother);
  EXPECT_TRUE(ability_of(mother)->is_mother());
  EXPECT_TRUE(w.driver.run_until(
      [&] { return count_pickups(w.stage) > 0; }, 400)) << "the next video makes the layer again";
}

// Videos have no lifetime and a lone mother's are never collected: each mother's floor keeps her
// newest ones, up to the cap.
TEST(VoxelonZintuVideos, EachMothersVideosOnTheFloorAreCappedAndTheOldestGoes) {
  BattleFixture f;
  ActorBody* mothers[2];
  for (int i = 0; i < 2; ++i) {
    auto d = reposter_definition();
    d->ability_parameters.set(VoxelonZintuAbility::NODE_NAME, engine::ValueMap{{"produce_duration", 0.1}});
    mothers[i] = f.spawn(d, {300.0f + 300.0f * static_cast<float>(i), 360.0f}, i);
  }
  f.start_battle();
  f.driver.run_real_seconds(0.15);
  engine::Node* layer = f.scene->get_child_by_name(VoxelonZintuAbility::GROUND_ROOT);
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(count_pickups(f.scene), 2);
  engine::Weak<engine::Node> first(layer->get_child(0));
  const int cap = static_cast<int>(VoxelonZintuAbility::MAX_LYING_VIDEOS);
  f.driver.run_real_seconds(0.12 * (cap + 10));  // 0.1 s is seven steps of 1/60 s
  EXPECT_EQ(count_pickups(f.scene), 2 * cap) << "per mother";
  EXPECT_FALSE(first.get()) << "the oldest went";
  EXPECT_TRUE(ability_of(mothers[0])->get_video_ids().empty());
}
