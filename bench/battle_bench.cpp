// Team melees of the shipped fighters on the real battle stage.
//  - BM_MeleePhysicsStep/N: the first 5 s of play (300 frames: one physics
//    step each with every fighter's controllers, the stage's watch and the
//    frame's process pass) of a melee of N fighters, taken from every shipped
//    fighter in turn (8 teams from 40 up), against a bare Box2D world made of
//    the same bodies and walls at the start, stepped as often in the same run.
//    The counters ours_us and bare_us are per step, "ratio" is ours / bare
//    (goal: at most 4 at 80). Compare ours_us across N for the growth.
//  - BM_MeleeRenderedFrame: one frame of the 80-fighter melee after its first
//    5 s drawn by the software renderer into a 1280 x 720 surface (goal: under
//    4 ms); arg 0 is the supersampling factor (2 is what screenshots use).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/headless.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/draw_tree.hpp"
#include "engine/render/render_target.hpp"
#include "engine/text/text_layout.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/battle/actor_registry.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/stages/battle_stage.hpp"
#include "game/startup/global_services.hpp"
#include "game/core/scene_cache.hpp"
#include "bare_box2d.hpp"

using namespace engine;

namespace {

constexpr int SEED = 3;
constexpr int PLAY_FRAMES = 300;  // 5 s at 60 frames per second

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

  explicit Melee(int fighters) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    rng().pin_seed(SEED);
    game::create_global_services(tree);
    std::vector<std::string> roster = shipped_fighters();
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

// Bare Box2D with the stage's walls and the fighters' bodies as they stand now.
struct Bare {
  b2World world{b2Vec2(0.0f, 0.0f)};
  explicit Bare(game::BattleStage& stage) {
    world.SetAllowSleeping(false);
    for (Node* n : stage.get_arena_root()->get_children()) {
      auto* wall = dynamic_cast<StaticBody2D*>(n);
      auto* shape = wall ? wall->find_child_of_type<CollisionShape2D>(false) : nullptr;
      if (!shape) continue;
      Vec2 size = shape->get_shape().size;
      bench::add_bare_wall(world, Rect2(wall->get_global_position() - size * 0.5f, size));
    }
    for (game::ActorBody* a : stage.get_registry()->get_actors()) {
      CollisionShape2D* shape = a->get_body_collision();
      float radius = shape ? shape->get_shape().radius : 32.0f;
      bench::add_bare_ball(world, a->get_global_position(), a->get_linear_velocity(), radius,
                           static_cast<float>(a->get_mass()));
    }
  }
  void step() { bench::step_bare(world); }
};

void BM_MeleePhysicsStep(benchmark::State& state) {
  const int fighters = static_cast<int>(state.range(0));
  using clock = std::chrono::steady_clock;
  double ours_s = 0.0, bare_s = 0.0, alive = 0.0;
  for (auto _ : state) {
    Melee melee(fighters);
    melee.driver.frame(1);  // the battle starts
    Bare bare(*melee.stage);
    double ours_run = 0.0;
    // Alternate in slices so neither always finds the other's data in the cache.
    for (int done = 0; done < PLAY_FRAMES; done += 10) {
      auto t0 = clock::now();
      melee.driver.frame(10);
      auto t1 = clock::now();
      for (int i = 0; i < 10; ++i) bare.step();
      auto t2 = clock::now();
      ours_run += std::chrono::duration<double>(t1 - t0).count();
      bare_s += std::chrono::duration<double>(t2 - t1).count();
    }
    alive += melee.alive();
    ours_s += ours_run;
    state.SetIterationTime(ours_run);
  }
  double steps = static_cast<double>(state.iterations()) * PLAY_FRAMES;
  state.counters["ours_us"] = ours_s / steps * 1e6;
  state.counters["bare_us"] = bare_s / steps * 1e6;
  state.counters["ratio"] = bare_s > 0.0 ? ours_s / bare_s : 0.0;
  state.counters["alive_at_end"] = alive / static_cast<double>(state.iterations());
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

}  // namespace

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
BENCHMARK(BM_MeleeRenderedFrame)->ArgName("supersample")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
