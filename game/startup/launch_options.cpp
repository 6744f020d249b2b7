/*
 * Turns the command line into a LaunchOptions value, reading it once from left to right, and holds
 * the usage text. Parsing neither prints nor exits; it only records what was asked, so acting on
 * the result is left to the caller.
 */
#include "game/startup/launch_options.hpp"

#include <cstdlib>
#include <cstring>

namespace game {

const char* const LAUNCH_USAGE =
    "usage: comic_arena [--software] [--frames N] [--help]\n"
    "  --software  draw in software even where a graphics device is found\n"
    "  --frames N  stop after N frames (smoke runs)\n"
    "  --help, -h  print this and exit\n"
    "environment:\n"
    "  ARENA_USER_DIR   the folder of the player's settings (the *.cfg files) in place of\n"
    "                   ~/.local/share/ComicArena/comic_arena/ ($XDG_DATA_HOME/... when set),\n"
    "                   e.g. to keep a second set\n"
    "  ARENA_DATA_ROOT  another copy of the game's data/ and assets/\n";

// Starts at 1 to skip the program's name. A --frames at the very end has no value to read and is
// listed under unknown.
LaunchOptions parse_launch_options(int argc, const char* const* argv) {
  LaunchOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--software") == 0) {
      options.software_renderer = true;
    } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      options.max_frames = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      options.help = true;
    } else {
      options.unknown.emplace_back(argv[i]);
    }
  }
  return options;
}

}  // namespace game
