// The hoodlum's kit in a small headless battle: the hoodlum from his real data
// against still dummies that log every hit, his scooter made from its real
// data, the bomb on a wreck, the tiger's roar, and a wheel battle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/render/canvas.hpp"
#include "game/fighter/fear_queries.hpp"
#include "game/kits/hoodlum/hoodlum_ability.hpp"
#include "game/kits/hoodlum/hoodlum_keys.hpp"
#include "game/kits/hoodlum/scooter_abilities.hpp"
#include "game/kits/kravo/kravo_truck_ability.hpp"
#include "game/kits/tiger/tiger_ability.hpp"
#include "engine/core/paths.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/fighter/fighter_preparation.hpp"
#include "support/kit_test_support.hpp"
#include "support/scratch_dir.hpp"
#include "support/wheel_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;
using Mode = HoodlumAbility::Mode;

namespace {

constexpr double FRAME = 1.0 / 60.0;
const std::string HOODLUM = "scripts/abilities/hoodlum_ability";
constexpr const char* PIN = "tests/hoodlum_pin_status";

// Holds its carrier still whatever its kit asks.
class PinStatus : public BaseStatus {
 public:
  PinStatus() : BaseStatus("HoodlumPinStatus") {}
  // The stop is asked for again on every tick, so it holds for as long as the status stays. A
  // carrier without a movement controller is passed over.
  void on_physics_tick(double) override {
    if (auto* movement = context->controller<MovementController>())
      movement->submit_request(MovementRequest::stop(this, 5000));
  }
};
// Makes the status known under its path, which is how `pin` asks for it; without the registration
// there is nothing to look up by that name.
ARENA_REGISTER_COMPONENT(PIN, PinStatus);

// A battle fixture with shortcuts for the hoodlum, his scooter and its bomb. The default arena
// runs from (265, 80) to (1015, 640), and the positions in the cases below are chosen for it
// unless they pass another size.
struct HoodlumBattle : BattleFixture {
  // The first one spawned; later ones do not replace it, and the helpers without a fighter
  // argument act on this one.
  ActorBody* hoodlum = nullptr;
  // Counts deaths the registry reports for any hoodlum, not just the first, and so shows whether a
  // single death is announced twice.
  int hoodlum_deaths = 0;

  explicit HoodlumBattle(Vec2 size = {750, 560}) : BattleFixture({265, 80}, size) {
    registry->actor_died.connect(
        [this](ActorBody* a) {
          if (a->actor_id == engine::StringName(hoodlum_keys::ACTOR_ID)) ++hoodlum_deaths;
        },
        scene);
  }
  // A negative pool means "leave the data alone". `data_max_hp` changes the record's own maximum,
  // `human_max_hp` the ability's parameter for the pool he has on foot.
  ActorBody* spawn_hoodlum(Vec2 at, int team = 0, double data_max_hp = -1.0, double human_max_hp = -1.0) {
    ActorDefinitionPtr def = fighter_definition("hoodlum", {HOODLUM, HIT_LOG});
    if (data_max_hp > 0.0) def->max_hp = data_max_hp;
    if (human_max_hp > 0.0) {
      engine::Value& params = def->ability_parameters["HoodlumAbility"];
      // If his record holds no parameter map under that name, the override is dropped without a
      // word and he keeps the normal pool.
      if (engine::ValueMap* map = params.map_ptr()) map->set("human_max_hp", human_max_hp);
    }
    ActorBody* h = spawn(def, at, team, team);
    // Runs the deferred calls now, so that cases which look at him before the first frame see a
    // fighter whose setup is done.
    tree.flush_deferred();
    if (!hoodlum) hoodlum = h;
    return h;
  }
  // The large default pool lets a dummy take stabs and burns for many seconds without dying; the
  // bomb's ring still kills it.
  ActorBody* dummy(const std::string& id, Vec2 at, int team = 1, double hp = 100000.0) {
    ActorBody* d = spawn(dummy_definition(id, hp), at, team, team);
    tree.flush_deferred();
    return d;
  }
  static HoodlumAbility* ability(ActorBody* h) {
    return h->get_ability_controller()->get_ability_as<HoodlumAbility>(HoodlumAbility::NODE_NAME);
  }
  HoodlumAbility* ability() const { return ability(hoodlum); }
  static ScooterSelfDestructAbility* bomb(ActorBody* scooter) {
    return scooter->get_ability_controller()->get_ability_as<ScooterSelfDestructAbility>(
        ScooterSelfDestructAbility::NODE_NAME);
  }
  // Dead, or already faded out and removed.
  static bool down(const engine::Weak<ActorBody>& a) { return !a.get() || !a.get()->is_alive(); }
  // Nothing here takes the status off again. A pinned body can still be placed with `move_now`,
  // which the cases use to set exact distances.
  static void pin(ActorBody* a) { a->get_status_controller()->add_status(PIN); }
  // Goes through the combat service like a real blow, so the hooks that throw him off the scooter
  // run. Setting hit points directly, as other cases do, is the way to kill without a blow.
  void hit(ActorBody* target, double amount, ActorBody* source) {
    combat->submit_damage(DamageRequest::create(source, target, amount, target->get_global_position()));
  }
  // Throws the started hoodlum off a wreck that goes at once (no bomb, no
  // remount), waits out his tumble and pins him at `at`.
  bool stand_on_foot(ActorBody* attacker, Vec2 at) {
    // Starts the battle itself, so callers must not have done so, and acts on the first hoodlum
    // spawned.
    start_battle();
    // More than the scooter's 1000, so the split comes at once and no dash has to be waited for.
    hit(hoodlum, 5000.0, attacker);
    if (ActorBody* wreck = ability()->get_scooter_entity()) wreck->queue_free();
    // The tumble takes 1.25 s, so 2 s are enough; the helper reports false if he is still not on
    // foot by then.
    if (run_until([&] { return ability()->get_mode() == Mode::ON_FOOT; }, 2.0) < 0.0) return false;
    pin(hoodlum);
    hoodlum->move_now(at);
    return true;
  }
  double now() const { return tree.get_game_time(); }
  template <typename F>
  double run_until(F done, double seconds) {
    // Steps first and asks afterwards, so at least one frame passes even if the condition already
    // holds. The result is the game time of the first frame that meets it, or -1 when time runs
    // out, which is why callers compare with 0. Adding 0.5 rounds to whole frames instead of
    // cutting one off.
    for (int i = 0, n = static_cast<int>(seconds * 60.0 + 0.5); i < n; ++i) {
      driver.frame();
      if (done()) return now();
    }
    return -1.0;
  }
  // Makes the playable rectangle end at x = `right`, walls staying where they are,
  // so a dash to the right crosses the arena's edge (20 px inside it) in open floor.
  void set_arena_right(float right) { scene->arena = engine::Rect2({265, 80}, {right - 265, 560}); }
};

}  // namespace

TEST(HoodlumRiding, StartsRidingOnTheFullScooterPoolWhateverHisData) {
  // One value below the scooter's pool and one above it: both must end at 1000, since the ability
  // sets the pool while he rides.
  for (double data_hp : {100.0, 5000.0}) {
    HoodlumBattle f;
    ActorBody* h = f.spawn_hoodlum({500, 360}, 0, data_hp);
    auto* health = HoodlumBattle::health(h);
    EXPECT_DOUBLE_EQ(health->max_hp, 1000.0) << data_hp;
    EXPECT_DOUBLE_EQ(health->current_hp, 1000.0) << data_hp;
    EXPECT_TRUE(f.ability()->is_riding_scooter());
    EXPECT_TRUE(is_spared_from_fear(h)) << "riding, the tiger spares him";
    EXPECT_DOUBLE_EQ(h->get_mass(), 5.0);
  }
}

TEST(HoodlumRiding, BurnsOutAfterTheFirstCooldownThenDashesAt720) {
  HoodlumBattle f;
  f.spawn_hoodlum({400, 360});
  f.dummy("target", {900, 360});
  f.start_battle();
  const double start = f.now();
  double burnout = f.run_until([&] { return f.ability()->get_mode() == Mode::BURNOUT_AIM; }, 2.0);
  EXPECT_NEAR(burnout - start, 0.55, 2 * FRAME);
  EXPECT_NEAR(f.ability()->get_dash_dir().x, 1.0, 0.02) << "aimed at the target";
  // These 20 frames are a third of a second, inside the 1.05 s of aiming; the mode is asked again
  // so that a frame outside it is not held to standing still.
  for (int i = 0; i < 20; ++i) {
    f.driver.frame();
    if (f.ability()->get_mode() == Mode::BURNOUT_AIM) {
      EXPECT_LT(f.hoodlum->get_linear_velocity().length(), 1.0f);
    }
  }
  double dash = f.run_until([&] { return f.ability()->get_mode() == Mode::WHEELIE_DASH; }, 2.0);
  EXPECT_NEAR(dash - burnout, 1.05, 2 * FRAME);
  // Gives the dash two frames to reach its velocity before it is measured.
  f.driver.frame(2);
  EXPECT_NEAR(f.hoodlum->get_linear_velocity().x, 720.0, 1.0);
  EXPECT_TRUE(f.ability()->is_riding_scooter());
}

TEST(HoodlumRiding, WithoutAnEnemyThereIsNoBurnout) {
  HoodlumBattle f;
  f.spawn_hoodlum({400, 360});
  f.start_battle();
  // Two seconds are far beyond the first cooldown of 0.55 s, so it is the missing enemy that holds
  // the burnout back.
  f.driver.frame(120);
  EXPECT_EQ(f.ability()->get_mode(), Mode::RIDING_IDLE);
  EXPECT_NEAR(f.hoodlum->get_linear_velocity().length(), 360.0, 1.0) << "he rides on at his riding speed";
}

// A dash toward a target beyond the arena's edge crashes at the edge.
struct CrashCase {
  const char* what;
  double hurt;  // riding damage before the dash
  double heal;  // healed after it
  // Expected pool after the crash, which costs the scooter 100: 1000 - 100 = 900, 1000 - 300 - 100
  // = 600, and 1000 - 300 + 200 - 100 = 800.
  double scooter_hp;
};

TEST(HoodlumCrash, TheCrashLeavesTheScooterAndTakesFiftyOffHim) {
  const CrashCase cases[] = {
      {"full pools", 0.0, 0.0, 900.0},
      {"hurt", 300.0, 0.0, 600.0},
      // A heal reaches only the controller; the crash still starts from it.
      {"hurt then healed", 300.0, 200.0, 800.0},
  };
  for (const auto& c : cases) {
    HoodlumBattle f;
    // The dash now ends at x = 780, 20 px inside the new edge, while the target at 950 keeps it
    // aimed beyond that.
    f.set_arena_right(800.0f);
    ActorBody* h = f.spawn_hoodlum({450, 360});
    ActorBody* target = f.dummy("target", {950, 360});
    f.start_battle();
    if (c.hurt > 0.0) f.hit(h, c.hurt, target);
    if (c.heal > 0.0) HoodlumBattle::health(h)->heal(c.heal);
    // Cooldown, aiming and the way to the edge take about 2 s together, so 4 s leave room.
    double crash = f.run_until([&] { return f.ability()->get_mode() == Mode::CRASH_SPLIT; }, 4.0);
    ASSERT_GT(crash, 0.0) << c.what;
    EXPECT_GT(h->get_global_position().x, 750.0f) << c.what << ": past the edge, not before";
    ActorBody* scooter = f.ability()->get_scooter_entity();
    ASSERT_TRUE(scooter) << c.what;
    // The scooter is a fighter's body but not a registered fighter, which keeps it out of what
    // goes by the registry, such as the bomb's ring.
    EXPECT_FALSE(f.registry->is_registered(scooter)) << c.what;
    EXPECT_EQ(scooter->team_id, h->team_id);
    auto* scooter_health = HoodlumBattle::health(scooter);
    EXPECT_DOUBLE_EQ(scooter_health->max_hp, 1000.0) << c.what;
    EXPECT_DOUBLE_EQ(scooter_health->current_hp, c.scooter_hp) << c.what;
    EXPECT_DOUBLE_EQ(f.ability()->get_scooter_hp(), c.scooter_hp) << c.what;
    EXPECT_DOUBLE_EQ(HoodlumBattle::health(h)->max_hp, 700.0) << c.what;
    // On foot he has a pool of his own, 700, and the crash takes 50 from it. Damage taken while
    // riding does not reach it: all three cases end at 650.
    EXPECT_DOUBLE_EQ(HoodlumBattle::health(h)->current_hp, 650.0) << c.what;
    EXPECT_FALSE(f.ability()->is_riding_scooter());
    EXPECT_FALSE(is_spared_from_fear(h));
    // The two bodies separate at the same place, and the exception keeps them from colliding with
    // each other there.
    EXPECT_TRUE(h->has_collision_exception_with(scooter));
    double landed = f.run_until([&] { return f.ability()->get_mode() == Mode::ON_FOOT; }, 2.0);
    EXPECT_NEAR(landed - crash, 1.25, 2 * FRAME) << c.what;
    EXPECT_DOUBLE_EQ(h->get_mass(), 2.0);
  }
}

TEST(HoodlumCrash, ADashSetOffFromAWallAtHisBackDoesNotCrashIntoIt) {
  HoodlumBattle f;
  ActorBody* h = f.spawn_hoodlum({300, 360});
  f.dummy("target", {900, 360});
  f.start_battle();
  ASSERT_GT(f.run_until([&] { return f.ability()->get_mode() == Mode::BURNOUT_AIM; }, 3.0), 0.0);
  // Moved during the burnout, after the direction is fixed, so the dash begins at the wall and
  // leads away from it.
  h->move_now({265.0f + 34.0f, 360.0f});  // revving against the left wall
  ASSERT_GT(f.run_until([&] { return f.ability()->get_mode() == Mode::WHEELIE_DASH; }, 3.0), 0.0);
  for (int i = 0; i < 20; ++i) {
    f.driver.frame();
    ASSERT_EQ(f.ability()->get_mode(), Mode::WHEELIE_DASH) << "frame " << i;
  }
  // From 299, 20 frames at 720 px/s carry him about 240 px; a dash that had stuck to the wall
  // would still be near 300.
  EXPECT_GT(h->get_global_position().x, 400.0f);
}

TEST(HoodlumCrash, AFiveThousandBlowWhileRidingLeavesHimOnFootAndTheScooterDeadWithItsBombCounting) {
  HoodlumBattle f;
  ActorBody* h = f.spawn_hoodlum({500, 360});
  ActorBody* enemy = f.dummy("enemy", {800, 360});
  f.start_battle();
  f.hit(h, 5000.0, enemy);
  EXPECT_TRUE(h->is_alive());
  EXPECT_EQ(f.ability()->get_mode(), Mode::CRASH_SPLIT);
  // The part of the blow beyond the scooter's pool is not carried over to him: he pays the same 50
  // as in a crash at the edge.
  EXPECT_DOUBLE_EQ(HoodlumBattle::health(h)->current_hp, 650.0);
  EXPECT_DOUBLE_EQ(f.ability()->get_scooter_hp(), 0.0);
  ActorBody* scooter = f.ability()->get_scooter_entity();
  ASSERT_TRUE(scooter);
  EXPECT_FALSE(scooter->is_alive()) << "dead from birth";
  EXPECT_TRUE(f.bomb(scooter)->is_counting_down());
  EXPECT_TRUE(scooter->get_meta(hoodlum_keys::SELF_DESTRUCT_META).truthy());
  ASSERT_TRUE(f.bomb(scooter)->get_run_label());
  EXPECT_EQ(f.bomb(scooter)->get_run_label()->get_text(), "快跑！");

  // Standing on the wreck never puts him back on it.
  for (int i = 0; i < 150; ++i) {
    if (ActorBody* s = f.ability()->get_scooter_entity()) h->move_now(s->get_global_position() + Vec2(40, 0));
    f.driver.frame();
    ASSERT_FALSE(f.ability()->is_riding_scooter());
  }
}

// The scooter is made mid-battle: its frames (the wreck's too) and its sounds
// were decoded when he was made, so no battle frame waits for a file.
TEST(HoodlumCrash, TheScooterLeftInTheBattleDecodesNoFile) {
  struct Case {
    const char* what;
    bool wreck;  // thrown off by a blow that destroys the scooter, else by a dash past the edge
  };
  const Case cases[] = {{"a crash at the edge", false}, {"a destroying blow", true}};
  for (const Case& c : cases) {
    engine::clear_texture_cache();  // what earlier tests decoded must not hide a late decode
    HoodlumBattle f;
    f.set_arena_right(800.0f);
    ActorBody* h = f.spawn_hoodlum({450, 360});
    ActorBody* target = f.dummy("target", {950, 360});
    // Both counters are read after the fighters are made and before the battle starts, so decoding
    // during the spawn is allowed and anything later shows as a difference.
    const std::uint64_t images = engine::decoded_image_count();
    const std::uint64_t sounds = engine::AudioStream::decode_count();
    f.start_battle();
    if (c.wreck) f.hit(h, 5000.0, target);
    ASSERT_GT(f.run_until([&] { return f.ability()->get_scooter_entity() != nullptr; }, 4.0), 0.0) << c.what;
    // The wreck's bomb goes off and the scooter dies and fades: every picture it has is shown.
    f.run_until([] { return false; }, 6.0);
    EXPECT_EQ(engine::decoded_image_count(), images) << c.what;
    EXPECT_EQ(engine::AudioStream::decode_count(), sounds) << c.what;
  }
  // Leaves an empty cache behind, so later cases do not depend on what this one loaded.
  engine::clear_texture_cache();
}

// The battle's preparation, run while its loading screen shows, decodes the scooter's pictures with
// his own, so not even making him at the battle's start waits for one.
TEST(HoodlumCrash, PreparingHimDecodesTheScootersPicturesAhead) {
  // Starts cold; pictures left in the cache by earlier cases would make the count below hold
  // without any preparation.
  engine::clear_texture_cache();
  ConstActorDefinitionPtr hoodlum = ActorCatalog::load_actor_definition("data/actors/hoodlum");
  ConstActorDefinitionPtr scooter = ActorCatalog::load_actor_definition(hoodlum_keys::SCOOTER_ACTOR_PATH);
  ASSERT_TRUE(hoodlum && scooter);
  {
    // Only the hoodlum is handed over. The scooter's pictures have to come along through him.
    FighterPreparation prepared({hoodlum});
    prepared.wait();
    // Counted once the preparation has finished. Loading a picture that is already cached leaves
    // the counter alone, so an equal count means that every picture was ready.
    const std::uint64_t images = engine::decoded_image_count();
    const std::vector<std::string> pictures = ActorBody::image_paths_of(*scooter);
    ASSERT_FALSE(pictures.empty());
    for (const std::string& path : pictures) EXPECT_TRUE(engine::load_texture(path)) << path;
    EXPECT_EQ(engine::decoded_image_count(), images);
  }
  engine::clear_texture_cache();
}

// The crash split deals its own blows while the killing blow's hook still runs.
TEST(HoodlumCrash, ADestroyingBlowOnASmallHumanPoolKillsHimOnceAndDefusesHisBomb) {
  // The split costs him 50, so pools of 20 and 50 end in death and 51 leaves exactly 1. The pool
  // of 50 covers the edge where he lands on zero.
  struct Case {
    double human_pool;
    bool survives;
  } cases[] = {{20.0, false}, {50.0, false}, {51.0, true}};
  for (const auto& c : cases) {
    HoodlumBattle f;
    ActorBody* h = f.spawn_hoodlum({500, 360}, 0, -1.0, c.human_pool);
    ActorBody* enemy = f.dummy("enemy", {800, 360});
    f.start_battle();
    // Deaths are counted at his health controller as well as at the registry, because a blow
    // nested inside another could announce the death twice at either place.
    int died_signals = 0;
    HoodlumBattle::health(h)->died.connect([&](ActorBody*) { ++died_signals; }, f.scene);
    f.hit(h, 5000.0, enemy);
    EXPECT_EQ(h->is_alive(), c.survives) << c.human_pool;
    if (c.survives) {
      EXPECT_DOUBLE_EQ(HoodlumBattle::health(h)->current_hp, 1.0);
      continue;
    }
    EXPECT_EQ(died_signals, 1) << c.human_pool;
    EXPECT_EQ(f.hoodlum_deaths, 1) << c.human_pool;
    EXPECT_EQ(f.ability()->get_scooter_entity(), nullptr) << "released at his death";
    EXPECT_EQ(f.ability()->get_dj_player(), nullptr);
    // Six seconds are well past the 3.5 s fuse, so a bomb still counting would have gone off and
    // killed the enemy.
    f.driver.frame(360);
    EXPECT_TRUE(enemy->is_alive()) << c.human_pool << ": the wreck went before its bomb";
    EXPECT_EQ(f.scene->find_child(hoodlum_keys::SHOCKWAVE_NODE), nullptr);
    EXPECT_EQ(died_signals, 1);
  }
}

TEST(HoodlumOnFoot, AttacksNearEnemiesAtMostOncePerCooldownOfOnFootTime) {
  HoodlumBattle f;
  f.spawn_hoodlum({500, 360});
  // Far out of reach while he is being put on foot, so that no attack starts before the counting
  // does.
  ActorBody* enemy = f.dummy("enemy", {900, 200});
  ASSERT_TRUE(f.stand_on_foot(enemy, {500, 360}));
  // 100 px away, inside his reach of 145.
  enemy->move_now({600, 360});

  std::vector<double> attacks;  // the moments a pose starts
  int stabs = 0, cigarettes_planted = 0;
  Mode last = f.ability()->get_mode();
  std::size_t hits_seen = 0;
  int cigarettes_seen = 0;
  for (int i = 0; i < 8 * 60; ++i) {
    f.driver.frame();
    // The log only grows here, so `hits_seen` marks where the last frame stopped and each hit is
    // looked at once. A stab deals 35 and a burn 15, which tells the two apart.
    const auto& hits = hit_log(enemy)->hits;
    for (; hits_seen < hits.size(); ++hits_seen) {
      const double amount = hits[hits_seen].amount;
      EXPECT_TRUE(amount == 35.0 || amount == 15.0) << amount;
      if (amount == 35.0) ++stabs;
    }
    int now_cigarettes = f.ability()->get_cigarette_count();
    // Only increases count as planted; a falling number means that cigarettes have burnt out.
    if (now_cigarettes > cigarettes_seen) cigarettes_planted += now_cigarettes - cigarettes_seen;
    cigarettes_seen = now_cigarettes;
    Mode mode = f.ability()->get_mode();
    // Noted on the change into the pose, so a pose lasting several frames is one attack.
    if (mode == Mode::BURNING_ATTACK && last != Mode::BURNING_ATTACK) attacks.push_back(f.now());
    last = mode;
  }
  ASSERT_GE(attacks.size(), 6u);
  // The cooldown of 0.4 s runs only while he is simply on foot, so the 0.18 s of the pose come on
  // top: 0.58 s from one start to the next, less a frame and a half for the stepping.
  for (std::size_t i = 1; i < attacks.size(); ++i)
    EXPECT_GE(attacks[i] - attacks[i - 1], 0.4 + 0.18 - 1.5 * FRAME) << "the pose's time does not count";
  EXPECT_GT(stabs, 0);
  EXPECT_GT(cigarettes_planted, 0);
  EXPECT_EQ(static_cast<int>(attacks.size()), stabs + cigarettes_planted) << "every attack stabs or plants";
  double burns = 0.0;
  for (const auto& hit : hit_log(enemy)->hits)
    if (hit.amount == 15.0) ++burns;
  EXPECT_LE(burns, 10.0 * cigarettes_planted) << "a cigarette burns at most ten times";
}

// On foot he goes for an enemy within his reach of 145 measured between where both stand in the
// arena, wherever the fighters' container itself is placed.
TEST(HoodlumOnFoot, GoesForAnEnemyWithinReachWhereverTheFightersContainerStands) {
  struct Case {
    const char* what;
    Vec2 container;  // where the fighters' container is moved before anyone is made
    float apart;     // the enemy's distance to his right
    bool attacks;
  };
  const Case cases[] = {
      {"within reach", {0, 0}, 120.0f, true},
      {"beyond reach", {0, 0}, 170.0f, false},
      {"within reach, container moved", {300, -120}, 120.0f, true},
      {"beyond reach, container moved", {250, -90}, 170.0f, false},
  };
  for (const Case& c : cases) {
    HoodlumBattle f;
    // Must come before any fighter is spawned. A distance that mixed local and global positions
    // would then be off by the container's shift, and the two moved cases would turn out the other
    // way or by luck.
    f.actor_root->set_position(c.container);
    f.spawn_hoodlum({500, 360});
    ActorBody* enemy = f.dummy("enemy", {900, 200});
    ASSERT_TRUE(f.stand_on_foot(enemy, {500, 360})) << c.what;
    // Keeps the enemy exactly `apart` away, 25 px to either side of the limit of 145.
    HoodlumBattle::pin(enemy);
    enemy->move_now({500.0f + c.apart, 360.0f});
    // 1.5 s hold several cooldowns of 0.4 s, so a case without an attack had more than one chance
    // to make one.
    const bool attacked = f.run_until([&] { return f.ability()->get_mode() == Mode::BURNING_ATTACK; }, 1.5) > 0.0;
    EXPECT_EQ(attacked, c.attacks) << c.what;
  }
}

TEST(HoodlumOnFoot, ACigaretteBurnsFifteenEveryHalfSecondForFiveSecondsAndDiesWithItsVictim) {
  HoodlumBattle f;
  f.spawn_hoodlum({500, 360});
  ActorBody* enemy = f.dummy("enemy", {900, 200});
  ASSERT_TRUE(f.stand_on_foot(enemy, {500, 360}));
  // Stand the victim in reach until the first cigarette is planted, then far off.
  enemy->move_now({600, 360});
  // An attack either stabs or plants, and which one comes is not fixed here, so the loop drops
  // stabs from the log until the first cigarette appears.
  double planted = -1.0;
  for (int i = 0; i < 600 && planted < 0.0; ++i) {
    f.driver.frame();
    if (f.ability()->get_cigarette_count() > 0) planted = f.now();
    else if (!hit_log(enemy)->hits.empty()) {
      hit_log(enemy)->hits.clear();  // a stab: wait for the next attack
    }
  }
  ASSERT_GT(planted, 0.0);
  // Almost 500 px from him, so no more stabs or cigarettes can follow and what is logged from now
  // on comes from the one cigarette.
  enemy->move_now({950, 560});
  HoodlumBattle::pin(enemy);
  hit_log(enemy)->hits.clear();
  ASSERT_TRUE(enemy->find_child(hoodlum_keys::CIGARETTE_NODE, false) != nullptr);
  f.run_until([&] { return f.ability()->get_cigarette_count() == 0; }, 6.0);
  // A copy, so the list stays as it is while the case goes on and the live log fills up again.
  const auto burns = hit_log(enemy)->hits;
  ASSERT_EQ(burns.size(), 10u);
  for (std::size_t i = 0; i < burns.size(); ++i) {
    EXPECT_DOUBLE_EQ(burns[i].amount, 15.0);
    // Burns are counted from the planting, the first after half a second: i = 0 falls at 0.5 s and
    // i = 9 at 5.0 s.
    EXPECT_NEAR(burns[i].game_time - planted, 0.5 * static_cast<double>(i + 1), 2 * FRAME) << i;
  }

  // A victim that dies loses its cigarettes at once.
  enemy->move_now({600, 360});
  f.run_until([&] { return f.ability()->get_cigarette_count() > 0; }, 6.0);
  ASSERT_GT(f.ability()->get_cigarette_count(), 0);
  enemy->move_now({950, 560});
  // Sets the pool directly, so the death comes without a blow from anyone and the cleanup has to
  // follow from the death itself.
  HoodlumBattle::health(enemy)->set_current_hp(0.0);
  f.driver.frame();
  EXPECT_EQ(f.ability()->get_cigarette_count(), 0);
}

TEST(HoodlumRemount, NotWithinTwoSecondsOfTheCrashThenBackOnWithTheDjResumingWhereItStopped) {
  HoodlumBattle f;
  f.set_arena_right(800.0f);
  ActorBody* h = f.spawn_hoodlum({450, 360});
  f.dummy("target", {950, 360});
  f.start_battle();
  f.driver.frame(30);
  engine::AudioPlayer* dj = f.ability()->get_dj_player();
  ASSERT_TRUE(dj);
  EXPECT_TRUE(dj->is_in_group(hoodlum_keys::BATTLE_AUDIO_GROUP));
  double crash = f.run_until([&] { return f.ability()->get_mode() == Mode::CRASH_SPLIT; }, 4.0);
  ASSERT_GT(crash, 0.0);
  f.driver.frame();
  EXPECT_EQ(f.ability()->get_dj_player(), nullptr) << "thrown off, the music stops";
  const double stopped_at = f.ability()->get_dj_playback_position();
  // A crash cannot come before the 0.55 s cooldown and the 1.05 s of aiming are over, so the music
  // has run for more than a second.
  EXPECT_GT(stopped_at, 1.0);
  ActorBody* scooter = f.ability()->get_scooter_entity();
  ASSERT_TRUE(scooter);
  // A rolling scooter would drag him along with it through the placement below.
  HoodlumBattle::pin(scooter);
  engine::Weak<ActorBody> scooter_weak(scooter);
  double remount = f.run_until(
      [&] {
        // He is put beside the scooter on every frame, so distance never stands in the way and
        // only the two seconds decide. The scooter is asked for anew because it vanishes when he
        // mounts.
        if (ActorBody* s = f.ability()->get_scooter_entity()) h->move_now(s->get_global_position() + Vec2(-60, 0));
        return f.ability()->is_riding_scooter();
      },
      4.0);
  ASSERT_GT(remount, 0.0);
  EXPECT_NEAR(remount - crash, 2.0, 3 * FRAME);
  EXPECT_EQ(scooter_weak.get(), nullptr) << "he rides off on it: the parked one goes";
  EXPECT_FALSE(f.ability()->has_scooter_exception());
  EXPECT_DOUBLE_EQ(HoodlumBattle::health(h)->current_hp, 900.0) << "the scooter pool as recorded at the crash";
  EXPECT_DOUBLE_EQ(f.ability()->get_human_hp(), 650.0);
  f.driver.frame();
  // Fetched again: the first player is gone since the crash, and he gets another one on remounting
  // that takes up the stored position.
  dj = f.ability()->get_dj_player();
  ASSERT_TRUE(dj);
  EXPECT_NEAR(dj->get_playback_position(), stopped_at, 2 * FRAME);

  f.battle->stop_all_battle_audio();
  EXPECT_FALSE(dj->is_playing()) << "the teardown stops the DJ with the battle's sounds";
}

TEST(ScooterBomb, CountsDownThreeAndAHalfSecondsThenHoldsTheEndWhileTheRingKillsEveryone) {
  HoodlumBattle f;
  ActorBody* h = f.spawn_hoodlum({500, 360});
  ActorBody* enemy = f.dummy("enemy", {900, 500});
  ActorBody* far_enemy = f.dummy("far", {300, 150});
  f.start_battle();
  f.hit(h, 5000.0, enemy);
  ActorBody* scooter = f.ability()->get_scooter_entity();
  ASSERT_TRUE(scooter);
  auto* bomb = HoodlumBattle::bomb(scooter);
  const double armed = f.now();
  double boom = f.run_until([&] { return bomb->has_exploded(); }, 5.0);
  EXPECT_NEAR(boom - armed, 3.5, 2 * FRAME);
  // The lock holds back the end of the battle. It is taken at the explosion and given up 4.5 s
  // later, and only then is the result decided.
  EXPECT_EQ(f.battle->get_presentation_lock_count(), 1);
  // The dead fade out and are removed while the ring is still spreading, so they are followed by
  // weak handles; `down` takes a vanished fighter for a dead one.
  engine::Weak<ActorBody> e1(enemy), e2(far_enemy), e3(h);
  ASSERT_TRUE(f.run_until([&] { return HoodlumBattle::down(e1) && HoodlumBattle::down(e2) && HoodlumBattle::down(e3); }, 2.0) > 0.0)
      << "the ring reaches every registered fighter of the duel arena, the hoodlum on foot too";
  EXPECT_FALSE(f.battle->get_outcome().resolved) << "held while the blast is heard";
  double released = f.run_until([&] { return f.battle->get_presentation_lock_count() == 0; }, 6.0);
  EXPECT_NEAR(released - boom, 4.5, 2 * FRAME);
  EXPECT_TRUE(f.battle->get_outcome().resolved);
  EXPECT_TRUE(f.battle->get_outcome().no_survivors);
}

// A scratch data root whose scooter has no bomb sounds (the hoodlum keeps his real record).
struct SilentScooterRoot {
  SilentScooterRoot() {
    root.write("data/actors/hoodlum_scooter.json",
               R"({"id": "hoodlum_scooter", "max_hp": 1000, "controller_scripts": [
                   "scripts/controllers/ability_controller", "scripts/controllers/animation_controller",
                   "scripts/controllers/audio_controller", "scripts/controllers/health_controller",
                   "scripts/controllers/movement_controller", "scripts/controllers/status_controller"],
                   "ability_scripts": ["scripts/abilities/scooter_hit_audio_ability",
                                       "scripts/abilities/scooter_self_destruct_ability"]})");
    // The root is switched first and the cache emptied after it, so the next lookup reads the
    // scratch record instead of a definition kept from the real data.
    engine::set_data_root(root.path());
    ActorCatalog::clear_cache();
  }
  ~SilentScooterRoot() {
    // Puts the real data back for the cases that follow; definitions read from the scratch root
    // must not stay in the cache. This runs before the member `root` is destroyed.
    ActorCatalog::clear_cache();
    engine::set_data_root({});
  }
  ScratchDir root;
};

TEST(ScooterBomb, WithoutItsSoundsTheFuseLastsThreeAndAHalfSecondsAndTheHoldFourAndAHalf) {
  // Loaded while the real data root is still in place: the scratch root holds a record for the
  // scooter alone.
  ActorDefinitionPtr def = fighter_definition("hoodlum", {HOODLUM});
  ASSERT_TRUE(def);
  // Declared before the battle and so destroyed after it, which keeps the scratch data in place
  // for the battle's whole life.
  SilentScooterRoot silent;
  HoodlumBattle f;
  // Spawned directly, because `spawn_hoodlum` would look up his record under the scratch root. The
  // fixture's pointer therefore has to be set by hand.
  f.hoodlum = f.spawn(def, {500, 360}, 0, 0);
  ActorBody* enemy = f.dummy("enemy", {900, 360});
  f.start_battle();
  f.hit(f.hoodlum, 5000.0, enemy);
  ActorBody* wreck = f.ability()->get_scooter_entity();
  ASSERT_TRUE(wreck);
  auto* bomb = HoodlumBattle::bomb(wreck);
  ASSERT_TRUE(bomb->is_counting_down());
  // There is no player whose end could mark the explosion, so the fuse and the hold must fall back
  // on fixed times.
  EXPECT_EQ(bomb->get_countdown_player(), nullptr);
  const double armed = f.now();
  double boom = f.run_until([&] { return bomb->has_exploded(); }, 5.0);
  EXPECT_NEAR(boom - armed, 3.5, 2 * FRAME);
  double released = f.run_until([&] { return f.battle->get_presentation_lock_count() == 0; }, 6.0);
  EXPECT_NEAR(released - boom, 4.5, 2 * FRAME);
}

TEST(ScooterBomb, OnlyItsOwnSidesHoodlumDefusesItAndTheRingSparesScootersAndRidersLandOnFoot) {
  HoodlumBattle f({1400, 1000});
  ActorBody* mine = f.spawn_hoodlum({500, 360}, 0);
  ActorBody* theirs = f.spawn_hoodlum({900, 700}, 1);
  ActorBody* rider = f.spawn_hoodlum({1200, 900}, 1);
  // Keeps him in one place and on his scooter, so it is the ring that reaches him and not a crash
  // at the edge.
  HoodlumBattle::pin(rider);
  f.start_battle();
  f.hit(mine, 5000.0, theirs);
  ActorBody* wreck = f.ability(mine)->get_scooter_entity();
  ASSERT_TRUE(wreck);
  auto* bomb = HoodlumBattle::bomb(wreck);
  // Throws the enemy hoodlum off as well, so that his death below is that of a hoodlum on foot
  // with a wreck of his own.
  f.hit(theirs, 5000.0, mine);
  ASSERT_TRUE(f.ability(theirs)->get_scooter_entity());
  // Unregistered, as every scooter fighter is: the ring passes it by.
  ActorBody* parked = f.spawn(dummy_definition("parked", 1000.0), {560, 360}, 0, 0, false);
  HoodlumBattle::health(theirs)->set_current_hp(0.0);
  EXPECT_TRUE(bomb->is_counting_down()) << "an enemy hoodlum's death defuses nothing";
  double boom = f.run_until([&] { return bomb->has_exploded(); }, 5.0);
  ASSERT_GT(boom, 0.0);
  engine::Weak<ActorBody> mine_weak(mine);
  // A second and a half gives the ring time to cross this larger arena as far as the rider.
  f.driver.frame(90);
  EXPECT_TRUE(HoodlumBattle::down(mine_weak));
  EXPECT_TRUE(rider->is_alive()) << "a riding hoodlum is thrown off, not killed";
  EXPECT_FALSE(f.ability(rider)->is_riding_scooter());
  // The ring counts as a destroying blow on the scooter: he is left with his own pool less 50,
  // like any rider thrown off.
  EXPECT_DOUBLE_EQ(HoodlumBattle::health(rider)->current_hp, 650.0);
  EXPECT_TRUE(parked->is_alive()) << "the ring strikes no scooter";

  HoodlumBattle g;
  ActorBody* own = g.spawn_hoodlum({500, 360});
  ActorBody* enemy = g.dummy("enemy", {900, 360});
  g.start_battle();
  g.hit(own, 5000.0, enemy);
  // Has to be fetched before the hoodlum dies, since he lets go of the scooter at his death. It is
  // read right after that, before another frame runs.
  auto* defused = HoodlumBattle::bomb(g.ability()->get_scooter_entity());
  HoodlumBattle::health(own)->set_current_hp(0.0);
  EXPECT_FALSE(defused->is_counting_down());
  int defuse_sounds = 0;
  // Comparing the start of the name also finds a player whose name carries a suffix. Searching the
  // group rather than the wreck shows that the sound does not hang on the wreck.
  for (engine::Node* n : g.tree.get_nodes_in_group(hoodlum_keys::BATTLE_AUDIO_GROUP))
    if (n->get_name().str().rfind(hoodlum_keys::BOMB_DEFUSED.str(), 0) == 0) ++defuse_sounds;
  EXPECT_EQ(defuse_sounds, 1) << "its player outlives the wreck";
  g.driver.frame(360);
  EXPECT_TRUE(enemy->is_alive()) << "defused, no ring";
}

TEST(ScooterBomb, AnExplosionAfterTheResultStillKillsAndChangesNoResult) {
  HoodlumBattle f;
  ActorBody* h = f.spawn_hoodlum({500, 360});
  ActorBody* a = f.dummy("a", {900, 500}, 1);
  f.start_battle();
  f.hit(h, 5000.0, a);
  auto* bomb = HoodlumBattle::bomb(f.ability()->get_scooter_entity());
  // Ends the battle by hand while the fuse is burning. The outcome itself stays empty, so any
  // later decision by the battle would show in it.
  f.battle->set_phase(BattlePhase::RESOLVED);
  ASSERT_GT(f.run_until([&] { return bomb->has_exploded(); }, 5.0), 0.0);
  engine::Weak<ActorBody> a_weak(a), h_weak(h);
  f.driver.frame(90);
  EXPECT_TRUE(HoodlumBattle::down(a_weak));
  EXPECT_TRUE(HoodlumBattle::down(h_weak));
  // Longer than the 4.5 s for which an explosion holds the end, so a decision made on release
  // would have happened by now.
  f.driver.frame(6 * 60);
  EXPECT_EQ(f.battle->get_phase(), BattlePhase::RESOLVED);
  EXPECT_FALSE(f.battle->get_outcome().resolved) << "the end is not decided again";
}

// One roar over three opponents in one arc: the riding hoodlum nearest (so
// the roar is aimed at him), the truck, and a hoodlum on foot a little farther.
TEST(HoodlumFear, OneRoarFrightensAHoodlumOnFootAndSparesTheTruckAndARidingHoodlum) {
  HoodlumBattle f({1400, 1000});
  // Spawned first, so the fixture's crash helper throws this one off his scooter.
  ActorBody* walker = f.spawn_hoodlum({950, 350}, 1);
  ActorDefinitionPtr tiger_def = fighter_definition("tiger", {"scripts/abilities/tiger_ability"});
  // Keeps the tiger from walking, so the distances below stay true: 260 px to the rider, about 275
  // to the truck and 291 to the hoodlum on foot.
  tiger_def->move_speed = 0.0;
  ActorBody* tiger = f.spawn(tiger_def, {700, 500}, 0, 0);
  ActorBody* rider = f.spawn_hoodlum({960, 500}, 2);
  ActorBody* truck = f.spawn(fighter_definition("kravo", {"scripts/abilities/kravo_truck_ability"}), {930, 650}, 3, 3);
  f.tree.flush_deferred();
  for (ActorBody* a : {tiger, rider, truck}) HoodlumBattle::pin(a);
  // Over 145 px from the others, so he stabs nobody, and no scooter to remount.
  ASSERT_TRUE(f.stand_on_foot(tiger, {950, 350}));
  auto* roarer = tiger->get_ability_controller()->get_ability_as<TigerAbility>(TigerAbility::NODE_NAME);
  // Putting the walker on foot has taken more than a second of battle; a roar already under way
  // would have been aimed before the scene was set.
  ASSERT_FALSE(roarer->is_charging_roar()) << "on foot before the first roar";
  auto feared = [](ActorBody* a) { return a->get_status_controller()->has_status(TIGER_FEAR_STATUS_NAME); };
  bool swept = false, charged = false;
  double walker_feared_at = -1.0, roared_at = -1.0;
  for (int i = 0; i < 4 * 60; ++i) {
    f.driver.frame();
    // The roar is taken to start on the first frame after a charge has ended; later charges do not
    // move the time.
    if (roarer->is_charging_roar()) charged = true;
    else if (charged && roared_at < 0.0) roared_at = f.now();
    swept = swept || (charged && std::abs(roarer->get_claw_timer() - 0.48) < 1e-6);
    // Only the first frightened frame is kept, and his state is checked on that same frame, so the
    // fear is known to have met him on foot.
    if (walker_feared_at < 0.0 && feared(walker)) {
      walker_feared_at = f.now();
      EXPECT_NE(f.ability(walker)->get_mode(), Mode::CRASH_SPLIT);
      EXPECT_FALSE(f.ability(walker)->is_riding_scooter());
      EXPECT_TRUE(TigerAbility::is_frightened(walker));
    }
    // Asked on every frame, not at the end, because a fear that came and went in between would
    // otherwise be missed.
    EXPECT_FALSE(feared(rider)) << "riding";
    EXPECT_FALSE(feared(truck)) << "the truck";
    ASSERT_TRUE(f.ability(rider)->is_riding_scooter());
  }
  EXPECT_TRUE(swept) << "the roar reached them";
  ASSERT_GT(roared_at, 0.0);
  ASSERT_GT(walker_feared_at, 0.0) << "on foot, the roar frightens him";
  // Wave 0 crosses the 291 px between them about 0.35 s after the roar: the same roar.
  EXPECT_LT(walker_feared_at - roared_at, 0.6);
}

TEST(HoodlumWheel, TheSurvivorKeepsHisModeAndPoolsAndTheHealWaitsInHisController) {
  WheelFixture w({"data/actors/hoodlum"}, {"data/actors/sparring_partner", "data/actors/sparring_partner"});
  ASSERT_TRUE(w.stage);
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  ActorBody* h = w.active(0);
  ASSERT_TRUE(h);
  auto* ability = HoodlumBattle::ability(h);
  auto* health = h->controller<HealthController>();
  // Struck after the fight has begun and before the values are noted, so that the pools are no
  // longer full and the intermission has something to heal.
  health->apply_damage(300.0, nullptr);
  const Mode mode = ability->get_mode();
  const bool riding = ability->is_riding_scooter();
  const double scooter_pool = ability->get_scooter_hp(), human_pool = ability->get_human_hp();
  const double hp = health->current_hp;
  WheelFixture::kill(w.active(1));
  ASSERT_EQ(w.stage->get_phase(), WheelBattleStage::Phase::INTERMISSION);
  EXPECT_EQ(ability->get_mode(), mode) << "no reset between rounds";
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 900));
  ASSERT_EQ(w.active(0), h);
  // The heal goes to the health controller alone; the pools kept by the ability stay as they were
  // at the last blow, which the comparisons below confirm.
  EXPECT_GT(health->current_hp, hp) << "the intermission heals him";
  EXPECT_EQ(ability->is_riding_scooter(), riding);
  EXPECT_DOUBLE_EQ(ability->get_scooter_hp(), scooter_pool);
  EXPECT_DOUBLE_EQ(ability->get_human_hp(), human_pool);
  // The fight may already have thrown him off by this point, so the scooter's pool is checked only
  // if he still rides.
  if (riding) {
    // The next blow records the healed controller, not the old pool.
    health->apply_damage(1.0, nullptr);
    EXPECT_DOUBLE_EQ(ability->get_scooter_hp(), health->current_hp);
  }
}
