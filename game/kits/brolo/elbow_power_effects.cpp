/*
 * Turns elbow power into visuals. One stateless function maps a stack count and two timers to the
 * gauge's look, and three spawners build short-lived nodes under a given parent. Each spawner
 * gives its nodes a parallel tween that moves, scales or fades them, then hands node and tween to
 * free_after, which ties the node's end to the tween's. Nothing is remembered between calls, so a
 * spawned effect runs on without its caller. Sparks and embers draw from the engine's shared
 * random generator and differ from call to call.
 */
#include "game/kits/brolo/elbow_power_effects.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/platform.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/line2d.hpp"

namespace game {

namespace {

constexpr int RING_POINTS = 28;
constexpr float RING_WIDTH = 3.0f;
constexpr int EMBER_Z_INDEX = 57;
constexpr engine::Color OUTLINE_HOT{0.34f, 0.02f, 0.0f};

double lerp(double a, double b, double t) { return a + (b - a) * t; }

engine::Polygon2D* make_square(engine::Node2D* parent, engine::StringName name, engine::Vec2 at, float size,
                               engine::Color color, int z_index) {
  auto* square = parent->make_child<engine::Polygon2D>(name);
  float h = size * 0.5f;
  square->set_polygon({{-h, -h}, {h, -h}, {h, h}, {-h, h}});
  square->set_color(color);
  square->set_position(at);
  square->set_z_index(z_index);
  return square;
}

// Frees `node` when its tween ends; without a tree (no tween) it goes at once.
void free_after(engine::Node* node, engine::Tween* tween) {
  if (!tween) {
    node->queue_free();
    return;
  }
  // The spawners set their tweens parallel, so chain() is what puts this callback after the
  // running tweeners instead of beside them, where the node would go before it had been seen.
  tween->chain()->tween_callback([node] { node->queue_free(); });
}

}  // namespace

ElbowGaugeLook elbow_gauge_look(int stacks, double heat_timer, double flash_timer) {
  ElbowGaugeLook look;
  // The cast avoids integer division: 3 stacks give 0.6, 5 or more give 1.0, and a negative count
  // gives 0.
  double heat = std::clamp(static_cast<double>(stacks) / ELBOW_GAUGE_FULL_HEAT_STACKS, 0.0, 1.0);
  look.heat = heat;
  // Swings between 0 and 1, faster as heat rises: the rate is 7 at no heat, 13.6 at 3 stacks and
  // 18 at full heat. Pulse is multiplied by heat wherever it is used below, so a cold gauge stays
  // still.
  double pulse = 0.5 + 0.5 * std::sin(heat_timer * lerp(7.0, 18.0, heat));
  engine::Color base = elbow_colors::PANEL_MUTED;
  // A two-part gradient that meets at WARM. One stack (heat 0.2) lies 0.4 of the way from GAIN to
  // WARM; three stacks (heat 0.6) lie 0.2 of the way from WARM to FIRE. Zero heat keeps the muted
  // colour.
  if (heat > 0.0 && heat < 0.5) base = elbow_colors::GAIN.lerp(elbow_colors::WARM, static_cast<float>(heat / 0.5));
  else if (heat >= 0.5) base = elbow_colors::WARM.lerp(elbow_colors::FIRE, static_cast<float>((heat - 0.5) / 0.5));
  base = base.lerp(engine::Color::white(), static_cast<float>(pulse * heat * 0.16));
  // Goes on top of the pulse and does not depend on heat, so a gauge without stacks flashes too.
  // The white share swings between 0.10 and 0.60.
  if (flash_timer > 0.0)
    base = base.lerp(engine::Color::white(), static_cast<float>(0.35 + 0.25 * std::sin(flash_timer * 34.0)));
  look.text_color = base;
  // Stays at 1.0 without heat; at full heat it moves between 1.08 and 1.15 with the pulse.
  look.scale = 1.0 + heat * 0.08 + pulse * heat * 0.07;
  // Rounded to whole sizes from 23 to 28; three stacks give 26.
  look.font_size = 23 + static_cast<int>(std::lround(heat * 5.0));
  look.outline_color = engine::Color::black().lerp(OUTLINE_HOT, static_cast<float>(heat * 0.72));
  return look;
}

void spawn_power_ring(engine::Node2D* parent, engine::Vec2 at, float radius, engine::Color color, double duration,
                      int z_index) {
  if (!parent) return;
  auto* ring = parent->make_child<engine::Line2D>("PowerRing");
  std::vector<engine::Vec2> points;
  points.reserve(RING_POINTS);
  // The points divide the circle evenly and the first is not repeated at the end, because
  // set_closed joins the last point back to it.
  for (int i = 0; i < RING_POINTS; ++i)
    points.push_back(engine::Vec2(1.0f, 0.0f).rotated(static_cast<float>(engine::TAU * i / RING_POINTS)) * radius);
  ring->set_points(std::move(points));
  ring->set_closed(true);
  ring->set_width(RING_WIDTH);
  ring->set_antialiased(true);
  ring->set_default_color(color);
  ring->set_position(at);
  // Matches the tween's start value, so the ring does not show at full size before the first tween
  // step.
  ring->set_scale({0.35f, 0.35f});
  ring->set_z_index(z_index);
  engine::Tween* tween = ring->create_tween();
  if (tween) {
    tween->set_parallel(true);
    tween->tween_vec2([ring](engine::Vec2 s) { ring->set_scale(s); }, {0.35f, 0.35f}, {1.45f, 1.45f}, duration)
        ->set_ease(engine::Ease::QuadOut);
    tween->tween_float([ring](double a) { ring->set_opacity(a); }, 1.0, 0.0, duration);
  }
  free_after(ring, tween);
}

void spawn_power_sparks(engine::Node2D* parent, engine::Vec2 at, int count, engine::Color color, float min_distance,
                        float max_distance, float size, int z_index) {
  if (!parent || count <= 0) return;
  auto& rng = engine::rng();
  for (int i = 0; i < count; ++i) {
    engine::Polygon2D* spark = make_square(parent, "PowerSpark", at, size, color, z_index);
    spark->set_rotation(rng.randf_range(-0.8, 0.8));
    // Each spark gets an equal slice of the circle plus a small jitter. With 8 sparks the slices
    // are 45 degrees and the jitter at most about 10 either way, so neighbours keep their order.
    double angle = engine::TAU * i / count + rng.randf_range(-0.18, 0.18);
    float distance = static_cast<float>(rng.randf_range(min_distance, max_distance));
    engine::Vec2 to = at + engine::Vec2(1.0f, 0.0f).rotated(static_cast<float>(angle)) * distance;
    double duration = rng.randf_range(0.24, 0.44);
    engine::Tween* tween = spark->create_tween();
    if (tween) {
      tween->set_parallel(true);
      tween->tween_vec2([spark](engine::Vec2 p) { spark->set_position(p); }, at, to, duration)
          ->set_ease(engine::Ease::CubicOut);
      // The fade ends at 90 percent of the flight, so the spark is invisible before it comes to
      // rest.
      tween->tween_float([spark](double a) { spark->set_opacity(a); }, 1.0, 0.0, duration * 0.9);
    }
    free_after(spark, tween);
  }
}

void spawn_power_ember(engine::Node2D* parent, engine::Vec2 panel_center, double heat) {
  if (!parent) return;
  auto& rng = engine::rng();
  // Heat is not clamped here, and the size, lift and end scale below extrapolate outside 0 to 1.
  // The heat from elbow_gauge_look is already in that range.
  engine::Color color = elbow_colors::GAIN.lerp(elbow_colors::FIRE, static_cast<float>(heat)).with_alpha(0.78f);
  engine::Vec2 at = panel_center + engine::Vec2(rng.randf_range(-46.0, 46.0), rng.randf_range(-12.0, 10.0));
  engine::Polygon2D* ember =
      make_square(parent, "PowerEmber", at, static_cast<float>(lerp(3.0, 6.0, heat)), color, EMBER_Z_INDEX);
  // Negative y is upward. At full heat the ember climbs 25 to 55 units, at no heat 14 to about 31.
  engine::Vec2 drift(rng.randf_range(-10.0, 10.0), -rng.randf_range(20.0, 44.0) * lerp(0.7, 1.25, heat));
  double duration = rng.randf_range(0.28, 0.46);
  // Cool embers shrink as they fade and hot ones swell; the change comes at a heat of about 0.53,
  // where the end scale is 1.
  float end_scale = static_cast<float>(lerp(0.5, 1.45, heat));
  engine::Tween* tween = ember->create_tween();
  if (tween) {
    tween->set_parallel(true);
    tween->tween_vec2([ember](engine::Vec2 p) { ember->set_position(p); }, at, at + drift, duration)
        ->set_ease(engine::Ease::QuadOut);
    tween->tween_float([ember](double a) { ember->set_opacity(a); }, 1.0, 0.0, duration)->set_ease(engine::Ease::QuadOut);
    tween->tween_vec2([ember](engine::Vec2 s) { ember->set_scale(s); }, {1.0f, 1.0f}, {end_scale, end_scale}, duration)
        ->set_ease(engine::Ease::QuadOut);
  }
  free_after(ember, tween);
}

}  // namespace game
