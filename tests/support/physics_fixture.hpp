#pragma once
// Shared set-up of the physics tests: a tree, its headless driver and world,
// an arena node to hang bodies from, and helpers for walls and balls.
#include <gtest/gtest.h>

#include "engine/core/headless.hpp"
#include "engine/core/node2d.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/physics_world.hpp"

namespace physics_test {

struct PhysicsFixture : ::testing::Test {
  engine::SceneTree tree;
  engine::HeadlessDriver driver{tree};
  engine::PhysicsWorld& world = engine::physics_world(tree);
  engine::Node2D* arena = tree.root()->make_child<engine::Node2D>(engine::StringName("Arena"));

  engine::StaticBody2D* add_wall(engine::Rect2 rect) {
    auto* wall = arena->make_child<engine::StaticBody2D>(engine::StringName("Wall"));
    wall->set_position(rect.get_center());
    wall->add_shape(engine::Shape2D::rectangle(rect.size));
    return wall;
  }
  // Four walls of `thickness` around `inner`.
  void add_box(engine::Rect2 inner, float thickness = 40.0f) {
    float x0 = inner.position.x, y0 = inner.position.y, x1 = inner.end().x, y1 = inner.end().y, t = thickness;
    add_wall({x0 - t, y0 - t, inner.size.x + 2 * t, t});
    add_wall({x0 - t, y1, inner.size.x + 2 * t, t});
    add_wall({x0 - t, y0, t, inner.size.y});
    add_wall({x1, y0, t, inner.size.y});
  }
  template <typename Body = engine::RigidBody2D>
  Body* add_body(engine::Vec2 position, engine::Shape2D shape, engine::Vec2 velocity = {}) {
    auto body = std::make_unique<Body>();
    body->set_position(position);
    body->set_linear_velocity(velocity);
    body->set_lock_rotation(true);
    body->add_shape(std::move(shape));
    return arena->add(std::move(body));
  }
};

}  // namespace physics_test
