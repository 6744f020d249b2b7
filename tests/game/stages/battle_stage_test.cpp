// The battle stage: arena, walls, camera and spawn points for duels and team
// battles, the out-of-bounds watch and the ways out.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_player.hpp"
#include "game/core/game_speed.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/battle/actor_factory.hpp"
#include "game/core/window_shape.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/fighter/hitbox_controller.hpp"
#include "engine/render/label2d.hpp"
#include "support/fake_debug_manager.hpp"
#include "game/menus/start_screen.hpp"
#include "support/stage_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Rect2;
using engine::Vec2;

namespace {

// The driver's key calls take these codes as plain integers. The value is the ASCII escape
// character.
constexpr int KEY_ESCAPE = 27;  // SDLK_ESCAPE
// SDL builds the code of a key without a character by setting bit 30 on its scancode, here 270.
// Without that bit, 270 would be read as a character code.
constexpr int KEY_AC_BACK = (1 << 30) | 270;  // SDLK_AC_BACK, a phone's back key

// Checks each axis by itself, so a diagonal miss may be slightly longer than `tol`. The checks are
// non-fatal: a loop over fighters goes on and reports each one that is misplaced, with `what`
// telling them apart.
void expect_near(Vec2 got, Vec2 want, float tol, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
}

// Declares itself exempt from the out-of-bounds watch.
class StayOutAbility : public BaseAbility {
 public:
  StayOutAbility() : BaseAbility("TestStayOutAbility") {}
  bool is_out_of_bounds_exempt() const override { return true; }
};
// The tests add the ability by this path, so the string here and in their add_ability calls must
// stay the same.
ARENA_REGISTER_COMPONENT("scripts/abilities/test_stay_out_ability", StayOutAbility);

}  // namespace

// Pins the numbers of the default duel, which later tests build on. The 750 x 750 arena is centred
// on (640, 360), so its corner is (640 - 375, 360 - 375) = (265, -15), and the border takes 16
// from each side: 750 - 32 = 718.
TEST(BattleStage, DefaultDuelLayout) {
  StageFixture f;
  BattleStage* stage = f.open();
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->get_arena_rect(), Rect2(265, -15, 750, 750));
  EXPECT_EQ(playable_arena_rect_for(stage), Rect2(281, 1, 718, 718)) << "the arena inside its 16 px border";
  struct Wall {
    const char* name;
    Vec2 centre, size;
  } walls[] = {{"WallTop", {640, -7}, {750, 16}},
               {"WallBottom", {640, 727}, {750, 16}},
               {"WallLeft", {273, 360}, {16, 718}},
               {"WallRight", {1007, 360}, {16, 718}}};
  // Walls lie inside the arena's edge, half a thickness in: the top one is centred at -15 + 8 =
  // -7, the right one at 1015 - 8 = 1007. The side walls are 718 tall rather than 750 because they
  // fit between the top and bottom ones without overlapping them.
  for (const auto& w : walls) {
    auto* wall = stage->get_node_as<engine::StaticBody2D>(std::string("ArenaRoot/") + w.name);
    ASSERT_NE(wall, nullptr) << w.name;
    EXPECT_EQ(wall->get_position(), w.centre) << w.name;
    auto* shape = wall->find_child_of_type<engine::CollisionShape2D>(false);
    ASSERT_NE(shape, nullptr) << w.name;
    EXPECT_EQ(shape->get_shape().size, w.size) << w.name;
  }
  std::vector<ActorBody*> fighters = f.fighters();
  ASSERT_EQ(fighters.size(), 2u);
  EXPECT_EQ(fighters[0]->player_index, 0);
  // The duel's default places are 250 to either side of the centre: 640 - 250 and 640 + 250.
  EXPECT_EQ(fighters[0]->get_global_position(), Vec2(390, 360));
  EXPECT_EQ(fighters[1]->get_global_position(), Vec2(890, 360));
  EXPECT_EQ(fighters[0]->get_parent(), stage->get_node_as<engine::Node2D>("ActorRoot"));
  EXPECT_EQ(fighters[0]->context->projectile_root.get(), stage->get_projectile_root());
  EXPECT_FLOAT_EQ(stage->get_battle_camera()->get_zoom().x, 0.92f);
  EXPECT_TRUE(stage->get_battle_camera()->is_current());
  auto* watermark = stage->get_node_as<engine::Sprite2D>("MapWatermark");
  ASSERT_NE(watermark, nullptr);
  EXPECT_EQ(watermark->get_scale(), Vec2(0.25f, 0.25f));
  EXPECT_EQ(watermark->get_position(), Vec2(640, 360));
  EXPECT_FALSE(f.battle()->is_team_battle());
  EXPECT_TRUE(f.battle()->rules().kill_effect_slow_motion);
  // The battle starts one frame later; until then nobody moves.
  EXPECT_EQ(f.battle()->get_phase(), BattlePhase::READY);
  f.driver.frame();
  EXPECT_EQ(f.battle()->get_phase(), BattlePhase::ACTIVE);
  f.driver.frame(30);
  EXPECT_NE(fighters[0]->get_global_position(), Vec2(390, 360)) << "the generic fighters wander";
}

// A sound decoded on its first play would stall that frame: every sound a
// fighter can make is decoded when it is made, so a battle of all the shipped
// fighters plays many sounds and decodes none.
TEST(BattleStage, NoSoundDecodesDuringTheBattle) {
  StageFixture f;
  engine::ValueList teams;
  for (int t = 0; t < 2; ++t) {
    engine::ValueList paths;
    for (const std::string& p : ActorCatalog::get_actor_paths())
      if (p != GENERIC_FIGHTER) paths.emplace_back(p);
    teams.emplace_back(engine::ValueMap{{"actor_paths", std::move(paths)}});
  }
  f.setup->configure_multiplayer(teams);
  ASSERT_NE(f.open(), nullptr);
  // The caches are pruned a few seconds into every battle: what the fighters
  // preloaded must be held by them, not only by the cache.
  engine::prune_caches();
  // Read after the stage is open and the caches are pruned, so decoding done while the fighters
  // are made does not count, and a sound held by the cache alone would have to be decoded again
  // and show up below.
  const std::uint64_t decoded = engine::AudioStream::decode_count();
  int sounds = 0;
  // Counts audio players as they enter the tree.
  f.tree.node_added.connect(
      [&sounds](engine::Node* n) {
        if (dynamic_cast<engine::AudioPlayer*>(n)) ++sounds;
      },
      f.stage);
  // Runs for at most 3600 frames, a minute at 60 frames a second, and stops sooner once the battle
  // is decided and something has been heard.
  for (int frame = 0; frame < 60 * 60 && f.battle()->get_phase() != BattlePhase::TEARDOWN; ++frame) {
    f.driver.frame();
    if (f.battle()->get_phase() == BattlePhase::RESOLVED && sounds > 0) break;
  }
  // Guards the check after it: in a silent battle the decode count would stay the same and prove
  // nothing.
  EXPECT_GT(sounds, 10) << "the fighters made hardly any sound";
  EXPECT_EQ(engine::AudioStream::decode_count(), decoded);
}

// Team anchors stand on a circle round (640, 360), spread evenly. Eight teams start at the top,
// while two start at the left, at 640 - 367.2 = 272.8. Members of a larger team stand on a smaller
// circle round their anchor: for three, 74 away at 0, 120 and 240 degrees, so the second is at
// (272.8 - 37, 360 + 64.09) = (235.8, 424.09).
TEST(BattleStage, TeamArenaLayouts) {
  const float r = 367.2f;
  struct Case {
    std::vector<int> sizes;
    // Expected spawn points in creation order.
    std::vector<Vec2> points;
  } cases[] = {
      // Eight teams of one: clockwise from the top. Team 0's anchor (640, -7.2) already lies
      // inside the allowed y range -54 ... 774, so the fitting leaves it where it is.
      {{1, 1, 1, 1, 1, 1, 1, 1},
       {{640, -7.2f},
        {640 + r * std::cos(-0.25f * 3.14159265f), 360 + r * std::sin(-0.25f * 3.14159265f)},
        {1007.2f, 360},
        {640 + r * std::cos(0.25f * 3.14159265f), 360 + r * std::sin(0.25f * 3.14159265f)},
        {640, 727.2f},
        {640 - r * std::cos(0.25f * 3.14159265f), 360 + r * std::sin(0.25f * 3.14159265f)},
        {272.8f, 360},
        {640 - r * std::cos(0.25f * 3.14159265f), 360 - r * std::sin(0.25f * 3.14159265f)}}},
      // A team of three round its anchor, then a team of one.
      {{3, 1}, {{346.8f, 360}, {235.8f, 424.09f}, {235.8f, 295.91f}, {1007.2f, 360}}},
      // A single team with fighters falls back to the duel entries, laid out as two teams of one.
      {{2}, {{272.8f, 360}, {1007.2f, 360}}},
  };
  for (const auto& c : cases) {
    StageFixture f;
    f.configure_teams(c.sizes);
    BattleStage* stage = f.open();
    // Also centred on (640, 360): -340 + 1960 / 2 = 640 and -180 + 1080 / 2 = 360.
    EXPECT_EQ(stage->get_arena_rect(), Rect2(-340, -180, 1960, 1080));
    EXPECT_FLOAT_EQ(stage->get_battle_camera()->get_zoom().x, 0.6f);
    EXPECT_EQ(stage->get_node_as<engine::Sprite2D>("MapWatermark")->get_scale(), Vec2(0.3f, 0.3f));
    EXPECT_TRUE(f.battle()->is_team_battle());
    EXPECT_FALSE(f.battle()->rules().kill_effect_slow_motion);
    std::vector<ActorBody*> fighters = f.fighters();
    ASSERT_EQ(fighters.size(), c.points.size());
    for (size_t i = 0; i < fighters.size(); ++i) {
      // Fighters are compared by index, so creation order counts as well as place. The tolerance
      // covers expected values written with two decimals.
      expect_near(fighters[i]->get_global_position(), c.points[i], 0.02f, "fighter " + std::to_string(i));
    }
  }
}

// Calls the static spawn functions directly, without a stage, so that arenas far smaller than a
// playable one can be tried. The bounds of the tiny arena come from its edge, the 16 px wall and
// the margin: 590 + 16 + 23.8 = 629.8 on the left, 690 - 39.8 = 650.2 on the right.
TEST(BattleStage, SpawnPointsFitSmallArenas) {
  // A 100 x 100 team arena: margin 23.8, every point within (629.8, 349.8)-(650.2, 370.2).
  Rect2 tiny(590, 310, 100, 100);
  for (int teams : {1, 2, 3, 8}) {
    for (int i = 0; i < 3; ++i) {
      SpawnEntry e;
      // Takes the last team of each count, with each of its three members in turn, so both the
      // anchor and the offset round it must be fitted.
      e.team_id = teams - 1;
      e.team_actor_index = i;
      e.team_actor_count = 3;
      Vec2 p = BattleStage::team_spawn_point(e, teams, tiny, 16.0);
      EXPECT_GE(p.x, 629.8f - 1e-3f);
      EXPECT_LE(p.x, 650.2f + 1e-3f);
      EXPECT_GE(p.y, 349.8f - 1e-3f);
      EXPECT_LE(p.y, 370.2f + 1e-3f);
    }
  }
  // An arena with no room at all puts everyone at the centre of its inside.
  SpawnEntry e;
  // Walls of 20 on both sides use up the whole 40, so the inside has no extent and only its centre
  // remains.
  EXPECT_EQ(BattleStage::team_spawn_point(e, 2, Rect2(620, 340, 40, 40), 20.0), Vec2(640, 360));
  // Duels: the default offsets whenever they fit, else as far out as the walls allow.
  struct Case {
    float width;
    float p1_x, p2_x;
  } duels[] = {{750, 390, 890}, {596, 390, 890}, {400, 488, 792}, {100, 638, 642}, {60, 640, 640}};
  // The greatest offset is half the width less 16 for the wall and 32 for the fighter, and the
  // default is 250. Width 596 gives 298 - 48 = 250, which just fits; 400 gives 152, so 488 and
  // 792; 100 gives 2, so 638 and 642. At 60 the result would be negative, and both fighters stand
  // on the centre instead of changing sides.
  for (const auto& d : duels) {
    // Keeps the arena centred on x = 640 for each width, so the expected places are symmetric
    // round it.
    Rect2 arena(640 - d.width / 2, 360 - 375, d.width, 750);
    EXPECT_EQ(BattleStage::duel_spawn_point(0, arena, 16, 32), Vec2(d.p1_x, 360)) << d.width;
    EXPECT_EQ(BattleStage::duel_spawn_point(1, arena, 16, 32), Vec2(d.p2_x, 360)) << d.width;
  }
}

// With a width of 300 the arena runs from 490 to 790, and the default places 390 and 890 would lie
// outside it, even beyond the 24 px the out-of-bounds watch allows. The fitted offset is 150 - 48
// = 102, which puts the fighters at 538 and 742.
TEST(BattleStage, NarrowDuelArenaKeepsBothFightersInside) {
  StageFixture f;
  ASSERT_TRUE(f.maps->set_map_settings("duel", 300, 750, 0.92, false));
  f.open_and_start();
  // A negative grow shrinks the rectangle on every side, here by the wall's thickness.
  Rect2 inner = f.stage->get_arena_rect().grow(-16);
  for (ActorBody* a : f.fighters()) {
    Vec2 p = a->get_global_position();
    // A fighter reaches 32 to each side of its position. At 538 its left side is at 506, exactly
    // on the wall's inner face, so the comparison needs a little room for rounding.
    EXPECT_GE(p.x - 32, inner.position.x - 1e-3f);
    EXPECT_LE(p.x + 32, inner.end().x + 1e-3f);
  }
  // Three seconds of game time, long enough for the watch to check the fighters several times.
  f.driver.frame(180);
  for (ActorBody* a : f.fighters()) EXPECT_TRUE(a->is_alive()) << "nobody was executed";
}

TEST(BattleStage, OutOfBoundsWatchExecutesOnlyBeyondTheSafeBounds) {
  // Safe bounds of the default duel: (241, -39) to (1039, 759); left and top edges inside.
  struct Case {
    Vec2 at;
    bool executed;
  } cases[] = {{{241 + 1, 360}, false},  // 23 beyond the left edge
               {{241, 360}, false},      // exactly 24 beyond the left edge
               {{1039, 360}, true},      // exactly 24 beyond the right edge
               {{640, 759}, true},       // exactly 24 below
               {{640, -39}, false},      // exactly 24 above
               {{1038.5f, 758.5f}, false}};
  // The bounds are the arena grown by 24, and they are half-open: x = 241 is still inside, while x
  // = 241 + 798 = 1039 is already out. Each case has its own stage because an execution decides
  // the duel.
  for (const auto& c : cases) {
    StageFixture f;
    f.open_and_start();
    f.freeze_fighters();
    ActorBody* p1 = f.fighters()[0];
    // As if a kit had carried it through the wall: nothing pushes it back.
    p1->set_collision_layer(0);
    // Both are cleared: the layer is what others detect and the mask is what the body itself
    // detects, so either one left set could let a contact shift the fighter off the exact edge
    // being tested.
    p1->set_collision_mask(0);
    p1->move_now(c.at);
    engine::LogCapture log;
    // Checks are 60 frames apart, so 61 frames contain at least one, wherever in its cycle the
    // watch stands.
    f.driver.frame(61);
    EXPECT_EQ(!p1->is_alive(), c.executed) << c.at.x << "," << c.at.y;
    bool logged = log.contains("[BattleStage] Actor sparring_partner at (" +
                               engine::strfmt("%.1f, %.1f", c.at.x, c.at.y) + ") escaped map bounds");
    // The log line must appear exactly when the fighter dies, so a death from another cause or a
    // false report fails too.
    EXPECT_EQ(logged, c.executed);
    if (c.executed) {
      // P is the corner and S the size of the bounds: 265 - 24 = 241, -15 - 24 = -39 and 750 + 48
      // = 798.
      EXPECT_TRUE(log.contains("escaped map bounds [P: (241.0, -39.0), S: (798.0, 798.0)] - Executing!"));
      EXPECT_EQ(f.battle()->get_phase(), BattlePhase::RESOLVED);
      EXPECT_EQ(f.battle()->get_outcome().winner.get(), f.fighters()[1]);
    }
  }
}

TEST(BattleStage, ExemptFightersAreNeverExecuted) {
  StageFixture f;
  f.open_and_start();
  f.freeze_fighters();
  ActorBody* p1 = f.fighters()[0];
  // Stops the test if the ability is not there, since the fighter would then be executed for a
  // reason that has nothing to do with the exemption.
  ASSERT_NE(p1->get_ability_controller()->add_ability("scripts/abilities/test_stay_out_ability"), nullptr);
  p1->move_now({2000, 2000});
  // Covers three checks, so the exemption has to hold each time and not just once.
  f.driver.frame(200);
  EXPECT_TRUE(p1->is_alive());
  EXPECT_TRUE(f.battle()->is_battle_active());
}

TEST(BattleStage, ChecksComeOncePerGameSecondAndNeverAfterTheEnd) {
  StageFixture f;
  // Three teams of one, so the battle survives the first death and ends with the second.
  f.configure_teams({1, 1, 1});
  f.open_and_start();
  f.freeze_fighters();
  std::vector<ActorBody*> a = f.fighters();
  // Find a check: the first escaped fighter dies at the next one.
  a[0]->move_now({3000, 360});
  // Besides proving the first death, this lines the test up with the watch: the loop below starts
  // right after a check and so measures one whole interval.
  ASSERT_TRUE(f.driver.run_until([&] { return !a[0]->is_alive(); }, 61));
  // Slow motion (as a duel's kill effect would hold it): checks every 5 s of real time.
  GameTimeScale(f.tree).hold_slow_motion(f.stage->get_instance_id());
  a[1]->move_now({3000, 360});
  int frames = 0;
  // The cap ends the loop if no check ever comes; the count is then 400 and fails the comparison
  // below.
  while (a[1]->is_alive() && frames < 400) {
    f.driver.frame();
    ++frames;
  }
  // One game second at a time scale of 0.2 is 1 / 0.2 = 5 real seconds, or 300 frames. A watch
  // running on real time would give about 60.
  EXPECT_NEAR(frames, 300, 1);
  // The hold is released under the same id it was taken with. Normal speed matters for the last
  // part: 180 frames then hold three intervals instead of less than one.
  GameTimeScale(f.tree).release_slow_motion(f.stage->get_instance_id());
  // That ended the battle; the survivor is now out of bounds too, and stays alive.
  EXPECT_EQ(f.battle()->get_phase(), BattlePhase::RESOLVED);
  a[2]->move_now({3000, 360});
  f.driver.frame(180);
  EXPECT_TRUE(a[2]->is_alive());
}

// Both fighters are out before the same check, which handles them in order within one pass.
TEST(BattleStage, TwoEscapedDuellistsInOneCheck) {
  StageFixture f;
  f.open_and_start();
  f.freeze_fighters();
  auto fighters = f.fighters();
  fighters[0]->move_now({-500, 360});
  fighters[1]->move_now({2000, 360});
  f.driver.frame(61);
  // The first execution ends the battle naming the other, which is executed after the end.
  EXPECT_FALSE(fighters[0]->is_alive());
  EXPECT_FALSE(fighters[1]->is_alive());
  EXPECT_EQ(f.battle()->get_phase(), BattlePhase::RESOLVED);
  EXPECT_EQ(f.battle()->get_outcome().winner.get(), fighters[1]);
  // The outcome is fixed by the first death. The winner's own death later in the pass neither
  // replaces the winner nor turns the result into one without survivors.
  EXPECT_FALSE(f.battle()->get_outcome().no_survivors);
}

// Each way out is tried on a new stage, and two of them in one go must still cause a single scene
// change. A second change would show in the counter even though the final scene looked right.
TEST(BattleStage, OneReturnForEveryWayOut) {
  enum class Way { EscapeTwice, EscapeThenButton, ButtonThenEscape, PhoneBack };
  for (Way way : {Way::EscapeTwice, Way::EscapeThenButton, Way::ButtonThenEscape, Way::PhoneBack}) {
    StageFixture f;
    f.configure_teams({1, 1});
    f.open_and_start();
    int changes = 0;
    f.tree.scene_changed.connect([&](engine::Node*) { ++changes; });
    // A changed speed and a held slow motion together make the later check for a time scale of
    // exactly 1.0 mean something: leaving has to clear both.
    GameTimeScale(f.tree).set_game_speed(2.0);
    GameTimeScale(f.tree).hold_slow_motion(f.stage->get_instance_id());
    engine::Button* button = f.stage->get_return_button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->get_text(), "返回");
    EXPECT_EQ(button->get_position(), Vec2(24, 20));
    EXPECT_EQ(button->get_size(), Vec2(112, 52));
    std::vector<ActorBody*> fighters = f.fighters();
    // A weak handle, because the controller is expected to be destroyed with its stage and a plain
    // pointer could not be tested afterwards.
    engine::Weak<BattleController> battle(f.battle());
    switch (way) {
      case Way::EscapeTwice:
        f.driver.key(KEY_ESCAPE);
        f.driver.key(KEY_ESCAPE);
        break;
      case Way::EscapeThenButton:
        f.driver.key(KEY_ESCAPE);
        // The button is used after the key has already asked to leave, so the stage must still
        // exist at this point. Emitting the signal runs its handlers without a pointer event, so
        // the repeated request really reaches them.
        button->pressed.emit();
        break;
      case Way::ButtonThenEscape:
        button->pressed.emit();
        // The button is disabled at once, within the press, not when the scene changes.
        EXPECT_TRUE(button->is_disabled());
        f.driver.key(KEY_ESCAPE);
        break;
      case Way::PhoneBack:
        f.driver.key(KEY_AC_BACK);
        break;
    }
    // Lets the requested change happen, and gives a wrongly queued second one time to be counted.
    f.driver.frame(3);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f.tree.get_time_scale(), 1.0);
    EXPECT_FALSE(f.setup->is_multiplayer_mode()) << "the setup is a duel again";
    EXPECT_NE(dynamic_cast<StartScreen*>(f.tree.get_current_scene()), nullptr);
    EXPECT_FALSE(battle) << "the stage is gone";
  }
}

// The stage is opened but not started, so the start of the battle is still pending when the player
// leaves. Leaving must put the battle in teardown immediately, and the pending start must then do
// nothing.
TEST(BattleStage, LeavingDuringTheFirstFrameNeverStartsTheBattle) {
  StageFixture f;
  BattleStage* stage = f.open();
  engine::Weak<ActorBody> p1(f.fighters()[0]);
  BattleController* battle = f.battle();
  int started = 0;
  battle->battle_started.connect([&] { ++started; });
  stage->return_to_start_screen();
  // Read before the next frame, while the controller is still alive; after that only the counter
  // and the weak handle are used.
  EXPECT_EQ(battle->get_phase(), BattlePhase::TEARDOWN);
  f.driver.frame(2);
  EXPECT_EQ(started, 0);
  EXPECT_FALSE(p1);
}

// Replaces the scene directly instead of using a way out of the stage, so the teardown can come
// only from leaving the tree. Both phases begin as READY, and a signal that never fires therefore
// fails its check.
TEST(BattleStage, LeavingTheTreeTearsTheBattleDown) {
  StageFixture f;
  f.open_and_start();
  BattleController* battle = f.battle();
  BattlePhase seen = BattlePhase::READY, after = BattlePhase::READY;
  // Kept only to compare addresses in the handler.
  engine::Node* stage = f.stage;
  f.stage->tree_exiting.connect([&] { seen = battle->get_phase(); });
  // The stage is freed in the same flush, so its phase is read once it has left the tree.
  f.tree.node_removed.connect([&](engine::Node* n) {
    if (n == stage) after = battle->get_phase();
  });
  f.tree.change_scene_to_node(std::make_unique<engine::Node>(engine::StringName("Elsewhere")));
  f.tree.flush_deferred();
  EXPECT_EQ(after, BattlePhase::TEARDOWN);
  EXPECT_EQ(seen, BattlePhase::ACTIVE) << "torn down as it leaves";
}

// The other three fighters each stand 60 from the attacker, within the circle's 120, so distance
// spares nobody: only team and repeat hits decide the damage. The enemies overlap the circle for
// many frames yet must lose 7 once, 100 - 7 = 93.
TEST(BattleStage, HitboxHitsEachEnemyFighterOnce) {
  StageFixture f;
  f.configure_teams({2, 1, 1});
  f.open_and_start();
  f.freeze_fighters();
  std::vector<ActorBody*> a = f.fighters();  // team 0: a[0], a[1]; then a[2], a[3]
  a[0]->move_now({640, 360});
  a[1]->move_now({700, 360});
  a[2]->move_now({580, 360});
  a[3]->move_now({640, 420});
  auto* hitbox = a[0]->controller<HitboxController>();
  hitbox->submit_request(HitboxRequest::damage_circle(a[0], 120, Vec2(), 7, 0.5));
  // Long enough for the hit circle to expire, which the empty count confirms; a later hit can then
  // no longer change the health values.
  f.driver.frame(40);
  EXPECT_EQ(hitbox->active_count(), 0);
  EXPECT_EQ(f.health(a[0])->current_hp, 100);
  EXPECT_EQ(f.health(a[1])->current_hp, 100) << "a team-mate";
  EXPECT_EQ(f.health(a[2])->current_hp, 93);
  EXPECT_EQ(f.health(a[3])->current_hp, 93);
}

TEST(ActorFactory, MakesInitializedFightersFromCopies) {
  StageFixture f;
  ConstActorDefinitionPtr record = ActorCatalog::load_actor_definition(GENERIC_FIGHTER);
  ASSERT_TRUE(record);
  // Set before the fighters are made, since the override goes into the definition each one
  // receives at creation.
  f.actor_settings->set_parameter("sparring_partner", "max_hp", 250.0, 100.0, false);
  auto a = ActorFactory::create_actor(record, 1, 3, nullptr, nullptr, nullptr);
  auto b = ActorFactory::create_actor(record, 0, 0, nullptr, nullptr, nullptr);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->is_initialized());
  EXPECT_EQ(a->player_index, 1);
  EXPECT_EQ(a->team_id, 3);
  EXPECT_EQ(a->get_global_position(), Vec2());
  // Compares addresses: each fighter owns a definition apart from the shared record and from the
  // other fighter's. Changing one fighter's values therefore cannot leak into the catalog or into
  // another battle.
  EXPECT_NE(a->definition.get(), record.get());
  EXPECT_NE(a->definition.get(), b->definition.get());
  EXPECT_EQ(a->definition->max_hp, 250.0) << "the viewer's override";
  EXPECT_EQ(record->max_hp, 100.0) << "the cached record is untouched";
  EXPECT_FALSE(ActorFactory::create_actor(nullptr, 0, 0, nullptr, nullptr, nullptr));
}

// Two clocks are involved: the slow motion and the victory sound run in real time, while the wait
// after the sound runs in game time and is stretched by whatever slow motion is left.
TEST(BattleStage, DuelKillSlowsTheGameAndTheEndWaitsInGameTime) {
  StageFixture f;
  f.open_and_start();
  f.freeze_fighters();
  auto fighters = f.fighters();
  int ended_at = -1, frame = 0;
  // The handler reads `frame` by reference during a driver step, before the increment, so it
  // records how many frames were already complete. It stays -1 if the battle never ends.
  f.battle()->battle_ended.connect([&](ActorBody*) { ended_at = frame; });
  f.health(fighters[1])->apply_damage(1000, nullptr);
  EXPECT_DOUBLE_EQ(f.tree.get_time_scale(), 0.2);
  std::vector<double> scales;
  while (frame < 200) {
    f.driver.frame();
    ++frame;
    scales.push_back(f.tree.get_time_scale());
  }
  // 1.2 s of real time (72 frames) at 0.2, then normal speed again.
  EXPECT_DOUBLE_EQ(scales[70], 0.2);
  EXPECT_DOUBLE_EQ(scales[73], 1.0);
  // The winner's victory sound (real time), then 0.6 s of game time, of which
  // the part that falls inside the slow motion passes at 0.2.
  auto sound = engine::AudioStream::load("assets/actors/brolo/sfx/victory");
  ASSERT_TRUE(sound);
  double played = sound->get_length();
  // Example: a sound of 0.7 s leaves 0.5 s of slow motion, worth 0.1 s of game time. The remaining
  // 0.5 s follows at normal speed, so the end comes at 1.2 + 0.5 = 1.7 s. A sound of 2 s outlasts
  // the slow motion, and the end comes at 2.6 s.
  double slow_game = std::max(0.0, 1.2 - played) * 0.2;
  double end = std::max(played, 1.2) + (0.6 - slow_game);
  EXPECT_NEAR(ended_at, end * 60.0, 3);
}

TEST(BattleStage, TeamKillsDoNotSlowTheGame) {
  StageFixture f;
  f.configure_teams({1, 1, 1});
  f.open_and_start();
  f.health(f.fighters()[0])->apply_damage(1000, nullptr);
  // Read straight after the kill, at the moment when a duel already shows 0.2. Two teams remain,
  // so the battle goes on.
  EXPECT_DOUBLE_EQ(f.tree.get_time_scale(), 1.0);
  EXPECT_TRUE(f.battle()->is_battle_active());
}

namespace {
// The debug manager present (as in a development build) for the life of one test.
struct WithDebugManager {
  // Must be created before the StageFixture, whose debug node then holds the manager made from
  // this registration. Declared first, it is also destroyed last, so the fixture is gone before
  // the registration and the build override are taken back.
  WithDebugManager() {
    engine::set_debug_build_override(true);
    engine::module_registry().add(DebugSettings::DEBUG_MANAGER_PATH,
                                  [] { return std::make_unique<game::testing::FakeManager>(); });
  }
  ~WithDebugManager() {
    engine::module_registry().remove(DebugSettings::DEBUG_MANAGER_PATH);
    engine::set_debug_build_override(std::nullopt);
  }
  // Returns null if the fixture has no manager. The tree owns the manager, so the pointer is good
  // only as long as the fixture.
  static game::testing::FakeManager* of(StageFixture& f) {
    return f.debug->find_child_of_type<game::testing::FakeManager>();
  }
};

// Lists the labels in child order and skips other nodes; a stage without the caption root gives an
// empty list.
std::vector<std::string> caption_texts(BattleStage* stage) {
  std::vector<std::string> out;
  if (auto* root = stage->get_child_by_name("NineBySixteenMapTextRoot"))
    for (engine::Node* n : root->get_children())
      if (auto* label = dynamic_cast<engine::Label2D*>(n)) out.push_back(label->get_text());
  return out;
}
}  // namespace

TEST(BattleStage, PortraitDuelFollowsTheFightersAtItsFixedZoom) {
  WithDebugManager debug;
  StageFixture f;
  auto* manager = WithDebugManager::of(f);
  ASSERT_NE(manager, nullptr);
  // The manager's settings are made before the stage opens, because the stage lays itself out from
  // them while opening.
  manager->portrait = true;
  ASSERT_TRUE(f.maps->set_map_settings("duel", 750, 750, 1.5, false));
  BattleStage* stage = f.open();
  EXPECT_TRUE(stage->is_9by16_mode());
  EXPECT_EQ(stage->get_return_button(), nullptr) << "no return button in portrait";
  EXPECT_FLOAT_EQ(stage->get_battle_camera()->get_zoom().x, 1.5f);
  EXPECT_EQ(caption_texts(stage), std::vector<std::string>{"陪练 VS 陪练"});
  f.driver.frame();
  // The map's own zoom of 1.5 holds only until the first frame; from then on the portrait zoom
  // replaces it.
  EXPECT_FLOAT_EQ(stage->get_battle_camera()->get_zoom().x, 0.92f);
  // However far the fighters go, the camera keeps to the arena centre ± (190, 100).
  f.freeze_fighters();
  for (ActorBody* a : f.fighters()) {
    a->set_collision_layer(0);
    a->set_collision_mask(0);
    // Without the exemption the watch would execute the fighters during the 240 frames below, and
    // the camera would have nobody to follow.
    a->get_ability_controller()->add_ability("scripts/abilities/test_stay_out_ability");
    a->move_now({3000, -2000});
  }
  f.driver.frame(240);
  // The fighters are far to the right and above, so the camera rests at the limit on both axes:
  // 640 + 190 = 830 and 360 - 100 = 260.
  EXPECT_NEAR(stage->get_battle_camera()->get_position().x, 830.0f, 0.5f);
  EXPECT_NEAR(stage->get_battle_camera()->get_position().y, 260.0f, 0.5f);
}

// A phone keeps its screen as it is: only a desktop window is reshaped for portrait.
TEST(BattleStage, PortraitReshapesOnlyADesktopWindow) {
  for (bool phone : {false, true}) {
    engine::set_mobile_platform_override(phone);
    std::vector<Vec2> sizes;
    game::set_window_resizer([&](Vec2 size) { sizes.push_back(size); });
    {
      WithDebugManager debug;
      StageFixture f;
      WithDebugManager::of(f)->portrait = true;
      f.open();
      f.driver.frame();
    }
    // The resizer and the platform override are global and are reset for later tests. The resizer
    // also holds a reference to `sizes`, which ends with this pass of the loop. The inner block
    // closes first, so the stage is gone by then.
    game::set_window_resizer(nullptr);
    engine::set_mobile_platform_override(std::nullopt);
    // On a desktop at least one resize must be asked for, on a phone none.
    EXPECT_EQ(sizes.empty(), phone) << "phone " << phone;
  }
}

TEST(BattleStage, PortraitTeamCaptions) {
  WithDebugManager debug;
  StageFixture f;
  auto* manager = WithDebugManager::of(f);
  manager->team_portrait = true;
  manager->preset = true;
  manager->zoom = 0.45;
  manager->size = {900, 1300};
  // The records cover a colour that cannot be read, an empty text, which yields no label, and
  // valid colours given both as hex with alpha and by name.
  manager->texts = {
      engine::ValueMap{{"text", "上"}, {"font_color", "not a colour"}, {"offset_y", -300.0}},
      engine::ValueMap{{"text", ""}},
      engine::ValueMap{{"text", "下"}, {"font_color", "#ff000080"}, {"outline_color", "blue"}},
  };
  f.configure_teams({1, 1});
  BattleStage* stage = f.open();
  EXPECT_EQ(stage->get_arena_rect().size, Vec2(900, 1300));
  EXPECT_FLOAT_EQ(stage->get_battle_camera()->get_zoom().x, 0.45f);
  std::vector<std::string> texts = caption_texts(stage);
  ASSERT_EQ(texts.size(), 7u) << "five preset captions, then the records with text";
  EXPECT_EQ(texts[0], "游戏：《碰碰乱斗》实机演示");
  EXPECT_EQ(texts[5], "上");
  EXPECT_EQ(texts[6], "下");
  auto* root = stage->get_child_by_name("NineBySixteenMapTextRoot");
  // The labels' child indices match the list above: five preset captions at 0 to 4, then the two
  // records with text.
  auto* up = dynamic_cast<engine::Label2D*>(root->get_child(5));
  auto* down = dynamic_cast<engine::Label2D*>(root->get_child(6));
  EXPECT_EQ(up->get_style().color, engine::Color::white());
  // The label's position is its corner, 500 left of and 30 above the caption's point, which the
  // record's offset of -300 puts at (640, 60).
  EXPECT_EQ(up->get_position(), Vec2(640 - 500, 360 - 300 - 30));
  EXPECT_EQ(down->get_style().color, engine::Color::from_html("#ff000080"));
  EXPECT_EQ(down->get_style().outline_color, engine::Color::from_html("#0000ff"));
  // The record names no size, so this is the default.
  EXPECT_EQ(down->get_style().font_size, 30);
}

TEST(BattleStage, CaptionColours) {
  // A grey that none of the valid inputs yields, so a returned fallback cannot be mistaken for a
  // parsed colour.
  const engine::Color fallback(0.5f, 0.5f, 0.5f);
  EXPECT_EQ(BattleStage::parse_caption_color("", fallback), fallback);
  EXPECT_EQ(BattleStage::parse_caption_color("#ffd76a", fallback), engine::Color::from_html("#ffd76a"));
  EXPECT_EQ(BattleStage::parse_caption_color("ffd76a", fallback), engine::Color::from_html("#ffd76a"));
  // Three digits are short for six, each one doubled: f00 becomes ff0000. Five digits fit no form
  // and give the fallback.
  EXPECT_EQ(BattleStage::parse_caption_color("#f00", fallback), engine::Color::from_html("#ff0000"));
  EXPECT_EQ(BattleStage::parse_caption_color("Red", fallback), engine::Color::from_html("#ff0000"));
  EXPECT_EQ(BattleStage::parse_caption_color("#12345", fallback), fallback);
  EXPECT_EQ(BattleStage::parse_caption_color("purplish", fallback), fallback);
}

namespace {
// The registry creates the installer, so the test never holds the object; it writes what it was
// given to a static list that outlives it.
struct RecordingInstaller : DebugBattleInstaller {
  RecordingInstaller() : DebugBattleInstaller("RecordingInstaller") {}
  void install(engine::Node2D* stage, ActorRegistry* registry, engine::Node2D* arena, engine::Node2D* projectiles) override {
    // The number of fighters is taken now, since the registry fills up later. 99 marks a missing
    // registry, which a plain 0 would hide.
    calls.push_back({stage, registry, arena, projectiles, registry ? registry->get_actors().size() : 99u});
  }
  struct Call {
    engine::Node2D* stage;
    ActorRegistry* registry;
    engine::Node2D *arena, *projectiles;
    size_t fighters_then;
  };
  static inline std::vector<Call> calls;
};
}  // namespace

TEST(BattleStage, DebugInstallerGetsTheStagesPartsInDebugBuildsOnly) {
  // The list is static and would otherwise carry calls over from an earlier run of the test in the
  // same process.
  RecordingInstaller::calls.clear();
  engine::module_registry().add(BattleStage::DEBUG_BATTLE_INSTALLER_PATH,
                                [] { return std::make_unique<RecordingInstaller>(); });
  {
    // The installer is registered here too, but without the debug override opening a stage must
    // not run it.
    StageFixture release;
    release.open();
    EXPECT_TRUE(RecordingInstaller::calls.empty());
  }
  {
    WithDebugManager debug;
    StageFixture f;
    BattleStage* stage = f.open();
    ASSERT_EQ(RecordingInstaller::calls.size(), 1u);
    const auto& c = RecordingInstaller::calls[0];
    EXPECT_EQ(c.stage, stage);
    EXPECT_EQ(c.registry, stage->get_registry());
    EXPECT_EQ(c.arena, stage->get_arena_root());
    EXPECT_EQ(c.projectiles, stage->get_projectile_root());
    EXPECT_EQ(c.fighters_then, 0u) << "installed before the fighters are made";
  }
  // The registry is shared by the whole process; left in, the installer would run for later tests
  // that open a stage in a debug build.
  engine::module_registry().remove(BattleStage::DEBUG_BATTLE_INSTALLER_PATH);
}
