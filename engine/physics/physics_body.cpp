/*
 * Ties scene nodes to the physics world. Shape nodes register with their parent object, which
 * turns them into Box2D fixtures on its body, or, for an area, into shape parts kept without any
 * body. Moves travel both ways: a moved node places its body, and a moved body is written back to
 * its node, with syncing_ stopping the second from setting off the first. Touches are recorded as
 * they change and turned into events later, in one delivery. While a rigid body's integration
 * callback runs, its reads and writes of velocity go to a temporary state that is applied
 * afterwards.
 */
#include "engine/physics/physics_body.hpp"

#include <algorithm>

#include <box2d/box2d.h>

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

// --- CollisionShape2D ---

CollisionShape2D::CollisionShape2D(StringName name) : Node2D(name) {
  set_process(false);  // nothing to do per frame; keeps the tree's walks short
  set_physics_process(false);
}

void CollisionShape2D::entered_tree_notice() {
  // Only a direct parent counts: under any other node owner_ stays null, and later changes to the
  // shape reach no body.
  if (auto* owner = dynamic_cast<CollisionObject2D*>(get_parent())) {
    owner_ = owner;
    owner->shape_added(this);
  }
}

void CollisionShape2D::exiting_tree_notice() {
  if (owner_) owner_->shape_removed(this);
  // Without this a later set_shape or move would still call into the former parent.
  owner_ = nullptr;
}

CollisionShape2D::CollisionShape2D(Shape2D shape, StringName name) : CollisionShape2D(name) {
  shape_ = std::move(shape);
}

void CollisionShape2D::set_shape(Shape2D shape) {
  shape_ = std::move(shape);
  changed();
}

void CollisionShape2D::set_disabled(bool disabled) {
  // A change rebuilds the shape's fixtures, so setting the same value again is kept free of cost.
  if (disabled == disabled_) return;
  disabled_ = disabled;
  changed();
}

void CollisionShape2D::on_transform_changed() { changed(); }

void CollisionShape2D::changed() {
  if (owner_) owner_->shape_changed(this);
}

// --- CollisionObject2D ---

CollisionObject2D::CollisionObject2D(Kind kind, StringName name) : Node2D(name), kind_(kind) {}

CollisionObject2D::~CollisionObject2D() {
  // Covers an object destroyed while still attached, so that the world is told before the memory
  // goes.
  if (world_) world_->detach(this);
}

void CollisionObject2D::entered_tree_notice() {
  if (SceneTree* tree = get_tree()) physics_world(*tree).attach(this);
}

void CollisionObject2D::exiting_tree_notice() {
  if (world_) world_->detach(this);
}

CollisionShape2D* CollisionObject2D::add_shape(Shape2D shape, Vec2 offset, StringName name) {
  auto node = std::make_unique<CollisionShape2D>(std::move(shape), name);
  // The offset is set while the node has no owner_, so the fixtures are built once, already in
  // place.
  node->set_position(offset);
  return add(std::move(node));
}

void CollisionObject2D::set_collision_layer(std::uint32_t layer) {
  if (layer == layer_) return;
  layer_ = layer;
  refilter();
}

void CollisionObject2D::set_collision_mask(std::uint32_t mask) {
  if (mask == mask_) return;
  mask_ = mask;
  refilter();
}

void CollisionObject2D::set_monitoring_flag(bool on) { monitoring_ = on; }

// Makes Box2D judge existing and possible pairs again after the layer, mask or exceptions changed.
// Without a body there is nothing to do, as fixtures built later are filtered afresh.
void CollisionObject2D::refilter() {
  if (!b2body_) return;
  for (b2Fixture* f = b2body_->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
  // Box2D looks for new pairs only after its solve, so a pair allowed again
  // while it overlaps would first collide one step late. A new fixture makes
  // the next step look for pairs before it solves; a throwaway one is enough.
  if (b2body_->GetWorld()->IsLocked()) return;
  // Box2D forbids making fixtures while its world is locked in a step, hence the return above. As
  // a sensor without density, the probe neither pushes anything nor adds mass.
  b2CircleShape probe;
  probe.m_radius = 0.01f;
  b2FixtureDef fd;
  fd.shape = &probe;
  fd.density = 0.0f;
  fd.isSensor = true;
  b2body_->DestroyFixture(b2body_->CreateFixture(&fd));
  ++world_->bodies_version_;
  fixtures_changed();  // destroying a fixture resets Box2D's mass data
}

// Needs world_ to be set. Shapes registered before this call wait in shapes_ without fixtures or
// parts, and are built here.
void CollisionObject2D::create_body() {
  if (kind_ == Kind::Area) {
    area_global_ = get_global_transform();
    // Both caches were worked out from an earlier transform, if at all.
    area_xf_stale_ = area_box_stale_ = true;
    for (ShapeSlot& slot : shapes_) build_fixtures(slot);
    return;
  }
  b2BodyDef def;
  def.type = kind_ == Kind::Rigid ? b2_dynamicBody : kind_ == Kind::Kinematic ? b2_kinematicBody : b2_staticBody;
  Transform2D xf = get_global_transform();
  def.position = to_b2(xf.origin);
  def.angle = xf.get_rotation();
  // Bodies are kept from falling asleep, so a resting one goes on being simulated.
  def.allowSleep = false;
  // gather_contacts casts this pointer back to CollisionObject2D, so it has to be stored as
  // exactly that type.
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  // Velocities set while there was no body were kept in the members and take effect now.
  if (auto* body = dynamic_cast<PhysicsBody2D*>(this)) {
    def.linearVelocity = to_b2(body->linear_velocity_);
    def.angularVelocity = static_cast<float>(body->angular_velocity_);
  }
  b2body_ = world_->b2world().CreateBody(&def);
  // The count goes up wherever this code makes or destroys a body or fixture, or changes a body's
  // type.
  ++world_->bodies_version_;
  // The order matters: the hook sets the body's type and damping first, then the fixtures are
  // made, and only then can fixtures_changed scale the mass they add up to.
  body_created();
  for (ShapeSlot& slot : shapes_) build_fixtures(slot);
  fixtures_changed();
}

// Undoes create_body but keeps the shape slots, so a later create_body can build everything again.
void CollisionObject2D::destroy_body() {
  if (kind_ == Kind::Area) {
    for (ShapeSlot& slot : shapes_) slot.parts.clear();
    area_parts_changed();
  }
  if (!b2body_) return;
  // The hook and the velocity copy need the live body. The saved velocities are given back if a
  // body is created again.
  body_destroying();
  if (auto* body = dynamic_cast<PhysicsBody2D*>(this)) {
    body->linear_velocity_ = from_b2(b2body_->GetLinearVelocity());
    body->angular_velocity_ = b2body_->GetAngularVelocity();
  }
  // DestroyBody frees the fixtures itself, so only the pointers to them are dropped here.
  for (ShapeSlot& slot : shapes_) slot.fixtures.clear();
  world_->b2world().DestroyBody(b2body_);
  ++world_->bodies_version_;
  b2body_ = nullptr;
}

// Expects an emptied slot, since fixtures are appended. A disabled shape adds nothing but keeps
// its slot, so enabling it can build it again.
void CollisionObject2D::build_fixtures(ShapeSlot& slot) {
  if (kind_ == Kind::Area) {
    if (!world_) return;
    // A slot without a node holds a fixed shape, which lies at the area's own origin. It comes
    // from Area2D only, which is why the body branch below can use slot.node unchecked.
    if (!slot.node)
      slot.parts = make_shape_parts(slot.fixed);
    else if (!slot.node->is_disabled())
      slot.parts = make_shape_parts(slot.node->get_shape(), slot.node->get_position(),
                                    static_cast<float>(slot.node->get_rotation()));
    else
      return;
    area_parts_changed();
    return;
  }
  if (!b2body_ || slot.node->is_disabled()) return;
  // One shape may yield several convex parts, each with its own fixture. The node's position and
  // rotation are worked into the part, because a fixture has no transform of its own.
  for (const ShapePart& part : make_shape_parts(slot.node->get_shape(), slot.node->get_position(),
                                                 static_cast<float>(slot.node->get_rotation()))) {
    b2FixtureDef fd;
    fd.shape = &part.shape();
    fd.density = kind_ == Kind::Rigid ? 1.0f : 0.0f;  // scaled to the body's mass afterwards
    fd.friction = friction_;
    fd.restitution = bounce_;
    // With no threshold even slow impacts bounce, where Box2D would otherwise treat them as
    // inelastic.
    fd.restitutionThreshold = 0.0f;
    fd.isSensor = kind_ == Kind::Area;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(slot.node);  // ray casts treat a shape's parts as one
    slot.fixtures.push_back(b2body_->CreateFixture(&fd));
    ++world_->bodies_version_;
  }
}

// Must run while the body that owns the fixtures still exists, or after their pointers were
// cleared. It leaves the slot ready for build_fixtures.
void CollisionObject2D::clear_fixtures(ShapeSlot& slot) {
  slot.parts.clear();
  if (kind_ == Kind::Area) area_parts_changed();
  if (b2body_) {
    for (b2Fixture* f : slot.fixtures) b2body_->DestroyFixture(f);
    ++world_->bodies_version_;
  }
  slot.fixtures.clear();
}

void CollisionObject2D::shape_added(CollisionShape2D* shape) {
  // The slot is added even when there is no body or world yet; create_body builds it later.
  shapes_.push_back(ShapeSlot{shape, {}, {}, {}});
  build_fixtures(shapes_.back());
  fixtures_changed();
}

void CollisionObject2D::shape_removed(CollisionShape2D* shape) {
  auto it = std::find_if(shapes_.begin(), shapes_.end(), [shape](const ShapeSlot& s) { return s.node == shape; });
  if (it == shapes_.end()) return;
  // The slot holds the only list of its fixtures, so they have to be destroyed before it is
  // erased.
  clear_fixtures(*it);
  shapes_.erase(it);
  fixtures_changed();
}

void CollisionObject2D::shape_changed(CollisionShape2D* shape) {
  for (ShapeSlot& slot : shapes_) {
    if (slot.node != shape) continue;
    // Fixtures are replaced, not edited. The mass is worked out once, after the new ones are in.
    clear_fixtures(slot);
    build_fixtures(slot);
    fixtures_changed();
    return;
  }
}

void CollisionObject2D::on_transform_changed() {
  // The change came from sync_node_from_body, so the body is already there; passing it on would
  // set the body's transform again.
  if (syncing_) return;
  if (kind_ == Kind::Area) {
    // Box2D is not told: the area is looked at where this leaves it, at the next solve.
    if (world_) {
      area_global_ = get_global_transform();
      area_xf_stale_ = area_box_stale_ = true;
    }
    return;
  }
  Transform2D xf = get_global_transform();
  if (kind_ == Kind::Rigid) {
    // Inside the integration callback a move is only noted in the state. run_integration compares
    // it with the starting values and moves the body afterwards.
    if (PhysicsBodyState* st = static_cast<RigidBody2D*>(this)->active_state_) {
      st->position = xf.origin;
      st->rotation = xf.get_rotation();
      return;
    }
  }
  if (b2body_) {
    b2body_->SetTransform(to_b2(xf.origin), xf.get_rotation());
    // NaN equals nothing, itself included, so the early return in sync_node_from_body cannot be
    // taken.
    synced_position_ = b2Vec2(std::nanf(""), 0.0f);  // the next sync writes the node again
  }
}

// Writes the body's place into the node as a local transform. Needs a body. With shared given,
// siblings reuse one parent inverse instead of each computing it.
void CollisionObject2D::sync_node_from_body(ParentFrame* shared) {
  const b2Vec2 p = b2body_->GetPosition();
  const float angle = b2body_->GetAngle();
  if (p == synced_position_ && angle == synced_angle_) return;  // most walls and resting bodies
  synced_position_ = p;
  synced_angle_ = angle;
  const Node* up = get_parent();
  // The pass's frame is filled in place, so the next sibling finds it; a lone
  // write-back (after a teleport) keeps its own.
  ParentFrame own;
  ParentFrame* frame = shared ? shared : &own;
  // The frame is worked out again for a lone call, a new parent, or a top-level node, whose parent
  // transform differs from its siblings'.
  if (!shared || !up || shared->parent != up || is_top_level()) {
    Transform2D parent = parent_global_transform();
    frame->inverse = parent.affine_inverse();
    frame->rotation = parent.get_rotation();
    // The comparison is exact; it lets bodies under an untransformed parent skip the matrix work
    // below.
    frame->identity = parent.x == Vec2(1.0f, 0.0f) && parent.y == Vec2(0.0f, 1.0f) && parent.origin == Vec2();
    // Siblings share the frame, unless the parent is a body that may itself move in this pass.
    if (up && up->get_instance_id() != parent_kind_of_) {
      // The cast is done again only when the parent's id changes, since this runs for each moved
      // body.
      parent_kind_of_ = up->get_instance_id();
      parent_is_object_ = dynamic_cast<const CollisionObject2D*>(up) != nullptr;
    }
    // A null parent here matches no real one, so the next sibling computes its own frame.
    frame->parent = !is_top_level() && up && !parent_is_object_ ? up : nullptr;
  }
  syncing_ = true;
  Vec2 pos = from_b2(p);
  // With an unrotated, unscaled parent at (100, 0), a body at (130, 20) gives the node the local
  // position (30, 20).
  const Vec2 local_pos = frame->identity ? pos : frame->inverse.xform(pos);
  double local_angle = frame->identity ? angle : angle - frame->rotation;
  // One change for a body that also turned (a spinning projectile), not two.
  if (local_angle != get_rotation()) set_position_and_rotation(local_pos, local_angle);
  else set_position(local_pos);
  syncing_ = false;
}

// Sets the rotation only; the position in area_xf_ is left alone. The x axis is remembered as the
// one this rotation was taken from.
void CollisionObject2D::turn_area_transform() {
  // As Box2D placed a body: the angle in a float, then its sine and cosine.
  area_xf_.q.Set(area_global_.get_rotation());
  area_rotation_of_ = area_global_.x;
}

// Joins the bounds of the area's parts into one box. With no parts area_box_ keeps its former
// value; area_has_parts_ is what tells that case.
void CollisionObject2D::box_area_parts() {
  const b2Transform& xf = area_transform();
  bool first = true;
  for (const ShapeSlot& slot : shapes_)
    for (const ShapePart& part : slot.parts) {
      b2AABB box;
      part.shape().ComputeAABB(&box, xf, 0);
      // The first box replaces the old one; combining would keep the area's earlier place inside
      // the bounds.
      if (first)
        area_box_ = box;
      else
        area_box_.Combine(box);
      first = false;
    }
  area_box_stale_ = false;
}

// Has to follow any change to the parts, as it refreshes what is remembered about them: whether
// there are any, and whether they are a single circle.
void CollisionObject2D::area_parts_changed() {
  area_box_stale_ = true;
  std::size_t count = 0;
  const ShapePart* only = nullptr;
  for (const ShapeSlot& slot : shapes_) {
    count += slot.parts.size();
    if (!slot.parts.empty()) only = &slot.parts.front();
  }
  area_has_parts_ = count > 0;
  // A count of one means the pointer names that very part; with no parts the test stops before
  // using it.
  area_lone_circle_ = count == 1 && only->is_circle;
  if (area_lone_circle_) area_circle_ = only->circle;
}

void CollisionObject2D::mark_touches_dirty() {
  // Notes the solve of the first undelivered change. Later changes leave it, so this must come
  // before the flag is set.
  if (!touches_dirty_ && world_) touches_dirty_since_ = world_->solve_count_;
  touches_dirty_ = true;
}

// Takes the full set of present touches, sorted by id, and records the differences. With 5 and 7
// held and 7 and 9 given, 5 ends, 7 stays as it is and 9 begins.
void CollisionObject2D::set_area_touches(const std::vector<std::pair<ObjectId, std::uint64_t>>& now) {
  // Kept in rank order, so the events of one delivery come in that order too.
  for (Touch& t : touches_) {
    auto at = std::lower_bound(now.begin(), now.end(), t.other,
                               [](const std::pair<ObjectId, std::uint64_t>& s, ObjectId id) { return s.first < id; });
    if (t.count > 0 && (at == now.end() || at->first != t.other)) {
      // An ended touch stays listed with a count of zero, because its exit has still to be
      // delivered.
      t.count = 0;
      mark_touches_dirty();
    }
  }
  for (const auto& [id, rank] : now) {
    // A touch kept from before keeps the rank it was given when it began.
    auto it = std::find_if(touches_.begin(), touches_.end(), [id = id](const Touch& t) { return t.other == id; });
    if (it == touches_.end()) {
      // Places by rank, then id: with ranks 1 and 4 held, a touch of rank 2 goes between them.
      it = std::lower_bound(touches_.begin(), touches_.end(), std::make_pair(rank, id),
                            [](const Touch& t, std::pair<std::uint64_t, ObjectId> key) {
                              return std::make_pair(t.rank, t.other) < key;
                            });
      it = touches_.insert(it, Touch{id});
      it->rank = rank;
    }
    // An entry with a count of zero ended but was not delivered yet. Starting it again before the
    // delivery leaves a reported touch reported, with no exit or entry.
    if (it->count > 0) continue;
    it->count = 1;
    it->began = true;
    mark_touches_dirty();
  }
}

// Adds up starts and ends per object, so +1, +1, -1 leaves a count of 1 and no exit is due. An end
// for an unknown object is ignored, and the count does not drop below zero.
void CollisionObject2D::record_touch(ObjectId other, int delta) {
  auto it = std::find_if(touches_.begin(), touches_.end(), [other](const Touch& t) { return t.other == other; });
  if (it == touches_.end()) {
    if (delta < 0) return;
    touches_.push_back(Touch{other});
    it = touches_.end() - 1;
  }
  // Remembers that a touch began even if it ends before the next delivery.
  if (delta > 0 && it->count == 0) it->began = true;
  it->count = std::max(0, it->count + delta);
  mark_touches_dirty();
}

// Works out the events first and runs handlers last, because a handler may change touches_ or take
// this object out of its world.
void CollisionObject2D::deliver_touch_events() {
  // Cleared first, so a touch changed by a handler marks the object for another delivery.
  touches_dirty_ = false;
  struct Event {
    ObjectId other;
    bool entered;
  };
  // A delivery has an event or two: they are kept on the stack unless there are more.
  constexpr std::size_t INLINE = 8;
  Event inline_events[INLINE];
  std::vector<Event> more;
  std::size_t count = 0;
  auto add = [&](Event e) {
    if (count < INLINE) {
      inline_events[count++] = e;
      return;
    }
    // The ninth event moves the first eight over, so that the events stay together in one array.
    if (more.empty()) more.assign(inline_events, inline_events + INLINE);
    more.push_back(e);
    ++count;
  };
  for (Touch& t : touches_) {
    // A touch that began and ended since the last delivery passes both tests, giving an entry and
    // then an exit. One that merely continues passes neither.
    if (!t.reported && (t.count > 0 || t.began)) {
      add({t.other, true});
      t.reported = true;
    }
    if (t.reported && t.count == 0) {
      add({t.other, false});
      t.reported = false;
    }
    t.began = false;
  }
  // Taken only now, since adding to the vector could have moved its contents.
  const Event* events = more.empty() ? inline_events : more.data();
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(), [](const Touch& t) { return !t.reported; }),
                 touches_.end());
  // Tested after the bookkeeping: touches that begin while monitoring is off count as reported,
  // and turning it on later does not announce them.
  if (!monitoring_) return;
  const PhysicsWorld* world = world_;
  for (std::size_t i = 0; i < count; ++i) {
    const Event& e = events[i];
    if (world_ != world || !world_) return;  // left the world in a handler
    // Events carry ids, not pointers, as an earlier handler may have destroyed the other node.
    Node* other = Object::node_from_id(e.other);
    if (!other) continue;
    if (e.entered) {
      _body_entered(other);
      // The virtual hook may itself leave the world, so this is tested again before the signal
      // goes out.
      if (world_ != world || !world_) return;
      body_entered.emit(other);
    } else {
      body_exited.emit(other);
    }
  }
}

// --- PhysicsBody2D ---

void PhysicsBody2D::add_collision_exception_with(PhysicsBody2D* other) {
  if (!other || other == this || has_collision_exception_with(other)) return;
  // The id is kept, not the pointer, so an exception can outlast the other body. Only this body's
  // list is changed.
  exceptions_.push_back(other->get_instance_id());
  refilter();
}

void PhysicsBody2D::remove_collision_exception_with(PhysicsBody2D* other) {
  if (!other) return;
  auto it = std::find(exceptions_.begin(), exceptions_.end(), other->get_instance_id());
  if (it == exceptions_.end()) return;
  exceptions_.erase(it);
  refilter();
}

bool PhysicsBody2D::has_collision_exception_with(const Node* other) const {
  if (!other) return false;
  return std::find(exceptions_.begin(), exceptions_.end(), other->get_instance_id()) != exceptions_.end();
}

// Fixtures built later read bounce_. Box2D fixes the mixed value when a contact is made, so
// contacts that already exist keep theirs.
void PhysicsBody2D::set_bounce(float bounce) {
  bounce_ = bounce;
  if (b2body_)
    for (b2Fixture* f = b2body_->GetFixtureList(); f; f = f->GetNext()) f->SetRestitution(bounce);
}

void PhysicsBody2D::set_friction(float friction) {
  friction_ = friction;
  if (b2body_)
    for (b2Fixture* f = b2body_->GetFixtureList(); f; f = f->GetNext()) f->SetFriction(friction);
}

// The answer comes from the callback's state if one is active, then from the body, and from the
// stored member only when there is no body.
Vec2 PhysicsBody2D::get_linear_velocity() const {
  if (get_kind() == Kind::Rigid)
    if (auto* st = static_cast<const RigidBody2D*>(this)->active_state_) return st->linear_velocity;
  return b2body_ ? from_b2(b2body_->GetLinearVelocity()) : linear_velocity_;
}

// Writes to the same place get_linear_velocity reads from, so a value set inside the callback is
// seen at once. Static bodies ignore it.
void PhysicsBody2D::set_linear_velocity(Vec2 velocity) {
  if (get_kind() == Kind::Static) return;
  if (get_kind() == Kind::Rigid) {
    if (auto* st = static_cast<RigidBody2D*>(this)->active_state_) {
      st->linear_velocity = velocity;
      return;
    }
  }
  if (b2body_)
    b2body_->SetLinearVelocity(to_b2(velocity));
  else
    linear_velocity_ = velocity;
}

void PhysicsBody2D::set_angular_velocity(double radians_per_second) {
  if (get_kind() == Kind::Static) return;
  if (get_kind() == Kind::Rigid) {
    if (auto* st = static_cast<RigidBody2D*>(this)->active_state_) {
      st->angular_velocity = radians_per_second;
      return;
    }
  }
  if (b2body_)
    b2body_->SetAngularVelocity(static_cast<float>(radians_per_second));
  else
    angular_velocity_ = radians_per_second;
}

StaticBody2D::StaticBody2D(StringName name) : PhysicsBody2D(Kind::Static, name) {}
KinematicBody2D::KinematicBody2D(StringName name) : PhysicsBody2D(Kind::Kinematic, name) {}

// --- RigidBody2D ---

RigidBody2D::RigidBody2D(StringName name) : PhysicsBody2D(Kind::Rigid, name) {
  // Box2D's default mixing takes the larger bounce and the root of the product of the frictions,
  // so zero friction here makes a contact frictionless whatever it touches.
  bounce_ = 1.0f;
  friction_ = 0.0f;
}

// Hands over settings made before the body existed. The freeze has to be applied here, as
// create_body made the body dynamic.
void RigidBody2D::body_created() {
  b2body_->SetFixedRotation(lock_rotation_);
  b2body_->SetGravityScale(static_cast<float>(gravity_scale_));
  b2body_->SetLinearDamping(static_cast<float>(linear_damp_));
  b2body_->SetAngularDamping(static_cast<float>(angular_damp_));
  if (frozen_) b2body_->SetType(b2_staticBody);
}

void RigidBody2D::body_destroying() {
  // The contacts hold pointers to other objects. The all-ones mark matches no real solve number,
  // so the next request gathers them afresh.
  contacts_.clear();
  contacts_solve_ = ~std::uint64_t{0};
}

// Box2D recomputes mass from density when fixtures come or go, which would lose the mass that was
// set.
void RigidBody2D::fixtures_changed() { apply_mass(); }

void RigidBody2D::apply_mass() {
  if (!b2body_ || b2body_->GetType() != b2_dynamicBody) return;
  // Fixtures carry density 1; scale their mass and inertia to the body's mass.
  b2body_->ResetMassData();
  // The inertia is scaled like the mass: fixtures of mass 50 and inertia 200 on a body of mass 2
  // give 200 * 2 / 50 = 8. The centre of mass is kept, and without fixture mass the inertia is
  // left alone.
  b2MassData md;
  b2body_->GetMassData(&md);
  float mass = static_cast<float>(mass_);
  if (md.mass > 0.0f) md.I *= mass / md.mass;
  md.mass = mass;
  b2body_->SetMassData(&md);
}

void RigidBody2D::set_mass(double mass) {
  // Written as a negation so that NaN is caught along with zero and negative masses.
  if (!(mass > 0.0)) {
    log_warning(strfmt("Physics: mass %g of %s is not positive; using 1", mass, get_name().c_str()));
    mass = 1.0;
  }
  mass_ = mass;
  apply_mass();
}

void RigidBody2D::set_lock_rotation(bool locked) {
  lock_rotation_ = locked;
  if (!b2body_) return;
  b2body_->SetFixedRotation(locked);  // resets Box2D's mass data
  apply_mass();
}

void RigidBody2D::set_gravity_scale(double scale) {
  gravity_scale_ = scale;
  if (b2body_) b2body_->SetGravityScale(static_cast<float>(scale));
}

void RigidBody2D::set_linear_damp(double damp) {
  linear_damp_ = damp;
  if (b2body_) b2body_->SetLinearDamping(static_cast<float>(damp));
}

void RigidBody2D::set_angular_damp(double damp) {
  angular_damp_ = damp;
  if (b2body_) b2body_->SetAngularDamping(static_cast<float>(damp));
}

void RigidBody2D::set_freeze(bool frozen) {
  if (frozen == frozen_) return;
  frozen_ = frozen;
  if (!b2body_) return;
  // Box2D zeroes the velocities of a body made static, so a thawed body starts at rest. It also
  // resets the mass data, hence apply_mass below.
  b2body_->SetType(frozen ? b2_staticBody : b2_dynamicBody);
  ++world_->bodies_version_;
  apply_mass();
  contacts_solve_ = ~std::uint64_t{0};
}

void RigidBody2D::apply_central_impulse(Vec2 impulse) {
  // An impulse of (10, 0) on mass 2 adds (5, 0). Going through the accessors makes it work inside
  // the callback and before there is a body.
  set_linear_velocity(get_linear_velocity() + impulse / mass_);
}

void RigidBody2D::teleport(Vec2 global_position, bool zero_velocity) {
  // Moving the node is enough: on_transform_changed carries the place over to the body.
  set_global_position(global_position);
  if (zero_velocity) {
    set_linear_velocity({});
    set_angular_velocity(0.0);
  }
  if (b2body_) b2body_->SetAwake(true);
}

// Runs the callback on a copy of the body's motion, then writes back just what differs from the
// starting values. Needs a body.
void RigidBody2D::run_integration(double step) {
  PhysicsBodyState st;
  st.body = this;
  st.step = step;
  st.linear_velocity = from_b2(b2body_->GetLinearVelocity());
  st.angular_velocity = b2body_->GetAngularVelocity();
  st.position = from_b2(b2body_->GetPosition());
  st.rotation = b2body_->GetAngle();
  const PhysicsBodyState before = st;
  active_state_ = &st;
  _integrate_forces(st);
  // The state lives on this stack frame, so the pointer has to go before the function returns;
  // from here on the accessors use the body again.
  active_state_ = nullptr;
  if (!b2body_) return;  // left the world in its own callback
  if (st.position != before.position || st.rotation != before.rotation) {
    b2body_->SetTransform(to_b2(st.position), static_cast<float>(st.rotation));
    // Brings the node to the place the callback chose; without a shared frame it computes the
    // parent's inverse itself.
    sync_node_from_body();
  }
  if (st.linear_velocity != before.linear_velocity) b2body_->SetLinearVelocity(to_b2(st.linear_velocity));
  if (st.angular_velocity != before.angular_velocity)
    b2body_->SetAngularVelocity(static_cast<float>(st.angular_velocity));
}

const std::vector<PhysicsContact>& PhysicsBodyState::contacts() const { return body->get_contacts(); }

// Gathers at most once per solve unless the cache was reset. The reference shows new contents
// after the next gathering, so copy what must last longer.
const std::vector<PhysicsContact>& RigidBody2D::get_contacts() const {
  std::uint64_t solve = world_ ? world_->solve_count_ : 0;
  if (solve != contacts_solve_) {
    contacts_solve_ = solve;
    gather_contacts();
  }
  return contacts_;
}

void RigidBody2D::gather_contacts() const {
  contacts_.clear();
  // Contacts are reported only when a positive limit was set; a frozen body has none.
  if (max_contacts_ <= 0 || !b2body_ || frozen_) return;
  Vec2 origin = from_b2(b2body_->GetPosition());
  for (b2ContactEdge* edge = b2body_->GetContactList(); edge; edge = edge->next) {
    b2Contact* c = edge->contact;
    if (!c->IsTouching() || !c->IsEnabled() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) continue;
    auto* other = reinterpret_cast<CollisionObject2D*>(edge->other->GetUserData().pointer);
    if (!other) continue;
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    // Box2D's normal points from A to B; ours points into this body.
    b2Vec2 n = c->GetFixtureA()->GetBody() == b2body_ ? -wm.normal : wm.normal;
    // Each point of a manifold becomes its own contact, so one pair of fixtures can give two with
    // the same collider.
    for (int i = 0; i < c->GetManifold()->pointCount; ++i) {
      PhysicsContact pc;
      pc.collider_id = other->get_instance_id();
      pc.collider_ = other;
      pc.position = from_b2(wm.points[i]);
      pc.local_position = pc.position - origin;
      pc.normal = Vec2{n.x, n.y};
      pc.collider_position = from_b2(edge->other->GetPosition());
      contacts_.push_back(pc);
    }
  }
  // A body touches a few others at most: an insertion sort keeps equal ids in
  // Box2D's order, as a stable sort would, without its scratch buffer.
  for (std::size_t i = 1; i < contacts_.size(); ++i) {
    PhysicsContact c = contacts_[i];
    std::size_t j = i;
    for (; j > 0 && c.collider_id < contacts_[j - 1].collider_id; --j) contacts_[j] = contacts_[j - 1];
    contacts_[j] = c;
  }
  // Cut after sorting, so the lowest ids stay: with a limit of 2, ids 4, 9 and 12 leave 4 and 9.
  if (contacts_.size() > static_cast<size_t>(max_contacts_)) contacts_.resize(static_cast<size_t>(max_contacts_));
}

// --- Area2D ---

Area2D::Area2D(StringName name) : CollisionObject2D(Kind::Area, name) { set_monitoring_flag(true); }

void Area2D::set_monitoring(bool on) { set_monitoring_flag(on); }

void Area2D::add_fixed_shape(Shape2D shape) {
  // Having no node, this slot is not found by shape_changed or shape_removed and stays for the
  // area's life. Outside a world it is only stored, and create_body builds it later.
  shapes_.push_back(ShapeSlot{nullptr, {}, {}, std::move(shape)});
  build_fixtures(shapes_.back());
}

}  // namespace engine
