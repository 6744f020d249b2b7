#pragma once
// What the game's command line takes. A stray argument never keeps the game
// from starting: it is named in a warning (with the usage) and left out.
#include <string>
#include <vector>

namespace game {

struct LaunchOptions {
  bool software_renderer = false;  // --software
  int max_frames = -1;             // --frames N; -1: until the window closes
  bool help = false;               // --help or -h: print the usage and exit
  std::vector<std::string> unknown;  // everything else, in order
};

LaunchOptions parse_launch_options(int argc, const char* const* argv);

// The usage text: the arguments and the environment variables the game reads.
extern const char* const LAUNCH_USAGE;

}  // namespace game
