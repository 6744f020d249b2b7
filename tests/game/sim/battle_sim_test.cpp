// The headless battle runner: its arguments, exit codes, events and summary,
// and a duel that resolves to its result panel with a damaging test fighter.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/paths.hpp"
#include "engine/core/registry.hpp"
#include "support/scratch_dir.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/battle/actor_registry.hpp"
#include "game/battle/battle_controller.hpp"
#include "game/battle/combat_controller.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/sim/battle_sim.hpp"

using namespace game;
using nlohmann::json;

namespace {

// Strikes the nearest enemy for 25 every 0.25 s of game time while the battle is active.
class TestStrikerAbility : public BaseAbility {
 public:
  TestStrikerAbility() : BaseAbility("TestStrikerAbility") {}
  void on_physics_tick(double delta) override {
    BattleState* battle = get_battle();
    ActorBody* self = get_body();
    // Leaving before the cooldown is touched means that time outside an active battle does not
    // count. The cooldown starts at zero, so the first strike falls on the first active tick.
    if (!battle || !battle->is_battle_active() || !self || !context) return;
    cooldown_ -= delta;
    if (cooldown_ > 0.0) return;
    // Subtracting 1/60 fifteen times can leave a tiny positive remainder, which would push the
    // strike to the sixteenth step; the small reduction absorbs it.
    cooldown_ = 0.25 - 1e-9;  // fifteen steps of 1/60 s, whatever the rounding
    FighterRoster* registry = context->registry.get();
    DamageGate* combat = context->combat.get();
    if (!registry || !combat) return;
    ActorBody* nearest = nullptr;
    float best = 0.0f;
    for (ActorBody* other : registry->get_alive_actors()) {
      if (other == self || other->team_id == self->team_id) continue;
      // Squared distances order the same way as distances, so no root is needed. On a tie the
      // earlier fighter in the roster is kept, which keeps the choice repeatable.
      float d = (other->get_global_position() - self->get_global_position()).length_squared();
      if (!nearest || d < best) {
        nearest = other;
        best = d;
      }
    }
    if (nearest) combat->submit_damage(DamageRequest::create(self, nearest, 25.0, nearest->get_global_position(), {"test_strike"}));
  }

 private:
  double cooldown_ = 0.0;
};
// This name has to match the entry that StrikerRoot adds to ability_scripts, because the fighter's
// data refers to the ability by this text.
ARENA_REGISTER_COMPONENT("scripts/abilities/test_striker_ability", TestStrikerAbility);

struct SimRun {
  int code = -1;
  std::vector<json> lines;
  std::string err;
  // Needs at least one parsed line, since back() on an empty vector is undefined. Tests that might
  // get no output check for that first.
  const json& summary() const { return lines.back(); }
  // Returns copies in output order. The contains test comes first because indexing a const json
  // object with a missing key is not allowed, and the summary need not have an event key.
  std::vector<json> events(const std::string& name) const {
    std::vector<json> out;
    for (const json& l : lines)
      if (l.contains("event") && l["event"] == name) out.push_back(l);
    return out;
  }
};

SimRun run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  SimRun r;
  r.code = sim::battle_sim_main(args, out, err);
  r.err = err.str();
  std::istringstream lines(out.str());
  std::string line;
  while (std::getline(lines, line)) {
    // With exceptions turned off, a bad line comes back as a discarded value. The test then
    // reports that line and still parses the rest.
    json j = json::parse(line, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
    r.lines.push_back(j);
  }
  return r;
}

// A data root with the real art and sounds and, beside the game's fighters,
// one that strikes.
class StrikerRoot {
 public:
  StrikerRoot() {
    // The real root has to be read before set_data_root replaces it further down.
    std::filesystem::path real = engine::data_root();
    // The assets are only linked, but the actor files below are copied into a folder of their own,
    // so writing striker.json does not touch the real data directory.
    std::filesystem::create_directory_symlink(real / "assets", dir / "assets");
    std::filesystem::create_directories(dir / "data/actors");
    for (const auto& entry : std::filesystem::directory_iterator(real / "data/actors"))
      std::filesystem::copy(entry.path(), dir / "data/actors" / entry.path().filename());
    // The striker is the sparring partner with a new id, name and one more ability, so the two
    // fighters otherwise start from the same data.
    json striker = json::parse(ScratchDir::read(real / "data/actors/sparring_partner.json"));
    striker["id"] = "striker";
    striker["display_name"] = "打手";
    striker["ability_scripts"].push_back("scripts/abilities/test_striker_ability");
    dir.write("data/actors/striker.json", striker.dump(2));
    engine::set_data_root(dir.path());
    // Entries cached under the previous root would hide the new fighter, so the cache is cleared
    // after the switch and again when the root is put back.
    ActorCatalog::clear_cache();
  }
  // The destructor body runs before the member dir is destroyed, so the engine has stopped using
  // the scratch root by the time that member goes.
  ~StrikerRoot() {
    engine::set_data_root({});
    ActorCatalog::clear_cache();
  }
  ScratchDir dir;
};

// `teams` teams of `size` sparring partners, in the --teams form.
std::string teams_of(int teams, int size) {
  // Commas separate fighters and semicolons separate teams: teams_of(2, 2) gives two pairs with
  // one semicolon between them. The --wheel rosters use the same separators, so the tests pass
  // this text there too.
  std::string out;
  for (int t = 0; t < teams; ++t) {
    if (t) out += ';';
    for (int i = 0; i < size; ++i) out += i ? ",sparring_partner" : "sparring_partner";
  }
  return out;
}

// An output that takes nothing, as standard output on a full disk.
class FullStreamBuf : public std::streambuf {
 protected:
  // A stream buffer gets single characters through overflow and blocks through xsputn. Both have
  // to refuse, or some of the output would seem to succeed.
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

}  // namespace

TEST(BattleSim, BadArgumentsExitWithTwoAndAMessage) {
  // The message is searched for as a part of the error text, so the wording around it may change.
  // The row with 20 teams of 20 breaks both limits and expects the one on fighters per team. The
  // 5000-character id is longer than common file systems allow for a name, and still has to end as
  // an unknown id.
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "--duel, --teams or --wheel"},
      {{"--duel", "a"}, "two fighter ids"},
      {{"--duel", "a,b,c"}, "two fighter ids"},
      {{"--duel", "a,"}, "two fighter ids"},
      {{"--teams", "a,b"}, "at least two teams"},
      {{"--teams", "a;;b"}, "teams of fighter ids"},
      {{"--duel", "a,b", "--teams", "a;b"}, "one of --duel, --teams and --wheel"},
      {{"--wheel", "a,b;c", "--duel", "a,b"}, "one of --duel, --teams and --wheel"},
      {{"--wheel", "a,b"}, "two rosters"},
      {{"--wheel", "a;b;c"}, "two rosters"},
      {{"--wheel", "a,,b;c"}, "two rosters"},
      {{"--wheel", "sparring_partner;nobody_here"}, "unknown fighter id \"nobody_here\""},
      {{"--duel", "a,b", "--seed", "-4"}, "--seed"},
      {{"--duel", "a,b", "--seed", "x"}, "--seed"},
      {{"--duel", "a,b", "--max-seconds", "0"}, "--max-seconds"},
      {{"--duel", "a,b", "--max-seconds"}, "needs a value"},
      {{"--duel", "a,b", "--screenshot", "shot.png"}, "FILE@T"},
      {{"--duel", "a,b", "--screenshot", "shot.png@soon"}, "'end'"},
      {{"--duel", "a,b", "--frobnicate"}, "unknown argument --frobnicate"},
      {{"--list-fighters", "--duel", "a,b"}, "runs no battle"},
      {{"--duel", "sparring_partner,nobody_here"}, "unknown fighter id \"nobody_here\""},
      {{"--duel", "sparring_partner,../sparring_partner"}, "unknown fighter id"},
      {{"--teams", "a;b;c;d;e;f;g;h;i"}, "at most 8 teams"},
      {{"--teams", "a,a,a,a,a,a,a,a,a,a,a;b"}, "at most 10 fighters a team"},
      {{"--teams", teams_of(20, 20)}, "at most 10 fighters a team"},
      {{"--wheel", teams_of(2, 11)}, "--wheel allows at most 10 fighters a side"},
      {{"--wheel", teams_of(2, 60)}, "--wheel allows at most 10 fighters a side"},
      {{"--duel", "sparring_partner," + std::string(5000, 'x')}, "unknown fighter id"},
  };
  for (const auto& c : cases) {
    SimRun r = run(c.args);
    EXPECT_EQ(r.code, sim::EXIT_SIM_BAD_ARGUMENTS) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // This has to be a fatal check, because summary() reads the last element.
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.summary()["result"], "error") << "the last line is still a summary";
  }
}

TEST(BattleSim, ListsTheFightersTheScreensOffer) {
  StrikerRoot root;
  // The list is plain text, one id per line, so run() is not used here: it would report each line
  // as invalid JSON.
  std::ostringstream out, err;
  EXPECT_EQ(sim::battle_sim_main({"--list-fighters"}, out, err), 0) << err.str();
  std::vector<std::string> ids;
  const auto& hidden = ActorCatalog::hidden_actor_paths();
  // The expected ids come from the directory itself, so a new data file does not break the test.
  // The hidden paths carry no extension, hence the stem in the comparison.
  for (const auto& entry : std::filesystem::directory_iterator(root.dir.path() / "data/actors")) {
    if (std::find(hidden.begin(), hidden.end(), "data/actors/" + entry.path().stem().string()) == hidden.end())
      ids.push_back(entry.path().stem().string());
  }
  // Directory iteration has no defined order, so the ids are sorted before the comparison.
  std::sort(ids.begin(), ids.end());
  std::vector<std::string> listed;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) listed.push_back(line);
  EXPECT_EQ(listed, ids) << "every data file but the hidden ones, by id";
}

TEST(BattleSim, GenericFightersRunOutTheClockTheSameWayForASeed) {
  ScratchDir user;
  std::vector<std::string> args = {"--teams",        "sparring_partner,sparring_partner;sparring_partner;sparring_partner",
                                   "--seed",         "11",
                                   "--max-seconds",  "4",
                                   "--data-dir",     user.path().string(),
                                   "--events"};
  SimRun a = run(args);
  SimRun b = run(args);
  EXPECT_EQ(a.code, sim::EXIT_SIM_UNRESOLVED);
  const json& s = a.summary();
  EXPECT_EQ(s["result"], "unresolved");
  EXPECT_NEAR(s["game_seconds"].get<double>(), 4.0, 1e-6);
  // Four seconds at 60 steps a second make 240 steps.
  EXPECT_EQ(s["physics_steps"], 240);
  EXPECT_EQ(s["seed"], 11);
  ASSERT_EQ(s["fighters"].size(), 4u);
  // Fighters are listed team by team. With teams of two, one and one, index 2 is the only member
  // of the second team, whose number is 1.
  EXPECT_EQ(s["fighters"][2]["team"], 1);
  EXPECT_EQ(a.events("battle_started").size(), 1u);
  EXPECT_TRUE(a.events("damage").empty()) << "generic fighters deal no damage";
  // Everything but the wall clock repeats.
  ASSERT_EQ(a.lines.size(), b.lines.size());
  // The last line is the summary, which holds the wall clock time and is compared separately
  // below. Writing i + 1 on the left avoids the wrap-around that size() - 1 would have on an empty
  // list.
  for (size_t i = 0; i + 1 < a.lines.size(); ++i) EXPECT_EQ(a.lines[i], b.lines[i]);
  json sa = a.summary(), sb = b.summary();
  sa.erase("wall_seconds");
  sb.erase("wall_seconds");
  EXPECT_EQ(sa, sb);
}

TEST(BattleSim, StrikingDuelResolvesToItsResultPanel) {
  StrikerRoot root;
  ScratchDir out;
  std::string end_shot = (out / "end.png").string();
  std::string early_shot = (out / "early.png").string();
  SimRun r = run({"--duel", "striker,sparring_partner", "--seed", "5", "--events", "--screenshot", end_shot + "@end",
               "--screenshot", early_shot + "@0.5", "--data-dir", out.path().string()});
  ASSERT_EQ(r.code, sim::EXIT_SIM_RESOLVED) << r.err;
  // Four strikes of 25, 0.25 s apart from the start.
  std::vector<json> hits = r.events("damage");
  // The target falls after 4 * 25 = 100 damage, and the striker must not land a fifth hit on a
  // dead fighter.
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(hits[0]["source"]["id"], "striker");
  EXPECT_EQ(hits[0]["source"]["player"], 0);
  EXPECT_EQ(hits[0]["target"], (json{{"id", "sparring_partner"}, {"player", 1}, {"team", 1}}));
  EXPECT_EQ(hits[0]["amount"], 25.0);
  EXPECT_EQ(hits[0]["tags"], json::array({"test_strike"}));
  // Four hits have three gaps between them, and 3 * 0.25 is 0.75.
  EXPECT_NEAR(hits[3]["t"].get<double>() - hits[0]["t"].get<double>(), 0.75, 1e-6);
  ASSERT_EQ(r.events("died").size(), 1u);
  EXPECT_EQ(r.events("died")[0]["fighter"]["id"], "sparring_partner");
  std::vector<json> kills = r.events("kill_effect");
  ASSERT_EQ(kills.size(), 1u);
  EXPECT_EQ(kills[0]["slow_motion"], true);
  // Lines follow the game time; the killing hit and the slow motion it set off share their moment.
  EXPECT_EQ(kills[0]["t"], hits[3]["t"]);
  double last = 0.0;
  for (const json& l : r.lines) {
    if (!l.contains("t")) continue;
    // Equal times are allowed, since several events can fall in one step; only a step backwards is
    // an error.
    EXPECT_GE(l["t"].get<double>(), last) << l.dump();
    last = l["t"].get<double>();
  }
  std::vector<json> resolved = r.events("resolved");
  ASSERT_EQ(resolved.size(), 1u);
  // Player 0 is shown as P1, followed by the display name that StrikerRoot gave the striker.
  EXPECT_EQ(resolved[0]["result"], "P1 打手");
  EXPECT_EQ(r.summary()["result"], "P1 打手");
  EXPECT_EQ(r.summary()["result_panel"], true);
  EXPECT_EQ(resolved[0]["result_panel"], false) << "it opens 0.6 s of game time after the end";
  // The battle's length stops at the resolution, before the victory sound and the panel.
  EXPECT_NEAR(r.summary()["resolved_seconds"].get<double>(), resolved[0]["t"].get<double>(), 1e-6);
  // The simulation runs on for more than 0.6 s after the resolution so that the panel can open,
  // and only game_seconds includes that time.
  EXPECT_LT(r.summary()["resolved_seconds"].get<double>() + 0.6, r.summary()["game_seconds"].get<double>());
  EXPECT_EQ(r.summary()["fighters"][1]["alive"], false);
  EXPECT_EQ(r.summary()["fighters"][1]["hp"], 0.0);
  EXPECT_TRUE(std::filesystem::exists(end_shot));
  EXPECT_TRUE(std::filesystem::exists(early_shot));
  EXPECT_GT(std::filesystem::file_size(end_shot), 1000u);
}

TEST(BattleSim, LimitsOfTheGameAreAcceptedAndAFighterFileLoopIsAnUnknownId) {
  ScratchDir user;
  // A limit of 0.05 s is three steps of 1/60, enough to show that 8 teams of 10 are accepted
  // without playing the battle out. The unresolved exit code is therefore the expected one.
  SimRun largest = run({"--teams", teams_of(8, 10), "--max-seconds", "0.05", "--data-dir", user.path().string()});
  EXPECT_EQ(largest.code, sim::EXIT_SIM_UNRESOLVED) << largest.err;
  EXPECT_EQ(largest.summary()["fighters"].size(), 80u);
  SimRun widest_wheel =
      run({"--wheel", teams_of(2, 10), "--max-seconds", "0.05", "--data-dir", user.path().string()});
  EXPECT_EQ(widest_wheel.code, sim::EXIT_SIM_UNRESOLVED) << widest_wheel.err;

  StrikerRoot root;
  std::filesystem::path loop = root.dir / "data/actors/loop.json";
  // The link points to itself, so the name is present in the directory but can never be opened as
  // a file. The lookup must turn that into an unknown id instead of letting a file system error
  // escape.
  std::filesystem::create_symlink(loop, loop);
  SimRun looped = run({"--duel", "striker,loop"});
  EXPECT_EQ(looped.code, sim::EXIT_SIM_BAD_ARGUMENTS) << looped.err;
  EXPECT_NE(looped.err.find("unknown fighter id \"loop\""), std::string::npos) << looped.err;
}

TEST(BattleSim, AnOutputThatCannotBeWrittenIsAFailure) {
  ScratchDir user;
  FullStreamBuf full;
  std::ostream out(&full);
  // Errors go to a separate stream that still works, so the message about the failed output can be
  // read.
  std::ostringstream err;
  int code = sim::battle_sim_main({"--duel", "sparring_partner,sparring_partner", "--max-seconds", "0.1", "--data-dir",
                                   user.path().string()},
                                  out, err);
  EXPECT_EQ(code, sim::EXIT_SIM_FAILURE);
  EXPECT_NE(err.str().find("could not write"), std::string::npos) << err.str();
}

TEST(BattleSim, WheelMatchPlaysEveryRoundToTheResult) {
  StrikerRoot root;
  ScratchDir out;
  std::string end_shot = (out / "end.png").string();
  SimRun r = run({"--wheel", "striker;sparring_partner,sparring_partner", "--seed", "5", "--events", "--screenshot",
                  end_shot + "@end", "--data-dir", out.path().string()});
  ASSERT_EQ(r.code, sim::EXIT_SIM_RESOLVED) << r.err;
  EXPECT_EQ(r.events("battle_started").size(), 1u);
  std::vector<json> rounds = r.events("round_ended");
  // The roster of two loses one fighter per round to the same striker, so the match takes two
  // rounds and ends 2 to 0.
  ASSERT_EQ(rounds.size(), 2u);
  EXPECT_EQ(rounds[0]["winner_side"], 0);
  EXPECT_EQ(rounds[1]["scores"], json::array({2, 0}));
  // The second round comes after the 2 s intermission and a 4 s countdown, then four strikes.
  const double gap = rounds[1]["t"].get<double>() - rounds[0]["t"].get<double>();
  // The lower bound is 2 + 4 + 3 * 0.25 = 6.75, because the fourth strike comes three intervals
  // after the first. The half second above it leaves room for the steps between the phases.
  EXPECT_GT(gap, 6.75);
  EXPECT_LT(gap, 7.25);
  ASSERT_EQ(r.events("finished").size(), 1u);
  const json& s = r.summary();
  EXPECT_EQ(s["result"], "finished");
  EXPECT_EQ(s["winner_side"], 0);
  EXPECT_EQ(s["scores"], json::array({2, 0}));
  // Records run through the first roster and then the second, so index 2 is the second sparring
  // partner.
  ASSERT_EQ(s["records"].size(), 3u);
  EXPECT_EQ(s["records"][0]["id"], "striker");
  // Two opponents at four strikes of 25 each make 200.
  EXPECT_EQ(s["records"][0]["damage_dealt"], 200.0);
  EXPECT_EQ(s["records"][0]["kills"], 2);
  EXPECT_EQ(s["records"][0]["is_alive"], true);
  EXPECT_EQ(s["records"][2]["team"], 1);
  EXPECT_EQ(s["records"][2]["is_alive"], false);
  EXPECT_TRUE(std::filesystem::exists(end_shot));
}

TEST(BattleSim, WheelMatchThatNeverEndsRunsOutOfTime) {
  ScratchDir user;
  SimRun r = run({"--wheel", "sparring_partner;sparring_partner", "--seed", "2", "--max-seconds", "6", "--data-dir",
                  user.path().string()});
  EXPECT_EQ(r.code, sim::EXIT_SIM_UNRESOLVED);
  EXPECT_EQ(r.summary()["result"], "unresolved");
  // Generic fighters deal no damage, so no round is won and the score stays at zero for both
  // sides.
  EXPECT_EQ(r.summary()["scores"], json::array({0, 0}));
  EXPECT_EQ(r.summary()["records"].size(), 2u);
  EXPECT_NEAR(r.summary()["game_seconds"].get<double>(), 6.0, 1e-6);
  std::string error;
  // Parsing alone accepts a and b, so ids are not looked up at this stage. Without --max-seconds a
  // wheel match gets its own default limit.
  auto options = sim::parse_sim_arguments({"--wheel", "a;b"}, error);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->max_seconds, sim::DEFAULT_WHEEL_MAX_SECONDS);
}
