/*
 * Builds short-lived visual effects out of scene-tree nodes that animate through tweens and then
 * remove themselves. The slam gathers its strokes and ring under one root node, and freeing that
 * root ends the whole effect. The dirt burst has no such root: its chips hang directly from the
 * given parent and are freed one by one by their own flight. The ring and ellipse helpers only
 * build shapes, and leave timing and removal to their caller. When a node can't give a tween, the
 * code that would have animated its removal queues the node, or the slam's root, for deletion at
 * once.
 */
#include "game/kits/total_station/total_station_effects.hpp"

#include <cmath>
#include <memory>

#include "engine/core/math.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/line2d.hpp"
#include "game/fighter/battle_view.hpp"

namespace game::total_station_fx {

namespace {
double uniform(double from, double to) { return engine::rng().randf_range(from, to); }

const engine::StringName DIRT_CHIP("DirtChip");

// An emerging senior throws dozens of chips: the flight, the turn and the fade share one eased
// track (the values each would take on a track of its own, the end values exact at the end), and
// the chip frees itself in the step its track ends, with no setter or callback to call through.
class ChipFlight : public engine::Tweener {
 public:
  // The chip is held by plain pointer, so this tweener must not be stepped once the chip has been
  // destroyed.
  ChipFlight(FilledBox* chip, Vec2 start, Vec2 end, double turn, double seconds)
      : chip_(chip), start_(start), end_(end), turn_(turn) {
    track_.from = 0.0;
    track_.to = 1.0;
    track_.duration = seconds;
  }
  void start() override { track_.restart(); }
  // A negative result means the track still has time to run; zero or more means it has ended, and
  // that is also the signal to free the chip.
  double step(double dt) override {
    double k = 0.0, rest = -1.0;
    if (!track_.step(dt, ease_, delay_, k, rest)) return rest;
    // Place and turn as one change: the chip's transform is made once.
    if (k >= 1.0) {
      chip_->set_position_and_rotation(end_, turn_);
      chip_->set_opacity(0.0);
    } else {
      // With k at 0.25 and a turn of 2.0, the chip stands a quarter of the way along, turned by
      // 0.5 radians, at opacity 0.75.
      chip_->set_position_and_rotation(engine::lerp_value(start_, end_, k), engine::lerp_value(0.0, turn_, k));
      chip_->set_opacity(engine::lerp_value(1.0, 0.0, k));
    }
    if (rest >= 0.0) chip_->queue_free();
    return rest;
  }

 private:
  FilledBox* chip_;
  Vec2 start_, end_;
  double turn_;
  engine::TweenTrack<double> track_;
};
}  // namespace

FilledBox::FilledBox(engine::StringName name, Vec2 size, Color color)
    : engine::Node2D(name), size_(size), color_(color) {}

// The rectangle starts half a size up and left of the origin: a 10 by 6 box is drawn from (-5, -3)
// to (5, 3).
void FilledBox::_draw(engine::Canvas& canvas) { canvas.draw_rect(engine::Rect2(size_ * -0.5f, size_), color_); }

// Walks the full circle in equal angles from (radius_x, 0), and doesn't repeat the first point at
// the end. Four segments give 0, 90, 180 and 270 degrees; zero gives an empty list. The count must
// not be negative, as it's cast to an unsigned size.
std::vector<Vec2> ellipse_points(float radius_x, float radius_y, int segments) {
  std::vector<Vec2> points;
  points.reserve(static_cast<std::size_t>(segments));
  for (int i = 0; i < segments; ++i) {
    double a = 2.0 * engine::PI * i / segments;
    points.emplace_back(static_cast<float>(radius_x * std::cos(a)), static_cast<float>(radius_y * std::sin(a)));
  }
  return points;
}

engine::Line2D* add_ring(engine::Node* parent, engine::StringName name, float radius_x, float radius_y,
                         int segments, float width, Color color) {
  auto* ring = parent->make_child<engine::Line2D>(name);
  ring->set_points(ellipse_points(radius_x, radius_y, segments));
  // Joins the last point to the first; without it the ring would have a gap one segment wide.
  ring->set_closed(true);
  ring->set_width(width);
  ring->set_default_color(color);
  ring->set_antialiased(true);
  return ring;
}

void grow_fade_and_free(engine::Node2D* node, Vec2 scale, double seconds) {
  engine::Tween* t = node->create_tween();
  if (!t) {
    node->queue_free();
    return;
  }
  const Vec2 from = node->get_scale();
  const double alpha = node->get_opacity();
  t->set_parallel(true);
  // The scale is a factor on the node's present scale, not a final value: a node at 0.5 grown by 3
  // ends at 1.5.
  t->tween_vec2([node](Vec2 s) { node->set_scale(s); }, from, Vec2(from.x * scale.x, from.y * scale.y), seconds);
  t->tween_float([node](double a) { node->set_opacity(a); }, alpha, 0.0, seconds);
  // The chained step waits for both parallel tweens, so the node isn't freed halfway through its
  // fade.
  t->chain()->tween_callback([node] { node->queue_free(); });
}

void spawn_slam_effect(engine::Node* scene, Vec2 at) {
  if (!scene) return;
  auto* root = scene->make_child<engine::Node2D>("ShovelSlam");
  root->set_z_index(90);
  // Makes the 90 an absolute layer, whatever z index the parent has.
  root->set_z_as_relative(false);
  root->set_global_position(at);
  const Color brown(0.65f, 0.48f, 0.22f, 0.9f);
  for (int i = 0; i < 5; ++i) {
    // These angles run from about -155 to -26 degrees; their sine is negative, which points up
    // because y grows downwards.
    double angle = uniform(-2.7, -0.45);
    double length = uniform(26.0, 58.0);
    auto* stroke = root->make_child<engine::Line2D>("SlamStroke");
    stroke->set_points({Vec2(), Vec2(static_cast<float>(std::cos(angle) * length),
                                     static_cast<float>(std::sin(angle) * length))});
    stroke->set_width(4.0);
    stroke->set_default_color(brown);
    // The strokes fade in 0.25 seconds, just before the ring's 0.28 seconds are over and the root
    // takes them away.
    if (engine::Tween* t = stroke->create_tween())
      t->tween_float([stroke](double a) { stroke->set_opacity(a); }, 1.0, 0.0, 0.25);
  }
  engine::Line2D* ring = add_ring(root, "SlamRing", 16.0f, 16.0f, 14, 4.0f, Color(1.0f, 0.95f, 0.8f, 0.85f));
  engine::Tween* t = ring->create_tween();
  if (!t) {
    root->queue_free();
    return;
  }
  t->set_parallel(true);
  t->tween_vec2([ring](Vec2 s) { ring->set_scale(s); }, Vec2(1.0f, 1.0f), Vec2(2.4f, 2.4f), 0.28);
  t->tween_float([ring](double a) { ring->set_opacity(a); }, 1.0, 0.0, 0.28);
  t->chain()->tween_callback([root] { root->queue_free(); });
}

void spawn_dirt_chips(engine::Node* parent, int count, double force) {
  if (!parent) return;
  // A tween of its own per chip, made right after it: every object takes the
  // next id, and what is drawn from ids later on (the tethers' pulse) must not move.
  for (int i = 0; i < count; ++i) {
    const Vec2 size(static_cast<float>(uniform(5.0, 13.0)), static_cast<float>(uniform(4.0, 9.0)));
    const Color colour(static_cast<float>(uniform(0.34, 0.55)), static_cast<float>(uniform(0.21, 0.34)),
                       static_cast<float>(uniform(0.10, 0.18)), static_cast<float>(uniform(0.82, 0.98)));
    auto* chip = parent->add(std::make_unique<FilledBox>(DIRT_CHIP, size, colour));
    const Vec2 start(static_cast<float>(uniform(-22.0, 22.0)), static_cast<float>(uniform(-4.0, 4.0)));
    chip->set_position(start);
    // The vertical part is never above -0.18, so the vector can't be zero when normalized and the
    // chip always starts off upwards.
    Vec2 direction(static_cast<float>(uniform(-1.0, 1.0)), static_cast<float>(uniform(-1.0, -0.18)));
    direction = direction.normalized();
    // A force of 2 turns the 18 to 58 range into 36 to 116.
    const double reach = uniform(18.0, 58.0) * force;
    const double seconds = uniform(0.28, 0.48);
    const double turn = uniform(-2.4, 2.4);
    engine::Tween* t = chip->create_tween();
    if (!t) {
      chip->queue_free();
      continue;
    }
    t->tween_custom(std::make_unique<ChipFlight>(chip, start, start + direction * static_cast<float>(reach), turn, seconds))
        ->set_ease(engine::Ease::QuadOut);
  }
}

}  // namespace game::total_station_fx
