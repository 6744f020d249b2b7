// The wheel battle stage: countdown, rounds, KO and double-KO scoring, the
// survivor's heal, damage credit, spawn points, the score board, the round
// cleanup, the rescue of escaped fighters and the ways out.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/headless.hpp"
#include "engine/core/paths.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/physics_body.hpp"
#include "support/scratch_dir.hpp"
#include "game/core/game_speed.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/wheel_round_hooks.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/battle/actor_registry.hpp"
#include "game/battle/collision_router.hpp"
#include "game/battle/combat_controller.hpp"
#include "game/battle/battle_controller.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/stages/wheel_battle_stage.hpp"
#include "game/stages/wheel_score_board.hpp"
#include "game/fighter/ability_controller.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/startup/global_services.hpp"
#include "game/hud/wheel_result_panel.hpp"
#include "game/menus/start_screen.hpp"

using namespace game;
using engine::Rect2;
using engine::Vec2;

namespace {

// Plays wheel battles headless: BattleSetup holds two rosters, open() makes the stage scene from
// them, and frames() pushes game time on until the phase under test is reached. A test then
// strikes fighters down through their health controllers and reads phase, score, row tags and
// statistics back from the stage. Frames are the clock, 60 to a second of game time, so the frame
// counts below are exact limits. Small abilities, added by their registered path, give a body the
// role a test needs. The rescue rectangles and the score line are tested without the fixture.
constexpr const char* GENERIC = "data/actors/sparring_partner";

// Stand-ins for the kit hooks the stage calls.
struct HookCounts {
  int resets = 0;
  int teardowns = 0;
};
// Abilities are added by path, so a test holds no pointer to them and counts their calls here. The
// fixture's constructor zeroes the counts, or one test's calls would show up in the next.
HookCounts g_hooks;

// Marks a body as a split-off follower by answering false to is_mother(). Such a body still holds
// its side in the round, but goes in the round cleanup.
class TestFollowerAbility : public BaseAbility, public SplitMotherQuery {
 public:
  TestFollowerAbility() : BaseAbility("TestFollowerAbility") {}
  bool is_mother() const override { return false; }
};
// The counterpart that answers true: a mother on the survivor's side outlives the round cleanup,
// where a follower beside it does not.
class TestMotherAbility : public BaseAbility, public SplitMotherQuery {
 public:
  TestMotherAbility() : BaseAbility("TestMotherAbility") {}
  bool is_mother() const override { return true; }
};
// Counts resets and teardowns apart, so the cleanup test can tell a fighter that was kept and
// reset from a body that was removed.
class TestRoundResetAbility : public BaseAbility, public RoundResetListener {
 public:
  TestRoundResetAbility() : BaseAbility("TestRoundResetAbility") {}
  void reset_round() override { ++g_hooks.resets; }
  void teardown() override { ++g_hooks.teardowns; }
};
// Keeps its body out of the rescue, however far outside the arena it stands.
class TestExemptAbility : public BaseAbility {
 public:
  TestExemptAbility() : BaseAbility("TestExemptAbility") {}
  bool is_out_of_bounds_exempt() const override { return true; }
};
// Takes every living enemy down with it.
class TestMutualKoAbility : public BaseAbility {
 public:
  TestMutualKoAbility() : BaseAbility("TestMutualKoAbility") {}
  // Runs while its owner's death is still being handled, so both sides are down before the kill()
  // that set it off returns. The damage is the enemy's remaining health plus 1 (100 gives 101) and
  // names no source.
  void on_actor_died() override {
    ActorBody* self = get_body();
    FighterRoster* registry = context ? context->registry.get() : nullptr;
    if (!self || !registry) return;
    for (ActorBody* a : registry->get_alive_actors())
      if (a->team_id != self->team_id)
        if (auto* h = a->controller<HealthController>()) h->apply_damage(h->current_hp + 1.0, nullptr);
  }
};
// These paths are the keys that add_ability() is given further down; a path changed here must
// change there too.
ARENA_REGISTER_COMPONENT("scripts/abilities/test_follower_ability", TestFollowerAbility);
ARENA_REGISTER_COMPONENT("scripts/abilities/test_mother_ability", TestMotherAbility);
ARENA_REGISTER_COMPONENT("scripts/abilities/test_round_reset_ability", TestRoundResetAbility);
ARENA_REGISTER_COMPONENT("scripts/abilities/test_exempt_ability", TestExemptAbility);
ARENA_REGISTER_COMPONENT("scripts/abilities/test_mutual_ko_ability", TestMutualKoAbility);

class WheelStage : public ::testing::Test {
 protected:
  // The scratch folder has to be in place before the services are created, and the services before
  // BattleSetup::instance() is asked for. The pinned seed makes spawn points and movement repeat
  // from run to run.
  WheelStage() {
    engine::set_user_data_dir_override(user_dir.path());
    engine::rng().pin_seed(7);
    create_global_services(tree);
    setup = BattleSetup::instance();
    g_hooks = {};
  }
  // Both settings are process-wide and would otherwise leak into tests that run later in the same
  // program.
  ~WheelStage() override {
    engine::rng().pin_seed(std::nullopt);
    engine::set_user_data_dir_override({});
  }

  // Two rosters of generic fighters.
  void rosters(int side0, int side1, std::string name0 = "碰碰", std::string name1 = "乱斗") {
    engine::ValueList teams;
    for (auto [size, name] : {std::pair{side0, name0}, std::pair{side1, name1}}) {
      engine::ValueList paths;
      for (int i = 0; i < size; ++i) paths.emplace_back(GENERIC);
      teams.emplace_back(engine::ValueMap{{"name", name}, {"actor_paths", std::move(paths)}});
    }
    setup->configure_wheel_battle(teams);
  }
  // Flushing the deferred calls puts the new scene in place without running a frame, so the
  // countdown stands at frame 0 on return. A second call in one test replaces the stage, and body
  // pointers from the earlier one must not be used again.
  WheelBattleStage* open() {
    EXPECT_EQ(tree.change_scene_to_path(WheelBattleStage::SCENE), engine::SceneChangeResult::Ok);
    tree.flush_deferred();
    stage = dynamic_cast<WheelBattleStage*>(tree.get_current_scene());
    return stage;
  }
  // At normal time scale a frame is 1/60 s of game time: 240 frames make 4.0 s.
  void frames(int n) {
    for (int i = 0; i < n; ++i) driver.frame();
  }
  // Opens the stage and runs its countdown out.
  WheelBattleStage* open_fighting() {
    open();
    frames(240);
    EXPECT_EQ(stage->get_phase(), WheelBattleStage::Phase::FIGHTING);
    return stage;
  }
  static HealthController* health(ActorBody* a) { return a->controller<HealthController>(); }
  // Goes straight to the health controller with no source, so no damage is credited to anyone. A
  // round win still counts as a kill for the winning side's active fighter, since that follows
  // from the round's outcome and not from the blow.
  static void kill(ActorBody* a) { health(a)->apply_damage(health(a)->current_hp + 1.0, nullptr); }
  ActorBody* active(int side) const { return stage->active_actor(side); }
  // A second body of a side, registered like a summon.
  ActorBody* summon(int side, Vec2 at, const char* extra_ability = nullptr) {
    ActorBody* body = stage_parts::spawn_fighter(stage->services(), ActorCatalog::load_actor_definition(GENERIC), side,
                                                 side, at);
    if (extra_ability) body->get_ability_controller()->add_ability(extra_ability);
    return body;
  }
  // The tags in row order, which is roster order, so a whole side can be compared at once.
  std::vector<std::string> tags(int side) const {
    std::vector<std::string> out;
    for (engine::Node* row : stage->get_score_board()->rows(side)->get_children())
      out.push_back(WheelScoreBoard::row_tag(row)->get_text());
    return out;
  }

  // Members are destroyed in reverse order: the driver goes before the tree it refers to, and the
  // folder goes last.
  ScratchDir user_dir;
  engine::SceneTree tree;
  engine::HeadlessDriver driver{tree};
  BattleSetup* setup = nullptr;
  WheelBattleStage* stage = nullptr;
};

}  // namespace

// Runs no frame after open(), so all of this must already be true when the scene is entered.
TEST_F(WheelStage, LayoutAndFirstFighters) {
  rosters(3, 2);
  ASSERT_NE(open(), nullptr);
  struct Wall {
    const char* name;
    Vec2 centre, size;
  } walls[] = {{"WallTop", {490, -7}, {750, 16}},
               {"WallBottom", {490, 727}, {750, 16}},
               {"WallLeft", {123, 360}, {16, 718}},
               {"WallRight", {857, 360}, {16, 718}}};
  // The walls' inner faces lie 8 outside the playable rectangle checked below: the left wall ends
  // at 123 + 8 = 131 and the rectangle starts at 139; the right one starts at 857 - 8 = 849 and
  // the rectangle ends at 139 + 702 = 841.
  for (const auto& w : walls) {
    auto* wall = stage->get_node_as<engine::StaticBody2D>(std::string("ArenaRoot/") + w.name);
    ASSERT_NE(wall, nullptr) << w.name;
    EXPECT_EQ(wall->get_position(), w.centre) << w.name;
    EXPECT_EQ(wall->find_child_of_type<engine::CollisionShape2D>(false)->get_shape().size, w.size) << w.name;
    EXPECT_EQ(wall->get_bounce(), 1.0f);
  }
  EXPECT_EQ(playable_arena_rect_for(stage), Rect2(139, 9, 702, 702));
  EXPECT_FLOAT_EQ(stage->get_battle_camera()->get_zoom().x, 0.92f);
  EXPECT_EQ(stage->get_battle_camera()->get_position(), Vec2(490, 360));
  ASSERT_NE(active(0), nullptr);
  ASSERT_NE(active(1), nullptr);
  // The first fighters stand 200 to either side of the arena centre (490, 360).
  EXPECT_EQ(active(0)->get_global_position(), Vec2(290, 360));
  EXPECT_EQ(active(1)->get_global_position(), Vec2(690, 360));
  EXPECT_EQ(active(0)->battle_label_override, "碰碰-陪练");
  EXPECT_EQ(active(1)->team_id, 1);
  EXPECT_EQ(stage->character_stats(0).size(), 3u);
  EXPECT_EQ(stage->character_stats(0)[0].battle_name, "碰碰-陪练");
  EXPECT_TRUE(stage->character_stats(1)[1].is_alive);
  EXPECT_EQ(stage->get_score_board()->score_label()->get_text(), "碰碰  0 : 0  乱斗");
  // Three fighters need all three tags: on the field, next, in reserve. With two, nobody is left
  // for the reserve.
  EXPECT_EQ(tags(0), (std::vector<std::string>{"在场", "下一个", "候补"}));
  EXPECT_EQ(tags(1), (std::vector<std::string>{"在场", "下一个"}));
  ASSERT_NE(stage->get_result_panel(), nullptr);
  EXPECT_FALSE(stage->get_result_panel()->is_visible());
  EXPECT_TRUE(stage->services().battle->is_wheel_battle());
}

TEST_F(WheelStage, FewerThanTwoTeamsGiveTheDefaultFighterAndNames) {
  // One team without a name, and no second team at all. Each side falls back to its own default
  // name, and only the missing side gets a default roster; side 0 keeps its single path.
  setup->configure_wheel_battle({engine::Value(engine::ValueMap{{"actor_paths", engine::ValueList{GENERIC}}})});
  open();
  EXPECT_EQ(stage->team_name(0), "碰碰队");
  EXPECT_EQ(stage->team_name(1), "乱斗队");
  EXPECT_EQ(stage->team_actor_paths(1), (std::vector<std::string>{"data/actors/brolo"}));
  // A fighter with nobody behind it reads as the last one, not as merely on the field.
  EXPECT_EQ(tags(0), (std::vector<std::string>{"最后1人"}));
}

// Checks the first and last frame of each text, so a change that comes one frame early or late
// fails.
TEST_F(WheelStage, CountdownTextsAndRelease) {
  rosters(1, 1);
  open();
  ASSERT_TRUE(stage->get_countdown_player()->is_playing());
  struct Step {
    int frame;
    const char* text;
  } steps[] = {{0, "3"}, {59, "3"}, {60, "2"}, {119, "2"}, {120, "1"}, {179, "1"}, {180, "战斗！"}, {239, "战斗！"}};
  int at = 0;
  for (const auto& s : steps) {
    // Only the difference is run: from 120 to 179 that is 59 frames. The first step runs none, so
    // the 3 must show as soon as the stage opens.
    frames(s.frame - at);
    at = s.frame;
    EXPECT_EQ(stage->get_countdown_label()->get_text(), s.text) << "frame " << s.frame;
    EXPECT_TRUE(stage->get_countdown_label()->is_visible());
    EXPECT_EQ(stage->get_phase(), WheelBattleStage::Phase::COUNTDOWN);
    // The countdown holds fighters in two ways, the battle's motion switch and the stop on each
    // movement controller. Both must be lifted at its end, or the fighters would stay put.
    EXPECT_FALSE(stage->services().battle->is_actor_motion_active());
    EXPECT_TRUE(active(0)->controller<MovementController>()->is_force_stopped());
  }
  frames(1);  // 4.0 s of game time
  EXPECT_NEAR(tree.get_game_time(), 4.0, 1e-6);
  EXPECT_EQ(stage->get_phase(), WheelBattleStage::Phase::FIGHTING);
  EXPECT_FALSE(stage->get_countdown_label()->is_visible());
  EXPECT_TRUE(stage->services().battle->is_actor_motion_active());
  EXPECT_FALSE(active(0)->controller<MovementController>()->is_force_stopped());
  EXPECT_FALSE(active(0)->is_frozen());
}

TEST_F(WheelStage, KoScoresTheWinnerAndBringsTheNextFighter) {
  rosters(2, 3);
  open_fighting();
  ActorBody* winner = active(0);
  // Half health leaves room to measure the heal: 50 + 30 = 80, well short of the maximum.
  health(winner)->set_current_hp(50.0);
  ActorBody* beaten = active(1);
  // The beaten body is only queued for deletion, so the raw pointer still works right after the
  // kill. Once frames have run, only the weak pointer may be asked.
  engine::Weak<ActorBody> beaten_weak(beaten);
  kill(beaten);
  EXPECT_EQ(stage->team_score(0), 1);
  EXPECT_EQ(stage->team_score(1), 0);
  EXPECT_FALSE(stage->character_stats(1)[0].is_alive);
  EXPECT_EQ(stage->character_stats(0)[0].kills, 1);
  EXPECT_TRUE(beaten->is_queued_for_deletion()) << "the beaten side leaves the field";
  EXPECT_EQ(stage->get_phase(), WheelBattleStage::Phase::INTERMISSION);
  EXPECT_EQ(tags(1), (std::vector<std::string>{"死亡", "下一个", "候补"})) << "the next reads 下一个 until the round";
  EXPECT_EQ(stage->get_score_board()->score_label()->get_text(), "碰碰  1 : 0  乱斗");

  frames(120);  // the intermission heals 30 % of 100 over 2 s
  // The heal comes in small steps, 30 / 120 = 0.25 a frame, so 0.6 allows for about two frames of
  // difference.
  EXPECT_NEAR(health(winner)->current_hp, 80.0, 0.6);
  EXPECT_EQ(stage->get_phase(), WheelBattleStage::Phase::COUNTDOWN);
  // Only the beaten side moves on in its roster; the winner stays on as the same body.
  EXPECT_EQ(stage->active_index(0), 0);
  EXPECT_EQ(stage->active_index(1), 1);
  EXPECT_EQ(active(0), winner);
  ASSERT_NE(active(1), nullptr);
  EXPECT_FALSE(beaten_weak);
  // The newcomer's distance is measured from where the winner stands now, not from a fixed
  // starting place.
  EXPECT_GE((active(1)->get_global_position() - winner->get_global_position()).length(), 250.0f);
  EXPECT_TRUE(WheelBattleStage::spawn_area().has_point(active(1)->get_global_position()));
  EXPECT_EQ(tags(1), (std::vector<std::string>{"死亡", "在场", "下一个"}));
  EXPECT_EQ(stage->services().registry->get_actors().size(), 2u);
}

TEST_F(WheelStage, TheHealStopsAtTheMaximum) {
  rosters(1, 2);
  open_fighting();
  ActorBody* survivor = active(0);
  // 95 + 30 would be 125, so the heal has to be cut off at 100.
  health(survivor)->set_current_hp(95.0);
  kill(active(1));
  frames(120);
  EXPECT_DOUBLE_EQ(health(survivor)->current_hp, 100.0);
}

TEST_F(WheelStage, ALastFighterBeatenEndsTheMatchAndShowsTheResultLater) {
  rosters(1, 3);
  open_fighting();
  kill(active(0));
  EXPECT_EQ(stage->get_phase(), WheelBattleStage::Phase::FINISHED);
  EXPECT_EQ(stage->winner_side(), 1);
  EXPECT_EQ(tags(0), (std::vector<std::string>{"死亡"})) << "a beaten last fighter is no 最后1人";
  // Side 0's fighters come first, then side 1's: index 0 is the beaten one, index 1 side 1's first
  // fighter with the kill, index 3 its third, who never came on.
  ASSERT_EQ(stage->final_stats().size(), 4u);
  EXPECT_EQ(stage->final_stats()[0].team_id, 0);
  EXPECT_TRUE(stage->final_stats()[3].is_alive) << "a fighter that never fought stays alive";
  EXPECT_EQ(stage->final_stats()[1].kills, 1);
  WheelResultPanel* panel = stage->get_result_panel();
  // The phase is FINISHED at once but the panel waits: 89 frames are still short of 1.5 s, the
  // 90th completes it.
  frames(89);
  EXPECT_FALSE(panel->is_visible());
  frames(1);  // 1.5 s of game time
  EXPECT_TRUE(panel->is_visible());
  EXPECT_EQ(panel->banner()->get_text(), "🎉 【乱斗】获得最终胜利！ 🎉");
}

// A double KO gives each side a point and neither fighter a kill. The match goes on only if both
// sides have a next fighter; otherwise it ends with the side that has one, or with side 0 when
// neither has and the scores are equal.
TEST_F(WheelStage, DoubleKoScoresBothSidesAndNoKill) {
  struct Case {
    int side0, side1;
    WheelBattleStage::Phase phase;
    int winner;  // once finished
  } cases[] = {
      {2, 2, WheelBattleStage::Phase::INTERMISSION, -1},
      {1, 1, WheelBattleStage::Phase::FINISHED, 0},  // equal scores give side 0 the match
      // One side has no next fighter: the match ends at once with the other (it used to hang).
      {1, 2, WheelBattleStage::Phase::FINISHED, 1},
      {3, 1, WheelBattleStage::Phase::FINISHED, 0},
  };
  for (const auto& c : cases) {
    // Each case opens a fresh stage, so scores and statistics start from zero and the expected 1 :
    // 1 comes from this one round.
    rosters(c.side0, c.side1);
    open_fighting();
    active(0)->get_ability_controller()->add_ability("scripts/abilities/test_mutual_ko_ability");
    // One kill is enough: the ability takes the other side's fighter down inside this call.
    kill(active(0));
    SCOPED_TRACE(::testing::Message() << c.side0 << " vs " << c.side1);
    EXPECT_EQ(stage->team_score(0), 1);
    EXPECT_EQ(stage->team_score(1), 1);
    EXPECT_EQ(stage->character_stats(0)[0].kills + stage->character_stats(1)[0].kills, 0);
    EXPECT_FALSE(stage->character_stats(0)[0].is_alive);
    EXPECT_FALSE(stage->character_stats(1)[0].is_alive);
    EXPECT_EQ(stage->get_phase(), c.phase);
    EXPECT_EQ(stage->winner_side(), c.winner);
  }
}

TEST_F(WheelStage, BothNewFightersKeepAwayFromTheOtherFirstPosition) {
  rosters(2, 2);
  open_fighting();
  active(0)->get_ability_controller()->add_ability("scripts/abilities/test_mutual_ko_ability");
  kill(active(0));
  // The 2 s of intermission, after which both sides bring on a new fighter. With no survivor to
  // measure from, the distances are taken from fixed points on the opposite side.
  frames(120);
  ASSERT_EQ(stage->get_phase(), WheelBattleStage::Phase::COUNTDOWN);
  EXPECT_GE((active(0)->get_global_position() - Vec2(270, 360)).length(), 250.0f);
  EXPECT_GE((active(1)->get_global_position() - Vec2(710, 360)).length(), 250.0f);
  EXPECT_EQ(tags(0), (std::vector<std::string>{"死亡", "最后1人"}));
}

// The first KO makes it 1 : 0. The survivor's death then counts as a double KO of its own, a point
// for each side, which gives 2 : 1.
TEST_F(WheelStage, TheSurvivorDyingInTheIntermissionIsADoubleKo) {
  rosters(2, 2);
  open_fighting();
  kill(active(1));
  ASSERT_EQ(stage->get_phase(), WheelBattleStage::Phase::INTERMISSION);
  // Half a second in, so 1.5 s would be left; the value 2.0 below proves that the clock was set
  // back.
  frames(30);
  kill(active(0));
  EXPECT_EQ(stage->team_score(0), 2);
  EXPECT_EQ(stage->team_score(1), 1);
  EXPECT_EQ(stage->get_phase(), WheelBattleStage::Phase::INTERMISSION);
  EXPECT_DOUBLE_EQ(stage->get_intermission_left(), 2.0) << "the intermission starts afresh";
}

TEST_F(WheelStage, SafeSpawnPointsKeepTheirDistance) {
  // One point for each side's half and the top left corner of the spawn area, each tried with 30
  // seeds because the result is random.
  for (Vec2 q : {Vec2(270, 360), Vec2(710, 360), Vec2(231, 101)}) {
    for (int seed = 1; seed <= 30; ++seed) {
      engine::rng().seed(seed);
      Vec2 p = WheelBattleStage::calculate_safe_spawn_pos(q);
      EXPECT_TRUE(WheelBattleStage::spawn_area().has_point(p));
      EXPECT_GE((p - q).length(), 250.0f) << "seed " << seed;
    }
  }
  // This is the playable rectangle drawn in by 92 on each side: 139 + 92 = 231, 9 + 92 = 101, 702
  // - 184 = 518.
  EXPECT_EQ(WheelBattleStage::spawn_area(), Rect2(231, 101, 518, 518));
}

TEST_F(WheelStage, DamageIsCreditedToTheSourceSidesActiveFighter) {
  rosters(2, 1);
  open_fighting();
  CombatController* combat = stage->services().combat;
  ActorBody* mine = active(0);
  ActorBody* theirs = active(1);
  ActorBody* pet = summon(0, {400, 500});
  // Credit goes by the source's side, not its body: the fighter's 12.5 and the pet's 7.0 both land
  // on side 0's active fighter, 19.5 together. The roster's second fighter is not on the field and
  // gets nothing.
  combat->submit_damage(DamageRequest::create(mine, theirs, 12.5, theirs->get_global_position()));
  combat->submit_damage(DamageRequest::create(pet, theirs, 7.0, theirs->get_global_position()));
  // Hurting oneself earns nothing (it used to count).
  combat->submit_damage(DamageRequest::create(theirs, theirs, 5.0, theirs->get_global_position()));
  // Damage past the combat gate is not counted.
  health(mine)->apply_damage(3.0, theirs);
  EXPECT_DOUBLE_EQ(stage->character_stats(0)[0].damage_dealt, 19.5);
  EXPECT_DOUBLE_EQ(stage->character_stats(1)[0].damage_dealt, 0.0);
  EXPECT_DOUBLE_EQ(stage->character_stats(0)[1].damage_dealt, 0.0);
  // All three blows through the combat controller cost health, the self-inflicted one too: 75.5 is
  // left.
  EXPECT_DOUBLE_EQ(health(theirs)->current_hp, 100.0 - 12.5 - 7.0 - 5.0);
}

TEST_F(WheelStage, AFollowerOrSummonKeepsItsSideInTheRound) {
  rosters(1, 1);
  open_fighting();
  ActorBody* first = active(0);
  ActorBody* follower = summon(0, {300, 600}, "scripts/abilities/test_follower_ability");
  // The follower still stands for side 0, so the round goes on and nobody scores. The round ends
  // with the follower's death, and side 1 gets one kill for the round, not one per body.
  kill(first);
  EXPECT_EQ(stage->get_phase(), WheelBattleStage::Phase::FIGHTING);
  EXPECT_EQ(stage->team_score(1), 0);
  kill(follower);
  EXPECT_EQ(stage->get_phase(), WheelBattleStage::Phase::FINISHED);
  EXPECT_EQ(stage->winner_side(), 1);
  EXPECT_EQ(stage->character_stats(1)[0].kills, 1);
}

TEST_F(WheelStage, ASideWhoseFighterDiedBeforeItsFollowersIsOutWhenItHasNoneLeft) {
  // Side 0's only fighter falls while its follower fights on and wins the round.
  rosters(1, 2);
  open_fighting();
  summon(0, {300, 600}, "scripts/abilities/test_follower_ability");
  kill(active(0));
  // Side 0 wins this round through its follower and scores, but has no fighter left to send. Side
  // 1 still has its second one and takes the match, although it is behind on points.
  kill(active(1));
  EXPECT_EQ(stage->team_score(0), 1);
  EXPECT_FALSE(stage->character_stats(0)[0].is_alive) << "the dead fighter is no longer recorded alive";
  EXPECT_EQ(stage->get_phase(), WheelBattleStage::Phase::FINISHED) << "no round with one side only";
  EXPECT_EQ(stage->winner_side(), 1);
}

// Sets up one of each kind of thing that can be on the field, then ends the round and checks which
// stay. Bodies of the survivor's side stay unless they are followers; projectiles and layers
// marked with clear_with_round() go.
TEST_F(WheelStage, RoundCleanupClearsTheField) {
  rosters(1, 2);
  open_fighting();
  ActorBody* survivor = active(0);
  survivor->get_ability_controller()->add_ability("scripts/abilities/test_round_reset_ability");
  ActorBody* pet = summon(0, {300, 600});
  ActorBody* follower = summon(0, {300, 100}, "scripts/abilities/test_follower_ability");
  ActorBody* mother = summon(0, {200, 300}, "scripts/abilities/test_mother_ability");
  ActorBody* enemy_pet = summon(1, {700, 600}, "scripts/abilities/test_round_reset_ability");
  stage->services().projectile_root->make_child<engine::Node2D>("Ball");
  // Kits' layers at the scene root go when they asked for it, whatever their names.
  auto* ground = stage->make_child<engine::Node>("KitFloorLayer");
  ground->make_child<engine::Node2D>("Item");
  clear_with_round(ground);
  clear_with_round(stage->make_child<engine::Node>("KitTrailLayer"));
  auto* unmarked = stage->make_child<engine::Node>("KitLayerKeptForTheBattle");
  auto* afterimages = stage->services().actor_root->add(std::make_unique<engine::Node2D>("GorvakAfterimageLayer"), 0);
  // The enemy's pet has to fall first: while it lives, side 1 is still in the round. The cleanup
  // therefore runs inside the second kill.
  kill(enemy_pet);
  kill(active(1));
  ASSERT_EQ(stage->get_phase(), WheelBattleStage::Phase::INTERMISSION);
  EXPECT_EQ(g_hooks.resets, 1) << "the survivor's abilities reset";
  EXPECT_EQ(g_hooks.teardowns, 1) << "a removed body's abilities are torn down";
  for (ActorBody* kept : {survivor, pet, mother}) EXPECT_FALSE(kept->is_queued_for_deletion());
  EXPECT_TRUE(follower->is_queued_for_deletion());
  // A removed body leaves the registry and the router at once, though its node lives on until the
  // queued deletion is carried out.
  EXPECT_FALSE(stage->services().registry->is_registered(follower));
  EXPECT_FALSE(stage->services().router->is_registered(follower));
  for (engine::Node* n : stage->services().projectile_root->get_children()) EXPECT_TRUE(n->is_queued_for_deletion());
  EXPECT_TRUE(ground->is_queued_for_deletion());
  EXPECT_FALSE(afterimages->is_queued_for_deletion());
  EXPECT_FALSE(unmarked->is_queued_for_deletion());
  // One frame carries out the queued deletions, after which the nodes are really gone.
  frames(1);
  EXPECT_EQ(stage->get_child_by_name("KitTrailLayer"), nullptr);
  EXPECT_EQ(stage->services().projectile_root->get_child_count(), 0);
  // The survivor, its pet and the mother.
  EXPECT_EQ(stage->services().registry->get_alive_actors().size(), 3u);
}

TEST_F(WheelStage, WithoutASurvivorOnlyTheDeadAndFollowersGo) {
  rosters(2, 2);
  open_fighting();
  ActorBody* pet = summon(1, {700, 600});
  ActorBody* follower = summon(1, {700, 100}, "scripts/abilities/test_follower_ability");
  stage->_clean_up_round_objects();  // both first fighters live: side 0 survives
  EXPECT_TRUE(pet->is_queued_for_deletion());
  EXPECT_TRUE(follower->is_queued_for_deletion());
  // A plain summon on side 0, made after the first cleanup so that only the next one can touch it.
  ActorBody* pet2 = summon(0, {300, 600});
  kill(active(0));  // side 0 still has pet2
  kill(active(1));  // side 1 is out: a KO, yet side 0's fighter is dead too, so no survivor
  EXPECT_FALSE(pet2->is_queued_for_deletion());
}

// A body is fetched back once it is less than 16 inside the playable rectangle: x outside 155 to
// 825, y outside 25 to 695. It is then clamped to 72 inside, x 211 to 769 and y 81 to 639. So
// (140, 30) also has its y moved to 81, although 30 alone would not have called for a rescue.
TEST(WheelRescue, RectanglesOfTheRescue) {
  struct Case {
    Vec2 at, to;
    bool moved;
  } cases[] = {
      {{100, 300}, {211, 300}, true},  {{155, 25}, {155, 25}, false}, {{154, 300}, {211, 300}, true},
      {{140, 30}, {211, 81}, true},    {{900, 800}, {769, 639}, true}, {{826, 360}, {769, 360}, true},
      {{500, 20}, {500, 81}, true},    {{825, 695}, {825, 695}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WheelBattleStage::needs_rescue(c.at), c.moved) << c.at.x << "," << c.at.y;
    if (c.moved) {
      EXPECT_EQ(WheelBattleStage::rescue_position(c.at), c.to) << c.at.x << "," << c.at.y;
    }
  }
}

TEST_F(WheelStage, AnEscapedFighterIsPutBackOncePerSecondOfFighting) {
  rosters(1, 1);
  open_fighting();
  // Pausing motion does not stop the rescue check, so the positions change through the rescue
  // alone.
  stage->services().battle->set_actor_motion_paused(true);  // nobody wanders off meanwhile
  ActorBody* runaway = active(0);
  ActorBody* exempt = active(1);
  exempt->get_ability_controller()->add_ability("scripts/abilities/test_exempt_ability");
  runaway->move_now({60, 300});
  exempt->move_now({950, 300});
  // The check runs once a second: after 59 frames the fighter is still at 60, and the 60th puts it
  // at 211 with its y unchanged.
  frames(59);
  EXPECT_NEAR(runaway->get_global_position().x, 60.0f, 0.01f);
  frames(1);  // one second into the fight
  EXPECT_EQ(runaway->get_global_position(), Vec2(211, 300));
  EXPECT_EQ(exempt->get_global_position(), Vec2(950, 300));
}

TEST_F(WheelStage, ARescuedFighterHeadsInwardAndMovesOn) {
  rosters(1, 1);
  open_fighting();
  ActorBody* runaway = active(0);
  runaway->move_now({60, 300});
  // Called directly, so that velocity can be read before any movement step alters it.
  stage->_check_and_teleport_out_of_bounds_actors();
  EXPECT_EQ(runaway->get_global_position(), Vec2(211, 300));
  Vec2 v = runaway->get_linear_velocity();
  EXPECT_NEAR(v.length(), 180.0f, 0.01f);
  Vec2 inward = Vec2(490, 360) - Vec2(211, 300);
  // The cross product is zero when both vectors lie on one line; the positive x below rules out
  // the opposite direction.
  EXPECT_NEAR(v.x * inward.y - v.y * inward.x, 0.0f, 0.5f) << "towards the arena centre";
  EXPECT_GT(v.x, 0.0f);
  // Still in play: it used to stand still for the rest of the round.
  EXPECT_FALSE(runaway->controller<MovementController>()->is_force_stopped());
  Vec2 before = runaway->get_global_position();
  // At 180 a second, 20 frames cover about 60. Only 20 is asked for, which leaves room for a
  // change of course.
  frames(20);
  EXPECT_GT((runaway->get_global_position() - before).length(), 20.0f);
}

TEST_F(WheelStage, ReturnLeavesAtOnceInEveryPhase) {
  rosters(1, 2);
  open_fighting();
  kill(active(0));  // the result waits 1.5 s
  ASSERT_EQ(stage->get_phase(), WheelBattleStage::Phase::FINISHED);
  WheelResultPanel* panel = stage->get_result_panel();
  engine::Weak<WheelResultPanel> panel_weak(panel);
  // Half speed before leaving, to show that the way out puts the time scale back to 1.0 instead of
  // carrying it into the menu.
  GameTimeScale(tree).set_game_speed(0.5);
  stage->get_return_button()->pressed.emit();
  EXPECT_DOUBLE_EQ(tree.get_time_scale(), 1.0);
  EXPECT_FALSE(setup->is_wheel_battle_mode());
  // Longer than the 90 frames the result would have waited, so a panel that outlived the stage
  // would be noticed.
  frames(120);
  EXPECT_NE(dynamic_cast<StartScreen*>(tree.get_current_scene()), nullptr);
  EXPECT_FALSE(panel_weak) << "the result panel never showed";
}

TEST(WheelScoreBoardNames, OnlyWhatDoesNotFitTheLineIsCutAndTheScoreStaysInView) {
  engine::SceneTree tree;
  auto* board = tree.root()->make_child<WheelScoreBoard>();
  const std::string long_name = "Thunder Dragons of the Northern Mountains Super Club";
  const std::string other_long = "Silver Lightning Riders of the Eastern Sea Union";
  struct Case {
    std::array<std::string, 2> names;
    std::array<int, 2> scores;
    const char* expected;  // the whole line, or empty: cut where the checks below say
  } cases[] = {
      {{"碰碰队", "乱斗队"}, {0, 1}, "碰碰队  0 : 1  乱斗队"},
      {{"Alpha  碰队", "乱斗队"}, {0, 0}, "Alpha  碰队  0 : 0  乱斗队"},
      {{long_name, "乱斗队"}, {3, 2}, ""},
      {{"乱斗队", long_name}, {3, 2}, ""},
      {{long_name, other_long}, {1, 1}, ""},
  };
  const engine::TextStyle& style = board->score_label()->get_text_style();
  // The label's own width is the limit for the whole text: the board's width less 24.
  const float line = board->score_label()->get_size().x;
  ASSERT_NEAR(line, WheelScoreBoard::SIZE.x - 24.0f, 0.5f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names[0] + " | " + c.names[1]);
    board->set_score(c.names, c.scores);
    const std::string& text = board->score_label()->get_text();
    EXPECT_LE(engine::measure_text(text, style).x, line) << text;
    if (*c.expected) {
      EXPECT_EQ(text, c.expected);
      continue;
    }
    // Finding the score with its spaces splits the line into the two shown names; with 3 and 2 it
    // is "  3 : 2  ".
    const std::string middle = engine::strfmt("  %d : %d  ", c.scores[0], c.scores[1]);
    std::size_t at = text.find(middle);
    ASSERT_NE(at, std::string::npos) << text;
    const std::array<std::string, 2> shown{text.substr(0, at), text.substr(at + middle.size())};
    for (int side = 0; side < 2; ++side) {
      if (c.names[side] == "乱斗队") {
        EXPECT_EQ(shown[side], "乱斗队") << "a short name stays whole";
        continue;
      }
      EXPECT_NE(shown[side], c.names[side]);
      // The ellipsis is one character but three bytes in UTF-8, hence the last three bytes.
      EXPECT_EQ(shown[side].substr(shown[side].size() - 3), "…");
      // Cut to its share of the line: half of what the score leaves, or all that the other name leaves.
      const float share = engine::measure_text(shown[side], style).x;
      // The lower limits catch a name cut far more than needed: beside a short name a long one may
      // use all the rest, so over 120 is expected; two long names share it, so over 80 each.
      EXPECT_GT(share, c.names[1 - side] == "乱斗队" ? 120.0f : 80.0f) << shown[side];
    }
  }
}
