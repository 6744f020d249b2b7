/*
 * Animates and paints two effects: a pair of beams with sparks and smoke, and fan-shaped sound
 * waves. Callers push state in through update_laser, update_smoke and trigger_wave; _process then
 * ages the stored sparks, puffs, waves and particles, and _draw paints what is left. In the laser
 * node both update calls write the same two origins, and the node stays visible while the beams
 * are active or a puff is alive. Its _draw moves no particle, but it takes numbers from the same
 * generator as _process and emit_puff.
 */
#include "game/kits/orvan/orvan_laser_draw.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/canvas.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/orvan_soundwave_draw", OrvanSoundwaveDraw);

namespace {
constexpr double PI = engine::PI;
constexpr double DEG = PI / 180.0;
constexpr float W = static_cast<float>(OrvanLaserDraw::BEAM_WIDTH);

const Color BEAM_GLOW(1.0f, 0.12f, 0.08f, 0.25f);
const Color BEAM_BODY(1.0f, 0.38f, 0.12f, 0.65f);
const Color BEAM_CORE(1.0f, 0.78f, 0.25f, 0.95f);
const Color BEAM_CENTRE(1.0f, 0.98f, 0.92f, 0.98f);
const Color STRAND(1.0f, 0.84f, 0.3f, 0.55f);
const Color BLOOM_RED(1.0f, 0.15f, 0.08f, 0.35f);
const Color BLOOM_GOLD(1.0f, 0.82f, 0.3f, 0.85f);
const Color BLOOM_WHITE(1.0f, 1.0f, 1.0f, 0.95f);
const Color IMPACT_RED(1.0f, 0.12f, 0.06f, 0.4f);
const Color IMPACT_GOLD(1.0f, 0.7f, 0.2f, 0.85f);
const Color IMPACT_WHITE(1.0f, 1.0f, 1.0f, 0.98f);
const Color EMBER(1.0f, 0.35f, 0.08f, 1.0f);
const Color SMOKE(0.18f, 0.2f, 0.24f, 1.0f);
const Color SMOKE_SPARK(1.0f, 0.9f, 0.55f, 1.0f);

const Color WAVE_GOLD(1.0f, 0.82f, 0.25f, 1.0f);
const Color WAVE_WHITE(1.0f, 0.98f, 0.94f, 1.0f);
const Color WAVE_CYAN(0.25f, 0.9f, 1.0f, 1.0f);
const Color WAVE_STRING(1.0f, 0.96f, 0.62f, 1.0f);
const Color KNOT_PALE(1.0f, 0.97f, 0.85f, 1.0f);
const Color PARTICLE_GOLD(1.0f, 0.9f, 0.4f, 1.0f);
const Color PARTICLE_CYAN(0.3f, 0.95f, 1.0f, 1.0f);

// Scales the colour's own alpha, where with_alpha replaces it: a colour at 0.5 faded by 0.5 ends
// at 0.25.
Color faded(Color c, double alpha) { return c.with_alpha(static_cast<float>(c.a * alpha)); }
float fl(double v) { return static_cast<float>(v); }
}  // namespace

// --- beams and smoke ---

OrvanLaserDraw::OrvanLaserDraw() : engine::Node2D(engine::StringName("OrvanLaserDraw")) {
  // Origins and target are stored as world positions, so a parent's transform must not be added to
  // them. The node starts hidden until update_visibility finds something to show.
  set_top_level(true);
  set_z_index(Z_INDEX);
  set_z_as_relative(false);
  set_visible(false);
}

// Maps the generator's output linearly onto the range, both ends included. Subtracting min()
// matters because minstd_rand starts at 1, not 0.
double OrvanLaserDraw::random(double from, double to) {
  return from + (to - from) * (static_cast<double>(random_() - random_.min()) / (random_.max() - random_.min()));
}

void OrvanLaserDraw::update_laser(Vec2 p_left, Vec2 p_right, Vec2 p_target, bool p_active) {
  left_origin = p_left;
  right_origin = p_right;
  target_position = p_target;
  active = p_active;
  update_visibility();
}

void OrvanLaserDraw::update_smoke(Vec2 p_left, Vec2 p_right, bool p_is_overheated, double /*delta*/) {
  left_origin = p_left;
  right_origin = p_right;
  // The chance of 0.8 applies to each call, not to elapsed time, and both origins puff together:
  // 60 calls a second give about 48 puffs a second at each.
  if (p_is_overheated && random(0.0, 1.0) < 0.8) {
    emit_puff(left_origin);
    emit_puff(right_origin);
  }
  update_visibility();
}

void OrvanLaserDraw::emit_puff(Vec2 origin) {
  SmokePuff p;
  p.position = origin + Vec2(random(-6.0, 6.0), random(-6.0, 6.0));
  // Negative y is up, so a puff starts out rising at 40 to 110 units a second with a slight
  // sideways drift.
  p.velocity = Vec2(random(-14.0, 14.0), -random(40.0, 110.0));
  // max_life keeps the starting value because _draw divides by it to get the puff's age; it is at
  // least 0.6, so never zero.
  p.life = p.max_life = random(0.6, 1.2);
  p.start_radius = random(2.5, 4.5);
  p.end_radius = random(11.0, 17.0);
  smoke_.push_back(p);
}

// Sparks do not count here: they are painted only along with the impact, so without beams or smoke
// there is nothing to show.
void OrvanLaserDraw::update_visibility() { set_visible(active || !smoke_.empty()); }

void OrvanLaserDraw::_process(double delta) {
  clock_ += delta;
  // Two sparks at a chance of 0.65 make 1.3 per frame on average, whatever delta is.
  if (active && random(0.0, 1.0) < 0.65) {
    for (int i = 0; i < 2; ++i) {
      Spark s;
      s.position = target_position;
      s.velocity = Vec2::from_angle(fl(random(0.0, 2.0 * PI))) * random(60.0, 220.0);
      s.life = random(0.12, SPARK_MAX_LIFE);
      s.radius = random(2.0, 4.5);
      s.color = Color(1.0f, fl(random(0.3, 0.9)), 0.1f, 1.0f);
      sparks_.push_back(s);
    }
  }
  // std::erase_if runs the predicate once per element, so a single pass can age, move and drop the
  // sparks. Movement scales with delta, but the 0.9 drag applies per call and so follows the frame
  // rate.
  std::erase_if(sparks_, [delta](Spark& s) {
    s.life -= delta;
    if (s.life <= 0.0) return true;
    s.position += s.velocity * delta;
    s.velocity *= 0.9f;
    return false;
  });
  std::erase_if(smoke_, [delta](SmokePuff& p) {
    p.life -= delta;
    if (p.life <= 0.0) return true;
    p.position += p.velocity * delta;
    p.velocity.x *= 0.96f;
    // Eases the rise toward 25 units a second: at a delta of 1/60 the weight is 0.033, so -110
    // becomes about -107. The cap of 1 keeps a long frame from overshooting.
    p.velocity.y = fl(engine::lerpd(p.velocity.y, -25.0, std::min(2.0 * delta, 1.0)));
    return false;
  });
  update_visibility();
}

void OrvanLaserDraw::_draw(engine::Canvas& canvas) {
  if (!active && smoke_.empty()) return;
  for (const SmokePuff& p : smoke_) {
    // Age runs from 0 at birth to 1 at death. At 0.25 the square root puts the radius halfway
    // between start and end, the sine gives a fade of 0.71, and the colour is 0.625 of the way
    // from ember to smoke; from 0.4 on it is all smoke.
    const double a = std::clamp(1.0 - p.life / p.max_life, 0.0, 1.0);
    const double fade = std::sin(PI * a);
    const float radius = fl(p.start_radius + (p.end_radius - p.start_radius) * std::sqrt(a));
    Color ember = EMBER.with_alpha(fl(0.75 * fade));
    Color smoke = SMOKE.with_alpha(fl(0.42 * fade));
    Color c = ember.lerp(smoke, fl(std::clamp(2.5 * a, 0.0, 1.0)));
    canvas.draw_circle(p.position, radius, c, true, 1.0f, true);
    canvas.draw_circle(p.position, radius * 1.2f, c.with_alpha(c.a * 0.25f), true, 1.0f, true);
    if (a < 0.3 && random(0.0, 1.0) < 0.38) {
      Vec2 offset(random(-2.0, 2.0), random(-2.0, 2.0));
      canvas.draw_circle(p.position + offset, fl(random(1.5, 2.4)), SMOKE_SPARK.with_alpha(fl(0.85 * fade)), true,
                         1.0f, true);
    }
  }
  // Smoke can outlive the beams, so it is painted before this exit; it also ends up beneath them.
  if (!active) return;
  draw_beam(canvas, left_origin);
  draw_beam(canvas, right_origin);
  draw_impact(canvas);
}

void OrvanLaserDraw::draw_beam(engine::Canvas& canvas, Vec2 from) const {
  const Vec2 to = target_position;
  const Vec2 along = to - from;
  // Besides hiding a stub, this keeps a zero-length vector away from normalized() below.
  if (along.length() < MIN_BEAM_LENGTH) return;
  const double t = clock_;
  // Each layer pulses at its own rate. With W at 14 the glow is 21 to 25.2 wide, the body 9.8 to
  // 12.6 and the core 4.2 to 5.6; they are painted widest first so that the narrow bright ones
  // stay on top.
  const float glow = W * fl(1.65 + 0.15 * std::sin(18.0 * t));
  const float body = W * fl(0.8 + 0.1 * std::sin(26.0 * t));
  const float core = W * fl(0.35 + 0.05 * std::sin(32.0 * t));
  const float centre = std::max(0.4f * core, 3.0f);
  canvas.draw_line(from, to, BEAM_GLOW, glow, true);
  canvas.draw_line(from, to, BEAM_BODY, body, true);
  canvas.draw_line(from, to, BEAM_CORE, core, true);
  canvas.draw_line(from, to, BEAM_CENTRE, centre, true);

  const Vec2 side = along.normalized().rotated(fl(PI / 2.0));
  for (int i = 0; i < 2; ++i) {
    Vec2 points[9];
    for (int k = 0; k <= 8; ++k) {
      const double s = k / 8.0;
      // The first term swings up to 5.6 units and is pinned to zero at both ends by sin(PI * s).
      // The second is a travelling ripple of up to 2.1 units that also moves the ends. The index i
      // shifts phase and speed so the two strands do not coincide.
      const double offset = 0.4 * W * std::sin(t * (16.0 + 3.0 * i) + 2.0 * i) * std::sin(PI * s) +
                            0.15 * W * std::sin(24.0 * t + 6.0 * PI * s + i);
      points[k] = from + along * s + side * offset;
    }
    canvas.draw_polyline(points, STRAND, 2.5f, false, true);
  }

  const float r = W * fl(0.6 + 0.1 * std::sin(20.0 * t));
  canvas.draw_circle(from, 1.5f * r, BLOOM_RED, true, 1.0f, true);
  canvas.draw_circle(from, r, BLOOM_GOLD, true, 1.0f, true);
  canvas.draw_circle(from, 0.5f * r, BLOOM_WHITE, true, 1.0f, true);
}

void OrvanLaserDraw::draw_impact(engine::Canvas& canvas) const {
  const float r = fl(11.0 + 2.5 * std::sin(30.0 * clock_));
  canvas.draw_circle(target_position, 1.6f * r, IMPACT_RED, true, 1.0f, true);
  canvas.draw_circle(target_position, r, IMPACT_GOLD, true, 1.0f, true);
  canvas.draw_circle(target_position, 0.5f * r, IMPACT_WHITE, true, 1.0f, true);
  for (const Spark& s : sparks_) {
    // Measured against the longest possible life, so a spark born with 0.12 s starts at about a
    // third of full strength. Alpha, head radius and tail length all shrink with it.
    const double f = std::clamp(s.life / SPARK_MAX_LIFE, 0.0, 1.0);
    const Color c = faded(s.color, f);
    const Vec2 tail = s.position - s.velocity.normalized() * (8.0 * f);
    canvas.draw_line(tail, s.position, c, fl(1.5 * s.radius), true);
    canvas.draw_circle(s.position, fl(s.radius * f), c, true, 1.0f, true);
  }
}

// --- sound waves ---

OrvanSoundwaveDraw::OrvanSoundwaveDraw() : engine::Node2D(engine::StringName(NODE_NAME)) {}

double OrvanSoundwaveDraw::random(double from, double to) {
  return from + (to - from) * (static_cast<double>(random_() - random_.min()) / (random_.max() - random_.min()));
}

// Only the angle of dir counts, not its length. Positions are relative to this node, with the fan
// starting at its origin.
void OrvanSoundwaveDraw::trigger_wave(Vec2 dir) {
  const double angle = dir.angle();
  // The fields are radius, max_radius, angle, alpha and speed. The waves last 255 / 620 and 215 /
  // 520 seconds, both about 0.41, so the smaller one fades out together with the larger.
  waves_.push_back({15.0, 270.0, angle, 1.0, 620.0});
  waves_.push_back({5.0, 220.0, angle, 1.0, 520.0});
  for (int i = 0; i < PARTICLES_PER_WAVE; ++i) {
    const double a = angle + random(-50.0, 50.0) * DEG;
    const Vec2 heading = Vec2::from_angle(fl(a));
    Particle p;
    p.position = heading * random(10.0, 30.0);
    p.velocity = heading * random(300.0, 650.0);
    p.radius = random(3.0, 6.0);
    p.alpha = 1.0;
    p.color = random(0.0, 1.0) < 0.6 ? PARTICLE_GOLD : PARTICLE_CYAN;
    particles_.push_back(p);
  }
}

void OrvanSoundwaveDraw::_process(double delta) {
  if (waves_.empty() && particles_.empty()) return;
  std::erase_if(waves_, [delta](Wave& w) {
    w.radius += w.speed * delta;
    // Alpha follows from the radius instead of a timer: a wave with a maximum of 270 is at half
    // strength at 135 and gone at its full reach.
    w.alpha = 1.0 - w.radius / w.max_radius;
    return w.radius >= w.max_radius || w.alpha <= 0.0;
  });
  std::erase_if(particles_, [delta](Particle& p) {
    p.position += p.velocity * delta;
    p.velocity *= 0.92f;
    // From 1.0 at 2.2 a second, a particle lives about 0.45 s, slightly longer than the waves.
    p.alpha -= 2.2 * delta;
    return p.alpha <= 0.0;
  });
}

void OrvanSoundwaveDraw::_draw(engine::Canvas& canvas) {
  for (const Particle& p : particles_)
    canvas.draw_circle(p.position, fl(p.radius * p.alpha), faded(p.color, p.alpha), true, 1.0f, true);
  // Half of a fan 105 degrees wide, centred on the wave's angle.
  constexpr double HALF_SPAN = 52.5 * DEG;
  for (const Wave& w : waves_) {
    const double alpha = std::clamp(w.alpha, 0.0, 1.0);
    const float from = fl(w.angle - HALF_SPAN);
    const float to = fl(w.angle + HALF_SPAN);
    const auto arc = [&](double radius, int segments, Color c, double opacity, double width) {
      canvas.draw_arc(Vec2(), fl(radius), from, to, segments + 1, c.with_alpha(fl(opacity)), fl(width), true);
    };
    arc(w.radius, 32, WAVE_GOLD, 0.9 * alpha, 4.0);
    arc(w.radius - 1.5, 32, WAVE_WHITE, 0.95 * alpha, 2.0);
    arc(std::max(1.0, w.radius - 18.0), 28, WAVE_CYAN, 0.75 * alpha, 3.0);
    for (int k = 0; k < 3; ++k) {
      // Strings trail the front by 28, 56 and 84 units. A young wave has no room for them: at
      // radius 50 the first lands at 22, while the others are held at 1 and skipped by the test
      // below.
      const double radius = std::max(1.0, w.radius - 28.0 * (k + 1));
      const double opacity = alpha * (0.6 - 0.15 * k);
      if (radius > 5.0 && opacity > 0.0) arc(radius, 24, WAVE_STRING, opacity, 1.5);
    }
    for (int k = 0; k <= 6; ++k) {
      // Seven knots spaced 17.5 degrees apart, with the outer two on the ends of the arc and the
      // fourth on the aim line.
      const Vec2 at = Vec2::from_angle(fl(w.angle - HALF_SPAN + 2.0 * HALF_SPAN * k / 6.0)) * w.radius;
      canvas.draw_circle(at, fl(4.5 * alpha), KNOT_PALE.with_alpha(fl(alpha)), true, 1.0f, true);
      canvas.draw_circle(at, fl(2.5 * alpha), WAVE_GOLD.with_alpha(fl(alpha)), true, 1.0f, true);
    }
  }
}

}  // namespace game
