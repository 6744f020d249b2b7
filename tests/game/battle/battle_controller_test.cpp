// The battle flow: phases, end rules and result texts, presentation locks,
// kill effects, the victory sound wait and the teardown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/battle_fixture.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/core/registry.hpp"
#include "game/battle/battle_controller.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {

// The log is a function-local static shared by all recorder abilities in the process. It outlives
// a single test, which is why the Flow constructor empties it.
std::vector<std::string>& hook_log() {
  static std::vector<std::string> log;
  return log;
}

// Writes "<fighter id>:<hook>" for every battle hook it hears.
class HookRecorderAbility : public BaseAbility {
 public:
  HookRecorderAbility() : BaseAbility("BattleHookRecorderAbility") {}
  void on_battle_started() override { note("started"); }
  void on_battle_resolved() override { note("resolved"); }
  void on_battle_ended() override { note("ended"); }
  void on_battle_teardown() override { note("teardown"); }

 private:
  void note(const char* hook) {
    const ActorDefinition* d = get_definition();
    hook_log().push_back((d ? d->id.str() : std::string("?")) + ":" + hook);
  }
};
// The registered path must match RECORDER, because fighter definitions name the ability by that
// text.
ARENA_REGISTER_COMPONENT("scripts/abilities/battle_hook_recorder_ability", HookRecorderAbility);
const std::string RECORDER = "scripts/abilities/battle_hook_recorder_ability";
const char* const VICTORY = "assets/actors/brolo/sfx/victory";

// It is a node, so the scene can own it, and also the interface the controller calls. The vector
// holds one slow-motion flag per call: its size counts the effects and its values tell their kind.
class FakeKillEffect : public engine::Node, public KillEffectPlayer {
 public:
  FakeKillEffect() : engine::Node("KillEffectOverlay") {}
  void play_kill_effect(bool use_slow_motion) override { calls.push_back(use_slow_motion); }
  std::vector<bool> calls;
};

// Keeps the arguments of the latest call and counts the calls, so a second opening shows up in
// shows even if it brings the same values.
class FakeResultPanel : public engine::Node, public ResultDisplay {
 public:
  FakeResultPanel() : engine::Node("ResultPanel") {}
  void show_result_info(ActorBody* winner, const FighterInfo& info, const std::string& text, bool none_left) override {
    ++shows;
    shown_winner = winner;
    shown_info = info;
    shown_text = text;
    no_survivors = none_left;
  }
  void hide_panel() override { ++hides; }
  int shows = 0;
  int hides = 0;
  // Held weakly, so it reads as null once the winner's body is destroyed, even if the panel was
  // given a live one.
  engine::Weak<ActorBody> shown_winner;
  FighterInfo shown_info;
  std::string shown_text;
  bool no_survivors = false;
};

// Battle fixture with a fake kill effect and a fake panel, both owned by the scene. The usual
// order is to spawn the fighters, call setup(), then start the battle; the constructor leaves the
// phase at READY so that each test decides when to start.
struct Flow : BattleFixture {
  FakeKillEffect* kill = nullptr;
  FakeResultPanel* panel = nullptr;

  Flow() {
    hook_log().clear();
    battle->set_phase(BattlePhase::READY);
    kill = scene->make_child<FakeKillEffect>();
    panel = scene->make_child<FakeResultPanel>();
  }
  void setup(BattleRules rules = {}) { battle->setup(registry, panel, kill, std::move(rules)); }
  // Besides naming the teams this turns on effects for kills that do not end the battle, so tests
  // using it can count an effect per ordinary kill.
  static BattleRules teams(std::vector<std::string> names) {
    BattleRules r;
    r.team_battle_enabled = true;
    r.team_names = std::move(names);
    r.play_intermediate_kill_effects = true;
    return r;
  }
  ActorBody* fighter(const std::string& id, int team, int player, Vec2 at = {}) {
    // A default position means "pick one": the first fighter stands at x 340, the second at 430,
    // the fourth at 610. The zero vector itself can therefore not be asked for.
    if (at == Vec2()) at = Vec2(340.0f + 90.0f * static_cast<float>(registry->get_actors().size()), 360.0f);
    return spawn(make_definition(id, {RECORDER}), at, team, player);
  }
  struct Pair {
    ActorBody* p1;
    ActorBody* p2;
  };
  // P1 (team 0) and P2 (team 1), set up and, unless told otherwise, started.
  Pair duel(BattleRules rules = {}, bool start = true) {
    // Braced initialisers run left to right, so p1 is spawned and registered before p2. The
    // expected hook orders depend on that.
    Pair d{fighter("p1", 0, 0), fighter("p2", 1, 1)};
    setup(std::move(rules));
    if (start) battle->start_battle();
    return d;
  }
  // The same with a victory sound for P1.
  Pair singing_duel() {
    auto def = make_definition("p1", {RECORDER});
    // The sound has to be in the definition before the spawn, so this pair does not go through
    // fighter() for P1.
    def->audio_library[StringName("victory")] = VICTORY;
    Pair d{spawn(def, {400, 360}, 0, 0), fighter("p2", 1, 1)};
    setup();
    battle->start_battle();
    return d;
  }
  // Far more damage than a test fighter's health, with no source. The death signals run inside the
  // call, so tests can check phase, hooks and effects on the next line without a frame.
  static void kill_now(ActorBody* a) { health(a)->apply_damage(9999.0, nullptr); }
  // Frames until the result panel opened (or the limit).
  int frames_to_panel(int limit = 600) {
    // Returns 0 if the panel had already opened, and the limit itself if it did not open in time,
    // so callers should bound the result or check the panel.
    int n = 0;
    while (panel->shows == 0 && n < limit) {
      driver.frame();
      ++n;
    }
    return n;
  }
  static int count(const std::string& entry) {
    int n = 0;
    for (const auto& e : hook_log()) n += (e == entry);
    return n;
  }
};

}  // namespace

// Covers the four phases with and without the pause. Damage depends on the phase alone, while
// motion needs ACTIVE or RESOLVED and no pause. RESOLVED is the phase that separates the two:
// fighters still move but the battle is no longer active.
TEST(BattleFlow, PhasesGateDamageAndMotion) {
  Flow f;
  f.setup();
  struct Case {
    BattlePhase phase;
    bool paused, active, motion;
  } cases[] = {
      {BattlePhase::READY, false, false, false},    {BattlePhase::ACTIVE, false, true, true},
      {BattlePhase::RESOLVED, false, false, true},  {BattlePhase::TEARDOWN, false, false, false},
      {BattlePhase::READY, true, false, false},     {BattlePhase::ACTIVE, true, true, false},
      {BattlePhase::RESOLVED, true, false, false},  {BattlePhase::TEARDOWN, true, false, false},
  };
  for (const auto& c : cases) {
    f.battle->set_phase(c.phase);
    f.battle->set_actor_motion_paused(c.paused);
    EXPECT_EQ(f.battle->is_battle_active(), c.active) << static_cast<int>(c.phase) << c.paused;
    EXPECT_EQ(f.battle->is_actor_motion_active(), c.motion) << static_cast<int>(c.phase) << c.paused;
  }
}

TEST(BattleFlow, StartResumesFightersAndTellsAbilities) {
  Flow f;
  ActorBody* a = f.fighter("p1", 0, 0);
  ActorBody* b = f.fighter("p2", 1, 1);
  // Stops the fighter by hand first, so the later check shows that starting the battle clears a
  // forced stop.
  f.movement(a)->stop();
  f.setup();
  EXPECT_EQ(f.panel->hides, 1);
  int started = 0;
  f.battle->battle_started.connect([&] { ++started; });
  f.battle->start_battle();
  EXPECT_EQ(f.battle->get_phase(), BattlePhase::ACTIVE);
  EXPECT_FALSE(f.movement(a)->is_force_stopped());
  EXPECT_EQ(hook_log(), (std::vector<std::string>{"p1:started", "p2:started"}));
  EXPECT_EQ(started, 1);
  // setup() hides the panel once and start_battle() once more, which makes two.
  EXPECT_EQ(f.panel->hides, 2);
  (void)b;
}

TEST(BattleFlow, DuelDeathResolvesAndShowsTheSurvivor) {
  Flow f;
  auto [p1, p2] = f.duel();
  // Drops the two "started" entries, so the comparison below sees just what the death causes.
  hook_log().clear();
  int resolved = 0, ended = 0;
  ActorBody* survivor = p1;  // a plain local: clang 14 cannot capture a structured binding
  // Counts a signal only when it carries the survivor; a wrong winner leaves the counter at 0 and
  // fails the check.
  f.battle->battle_resolved.connect([&](ActorBody* w) { resolved += (w == survivor); });
  f.battle->battle_ended.connect([&](ActorBody* w) { ended += (w == survivor); });
  f.kill_now(p2);
  // One effect with slow motion, as a duel's deciding kill gets. The team battle tests expect
  // false even for the final kill.
  EXPECT_EQ(f.kill->calls, std::vector<bool>{true});
  EXPECT_EQ(f.battle->get_phase(), BattlePhase::RESOLVED);
  EXPECT_FALSE(f.battle->is_battle_active());
  EXPECT_TRUE(f.battle->is_actor_motion_active());
  // The dead fighter is still registered, so it hears the resolve too, after p1 in registration
  // order. Its own "ended" is logged at the death, while p1 has none at this point.
  EXPECT_EQ(hook_log(), (std::vector<std::string>{"p1:resolved", "p2:resolved", "p2:ended"}));
  EXPECT_EQ(resolved, 1);
  EXPECT_EQ(f.battle->get_last_deceased_actor(), p2);
  EXPECT_EQ(f.battle->get_last_deceased_info().display_name, "p2");
  EXPECT_EQ(*f.battle->get_last_deceased_info().player_index, 1);
  // No victory sound: one frame, then 0.6 s of game time (36 steps at 1/60 s).
  int frames = f.frames_to_panel();
  // 0.6 s at 60 steps a second is 36 steps, plus the one frame makes 37; the bounds allow one
  // either way.
  EXPECT_GE(frames, 36);
  EXPECT_LE(frames, 38);
  EXPECT_EQ(f.panel->shown_winner.get(), p1);
  // With a living winner in a duel the controller hands over the fighter itself and leaves text
  // and info empty.
  EXPECT_TRUE(f.panel->shown_text.empty());
  EXPECT_TRUE(f.panel->shown_info.empty());
  EXPECT_FALSE(f.panel->no_survivors);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(f.battle->get_outcome().panel_shown);
}

TEST(BattleFlow, VictorySoundIsWaitedFor) {
  auto stream = engine::AudioStream::load(VICTORY);
  ASSERT_TRUE(stream) << "the art pipeline's victory sound";
  Flow f;
  auto [p1, p2] = f.singing_duel();
  f.kill_now(p2);
  // The player is looked up before any frame runs, while the sound that the kill started is still
  // attached to the winner.
  engine::AudioPlayer* player = p1->audio_root->find_child_of_type<engine::AudioPlayer>();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->is_playing());
  // The sound plays on the real clock; the panel follows it by 0.6 s of game time.
  int frames = f.frames_to_panel(2000);
  // A sound of 1.5 s, for example, would give (1.5 + 0.6) * 60 = 126 frames. The higher limit of
  // 2000 keeps a longer sound from being cut off by the loop.
  double expected = (stream->get_length() + 0.6) * 60.0;
  EXPECT_NEAR(frames, expected, 3.0);
  EXPECT_EQ(f.panel->shown_winner.get(), p1);
}

TEST(BattleFlow, WinnerFreedDuringItsVictorySoundGoesOnAtOnce) {
  Flow f;
  auto [p1, p2] = f.singing_duel();
  f.kill_now(p2);
  // Lets the wait for the sound get going, so the winner disappears in the middle of it and not
  // before it began.
  f.driver.frame(5);
  // A second execution after the end: the winner dies and is freed.
  f.kill_now(p1);
  p1->queue_free();
  int frames = f.frames_to_panel();
  // The 36 steps of the 0.6 s plus a few frames. A wait that still held on to the freed winner's
  // sound would run towards the limit of 600.
  EXPECT_LE(frames, 40);
  EXPECT_EQ(f.panel->shown_winner.get(), nullptr);
  EXPECT_TRUE(f.panel->shown_info.empty()) << "the panel then shows 平局！";
  // Still recorded, and with a kill effect, but the result stands.
  EXPECT_EQ(f.kill->calls.size(), 2u);
  EXPECT_EQ(f.battle->get_phase(), BattlePhase::RESOLVED);
}

TEST(BattleFlow, TeamBattleGoesOnUntilOneTeamIsLeft) {
  Flow f;
  ActorBody* r0 = f.fighter("r0", 0, 0);
  ActorBody* b0 = f.fighter("b0", 1, 1);
  ActorBody* b1 = f.fighter("b1", 1, 2);
  ActorBody* g0 = f.fighter("g0", 2, 3);
  f.setup(Flow::teams({"红队", "蓝队", "绿队"}));
  f.battle->start_battle();
  f.kill_now(r0);
  f.kill_now(b0);
  // After two deaths b1 and g0 are left, two teams, so the battle goes on although one team is
  // already out. The death of g0 then leaves team 1 alone.
  EXPECT_TRUE(f.battle->is_battle_active());
  f.kill_now(g0);
  EXPECT_EQ(f.battle->get_phase(), BattlePhase::RESOLVED);
  EXPECT_EQ(f.kill->calls, (std::vector<bool>{false, false, false}));
  f.frames_to_panel();
  // The text comes from the team id: b1 is in team 1 and names[1] is 蓝队.
  EXPECT_EQ(f.panel->shown_text, "蓝队获胜！");
  EXPECT_EQ(f.panel->shown_winner.get(), b1);
  EXPECT_FALSE(f.panel->no_survivors);
}

// A missing or empty name falls back to the id plus one, so team 2 reads 3队 and team 4 reads 5队.
// The team is taken from the living winner or else from the recorded info; with neither, or with a
// negative id, the text is a draw.
TEST(BattleFlow, TeamResultTexts) {
  struct Case {
    std::vector<std::string> names;
    int winner_team;
    bool winner_alive;  // else only the info gives the team
    bool info_has_team;
    std::string text;
  } cases[] = {
      {{"红队", "蓝队", "绿队"}, 2, true, false, "绿队获胜！"},
      {{"红队", "蓝队", ""}, 2, true, false, "3队获胜！"},
      {{"红队"}, 4, true, false, "5队获胜！"},
      {{"红队", "蓝队"}, 1, false, true, "蓝队获胜！"},
      {{"红队", "蓝队"}, 1, false, false, "平局！"},
      {{"红队", "蓝队"}, -1, true, false, "平局！"},
  };
  for (const auto& c : cases) {
    Flow f;
    ActorBody* w = f.fighter("w", c.winner_team, 0);
    f.setup(Flow::teams(c.names));
    FighterInfo info;
    if (c.info_has_team) info.team_id = c.winner_team;
    // Called directly without starting a battle, since the text depends on the rules, the winner
    // and the info alone.
    EXPECT_EQ(f.battle->compose_result_text(c.winner_alive ? w : nullptr, info), c.text) << c.text;
  }
  Flow duel;
  duel.setup();
  EXPECT_EQ(duel.battle->compose_result_text(nullptr, {}), "") << "duels leave the text to the panel";
}

TEST(BattleFlow, NobodyLeftNamesTheLastToDie) {
  // Runs the same double death under duel and team rules, because who won must come out the same
  // and just the text differs.
  for (bool team_rules : {false, true}) {
    Flow f;
    auto [p1, p2] = f.duel(team_rules ? Flow::teams({"红队", "蓝队"}) : BattleRules{});
    // A presentation lock holds the end while both sides fall.
    f.battle->begin_presentation();
    f.kill_now(p1);
    // p2 falls second, so it is the one the outcome has to name. The lock matters here: without it
    // the first death would already have ended the battle with p2 as survivor.
    f.kill_now(p2);
    EXPECT_TRUE(f.battle->is_battle_active()) << team_rules;
    f.driver.frame(10);
    EXPECT_EQ(f.panel->shows, 0);
    f.battle->end_presentation();
    EXPECT_EQ(f.battle->get_phase(), BattlePhase::RESOLVED) << team_rules;
    // Releasing the last lock decides the end at once, while the body of p2 still exists, so the
    // weak reference still resolves here.
    EXPECT_EQ(f.battle->get_outcome().winner.get(), p2);
    f.frames_to_panel();
    EXPECT_TRUE(f.panel->no_survivors);
    // Its body has faded out by the time the panel opens: the info names it.
    EXPECT_EQ(f.panel->shown_winner.get(), nullptr);
    EXPECT_EQ(f.panel->shown_info.display_name, "p2");
    EXPECT_EQ(*f.panel->shown_info.player_index, 1);
    // The winner's body is gone, so the team text has to come from the recorded team id, 1 for p2.
    EXPECT_EQ(f.panel->shown_text, team_rules ? "蓝队获胜！" : "");
  }
}

// Locks are counted, not a flag. Two are taken and both members of team 1 die, which would
// normally end the battle; the first release brings the count to 1 and changes nothing, the second
// brings it to 0 and runs the end check.
TEST(BattleFlow, LocksHoldTheEndUntilTheLastRelease) {
  Flow f;
  ActorBody* p1 = f.fighter("p1", 0, 0);
  ActorBody* p2 = f.fighter("p2", 1, 1);
  ActorBody* p3 = f.fighter("p3", 1, 2);
  f.setup();
  f.battle->start_battle();
  f.battle->begin_presentation();
  f.battle->begin_presentation();
  f.kill_now(p2);
  f.kill_now(p3);
  f.battle->end_presentation();
  EXPECT_TRUE(f.battle->is_battle_active()) << "one lock is still held";
  f.battle->end_presentation();
  EXPECT_EQ(f.battle->get_phase(), BattlePhase::RESOLVED);
  EXPECT_EQ(f.battle->get_outcome().winner.get(), p1);
  EXPECT_FALSE(f.battle->get_outcome().no_survivors);
  // Releases beyond the locks taken leave the count at 0, and a new lock counts from there.
  f.battle->end_presentation();
  EXPECT_EQ(f.battle->get_presentation_lock_count(), 0);
  f.battle->begin_presentation();
  // If the extra release had gone down to -1, this new lock would give 0 and hold nothing.
  EXPECT_EQ(f.battle->get_presentation_lock_count(), 1);
}

// The last release checks the end rule again instead of ending the battle outright, so with both
// fighters alive nothing is resolved.
TEST(BattleFlow, ReleaseWithTwoSidesLeftGoesOn) {
  Flow f;
  f.duel();
  f.battle->begin_presentation();
  f.battle->end_presentation();
  EXPECT_TRUE(f.battle->is_battle_active());
}

// Fighters with this id get an effect just when no team-mate with the same id is still alive.
TEST(BattleFlow, OnlyTheLastReposterOfATeamGetsAKillEffect) {
  Flow f;
  ActorBody* a = f.fighter("voxelon_zintu", 0, 0);
  ActorBody* b = f.fighter("voxelon_zintu", 0, 1);
  f.fighter("voxelon_zintu", 1, 2);
  f.fighter("other", 2, 3);
  // The rules from teams() allow effects for every kill, so the missing effect for the first death
  // comes from the id rule and not from a switched-off setting.
  f.setup(Flow::teams({"红队", "蓝队", "绿队"}));
  f.battle->start_battle();
  f.kill_now(a);
  EXPECT_TRUE(f.kill->calls.empty()) << "a team-mate reposter lives on";
  f.kill_now(b);
  EXPECT_EQ(f.kill->calls.size(), 1u) << "the other team's reposter does not count";
}

TEST(BattleFlow, DeathAfterTheEndUpdatesTheRecordOnly) {
  Flow f;
  auto [p1, p2] = f.duel();
  f.kill_now(p2);
  f.kill_now(p1);
  EXPECT_EQ(f.battle->get_last_deceased_actor(), p1);
  EXPECT_EQ(f.kill->calls.size(), 2u);
  // p1 is dead but no frame has run since, so its body still exists and the stored winner still
  // resolves. The outcome was fixed by the first death and is not worked out again.
  EXPECT_EQ(f.battle->get_outcome().winner.get(), p1);
  EXPECT_FALSE(f.battle->get_outcome().no_survivors);
  f.frames_to_panel();
  // The second death must not open the panel a second time.
  EXPECT_EQ(f.panel->shows, 1);
  EXPECT_FALSE(f.panel->no_survivors);
}

TEST(BattleFlow, WheelBattleNeverEnds) {
  Flow f;
  ActorBody* a = f.fighter("a", 0, 0);
  ActorBody* b = f.fighter("b", 1, 1);
  BattleRules rules = Flow::teams({"左", "右"});
  rules.is_wheel_battle = true;
  // A null panel is accepted, and start_battle() has to work without one too.
  f.battle->setup(f.registry, nullptr, f.kill, rules);
  f.battle->start_battle();
  f.kill_now(b);
  // Taking and releasing a lock runs the end check with one side left, the second way a battle
  // could end besides a death. Wheel rules must hold it off on both ways.
  f.battle->begin_presentation();
  f.battle->end_presentation();
  EXPECT_TRUE(f.battle->is_battle_active());
  // Not even an empty field ends it; the deaths are still recorded and get effects without slow
  // motion.
  f.kill_now(a);
  EXPECT_TRUE(f.battle->is_battle_active());
  EXPECT_EQ(f.kill->calls, (std::vector<bool>{false, false}));
  EXPECT_EQ(f.battle->get_last_deceased_actor(), a);
}

TEST(BattleFlow, TeardownHappensOnceAndBlocksTheStart) {
  Flow f;
  ActorBody* p2 = f.duel().p2;
  auto* music = f.scene->make_child<engine::AudioPlayer>(StringName("Music"));
  music->add_to_group(BattleController::BATTLE_AUDIO_GROUP);
  // Shares the audio group but is not a player. Teardown frees the players it finds in the group
  // and must leave other nodes alone.
  auto* other = f.scene->make_child<engine::Node>("NotAPlayer");
  other->add_to_group(BattleController::BATTLE_AUDIO_GROUP);
  hook_log().clear();
  f.battle->begin_teardown();
  EXPECT_EQ(f.battle->get_phase(), BattlePhase::TEARDOWN);
  // Being queued is just a mark until the queue is flushed, so the pointer can still be read here.
  EXPECT_TRUE(music->is_queued_for_deletion());
  EXPECT_FALSE(other->is_queued_for_deletion());
  EXPECT_EQ(hook_log(), (std::vector<std::string>{"p1:teardown", "p2:teardown"}));
  f.battle->begin_teardown();
  f.battle->start_battle();
  // Still the two teardown entries: the second teardown told nobody, and the refused start added
  // no "started".
  EXPECT_EQ(hook_log().size(), 2u);
  EXPECT_EQ(f.battle->get_phase(), BattlePhase::TEARDOWN);
  // Deaths in teardown are ignored.
  f.kill_now(p2);
  EXPECT_TRUE(f.kill->calls.empty());
  EXPECT_EQ(f.battle->get_last_deceased_actor(), nullptr);
}

TEST(BattleFlow, SetupKeepsLocksAndSubscribesOnce) {
  Flow f;
  // Set up but not started, so the second setup() below happens before the battle begins.
  ActorBody* p2 = f.duel({}, false).p2;
  f.battle->begin_presentation();
  f.battle->set_actor_motion_paused(true);
  f.setup();
  EXPECT_EQ(f.battle->get_presentation_lock_count(), 1);
  EXPECT_TRUE(f.battle->is_actor_motion_paused());
  f.battle->end_presentation();
  f.battle->start_battle();
  f.kill_now(p2);
  // The kill would be counted twice if each setup connected to the registry again.
  EXPECT_EQ(f.kill->calls.size(), 1u) << "a second setup does not double the subscription";
}

// One side is left, but the end rule applies to a started battle, so the phase stays READY. The
// death is still recorded and gets its effect, unlike a death in teardown.
TEST(BattleFlow, ReadyDeathsAreRecordedWithoutAnEnd) {
  Flow f;
  ActorBody* p2 = f.duel({}, false).p2;
  f.kill_now(p2);
  EXPECT_EQ(f.battle->get_phase(), BattlePhase::READY);
  EXPECT_EQ(f.battle->get_last_deceased_actor(), p2);
  EXPECT_EQ(f.kill->calls.size(), 1u);
}

TEST(BattleFlow, ActorTextureIsTheFirstFrameOfTheRightAnimation) {
  Flow f;
  auto frames = std::make_shared<FrameSet>();
  frames->animations[StringName("walk")] = FrameAnimation{{"assets/actors/brolo/death_0"}, 5.0, true};
  frames->animations[StringName("idle")] = FrameAnimation{{"assets/actors/brolo/idle_0"}, 5.0, true};
  frames->animations[StringName("empty")] = FrameAnimation{{}, 5.0, true};
  // Walk comes first and idle second, so the fallback to the first animation in this order gives
  // another picture than the default one.
  frames->order = {StringName("walk"), StringName("idle"), StringName("empty")};
  struct Case {
    const char* default_animation;
    // An unknown default falls back to the first animation, but a default that exists without
    // frames gives no texture and does not fall back.
    const char* expected;  // path, or null for none
  } cases[] = {{"idle", "assets/actors/brolo/idle_0"}, {"missing", "assets/actors/brolo/death_0"}, {"empty", nullptr}};
  for (const auto& c : cases) {
    auto def = make_definition("x");
    def->sprite_frames = frames;
    def->default_animation = StringName(c.default_animation);
    ActorBody* a = f.spawn(def, {400, 360}, 0, 0, false);
    auto tex = BattleController::get_actor_texture(a);
    if (c.expected) {
      ASSERT_TRUE(tex) << c.default_animation;
      // Looks for the name inside the path, so a prefix or file extension added by loading does
      // not matter.
      EXPECT_NE(tex->get_path().find(c.expected), std::string::npos) << tex->get_path();
    } else {
      EXPECT_FALSE(tex) << c.default_animation;
    }
  }
  // A null fighter and a definition without frames both give no texture instead of failing.
  EXPECT_FALSE(BattleController::get_actor_texture(nullptr));
  EXPECT_FALSE(BattleController::get_actor_texture(f.spawn(make_definition("bare"), {500, 360}, 0, 0, false)));
}
