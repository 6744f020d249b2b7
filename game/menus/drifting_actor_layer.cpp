/*
 * Keeps a stock of portrait nodes under one layer control, with a Drifter record for each holding
 * its motion and remaining life. Loaded textures feed the spawner, which takes its route from
 * make_drift_path; tick_drifters then moves, fades and removes what was spawned. Textures must be
 * loaded before the layer is set up, because the initial portraits are spawned there and a spawn
 * without textures does nothing.
 */
#include "game/menus/drifting_actor_layer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/platform.hpp"
#include "engine/render/view.hpp"
#include "game/fighter/actor_catalog.hpp"

namespace game {

namespace {

// Eases from 0 to 1 with zero slope at both ends; a and b must differ, since their distance is the
// divisor. For a 0, b 0.12 and x 0.03, u is 0.25 and the result about 0.156.
double smoothstep(double a, double b, double x) {
  double u = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return u * u * (3.0 - 2.0 * u);
}

double uniform(double from, double to) { return engine::rng().randf_range(from, to); }

}  // namespace

std::shared_ptr<engine::Texture> DriftingActorLayer::get_actor_texture(const ActorDefinition& definition) {
  std::string frame = definition.portrait_frame();
  if (frame.empty()) return nullptr;
  return engine::load_texture(frame);
}

void DriftingActorLayer::load_actor_textures() {
  textures_.clear();
  for (const ConstActorDefinitionPtr& def : ActorCatalog::get_actor_definitions()) {
    if (!def) continue;
    // The duplicate test below compares pointers, not pixels: fighters share an entry only if
    // loading gives them the same texture object.
    std::shared_ptr<engine::Texture> texture = get_actor_texture(*def);
    if (!texture) continue;
    // Fighters that share a picture give one entry, so no image is drawn more often than another.
    if (std::find(textures_.begin(), textures_.end(), texture) == textures_.end()) textures_.push_back(texture);
  }
}

engine::Vec2 DriftingActorLayer::field_size() const {
  if (params_.fixed_field) return *params_.fixed_field;
  engine::Vec2 size = engine::get_view_size();
  if (size.x <= 0.0f || size.y <= 0.0f) return FALLBACK_FIELD;
  return size;
}

engine::Control* DriftingActorLayer::setup_drift_layer(engine::Control* screen, engine::Node* backdrop) {
  if (!screen) return nullptr;
  auto layer = std::make_unique<engine::Control>(LAYER_NAME);
  layer->set_mouse_filter(engine::MouseFilter::Ignore);
  layer->set_clip_contents(params_.clip);
  layer->set_custom_minimum_size(params_.layer_min_size);
  // A backdrop that is null or under another parent gives -1, which appends the layer; one at
  // index 0 puts the layer at 1.
  int index = (backdrop && backdrop->get_parent() == screen) ? backdrop->get_index() + 1 : -1;
  engine::Control* added = screen->add(std::move(layer), index);
  added->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  // Must be set before the loop, because spawn_drifter reads layer_ and returns early without it.
  layer_ = added;
  for (int i = 0; i < params_.initial_actors; ++i) spawn_drifter(true);
  return added;
}

// The points are portrait centres, and the target lies beyond the edge opposite the drawn side. In
// a 1280x720 field with margin 120, a route from the top runs from y -120 to y 840. An on-screen
// start replaces only the first point, so the direction of travel stays.
std::pair<engine::Vec2, engine::Vec2> DriftingActorLayer::make_drift_path(bool start_on_screen) const {
  engine::Vec2 field = field_size();
  double w = field.x, h = field.y, m = params_.offscreen_margin;
  engine::Vec2 start, target;
  switch (engine::rng().randi() % 4) {
    case 0:  // from the top
      start = engine::Vec2(uniform(-m, w + m), -m);
      target = engine::Vec2(uniform(0, w), h + m);
      break;
    case 1:  // from the right
      start = engine::Vec2(w + m, uniform(-m, h + m));
      target = engine::Vec2(-m, uniform(0, h));
      break;
    case 2:  // from the bottom
      start = engine::Vec2(uniform(-m, w + m), h + m);
      target = engine::Vec2(uniform(0, w), -m);
      break;
    default:  // from the left
      start = engine::Vec2(-m, uniform(-m, h + m));
      target = engine::Vec2(w + m, uniform(0, h));
      break;
  }
  if (start_on_screen) start = engine::Vec2(uniform(0, w), uniform(0, h));
  return {start, target};
}

void DriftingActorLayer::spawn_drifter(bool start_on_screen) {
  engine::Control* layer = layer_.get();
  if (!layer || textures_.empty()) return;
  const std::shared_ptr<engine::Texture>& texture = textures_[engine::rng().index(textures_.size())];
  float side = static_cast<float>(uniform(params_.size_min, params_.size_max));
  auto* portrait = layer->make_child<engine::TextureRect>(texture, "Drifter");
  portrait->set_expand(true);
  portrait->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
  portrait->set_mouse_filter(engine::MouseFilter::Ignore);
  portrait->set_opacity(0.0);
  portrait->set_size(engine::Vec2(side, side));
  portrait->set_pivot_offset(engine::Vec2(side * 0.5f, side * 0.5f));

  auto [start, target] = make_drift_path(start_on_screen);
  double speed = uniform(params_.speed_min, params_.speed_max);
  engine::Vec2 way = target - start;
  double distance = std::max(static_cast<double>(way.length()), 1.0);
  // The extra second carries the portrait past its target: a route of 960 at speed 120 takes 8 s,
  // so life is 9 s and the node ends 120 beyond.
  double life = distance / speed + 1.0;

  portrait->set_position(start - engine::Vec2(side * 0.5f, side * 0.5f));
  portrait->set_rotation(uniform(-params_.rotation_range, params_.rotation_range));
  Drifter d;
  d.node = portrait;
  d.velocity = way.normalized() * speed;
  d.angular_velocity = uniform(-params_.rotation_range, params_.rotation_range);
  d.life = life;
  d.lifetime = life;
  d.side = side;
  drifters_.push_back(d);
}

// Multiplies a rising and a falling ramp over age, the used share of a non-zero lifetime. With
// peak 0.26 and lifetime 10, life 9.4 (age 0.06) and life 0.9 (age 0.91) both give 0.13.
double DriftingActorLayer::get_drifter_alpha(double life, double lifetime, double peak_alpha) {
  double age = std::clamp(1.0 - life / lifetime, 0.0, 1.0);
  return peak_alpha * smoothstep(0.0, FADE_IN_END, age) * (1.0 - smoothstep(FADE_OUT_START, 1.0, age));
}

void DriftingActorLayer::tick_drifters(double delta) {
  if (!layer_.get() || textures_.empty()) return;
  // Goes on falling below zero while the stock is full, so a replacement comes on the tick after a
  // place is freed.
  spawn_countdown_ -= delta;
  if (spawn_countdown_ <= 0.0 && static_cast<int>(drifters_.size()) < params_.max_actors) {
    spawn_drifter(false);
    spawn_countdown_ = uniform(params_.spawn_delay_min, params_.spawn_delay_max);
  }
  // Runs backwards because erase shifts later entries down, and those are already handled. A
  // portrait spawned above takes its first step in this pass.
  for (int i = static_cast<int>(drifters_.size()) - 1; i >= 0; --i) {
    Drifter& d = drifters_[static_cast<std::size_t>(i)];
    engine::TextureRect* node = d.node.get();
    if (!node || node->is_queued_for_deletion()) {
      drifters_.erase(drifters_.begin() + i);
      continue;
    }
    double life = d.life - delta;
    double lifetime = std::max(d.lifetime, 0.01);
    // Placed by its whole rectangle, so rounding of the moved edges never adds up on its side.
    engine::Vec2 moved = node->get_position() + d.velocity * static_cast<float>(delta);
    node->set_rect(engine::Rect2(moved, engine::Vec2(d.side, d.side)));
    node->set_rotation(node->get_rotation() + d.angular_velocity * delta);
    node->set_opacity(get_drifter_alpha(life, lifetime, params_.peak_alpha));
    d.life = life;
    if (life <= 0.0) {
      node->detach_and_free();
      drifters_.erase(drifters_.begin() + i);
    }
  }
}

}  // namespace game
