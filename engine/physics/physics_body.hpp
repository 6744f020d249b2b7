#pragma once
// Physics nodes over Box2D. A body wraps one b2Body, which exists while the
// node is inside the tree (created when it enters, destroyed when it leaves).
// An area has none: it only watches, so the world tests its shapes against
// Box2D's bodies itself (see PhysicsWorld::solve) and Box2D never sees it.
// Shapes are child CollisionShape2D nodes (direct children only); a shape's
// local position and rotation place it on its object, the node's scale is
// ignored.
//
// Sync: after each solve, moving bodies write their position and rotation
// back into their node; setting a body node's position or rotation from code
// moves the b2Body at once (an area is looked at where it stands then).
// Moving an ancestor of a body or an area does not move it.
//
// Collision rule: two bodies collide when either one's mask has a bit of the
// other's layer and neither lists the other as an exception. An area sees a
// body when the area's mask has a bit of the body's layer. Areas see moving
// rigid bodies only (not frozen ones, nor walls, kinematic bodies or areas).
//
// Touch events (body_entered / body_exited) are per body pair, however many
// shapes touch: gathered during the solve, delivered in the next physics
// step's integration phase, right after the receiver's integration callback
// (areas, static and kinematic bodies in the same creation-order walk). A
// touch that begins and ends within one step is reported as both. Changes
// wait for a solve before they are reported, so a touch that only flickers
// (ended and began again around a solve, as when a touching shape is
// replaced or its collision is switched off and on) is not reported at all.
// Events about an object that has been freed meanwhile are dropped.
//
// Subclasses may override _enter_tree/_exit_tree freely: the body follows the
// tree through the node's own (final) entering and leaving notices, which run
// before any tree_entered/tree_exiting listener.
#include <cmath>
#include <cstdint>
#include <vector>

#include <box2d/b2_math.h>

#include "engine/core/node2d.hpp"
#include "engine/core/signal.hpp"
#include "engine/physics/shape.hpp"

class b2Body;
class b2Fixture;

namespace engine {

class PhysicsWorld;
class CollisionObject2D;
class RigidBody2D;

// A shape on its parent collision object.
class CollisionShape2D : public Node2D {
 public:
  explicit CollisionShape2D(StringName name = StringName("CollisionShape2D"));
  explicit CollisionShape2D(Shape2D shape, StringName name = StringName("CollisionShape2D"));

  // Replacing the shape at run time rebuilds only this shape's part of the body.
  void set_shape(Shape2D shape);
  const Shape2D& get_shape() const { return shape_; }
  void set_disabled(bool disabled);
  bool is_disabled() const { return disabled_; }

 protected:
  void on_transform_changed() override;

 private:
  void entered_tree_notice() final;
  void exiting_tree_notice() final;
  void changed();
  Shape2D shape_;
  bool disabled_ = false;
  CollisionObject2D* owner_ = nullptr;
};

class CollisionObject2D : public Node2D {
 public:
  enum class Kind { Static, Kinematic, Rigid, Area };
  ~CollisionObject2D() override;

  Kind get_kind() const { return kind_; }
  bool is_area() const { return kind_ == Kind::Area; }
  // An area in a world: its global transform as its last move (or its entry) left it,
  // which is what get_global_transform() gave then. Null for others and outside a world.
  const Transform2D* area_placement() const { return kind_ == Kind::Area && world_ ? &area_global_ : nullptr; }
  CollisionObject2D* as_collision_object() final { return this; }

  // 32-bit layer and mask; changes take effect at once, also on touching pairs.
  void set_collision_layer(std::uint32_t layer);
  std::uint32_t get_collision_layer() const { return layer_; }
  void set_collision_mask(std::uint32_t mask);
  std::uint32_t get_collision_mask() const { return mask_; }

  // Adds a CollisionShape2D child.
  CollisionShape2D* add_shape(Shape2D shape, Vec2 offset = {}, StringName name = StringName("CollisionShape2D"));

  // Touch events (see the header comment); only emitted while monitoring is on.
  Signal<Node*> body_entered;
  Signal<Node*> body_exited;

  // The world this object lives in while inside the tree, else nullptr.
  PhysicsWorld* get_world() const { return world_; }
  // Never one for an area.
  b2Body* get_b2body() const { return b2body_; }

 protected:
  CollisionObject2D(Kind kind, StringName name);
  void on_transform_changed() override;
  void set_monitoring_flag(bool on);
  bool monitoring_flag() const { return monitoring_; }
  void refilter();
  // A body entering, told before body_entered's listeners: an object that
  // answers itself needs no connection (projectiles come by the hundred).
  virtual void _body_entered(Node* /*other*/) {}
  // Box2D fixture settings of this object.
  float friction_ = 0.0f;
  float bounce_ = 0.0f;

 private:
  friend class PhysicsWorld;
  friend class CollisionShape2D;
  friend class RigidBody2D;
  friend class PhysicsBody2D;
  friend class Area2D;

  struct ShapeSlot {
    CollisionShape2D* node;            // nullptr: the area's own fixed shape, `fixed`
    std::vector<b2Fixture*> fixtures;  // a body's
    std::vector<ShapePart> parts;      // an area's, placed on it, to test bodies with
    Shape2D fixed;
  };
  struct Touch {
    ObjectId other;
    int count = 0;          // touching fixture pairs now
    bool reported = false;  // the receiver was told it touches
    bool began = false;     // a touch began since the last delivery
    std::uint64_t rank = 0;  // an area's: where its events come among the others' (see Area2D)
  };

  void entered_tree_notice() final;
  void exiting_tree_notice() final;
  void create_body();
  void destroy_body();
  void build_fixtures(ShapeSlot& slot);
  void clear_fixtures(ShapeSlot& slot);
  void shape_added(CollisionShape2D* shape);
  void shape_removed(CollisionShape2D* shape);
  void shape_changed(CollisionShape2D* shape);
  virtual void body_created() {}
  virtual void fixtures_changed() {}
  virtual void body_destroying() {}
  // The parent's frame, shared by siblings during one write-back pass.
  struct ParentFrame {
    const Node* parent = nullptr;
    Transform2D inverse;
    double rotation = 0.0;
    bool identity = true;
  };
  // Moves the node to where its b2Body is, without feeding back into Box2D.
  void sync_node_from_body(ParentFrame* shared = nullptr);
  void prefetch_body() const { __builtin_prefetch(b2body_); }
  void record_touch(ObjectId other, int delta);
  // An area's touches become exactly the bodies in `now`: (body, rank) pairs by ascending body id.
  void set_area_touches(const std::vector<std::pair<ObjectId, std::uint64_t>>& now);
  void mark_touches_dirty();
  // Where an area stands for Box2D, and the box around its parts there. Made
  // inline: the watch asks every area each step, and most move every step.
  const b2Transform& area_transform() {
    if (area_xf_stale_) {
      area_xf_.p = to_b2(area_global_.origin);
      // Most areas fly unturned: the turn is made again only when it changed.
      if (!(area_global_.x == area_rotation_of_)) turn_area_transform();
      area_xf_stale_ = false;
    }
    return area_xf_;
  }
  const b2AABB& area_box() {
    if (area_box_stale_) {
      if (!area_lone_circle_) {
        box_area_parts();
        return area_box_;
      }
      // The usual projectile: Box2D's own box of a circle, without the call or a look at the parts.
      const b2Transform& xf = area_transform();
      const b2Vec2 p = xf.p + b2Mul(xf.q, area_circle_.m_p);
      const float r = area_circle_.m_radius;
      area_box_.lowerBound.Set(p.x - r, p.y - r);
      area_box_.upperBound.Set(p.x + r, p.y + r);
      area_box_stale_ = false;
    }
    return area_box_;
  }
  void turn_area_transform();
  void box_area_parts();
  // Notes what an area's parts now are, so a step's look at it reads this object only.
  void area_parts_changed();
  // Fetches early what the world's look at an area reads.
  void prefetch_area() const {
    __builtin_prefetch(&area_xf_);
    __builtin_prefetch(&touches_);
  }
  void deliver_touch_events();

  Kind kind_;
  std::uint32_t layer_ = 1;
  std::uint32_t mask_ = 1;
  bool monitoring_ = false;
  bool syncing_ = false;
  PhysicsWorld* world_ = nullptr;
  std::uint64_t physics_serial_ = 0;  // its place among the objects that joined its first world
  b2Body* b2body_ = nullptr;
  std::vector<ShapeSlot> shapes_;
  std::vector<Touch> touches_;
  b2Vec2 synced_position_{std::nanf(""), 0.0f};  // what the node was last set from
  // An area's global transform as of its last move or its entry, and what Box2D makes of it.
  Transform2D area_global_;
  b2Transform area_xf_;
  Vec2 area_rotation_of_{std::nanf(""), 0.0f};  // the x axis area_xf_.q was made from
  b2AABB area_box_;
  bool area_xf_stale_ = true;
  bool area_box_stale_ = true;
  bool area_has_parts_ = false;
  bool area_lone_circle_ = false;  // its only part is a circle, copied here
  b2CircleShape area_circle_;
  float synced_angle_ = 0.0f;
  // Whether the parent of that id is itself a collision object (ids are never
  // reused and a node's kind never changes), so the write-back asks once per parent.
  ObjectId parent_kind_of_ = 0;
  bool parent_is_object_ = false;
  bool touches_dirty_ = false;
  std::uint64_t touches_dirty_since_ = 0;  // the world's solve count at the first undelivered change
};

// Bodies that other bodies collide with: pair exceptions and a surface material.
class PhysicsBody2D : public CollisionObject2D {
 public:
  // The pair stops colliding at once, even while touching (both sides are
  // checked, so an exception on either body is enough).
  void add_collision_exception_with(PhysicsBody2D* other);
  // The pair collides again from the next solve on, also when it overlaps now.
  void remove_collision_exception_with(PhysicsBody2D* other);
  bool has_collision_exception_with(const Node* other) const;

  // Touch events on or off (off by default).
  void set_contact_monitor(bool on) { set_monitoring_flag(on); }
  bool is_contact_monitor_enabled() const { return monitoring_flag(); }

  // Bounce (restitution; Box2D takes the larger of a pair) and friction
  // (Box2D takes the geometric mean). Touching pairs keep their old mix.
  void set_bounce(float bounce);
  float get_bounce() const { return bounce_; }
  void set_friction(float friction);
  float get_friction() const { return friction_; }

  Vec2 get_linear_velocity() const;
  void set_linear_velocity(Vec2 velocity);  // px/s
  void set_angular_velocity(double radians_per_second);

 protected:
  using CollisionObject2D::CollisionObject2D;
  Vec2 linear_velocity_;       // kept while there is no b2Body
  double angular_velocity_ = 0.0;

 private:
  friend class PhysicsWorld;
  friend class CollisionObject2D;
  std::vector<ObjectId> exceptions_;
};

// Walls: never move by physics. Default material: bounce 0, friction 0.
class StaticBody2D : public PhysicsBody2D {
 public:
  explicit StaticBody2D(StringName name = StringName("StaticBody2D"));
};

// Moved only by its velocity and by code; pushes rigid bodies, is not pushed.
class KinematicBody2D : public PhysicsBody2D {
 public:
  explicit KinematicBody2D(StringName name = StringName("KinematicBody2D"));
};

// One contact of a rigid body, taken after the last solve.
struct PhysicsContact {
  ObjectId collider_id = 0;
  Vec2 position;           // contact point, world px
  Vec2 local_position;     // contact point relative to the body's origin
  Vec2 normal;             // unit, pointing from the other body towards this one
  Vec2 collider_position;  // the other body's origin, world px
  // The other object, or nullptr once it is gone.
  CollisionObject2D* collider() const { return Object::exists(collider_id) ? collider_ : nullptr; }

 private:
  friend class RigidBody2D;
  // Kept with its id, which is never reused: a live id is still this very object, so no cast is needed.
  CollisionObject2D* collider_ = nullptr;
};

// What an integration callback reads and writes. Writes take effect in this
// step: a changed position is a teleport before the solve.
struct PhysicsBodyState {
  RigidBody2D* body = nullptr;
  double step = 0.0;  // seconds of game time (the scaled step)
  Vec2 linear_velocity;
  double angular_velocity = 0.0;
  Vec2 position;       // world px
  double rotation = 0.0;

  // The body's contacts (RigidBody2D::get_contacts).
  const std::vector<PhysicsContact>& contacts() const;
  int get_contact_count() const { return static_cast<int>(contacts().size()); }
  const PhysicsContact& get_contact(int i) const { return contacts()[static_cast<size_t>(i)]; }
};

// A dynamic body. Defaults suit the arena: mass 1, rotation free, gravity
// scale 0, no damping, bounce 1, friction 0, no sleeping.
class RigidBody2D : public PhysicsBody2D {
 public:
  explicit RigidBody2D(StringName name = StringName("RigidBody2D"));

  void set_mass(double mass);
  double get_mass() const { return mass_; }
  void set_lock_rotation(bool locked);
  bool is_rotation_locked() const { return lock_rotation_; }
  void set_gravity_scale(double scale);
  double get_gravity_scale() const { return gravity_scale_; }
  void set_linear_damp(double damp);
  double get_linear_damp() const { return linear_damp_; }
  void set_angular_damp(double damp);
  double get_angular_damp() const { return angular_damp_; }

  // How many contacts the integration state and get_contacts() list (0 = none).
  void set_max_contacts_reported(int count) { max_contacts_ = count < 0 ? 0 : count; }
  int get_max_contacts_reported() const { return max_contacts_; }
  // Touching contacts since the last solve, ordered by the other body's
  // creation, at most get_max_contacts_reported(). Taken on first use after a
  // solve, so bodies that never ask pay nothing.
  const std::vector<PhysicsContact>& get_contacts() const;

  // A frozen body stands still like a wall and gets no integration callback.
  void set_freeze(bool frozen);
  bool is_frozen() const { return frozen_; }

  void apply_central_impulse(Vec2 impulse);  // mass × px/s
  // Puts the body at a world position at once (node and physics), wakes it and,
  // when asked, zeroes its linear and angular velocity.
  void teleport(Vec2 global_position, bool zero_velocity = false);

  // Runs once per physics step before the solve, in body creation order.
  virtual void _integrate_forces(PhysicsBodyState& /*state*/) {}

 private:
  friend class PhysicsWorld;
  friend class CollisionObject2D;
  friend class PhysicsBody2D;
  void body_created() override;
  void fixtures_changed() override;
  void body_destroying() override;
  void apply_mass();
  void run_integration(double step);
  void gather_contacts() const;

  double mass_ = 1.0;
  bool lock_rotation_ = false;
  double gravity_scale_ = 0.0;
  double linear_damp_ = 0.0;
  double angular_damp_ = 0.0;
  int max_contacts_ = 0;
  bool frozen_ = false;
  mutable std::vector<PhysicsContact> contacts_;
  mutable std::uint64_t contacts_solve_ = ~std::uint64_t{0};  // the solve contacts_ were taken after
  PhysicsBodyState* active_state_ = nullptr;  // set while its callback runs
};

// A trigger: reports rigid bodies entering and leaving, never blocks them and
// is never reported by queries. Monitoring starts on; turned off, it forgets
// what it saw, so bodies still inside enter again when it is turned on.
// Bodies that begin or end to touch it in the same step are reported in an
// order fixed per pair but mixed (a hash of the order in which the area and
// the body joined the physics world): neither the older nor the newer body
// always comes first, so what a pickup reaching its owner and an enemy at once
// does never hangs on which of them was made first, nor on how many objects
// that are not in the physics world exist.
class Area2D : public CollisionObject2D {
 public:
  explicit Area2D(StringName name = StringName("Area2D"));
  void set_monitoring(bool on);
  bool is_monitoring() const { return monitoring_flag(); }
  // A shape the area carries itself, centred on it and never changed: no
  // CollisionShape2D child to make, enter and free, for areas made by the
  // hundred (projectiles). It sees bodies as a child shape at the origin would.
  void add_fixed_shape(Shape2D shape);
};

}  // namespace engine
