// Team melees of the shipped fighters on the real battle stage, each against a
// bare Box2D world made of the same bodies and walls at the start and stepped
// as often in the same run (in slices of 10 steps, alternating which goes
// first). ours_us and bare_us are per step, "ratio" is ours / bare. The
// "following" column divides by a third world, made again each second from the
// fighters then alive, for melees whose summons and deaths leave the twin made
// at the start holding other bodies than ours.
//  - BM_MeleePhysicsStep/N: the first 5 s of play (300 frames: one physics
//    step each with every fighter's controllers, the stage's watch and the
//    frame's process pass) of a melee of N fighters, taken from every shipped
//    fighter in turn (8 teams from 40 up). The growth table fits
//    log(us per step) against log(N) for ours and for bare.
//  - BM_MixedMelee20s: the 80-fighter mixed melee over 20 s, with the ratio of
//    its first 5 s and of the whole; also its speed in game s per wall s.
//  - BM_KindMelee/k: 80 fighters of the k-th kind a player can pick (8 teams of
//    10) over 10 s.
//  - BM_HeadlessSpeed/0 and /1: game s per wall s as tools/battle_sim runs a
//    duel of the first two kinds to its end and the mixed 8x10 melee over 20 s.
//  - BM_MeleeRenderedFrame: one frame of the 80-fighter melee after its first
//    5 s drawn by the software renderer into a 1280 x 720 surface; arg 0 is the
//    supersampling factor (2 is what screenshots use).
//  - BM_MeleeFrameThreads/N: the same frame (supersample 1) with its pixel
//    work spread over N threads (1: drawn at once on the calling thread).
// After the runs the tables are printed again side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/headless.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/band_raster.hpp"
#include "engine/render/draw_tree.hpp"
#include "engine/render/render_target.hpp"
#include "engine/text/text_layout.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/battle/actor_registry.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/stages/battle_stage.hpp"
#include "game/sim/battle_sim.hpp"
#include "game/startup/global_services.hpp"
#include "game/core/scene_cache.hpp"
#include "bench/bare_box2d.hpp"

using namespace engine;

namespace {

constexpr int SEED = 3;
constexpr int PLAY_FRAMES = 300;  // 5 s at 60 frames per second
constexpr int LONG_FRAMES = 1200;  // 20 s
constexpr int KIND_FRAMES = 600;   // 10 s

// Every fighter a player can pick; the sparring partner never attacks, so it
// would miss what real fighters cost.
std::vector<std::string> shipped_fighters() {
  std::vector<std::string> out;
  for (std::string& p : game::ActorCatalog::get_actor_paths())
    if (p != "data/actors/sparring_partner") out.push_back(std::move(p));
  return out;
}

// The stage with a melee of `fighters` fighters, one frame before the battle starts.
struct Melee {
  SceneTree tree;
  HeadlessDriver driver{tree};
  game::BattleStage* stage = nullptr;

  // Fighters taken from `roster` in turn (every shipped fighter when empty).
  explicit Melee(int fighters, std::vector<std::string> roster = {}) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    rng().pin_seed(SEED);
    game::create_global_services(tree);
    if (roster.empty()) roster = shipped_fighters();
    int teams = fighters >= 40 ? 8 : std::max(2, fighters / 5);
    ValueList team_list;
    int next = 0;
    for (int t = 0; t < teams; ++t) {
      ValueList paths;
      for (int i = 0; i < fighters / teams; ++i)
        paths.emplace_back(roster[static_cast<std::size_t>(next++) % roster.size()]);
      team_list.emplace_back(ValueMap{{"actor_paths", std::move(paths)}});
    }
    game::BattleSetup::instance()->configure_multiplayer(team_list);
    game::SceneCache::change_to(&tree, game::BattleStage::SCENE);
    tree.flush_deferred();
    stage = dynamic_cast<game::BattleStage*>(tree.get_current_scene());
  }
  int alive() const { return static_cast<int>(stage->get_registry()->get_alive_actors().size()); }
};

// Bare Box2D with the stage's walls and the fighters' bodies as they stand now
// (with `living_only`, only the fighters alive now).
struct Bare {
  b2World world{b2Vec2(0.0f, 0.0f)};
  explicit Bare(game::BattleStage& stage, bool living_only = false) {
    world.SetAllowSleeping(false);
    for (Node* n : stage.get_arena_root()->get_children()) {
      auto* wall = dynamic_cast<StaticBody2D*>(n);
      auto* shape = wall ? wall->find_child_of_type<CollisionShape2D>(false) : nullptr;
      if (!shape) continue;
      Vec2 size = shape->get_shape().size;
      bench::add_bare_wall(world, Rect2(wall->get_global_position() - size * 0.5f, size));
    }
    auto* registry = stage.get_registry();
    for (game::ActorBody* a : living_only ? registry->get_alive_actors() : registry->get_actors()) {
      CollisionShape2D* shape = a->get_body_collision();
      float radius = shape ? shape->get_shape().radius : 32.0f;
      bench::add_bare_ball(world, a->get_global_position(), a->get_linear_velocity(), radius,
                           static_cast<float>(a->get_mass()));
    }
  }
  void step() { bench::step_bare(world); }
};

// Ours and bare, timed over one run of `frames` frames, kept per window.
// `following_s` is a second bare world, made again every second from the
// fighters alive then, so it holds what ours holds (summons in, the dead out);
// it is shown beside the ratio, which stays against the twin made at the start.
struct Timing {
  double ours_s = 0.0, bare_s = 0.0, following_s = 0.0;
  int steps = 0;
  double ours_us() const { return steps ? ours_s / steps * 1e6 : 0.0; }
  double bare_us() const { return steps ? bare_s / steps * 1e6 : 0.0; }
  double ratio() const { return bare_s > 0.0 ? ours_s / bare_s : 0.0; }
  double following_ratio() const { return following_s > 0.0 ? ours_s / following_s : 0.0; }
};

// Plays `frames` frames of the melee against its bare twin; `windows` are the
// frame counts at which the sums so far are kept (the last is the whole run).
std::vector<Timing> run_against_bare(Melee& melee, int frames, const std::vector<int>& windows) {
  using clock = std::chrono::steady_clock;
  melee.driver.frame(1);  // the battle starts
  Bare bare(*melee.stage);
  std::vector<Timing> out;
  Timing sum;
  std::unique_ptr<Bare> following;
  bool ours_first = true;
  for (int done = 0; done < frames; done += 10) {
    if (done % 60 == 0) following = std::make_unique<Bare>(*melee.stage, true);
    // Alternate which goes first so neither always finds the other's data in the cache.
    auto t0 = clock::now();
    if (ours_first) melee.driver.frame(10);
    else for (int i = 0; i < 10; ++i) bare.step();
    auto t1 = clock::now();
    if (ours_first) for (int i = 0; i < 10; ++i) bare.step();
    else melee.driver.frame(10);
    auto t2 = clock::now();
    const double first = std::chrono::duration<double>(t1 - t0).count();
    const double second = std::chrono::duration<double>(t2 - t1).count();
    sum.ours_s += ours_first ? first : second;
    sum.bare_s += ours_first ? second : first;
    auto t3 = clock::now();
    for (int i = 0; i < 10; ++i) following->step();
    sum.following_s += std::chrono::duration<double>(clock::now() - t3).count();
    sum.steps += 10;
    ours_first = !ours_first;
    for (int w : windows)
      if (done + 10 == w) out.push_back(sum);
  }
  return out;
}

void put_counters(benchmark::State& state, const Timing& t) {
  state.counters["ours_us"] = t.ours_us();
  state.counters["bare_us"] = t.bare_us();
  state.counters["ratio"] = t.ratio();
  state.counters["ratio_following"] = t.following_ratio();
}

// What the tables at the end print.
struct Row {
  Timing timing;
  int alive_at_end = 0;
};
std::map<int, Row>& growth_rows() {
  static std::map<int, Row> rows;
  return rows;
}
std::vector<std::pair<std::string, Row>>& kind_rows() {
  static std::vector<std::pair<std::string, Row>> rows;
  return rows;
}
struct Speeds {
  Timing first5, whole20;
  double melee_game_per_wall = 0.0, duel_game_per_wall = 0.0, sim_melee_game_per_wall = 0.0;
};
Speeds& speeds() {
  static Speeds s;
  return s;
}

void BM_MeleePhysicsStep(benchmark::State& state) {
  const int fighters = static_cast<int>(state.range(0));
  Timing sum;
  double alive = 0.0;
  for (auto _ : state) {
    Melee melee(fighters);
    Timing t = run_against_bare(melee, PLAY_FRAMES, {PLAY_FRAMES}).back();
    sum.ours_s += t.ours_s;
    sum.bare_s += t.bare_s;
    sum.following_s += t.following_s;
    sum.steps += t.steps;
    alive += melee.alive();
    state.SetIterationTime(t.ours_s);
  }
  put_counters(state, sum);
  state.counters["alive_at_end"] = alive / static_cast<double>(state.iterations());
  growth_rows()[fighters] = Row{sum, static_cast<int>(alive / static_cast<double>(state.iterations()))};
}

void BM_MixedMelee20s(benchmark::State& state) {
  for (auto _ : state) {
    Melee melee(80);
    const double game0 = melee.tree.get_game_time();
    std::vector<Timing> t = run_against_bare(melee, LONG_FRAMES, {PLAY_FRAMES, LONG_FRAMES});
    speeds().first5 = t[0];
    speeds().whole20 = t[1];
    speeds().melee_game_per_wall = (melee.tree.get_game_time() - game0) / t[1].ours_s;
    state.SetIterationTime(t[1].ours_s);
    put_counters(state, t[1]);
    state.counters["ratio_first_5s"] = t[0].ratio();
    state.counters["game_s_per_wall_s"] = speeds().melee_game_per_wall;
    state.counters["alive_at_end"] = melee.alive();
  }
}

void BM_KindMelee(benchmark::State& state, const std::string& kind) {
  for (auto _ : state) {
    Melee melee(80, {kind});
    Timing t = run_against_bare(melee, KIND_FRAMES, {KIND_FRAMES}).back();
    state.SetIterationTime(t.ours_s);
    put_counters(state, t);
    state.counters["alive_at_end"] = melee.alive();
    kind_rows().emplace_back(kind.substr(kind.rfind('/') + 1), Row{t, melee.alive()});
  }
}

// What tools/battle_sim reports for a battle: game seconds over wall seconds.
double sim_speed(const std::vector<std::string>& args, benchmark::State& state) {
  std::ostringstream out, err;
  game::sim::battle_sim_main(args, out, err);
  const nlohmann::json result = nlohmann::json::parse(out.str(), nullptr, false);
  if (!result.is_object() || !result.contains("wall_seconds")) return 0.0;
  const double wall = result["wall_seconds"].get<double>();
  state.counters["game_s"] = result["game_seconds"].get<double>();
  state.counters["wall_s"] = wall;
  return wall > 0.0 ? result["game_seconds"].get<double>() / wall : 0.0;
}

// A duel of the first two kinds to its end, and the 80-fighter mixed melee over 20 s, as battle_sim runs them.
void BM_HeadlessSpeed(benchmark::State& state) {
  const std::vector<std::string> kinds = shipped_fighters();
  auto id = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
  std::vector<std::string> args;
  if (state.range(0) == 0) {
    args = {"--duel", id(kinds[0]) + "," + id(kinds[1]), "--seed", std::to_string(SEED)};
  } else {
    std::string teams;
    for (int t = 0, next = 0; t < 8; ++t) {
      if (t) teams += ";";
      for (int i = 0; i < 10; ++i, ++next)
        teams += (i ? "," : "") + id(kinds[static_cast<std::size_t>(next) % kinds.size()]);
    }
    args = {"--teams", teams, "--seed", std::to_string(SEED), "--max-seconds", "20"};
  }
  for (auto _ : state) {
    const double speed = sim_speed(args, state);
    state.counters["game_s_per_wall_s"] = speed;
    (state.range(0) == 0 ? speeds().duel_game_per_wall : speeds().sim_melee_game_per_wall) = speed;
  }
}

void print_tables() {
  if (speeds().whole20.steps) {
    std::printf("\n80-fighter mixed melee (us per step)\n%-14s %10s %10s %8s %10s\n", "window", "ours", "bare", "ratio",
                "following");
    for (const auto& [name, t] : {std::pair<const char*, Timing>{"first 5 s", speeds().first5},
                                  std::pair<const char*, Timing>{"first 20 s", speeds().whole20}})
      std::printf("%-14s %10.1f %10.1f %8.2f %10.2f\n", name, t.ours_us(), t.bare_us(), t.ratio(),
                  t.following_ratio());
  }

  if (!kind_rows().empty()) {
    std::printf("\n80 fighters of one kind, first 10 s (us per step)\n%-16s %10s %10s %8s %6s %10s\n", "kind", "ours",
                "bare", "ratio", "alive", "following");
    double worst = 0.0;
    for (const auto& [kind, row] : kind_rows()) {
      std::printf("%-16s %10.1f %10.1f %8.2f %6d %10.2f\n", kind.c_str(), row.timing.ours_us(), row.timing.bare_us(),
                  row.timing.ratio(), row.alive_at_end, row.timing.following_ratio());
      worst = std::max(worst, row.timing.ratio());
    }
    std::printf("%-16s %10s %10s %8.2f\n", "worst", "", "", worst);
  }

  if (growth_rows().size() >= 2) {
    std::printf("\nGrowth with the number of fighters, first 5 s (us per step)\n%-10s %10s %10s %8s %6s\n",
                "fighters", "ours", "bare", "ratio", "alive");
    // Least-squares slope of log(us) against log(fighters).
    auto exponent = [](auto us_of) {
      double sx = 0, sy = 0, sxx = 0, sxy = 0, n = 0;
      for (const auto& [fighters, row] : growth_rows()) {
        const double x = std::log(static_cast<double>(fighters)), y = std::log(us_of(row.timing));
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        n += 1;
      }
      return (n * sxy - sx * sy) / (n * sxx - sx * sx);
    };
    for (const auto& [fighters, row] : growth_rows())
      std::printf("%-10d %10.1f %10.1f %8.2f %6d\n", fighters, row.timing.ours_us(), row.timing.bare_us(),
                  row.timing.ratio(), row.alive_at_end);
    const double ours = exponent([](const Timing& t) { return t.ours_us(); });
    const double bare = exponent([](const Timing& t) { return t.bare_us(); });
    std::printf("exponent: ours %.3f, bare %.3f, ours - bare %+.3f\n", ours, bare, ours - bare);
  }

  if (speeds().duel_game_per_wall > 0.0 || speeds().sim_melee_game_per_wall > 0.0)
    std::printf("\nHeadless speed as battle_sim runs (game s per wall s)\nduel %.1f, 8x10 mixed melee over 20 s %.1f\n",
                speeds().duel_game_per_wall, speeds().sim_melee_game_per_wall);
  if (speeds().melee_game_per_wall > 0.0)
    std::printf("8x10 mixed melee on the bench's stage, 20 s: %.1f\n", speeds().melee_game_per_wall);
}

void BM_MeleeRenderedFrame(benchmark::State& state) {
  Melee melee(80);
  melee.driver.frame(1 + PLAY_FRAMES);
  auto target = RenderTarget::offscreen(1280, 720, static_cast<int>(state.range(0)));
  target->set_logical_size(Vec2(1280, 720));
  draw_frame(melee.tree, *target);  // uploads and text images are made once
  target->end_frame();
  const size_t renders_before = text::text_cache_stats().renders;
  for (auto _ : state) {
    draw_frame(melee.tree, *target);
    target->end_frame();
  }
  state.counters["fighters"] = melee.alive();
  // Texts rasterised per frame once the frame's images are made (0 when every label's image is kept).
  state.counters["text_renders"] =
      static_cast<double>(text::text_cache_stats().renders - renders_before) / static_cast<double>(state.iterations());
  // What the software target keeps of images at their drawn sizes.
  state.counters["sized_copies_MB"] = static_cast<double>(target->sized_images().bytes()) / (1 << 20);
}

void BM_MeleeFrameThreads(benchmark::State& state) {
  const int before = soft::raster_threads();
  soft::set_raster_threads(static_cast<int>(state.range(0)));
  Melee melee(80);
  melee.driver.frame(1 + PLAY_FRAMES);
  auto target = RenderTarget::offscreen(1280, 720, 1);
  target->set_logical_size(Vec2(1280, 720));
  draw_frame(melee.tree, *target);
  target->end_frame();
  for (auto _ : state) {
    draw_frame(melee.tree, *target);
    target->end_frame();
  }
  soft::set_raster_threads(before);
}

}  // namespace

// First, in a process no other stage has run in yet (a duel after the melees ends at once).
BENCHMARK(BM_HeadlessSpeed)->ArgName("melee")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeleePhysicsStep)
    ->ArgName("fighters")
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Arg(80)
    ->Arg(160)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedMelee20s)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeleeRenderedFrame)->ArgName("supersample")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeleeFrameThreads)->ArgName("threads")->Arg(1)->Arg(2)->Arg(3)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // One run per kind a player can pick, named after it.
  for (const std::string& path : shipped_fighters())
    benchmark::RegisterBenchmark(("BM_KindMelee/" + path.substr(path.rfind('/') + 1)).c_str(),
                                 [path](benchmark::State& state) { BM_KindMelee(state, path); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  print_tables();
  benchmark::Shutdown();
  return 0;
}
