#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <box2d/box2d.h>

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"

namespace engine {

namespace {

CollisionObject2D* object_of(const b2Fixture* f) {
  return reinterpret_cast<CollisionObject2D*>(const_cast<b2Fixture*>(f)->GetBody()->GetUserData().pointer);
}

// The world's lists of objects are kept in creation order (instance id).
void insert_by_creation(std::vector<CollisionObject2D*>& list, CollisionObject2D* obj) {
  auto at = std::upper_bound(list.begin(), list.end(), obj, [](const CollisionObject2D* a, const CollisionObject2D* b) {
    return a->get_instance_id() < b->get_instance_id();
  });
  list.insert(at, obj);
}

// Where `obj` lies in a list kept by creation; `nullptr` holes (objects gone
// during a walk) keep the order of the rest but cannot be compared, so a list
// with holes is searched from end to end.
std::vector<CollisionObject2D*>::iterator find_by_creation(std::vector<CollisionObject2D*>& list,
                                                          CollisionObject2D* obj, bool may_have_holes) {
  if (may_have_holes) return std::find(list.begin(), list.end(), obj);
  auto at = std::lower_bound(list.begin(), list.end(), obj, [](const CollisionObject2D* a, const CollisionObject2D* b) {
    return a->get_instance_id() < b->get_instance_id();
  });
  return at != list.end() && *at == obj ? at : list.end();
}

bool excluded(const CollisionObject2D* obj, const std::vector<const Node*>& exclude) {
  return std::find(exclude.begin(), exclude.end(), static_cast<const Node*>(obj)) != exclude.end();
}

std::unordered_map<const SceneTree*, std::unique_ptr<PhysicsWorld>>& worlds() {
  static std::unordered_map<const SceneTree*, std::unique_ptr<PhysicsWorld>> map;
  return map;
}

}  // namespace

// Decides which fixture pairs make contacts: layers, masks, exceptions.
class PhysicsWorld::Filter : public b2ContactFilter {
 public:
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    CollisionObject2D* a = object_of(fa);
    CollisionObject2D* b = object_of(fb);
    if (!a || !b) return false;
    if ((a->layer_ & b->mask_) == 0 && (b->layer_ & a->mask_) == 0) return false;
    auto* pa = static_cast<PhysicsBody2D*>(a);
    auto* pb = static_cast<PhysicsBody2D*>(b);
    return !pa->has_collision_exception_with(pb) && !pb->has_collision_exception_with(pa);
  }
};

// Only counts touches; events are delivered later, outside Box2D.
class PhysicsWorld::Listener : public b2ContactListener {
 public:
  void BeginContact(b2Contact* c) override { count(c, 1); }
  void EndContact(b2Contact* c) override { count(c, -1); }

 private:
  static void count(b2Contact* c, int delta) {
    CollisionObject2D* a = object_of(c->GetFixtureA());
    CollisionObject2D* b = object_of(c->GetFixtureB());
    if (!a || !b) return;
    a->record_touch(b->get_instance_id(), delta);
    b->record_touch(a->get_instance_id(), delta);
  }
};

// The rigid bodies areas' parts overlap, as Box2D would have found them with
// the areas as sensors: a contact only with a dynamic body, an area's mask
// against the body's layer, the exact shapes at their transforms. Hundreds of
// areas look among a few dozen rigid bodies each step, so the bodies' own
// boxes are gathered once a sub-step and sorted by their left edge: an area
// looks only at the few whose box can meet its own (Box2D's tree, with its
// enlarged boxes, offered many more).
class PhysicsWorld::AreaQuery {
 public:
  std::vector<std::pair<ObjectId, std::uint64_t>> seen;  // (body, rank) by id; reused: no allocation once grown

  // `version` moves whenever a body, a fixture or a body's type changes; while
  // it stands, the same entries only need new boxes, and bodies move little
  // in a step, so the last order needs only a few swaps.
  void gather(b2World& world, std::uint64_t version) {
    if (version == version_ && !bodies_.empty()) {
      widest_ = 0.0f;
      for (Entry& e : bodies_) {
        e.fixture->GetShape()->ComputeAABB(&e.box, e.fixture->GetBody()->GetTransform(), 0);
        widen(e.box);
      }
      // Stable: equal edges keep their order (which no answer depends on).
      for (std::size_t i = 1; i < bodies_.size(); ++i) {
        if (!(bodies_[i].box.lowerBound.x < bodies_[i - 1].box.lowerBound.x)) continue;
        const Entry e = bodies_[i];
        std::size_t j = i;
        for (; j > 0 && e.box.lowerBound.x < bodies_[j - 1].box.lowerBound.x; --j) bodies_[j] = bodies_[j - 1];
        bodies_[j] = e;
      }
      return;
    }
    version_ = version;
    bodies_.clear();
    widest_ = 0.0f;
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext()) {
      if (body->GetType() != b2_dynamicBody) continue;
      const auto* obj = reinterpret_cast<const CollisionObject2D*>(body->GetUserData().pointer);
      if (!obj) continue;
      for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        if (f->IsSensor()) continue;
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, body->GetTransform(), 0);
        widen(box);
        bodies_.push_back(Entry{box, f, obj});
      }
    }
    std::sort(bodies_.begin(), bodies_.end(),
              [](const Entry& a, const Entry& b) { return a.box.lowerBound.x < b.box.lowerBound.x; });
  }

  void run(CollisionObject2D& area) {
    seen.clear();
    if (bodies_.empty() || !area.area_has_parts_) return;
    const b2Transform& xf = area.area_transform();
    const b2AABB& box = area.area_box();
    // Entries before `end` start left of the area's right edge; none starts
    // further left than the widest box before the area's left edge and still meets it.
    auto end = std::upper_bound(bodies_.begin(), bodies_.end(), box.upperBound.x,
                                [](float x, const Entry& e) { return x < e.box.lowerBound.x; });
    const float reach = box.lowerBound.x - widest_;
    for (auto it = end; it != bodies_.begin();) {
      --it;
      if (it->box.lowerBound.x < reach) break;
      if (!b2TestOverlap(it->box, box) || (area.mask_ & it->obj->layer_) == 0) continue;
      const ObjectId id = it->obj->get_instance_id();
      if (std::find_if(seen.begin(), seen.end(), [id](const auto& s) { return s.first == id; }) != seen.end()) continue;
      if (touches_body(area, xf, *it->fixture)) seen.emplace_back(id, touch_rank(area.physics_serial_, it->obj->physics_serial_));
    }
    std::sort(seen.begin(), seen.end());
  }

 private:
  static constexpr float MARGIN = 1e-3f;  // metres
  struct Entry {
    b2AABB box;
    b2Fixture* fixture;
    const CollisionObject2D* obj;
  };

  // Where a body's events come among others' on one area: a fixed mix of both
  // objects' physics serials (their order of joining the world). Not of their
  // ids: those count every object made, so a change that makes one tween
  // fewer anywhere would change which of two bodies a pickup serves first.
  static std::uint64_t touch_rank(std::uint64_t area, std::uint64_t body) {
    std::uint64_t x = (area << 32) ^ body;
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
  }

  static bool touches_body(const CollisionObject2D& area, const b2Transform& xf, b2Fixture& f) {
    const b2Shape* other = f.GetShape();
    if (area.area_lone_circle_ && other->GetType() == b2Shape::e_circle) {
      const int clear = circles_clearly(area.area_circle_, xf, static_cast<const b2CircleShape&>(*other),
                                        f.GetBody()->GetTransform());
      if (clear != 0) return clear > 0;
    }
    return touches(area, xf, f);
  }

  static bool touches(const CollisionObject2D& area, const b2Transform& xf, b2Fixture& f) {
    const b2Shape* other = f.GetShape();
    const b2Transform& other_xf = f.GetBody()->GetTransform();
    for (const CollisionObject2D::ShapeSlot& slot : area.shapes_)
      for (const ShapePart& part : slot.parts) {
        if (part.is_circle && other->GetType() == b2Shape::e_circle) {
          const int clear = circles_clearly(part.circle, xf, static_cast<const b2CircleShape&>(*other), other_xf);
          if (clear > 0) return true;
          if (clear < 0) continue;
        }
        if (b2TestOverlap(&part.shape(), 0, other, 0, xf, other_xf)) return true;
      }
    return false;
  }

  // Two circles far from grazing: 1 when they clearly overlap, -1 when they are
  // clearly apart, 0 near the edge, where Box2D's own test must decide. The
  // band is far wider than the rounding of either computation, so the answer
  // is always Box2D's.
  static int circles_clearly(const b2CircleShape& a, const b2Transform& xa, const b2CircleShape& b,
                             const b2Transform& xb) {
    constexpr float BAND = 1e-3f;  // metres
    const b2Vec2 d = b2Mul(xb, b.m_p) - b2Mul(xa, a.m_p);
    const float dist2 = b2Dot(d, d);
    const float reach = a.m_radius + b.m_radius;
    if (dist2 > (reach + BAND) * (reach + BAND)) return -1;
    if (reach > BAND && dist2 < (reach - BAND) * (reach - BAND)) return 1;
    return 0;
  }

  // Box2D counts shapes nearer than a hair as touching: a box a little
  // larger never drops such a pair.
  void widen(b2AABB& box) {
    box.lowerBound -= b2Vec2(MARGIN, MARGIN);
    box.upperBound += b2Vec2(MARGIN, MARGIN);
    widest_ = std::max(widest_, box.upperBound.x - box.lowerBound.x);
  }

  std::vector<Entry> bodies_;  // reused, as `seen`
  float widest_ = 0.0f;
  std::uint64_t version_ = ~std::uint64_t{0};  // the bodies' version `bodies_` was gathered at
};

PhysicsWorld::PhysicsWorld(SceneTree& tree)
    : tree_(tree),
      world_(std::make_unique<b2World>(b2Vec2(0.0f, 0.0f))),
      listener_(std::make_unique<Listener>()),
      filter_(std::make_unique<Filter>()),
      area_query_(std::make_unique<AreaQuery>()) {
  world_->SetAllowSleeping(false);
  world_->SetContactListener(listener_.get());
  world_->SetContactFilter(filter_.get());
  tree.physics_integrate_hook = [this](double step) { integrate(step); };
  tree.physics_solve_hook = [this](double step) { solve(step); };
}

PhysicsWorld::~PhysicsWorld() {
  tree_.physics_integrate_hook = nullptr;
  tree_.physics_solve_hook = nullptr;
  for (CollisionObject2D* obj : objects_) {
    if (!obj) continue;
    obj->destroy_body();
    obj->world_ = nullptr;
  }
}

PhysicsWorld& physics_world(SceneTree& tree) {
  auto& map = worlds();
  auto it = map.find(&tree);
  if (it != map.end()) return *it->second;
  auto world = std::make_unique<PhysicsWorld>(tree);
  PhysicsWorld& ref = *world;
  map.emplace(&tree, std::move(world));
  // The root leaves last when the tree is torn down, after every body left.
  const SceneTree* key = &tree;
  tree.root()->tree_exiting.connect([key] { worlds().erase(key); });
  return ref;
}

PhysicsWorld* find_physics_world(const SceneTree& tree) {
  auto it = worlds().find(&tree);
  return it == worlds().end() ? nullptr : it->second.get();
}

bool PhysicsWorld::is_solving() const { return world_->IsLocked(); }

int PhysicsWorld::body_count() const { return world_->GetBodyCount(); }

void PhysicsWorld::attach(CollisionObject2D* obj) {
  if (obj->world_ == this) return;
  if (world_->IsLocked()) {
    // No user code runs inside Box2D's step; reaching this is a bug in this layer.
    log_error(strfmt("Physics: %s entered the tree while the world was stepping", obj->get_name().c_str()));
    return;
  }
  obj->world_ = this;
  if (obj->physics_serial_ == 0) obj->physics_serial_ = ++physics_serials_;
  obj->create_body();
  if (obj->is_area()) {
    insert_by_creation(areas_, obj);
  }
  if (walking_) {
    added_during_walk_.push_back(obj);
    return;
  }
  insert_by_creation(objects_, obj);
}

void PhysicsWorld::detach(CollisionObject2D* obj) {
  if (obj->world_ != this) return;
  if (world_->IsLocked() && obj->b2body_) {
    log_error(strfmt("Physics: %s left the tree while the world was stepping", obj->get_name().c_str()));
    obj->b2body_->GetUserData().pointer = 0;  // Box2D frees it with the world
    ++bodies_version_;
    obj->b2body_ = nullptr;
  } else {
    obj->destroy_body();
  }
  obj->world_ = nullptr;
  obj->touches_.clear();
  obj->touches_dirty_ = false;
  // Hundreds of notes and coins leave every second: their lists are searched by halves.
  if (obj->is_area()) {
    auto at = find_by_creation(areas_, obj, false);
    if (at != areas_.end()) areas_.erase(at);
  }
  auto it = find_by_creation(objects_, obj, walking_);
  if (it != objects_.end()) {
    if (walking_)
      *it = nullptr;
    else
      objects_.erase(it);
  }
  added_during_walk_.erase(std::remove(added_during_walk_.begin(), added_during_walk_.end(), obj),
                           added_during_walk_.end());
}

void PhysicsWorld::finish_walk() {
  walking_ = false;
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
  auto added = std::move(added_during_walk_);
  added_during_walk_.clear();
  for (CollisionObject2D* obj : added) {
    insert_by_creation(objects_, obj);
  }
}

void PhysicsWorld::integrate(double step) {
  walking_ = true;
  for (size_t i = 0; i < objects_.size(); ++i) {
    // Bodies lie all over the heap: the next one is asked for while this one runs.
    if (i + 1 < objects_.size()) __builtin_prefetch(objects_[i + 1]);
    CollisionObject2D* obj = objects_[i];
    if (!obj) continue;
    if (obj->kind_ == CollisionObject2D::Kind::Rigid) {
      auto* rb = static_cast<RigidBody2D*>(obj);
      if (!rb->frozen_) rb->run_integration(step);
      if (objects_[i] != obj) continue;
    }
    if (obj->touches_dirty_ && obj->touches_dirty_since_ < solve_count_) obj->deliver_touch_events();
  }
  finish_walk();
}

void PhysicsWorld::solve(double step) {
  if (!(step > 0.0)) return;
  int substeps = std::max(1, static_cast<int>(std::ceil(step / MAX_SUBSTEP_SECONDS - 1e-9)));
  float dt = static_cast<float>(step / substeps);
  for (int i = 0; i < substeps; ++i) {
    watch_areas();
    world_->Step(dt, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
  }
  ++solve_count_;
  CollisionObject2D::ParentFrame frame;
  for (size_t i = 0; i < objects_.size(); ++i) {
    // As the integration: the objects ahead, and their bodies a little later, are fetched early.
    if (i + 4 < objects_.size()) __builtin_prefetch(objects_[i + 4]);
    if (i + 2 < objects_.size()) objects_[i + 2]->prefetch_body();
    CollisionObject2D* obj = objects_[i];
    if (obj->kind_ == CollisionObject2D::Kind::Rigid) {
      auto* rb = static_cast<RigidBody2D*>(obj);
      if (!rb->frozen_) rb->sync_node_from_body(&frame);
    } else if (obj->kind_ == CollisionObject2D::Kind::Kinematic) {
      obj->sync_node_from_body(&frame);
    }
  }
}

// Where Box2D updated its sensors: after its pair search at the start of a
// step, with bodies where the last step or a teleport left them.
void PhysicsWorld::watch_areas() {
  AreaQuery& query = *area_query_;
  bool gathered = false;
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    // Hundreds of areas lie all over the heap: the one ahead is asked for while this one is looked at.
    if (i + 2 < areas_.size()) areas_[i + 2]->prefetch_area();
    CollisionObject2D* area = areas_[i];
    if (!area->monitoring_) {
      query.seen.clear();
    } else {
      if (!gathered) query.gather(*world_, bodies_version_);
      gathered = true;
      query.run(*area);
    }
    // Most notes are far from every fighter and were so before: nothing to change.
    if (!query.seen.empty() || !area->touches_.empty()) area->set_area_touches(query.seen);
  }
}

// --- queries ---

std::vector<PhysicsBody2D*> PhysicsWorld::intersect_shape(const Shape2D& shape, Vec2 position, float rotation,
                                                          const std::vector<const Node*>& exclude, std::uint32_t mask,
                                                          int max_results) const {
  std::vector<PhysicsBody2D*> found;
  std::vector<ShapePart> parts = make_shape_parts(shape);
  if (parts.empty()) return found;
  b2Transform xf(to_b2(position), b2Rot(rotation));
  b2AABB box;
  for (size_t i = 0; i < parts.size(); ++i) {
    b2AABB part_box;
    parts[i].shape().ComputeAABB(&part_box, xf, 0);
    if (i == 0)
      box = part_box;
    else
      box.Combine(part_box);
  }
  struct Collect : b2QueryCallback {
    std::vector<b2Fixture*> fixtures;
    bool ReportFixture(b2Fixture* f) override {
      fixtures.push_back(f);
      return true;
    }
  } collect;
  world_->QueryAABB(&collect, box);
  for (b2Fixture* f : collect.fixtures) {
    CollisionObject2D* obj = object_of(f);
    if (!obj || f->IsSensor() || (obj->layer_ & mask) == 0 || excluded(obj, exclude)) continue;
    auto* body = static_cast<PhysicsBody2D*>(obj);
    if (std::find(found.begin(), found.end(), body) != found.end()) continue;
    for (const ShapePart& part : parts) {
      if (b2TestOverlap(&part.shape(), 0, f->GetShape(), 0, xf, f->GetBody()->GetTransform())) {
        found.push_back(body);
        break;
      }
    }
  }
  std::sort(found.begin(), found.end(),
            [](const PhysicsBody2D* a, const PhysicsBody2D* b) { return a->get_instance_id() < b->get_instance_id(); });
  if (max_results > 0 && found.size() > static_cast<size_t>(max_results)) found.resize(static_cast<size_t>(max_results));
  return found;
}

RayHit PhysicsWorld::intersect_ray(Vec2 from, Vec2 to, const std::vector<const Node*>& exclude,
                                   std::uint32_t mask) const {
  RayHit hit;
  b2Vec2 p1 = to_b2(from), p2 = to_b2(to);
  if (!(b2DistanceSquared(p1, p2) > 0.0f)) return hit;  // Box2D cannot cast a zero-length ray
  struct Cast : b2RayCastCallback {
    b2Vec2 start;
    const std::vector<const Node*>* exclude;
    std::uint32_t mask;
    RayHit* hit;
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
      CollisionObject2D* obj = object_of(f);
      if (!obj || f->IsSensor() || (obj->layer_ & mask) == 0 || excluded(obj, *exclude)) return -1.0f;
      // Box2D skips only the part the ray starts in; a capsule or a split
      // polygon is skipped whole when the ray starts in any of its parts.
      for (b2Fixture* part = f->GetBody()->GetFixtureList(); part; part = part->GetNext())
        if (part->GetUserData().pointer == f->GetUserData().pointer && part->TestPoint(start)) return -1.0f;
      auto* body = static_cast<PhysicsBody2D*>(obj);
      // Equal fractions go to the earlier body, whatever order Box2D reports them in.
      if (!hit->body || fraction < hit->fraction ||
          (fraction == hit->fraction && body->get_instance_id() < hit->body->get_instance_id())) {
        hit->body = body;
        hit->point = from_b2(point);
        hit->normal = Vec2{normal.x, normal.y};
        hit->fraction = fraction;
      }
      return fraction;
    }
  } cast;
  cast.start = p1;
  cast.exclude = &exclude;
  cast.mask = mask;
  cast.hit = &hit;
  world_->RayCast(&cast, p1, p2);
  return hit;
}

}  // namespace engine
