/*
 * Plays short battles around one dog fighter and checks how hits drive its chew ability: anger,
 * growl, preparation, dash, chew, then the victim's stun and fling, with the ultimate cutting in
 * once its store is full. Each battle uses a fresh DogBattle, spawns its actors, calls
 * start_battle and then mixes hits with driver frames. Two objects are watched side by side: the
 * ability tells what the dog is doing, and the BigDogChewSuppressedStatus on the victim tells
 * whether it is chewed, held or stunned. Bites are read back from the victim's hit log by tag.
 * Waits poll for a state with a frame limit, so a stalled chain fails instead of hanging.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/canvas_layer.hpp"
#include "engine/render/label2d.hpp"
#include "engine/ui/widgets.hpp"
#include "game/fighter/audio_controller.hpp"
#include "game/kits/big_dog/big_dog_chew_ability.hpp"
#include "game/kits/big_dog/big_dog_chew_suppressed_status.hpp"
#include "support/kit_test_support.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;
using State = BigDogChewAbility::State;
using Phase = BigDogChewSuppressedStatus::Phase;

namespace {

// Serves only as the unit of timing tolerances. A state change is noticed at a frame boundary, so
// a measured time can be off by about a frame.
constexpr double FRAME = 1.0 / 60.0;

// Both pointers below stay null until spawn_dog runs, and the other dog helpers dereference them,
// so spawn_dog has to come first in a test.
struct DogBattle : BattleFixture {
  using BattleFixture::BattleFixture;
  // The dog made by the latest spawn_dog call. A second dog in the same battle is spawned directly
  // with spawn so that this one stays the dog under test.
  ActorBody* dog = nullptr;
  BigDogChewAbility* ability = nullptr;

  // The ability is looked up by name on the spawned actor, so the script listed in the definition
  // and the name string must belong to the same ability.
  BigDogChewAbility* spawn_dog(Vec2 at, int team = 0) {
    ActorDefinitionPtr def = fighter_definition("big_dog", {"scripts/abilities/big_dog_chew_ability", HIT_LOG});
    def->move_speed = 250.0;  // the run-off after a fling is timed at this speed, whatever the data says
    dog = spawn(def, at, team);
    ability = dog->get_ability_controller()->get_ability_as<BigDogChewAbility>("BigDogChewAbility");
    return ability;
  }
  // The default health is far above the 90 or 180 a full chew deals, so a victim survives unless a
  // test lowers it. Team 1 makes it an enemy of the dog's default team 0.
  ActorBody* dummy(const std::string& id, Vec2 at, double hp = 100000, int team = 1) {
    return spawn(dummy_definition(id, hp), at, team);
  }
  // A hit on the dog from `source` through the damage gate.
  void hit_dog(ActorBody* source, double amount) {
    combat->submit_damage(DamageRequest::create(source, dog, amount, dog->get_global_position()));
  }
  // Gives null when the victim carries no such status, and several tests assert exactly that. The
  // lookup goes by node name, so after a new chew it finds the new status and not the one it
  // replaced.
  static BigDogChewSuppressedStatus* chew_status(ActorBody* victim) {
    return victim->get_status_controller()->get_status_as<BigDogChewSuppressedStatus>(
        engine::StringName(BigDogChewSuppressedStatus::NODE_NAME));
  }
  // The limit counts frames, not seconds: 60 frames are about one second of game time.
  bool run_until_state(State s, int frames) {
    return driver.run_until([&] { return ability->get_state() == s; }, frames);
  }
  // Provokes the dog twice and runs until its dash has caught `victim`.
  void provoke_into_chew(ActorBody* poker, ActorBody* victim) {
    // Two hits are needed because the first only angers the dog. They also leave 10 + 10 = 20 in
    // the ultimate store, which later charge checks have to include.
    hit_dog(poker, 10);
    hit_dog(poker, 10);
    // A fatal assertion needs a function returning void, and on failure it leaves just this
    // helper. The 240 frames, about 4 s, cover growl, preparation and dash together.
    ASSERT_TRUE(run_until_state(State::CHEWING, 240));
    ASSERT_EQ(ability->get_active_target(), victim);
  }
  // Game time, the same clock that stamps the logged hits, so the two can be subtracted.
  double now() { return tree.get_game_time(); }
};

// Yields an empty string when the status or its caption is absent, so a missing caption shows up
// as a failed comparison rather than a null dereference.
std::string caption_of(BigDogChewSuppressedStatus* s) {
  return s && s->get_caption() ? s->get_caption()->get_text() : std::string();
}

}  // namespace

TEST(BigDog, FirstHitAngersSecondGrowlsThenChargesAndDashesAtTheMarkedSpot) {
  DogBattle f;
  f.spawn_dog({400, 360});
  ActorBody* enemy = f.dummy("enemy", {700, 360});
  f.start_battle();
  f.driver.frame();
  EXPECT_EQ(f.ability->get_state(), State::IDLE);

  // The state is read without running a frame in between, so the reaction to a hit has to happen
  // inside the damage call itself.
  f.hit_dog(enemy, 10);
  EXPECT_EQ(f.ability->get_state(), State::ANGRY_IDLE) << "the first hit only angers";
  f.driver.frame(30);
  EXPECT_EQ(f.ability->get_state(), State::ANGRY_IDLE) << "it never calms down, nor attacks by itself";

  f.hit_dog(enemy, 10);
  // Both later timings count from this one moment, which keeps their frame errors from adding up.
  const double provoked = f.now();
  EXPECT_EQ(f.ability->get_state(), State::GROWL);
  f.hit_dog(enemy, 10);
  EXPECT_EQ(f.ability->get_state(), State::GROWL) << "hits during the growl start nothing";
  // Three hits of 10 make 30: the store takes in the damage whether or not the hit changes the
  // state.
  EXPECT_DOUBLE_EQ(f.ability->get_ultimate_charge(), 30.0) << "but still count as energy";

  ASSERT_TRUE(f.run_until_state(State::CHARGE_PREP, 60));
  EXPECT_NEAR(f.now() - provoked, 0.5, 1.5 * FRAME);
  ASSERT_NE(f.ability->get_landing_mark(), nullptr);
  EXPECT_LT(f.ability->get_landing_mark()->get_global_position().distance_to(enemy->get_global_position()), 0.5f);
  const Vec2 charging_at = f.dog->get_global_position();
  ASSERT_TRUE(f.run_until_state(State::DASHING, 60));
  // 1.1 s is the growl's 0.5 s plus 0.6 s of preparation.
  EXPECT_NEAR(f.now() - provoked, 1.1, 1.5 * FRAME);
  EXPECT_LT(f.dog->get_global_position().distance_to(charging_at), 1.0f) << "it stands still while charging";
  ASSERT_NE(f.ability->get_dash_trail(), nullptr);

  ASSERT_TRUE(f.run_until_state(State::CHEWING, 60));
  EXPECT_EQ(f.ability->get_active_target(), enemy);
  // The mark belongs to the approach only and has to be gone by the time the chew is seen.
  EXPECT_EQ(f.ability->get_landing_mark(), nullptr);
  EXPECT_FALSE(f.dog->get_animated_sprite()->is_visible()) << "only the victim with the chew image shows";
  auto* status = DogBattle::chew_status(enemy);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(caption_of(status), "压制");
  ASSERT_NE(status->get_chew_sprite(), nullptr);
  EXPECT_NEAR(status->get_chew_sprite()->get_scale().x, 0.25, 1e-6) << "half the portrait's height at half scale";
  f.driver.frame(3);
  EXPECT_LT(f.dog->get_global_position().distance_to(enemy->get_global_position()), 0.5f) << "the dog rides its victim";
}

// Bites fall every 0.3 s, at 0.3, 0.6, 0.9, 1.2, 1.5 and 1.8 s. The next would come at 2.1 s,
// after the chew has ended, so there are six of 15, or 90 in all.
TEST(BigDog, ChewOfTwoSecondsBitesSixTimesForNinetyThenStunsAndFlings) {
  DogBattle f;
  f.spawn_dog({400, 360});
  ActorBody* victim = f.dummy("victim", {600, 360});
  f.start_battle();
  f.provoke_into_chew(victim, victim);
  const double chew_start = f.now();
  auto* status = DogBattle::chew_status(victim);
  ASSERT_NE(status, nullptr);
  // Without the exception the dog, which sits on its victim's position, would collide with it.
  EXPECT_TRUE(f.dog->has_collision_exception_with(victim));

  ASSERT_TRUE(f.driver.run_until([&] { return status->is_stunned(); }, 200));
  auto bites = hit_log(victim)->with_tag("big_dog_chew");
  ASSERT_EQ(bites.size(), 6u);
  // The chew begins inside the step of the contact, a frame or two before the frame this test sees.
  EXPECT_GT(bites[0].game_time - chew_start, 0.3 - 2.5 * FRAME);
  EXPECT_LT(bites[0].game_time - chew_start, 0.3 + FRAME);
  for (size_t i = 0; i < bites.size(); ++i) {
    EXPECT_DOUBLE_EQ(bites[i].amount, 15.0);
    EXPECT_EQ(bites[i].source, "big_dog");
    // Measured from the first bite, so the uncertain start of the chew drops out: the sixth bite,
    // i = 5, is due 1.5 s after the first.
    EXPECT_NEAR(bites[i].game_time - bites[0].game_time, 0.3 * i, 0.5 * FRAME) << "bite " << i + 1;
  }
  EXPECT_NEAR(f.now() - chew_start, 2.0, 1e-9);
  // 20 from the two provoking hits and 6 x 15 = 90 from the bites, 110 together.
  EXPECT_DOUBLE_EQ(f.ability->get_ultimate_charge(), 20.0 + 90.0) << "its own bites count as energy";

  // The stun: caption, fling at twice the victim's speed, exemption for half a second.
  EXPECT_EQ(caption_of(status), "眩晕");
  EXPECT_EQ(f.ability->get_state(), State::ANGRY_IDLE);
  EXPECT_TRUE(f.dog->get_animated_sprite()->is_visible());
  // Read before another frame runs, so the cooldown still stands at its full 0.6 s.
  EXPECT_NEAR(f.ability->get_catch_cooldown_remaining(), 0.6, 1e-9);
  // The dot product of two unit vectors is 1 only when they point the same way.
  EXPECT_NEAR(f.ability->get_last_exit_direction().dot(status->get_fling_direction()), 1.0, 1e-5)
      << "the dog runs off after its victim";
  EXPECT_NEAR(victim->get_linear_velocity().length(), 600.0, 1.0);
  EXPECT_TRUE(f.dog->has_collision_exception_with(victim));
  // The status goes away when the stun ends, so from here its lifetime is followed through the
  // weak handle and the raw pointer is left alone.
  engine::Weak<BigDogChewSuppressedStatus> stun(status);
  // The three waits add up to 0.45, 0.52 and 1.02 s: just before and just after the 0.5 s end of
  // the exemption, then just past the 1.0 s end of the stun.
  f.driver.run_real_seconds(0.45);
  EXPECT_TRUE(f.dog->has_collision_exception_with(victim));
  f.driver.run_real_seconds(0.07);
  EXPECT_FALSE(f.dog->has_collision_exception_with(victim)) << "they collide again from 0.5 s into the stun";
  EXPECT_TRUE(stun);
  f.driver.run_real_seconds(0.5);
  EXPECT_FALSE(stun) << "the stun lasts 1.0 s";
  EXPECT_EQ(hit_log(victim)->with_tag("big_dog_chew").size(), 6u);
}

TEST(BigDog, OwnDamageNeitherProvokesNorChargesButASourcelessHitProvokes) {
  DogBattle f;
  f.spawn_dog({400, 360});
  f.dummy("enemy", {700, 360});
  f.start_battle();
  // The dog is both source and target here, which must leave state and store untouched.
  f.hit_dog(f.dog, 25);
  EXPECT_EQ(f.ability->get_state(), State::IDLE);
  EXPECT_DOUBLE_EQ(f.ability->get_ultimate_charge(), 0.0);
  // Goes straight to the health component with a null source, past the damage gate. The ability
  // must therefore cope with a hit that has no attacker, and still count its 25.
  BattleFixture::health(f.dog)->apply_damage(25, nullptr);
  EXPECT_EQ(f.ability->get_state(), State::ANGRY_IDLE);
  EXPECT_DOUBLE_EQ(f.ability->get_ultimate_charge(), 25.0);
}

// No enemy is spawned, so there is nothing to mark. The preparation still runs its full 0.6 s
// before the dog falls back to angry idling.
TEST(BigDog, WithoutAnEnemyThePreparationEndsWithoutADash) {
  DogBattle f;
  f.spawn_dog({400, 360});
  f.start_battle();
  BattleFixture::health(f.dog)->apply_damage(5, nullptr);
  BattleFixture::health(f.dog)->apply_damage(5, nullptr);
  ASSERT_TRUE(f.run_until_state(State::CHARGE_PREP, 60));
  EXPECT_EQ(f.ability->get_landing_mark(), nullptr);
  const double prep = f.now();
  ASSERT_TRUE(f.run_until_state(State::ANGRY_IDLE, 60));
  EXPECT_NEAR(f.now() - prep, 0.6, 1e-9);
}

TEST(BigDog, ADashKeepsItsDirectionAndEndsOnArrivalWhenTheTargetLeft) {
  DogBattle f;
  f.spawn_dog({400, 360});
  ActorBody* enemy = f.dummy("enemy", {700, 360});
  f.start_battle();
  f.hit_dog(enemy, 10);
  f.hit_dog(enemy, 10);
  ASSERT_TRUE(f.run_until_state(State::CHARGE_PREP, 60));
  // The move has to come after the preparation has begun, when the spot is already marked. The new
  // place lies 240 units from the old one.
  enemy->move_now({700, 600});  // leaves the marked spot
  ASSERT_TRUE(f.run_until_state(State::DASHING, 60));
  engine::Line2D* trail = f.ability->get_dash_trail();
  // The trail outlives the dash by its fade. The raw pointer is read only right after the dash
  // ends; after the wait only the weak handle may be asked.
  engine::Weak<engine::Line2D> trail_weak(trail);
  ASSERT_TRUE(f.run_until_state(State::ANGRY_IDLE, 60));
  // The allowance is 30 + 15 = 45 units around the old spot, so a dog that had turned towards the
  // enemy's new place, 240 away, would fail.
  EXPECT_LE(f.dog->get_global_position().distance_to({700, 360}), 30.0f + 900.0f / 60.0f);
  EXPECT_TRUE(hit_log(enemy)->hits.empty());
  EXPECT_EQ(f.ability->get_landing_mark(), nullptr);
  ASSERT_NE(trail, nullptr);
  EXPECT_LE(trail->get_point_count(), BigDogChewAbility::TRAIL_MAX_POINTS);
  f.driver.run_real_seconds(0.25);
  EXPECT_EQ(trail_weak.get(), nullptr) << "the trail fades out over 0.2 s";
}

// On the way from x = 300 to the target at x = 800 stand first the team mate at 450, 45 units off
// the line, and then an enemy at 600, 2 units off it. The provoking hits come from the far target,
// yet the nearer enemy is the one chewed.
TEST(BigDog, ADashChewsTheFirstEnemyItTouchesAndPassesTeamMates) {
  DogBattle f;
  f.spawn_dog({300, 360});
  ActorBody* target = f.dummy("target", {800, 360});
  ActorBody* mate = f.dummy("mate", {450, 405}, 100000, 0);
  ActorBody* bystander = f.dummy("bystander", {600, 362});
  f.start_battle();
  f.hit_dog(target, 10);
  f.hit_dog(target, 10);
  ASSERT_TRUE(f.run_until_state(State::CHEWING, 240));
  EXPECT_EQ(f.ability->get_active_target(), bystander);
  EXPECT_EQ(DogBattle::chew_status(mate), nullptr);
  EXPECT_EQ(DogBattle::chew_status(target), nullptr);
}

TEST(BigDog, CatchesAStunnedVictimOnlyAfterTheCatchCooldown) {
  DogBattle f;
  f.spawn_dog({400, 360});
  ActorBody* victim = f.dummy("victim", {600, 360});
  f.start_battle();
  f.provoke_into_chew(victim, victim);
  auto* status = DogBattle::chew_status(victim);
  ASSERT_TRUE(f.driver.run_until([&] { return status->is_stunned(); }, 200));
  // Six frames are 0.1 s into the 0.6 s cooldown. With the 0.55 s below that makes 0.65 s: the
  // cooldown is over while the 1.0 s stun still runs, the only window in which a catch can be
  // tested.
  f.driver.frame(6);
  // Calling the collision hook by hand stands in for a physical contact, so the moment of the
  // catch does not depend on where the bodies have drifted.
  f.ability->on_body_collided(victim, {});
  EXPECT_EQ(f.ability->get_state(), State::ANGRY_IDLE) << "too early: the catch cooldown runs";
  f.driver.run_real_seconds(0.55);
  ASSERT_EQ(DogBattle::chew_status(victim), status);
  ASSERT_TRUE(status->is_stunned());
  engine::Weak<BigDogChewSuppressedStatus> old(status);
  f.ability->on_body_collided(victim, {});
  EXPECT_EQ(f.ability->get_state(), State::CHEWING);
  // Deletion may be deferred, so a status that is already gone and one that is only queued both
  // count as ended.
  EXPECT_TRUE(!old || old->is_queued_for_deletion()) << "the old stun ends without a fling";
  auto* fresh = DogBattle::chew_status(victim);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->get_phase(), Phase::CHEWING);
  // Only direct children of the effects root are searched, so the popup has to be attached there
  // and still exist at this point.
  bool popup = false;
  for (engine::Node* n : f.dog->vfx_root->get_children())
    if (auto* label = dynamic_cast<engine::Label2D*>(n)) popup = popup || label->get_text() == "接住！";
  EXPECT_TRUE(popup);
}

// Runs the same chew to three different early ends. In each the victim must be released through
// chew_cancelled and never chew_finished, with collision, visibility and image offset restored.
TEST(BigDog, LosingTheChewLetsTheVictimGoWithoutStun) {
  struct Case {
    const char* what;
    double victim_hp;
    int end;  // 0: the victim dies from the bites, 1: the dog dies, 2: the battle is resolved
  } cases[] = {{"victim killed by a bite", 50, 0}, {"dog dies", 100000, 1}, {"battle resolved", 100000, 2}};
  for (const Case& c : cases) {
    DogBattle f;
    f.spawn_dog({400, 360});
    ActorBody* victim = f.dummy("victim", {600, 360}, c.victim_hp);
    // A second enemy that stays alive when the victim dies.
    f.dummy("other", {900, 600});
    f.start_battle();
    f.provoke_into_chew(victim, victim);
    auto* status = DogBattle::chew_status(victim);
    engine::Weak<BigDogChewSuppressedStatus> weak(status);
    bool cancelled = false, finished = false;
    status->chew_cancelled.connect([&](ActorBody*, BigDogChewSuppressedStatus*) { cancelled = true; });
    status->chew_finished.connect([&](ActorBody*, BigDogChewSuppressedStatus*, bool, Vec2) { finished = true; });
    if (c.end == 0) {
      ASSERT_TRUE(f.driver.run_until([&] { return !victim->is_alive(); }, 200)) << c.what;
      // With 50 health the bites of 15 add up to 15, 30, 45 and 60, so the fourth one kills.
      EXPECT_EQ(hit_log(victim)->with_tag("big_dog_chew").size(), 4u) << c.what;
      // The ticks are 0.3 s apart and a chew sound holds its slot for 0.04 s: a
      // slot in use now was taken by the bite that killed.
      EXPECT_TRUE(f.dog->controller<AudioController>()->is_cooling_down("big_dog_chew_tick")) << "the killing bite is heard";
    } else {
      // 20 frames are about 0.33 s, well inside the 2.0 s chew, so the ending below interrupts it.
      f.driver.frame(20);
      if (c.end == 1) BattleFixture::health(f.dog)->apply_damage(1e9, nullptr);
      if (c.end == 2) {
        // Setting the phase is followed by explicit notifications, abilities before statuses for
        // each actor. The test delivers them itself because the release is checked straight
        // afterwards, with no frame run.
        f.battle->set_phase(BattlePhase::RESOLVED);
        for (ActorBody* a : f.registry->get_actors()) {
          a->get_ability_controller()->notify_battle_resolved();
          a->get_status_controller()->notify_battle_resolved();
        }
      }
    }
    EXPECT_TRUE(cancelled) << c.what;
    EXPECT_FALSE(finished) << c.what;
    EXPECT_TRUE(!weak || weak->is_queued_for_deletion()) << c.what;
    EXPECT_FALSE(f.dog->has_collision_exception_with(victim)) << c.what;
    EXPECT_TRUE(f.dog->get_animated_sprite()->is_visible()) << c.what;
    EXPECT_EQ(victim->get_presentation_offset(), Vec2()) << c.what << ": its image is put back";
    // A chew that is broken off starts no catch cooldown, unlike a completed one, which sets 0.6
    // s.
    EXPECT_DOUBLE_EQ(f.ability->get_catch_cooldown_remaining(), 0.0) << c.what;
    // Only the victim's death leaves the dog angry. Its own death and the end of the battle both
    // reset it to idle.
    EXPECT_EQ(f.ability->get_state(), c.end == 0 ? State::ANGRY_IDLE : State::IDLE) << c.what;
  }
}

TEST(BigDog, AVictimAnotherDogIsChewingIsRefusedButItsActionEnds) {
  DogBattle f;
  f.spawn_dog({400, 360});
  // Team 2 differs from both the tested dog's team 0 and the victim's team 1. It is spawned
  // directly, so f.dog still means the first dog.
  ActorBody* other_dog = f.spawn(fighter_definition("big_dog", {"scripts/abilities/big_dog_chew_ability"}),
                                 {900, 600}, 2);
  ActorBody* victim = f.dummy("victim", {600, 360});
  f.start_battle();
  auto* held = victim->get_status_controller()->add_status_as<BigDogChewSuppressedStatus>(
      BigDogChewSuppressedStatus::SCRIPT, engine::StringName(BigDogChewSuppressedStatus::NODE_NAME));
  held->begin_chew(other_dog, nullptr, 0.0, 50.0, 0.3, 1.0, 2.0, false, nullptr, Vec2(1, 1), Vec2(), 115);
  auto* actions = victim->controller<ActionController>();
  f.hit_dog(victim, 10);
  f.hit_dog(victim, 10);
  ASSERT_TRUE(f.run_until_state(State::DASHING, 120));
  // Confirms that the victim is busy beforehand; otherwise the later check that its action has
  // ended would prove nothing.
  ASSERT_TRUE(actions->is_busy());
  f.ability->on_body_collided(victim, {});
  EXPECT_EQ(f.ability->get_state(), State::ANGRY_IDLE);
  EXPECT_EQ(f.ability->get_landing_mark(), nullptr);
  EXPECT_EQ(f.ability->get_dash_trail(), nullptr);
  EXPECT_FALSE(actions->is_busy()) << "the attempt ended the victim's action";
  // Comparing pointers shows that the other dog's status was neither replaced nor removed by the
  // refused attempt.
  EXPECT_EQ(DogBattle::chew_status(victim), held);
}

TEST(BigDogUltimate, AFullStoreHuntsTheNearestEnemyForADoubleChewWithPhantomsAndBanner) {
  DogBattle f;
  f.spawn_dog({400, 360});
  ActorBody* prey = f.dummy("prey", {700, 450});
  f.start_battle();
  // Three hits of 100 reach the full store of 300. The first angers, the second starts the growl
  // and the third fills the store while the growl is running.
  f.hit_dog(prey, 100);
  f.hit_dog(prey, 100);
  EXPECT_EQ(f.ability->get_state(), State::GROWL);
  f.hit_dog(prey, 100);
  EXPECT_DOUBLE_EQ(f.ability->get_ultimate_charge(), 300.0);
  EXPECT_EQ(f.ability->get_state(), State::GROWL) << "started at the end of the frame, not in the hook";
  f.driver.frame();
  ASSERT_EQ(f.ability->get_state(), State::ULTIMATE_BURST) << "the growl's chain is dropped";
  EXPECT_EQ(f.ability->get_ultimate_target(), prey);
  // The cross follows the target while the dog stands still.
  prey->move_now({720, 500});
  f.driver.frame(2);
  ASSERT_NE(f.ability->get_landing_mark(), nullptr);
  EXPECT_LT(f.ability->get_landing_mark()->get_global_position().distance_to(prey->get_global_position()), 0.5f);
  f.hit_dog(prey, 50);
  EXPECT_DOUBLE_EQ(f.ability->get_ultimate_charge(), 300.0) << "nothing is gathered during the ultimate";

  ASSERT_TRUE(f.run_until_state(State::ULTIMATE_DASH, 70));
  ASSERT_TRUE(f.run_until_state(State::ULTIMATE_CHEW, 60));
  EXPECT_EQ(f.ability->get_active_target(), prey);
  const double chew_start = f.now();
  auto phantoms = f.ability->get_phantom_dogs();
  // The order matters: index 0 comes in from the left and index 1 from the right, mirrored.
  ASSERT_EQ(phantoms.size(), 2u);
  EXPECT_LT(phantoms[0]->get_global_position().x, prey->get_global_position().x - 500) << "from far left";
  EXPECT_GT(phantoms[1]->get_global_position().x, prey->get_global_position().x + 500) << "from far right";
  EXPECT_TRUE(phantoms[1]->is_flipped_h());
  // Keeps the last canvas layer found among the scene's direct children.
  engine::CanvasLayer* banner = nullptr;
  for (engine::Node* n : f.scene->get_children())
    if (auto* layer = dynamic_cast<engine::CanvasLayer*>(n)) banner = layer;
  ASSERT_NE(banner, nullptr);
  engine::Weak<engine::CanvasLayer> banner_weak(banner);
  EXPECT_EQ(banner->get_layer(), 100);
  auto* banner_label = banner->find_child_of_type<engine::Label>();
  ASSERT_NE(banner_label, nullptr);
  EXPECT_EQ(banner_label->get_text(), "一起嚼嚼嚼！");
  EXPECT_EQ(caption_of(DogBattle::chew_status(prey)), "绝招压制");

  f.driver.run_real_seconds(0.35);
  // The list is fetched again after the wait, since by now the phantoms have arrived and hang
  // under the victim's effects root.
  phantoms = f.ability->get_phantom_dogs();
  ASSERT_EQ(phantoms.size(), 2u);
  EXPECT_EQ(phantoms[0]->get_parent(), prey->vfx_root) << "the phantoms bite along with the victim's shake";
  // Near its end point beside the victim, give or take the victim's tilt.
  EXPECT_LT(phantoms[0]->get_global_position().distance_to(prey->get_presented_global_position() + Vec2(-72, 38)),
            40.0f);

  ASSERT_TRUE(f.driver.run_until([&] { return f.ability->get_state() == State::ANGRY_IDLE; }, 200));
  EXPECT_NEAR(f.now() - chew_start, 2.0, 1e-9);
  auto bites = hit_log(prey)->with_tag("big_dog_chew");
  ASSERT_EQ(bites.size(), 6u);
  // Twice the ordinary 15 per bite at the same count of six, hence 180 in all.
  for (const auto& b : bites) EXPECT_DOUBLE_EQ(b.amount, 30.0);
  EXPECT_DOUBLE_EQ(f.ability->get_ultimate_charge(), 0.0) << "the 180 of the ultimate chew adds nothing";
  EXPECT_TRUE(f.ability->get_phantom_dogs().empty());
  EXPECT_EQ(f.ability->get_ultimate_percent_label()->get_text(), "0%");
  // The chew's 2.0 s have passed since the banner was found, so it must have removed itself on the
  // way.
  EXPECT_EQ(banner_weak.get(), nullptr) << "the banner's 1.4 s are over";
}

TEST(BigDogUltimate, FillingDuringAChewHoldsTheVictimThenChewsItAgain) {
  DogBattle f;
  f.spawn_dog({400, 360});
  ActorBody* victim = f.dummy("victim", {600, 360});
  f.start_battle();
  f.provoke_into_chew(victim, victim);
  f.driver.frame(10);
  // The store already holds 20, so this hit of 300 fills it in the middle of the chew. The switch
  // shows only after the next frame.
  f.hit_dog(victim, 300);
  f.driver.frame();
  ASSERT_EQ(f.ability->get_state(), State::ULTIMATE_CHEW_PREP);
  auto* held = DogBattle::chew_status(victim);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->get_phase(), Phase::HELD);
  EXPECT_EQ(caption_of(held), "绝招压制");
  // Stored as a baseline, so the checks below compare differences and do not depend on how many
  // bites landed before the hold.
  const size_t bites_before = hit_log(victim)->with_tag("big_dog_chew").size();
  const double held_at = f.now();
  ASSERT_TRUE(f.run_until_state(State::ULTIMATE_CHEW, 80));
  EXPECT_NEAR(f.now() - held_at, 1.0, 1.5 * FRAME);
  EXPECT_EQ(hit_log(victim)->with_tag("big_dog_chew").size(), bites_before) << "the hold bites nothing";
  auto* fresh = DogBattle::chew_status(victim);
  ASSERT_NE(fresh, nullptr);
  // The hold does not turn into the second chew: a new status takes its place. The old pointer is
  // only compared, not dereferenced, as its object may be gone.
  EXPECT_NE(fresh, held);
  EXPECT_TRUE(fresh->is_ultimate);
  ASSERT_TRUE(f.driver.run_until([&] { return fresh->is_stunned(); }, 200));
  // The second chew is a complete one with its own six bites, not the remainder of the first.
  EXPECT_EQ(hit_log(victim)->with_tag("big_dog_chew").size(), bites_before + 6);
  EXPECT_DOUBLE_EQ(hit_log(victim)->hits.back().amount, 30.0);
}

TEST(BigDogUltimate, TheBurstFizzlesWhenItsTargetDies) {
  DogBattle f;
  f.spawn_dog({400, 360});
  ActorBody* prey = f.dummy("prey", {700, 360}, 500);
  f.start_battle();
  f.hit_dog(prey, 290);
  // 290 + 50 would be 340; the store is capped at 300 and the excess is lost.
  f.hit_dog(prey, 50);
  EXPECT_DOUBLE_EQ(f.ability->get_ultimate_charge(), 300.0) << "a hit of 50 at 290 fills it to exactly 300";
  f.driver.frame();
  ASSERT_EQ(f.ability->get_state(), State::ULTIMATE_BURST);
  BattleFixture::health(prey)->apply_damage(1e9, nullptr);
  ASSERT_TRUE(f.run_until_state(State::ANGRY_IDLE, 80));
  // The store is spent although no chew took place, so a fizzled ultimate has to be earned again
  // from zero.
  EXPECT_DOUBLE_EQ(f.ability->get_ultimate_charge(), 0.0);
  EXPECT_EQ(f.ability->get_landing_mark(), nullptr);
}

TEST(BigDogUltimate, EnergyBarShowsWholePercentsAndFlashesFromEightyPercent) {
  DogBattle f;
  f.spawn_dog({400, 360});
  ActorBody* enemy = f.dummy("enemy", {700, 360});
  f.start_battle();
  auto* row = f.ability->get_ultimate_ui();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->get_parent(), f.dog->vfx_root);
  struct Step {
    double add;
    const char* percent;
  } steps[] = {{1, "0%"}, {1, "1%"}, {148, "50%"}, {90, "80%"}};
  for (const Step& s : steps) {
    f.hit_dog(enemy, s.add);
    f.driver.frame();
    EXPECT_EQ(f.ability->get_ultimate_percent_label()->get_text(), s.percent);
  }
  EXPECT_NEAR(f.ability->get_ultimate_bar()->get_value(), 240.0, 1e-9);
  engine::Color base(1.0f, 0.68f, 0.12f);
  bool flashed = false;
  // The colour changes over time, so it is sampled each frame for up to 40 frames, about 0.67 s,
  // until the green channel has moved clearly away from the base. The store is at exactly 80
  // percent, so the threshold itself counts.
  for (int i = 0; i < 40 && !flashed; ++i) {
    f.driver.frame();
    engine::Color c = f.ability->get_ultimate_fill_color();
    flashed = std::abs(c.g - base.g) > 0.1f;
  }
  EXPECT_TRUE(flashed);
  EXPECT_TRUE(row->is_visible());
  BattleFixture::health(f.dog)->apply_damage(1e9, nullptr);
  f.driver.frame();
  // Either a removed or a hidden bar is accepted, and the null check has to come first.
  EXPECT_TRUE(f.ability->get_ultimate_ui() == nullptr || !f.ability->get_ultimate_ui()->is_visible())
      << "no bar on a dead dog";
}

// Drives the status by hand, without the ability's state chain, to check its phases and its
// clean-up alone.
TEST(BigDogChewStatus, HoldAndStunDetailsOnAnyVictim) {
  DogBattle f;
  f.spawn_dog({400, 360});
  ActorBody* slow = f.spawn(make_definition("slow", {HIT_LOG}, 1000, 0.0), {600, 360}, 1);
  f.start_battle();
  auto* status = slow->get_status_controller()->add_status_as<BigDogChewSuppressedStatus>(
      BigDogChewSuppressedStatus::SCRIPT, engine::StringName(BigDogChewSuppressedStatus::NODE_NAME));
  f.driver.frame(5);
  // The same object is started by begin_chew right after this, so being finished without ever
  // having begun must not remove it.
  EXPECT_EQ(status->get_phase(), Phase::FINISHED) << "a status that never began does nothing";
  status->begin_chew(f.dog, nullptr, 15.0, 0.6, 0.3, 0.5, 0.5, false, nullptr, Vec2(1, 1), Vec2(), 115);
  EXPECT_TRUE(f.dog->has_collision_exception_with(slow));
  status->hold_for_ultimate_prep();
  f.driver.frame(40);
  EXPECT_EQ(status->get_phase(), Phase::HELD) << "a hold never ends by itself";
  EXPECT_TRUE(hit_log(slow)->hits.empty());
  EXPECT_NE(slow->get_presentation_offset(), Vec2()) << "held victims still shake";
  status->cancel_without_fling();
  // Offset and collision exception are checked with no frame in between, so the cancel has to undo
  // both within the call.
  EXPECT_EQ(slow->get_presentation_offset(), Vec2());
  EXPECT_FALSE(f.dog->has_collision_exception_with(slow));

  // A victim with no speed is not flung.
  auto* second = slow->get_status_controller()->add_status_as<BigDogChewSuppressedStatus>(
      BigDogChewSuppressedStatus::SCRIPT, engine::StringName(BigDogChewSuppressedStatus::NODE_NAME));
  ASSERT_NE(second, nullptr) << "the name is free again at once";
  second->begin_chew(f.dog, nullptr, 15.0, 0.3, 0.3, 0.5, 2.0, false, nullptr, Vec2(1, 1), Vec2(), 115);
  ASSERT_TRUE(f.driver.run_until([&] { return second->is_stunned(); }, 60));
  // One more frame lets any fling show in the body's velocity before it is compared with zero.
  f.driver.frame();
  EXPECT_NEAR(slow->get_linear_velocity().length(), 0.0, 1e-3);
}
