// The eight-team melee of 80 generic fighters on the real battle stage.
//  - BM_MeleePhysicsStep: one frame of the stage (one physics step with every
//    fighter's controllers, the stage's watch and the frame's process pass)
//    against a bare Box2D world holding the same 80 bodies and walls; the
//    counters ours_us and bare_us are per step (the Time column is per run of
//    ten), "ratio" is ours / bare (goal: at most 4).
//  - BM_MeleeRenderedFrame: one frame of that melee drawn by the software
//    renderer into a 1280 x 720 surface (goal: under 8 ms); arg 0 is the
//    supersampling factor (2 is what screenshots use).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/headless.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/draw_tree.hpp"
#include "engine/render/render_target.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/battle/actor_registry.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/stages/battle_stage.hpp"
#include "game/startup/global_services.hpp"
#include "game/core/scene_cache.hpp"
#include "bare_box2d.hpp"

using namespace engine;

namespace {

constexpr int TEAMS = 8;
constexpr int PER_TEAM = 10;
constexpr const char* FIGHTER = "data/actors/sparring_partner";

// The stage with its melee, past the first two seconds (the spawn rings have broken up).
struct Melee {
  SceneTree tree;
  HeadlessDriver driver{tree};
  game::BattleStage* stage = nullptr;

  Melee() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    rng().pin_seed(3);
    game::create_global_services(tree);
    ValueList teams;
    for (int t = 0; t < TEAMS; ++t) {
      ValueList paths;
      for (int i = 0; i < PER_TEAM; ++i) paths.emplace_back(FIGHTER);
      teams.emplace_back(ValueMap{{"actor_paths", std::move(paths)}});
    }
    game::BattleSetup::instance()->configure_multiplayer(teams);
    game::SceneCache::change_to(&tree, game::BattleStage::SCENE);
    tree.flush_deferred();
    stage = dynamic_cast<game::BattleStage*>(tree.get_current_scene());
    driver.frame(120);
  }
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
    for (game::ActorBody* a : stage.get_registry()->get_actors())
      bench::add_bare_ball(world, a->get_global_position(), a->get_linear_velocity(), 32.0f);
  }
  void step() { bench::step_bare(world); }
};

void BM_MeleePhysicsStep(benchmark::State& state) {
  Melee melee;
  Bare bare(*melee.stage);
  bench::time_against_bare(
      state, 10, [&] { melee.driver.frame(10); },
      [&] {
        for (int i = 0; i < 10; ++i) bare.step();
      });
  state.counters["fighters"] = static_cast<double>(melee.stage->get_registry()->get_alive_actors().size());
}

void BM_MeleeRenderedFrame(benchmark::State& state) {
  Melee melee;
  auto target = RenderTarget::offscreen(1280, 720, static_cast<int>(state.range(0)));
  target->set_logical_size(Vec2(1280, 720));
  draw_frame(melee.tree, *target);  // uploads and text images are made once
  target->end_frame();
  for (auto _ : state) {
    draw_frame(melee.tree, *target);
    target->end_frame();
  }
}

}  // namespace

BENCHMARK(BM_MeleePhysicsStep)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeleeRenderedFrame)->ArgName("supersample")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
