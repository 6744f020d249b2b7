/*
 * Turns command line arguments into one battle, plays it frame by frame and writes the outcome as
 * JSON lines. battle_sim_main parses the arguments, then lists the fighters or calls
 * run_battle_sim, which checks the ids, seeds the random generator, fills the battle setup and
 * opens the stage. A Recorder listens to the stage's signals, prints events if asked and keeps the
 * flags and fighter states that the frame loop and the summary read. The loop goes on until the
 * result panel has had time to open, the time limit passes or the window stops stepping.
 */
#include "game/sim/battle_sim.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/core/headless.hpp"
#include "engine/core/log.hpp"
#include "engine/core/paths.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/app_runner.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/battle/actor_registry.hpp"
#include "game/battle/collision_router.hpp"
#include "game/battle/combat_controller.hpp"
#include "game/battle/battle_controller.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/core/scene_cache.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/hud/result_panel.hpp"
#include "game/hud/wheel_result_panel.hpp"
#include "game/menus/wheel_battle_setup.hpp"
#include "game/stages/battle_stage.hpp"
#include "game/stages/wheel_battle_stage.hpp"
#include "game/startup/global_services.hpp"

namespace game::sim {

using json = nlohmann::ordered_json;

namespace {

const char* const USAGE =
    "usage: battle_sim (--duel A,B | --teams \"A,B,C;D,E\" | --wheel \"A,B,C;D,E\") [--seed N] [--max-seconds S]\n"
    "                  [--data-dir DIR] [--events] [--screenshot FILE@T]... [--realtime]\n"
    "       battle_sim --list-fighters\n"
    "  fighter ids are the file names in data/actors; --wheel takes two rosters in fighting order;\n"
    "  T is in game seconds, or 'end' for the frame after the result panel has opened\n"
    "  (--max-seconds: 300 by default, 1800 for --wheel)\n";

// Empty parts are kept: "A;;B" gives three parts and an empty text gives one empty part. parse_ids
// relies on this to notice a missing id or team.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string part;
  for (char c : text) {
    if (c == sep) {
      out.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  out.push_back(part);
  return out;
}

// Strips spaces and tabs at both ends; a text made of nothing else comes back empty, which
// parse_ids counts as a missing id.
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Fighter ids separated by commas, none empty.
bool parse_ids(const std::string& text, std::vector<std::string>& ids) {
  ids.clear();
  for (const std::string& part : split(text, ',')) {
    std::string id = trim(part);
    // "A,,B" and "A," both fail here. The ids read so far stay in `ids`, so a caller must drop the
    // list when the result is false.
    if (id.empty()) return false;
    ids.push_back(id);
  }
  return !ids.empty();
}

bool parse_number(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // The whole text has to be a number: "5s" stops at the "s" and fails. strtod also reads "inf"
  // and "nan" and turns an overflow into infinity, which isfinite refuses. `value` is written even
  // when the result is false.
  return !text.empty() && end && *end == '\0' && std::isfinite(value);
}

double rounded(double t) { return std::round(t * 1e6) / 1e6; }

json fighter_json(const ActorBody* a) {
  // Damage or healing may come without a source, and a battle may end without a winner; both show
  // as a JSON null.
  if (!a) return nullptr;
  return json{{"id", a->actor_id.str()}, {"player", a->player_index}, {"team", a->team_id}};
}

json tags_json(const Tags& tags) {
  json out = json::array();
  for (const StringName& t : tags) out.push_back(t.str());
  return out;
}

// What the battle tells the outside world, as JSON lines, and the last known
// state of every fighter for the summary.
class Recorder {
 public:
  // The tree and the stream are held by reference and must outlive the recorder. `print` silences
  // the event lines alone: the flags and the fighters' states are kept up to date either way,
  // because the frame loop and the summary need them.
  Recorder(engine::SceneTree& tree, std::ostream& out, bool print) : tree_(tree), out_(out), print_(print) {}

  void watch(BattleStage* stage) {
    registry_ = stage->get_registry();
    BattleController* battle = stage->get_battle();
    watch_battle(battle);
    // Resolved and ended are two separate moments. From the resolution on, the time limit no
    // longer applies; the end starts the wait for the result panel.
    battle->battle_resolved.connect(
        [this, battle](ActorBody*) {
          resolved_ = true;
          resolved_at_ = tree_.current_game_time();
          json result = describe_result(*battle);
          emit("resolved", result);
        },
        battle);
    battle->battle_ended.connect([this](ActorBody*) { ended_ = true; }, battle);
    stage->actor_escaped.connect(
        [this](ActorBody* a, engine::Vec2 p) {
          emit("out_of_bounds", {{"fighter", fighter_json(a)}, {"position", {rounded(p.x), rounded(p.y)}}});
        },
        stage);
    // Takes in the fighters that registered before the recorder began to watch; the frame loop
    // calls the same method again for later ones.
    attach_new_fighters();
  }

  // A wheel match: its rounds, rescues and finish; the battle controller never resolves one.
  void watch_wheel(WheelBattleStage* stage) {
    registry_ = stage->services().registry;
    BattleController* battle = stage->services().battle;
    watch_battle(battle);
    // The wheel stage starts its battle as it opens, before anyone could listen.
    if (battle->is_battle_active()) emit("battle_started", {});
    stage->round_ended.connect(
        [this, stage](int winner) {
          // A negative winner means both sides fell in the round, so winner_side is null and
          // double_ko is true.
          emit("round_ended", {{"winner_side", winner < 0 ? json(nullptr) : json(winner)},
                               {"double_ko", winner < 0},
                               {"scores", {stage->team_score(0), stage->team_score(1)}}});
        },
        stage);
    stage->actor_rescued.connect(
        [this](ActorBody* a, engine::Vec2 p) {
          emit("rescued", {{"fighter", fighter_json(a)}, {"position", {rounded(p.x), rounded(p.y)}}});
        },
        stage);
    // Sets the resolved flag but not the ended one. For a wheel match the frame loop sets that
    // through set_ended once it sees the result panel.
    stage->match_finished.connect(
        [this, stage](int) {
          resolved_ = true;
          resolved_at_ = tree_.current_game_time();
          emit("finished", describe_wheel(*stage));
        },
        stage);
    attach_new_fighters();
  }

  // Also used for a match that has not finished, when the final summary is written: winner_side is
  // then negative, the result reads "unresolved" and the winner's fields are null, while scores
  // and records show how far the match got. Side 0's records come before side 1's.
  static json describe_wheel(const WheelBattleStage& stage) {
    json records = json::array();
    for (int side = 0; side < 2; ++side) {
      for (const WheelFighterRecord& r : stage.character_stats(side)) {
        records.push_back({{"team", r.team_id},
                           {"team_name", r.team_name},
                           {"id", r.definition ? json(r.definition->id.str()) : json(nullptr)},
                           {"name", r.actor_name},
                           {"damage_dealt", rounded(r.damage_dealt)},
                           {"kills", r.kills},
                           {"is_alive", r.is_alive}});
      }
    }
    const int w = stage.winner_side();
    return json{{"result", w < 0 ? "unresolved" : "finished"},
                {"winner_side", w < 0 ? json(nullptr) : json(w)},
                {"winner_name", w < 0 ? json(nullptr) : json(stage.winner_name())},
                {"team_names", {stage.team_name(0), stage.team_name(1)}},
                {"scores", {stage.team_score(0), stage.team_score(1)}},
                {"records", records}};
  }

  // Fighters that kits create during the battle are registered later; they are picked up here.
  void attach_new_fighters() {
    // Can be called as often as wanted: a fighter whose instance id is already in the map is
    // skipped, so its signals are connected once and no event is printed twice.
    ActorRegistry* registry = registry_;
    if (!registry) return;
    for (ActorBody* a : registry->get_actors()) {
      engine::ObjectId id = a->get_instance_id();
      if (fighters_.count(id)) continue;
      // The lookup inserts the entry before the size is read, so the first fighter gets order 1,
      // the second 2, and so on.
      Fighter& f = fighters_[id];
      f.order = static_cast<int>(fighters_.size());
      f.info = fighter_json(a);
      auto* health = a->controller<HealthController>();
      // A fighter without a health controller stays in the map with 0 hp and not alive. It still
      // appears in the summary, and later calls pass over it.
      if (!health) continue;
      f.hp = health->current_hp;
      f.max_hp = health->max_hp;
      f.alive = health->is_alive();
      // The callbacks hold their own copy of the fighter's id, player and team as they were when
      // it was first seen, so the events name the target without reading its body again.
      json target = f.info;
      health->damage_received.connect(
          [this, target](double amount, ActorBody* source, const Tags& tags) {
            emit("damage", {{"source", fighter_json(source)}, {"target", target}, {"amount", amount}, {"tags", tags_json(tags)}});
          },
          health);
      health->heal_received.connect(
          [this, target](double amount, ActorBody* source, const Tags& tags) {
            emit("heal", {{"source", fighter_json(source)}, {"target", target}, {"amount", amount}, {"tags", tags_json(tags)}});
          },
          health);
      health->hp_changed.connect(
          [this, id](double current, double max) {
            Fighter& fi = fighters_[id];
            fi.hp = current;
            fi.max_hp = max;
          },
          health);
      health->died.connect(
          [this, id, target](ActorBody*) {
            fighters_[id].alive = false;
            emit("died", {{"fighter", target}});
          },
          health);
    }
  }

  // The winner comes from the live body if the outcome still has one, otherwise from the stored
  // winner_info. That fallback knows no fighter id, so "id" is null, and it counts a missing
  // player index as 0.
  json describe_result(BattleController& battle) const {
    const BattleController::Outcome& o = battle.get_outcome();
    ActorBody* winner = o.winner.get();
    json w = winner ? fighter_json(winner) : nullptr;
    std::string name = winner && winner->definition ? winner->definition->display_name : o.winner_info.display_name;
    if (!winner && !o.winner_info.empty()) {
      w = json{{"id", nullptr}, {"player", o.winner_info.player_index.value_or(0)},
               {"team", o.winner_info.team_id ? json(*o.winner_info.team_id) : json(nullptr)}};
    }
    std::string result;
    // The order of the cases matters: no survivors outranks the rest, and a team battle is named
    // after its team, not after the fighter left standing. Otherwise player index 0 with the name
    // "Rex" gives "P1 Rex", as the index counts from 0.
    if (o.no_survivors) {
      result = "no_survivors";
    } else if (battle.is_team_battle()) {
      std::optional<int> team = battle.get_winning_team(winner, o.winner_info);
      result = team ? battle.get_team_name(*team) : "draw";
    } else if (winner || !o.winner_info.empty()) {
      int player = winner ? winner->player_index : o.winner_info.player_index.value_or(0);
      result = engine::strfmt("P%d %s", player + 1, name.c_str());
    } else {
      result = "draw";
    }
    return json{{"result", result},
                {"winner", w},
                {"winner_name", name},
                {"no_survivors", o.no_survivors},
                {"result_panel", o.panel_shown}};
  }

  json fighters_summary() const {
    std::vector<const Fighter*> list;
    for (const auto& [id, f] : fighters_) list.push_back(&f);
    // The map is sorted by instance id; sorting by `order` lists the fighters in the sequence in
    // which they were first seen.
    std::sort(list.begin(), list.end(), [](const Fighter* a, const Fighter* b) { return a->order < b->order; });
    json out = json::array();
    for (const Fighter* f : list) {
      json j = f->info;
      j["alive"] = f->alive;
      j["hp"] = f->hp;
      j["max_hp"] = f->max_hp;
      out.push_back(j);
    }
    return out;
  }

  bool resolved() const { return resolved_; }
  bool ended() const { return ended_; }
  void set_ended() { ended_ = true; }
  // Game seconds at the resolution (a wheel match: its finish): the battle's length, without the
  // victory sound and the panel.
  double resolved_at() const { return resolved_at_; }

 private:
  void watch_battle(BattleController* battle) {
    battle->battle_started.connect([this] { emit("battle_started", {}); }, battle);
    battle->kill_effect_started.connect(
        [this](ActorBody* a, bool slow) { emit("kill_effect", {{"fighter", fighter_json(a)}, {"slow_motion", slow}}); },
        battle);
  }

  // Last known state of one fighter, copied out of its controllers by the signals, so the summary
  // can be written without touching the body, which may be gone by then.
  struct Fighter {
    int order = 0;
    json info;
    double hp = 0.0, max_hp = 0.0;
    bool alive = false;
  };

  void emit(const char* event, json fields) {
    if (!print_) return;
    // The moment it happened (inside a physics step, the end of that step).
    double t = tree_.current_game_time();
    json line = {{"t", rounded(t)}, {"event", event}};
    // The keys are added after "t" and "event", and ordered_json keeps that sequence in the line.
    // A field with one of those two names would overwrite it. Events without details pass {},
    // which is a JSON null and adds nothing.
    for (auto& [k, v] : fields.items()) line[k] = v;
    // An indent of -1 keeps the object on a single line, as one line per event requires. The
    // replace handler swaps invalid UTF-8 in a name for the replacement character, where the
    // default handler would throw.
    out_ << line.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
  }

  engine::SceneTree& tree_;
  std::ostream& out_;
  bool print_;
  ActorRegistry* registry_ = nullptr;
  std::map<engine::ObjectId, Fighter> fighters_;
  bool resolved_ = false;
  bool ended_ = false;
  double resolved_at_ = 0.0;
};

// The summary of a run that never got going.
void print_error_summary(std::ostream& out, const std::string& message) {
  json summary = {{"result", "error"},   {"error", message},        {"game_seconds", 0.0},
                  {"physics_steps", 0},  {"wall_seconds", 0.0},     {"fighters", json::array()}};
  out << summary.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
}

std::uint64_t clock_seed() {
  std::random_device rd;
  // The random device fills the upper 32 bits and the clock count is mixed in over all 64, so runs
  // started at different moments get different seeds even where the device repeats its numbers.
  return (static_cast<std::uint64_t>(rd()) << 32) ^ static_cast<std::uint64_t>(
                                                        std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

std::optional<SimOptions> parse_sim_arguments(const std::vector<std::string>& args, std::string& error) {
  SimOptions o;
  bool have_fighters = false;
  bool max_seconds_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves `i` on to the next argument and takes it as it stands, even when it looks like an
    // option: "--data-dir --events" names a folder called "--events" and turns no events on.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--duel" || a == "--teams" || a == "--wheel") {
      // The three battle options share one flag, so a second one is refused, be it another kind or
      // the same again.
      if (have_fighters) {
        error = "give one of --duel, --teams and --wheel, once";
        return std::nullopt;
      }
      if (!value(v)) return std::nullopt;
      have_fighters = true;
      o.teams.clear();
      if (a == "--duel") {
        std::vector<std::string> ids;
        if (!parse_ids(v, ids) || ids.size() != 2) {
          error = "--duel takes two fighter ids: A,B";
          return std::nullopt;
        }
        o.duel = true;
        o.teams = {{ids[0]}, {ids[1]}};
      } else {
        const bool wheel = a == "--wheel";
        const char* usage = wheel ? "--wheel takes two rosters of fighter ids: \"A,B,C;D,E\""
                                  : "--teams takes teams of fighter ids: \"A,B,C;D,E\"";
        // "A,B,C;D,E" becomes a team of three and a team of two. A stray semicolon, as in "A;B;",
        // leaves an empty team, which parse_ids turns down.
        for (const std::string& team : split(v, ';')) {
          std::vector<std::string> ids;
          if (!parse_ids(team, ids)) {
            error = usage;
            return std::nullopt;
          }
          if (!wheel && ids.size() > static_cast<size_t>(BattleSetup::MAX_TEAM_MEMBERS)) {
            error = "--teams allows at most " + std::to_string(BattleSetup::MAX_TEAM_MEMBERS) + " fighters a team";
            return std::nullopt;
          }
          // The wheel setup screen holds this many a side; a longer roster is no match the game can make.
          if (wheel && ids.size() > static_cast<size_t>(WheelBattleSetup::MAX_ROSTER_SIZE)) {
            error = "--wheel allows at most " + std::to_string(WheelBattleSetup::MAX_ROSTER_SIZE) +
                    " fighters a side";
            return std::nullopt;
          }
          o.teams.push_back(ids);
        }
        // Comes before the general team counts, so one or three rosters get the wheel's own usage
        // text and not a message about --teams.
        if (wheel && o.teams.size() != 2) {
          error = usage;
          return std::nullopt;
        }
        if (o.teams.size() < static_cast<size_t>(BattleSetup::MIN_TEAMS)) {
          error = "--teams needs at least two teams";
          return std::nullopt;
        }
        if (o.teams.size() > static_cast<size_t>(BattleSetup::MAX_TEAMS)) {
          error = "--teams allows at most " + std::to_string(BattleSetup::MAX_TEAMS) + " teams";
          return std::nullopt;
        }
        o.wheel = wheel;
      }
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      char* end = nullptr;
      // strtoull reports an overflow through errno but never resets it, so an older error would
      // otherwise make a good seed fail.
      errno = 0;
      unsigned long long s = std::strtoull(v.c_str(), &end, 10);
      // The minus sign needs its own test because strtoull accepts "-1" and wraps it to
      // 18446744073709551615. So does the empty text, where `end` already points at the terminator
      // and nothing looks wrong.
      if (v.empty() || v[0] == '-' || *end != '\0' || errno != 0) {
        error = "--seed takes a whole number of 0 or more";
        return std::nullopt;
      }
      o.seed = s;
    } else if (a == "--max-seconds") {
      if (!value(v)) return std::nullopt;
      if (!parse_number(v, o.max_seconds) || o.max_seconds <= 0.0) {
        error = "--max-seconds takes a number of game seconds above 0";
        return std::nullopt;
      }
      max_seconds_given = true;
    } else if (a == "--data-dir") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "--data-dir takes a folder";
        return std::nullopt;
      }
      o.data_dir = v;
    } else if (a == "--events") {
      o.events = true;
    } else if (a == "--screenshot") {
      if (!value(v)) return std::nullopt;
      size_t at = v.rfind('@');
      Screenshot shot;
      if (at == std::string::npos || at == 0) {
        error = "--screenshot takes FILE@T";
        return std::nullopt;
      }
      shot.file = v.substr(0, at);
      std::string when = v.substr(at + 1);
      if (when == "end") {
        shot.at_end = true;
      } else if (!parse_number(when, shot.at_seconds) || shot.at_seconds < 0.0) {
        error = "--screenshot time must be game seconds of 0 or more, or 'end'";
        return std::nullopt;
      }
      o.screenshots.push_back(shot);
    } else if (a == "--realtime") {
      o.realtime = true;
    } else if (a == "--list-fighters") {
      o.list_fighters = true;
    } else {
      error = "unknown argument " + a;
      return std::nullopt;
    }
  }
  if (o.list_fighters && have_fighters) {
    error = "--list-fighters runs no battle";
    return std::nullopt;
  }
  if (!have_fighters && !o.list_fighters) {
    error = "give the fighters with --duel, --teams or --wheel";
    return std::nullopt;
  }
  // Decided after the loop, since --max-seconds may stand before or after --wheel; a limit given
  // by the user is kept in both cases.
  if (o.wheel && !max_seconds_given) o.max_seconds = DEFAULT_WHEEL_MAX_SECONDS;
  return o;
}

int run_battle_sim(const SimOptions& options, std::ostream& out, std::ostream& err) {
  if (!options.realtime) {
    // The last argument 0 leaves a driver that the environment already names in place. Both
    // variables have to be set before SDL starts its video and audio, as it picks its drivers
    // then.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  if (!options.data_dir.empty()) engine::set_user_data_dir_override(options.data_dir);
  ActorCatalog::clear_cache();
  // Every id must name a fighter data file that loads.
  for (const auto& team : options.teams) {
    for (const std::string& id : team) {
      std::string path = std::string(ActorCatalog::ACTOR_DATA_DIR) + "/" + id;
      // A name too long for the file system or a link loop is an unknown id, not a thrown error.
      std::error_code ec;
      bool exists = std::filesystem::is_regular_file(
          engine::data_root() / (path + ActorCatalog::ACTOR_RESOURCE_EXTENSION), ec);
      // An id with a slash would lead to another folder than the one for fighters, so it counts as
      // unknown. The definition is loaded last, and just for a plain name whose file exists.
      if (id.find('/') != std::string::npos || !exists || !ActorCatalog::load_actor_definition(path)) {
        std::string message = "unknown fighter id \"" + id + "\" (no loadable " + path +
                              ActorCatalog::ACTOR_RESOURCE_EXTENSION + ")";
        err << "battle_sim: " << message << "\n";
        print_error_summary(out, message);
        return EXIT_SIM_BAD_ARGUMENTS;
      }
    }
  }
  // The seed is also written to the summary, so a run that drew its own can be repeated with
  // --seed.
  const std::uint64_t seed = options.seed.value_or(clock_seed());
  // Done before the services and the stage are built, so that what they draw from this generator
  // already follows the seed. The pin is lifted again after the summary has been written.
  engine::rng().pin_seed(seed);
  engine::rng().seed(seed);
  auto wall_start = std::chrono::steady_clock::now();

  engine::SceneTree tree;
  Recorder recorder(tree, out, options.events);
  create_global_services(tree);
  BattleSetup* setup = BattleSetup::instance();
  // The setup has to be filled before the scene change further down, because the stage that opens
  // there is the one meant to play it. A duel sets two player paths; the other modes pass a list
  // of teams, each a map with its "actor_paths".
  if (options.duel) {
    setup->set_player_actor_path(0, std::string(ActorCatalog::ACTOR_DATA_DIR) + "/" + options.teams[0][0]);
    setup->set_player_actor_path(1, std::string(ActorCatalog::ACTOR_DATA_DIR) + "/" + options.teams[1][0]);
  } else {
    engine::ValueList teams;
    for (const auto& team : options.teams) {
      engine::ValueList paths;
      for (const std::string& id : team) paths.emplace_back(std::string(ActorCatalog::ACTOR_DATA_DIR) + "/" + id);
      teams.emplace_back(engine::ValueMap{{"actor_paths", std::move(paths)}});
    }
    if (options.wheel) {
      setup->configure_wheel_battle(teams);
    } else {
      setup->configure_multiplayer(teams);
    }
  }

  // One of the two gets created, and it drives the frames. Both are declared after the tree, so
  // they are destroyed before the tree they were given.
  std::unique_ptr<engine::AppRunner> app;
  std::unique_ptr<engine::HeadlessDriver> driver;
  if (options.realtime) {
    engine::AppConfig config;
    config.title = "battle_sim";
    app = std::make_unique<engine::AppRunner>(tree, config);
    if (!app->open()) {
      err << "battle_sim: cannot open a window\n";
      print_error_summary(out, "cannot open a window");
      return EXIT_SIM_FAILURE;
    }
  } else {
    driver = std::make_unique<engine::HeadlessDriver>(tree);
  }
  SceneCache::change_to(&tree, options.wheel ? WheelBattleStage::SCENE : BattleStage::SCENE);
  // Runs the deferred work now, so that the scene read below is the stage just asked for and the
  // recorder can listen before the first frame.
  tree.flush_deferred();
  BattleStage* stage = nullptr;
  WheelBattleStage* wheel_stage = nullptr;
  if (options.wheel) {
    // The cast gives null if another scene is open. A stage without a battle is not watched
    // either, and both cases end in the error below.
    wheel_stage = dynamic_cast<WheelBattleStage*>(tree.get_current_scene());
    if (wheel_stage && wheel_stage->services().battle) recorder.watch_wheel(wheel_stage);
  } else {
    stage = dynamic_cast<BattleStage*>(tree.get_current_scene());
    if (stage && stage->get_battle()) recorder.watch(stage);
  }
  if (!(stage && stage->get_battle()) && !(wheel_stage && wheel_stage->services().battle)) {
    err << "battle_sim: the battle stage did not open\n";
    print_error_summary(out, "the battle stage did not open");
    return EXIT_SIM_FAILURE;
  }

  std::vector<bool> taken(options.screenshots.size(), false);
  bool shot_failed = false;
  auto shoot = [&](size_t i) {
    // Marked before the capture, so a shot that fails is reported once and not tried again in the
    // next frame. The battle plays on, and the failure shows in the exit status.
    taken[i] = true;
    if (!engine::capture_png(tree, options.screenshots[i].file, 1280, 720, engine::Vec2(1280, 720))) {
      err << "battle_sim: could not write " << options.screenshots[i].file << "\n";
      shot_failed = true;
    }
  };
  // The panel has opened once its intro has run (0.9 s of game time); the shot is the frame after.
  const double panel_intro = options.wheel ? WheelResultPanel::BOX_DROP_SECONDS
                                           : ResultPanel::POP_SECONDS + ResultPanel::BUTTON_FADE_SECONDS;
  double ended_at = -1.0;
  bool finished = false;
  while (!finished) {
    if (app) {
      // When the window's step returns false the loop ends at once, yet the code after it still
      // takes the remaining shots and writes a summary.
      if (!app->step()) break;
    } else {
      driver->frame();
    }
    // Runs after the frame and before the checks below, so a fighter created in this frame is
    // already known if the run ends here.
    recorder.attach_new_fighters();
    if (wheel_stage && !recorder.ended()) {
      WheelResultPanel* panel = wheel_stage->get_result_panel();
      // The wheel stage is asked about its panel each frame until it shows; a plain battle sets
      // the same flag through its battle_ended signal.
      if (panel && panel->is_visible()) recorder.set_ended();
    }
    // Sums of 1/60 s steps fall just short of whole seconds.
    const double now = tree.get_game_time() + 1e-9;
    for (size_t i = 0; i < options.screenshots.size(); ++i) {
      if (!taken[i] && !options.screenshots[i].at_end && now >= options.screenshots[i].at_seconds) shoot(i);
    }
    if (recorder.ended()) {
      // The first frame that sees the end just notes the time, and -1 means none noted yet. With
      // an intro of 0.9 s, an end seen at 42.0 stops the loop in the first frame at 42.9 or later,
      // after the shots marked "end" are taken.
      if (ended_at < 0.0) {
        ended_at = now;
      } else if (now >= ended_at + panel_intro) {
        for (size_t i = 0; i < options.screenshots.size(); ++i)
          if (!taken[i] && options.screenshots[i].at_end) shoot(i);
        finished = true;
      }
    } else if (!recorder.resolved() && now >= options.max_seconds) {
      // The limit counts while the battle is undecided. With a limit of 300, one resolved at 299.5
      // still runs on past 300 until its panel has opened.
      finished = true;
    }
  }
  // Shots whose time never came show the last frame.
  for (size_t i = 0; i < options.screenshots.size(); ++i)
    if (!taken[i]) shoot(i);

  const bool resolved = recorder.resolved();
  json summary;
  if (wheel_stage) {
    // A wheel match is described whether it finished or not, as its scores and records mean
    // something midway. A plain battle without a resolution has no outcome to read and gets a
    // short "unresolved" entry.
    summary = Recorder::describe_wheel(*wheel_stage);
  } else if (resolved) {
    summary = recorder.describe_result(*stage->get_battle());
  } else {
    summary = json{{"result", "unresolved"}, {"winner", nullptr}};
  }
  // The key is left out of an unresolved run, where the recorder's time is still its starting 0.
  if (resolved) summary["resolved_seconds"] = rounded(recorder.resolved_at());
  summary["game_seconds"] = rounded(tree.get_game_time());
  summary["physics_steps"] = tree.get_physics_step_count();
  summary["wall_seconds"] =
      std::round(std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count() * 1e3) / 1e3;
  summary["seed"] = seed;
  summary["fighters"] = recorder.fighters_summary();
  out << summary.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
  // Buffered text may fail to reach its target only now, so the flush has to come before the
  // stream's state is tested.
  out.flush();
  engine::rng().pin_seed(std::nullopt);
  // A full disk or a closed pipe on standard output loses the events and the summary.
  if (!out) {
    err << "battle_sim: could not write the events and the summary to the output\n";
    return EXIT_SIM_FAILURE;
  }
  // A failed screenshot outranks the battle's result: the summary may say that the battle resolved
  // while the exit status is 1.
  if (shot_failed) return EXIT_SIM_FAILURE;
  return resolved ? EXIT_SIM_RESOLVED : EXIT_SIM_UNRESOLVED;
}

int battle_sim_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string error;
  std::optional<SimOptions> options = parse_sim_arguments(args, error);
  if (!options) {
    err << "battle_sim: " << error << "\n" << USAGE;
    // Bad arguments also put a JSON summary on `out`, so a program that reads the last line there
    // finds an object with the result "error".
    print_error_summary(out, error);
    return EXIT_SIM_BAD_ARGUMENTS;
  }
  if (options->list_fighters) {
    // The catalog's own list, so hidden fighters stay hidden here too.
    ActorCatalog::clear_cache();
    const std::string prefix = std::string(ActorCatalog::ACTOR_DATA_DIR) + "/";
    for (const std::string& path : ActorCatalog::get_actor_paths())
      out << (path.starts_with(prefix) ? path.substr(prefix.size()) : path) << "\n";
    return 0;
  }
  // Exceptions derived from std::exception that the battle throws become a message, an error
  // summary and status 1, and do not leave the tool.
  try {
    return run_battle_sim(*options, out, err);
  } catch (const std::exception& e) {
    err << "battle_sim: " << e.what() << "\n";
    print_error_summary(out, e.what());
    return EXIT_SIM_FAILURE;
  }
}

}  // namespace game::sim
