#pragma once
// The Box2D world of a scene tree: 50 px per metre, no gravity, no sleeping,
// restitution threshold 0 (every approach bounces). It fills the tree's two
// physics hooks:
//  - integrate (before the nodes' physics callbacks): each collision object in
//    creation order; a rigid body runs its integration callback, then every
//    object gets the touch events gathered in the last solve;
//  - solve: Box2D steps with the scaled step, cut into sub-steps of at most
//    1/60 s (Box2D caps a body's move per step, so a long step would clamp fast
//    bodies); right before each sub-step every monitoring area looks for the
//    rigid bodies its shapes overlap; then moving bodies write their nodes.
// Box2D's callbacks only record. User code never runs while Box2D is locked,
// so bodies may be added, removed or changed from any callback or event.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/shape.hpp"

class b2World;

namespace engine {

class SceneTree;

struct RayHit {
  PhysicsBody2D* body = nullptr;  // nullptr: no hit
  Vec2 point;                     // world px
  Vec2 normal;                    // unit, out of the surface hit
  float fraction = 1.0f;          // along from → to
  explicit operator bool() const { return body != nullptr; }
};

class PhysicsWorld {
 public:
  static constexpr double MAX_SUBSTEP_SECONDS = 1.0 / 60.0;
  static constexpr int VELOCITY_ITERATIONS = 8;
  static constexpr int POSITION_ITERATIONS = 3;

  explicit PhysicsWorld(SceneTree& tree);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The two phases the tree's hooks run; step() runs both (benchmarks and tools).
  void integrate(double step);
  void solve(double step);
  void step(double seconds) {
    integrate(seconds);
    solve(seconds);
  }
  // True while Box2D itself is stepping.
  bool is_solving() const;

  // Bodies (never areas) that overlap `shape` placed at `position` turned by
  // `rotation`, whose layer shares a bit with `mask`, minus `exclude`; sorted
  // by creation, then cut to `max_results` (0 or less: no limit).
  std::vector<PhysicsBody2D*> intersect_shape(const Shape2D& shape, Vec2 position, float rotation = 0.0f,
                                              const std::vector<const Node*>& exclude = {},
                                              std::uint32_t mask = 0xFFFFFFFFu, int max_results = 32) const;
  // The first body surface the segment enters (areas never). A segment that
  // starts inside a shape does not report that shape.
  RayHit intersect_ray(Vec2 from, Vec2 to, const std::vector<const Node*>& exclude = {},
                       std::uint32_t mask = 0xFFFFFFFFu) const;

  // Box2D bodies: static, kinematic and rigid ones in the tree (areas have none).
  int body_count() const;
  b2World& b2world() { return *world_; }
  SceneTree& tree() { return tree_; }

 private:
  friend class CollisionObject2D;
  friend class RigidBody2D;
  class Listener;
  class Filter;

  void attach(CollisionObject2D* obj);
  void detach(CollisionObject2D* obj);
  void finish_walk();
  void watch_areas();
  class AreaQuery;

  SceneTree& tree_;
  std::unique_ptr<b2World> world_;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<Filter> filter_;
  std::vector<CollisionObject2D*> objects_;  // by creation (instance id); nullptr = removed during a walk
  std::vector<CollisionObject2D*> added_during_walk_;
  std::vector<CollisionObject2D*> areas_;  // by instance id
  std::unique_ptr<AreaQuery> area_query_;
  bool walking_ = false;
  std::uint64_t solve_count_ = 0;
  // Moves whenever Box2D's bodies, their fixtures or their types change (see AreaQuery::gather).
  std::uint64_t bodies_version_ = 0;
  std::uint64_t physics_serials_ = 0;  // handed out in order of first joining
};

// The world of `tree`, made on first use; it lives until the tree is torn down.
PhysicsWorld& physics_world(SceneTree& tree);
// The world of `tree` if one was made.
PhysicsWorld* find_physics_world(const SceneTree& tree);

}  // namespace engine
