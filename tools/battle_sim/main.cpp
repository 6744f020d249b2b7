// Runs the real battle stage headless (or in a window with --realtime), for
// tests, measurements and screenshots. See game/sim/battle_sim.hpp.
//   battle_sim --duel brolo,agent --seed 3 --events --screenshot out/duel.png@end
#include <iostream>
#include <string>
#include <vector>

#include "game/sim/battle_sim.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return game::sim::battle_sim_main(args, std::cout, std::cerr);
}
