#include "game/kits/kelvo/kelvo_laser_ability.hpp"

#include <algorithm>

#include "engine/core/registry.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/kits/kelvo/kelvo_laser_projectile.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/kelvo_laser_ability", KelvoLaserAbility);

bool KelvoLaserAbility::can_act() const {
  ActorBody* body = get_body();
  BattleState* battle = get_battle();
  return is_living(body) && battle && battle->is_battle_active();
}

ActorBody* KelvoLaserAbility::find_target() const {
  return find_nearest_enemy(get_body(), get_roster());
}

double KelvoLaserAbility::next_shot_damage() const {
  double u = initial_damage + shot_count_ * damage_gain_per_shot;
  return max_damage > 0.0 ? std::clamp(u, 0.0, max_damage) : std::max(u, 0.0);
}

void KelvoLaserAbility::on_physics_tick(double delta) {
  if (!can_act()) return;
  const double before = attack_timer_;
  attack_timer_ -= delta;
  if (attack_timer_ > 0.0) return;
  ActorBody* target = find_target();
  // No one to shoot: the timer stays run out, so the shot leaves on the first tick with a target.
  if (!target) return;
  fire(target);
  ++shot_count_;
  current_attack_interval_ =
      std::max(min_attack_interval, current_attack_interval_ - std::max(interval_decrease_per_shot, 0.0));
  // A shot leaves on the first step after its timer ran out. The part of that step it came late
  // is taken off the next gap, or the ramp would fall a step behind its rhythm at every shot
  // (a 0.1 s gap would last 7 steps of 1/60 s, not 6). Time spent waiting for a target is not.
  const double late = before > 0.0 ? -attack_timer_ : 0.0;
  attack_timer_ = current_attack_interval_ - late;
}

void KelvoLaserAbility::fire(ActorBody* target) {
  // A shot that launches nothing still counts in the ramp (the caller advances it).
  engine::Node2D* root = context->projectile_root.get();
  if (projectile_scene.empty() || !root || root->is_queued_for_deletion()) return;
  std::unique_ptr<engine::Node> made = engine::scene_registry().create(projectile_scene);
  if (!made) return;

  ActorBody* body = get_body();
  const Vec2 position = body->get_global_position();
  engine::Node* laser = root->add_child(std::move(made));
  if (auto* laser_2d = dynamic_cast<engine::Node2D*>(laser)) laser_2d->set_global_position(position);
  active_projectiles_.emplace_back(laser);
  engine::ObjectId laser_id = laser->get_instance_id();
  laser->tree_exiting.connect(
      [this, laser_id] {
        std::erase_if(active_projectiles_, [laser_id](const engine::Weak<engine::Node>& l) { return l.id() == laser_id; });
      },
      this);

  if (auto* fields = dynamic_cast<engine::Tunable*>(laser)) {
    if (fields->has_field("speed")) fields->set_field("speed", projectile_speed);
    if (fields->has_field("turn_speed")) fields->set_field("turn_speed", projectile_turn_speed);
    if (fields->has_field("lifetime")) fields->set_field("lifetime", projectile_lifetime);
  }
  if (auto* homing = dynamic_cast<KelvoLaserProjectile*>(laser))
    homing->setup(position, target, next_shot_damage(), body, get_damage_gate());
  play_actor_sound(body, this, SHOOT_AUDIO_KEY, SHOOT_AUDIO_PRIORITY, SHOOT_AUDIO_COOLDOWN_KEY,
                   SHOOT_AUDIO_COOLDOWN);
}

void KelvoLaserAbility::reset_ramp() {
  attack_timer_ = 0.0;
  current_attack_interval_ = std::max(initial_attack_interval, min_attack_interval);
  shot_count_ = 0;
}

void KelvoLaserAbility::remove_all_lasers() {
  // Take the list first: a freed laser forgets itself.
  std::vector<engine::Weak<engine::Node>> lasers;
  lasers.swap(active_projectiles_);
  for (const auto& laser : lasers)
    if (engine::Node* node = laser.get()) node->queue_free();
}

std::vector<engine::Node*> KelvoLaserAbility::get_active_projectiles() const {
  std::vector<engine::Node*> out;
  for (const auto& laser : active_projectiles_)
    if (engine::Node* node = laser.get()) out.push_back(node);
  return out;
}

void KelvoLaserAbility::on_battle_started() {
  remove_all_lasers();
  reset_ramp();
}

// Decided: the lasers go, the ramp keeps its place.
void KelvoLaserAbility::on_battle_resolved() { remove_all_lasers(); }

void KelvoLaserAbility::on_battle_ended() {
  remove_all_lasers();
  reset_ramp();
}

void KelvoLaserAbility::on_actor_died() {
  remove_all_lasers();
  reset_ramp();
}

void KelvoLaserAbility::teardown() {
  remove_all_lasers();
  reset_ramp();
}

void KelvoLaserAbility::reset_round() {
  remove_all_lasers();
  reset_ramp();
}

}  // namespace game
