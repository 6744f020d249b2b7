/*
 * Flies a thrown video in a straight line and turns its first valid touch into one damage request.
 * setup must run first: until it sets set_up_, both the physics step and the touch handler return
 * at once. After that, a wall, an enemy or the end of the lifetime leads to finish, whose done_
 * flag makes the ending happen once. Thrower and damage gate are held weakly, since either may be
 * gone before the video lands.
 */
#include "game/kits/voxelon_zintu/voxelon_zintu_video_projectile.hpp"

#include <algorithm>

#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/particle_burst2d.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/kits/voxelon_zintu/voxelon_zintu_ability.hpp"

namespace game {

namespace {

constexpr int HIT_PRIORITY = 12;
constexpr double HIT_COOLDOWN = 0.05;
// Compared with squared lengths, so it stands for a distance of 0.01.
constexpr float MIN_AIM = 0.0001f;

std::unique_ptr<engine::Node> make_video_projectile_scene() {
  auto video = std::make_unique<VoxelonZintuVideoProjectile>();
  video->add_shape(engine::Shape2D::circle(static_cast<float>(VoxelonZintuVideoProjectile::SHAPE_RADIUS)));
  video->make_child<engine::Sprite2D>("Sprite");
  return video;
}

}  // namespace

ARENA_REGISTER_SCENE(VoxelonZintuAbility::PROJECTILE_SCENE, make_video_projectile_scene);

VoxelonZintuVideoProjectile::VoxelonZintuVideoProjectile(engine::StringName name) : engine::Area2D(name) {
  set_collision_layer(COLLISION_LAYER);
  set_collision_mask(COLLISION_MASK);
  set_z_index(25);  // above the fighters
  body_entered.connect(this, &VoxelonZintuVideoProjectile::on_body_entered);
}

// The scale is applied here once, so projectile_scale must be set beforehand; launch_speed is read
// again on every physics step.
void VoxelonZintuVideoProjectile::setup(engine::Vec2 start_position, engine::Vec2 target_position, ActorBody* owner,
                                        DamageGate* combat, const std::string& p_video_id, int p_texture_index,
                                        std::shared_ptr<engine::Texture> texture) {
  set_global_position(start_position);
  owner_ = owner;
  combat_ = combat;
  video_id_ = p_video_id;
  texture_index_ = p_texture_index;
  Vec2 to = target_position - start_position;
  // A target on top of the start gives no direction to normalize, so the video flies right
  // instead.
  Vec2 direction = to.length_squared() > MIN_AIM ? to.normalized() : Vec2(1.0f, 0.0f);
  velocity_ = direction * static_cast<float>(launch_speed);
  if (auto* sprite = get_node_as<engine::Sprite2D>("Sprite")) {
    sprite->set_texture(std::move(texture));
    float s = static_cast<float>(projectile_scale);
    sprite->set_scale(Vec2(s, s));
  }
  time_lived_ = 0.0;
  set_up_ = true;
}

void VoxelonZintuVideoProjectile::_physics_process(double delta) {
  if (!set_up_ || done_) return;
  time_lived_ += delta;
  // With the defaults, 780 units per second for 3 seconds, a video covers about 2340 units before
  // it ends, without a flash.
  if (time_lived_ >= lifetime) {
    finish(false);
    return;
  }
  // Keeps its launch speed whatever it passes.
  Vec2 direction = velocity_.length_squared() > MIN_AIM ? velocity_.normalized() : Vec2(1.0f, 0.0f);
  velocity_ = direction * static_cast<float>(launch_speed);
  // It rolls the way it flies: clockwise going right, anticlockwise going left.
  const double spin = velocity_.x < 0.0f ? -spin_speed : spin_speed;
  set_global_position_and_rotation(get_global_position() + velocity_ * static_cast<float>(delta),
                                   get_rotation() + static_cast<float>(spin * delta));
}

void VoxelonZintuVideoProjectile::on_body_entered(engine::Node* body) {
  if (!set_up_ || done_) return;
  auto* fighter = dynamic_cast<ActorBody*>(body);
  if (!fighter) {
    finish(true);  // a wall or another body
    return;
  }
  ActorBody* owner = owner_.get();
  // Once the thrower is dead or gone, the video passes through fighters without hurting them,
  // while walls still end it.
  if (!is_living(owner)) return;
  // Returning without finish lets the video fly on through its thrower, allies and the dead, to
  // hit an enemy behind them.
  if (fighter == owner || !fighter->is_alive() || fighter->team_id == owner->team_id) return;
  play_actor_sound(owner, this, VoxelonZintuAbility::AUDIO_HIT, HIT_PRIORITY, VoxelonZintuAbility::AUDIO_HIT,
                   HIT_COOLDOWN);
  // Without a gate no damage is sent, but the video is still used up by the hit.
  if (DamageGate* combat = combat_.get())
    combat->submit_damage(DamageRequest::create(owner, fighter, damage, get_global_position(), {damage_tag}));
  finish(true);
}

void VoxelonZintuVideoProjectile::finish(bool flash) {
  if (done_) return;
  // Set before anything else, so further touches in the same step, or a listener of expired that
  // calls back in, can't end it twice.
  done_ = true;
  if (flash) {
    // The burst goes into the scene, or failing that the parent, because a child of this node
    // would be freed along with it.
    engine::Node* scene = battle_scene(this);
    if (!scene) scene = get_parent();
    if (scene) {
      engine::ParticleBurstParams params;
      params.amount = 10;
      params.lifetime = 0.28;
      params.explosiveness = 0.9;
      params.spread_degrees = 180.0f;
      params.speed_min = 60.0f;
      params.speed_max = 160.0f;
      params.size = 1.0f;
      params.scale_min = 3.0f;
      params.scale_max = 8.0f;
      params.color = Color(0.2f, 0.9f, 1.0f, 1.0f);
      auto* burst = scene->add(std::make_unique<engine::ParticleBurst2D>(params, engine::rng().randi()));
      if (auto* node = dynamic_cast<engine::Node2D*>(burst)) node->set_global_position(get_global_position());
    }
  }
  // Emitted ahead of queue_free, so listeners run while the node still exists.
  expired.emit();
  queue_free();
}

}  // namespace game
