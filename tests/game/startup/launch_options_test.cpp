// The game's command line: what each argument sets, and that a stray one is
// only noted, never a reason not to start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/startup/launch_options.hpp"

using namespace game;

TEST(LaunchOptions, EachArgumentAndTheStrayOnes) {
  struct Case {
    std::vector<const char*> args;  // after the program name
    bool software;
    int max_frames;
    bool help;
    std::vector<std::string> unknown;
  };
  const Case cases[] = {
      {{}, false, -1, false, {}},
      {{"--software"}, true, -1, false, {}},
      {{"--frames", "120", "--software"}, true, 120, false, {}},
      {{"--help"}, false, -1, true, {}},
      {{"-h", "--bogus"}, false, -1, true, {"--bogus"}},
      // A value is taken only where one is expected; --frames at the end has none.
      {{"--frames"}, false, -1, false, {"--frames"}},
      {{"--soft", "x", "--software"}, true, -1, false, {"--soft", "x"}},
      {{"--help=1", "-help"}, false, -1, false, {"--help=1", "-help"}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"comic_arena"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string shown;
    for (const char* a : c.args) shown += std::string(" ") + a;
    SCOPED_TRACE("comic_arena" + shown);
    LaunchOptions o = parse_launch_options(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(o.software_renderer, c.software);
    EXPECT_EQ(o.max_frames, c.max_frames);
    EXPECT_EQ(o.help, c.help);
    EXPECT_EQ(o.unknown, c.unknown);
  }
}
