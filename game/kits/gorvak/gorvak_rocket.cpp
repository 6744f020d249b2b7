/*
 * Assembles a rocket from a sprite, two flame shapes and a smoke line, and moves it with a
 * coroutine that resumes once per physics step. fly starts that coroutine as the node's own task;
 * each pass places the rocket, reshapes its tail and waits. On arrival the rocket is handed to the
 * callback, which has to dispose of it, because the flight itself does not free the node.
 */
#include "game/kits/gorvak/gorvak_rocket.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/platform.hpp"
#include "engine/core/scene_tree.hpp"

namespace game {

namespace {
constexpr const char* ROCKET_TEXTURE = "assets/actors/gorvak/rocket";
double uniform(double a, double b) { return engine::rng().randf_range(a, b); }
}  // namespace

GorvakRocket::GorvakRocket(double visual_length) : engine::Node2D("GorvakRocket"), visual_length_(visual_length) {
  set_z_index(Z_INDEX);
  tail_flame_ = make_child<engine::Polygon2D>(engine::StringName("TailFlame"));
  tail_flame_->set_z_index(-1);
  tail_flame_->set_color(engine::Color(1.0f, 0.42f, 0.05f, 0.88f));
  tail_flame_core_ = make_child<engine::Polygon2D>(engine::StringName("TailFlameCore"));
  tail_flame_core_->set_color(engine::Color(1.0f, 0.9f, 0.32f, 0.92f));
  tail_smoke_ = make_child<engine::Line2D>(engine::StringName("TailSmoke"));
  tail_smoke_->set_z_index(-2);
  tail_smoke_->set_width(10.0);
  tail_smoke_->set_default_color(engine::Color(0.48f, 0.42f, 0.34f, 0.32f));
  sprite_ = make_child<engine::Sprite2D>(engine::StringName("RocketSprite"));
  if (auto tex = engine::load_texture(ROCKET_TEXTURE)) {
    sprite_->set_texture(tex);
    // Scales by width alone and keeps the proportions: a 256 pixel image shown at 64 gets 0.25. A
    // zero width falls back to 1.0 instead of dividing by zero.
    double s = tex->get_width() > 0 ? visual_length_ / tex->get_width() : 1.0;
    sprite_->set_scale(engine::Vec2(s, s));
  }
}

// Flying right, the angle 0 becomes minus pi and turns the left-pointing nose around; flying left,
// pi becomes 0 and the image stays as drawn.
double GorvakRocket::rotation_for(engine::Vec2 direction) { return direction.angle() - M_PI; }

void GorvakRocket::refresh_tail() {
  // Half the length from the centre is the rear edge. For a length of 60 that is 30, with the
  // flame tip at 40 to 48 and the smoke ending at 56 to 82.
  float tail_x = static_cast<float>(0.5 * visual_length_);
  float len = static_cast<float>(uniform(10.0, 18.0));
  tail_flame_->set_polygon({{tail_x - 4.0f, -8.0f}, {tail_x + len, 0.0f}, {tail_x - 4.0f, 8.0f}});
  tail_flame_->set_opacity(uniform(0.68, 1.0));
  tail_flame_core_->set_polygon({{tail_x - 1.0f, -3.5f}, {tail_x + 0.62f * len, 0.0f}, {tail_x - 1.0f, 3.5f}});
  tail_flame_core_->set_opacity(uniform(0.75, 1.0));
  float smoke_end = tail_x + len + static_cast<float>(uniform(16.0, 34.0));
  tail_smoke_->set_points({{tail_x + 0.55f * len, 0.0f}, {smoke_end, static_cast<float>(uniform(-6.0, 6.0))}});
  tail_smoke_->set_opacity(uniform(0.18, 0.36));
}

void GorvakRocket::fly(engine::Vec2 start, engine::Vec2 landing, double duration,
                       std::function<void(GorvakRocket*, engine::Vec2)> landed) {
  start_task(flight(start, landing, duration, std::move(landed)));
}

engine::Task GorvakRocket::flight(engine::Vec2 start, engine::Vec2 landing, double duration,
                                  std::function<void(GorvakRocket*, engine::Vec2)> landed) {
  // The task belongs to the rocket: once it is freed nothing resumes.
  double elapsed = 0.0;
  const double rotation = rotation_for(landing - start);
  // A duration of zero or less skips the loop and lands at once.
  while (elapsed < duration) {
    double t = std::clamp(elapsed / std::max(duration, 0.01), 0.0, 1.0);
    set_global_position(start + (landing - start) * t);
    set_rotation(rotation);
    refresh_tail();
    co_await engine::next_physics_step();
    // Deletion is deferred, so a rocket already queued for it can still resume here; without this
    // check it could go on to land.
    if (is_queued_for_deletion()) co_return;
    engine::SceneTree* tree = get_tree();
    elapsed += tree ? tree->get_physics_step_seconds() : 1.0 / engine::SceneTree::PHYSICS_TICKS_PER_SECOND;
  }
  // The last pass drew the rocket short of the end, so it is set exactly on the landing point.
  set_global_position(landing);
  if (landed) landed(this, landing);
}

}  // namespace game
