// The truck's kit in a small headless battle: the truck driving on its own,
// ramming still dummies that log every hit, and a two-round wheel battle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/paths.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/kits/kravo/kravo_keys.hpp"
#include "game/kits/kravo/kravo_truck_ability.hpp"
#include "game/stages/wheel_battle_stage.hpp"
#include "game/startup/global_services.hpp"
#include "support/kit_test_support.hpp"
#include "support/scratch_dir.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {

const std::string TRUCK = "scripts/abilities/kravo_truck_ability";
// The key under which the helper ability is registered; spawn_truck() lists the same key among the
// truck's abilities, so the two must match.
constexpr const char* CONTACTS = "tests/kravo_contact_count_ability";
constexpr const char* PIN = "tests/kravo_pin_status";

// Counts every contact notice its fighter hears.
class ContactCountAbility : public BaseAbility {
 public:
  // This name, not the registered path, is what get_ability_as() is given to find the ability.
  ContactCountAbility() : BaseAbility("KravoContactCountAbility") {}
  int notices = 0;
  // Filters nothing, so one touch reported twice counts as two. That lets a test tell a doubled
  // report from a doubled ram.
  void on_body_collided(ActorBody*, Vec2) override { ++notices; }
};
ARENA_REGISTER_COMPONENT(CONTACTS, ContactCountAbility);

// Holds its carrier still, as a wedge in a corner would.
class PinStatus : public BaseStatus {
 public:
  PinStatus() : BaseStatus("PinStatus") {}
  void on_physics_tick(double) override {
    // The stop is requested anew on each physics tick, so the hold lasts until the status is
    // removed. A carrier without a MovementController is left as it is.
    if (auto* movement = context->controller<MovementController>())
      movement->submit_request(MovementRequest::stop(this, 500));
  }
};
ARENA_REGISTER_COMPONENT(PIN, PinStatus);

// A battle around one truck. spawn_truck() has to come first, because ability(), drive() and
// sounds_playing() all go through the pointer it sets.
struct TruckBattle : BattleFixture {
  ActorBody* truck = nullptr;

  ActorBody* spawn_truck(Vec2 at, std::vector<std::string> abilities = {TRUCK, CONTACTS}) {
    truck = spawn(fighter_definition("kravo", std::move(abilities)), at, 0);
    // Runs the work deferred by the spawn at once, so a test can use the fighter before the first
    // frame.
    tree.flush_deferred();
    return truck;
  }
  ActorBody* dummy(const std::string& id, Vec2 at, int team = 1) {
    // The hardest ram in these tests deals about 181, so a dummy with this much health survives
    // them all.
    ActorBody* d = spawn(dummy_definition(id, 100000.0), at, team);
    tree.flush_deferred();
    return d;
  }
  KravoTruckAbility* ability() const {
    return truck->get_ability_controller()->get_ability_as<KravoTruckAbility>(KravoTruckAbility::NODE_NAME);
  }
  // Starts the battle and sends the truck along `heading` at its starting speed.
  void drive(Vec2 heading) {
    start_battle();
    truck->set_linear_velocity(heading.normalized() * 80.0f);
  }
  int sounds_playing() const {
    int n = 0;
    // A child queued for deletion is still in the tree but no longer counts as playing.
    for (engine::Node* c : truck->audio_root->get_children())
      if (!c->is_queued_for_deletion()) ++n;
    return n;
  }
};

}  // namespace

// Damage = 15 + 16 × (S / 100)^1.25 and an impulse of 2·S on a body of mass 1.
TEST(KravoTruck, RamDamageAndImpulseGrowWithTheRamSpeed) {
  struct Case {
    double speed, damage;
  };
  // At 200 the formula gives 15 + 16 × 2.378 = 53.1. The table starts at 80, the drive's starting
  // speed, because a slower body would be counted as 80 anyway. Damages are rounded to one
  // decimal, hence the tolerance of 0.05.
  const Case cases[] = {{80, 27.1}, {100, 31.0}, {200, 53.1}, {300, 78.2}, {400, 105.5}, {500, 134.6}, {650, 181.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    TruckBattle f;
    f.spawn_truck({400, 360});
    ActorBody* enemy = f.dummy("enemy", {470, 360});
    f.truck->set_linear_velocity({static_cast<float>(c.speed), 0.0f});
    // The contact is reported by hand with no frame stepped, so the ram speed is exactly the
    // velocity just set and no physics alters the shove before it is read.
    f.ability()->on_body_collided(enemy, {435, 360});
    std::vector<LoggedHit> hits = hit_log(enemy)->with_tag("collision");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].amount, c.damage, 0.05);
    EXPECT_NEAR(f.ability()->ram_damage(c.speed), c.damage, 0.05);
    EXPECT_NEAR(enemy->get_linear_velocity().x, 2.0 * c.speed, 0.5) << "shoved away from the truck";
    EXPECT_NEAR(enemy->get_linear_velocity().y, 0.0, 0.01);
  }
}

// The ram speed is the larger of the body's velocity and the drive's own speed. With 10 and 80 it
// is 80, which deals 27.1; with 3 and 2 it is 3, under the threshold of 5, so there is no hit and
// no cooldown either.
TEST(KravoTruck, TheRamSpeedIsTheFasterOfBodyAndDriveAndAStandingContactIsNoRam) {
  TruckBattle f;
  f.spawn_truck({400, 360});
  ActorBody* enemy = f.dummy("enemy", {470, 360});
  f.truck->set_linear_velocity({10.0f, 0.0f});
  f.ability()->on_body_collided(enemy, {435, 360});
  ASSERT_EQ(hit_log(enemy)->hits.size(), 1u);
  EXPECT_NEAR(hit_log(enemy)->hits[0].amount, 27.1, 0.05) << "the drive's 80 counts, not the body's 10";

  // A stopped truck driving under 5 px/s rams nothing.
  TruckBattle g;
  g.spawn_truck({400, 360});
  // Set before the battle starts, so that the drive begins at 2 and not at 80.
  g.ability()->initial_speed = 2.0;
  g.start_battle();
  g.truck->set_linear_velocity({3.0f, 0.0f});
  ActorBody* other = g.dummy("enemy", {470, 360});
  g.ability()->on_body_collided(other, {435, 360});
  EXPECT_TRUE(hit_log(other)->hits.empty());
  EXPECT_FALSE(g.ability()->is_on_ram_cooldown(other));
}

TEST(KravoTruck, SpeedGainsTwentyFivePerSecondOfMovingTimeUpTo650) {
  TruckBattle f;
  f.spawn_truck({640, 360});
  f.start_battle();
  EXPECT_DOUBLE_EQ(f.ability()->get_current_speed(), 80.0);
  // 600 frames are 10 s: 80 + 25 × 10 = 330.
  f.driver.frame(600);
  EXPECT_NEAR(f.ability()->get_current_speed(), 330.0, 0.5);
  EXPECT_NEAR(f.truck->get_linear_velocity().length(), 330.0f, 3.0f) << "the body keeps the drive's speed";

  // Motion paused between rounds: no gain.
  f.battle->set_actor_motion_paused(true);
  f.driver.frame(120);
  EXPECT_NEAR(f.ability()->get_current_speed(), 330.0, 0.5);
  f.battle->set_actor_motion_paused(false);

  // The 10 s before the pause and these 12.8 s make 22.8 s, and 80 + 25 × 22.8 = 650, exactly the
  // cap. The 2 s of pause do not count; the 300 frames that follow show that the speed stays
  // there.
  f.driver.frame(768);  // 22.8 s of moving time in all
  EXPECT_NEAR(f.ability()->get_current_speed(), 650.0, 1e-9);
  f.driver.frame(300);
  EXPECT_DOUBLE_EQ(f.ability()->get_current_speed(), 650.0);
}

// Both bodies report the touch, so the truck hears it twice; the cooldown makes it one ram.
TEST(KravoTruck, OneRamPerTargetPerQuarterSecondThoughEachTouchIsHeardTwice) {
  TruckBattle f;
  f.spawn_truck({400, 360});
  ActorBody* enemy = f.dummy("enemy", {520, 360});
  auto* contacts =
      f.truck->get_ability_controller()->get_ability_as<ContactCountAbility>("KravoContactCountAbility");
  f.drive({1, 0});
  ASSERT_TRUE(contacts);
  // Here the touch comes from the physics, not from a call by hand, since the test is about how
  // often a real contact is reported.
  ASSERT_TRUE(f.driver.run_until([&] { return contacts->notices > 0; }, 240));
  EXPECT_EQ(contacts->notices, 2) << "one touch, two reports";
  ASSERT_EQ(hit_log(enemy)->with_tag("collision").size(), 1u);
  EXPECT_TRUE(f.ability()->is_on_ram_cooldown(enemy));

  // A second ram inside the cooldown deals nothing; after 0.25 s it lands again.
  const double hit_at = hit_log(enemy)->hits[0].game_time;
  // Six frames are 0.1 s, well inside the cooldown of 0.25 s.
  f.driver.frame(6);
  f.ability()->on_body_collided(enemy, enemy->get_global_position());
  EXPECT_EQ(hit_log(enemy)->with_tag("collision").size(), 1u);
  ASSERT_TRUE(f.driver.run_until([&] { return !f.ability()->is_on_ram_cooldown(enemy); }, 60));
  // The cooldown is seen to end on a whole step, so the measured time may be off by up to a step
  // and a half.
  EXPECT_NEAR(f.tree.current_game_time() - hit_at, 0.25, 1.5 / 60.0);
  f.ability()->on_body_collided(enemy, enemy->get_global_position());
  EXPECT_EQ(hit_log(enemy)->with_tag("collision").size(), 2u);
}

// Team and battle phase decide the damage, not the shove: an ally, and later an enemy in a
// resolved battle, are both pushed at 2 × 300 = 600 without a logged hit.
TEST(KravoTruck, AnAllyIsShovedAndHearsTheCrashButTakesNoDamage) {
  TruckBattle f;
  f.spawn_truck({400, 360});
  ActorBody* ally = f.dummy("ally", {400, 430}, 0);
  f.start_battle();
  f.truck->set_linear_velocity({0.0f, 300.0f});
  // Counted beforehand because other sounds may already be playing; the check is for one more.
  const int sounds = f.sounds_playing();
  f.ability()->on_body_collided(ally, {400, 400});
  EXPECT_TRUE(hit_log(ally)->hits.empty());
  EXPECT_NEAR(ally->get_linear_velocity().y, 600.0f, 0.5f);
  EXPECT_EQ(f.sounds_playing(), sounds + 1) << "the crash";

  // Outside the active battle the push still happens.
  f.battle->set_phase(BattlePhase::RESOLVED);
  ActorBody* enemy = f.dummy("enemy", {470, 360});
  f.ability()->on_body_collided(enemy, {470, 360});
  EXPECT_TRUE(hit_log(enemy)->hits.empty());
  // The truck still moves along y, yet the enemy beside it flies off along x: the push points away
  // from the truck, not along its velocity.
  EXPECT_NEAR(enemy->get_linear_velocity().x, 600.0f, 0.5f);
}

// A target with no health left is neither shoved nor put on cooldown.
TEST(KravoTruck, ADeadOrGoneTargetIsNoRam) {
  TruckBattle f;
  f.spawn_truck({400, 360});
  ActorBody* enemy = f.dummy("enemy", {470, 360});
  f.start_battle();
  BattleFixture::health(enemy)->set_current_hp(0);
  f.ability()->on_body_collided(enemy, {435, 360});
  EXPECT_FALSE(f.ability()->is_on_ram_cooldown(enemy));
  EXPECT_NEAR(enemy->get_linear_velocity().length(), 0.0f, 0.01f);
  // A null body must simply be ignored; nothing is checked afterwards, as the call only has to
  // return.
  f.ability()->on_body_collided(nullptr, {435, 360});
}

// The pin keeps the truck from moving while its drive goes on, so the stuck timer grows step by
// step. Past 0.12 s the truck is displaced, takes the direction of the jump as its new heading and
// starts the timer again from 0.
TEST(KravoTruck, HeldStillFor012SecondsItJumps12PixelsTowardTheCentreAndDrivesOff) {
  TruckBattle f;
  f.spawn_truck({320, 140});  // near the top-left corner; the centre is at (640, 360)
  f.start_battle();
  f.truck->controller<StatusController>()->add_status(PIN, "PinStatus");
  f.driver.frame(1);
  Vec2 held = f.truck->get_global_position();
  f.driver.frame(6);  // 7 steps: 0.117 s
  EXPECT_LT((f.truck->get_global_position() - held).length(), 0.5f);
  EXPECT_GT(f.ability()->get_stuck_timer(), 0.1);
  f.driver.frame(1);  // the 8th step passes 0.12 s
  Vec2 jump = f.truck->get_global_position() - held;
  EXPECT_NEAR(jump.length(), 12.0f, 0.5f);
  Vec2 to_centre = (Vec2(640, 360) - held).normalized();
  // The jump need not point straight at the centre: a cosine of at least 0.707 accepts directions
  // up to 45 degrees to either side.
  EXPECT_GE(jump.normalized().dot(to_centre), std::cos(engine::PI / 4.0) - 1e-3);
  EXPECT_NEAR(f.ability()->get_stuck_timer(), 0.0, 1e-9);
  const Vec2 heading = f.ability()->get_heading();
  EXPECT_GT(heading.dot(jump.normalized()), 0.999f);

  auto* statuses = f.truck->controller<StatusController>();
  // The pin would go on stopping the truck after the jump, so it has to go before the drive along
  // the new heading can show.
  statuses->remove_status(statuses->get_status("PinStatus"));
  f.driver.frame(3);
  Vec2 v = f.truck->get_linear_velocity();
  EXPECT_GT(v.length(), 20.0f);
  EXPECT_GT(v.normalized().dot(heading), 0.99f) << "it leaves along the new heading";
}

// Refusal depends on the status id, and holds both for a longer id that contains the word and for
// the bare lower-case one.
TEST(KravoTruck, FearIsRefusedAndEveryOtherStatusTaken) {
  TruckBattle f;
  f.spawn_truck({400, 360});
  EXPECT_TRUE(f.ability()->is_fear_immune());
  auto* statuses = f.truck->controller<StatusController>();
  EXPECT_FALSE(statuses->can_apply_status("TigerFearStatus"));
  EXPECT_FALSE(statuses->can_apply_status("fear"));
  for (const char* other : {"TigerBleedStatus", "WaterDraggedStatus", "RunningManSlowStatus", "PinStatus"})
    EXPECT_TRUE(statuses->can_apply_status(other)) << other;
  EXPECT_NE(statuses->add_status(PIN, "PinStatus"), nullptr);
  // The same script as the pin accepted just above, but under a fear id: add_status() gives null,
  // so the id alone causes the refusal.
  EXPECT_EQ(statuses->add_status(PIN, "TigerFearStatus"), nullptr);
}

TEST(KravoTruck, TheImageFacesTheWayItDrives) {
  TruckBattle f;
  f.spawn_truck({640, 360});
  f.drive({1, 0});
  f.driver.frame(2);
  auto* sprite = f.truck->get_animated_sprite();
  ASSERT_TRUE(sprite);
  EXPECT_TRUE(sprite->is_flipped_h()) << "drawn facing left, mirrored while heading right";
  // Just the body's velocity is turned round; within two frames the image follows it.
  f.truck->set_linear_velocity({-300.0f, 0.0f});
  f.driver.frame(2);
  EXPECT_FALSE(sprite->is_flipped_h());
}

TEST(KravoTruck, ResetRoundBringsTheSpeedBackTo80AndKeepsTheHeading) {
  TruckBattle f;
  f.spawn_truck({640, 360});
  f.start_battle();
  // 1400 frames are 23.3 s, longer than the 22.8 s needed to reach 650.
  f.driver.frame(1400);
  ASSERT_DOUBLE_EQ(f.ability()->get_current_speed(), 650.0);
  const Vec2 heading = f.ability()->get_heading();
  f.ability()->reset_round();
  EXPECT_DOUBLE_EQ(f.ability()->get_current_speed(), 80.0);
  EXPECT_EQ(f.ability()->get_heading(), heading);
  f.driver.frame(1);
  // One step after the reset has already added 25 / 60 = 0.42 to the 80.
  EXPECT_NEAR(f.truck->get_linear_velocity().length(), 80.4f, 1.0f);
}

// A truck that wins the first round of a wheel battle starts the second at 80 again.
TEST(KravoTruck, AWheelRoundWonAtSpeedStartsTheNextAt80) {
  // Lives outside the inner block, so the scene tree is destroyed while the scratch directory and
  // the override are still in place.
  ScratchDir user_dir;
  engine::set_user_data_dir_override(user_dir.path());
  // A fixed seed makes the run repeatable; it is released again at the end, because the generator
  // is shared with other tests.
  engine::rng().pin_seed(7);
  {
    engine::SceneTree tree;
    engine::HeadlessDriver driver{tree};
    // The services come before the setup, since BattleSetup::instance() is used right after.
    create_global_services(tree);
    engine::ValueList teams;
    teams.emplace_back(engine::ValueMap{{"name", "卡车"}, {"actor_paths", engine::ValueList{"data/actors/kravo"}}});
    teams.emplace_back(engine::ValueMap{
        {"name", "陪练"},
        {"actor_paths", engine::ValueList{"data/actors/sparring_partner", "data/actors/sparring_partner"}}});
    BattleSetup::instance()->configure_wheel_battle(teams);
    ASSERT_EQ(tree.change_scene_to_path(WheelBattleStage::SCENE), engine::SceneChangeResult::Ok);
    tree.flush_deferred();
    auto* stage = dynamic_cast<WheelBattleStage*>(tree.get_current_scene());
    ASSERT_TRUE(stage);
    driver.frame(240);
    ASSERT_EQ(stage->get_phase(), WheelBattleStage::Phase::FIGHTING);
    ActorBody* truck = stage->active_actor(0);
    auto* ability = truck->get_ability_controller()->get_ability_as<KravoTruckAbility>(KravoTruckAbility::NODE_NAME);
    ASSERT_TRUE(ability);
    // Five more seconds of driving add up to 125, for a speed near 205 or above; 180 leaves room
    // for time not spent moving.
    driver.frame(300);
    EXPECT_GT(ability->get_current_speed(), 180.0);
    ActorBody* beaten = stage->active_actor(1);
    auto* hp = beaten->controller<HealthController>();
    // One point more than the health left, so a single blow ends the round. No frame runs before
    // the next checks: phase and speed must change within this call.
    hp->apply_damage(hp->current_hp + 1.0, nullptr);
    ASSERT_EQ(stage->get_phase(), WheelBattleStage::Phase::INTERMISSION);
    EXPECT_DOUBLE_EQ(ability->get_current_speed(), 80.0) << "reset as the round is cleared";
    ASSERT_TRUE(driver.run_until([&] { return stage->get_phase() == WheelBattleStage::Phase::FIGHTING; }, 600));
    EXPECT_EQ(stage->active_actor(0), truck);
    // Gaining 2 takes 0.08 s of moving time, so the limit allows for the few steps that may pass
    // as the fight begins.
    EXPECT_LT(ability->get_current_speed(), 82.0) << "the second round starts slow";
  }
  // Both settings are global, so they are undone for the tests that run later, after the tree that
  // used them is gone.
  engine::rng().pin_seed(std::nullopt);
  engine::set_user_data_dir_override({});
}
