/*
 * Builds short-lived effects as small trees of shapes with randomized sizes, angles and timings,
 * then leaves them to play out on tweens. The shotgun blast and the rocket explosion each open a
 * BuildingEffect on a new container. While it lives, add_line and add_polygon draw their names
 * from per-thread pools, and the tween helpers record their targets in one shared PartCourses.
 * Those helpers reach it through a thread-local pointer, so they may be called only within that
 * span. The beam and the blood burst are single nodes and do without it.
 */
#include "game/kits/gorvak/gorvak_effects.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/platform.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/line2d.hpp"
#include "engine/render/particle_burst2d.hpp"

namespace game::gorvak_fx {

using engine::Color;

namespace {

float uniform(double a, double b) { return static_cast<float>(engine::rng().randf_range(a, b)); }

// Every animated value of one effect, moved in one pass by a single tween bound to the effect: a blast has a
// few hundred, and a tween of their own would cost each an object, two closures and a walk of its own every
// frame. Each value runs as its own tween would (its start read at the first step, the same course, never
// written again once at its end); no two of them touch the same property, so their order does not matter.
class PartCourses : public engine::Tweener {
 public:
  // Opacity and Width run as numbers, Scale and Position as vectors. The code tests for the first
  // of each pair and takes anything else as the second, so a new property needs its own branch in
  // both start and step.
  enum class Property : unsigned char { Opacity, Width, Scale, Position };

  void add(engine::Node2D* node, Property property, double to, double duration) {
    numbers_.push_back({node, property, {}});
    numbers_.back().track.to = to;
    numbers_.back().track.duration = duration;
  }
  void add(engine::Node2D* node, Property property, Vec2 to, double duration) {
    points_.push_back({node, property, {}});
    points_.back().track.to = to;
    points_.back().track.duration = duration;
  }

  // The start values are read here and not in add, so whatever a node is set to after its tween
  // helper was called still counts as the start.
  void start() override {
    for (Course<double>& c : numbers_) {
      c.track.restart();
      c.track.from = c.property == Property::Opacity ? c.node->get_opacity()
                                                     : static_cast<engine::Line2D*>(c.node)->get_width();
    }
    for (Course<Vec2>& c : points_) {
      c.track.restart();
      c.track.from = c.property == Property::Scale ? c.node->get_scale() : c.node->get_position();
    }
  }

  // Returns -1 while at least one course is running and 0 once all are finished, or at once if
  // there are none. The tween thus lasts as long as its longest course.
  double step(double dt) override {
    bool running = false;
    for (Course<double>& c : numbers_) {
      if (c.done) continue;
      // rest goes in as -1, and a value of zero or more afterwards marks the course as finished.
      // The value is written before that test, so the final step still reaches the node.
      double value = 0.0, rest = -1.0;
      c.track.step(dt, engine::Ease::Linear, 0.0, value, rest);
      if (c.property == Property::Opacity) c.node->set_opacity(value);
      else static_cast<engine::Line2D*>(c.node)->set_width(value);
      c.done = rest >= 0.0;
      running = running || !c.done;
    }
    for (Course<Vec2>& c : points_) {
      if (c.done) continue;
      Vec2 value;
      double rest = -1.0;
      c.track.step(dt, engine::Ease::Linear, 0.0, value, rest);
      if (c.property == Property::Scale) c.node->set_scale(value);
      else c.node->set_position(value);
      c.done = rest >= 0.0;
      running = running || !c.done;
    }
    return running ? -1.0 : 0.0;
  }

 private:
  template <typename T>
  struct Course {
    engine::Node2D* node;  // a part of the effect: freed with it, and with it the tween
    Property property;
    engine::TweenTrack<T> track;
    bool done = false;
  };
  std::vector<Course<double>> numbers_;
  std::vector<Course<Vec2>> points_;
};

// The names the tree gives parts of one kind in the order they join a fresh effect: the first its plain name,
// the next ones numbered from 2. Handed out ready, each is free at once; left to the tree, every part after the
// first would cost a search of its siblings and a new string.
class PartNames {
 public:
  explicit PartNames(const char* base) : base_(base) {}
  // For the base "Line", k = 0 gives "Line", k = 1 gives "Line2" and k = 2 gives "Line3". Names
  // once made are kept, so later effects on the same thread reuse them.
  engine::StringName nth(std::size_t k) {  // k: how many of the kind joined before
    while (made_.size() <= k)
      made_.emplace_back(made_.empty() ? base_ : base_ + std::to_string(made_.size() + 1));
    return made_[k];
  }

 private:
  std::string base_;
  std::vector<engine::StringName> made_;
};
// Sharing the names between effects works because they need to differ only among siblings, and
// each effect counts from zero. Being thread-local, the lists need no lock.
thread_local PartNames line_names("Line");
thread_local PartNames polygon_names("Polygon");

// The effect being built: it is made whole in one call (battles may run side by side).
struct Building {
  // Not owned: the effect's tween holds the object, and this pointer serves only while the effect
  // is being built.
  PartCourses* courses = nullptr;
  std::size_t lines = 0;
  std::size_t polygons = 0;
};
thread_local Building* building = nullptr;

// While alive, the parts made go under `effect` with their names ready, their animations to one tween of it.
class BuildingEffect {
 public:
  // The raw pointer is taken before ownership moves to the tween and stays valid because moving a
  // unique_ptr does not move its object. The previous state is saved, so one build may be nested
  // in another.
  explicit BuildingEffect(engine::Node2D* effect) {
    auto courses = std::make_unique<PartCourses>();
    state_.courses = courses.get();
    previous_ = std::exchange(building, &state_);
    effect->create_tween()->tween_custom(std::move(courses));
  }
  ~BuildingEffect() { building = previous_; }
  // The thread-local pointer refers to this object's own state_, so a copy would restore or expose
  // the wrong state.
  BuildingEffect(const BuildingEffect&) = delete;
  BuildingEffect& operator=(const BuildingEffect&) = delete;

 private:
  Building state_;
  Building* previous_;
};

void tween_opacity(engine::Node2D* n, double to, double duration) {
  building->courses->add(n, PartCourses::Property::Opacity, to, duration);
}
void tween_width(engine::Line2D* n, double to, double duration) {
  building->courses->add(n, PartCourses::Property::Width, to, duration);
}
void tween_scale(engine::Node2D* n, Vec2 to, double duration) {
  building->courses->add(n, PartCourses::Property::Scale, to, duration);
}
// The target is a position in the parent's space, so for parts of a blast it turns with the shot.
void tween_move(engine::Node2D* n, Vec2 to, double duration) {
  building->courses->add(n, PartCourses::Property::Position, to, duration);
}
// The timer is a tween of the node itself, separate from the shared courses, so it also works for
// nodes made without a BuildingEffect.
void free_after(engine::Node* n, double seconds) {
  engine::Tween* t = n->create_tween();
  t->tween_interval(seconds);
  t->tween_callback([n] { n->queue_free(); });
}

engine::Polygon2D* add_polygon(engine::Node* parent, std::vector<Vec2> points, Color color, int z) {
  // The counter is read before it is raised, so it passes the number of polygons already made for
  // this effect.
  auto* p = parent->make_child<engine::Polygon2D>(polygon_names.nth(building->polygons++));
  p->set_polygon(std::move(points));
  p->set_color(color);
  p->set_z_index(z);
  return p;
}

engine::Line2D* add_line(engine::Node* parent, Vec2 from, Vec2 to, float width, Color color, int z) {
  auto* l = parent->make_child<engine::Line2D>(line_names.nth(building->lines++));
  l->set_points({from, to});
  l->set_width(width);
  l->set_default_color(color);
  l->set_z_index(z);
  return l;
}

// A container placed at a world position under `root`, whatever the root's transform.
engine::Node2D* add_world_container(engine::Node* root, const char* name, Vec2 position, int z) {
  auto* c = root->make_child<engine::Node2D>(engine::StringName(name));
  c->set_global_position(position);
  c->set_z_index(z);
  return c;
}

}  // namespace

// The first point is not repeated at the end: n = 4 and radius 10 give (10, 0), (0, 10), (-10, 0)
// and (0, -10), up to rounding. The clamp stops a negative n from turning into a huge reserve, and
// such an n returns an empty list.
std::vector<Vec2> circle_points(int n, float radius) {
  std::vector<Vec2> out;
  out.reserve(static_cast<size_t>(std::max(n, 0)));
  for (int k = 0; k < n; ++k) out.push_back(Vec2::from_angle(static_cast<float>(2.0 * M_PI * k / n)) * radius);
  return out;
}

// Solves t*t + b*t + q = 0, which has no factor on t*t only because u has length 1. From (0, 0)
// along (1, 0) towards a circle at (100, 0) with radius 20, b = -200, q = 9600 and the root is 40,
// giving hits at 80 and 120, so 80 is returned.
float ray_circle_hit(Vec2 origin, Vec2 u, Vec2 center, float radius) {
  Vec2 o = origin - center;
  float b = 2.0f * o.dot(u);
  float q = o.length_squared() - radius * radius;
  float disc = b * b - 4.0f * q;
  if (disc < 0.0f) return -1.0f;
  float root = std::sqrt(disc);
  float near_hit = (-b - root) * 0.5f;
  float far_hit = (-b + root) * 0.5f;
  // From inside the circle the near hit is negative and the exit distance is returned. For a
  // circle behind the origin both are negative, which callers read as a miss.
  return near_hit >= 0.0f ? near_hit : far_hit;
}

engine::Node2D* spawn_shotgun_blast(engine::Node* root, const BlastParams& p, const std::vector<StreakObstacle>& obstacles) {
  if (!root) return nullptr;
  auto* blast = add_world_container(root, "GorvakShotgunBlast", p.muzzle, 130);
  blast->set_rotation(p.direction.angle());
  // Outlasts the fixed fades below, the longest of which is 0.38 seconds. A blast_duration above
  // 0.42 would be cut short.
  free_after(blast, 0.42);
  // Needs a name: an unnamed temporary would be destroyed at the end of this statement, before any
  // part is made.
  const BuildingEffect parts(blast);

  auto* flash = add_polygon(blast, {{-10, -20}, {30, -13}, {82, 0}, {30, 13}, {-10, 20}, {8, 0}},
                            Color(1.0f, 0.88f, 0.22f, 0.95f), 5);
  tween_opacity(flash, 0.0, 0.12);
  tween_scale(flash, Vec2(1.25f, 1.35f), 0.12);
  auto* core = add_polygon(blast, {{0, -9}, {55, 0}, {0, 9}, {12, 0}}, Color(1.0f, 0.98f, 0.72f, 0.95f), 6);
  tween_opacity(core, 0.0, 0.08);
  tween_scale(core, Vec2(1.35f, 1.2f), 0.08);

  const double half = p.half_cone;
  for (int i = 0; i < p.pellet_count; ++i) {
    float alpha = uniform(-0.92 * half, 0.92 * half);
    float s = uniform(14.0, 34.0);
    float e = uniform(0.38, 1.02) * static_cast<float>(p.range);
    Vec2 u = p.direction.rotated(alpha);
    bool cut = false;
    for (const StreakObstacle& ob : obstacles) {
      float hit = ray_circle_hit(p.muzzle, u, ob.center, ob.radius);
      // e shrinks with each hit, so the nearest obstacle decides whatever the order of the list.
      // The floor of 6 keeps a short streak visible at point-blank range.
      if (hit >= 0.0f && hit < e) {
        e = std::max(hit, 6.0f);
        cut = true;
      }
    }
    // Moves the start of a stopped streak back so that it cannot lie beyond the end. With a hit at
    // 30, a start of 34 and a draw of 20, it becomes min(34, 10) = 10. At the shortest end of 6
    // the start is 3.
    if (cut) s = std::min(s, std::max(e - uniform(12.0, 24.0), 3.0f));
    Vec2 local_dir = Vec2::from_angle(alpha);
    auto* streak = add_line(blast, local_dir * s, local_dir * e, uniform(2.0, 5.5),
                            Color(1.0f, uniform(0.68, 0.9), 0.16f, uniform(0.62, 0.95)), 3);
    // The upper bound is raised to at least 0.14 so that the random range stays in order for very
    // short blasts.
    tween_opacity(streak, 0.0, uniform(0.14, std::max(p.blast_duration, 0.14)));
    tween_width(streak, 0.35, p.blast_duration);
    if (!cut) continue;
    Vec2 end = local_dir * e;
    auto* burst = add_polygon(blast, circle_points(8, uniform(5.0, 9.0)), Color(1.0f, 0.95f, 0.42f, 0.9f), 7);
    burst->set_position(end);
    float grow = uniform(1.6, 2.3);
    tween_scale(burst, Vec2(grow, grow), 0.12);
    tween_opacity(burst, 0.0, 0.12);
    for (int k = 0; k < p.impact_sparks_per_hit; ++k) {
      // Impact sparks fly back towards the muzzle, up to 0.95 radians (about 54 degrees) to either
      // side.
      Vec2 dir = (-local_dir).rotated(uniform(-0.95, 0.95));
      auto* spark = add_line(blast, Vec2(), dir * uniform(10.0, 24.0), uniform(1.0, 2.0),
                             Color(1.0f, 0.78f, 0.18f, 0.85f), 8);
      spark->set_position(end);
      tween_opacity(spark, 0.0, uniform(0.08, 0.16));
      tween_move(spark, end + dir * uniform(5.0, 14.0), 0.16);
    }
  }

  for (int i = 0; i < p.spark_count; ++i) {
    Vec2 dir = Vec2::from_angle(uniform(-half, half));
    Vec2 from = dir * uniform(40.0, 95.0);
    Vec2 to = from + dir.orthogonal() * uniform(-18.0, 18.0) + dir * uniform(10.0, 30.0);
    auto* spark = add_line(blast, from, to, uniform(1.2, 2.8), Color(1.0f, 0.92f, 0.38f, 0.9f), 4);
    tween_opacity(spark, 0.0, uniform(0.1, 0.2));
    // These sparks are drawn with their points already in place and their node at zero, so the
    // target is an offset from where they appear. The impact sparks above have their node at the
    // hit point and so add end to it.
    tween_move(spark, dir * uniform(18.0, 40.0), 0.2);
  }

  for (int i = 0; i < p.smoke_count; ++i) {
    auto* puff = add_polygon(blast, circle_points(10, uniform(8.0, 17.0)),
                             Color(0.48f, 0.43f, 0.34f, uniform(0.18, 0.32)), 2);
    Vec2 at(uniform(18.0, 70.0), uniform(-20.0, 20.0));
    puff->set_position(at);
    tween_move(puff, at + Vec2(uniform(16.0, 44.0), uniform(-18.0, 18.0)), uniform(0.26, 0.38));
    float grow = uniform(1.8, 2.7);
    tween_scale(puff, Vec2(grow, grow), 0.36);
    tween_opacity(puff, 0.0, 0.36);
  }
  return blast;
}

engine::Node2D* spawn_rocket_explosion(engine::Node* root, Vec2 position, double radius) {
  if (!root) return nullptr;
  auto* boom = add_world_container(root, "GorvakRocketExplosion", position, 140);
  // Held in an optional so that the build can be closed before the function ends.
  std::optional<BuildingEffect> parts(std::in_place, boom);
  // The floor of 1 keeps the circle and the ring from collapsing or turning inside out for a zero
  // or negative radius.
  const float r = static_cast<float>(std::max(radius, 1.0));
  auto* core = add_polygon(boom, circle_points(16, 28.0f), Color(1.0f, 0.55f, 0.08f, 0.82f), 0);
  tween_scale(core, Vec2(2.4f, 2.4f), 0.18);
  tween_opacity(core, 0.0, 0.18);
  auto* blast = add_polygon(boom, circle_points(32, r), Color(1.0f, 0.18f, 0.03f, 0.32f), 0);
  // The shape is built at full size and shown small, so a radius of 120 grows from 24 to exactly
  // 120. The ring works the same way, starting at 30.
  blast->set_scale(Vec2(0.2f, 0.2f));
  tween_scale(blast, Vec2(1.0f, 1.0f), 0.22);
  tween_opacity(blast, 0.0, 0.28);
  std::vector<Vec2> ring_points = circle_points(48, r);
  // A line does not close itself, so the first point is added again, making 49 points for 48
  // sides.
  ring_points.push_back(ring_points.front());
  auto* ring = boom->make_child<engine::Line2D>(engine::StringName("Ring"));
  ring->set_points(std::move(ring_points));
  ring->set_width(5.0);
  ring->set_default_color(Color(1.0f, 0.78f, 0.24f, 0.9f));
  ring->set_scale(Vec2(0.25f, 0.25f));
  tween_scale(ring, Vec2(1.0f, 1.0f), 0.2);
  tween_opacity(ring, 0.0, 0.28);
  // The number and reach of the sparks are fixed and do not follow the radius.
  for (int i = 0; i < 18; ++i) {
    Vec2 dir = Vec2::from_angle(uniform(0.0, 2.0 * M_PI));
    auto* spark = add_line(boom, Vec2(), dir * uniform(22.0, 70.0), uniform(1.5, 4.0),
                           Color(1.0f, uniform(0.45, 0.9), 0.08f, 0.88f), 0);
    tween_move(spark, dir * uniform(38.0, 95.0), 0.22);
    tween_opacity(spark, 0.0, 0.22);
  }
  // Only ends the registration of parts. The recorded courses belong to the tween and go on
  // playing.
  parts.reset();
  // Equal to the longest course above, the fades of the blast and the ring, so a longer one would
  // need a longer delay here.
  free_after(boom, 0.28);  // after the parts' tween, as it was made before
  return boom;
}

engine::Node2D* spawn_hand_cannon_beam(engine::Node* root, Vec2 from, Vec2 to) {
  if (!root) return nullptr;
  auto* beam = root->make_child<engine::Line2D>(engine::StringName("GorvakExecutionBeam"));
  beam->set_global_position(Vec2());
  Vec2 origin = beam->get_global_position();
  // Line points are relative to their node, so its world origin is subtracted from both ends.
  beam->set_points({from - origin, to - origin});
  beam->set_width(10.0);
  beam->set_default_color(Color(1.0f, 0.05f, 0.02f, 0.95f));
  beam->set_z_index(145);
  engine::Tween* t = beam->create_tween();
  t->set_parallel(true);
  t->tween_float([beam](double w) { beam->set_width(w); }, 10.0, 1.0, 0.12);
  t->tween_float([beam](double a) { beam->set_opacity(a); }, 1.0, 0.0, 0.12);
  // Width and opacity run side by side, and this makes the release wait for both.
  t->chain();
  t->tween_callback([beam] { beam->queue_free(); });
  return beam;
}

engine::Node2D* spawn_blood_burst(engine::Node* root, Vec2 position) {
  if (!root) return nullptr;
  engine::ParticleBurstParams params;
  params.amount = 110;
  params.lifetime = 0.72;
  params.explosiveness = 0.96;
  params.direction = Vec2(0.0f, -1.0f);
  params.spread_degrees = 180.0f;
  params.gravity = Vec2(0.0f, 760.0f);
  params.speed_min = 220.0f;
  params.speed_max = 620.0f;
  // Scale 3 to 9 reads as the particle's diameter in pixels.
  params.size = 0.5f;
  params.scale_min = 3.0f;
  params.scale_max = 9.0f;
  params.color = Color(0.92f, 0.0f, 0.0f, 1.0f);
  // The burst gets its own seed from the engine's generator, so two bursts do not share a pattern
  // by default.
  auto* burst = root->add(std::make_unique<engine::ParticleBurst2D>(params, engine::rng().randi()));
  burst->set_name(engine::StringName("GorvakBloodBurst"));
  burst->set_global_position(position);
  burst->set_z_index(220);
  burst->set_z_as_relative(false);
  // Leaves 0.38 seconds beyond the particle lifetime of 0.72, so the node does not go while drops
  // are still in flight.
  free_after(burst, 1.1);
  return burst;
}

}  // namespace game::gorvak_fx
