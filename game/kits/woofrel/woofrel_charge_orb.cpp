/*
 * Draws a glowing orb that stays at its owner's mouth and grows with the charge. setup binds the
 * owner and offset, set_progress feeds in the charge from 0 to 1, and _process follows the owner
 * and advances the clock that _draw animates from. The owner is held weakly, and the orb frees
 * itself once the owner is gone.
 */
#include "game/kits/woofrel/woofrel_charge_orb.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/canvas.hpp"
#include "game/fighter/actor_body.hpp"

namespace game {

using engine::Color;
using engine::Vec2;

Vec2 woofrel_mouth_position(const ActorBody* owner, Vec2 mouth_local_offset) {
  if (!owner) return Vec2();
  // The offset turns with the visual root, not the body, so the point follows the way the picture
  // faces; without a visual root it stays unrotated.
  double rotation = owner->visual_root ? owner->visual_root->get_global_rotation() : 0.0;
  return owner->get_global_position() + mouth_local_offset.rotated(static_cast<float>(rotation));
}

WoofrelChargeOrb::WoofrelChargeOrb(engine::StringName name) : engine::Node2D(name) {}

ActorBody* WoofrelChargeOrb::get_owner_actor() const { return owner_actor_.get(); }

void WoofrelChargeOrb::setup(ActorBody* owner_actor, Vec2 p_mouth_local_offset, double p_max_radius) {
  owner_actor_ = owner_actor;
  mouth_local_offset = p_mouth_local_offset;
  max_radius = std::max(p_max_radius, 8.0);
  // Detaches the orb from its parent's transform, as its position is set in global coordinates
  // each frame.
  set_top_level(true);
  set_z_index(Z_INDEX);
  set_global_position(woofrel_mouth_position(owner_actor, mouth_local_offset));
  set_up_ = true;
}

void WoofrelChargeOrb::set_progress(double p_progress) { progress_ = std::clamp(p_progress, 0.0, 1.0); }

double WoofrelChargeOrb::current_radius() const {
  // Grows fast, then levels off: at progress 0.5, e is 1 - 0.5^5 = 0.969, so the orb is already
  // about 97% of the way from MIN_RADIUS to max_radius.
  double e = 1.0 - std::pow(1.0 - progress_, 5.0);
  return MIN_RADIUS + (max_radius - MIN_RADIUS) * e;
}

void WoofrelChargeOrb::_process(double delta) {
  if (!set_up_) return;
  ActorBody* owner = owner_actor_.get();
  if (!owner) {
    queue_free();
    return;
  }
  time_ += delta;
  set_global_position(woofrel_mouth_position(owner, mouth_local_offset));
}

void WoofrelChargeOrb::_draw(engine::Canvas& canvas) {
  const float p = static_cast<float>(progress_);
  const float t = static_cast<float>(time_);
  const float e = 1.0f - std::pow(1.0f - p, 5.0f);
  const float r = static_cast<float>(current_radius());
  const float pulse = 0.5f + 0.5f * std::sin(18.0f * t);
  const Color cyan(0.2f, 0.92f, 1.0f, 0.78f);
  const Color violet(0.72f, 0.28f, 1.0f, 0.32f);
  const Vec2 c;

  // Three halos, fainter the wider they are, scaled by e so that they are invisible at zero
  // charge.
  for (int i = 0; i < 3; ++i)
    canvas.draw_circle(c, r * (1.16f + 0.18f * i + 0.035f * pulse),
                       Color(0.16f, 0.64f, 1.0f, (0.16f - 0.025f * i) * e));
  // The discs go from large to small, since each later one is painted over the one before.
  canvas.draw_circle(c, r * (0.88f + 0.08f * pulse), Color(0.12f, 0.35f, 1.0f, 0.42f));
  canvas.draw_circle(c, r * (0.58f + 0.05f * pulse), cyan);
  canvas.draw_circle(c, r * (0.28f + 0.04f * pulse), Color(1.0f, 1.0f, 1.0f, 0.92f));

  for (int i = 0; i < 5; ++i) {
    // Arcs start 72 degrees apart, but each turns slightly faster than the last (2.5 to 2.98
    // rad/s), so the spacing drifts.
    float phase = t * (2.5f + 0.12f * i) + i * static_cast<float>(engine::TAU) / 5.0f;
    float radius = r * (1.08f + 0.12f * std::sin(1.7f * phase));
    Color color = cyan.lerp(violet, static_cast<float>(i % 3) / 2.0f);
    color.a *= 0.35f + 0.35f * p;
    canvas.draw_arc(c, radius, phase, phase + 0.42f + 0.62f * p, 12, color, 2.0f + 2.0f * p, true);
  }
  for (int i = 0; i < 8; ++i) {
    float a = -4.2f * t + i * static_cast<float>(engine::TAU) / 8.0f;
    Vec2 from = Vec2::from_angle(a) * (r * (1.55f + 0.16f * std::sin(7.0f * t + i)));
    // The inner end is turned by up to 0.38 rad, so spokes that are radial at zero charge slant
    // into a swirl as it builds.
    Vec2 to = Vec2::from_angle(a + 0.38f * p) * (r * (0.62f + 0.12f * pulse));
    canvas.draw_line(from, to, Color(0.85f, 0.98f, 1.0f, 0.14f + 0.36f * p), 1.0f + 1.8f * p, true);
  }
}

}  // namespace game
