/*
 * Builds the tiger's free-standing pictures as child nodes that animate and then free themselves,
 * apart from add_circle, whose line stays with its parent. A roar wave is driven by its own
 * _process and also does work for the fight: at each sweep update it hands its current arc to the
 * tiger, which tests opponents against it. The rings, claw mark and particle bursts run on tweens
 * whose last step queues the node for deletion.
 */
#include "game/kits/tiger/tiger_effects.hpp"

#include <cmath>

#include "engine/core/math.hpp"
#include "engine/core/platform.hpp"
#include "engine/render/canvas.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/particle_burst2d.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/kits/tiger/tiger_keys.hpp"

namespace game::tiger_effects {

using engine::Color;

namespace {
constexpr double DEG = engine::PI / 180.0;
constexpr double WAVE_DELAY = 0.07;
constexpr double WAVE_FADE_IN = 0.02;
}  // namespace

// The hit record is shared by pointer, so waves given the same one report into the same record,
// which lives as long as its last holder.
TigerRoarWave::TigerRoarWave(TigerAbility* tiger, std::shared_ptr<TigerAbility::HitRecord> record, Vec2 bearing,
                             int index, double roar_range)
    : engine::Node2D(engine::StringName("TigerRoarWave")),
      tiger_(tiger),
      record_(std::move(record)),
      bearing_(bearing),
      index_(index),
      roar_range_(roar_range) {}

// The lines must exist before any sweep, since update_sweep uses both without a check. The first
// wave is drawn and tested here already, at t = 0, instead of waiting for its first process step.
void TigerRoarWave::_ready() {
  for (auto* line : {&outer_, &core_}) {
    *line = make_child<engine::Line2D>(engine::StringName(line == &outer_ ? "Outer" : "Core"));
    (*line)->set_round_caps(true);
    (*line)->set_antialiased(true);
  }
  outer_->set_z_index(85);
  core_->set_z_index(86);
  // Later waves wait unseen, then fade in before they sweep.
  set_opacity(index_ == 0 ? 1.0 : 0.0);
  if (index_ == 0) update_sweep(0.0, false);
}

void TigerRoarWave::_process(double delta) {
  elapsed_ += delta;
  // Wave 2 is hidden until 0.14 s, fades in until 0.16 s and sweeps from then on; at 0.15 s it is
  // half opaque. Nothing is tested against its arc before the sweep starts.
  double start = index_ == 0 ? 0.0 : index_ * WAVE_DELAY + WAVE_FADE_IN;
  if (elapsed_ < start) {
    double fade_from = index_ * WAVE_DELAY;
    set_opacity(elapsed_ <= fade_from ? 0.0 : (elapsed_ - fade_from) / WAVE_FADE_IN);
    return;
  }
  set_opacity(1.0);
  // Clamped to 1, so even after a long frame the last update tests the arc at the full roar range
  // before the node is freed.
  double t = std::min((elapsed_ - start) / TigerAbility::WAVE_SWEEP_TIME, 1.0);
  update_sweep(t, true);
  if (t >= 1.0) queue_free();
}

void TigerRoarWave::update_sweep(double t, bool in_process_pass) {
  // Later waves start further out but all end at roar_range_. With a range of 460, wave 1 goes
  // from 56 through 258 at half time to 460, while its full opening grows from 52 to 116 degrees.
  const double base = 40.0 + 16.0 * index_;
  radius_ = base + t * (roar_range_ - base);
  half_angle_ = 26.0 + t * 32.0;
  const double centre = bearing_.angle();
  // Both lines draw the same 25 points of the arc: made at the first update, moved in place after.
  const bool made = outer_->get_point_count() == 25 && core_->get_point_count() == 25;
  std::vector<Vec2> points;
  if (!made) points.reserve(25);
  for (int i = 0; i <= 24; ++i) {
    // Point 0 lies at minus the half angle, point 12 on the bearing and point 24 at plus the half
    // angle. The points are relative to this node, so the node itself must stand at the roar
    // point.
    double a = centre + (-half_angle_ + 2.0 * half_angle_ * i / 24.0) * DEG;
    const Vec2 p = Vec2::from_angle(static_cast<float>(a)) * radius_;
    if (made) {
      outer_->set_point_position(i, p);
      core_->set_point_position(i, p);
    } else {
      points.push_back(p);
    }
  }
  if (!made) {
    // The outer line is given the list first, because the next call moves it away.
    outer_->set_points(points);
    core_->set_points(std::move(points));
  }
  outer_->set_width(16.0 - 12.0 * t);
  core_->set_width(7.0 - 5.0 * t);
  // Fades slowly at first and fully by the end: 0.875 is left at t = 0.25 and 0 at t = 1.
  const float a = static_cast<float>(1.0 - std::pow(t, 1.5));
  outer_->set_default_color(Color(1.0f, static_cast<float>(0.5 - 0.4 * t), 0.0f, 0.85f * a));
  core_->set_default_color(Color(1.0f, static_cast<float>(0.98 - 0.38 * t), static_cast<float>(0.6 - 0.5 * t), a));
  TigerAbility* tiger = tiger_.get();
  ActorBody* body = tiger ? tiger->get_body() : nullptr;
  // The arc goes on being drawn without a living tiger; only the hit test stops. The index is
  // replaced by -1 for the update made in _ready, which marks it as outside the process pass.
  if (body && body->is_alive() && record_)
    tiger->roar_wave_hit(*record_, get_global_position(), bearing_, radius_, half_angle_, in_process_pass ? index_ : -1);
}

engine::Line2D* add_circle(engine::Node* parent, double radius, int segments, double width, Color color, int z) {
  auto* line = parent->make_child<engine::Line2D>(engine::StringName("Circle"));
  std::vector<Vec2> points;
  // Stops one short of the full turn, because the closed line joins the last point to the first:
  // 64 segments give steps of 5.625 degrees.
  for (int i = 0; i < segments; ++i)
    points.push_back(Vec2::from_angle(static_cast<float>(2.0 * engine::PI * i / segments)) * radius);
  line->set_points(std::move(points));
  line->set_closed(true);
  line->set_width(width);
  line->set_default_color(color);
  line->set_antialiased(true);
  line->set_z_index(z);
  return line;
}

void spawn_charge_rings(engine::Node2D* fx) {
  if (!fx) return;
  // The radii run from 110 to 254 and shrink to 8 percent, so the outermost ends near 20. Each
  // further ring begins its fade 0.02 s later, the last one 0.08 s after the first, and its
  // removal is chained behind both tweens so that the fade can finish.
  for (int i = 0; i < 5; ++i) {
    auto* ring = fx->make_child<engine::Node2D>(engine::StringName("TigerChargeRing"));
    double r = 110.0 + 36.0 * i;
    add_circle(ring, r, 64, 6.0, Color(1.0f, 0.82f, 0.15f, 0.85f), 85);
    add_circle(ring, r * 0.92, 48, 3.0, Color(1.0f, 0.35f, 0.05f, 0.9f), 86);
    engine::Tween* t = ring->create_tween()->set_parallel();
    t->tween_vec2([ring](Vec2 s) { ring->set_scale(s); }, Vec2(1.0f, 1.0f), Vec2(0.08f, 0.08f),
                  TigerAbility::ROAR_CHARGE_TIME)
        ->set_ease(engine::Ease::QuadIn);
    t->tween_float([ring](double a) { ring->set_opacity(a); }, 1.0, 0.0, TigerAbility::ROAR_CHARGE_TIME)
        ->set_delay(0.02 * i);
    t->chain()->tween_callback([ring] { ring->queue_free(); });
  }
}

void spawn_claw_mark(engine::Node* container, Vec2 at, double angle) {
  if (!container) return;
  auto* mark = container->make_child<engine::Sprite2D>(engine::StringName("TigerClawMark"));
  mark->set_texture(engine::load_texture(tiger_keys::CLAW_MARK_TEXTURE));
  mark->set_global_position(at);
  mark->set_rotation(angle);
  mark->set_scale(Vec2(0.35f, 0.35f));
  mark->set_z_index(100);
  // Makes the 100 above count on its own instead of being added to the container's z index.
  mark->set_z_as_relative(false);
  engine::Tween* t = mark->create_tween()->set_parallel();
  t->tween_float([mark](double a) { mark->set_opacity(a); }, 1.0, 0.0, 0.35);
  t->tween_vec2([mark](Vec2 s) { mark->set_scale(s); }, Vec2(0.35f, 0.35f), Vec2(0.5f, 0.5f), 0.35);
  t->chain()->tween_callback([mark] { mark->queue_free(); });
}

namespace {
void burst(engine::Node* scene, Vec2 at, int amount, double life, double explosiveness, float gravity, float v0,
           float v1, float s0, float s1, Color color, int z, double remove_after) {
  engine::ParticleBurstParams p;
  p.amount = amount;
  p.lifetime = life;
  p.explosiveness = explosiveness;
  p.direction = Vec2(0.0f, -1.0f);
  p.spread_degrees = 180.0f;
  p.gravity = Vec2(0.0f, gravity);
  p.speed_min = v0;
  p.speed_max = v1;
  // The burst draws discs of `size` × scale as their radius: sizes here are diameters.
  p.size = 0.5f;
  p.scale_min = s0;
  p.scale_max = s1;
  p.color = color;
  // Takes one number from the shared generator as seed, so the two bursts of a bite do not share a
  // pattern and each moves that generator on.
  auto* node = scene->make_child<engine::ParticleBurst2D>(p, static_cast<std::uint32_t>(engine::rng().randi()));
  node->set_global_position(at);
  node->set_z_index(z);
  node->set_z_as_relative(false);
  // Removal is left to the tween alone, so remove_after has to exceed the particle lifetime, as
  // 1.2 does over 0.85 and 1.0 over 0.55.
  node->set_free_when_finished(false);
  engine::Tween* t = node->create_tween();
  t->tween_interval(remove_after);
  t->tween_callback([node] { node->queue_free(); });
}
}  // namespace

void spawn_bite_particles(engine::Node* scene, Vec2 at) {
  if (!scene) return;
  burst(scene, at, 120, 0.85, 0.95, 750.0f, 200.0f, 650.0f, 4.0f, 12.0f, Color(0.95f, 0.0f, 0.0f, 1.0f), 220, 1.2);
  burst(scene, at, 150, 0.55, 1.0, 950.0f, 300.0f, 850.0f, 5.0f, 14.0f, Color(1.0f, 0.02f, 0.02f, 1.0f), 240, 1.0);
}

}  // namespace game::tiger_effects
