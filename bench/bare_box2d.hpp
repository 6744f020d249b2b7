#pragma once
// Bare Box2D bodies set up the way our physics world sets them up (walls as
// Box2D boxes built like our rectangles, frictionless fully bouncing circles
// of mass 1 with locked rotation), so a benchmark can run the very same
// simulation without our layer around it.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>

#include "engine/core/math.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/shape.hpp"

namespace bench {

inline void add_bare_wall(b2World& world, engine::Rect2 r) {
  using engine::to_b2;
  using engine::Vec2;
  b2BodyDef def;
  def.position = to_b2(r.get_center());
  b2Body* body = world.CreateBody(&def);
  b2PolygonShape box;
  b2Vec2 corners[4] = {to_b2(r.size * -0.5f), to_b2(Vec2{r.size.x, -r.size.y} * 0.5f), to_b2(r.size * 0.5f),
                       to_b2(Vec2{-r.size.x, r.size.y} * 0.5f)};
  box.Set(corners, 4);
  b2FixtureDef fd;
  fd.shape = &box;
  fd.friction = 0.0f;
  fd.restitutionThreshold = 0.0f;
  body->CreateFixture(&fd);
}

inline void add_bare_ball(b2World& world, engine::Vec2 position, engine::Vec2 velocity, float radius,
                          float mass = 1.0f) {
  using engine::to_b2;
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position = to_b2(position);
  def.linearVelocity = to_b2(velocity);
  def.fixedRotation = true;
  def.allowSleep = false;
  def.gravityScale = 0.0f;
  b2Body* body = world.CreateBody(&def);
  b2CircleShape circle;
  circle.m_radius = radius / engine::PIXELS_PER_METER;
  b2FixtureDef fd;
  fd.shape = &circle;
  fd.density = 1.0f;
  fd.friction = 0.0f;
  fd.restitution = 1.0f;
  fd.restitutionThreshold = 0.0f;
  body->CreateFixture(&fd);
  b2MassData md;
  body->GetMassData(&md);
  md.mass = mass;
  body->SetMassData(&md);
}

inline void step_bare(b2World& world) {
  world.Step(1.0f / 60.0f, engine::PhysicsWorld::VELOCITY_ITERATIONS, engine::PhysicsWorld::POSITION_ITERATIONS);
}

// Times `run_ours` and `run_bare` (each `steps` steps) in turn, alternating which
// goes first so neither always finds the other's data in the cache. The
// iteration time is ours; the counters ours_us and bare_us are per step and
// "ratio" is ours / bare.
template <typename Ours, typename Bare>
void time_against_bare(benchmark::State& state, int steps, Ours&& run_ours, Bare&& run_bare) {
  using clock = std::chrono::steady_clock;
  double ours_s = 0.0, bare_s = 0.0;
  bool ours_first = true;
  for (auto _ : state) {
    auto t0 = clock::now();
    ours_first ? run_ours() : run_bare();
    auto t1 = clock::now();
    ours_first ? run_bare() : run_ours();
    auto t2 = clock::now();
    double first = std::chrono::duration<double>(t1 - t0).count();
    double second = std::chrono::duration<double>(t2 - t1).count();
    double ours = ours_first ? first : second;
    ours_s += ours;
    bare_s += ours_first ? second : first;
    ours_first = !ours_first;
    state.SetIterationTime(ours);
  }
  double n = static_cast<double>(state.iterations()) * steps;
  state.counters["ours_us"] = ours_s / n * 1e6;
  state.counters["bare_us"] = bare_s / n * 1e6;
  state.counters["ratio"] = bare_s > 0.0 ? ours_s / bare_s : 0.0;
}

}  // namespace bench
