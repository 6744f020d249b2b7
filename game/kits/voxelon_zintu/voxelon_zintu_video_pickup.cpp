/*
 * Tosses a video from where the node stands to a landing point, then leaves it for a touching
 * fighter's ability to take. setup starts a tween that drives position and image scale; its last
 * step sets landed_, which switches _process from spinning to rocking. Touches come in through
 * body_entered, connected in the constructor, and the ability that was touched decides whether the
 * video is taken.
 */
#include "game/kits/voxelon_zintu/voxelon_zintu_video_pickup.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/ability_controller.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/kits/voxelon_zintu/voxelon_zintu_ability.hpp"

namespace game {

namespace {

constexpr double SPIN_SPEED = 7.0;
constexpr double ROCK_ANGLE = 0.04;
constexpr double ROCK_RATE = 0.004;  // per millisecond
constexpr double LANDING_SCALE = 1.08;
constexpr double SETTLE_SECONDS = 0.12;

std::unique_ptr<engine::Node> make_video_pickup_scene() {
  auto pickup = std::make_unique<VoxelonZintuVideoPickup>();
  pickup->add_shape(engine::Shape2D::circle(static_cast<float>(VoxelonZintuVideoPickup::SHAPE_RADIUS)));
  pickup->make_child<engine::Sprite2D>("Sprite");
  return pickup;
}

}  // namespace

ARENA_REGISTER_SCENE(VoxelonZintuAbility::PICKUP_SCENE, make_video_pickup_scene);

VoxelonZintuVideoPickup::VoxelonZintuVideoPickup(engine::StringName name) : engine::Area2D(name) {
  set_collision_layer(COLLISION_LAYER);
  set_collision_mask(COLLISION_MASK);
  body_entered.connect(this, &VoxelonZintuVideoPickup::on_body_entered);
}

void VoxelonZintuVideoPickup::set_image_scale(double s) {
  if (auto* sprite = get_node_as<engine::Sprite2D>("Sprite")) {
    float f = static_cast<float>(pickup_scale * s);
    sprite->set_scale(Vec2(f, f));
  }
}

// The arc starts at the node's current global position, so the pickup has to be placed before this
// call.
void VoxelonZintuVideoPickup::setup(const std::string& p_video_id, int p_texture_index,
                                    std::shared_ptr<engine::Texture> p_texture, engine::Vec2 landing_position) {
  video_id = p_video_id;
  texture_index = p_texture_index;
  texture = std::move(p_texture);
  landing_ = landing_position;
  landed_ = false;
  if (auto* sprite = get_node_as<engine::Sprite2D>("Sprite")) sprite->set_texture(texture);
  set_image_scale(1.0);
  // Up to a point above the middle, then down onto the landing point.
  const Vec2 start = get_global_position();
  // Subtracting moves the point up the screen: from (0, 0) to (110, 0) with a toss_height of 64 it
  // is (55, -64).
  const Vec2 control = (start + landing_) * 0.5f - Vec2(0.0f, static_cast<float>(toss_height));
  // The floor keeps each half at 0.025 s or more, even with a zero or negative toss_duration.
  const double half = std::max(toss_duration, 0.05) / 2.0;
  engine::Tween* toss = create_tween();
  toss->tween_vec2([this](Vec2 p) { set_global_position(p); }, start, control, half)->set_ease(engine::Ease::QuadOut);
  toss->tween_vec2([this](Vec2 p) { set_global_position(p); }, control, landing_, half)->set_ease(engine::Ease::QuadIn);
  // Runs alongside the descent, so the image is at its largest as it touches down.
  toss->parallel()->tween_float([this](double s) { set_image_scale(s); }, 1.0, LANDING_SCALE, half);
  toss->tween_float([this](double s) { set_image_scale(s); }, LANDING_SCALE, 1.0, SETTLE_SECONDS);
  toss->tween_callback([this] { landed_ = true; });
}

void VoxelonZintuVideoPickup::_process(double delta) {
  if (!landed_) {
    set_rotation(get_rotation() + static_cast<float>(SPIN_SPEED * delta));
  } else {
    // Sets the angle outright instead of adding to it, so whatever spin the toss built up is
    // dropped and the tilt stays within 0.04 rad.
    set_rotation(static_cast<float>(ROCK_ANGLE * std::sin(ROCK_RATE * static_cast<double>(engine::ticks_msec()))));
  }
}

void VoxelonZintuVideoPickup::on_body_entered(engine::Node* body) {
  if (taken_ || is_queued_for_deletion()) return;
  auto* fighter = dynamic_cast<ActorBody*>(body);
  if (!fighter) return;
  AbilityController* abilities = fighter->get_ability_controller();
  auto* ability = abilities ? abilities->get_ability_as<VoxelonZintuAbility>(VoxelonZintuAbility::NODE_NAME) : nullptr;
  // A refusal leaves taken_ false, so another fighter can still take the video; once accepted,
  // later touches are ignored.
  if (ability && ability->try_pickup_video(video_id, texture_index, this)) taken_ = true;
}

}  // namespace game
