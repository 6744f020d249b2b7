#pragma once
// The headless battle runner behind tools/battle_sim: the real battle stage
// with no window and silent audio on the manual clock, as fast as the machine
// allows (or in a window at normal speed), printing one JSON object per event
// and a JSON summary as its last line.
//
//   battle_sim --duel A,B | --teams "A,B,C;D,E" | --wheel "A,B,C;D,E"
//              [--seed N] [--max-seconds S] [--data-dir DIR] [--events]
//              [--screenshot FILE@T]... [--realtime]
//   battle_sim --list-fighters    (the ids of the fighters the screens offer, one a line)
//
// --wheel plays a whole wheel battle between two ordered rosters; its summary
// carries the scores and every roster entry's record.
//
// Exit status: 0 the battle resolved (a wheel match finished), 3
// --max-seconds ran out, 2 bad arguments or unknown fighter ids, 1 anything else.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace game::sim {

constexpr int EXIT_SIM_RESOLVED = 0;
constexpr int EXIT_SIM_FAILURE = 1;
constexpr int EXIT_SIM_BAD_ARGUMENTS = 2;
constexpr int EXIT_SIM_UNRESOLVED = 3;

struct Screenshot {
  std::string file;
  double at_seconds = 0.0;  // game seconds
  bool at_end = false;      // the frame after the result panel has opened (its intro run)
};

// Game seconds a run may take unless --max-seconds says otherwise.
constexpr double DEFAULT_MAX_SECONDS = 300.0;
constexpr double DEFAULT_WHEEL_MAX_SECONDS = 1800.0;

struct SimOptions {
  bool duel = false;
  bool wheel = false;  // two rosters fighting one after another
  std::vector<std::vector<std::string>> teams;  // fighter ids; a duel is two teams of one
  std::optional<std::uint64_t> seed;
  double max_seconds = DEFAULT_MAX_SECONDS;
  std::string data_dir;
  bool events = false;
  std::vector<Screenshot> screenshots;
  bool realtime = false;
  bool list_fighters = false;
};

// Nothing (and a message) for arguments that make no sense.
std::optional<SimOptions> parse_sim_arguments(const std::vector<std::string>& args, std::string& error);
// Runs one battle; events and the summary go to `out`, messages to `err`.
int run_battle_sim(const SimOptions& options, std::ostream& out, std::ostream& err);
// The tool's whole life: parse, run, exit status.
int battle_sim_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace game::sim
