// Bouncing bodies in a walled box: our physics step (through the scene tree's
// frame, or the world's step alone) against bare Box2D with the same bodies.
// Each iteration times ten steps of each; the counters ours_us and bare_us are
// per step, and "ratio" is ours / bare (the goal is at most 1.2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include <box2d/box2d.h>

#include "engine/core/headless.hpp"
#include "engine/core/node2d.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/physics_world.hpp"
#include "bench/bare_box2d.hpp"

using namespace engine;

namespace {

constexpr float W = 1280.0f, H = 720.0f, WALL = 40.0f;

struct BodySpec {
  Vec2 position;
  Vec2 velocity;
  float radius;
};

std::vector<BodySpec> make_specs(int count) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> angle(0.0f, 6.2831853f), speed(300.0f, 900.0f);
  float radius = count > 100 ? 8.0f : 16.0f;
  int columns = static_cast<int>(std::ceil(std::sqrt(count * W / H)));
  float dx = (W - 4 * radius) / columns, dy = (H - 4 * radius) / std::ceil(static_cast<float>(count) / columns);
  std::vector<BodySpec> specs;
  for (int i = 0; i < count; ++i) {
    Vec2 p{2 * radius + dx * (static_cast<float>(i % columns) + 0.5f), 2 * radius + dy * (static_cast<float>(i / columns) + 0.5f)};
    specs.push_back({p, Vec2::from_angle(angle(rng)) * speed(rng), radius});
  }
  return specs;
}

const Rect2 WALLS[] = {{-WALL, -WALL, W + 2 * WALL, WALL}, {-WALL, H, W + 2 * WALL, WALL}, {-WALL, 0, WALL, H}, {W, 0, WALL, H}};

// Our side: fighters' settings (locked rotation, contact monitor, 8 contacts).
struct Ours {
  SceneTree tree;
  HeadlessDriver driver{tree};
  PhysicsWorld& world = physics_world(tree);
  explicit Ours(const std::vector<BodySpec>& specs) {
    auto* arena = tree.root()->make_child<Node2D>();
    for (const Rect2& r : WALLS) {
      auto* wall = arena->make_child<StaticBody2D>();
      wall->set_position(r.get_center());
      wall->add_shape(Shape2D::rectangle(r.size));
    }
    for (const BodySpec& s : specs) {
      auto body = std::make_unique<RigidBody2D>();
      body->set_position(s.position);
      body->set_linear_velocity(s.velocity);
      body->set_lock_rotation(true);
      body->set_contact_monitor(true);
      body->set_max_contacts_reported(8);
      body->add_shape(Shape2D::circle(s.radius));
      arena->add(std::move(body));
    }
  }
};

// Bare Box2D set up the way our world sets it up, down to how the wall boxes
// are built, so both worlds run the very same simulation step for step.
struct Bare {
  b2World world{b2Vec2(0.0f, 0.0f)};
  explicit Bare(const std::vector<BodySpec>& specs) {
    world.SetAllowSleeping(false);
    for (const Rect2& r : WALLS) bench::add_bare_wall(world, r);
    for (const BodySpec& s : specs) bench::add_bare_ball(world, s.position, s.velocity, s.radius);
  }
  void step() { bench::step_bare(world); }
};

// Arg 0: body count; arg 1: 0 = the tree's whole frame, 1 = the world's step alone.
void BM_BouncingBodies(benchmark::State& state) {
  auto specs = make_specs(static_cast<int>(state.range(0)));
  const bool through_tree = state.range(1) == 0;
  Ours ours(specs);
  Bare bare(specs);
  auto step_ours = [&] {
    if (through_tree)
      ours.driver.frame();
    else
      ours.world.step(1.0 / 60.0);
  };
  for (int i = 0; i < 120; ++i) {  // let the grid break up first
    step_ours();
    bare.step();
  }
  // Steps are timed in runs of ten, so reading the clock weighs little.
  bench::time_against_bare(
      state, 10,
      [&] {
        for (int i = 0; i < 10; ++i) step_ours();
      },
      [&] {
        for (int i = 0; i < 10; ++i) bare.step();
      });
}

}  // namespace

BENCHMARK(BM_BouncingBodies)
    ->ArgNames({"bodies", "world_only"})
    ->Args({80, 0})
    ->Args({80, 1})
    ->Args({500, 0})
    ->Args({500, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
