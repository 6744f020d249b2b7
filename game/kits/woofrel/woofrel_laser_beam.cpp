/*
 * Simulates and draws a laser beam that follows its owner's mouth. Each physics step finds the
 * wall or enemy that stops the beam, deals damage in fixed ticks to the enemy found, and moves the
 * impact sparks. That order matters, since the damage and the sparks use the end point just worked
 * out, and drawing reads the same stored muzzle, impact and particles. Nothing is stepped until
 * setup has run. The direction comes from outside through set_beam_direction, and the beam frees
 * itself once its owner is dead or gone.
 */
#include "game/fighter/damage_gate.hpp"
#include "game/kits/woofrel/woofrel_laser_beam.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/platform.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/canvas.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/audio_controller.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/standing_places.hpp"
#include "game/kits/woofrel/woofrel_charge_orb.hpp"

namespace game {

using engine::Color;
using engine::Vec2;

namespace {

// A squared length, so directions of length 0.01 or less are ignored.
constexpr float MIN_DIRECTION_SQUARED = 0.0001f;
// The banked time is a sum of float steps; this close to a whole tick counts as one,
// so a tick interval that is a whole number of steps keeps its rhythm.
constexpr double TICK_EPSILON = 1e-9;

// The side vector: the direction turned a quarter turn.
Vec2 side_of(Vec2 d) { return Vec2(d.y, -d.x); }

// The radius is at least 1, and 32 for a fighter without a definition.
double fighter_radius(const ActorBody* actor) {
  const ActorDefinition* def = actor ? actor->definition.get() : nullptr;
  return def ? std::max(def->body_radius, 1.0) : 32.0;
}

double uniform(double a, double b) { return engine::rng().randf_range(a, b); }

// A wide outer layer of the beam: a line from the muzzle to the impact, flat at
// the impact (it must not spill past a wall) and rounded behind the muzzle, where
// the square corners of a 170 px line would stick out past the muzzle bloom. One
// convex polygon, so the translucent colour is laid down once everywhere.
void draw_outer_layer(engine::Canvas& canvas, Vec2 m, Vec2 i, Vec2 d, Color color, float width) {
  constexpr int CAP_POINTS = 12;
  const float half = width / 2.0f;
  const Vec2 s = side_of(d);
  std::vector<Vec2> points;
  // Two corners at the impact plus the 13 points that bound the 12 cap segments make 15.
  points.reserve(CAP_POINTS + 3);
  points.push_back(i + s * half);
  points.push_back(i - s * half);
  // From -s round the back of the muzzle to +s.
  const float from = (-s).angle();
  // Half a turn in 12 equal parts. For a beam pointing right it runs from 90 through 180 to 270
  // degrees, so the cap bulges away from the impact and joins the two corners in order.
  for (int k = 0; k <= CAP_POINTS; ++k) {
    float a = from + static_cast<float>(engine::PI) * k / CAP_POINTS;
    points.push_back(m + Vec2::from_angle(a) * half);
  }
  canvas.draw_colored_polygon(points, color);
}

}  // namespace

WoofrelLaserBeam::WoofrelLaserBeam(engine::StringName name) : engine::Node2D(name) {}

ActorBody* WoofrelLaserBeam::get_impact_actor() const { return impact_actor_.get(); }
ActorBody* WoofrelLaserBeam::get_owner_actor() const { return owner_actor_.get(); }

void WoofrelLaserBeam::setup(ActorBody* owner_actor, FighterRoster* registry, DamageGate* combat,
                             Vec2 p_mouth_local_offset, double p_max_range, double p_beam_width,
                             double p_damage_per_second, double p_damage_tick_interval,
                             double p_damage_ramp_per_tick) {
  owner_actor_ = owner_actor;
  registry_ = registry;
  combat_ = combat;
  mouth_local_offset = p_mouth_local_offset;
  // The floors hold whatever the caller passes: a negative damage becomes 0, and a width of 0
  // becomes 8.
  max_range = std::max(p_max_range, 32.0);
  beam_width = std::max(p_beam_width, 8.0);
  damage_per_second = std::max(p_damage_per_second, 0.0);
  // The interval must stay above zero, because the loop in tick_damage subtracts it until the
  // timer falls below it.
  damage_tick_interval = std::max(p_damage_tick_interval, 0.02);
  damage_ramp_per_tick = std::max(p_damage_ramp_per_tick, 0.0);
  // The timer starts full, so the first enemy the beam meets is hit in that same step.
  damage_timer_ = damage_tick_interval;
  // Detached from the parent's transform and placed at the origin, the node has local coordinates
  // equal to world coordinates, so _draw can use the stored positions unchanged.
  set_top_level(true);
  set_global_position(Vec2());
  set_z_index(Z_INDEX);
  // With both ends equal, _draw shows nothing until the first step finds the real end.
  muzzle_position_ = impact_position_ = woofrel_mouth_position(owner_actor, mouth_local_offset);
  set_up_ = true;
}

void WoofrelLaserBeam::set_beam_direction(Vec2 direction) {
  if (direction.length_squared() <= MIN_DIRECTION_SQUARED) return;
  // Kept at unit length: the hit search reads a dot product with it as a distance in pixels.
  direction_ = direction.normalized();
}

bool WoofrelLaserBeam::is_valid_enemy(const ActorBody* candidate) const {
  ActorBody* owner = owner_actor_.get();
  return candidate && owner && candidate != owner && candidate->team_id != owner->team_id && candidate->is_alive() &&
         owner->is_alive();
}

void WoofrelLaserBeam::_physics_process(double delta) {
  if (!set_up_ || is_queued_for_deletion()) return;
  ActorBody* owner = owner_actor_.get();
  // The beam ends itself here without waiting for the ability, which holds it by a weak reference.
  if (!owner || !owner->is_alive()) {
    queue_free();
    return;
  }
  time_ += delta;
  hit_audio_timer_ = std::max(hit_audio_timer_ - delta, 0.0);
  resolve_beam_end();
  tick_damage(delta);
  update_particles(delta);
}

void WoofrelLaserBeam::resolve_beam_end() {
  ActorBody* owner = owner_actor_.get();
  // Worked out anew each step, since the mouth moves with both the body and the spinning sprite.
  muzzle_position_ = woofrel_mouth_position(owner, mouth_local_offset);
  const float range = static_cast<float>(max_range);

  // The full range stands for no wall, also when there is no physics world to ask.
  double wall_distance = max_range;
  engine::PhysicsWorld* world = get_tree() ? engine::find_physics_world(*get_tree()) : nullptr;
  if (world) {
    std::vector<const engine::Node*> exclude;
    // The ray starts at the owner's mouth and could otherwise stop on its own body.
    if (owner) exclude.push_back(owner);
    engine::RayHit hit = world->intersect_ray(muzzle_position_, muzzle_position_ + direction_ * range, exclude);
    // A fighter first along the ray hides nothing behind it from the wall test.
    if (hit && !dynamic_cast<ActorBody*>(hit.body))
      wall_distance = std::clamp(static_cast<double>(muzzle_position_.distance_to(hit.point)), 0.0, max_range);
  }

  double impact_distance = wall_distance;
  // The wall distance is the limit of the search, so a wall shields enemies whose centre lies
  // beyond it. impact_distance changes just when an enemy is found and otherwise stays at the wall
  // or the full range.
  ActorBody* enemy = find_first_actor_hit(wall_distance, impact_distance);
  impact_actor_ = enemy;
  // A beam that ends in the open at full range has no impact, so it gets no impact arcs and no new
  // sparks. The 0.01 margin absorbs rounding.
  has_impact_ = enemy != nullptr || impact_distance < max_range - 0.01;
  impact_position_ =
      muzzle_position_ + direction_ * static_cast<float>(std::clamp(impact_distance, 0.0, max_range));
}

ActorBody* WoofrelLaserBeam::find_first_actor_hit(double limit, double& impact_distance) const {
  FighterRoster* registry = registry_.get();
  if (!registry) return nullptr;
  // No enemy counts while the owner is gone or dead (is_valid_enemy): asked once, not per fighter.
  const ActorBody* owner = owner_actor_.get();
  if (!owner || !owner->is_alive()) return nullptr;
  ActorBody* best = nullptr;
  double best_distance = 0.0;
  // Read in place: nothing in the loop changes the roster (nor moves a fighter's parent).
  StandingPlaces places;
  for (ActorBody* actor : registry->alive_actors_view()) {
    if (!actor || actor == owner || actor->team_id == owner->team_id) continue;
    const Vec2 centre = places.of(*actor);
    Vec2 to_centre = centre - muzzle_position_;
    // Distance along the beam to the point nearest the fighter's centre; negative means behind the
    // muzzle.
    double along = to_centre.dot(direction_);
    if (along < 0.0 || along > limit) continue;
    double radius = fighter_radius(actor);
    Vec2 closest = muzzle_position_ + direction_ * static_cast<float>(along);
    // The beam counts as a band as wide as beam_width. At width 104 a fighter of radius 32 is
    // touched up to 52 + 32 = 84 px off the middle line.
    if (centre.distance_to(closest) > beam_width / 2.0 + radius) continue;
    // Asked only of the few the beam crosses: the tests before it are plain arithmetic.
    if (!actor->is_alive()) continue;
    // The impact is drawn in from the centre towards the muzzle: a centre 300 px along with radius
    // 32 gives 300 - 17.6 = 282.4.
    double distance = std::max(along - 0.55 * radius, 0.0);
    // Takes effect when the limit is 0, with the muzzle right against a wall; then nobody is hit.
    if (distance >= limit) continue;
    // The smallest distance wins, and on a tie the fighter earlier in the roster stays.
    if (!best || distance < best_distance) {
      best = actor;
      best_distance = distance;
    }
  }
  if (best) impact_distance = best_distance;
  return best;
}

void WoofrelLaserBeam::reset_ramp() {
  last_damage_actor_.reset();
  consecutive_damage_ticks_ = 0;
}

void WoofrelLaserBeam::tick_damage(double delta) {
  ActorBody* target = impact_actor_.get();
  if (!target) {
    // Nothing hit: the timer refills up to one tick, so the next enemy is hit at once.
    damage_timer_ = std::min(damage_timer_ + delta, damage_tick_interval);
    reset_ramp();
    return;
  }
  DamageGate* combat = combat_.get();
  // Here the ramp is lost but the timer is left alone, unlike the case above, where it refills.
  if (!is_valid_enemy(target) || !combat) {
    reset_ramp();
    return;
  }
  // A change of target restarts the ramp, while time already banked carries over to the new one.
  if (last_damage_actor_.get() != target) {
    last_damage_actor_ = target;
    consecutive_damage_ticks_ = 0;
  }
  damage_timer_ += delta;
  // Each pass looks the target up again, because the damage just submitted may have removed it.
  engine::Weak<ActorBody> weak_target(target);
  // A long step pays out every tick it covers: 0.30 s from an empty timer at an interval of 0.14
  // gives two hits and leaves 0.02 s banked.
  while (damage_timer_ >= damage_tick_interval - TICK_EPSILON) {
    damage_timer_ -= damage_tick_interval;
    // With 71.42857 damage per second, a 0.14 s interval and a ramp of 1, successive hits deal
    // about 10, 11, 12 and so on while the target stays the same.
    double amount = damage_per_second * damage_tick_interval + consecutive_damage_ticks_ * damage_ramp_per_tick;
    ++consecutive_damage_ticks_;
    ActorBody* owner = owner_actor_.get();
    ActorBody* still = weak_target.get();
    if (!owner || !still) break;
    combat->submit_damage(DamageRequest::create(owner, still, amount, impact_position_, {StringName(DAMAGE_TAG)}));
    play_hit_sound();
  }
}

void WoofrelLaserBeam::play_hit_sound() {
  if (hit_audio_timer_ > 0.0) return;
  ActorBody* owner = owner_actor_.get();
  if (!owner) return;
  auto* audio = owner->controller<AudioController>();
  if (!audio) return;
  audio->submit_request(AudioRequest::from_key(this, StringName(HIT_AUDIO_KEY), HIT_AUDIO_PRIORITY));
  // The pause starts when a sound is actually requested, so a missing audio controller does not
  // use it up.
  hit_audio_timer_ = HIT_AUDIO_INTERVAL;
}

void WoofrelLaserBeam::update_particles(double delta) {
  // The factor is applied once per step: at 1/60 s it is 0.96 - 0.024 = 0.936, so sparks slow
  // quickly after a fast start.
  const float damping = static_cast<float>(0.96 - 1.44 * delta);
  std::erase_if(particles_, [delta](Particle& p) {
    p.life -= delta;
    return p.life <= 0.0;
  });
  for (Particle& p : particles_) {
    p.position += p.velocity * static_cast<float>(delta);
    p.velocity = p.velocity * damping;
  }
  // Sparks already in flight were moved above and live on; without an impact there are just no new
  // ones.
  if (!has_impact_) return;
  // Fractions carry over, so the average rate holds at any step length. A step worth 1.5 sparks
  // makes one, and the next such step makes two.
  particle_credit_ += PARTICLE_RATE * delta;
  while (particle_credit_ >= 1.0) {
    particle_credit_ -= 1.0;
    spawn_particle();
  }
}

void WoofrelLaserBeam::spawn_particle() {
  // New sparks are added at the back, so the one dropped at the limit is the oldest.
  if (static_cast<int>(particles_.size()) >= MAX_PARTICLES) particles_.erase(particles_.begin());
  const Vec2 d = direction_;
  const Vec2 s = side_of(d);
  // Sideways by up to 1 either way and along the beam between -1.2 and +0.05, so nearly all sparks
  // fly back towards the muzzle. The vector is normalised next, so these numbers shape the
  // direction and not the speed.
  Vec2 spray = s * static_cast<float>(uniform(-1.0, 1.0)) - d * static_cast<float>(uniform(0.4, 1.2)) +
               d * static_cast<float>(uniform(0.0, 0.45));
  Particle p;
  p.velocity = spray.normalized() * static_cast<float>(uniform(160.0, 520.0));
  // Spread over 92 percent of the beam's width: up to about 48 px to each side at width 104.
  p.position = impact_position_ + s * static_cast<float>(uniform(-0.46, 0.46) * beam_width);
  p.life = p.max_life = uniform(PARTICLE_LIFETIME_MIN, PARTICLE_LIFETIME_MAX);
  p.radius = uniform(2.0, 7.0);
  p.color = Color(static_cast<float>(0.62 + 0.38 * uniform(0.0, 1.0)), static_cast<float>(0.86 + 0.14 * uniform(0.0, 1.0)),
                  1.0f, static_cast<float>(uniform(0.46, 0.9)));
  particles_.push_back(p);
}

void WoofrelLaserBeam::_draw(engine::Canvas& canvas) {
  const Vec2 m = muzzle_position_;
  const Vec2 i_pt = impact_position_;
  // A beam this short is skipped entirely, including the muzzle glow and any sparks still alive.
  if (m.distance_to(i_pt) <= 1.0f) return;
  const float w = static_cast<float>(beam_width);
  const float t = static_cast<float>(time_);
  const Vec2 d = direction_;
  const Vec2 s = side_of(d);
  const float pi = static_cast<float>(engine::PI);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // Uses the beam's own generator instead of the shared engine::rng(), so how often the beam is
  // drawn does not shift the shared sequence.
  auto rand = [&](float a, float b) { return a + (b - a) * unit(spark_random_); };

  // Layers go from widest and faintest to narrowest and brightest, so the core ends up on top. At
  // width 104 the outer layer is about 172 px wide and the bright line about 35 px, each pulsing a
  // little.
  draw_outer_layer(canvas, m, i_pt, d, Color(0.08f, 0.35f, 1.0f, 0.18f), w * (1.65f + 0.12f * std::sin(9.0f * t)));
  draw_outer_layer(canvas, m, i_pt, d, Color(0.12f, 0.82f, 1.0f, 0.45f), w * (0.72f + 0.08f * std::sin(16.0f * t)));
  const float k = w * (0.34f + 0.04f * std::sin(24.0f * t));
  canvas.draw_line(m, i_pt, Color(0.82f, 0.98f, 1.0f, 0.96f), k, true);
  canvas.draw_line(m, i_pt, Color(1.0f, 1.0f, 1.0f, 0.9f), std::max(0.38f * k, 4.0f), true);

  // Three thin strands weave along the beam. sin(pi * u) is 0 at both ends, so the wide swing is
  // pinned at the muzzle and the impact, and the small ripple alone moves the ends.
  for (int i = 0; i < 3; ++i) {
    Vec2 o = s * (std::sin(t * (13.0f + 2.1f * i) + 1.7f * i) * w * (0.18f + 0.035f * i));
    Vec2 points[5];
    for (int j = 0; j < 5; ++j) {
      float u = 0.25f * j;
      points[j] = m + (i_pt - m) * u + o * std::sin(pi * u) + s * (std::sin(20.0f * t + 4.0f * pi * u + i) * 0.06f * w);
    }
    canvas.draw_polyline(points, Color(0.68f, 0.95f, 1.0f, 0.32f), 3.0f + static_cast<float>(i % 2), false, true);
  }

  // Swings between 0 and 1 and makes the glow at the muzzle breathe.
  const float q = 0.5f + 0.5f * std::sin(22.0f * t);
  for (int i = 0; i < 3; ++i)
    canvas.draw_circle(m, w * (0.34f + 0.18f * i + 0.04f * q), Color(0.16f, 0.76f, 1.0f, 0.24f - 0.035f * i));
  canvas.draw_circle(m, 0.22f * w, Color(1.0f, 1.0f, 1.0f, 0.78f));

  if (has_impact_) {
    const float q2 = 0.5f + 0.5f * std::sin(30.0f * t);
    for (int i = 0; i < 3; ++i) {
      // Each arc covers 1.35 pi, about 243 degrees, and turns at 8 rad/s; starting 1 rad apart
      // keeps their gaps from lining up.
      float start = 8.0f * t + i;
      canvas.draw_arc(i_pt, w * (0.35f + 0.24f * i + 0.07f * q2), start, start + 1.35f * pi, 14,
                      Color(0.56f, 0.94f, 1.0f, 0.34f - 0.045f * i), 3.0f + i, true);
    }
    const float back = (-d).angle();
    // These streaks are picked afresh on every draw, so they flicker. They lean back towards the
    // muzzle, within 0.9 rad of the beam line.
    for (int n = 0; n < 6; ++n) {
      Vec2 from = i_pt + s * (rand(-0.45f, 0.45f) * w);
      Vec2 to = from + Vec2::from_angle(back + rand(-0.9f, 0.9f)) * rand(28.0f, 120.0f);
      canvas.draw_line(from, to, Color(0.78f, 0.96f, 1.0f, 0.22f), rand(1.5f, 4.5f), true);
    }
  }

  // Arcs that wrap the struck fighter, centred on its presented position, which is where it is
  // shown. At radius 32 and width 104 they start about 78 px from the centre.
  if (ActorBody* hit = impact_actor_.get()) {
    const Vec2 c = hit->get_presented_global_position();
    const float big_r = static_cast<float>(fighter_radius(hit)) + 0.44f * w;
    const float b = (-d).angle();
    // The two signs mirror the arcs on both sides of the beam. Each begins near the side facing
    // the muzzle, sweeps round by 1 or 2.25 rad, and is dragged further along the beam as u grows.
    for (float sigma : {-1.0f, 1.0f}) {
      for (int kk = 0; kk < 2; ++kk) {
        float sweep = 1.0f + 1.25f * kk;
        float offset = 7.0f * kk + 6.0f * std::sin(8.0f * t + kk);
        Vec2 points[6];
        for (int j = 0; j < 6; ++j) {
          float u = 0.2f * j;
          float a = b + sigma * (0.22f + sweep * u + 0.12f * std::sin(10.0f * t + 2.0f * pi * u + kk));
          points[j] = c + Vec2::from_angle(a) * (big_r + offset) + d * (u * 0.48f * w);
        }
        canvas.draw_polyline(points, Color(0.48f, 0.92f, 1.0f, 0.5f - 0.07f * kk), 5.0f - 0.55f * kk, false, true);
      }
    }
  }

  for (const Particle& p : particles_) {
    // Falls from 1 to 0 over the spark's life and scales its opacity, tail and head together:
    // halfway through, the tail is 6 px instead of 12. The small floor guards the division.
    float f = static_cast<float>(std::clamp(p.life / std::max(p.max_life, 1e-6), 0.0, 1.0));
    Color color = p.color;
    color.a *= f;
    Vec2 tail = p.velocity.length_squared() > 0.0f ? p.velocity.normalized() * (12.0f * f) : Vec2();
    canvas.draw_line(p.position - tail, p.position, color, static_cast<float>(2.0 * p.radius), true);
    canvas.draw_circle(p.position, static_cast<float>(p.radius) * f, color);
  }
}

}  // namespace game
