// The heavy gunner's rocket barrage at enemies beyond shotgun range.
#include <algorithm>
#include <cmath>

#include "engine/core/platform.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/kits/gorvak/gorvak_ability.hpp"
#include "game/kits/gorvak/gorvak_effects.hpp"
#include "game/kits/gorvak/gorvak_keys.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/kits/gorvak/gorvak_rocket.hpp"

namespace game {

using namespace gorvak_keys;

// Damage falls linearly from the centre to the edge of the blast. With 10 to 30 damage and a
// radius of 100, a distance of 25 gives 25. Beyond the radius it returns -1, which callers must
// tell apart from a real amount of zero.
double GorvakAbility::rocket_damage(double eff) const {
  if (eff > rocket_explosion_radius) return -1.0;
  double closeness =
      rocket_explosion_radius > 0.0 ? 1.0 - std::clamp(eff / rocket_explosion_radius, 0.0, 1.0) : 1.0;
  return rocket_damage_min + (rocket_damage_max - rocket_damage_min) * closeness;
}

// Fires the salvo across several waits. The target is held weakly, and the sequence number taken
// at the start tells this run whether a newer attack has replaced it.
engine::Task GorvakAbility::fire_rocket_barrage(engine::Weak<ActorBody> target) {
  const int seq = attack_sequence_id_;
  auto live = [this, seq] { return seq == attack_sequence_id_ && can_act(); };
  is_attacking_ = true;
  cooldown_remaining_ = fire_cooldown;
  if (ActorBody* t = target.get(); is_valid_target(t))
    face_direction(t->get_global_position() - get_body()->get_global_position());
  // Five rockets 0.2 apart give 1.5 seconds. The last leaves at 0.8, so the 0.45 empty pose still
  // fits inside the lock.
  const double lock = rocket_spawn_interval * rocket_count + 0.5;
  request_action(ACTION_ROCKET, lock, rocket_priority);
  request_animation(ANIM_ROCKET_LOADED, lock, rocket_priority, is_facing_left_);
  start_task(play_rocket_launch_sounds(seq));

  for (int i = 0; i < rocket_count; ++i) {
    if (!live()) break;
    ActorBody* aim = target.get();
    // Replaces the aim for this rocket only; the original target is tried first again for the next
    // one. With no enemy at all, the centre stays on the gunner's own position.
    if (!is_valid_target(aim)) aim = find_nearest_enemy();
    const Vec2 own = get_body()->get_global_position();
    Vec2 center = own;
    if (aim) {
      center = aim->get_global_position();
      face_direction(center - own);
      request_animation(ANIM_ROCKET_LOADED, lock, rocket_priority, is_facing_left_);
    }
    double angle = engine::rng().randf_range(0.0, 2.0 * M_PI);
    // The square root spreads landings evenly over the disc. A draw of 0.25 gives half the radius,
    // and that inner disc is a quarter of the area; without the root, shots would crowd the
    // middle.
    double distance = std::sqrt(engine::rng().randf()) * rocket_target_random_radius;
    launch_rocket(center + Vec2::from_angle(static_cast<float>(angle)) * distance);
    if (i + 1 < rocket_count) co_await wait_real_seconds(rocket_spawn_interval);
  }
  if (live()) {
    request_animation(ANIM_ROCKET_EMPTY, 0.45, rocket_priority, is_facing_left_);
    co_await wait_real_seconds(0.45);
  }
  if (live()) request_idle();
  // Cleared even when the gunner can no longer act, but not after the sequence has moved on, since
  // the flag then belongs to the newer attack.
  if (seq == attack_sequence_id_) is_attacking_ = false;
}

engine::Task GorvakAbility::play_rocket_launch_sounds(int seq) {
  for (int i = 0; i < rocket_count; ++i) {
    if (seq != attack_sequence_id_ || !can_act()) co_return;
    play_audio(SFX_ROCKET_LAUNCH, rocket_priority, rocket_launch_volume_db);
    co_await wait_real_seconds(rocket_sound_interval);
  }
}

void GorvakAbility::launch_rocket(Vec2 landing) {
  engine::Node* root = world_effects_layer(*this);
  ActorBody* body = get_body();
  if (!root || !body) return;
  Vec2 to_landing = landing - body->get_global_position();
  Vec2 u = to_landing.length_squared() > 0.0f ? to_landing.normalized() : Vec2(1.0f, 0.0f);
  // The centre starts 0.55 lengths outside the body, so the tail clears it: radius 20 and length
  // 60 put the centre at 53 and the tail at 23.
  Vec2 start = body->get_presented_global_position() +
               u * static_cast<float>(body_radius_of(body) + 0.55 * rocket_visual_length);
  auto* rocket = root->add(std::make_unique<GorvakRocket>(rocket_visual_length));
  rocket->set_global_position(start);
  rocket->set_rotation(GorvakRocket::rotation_for(landing - start));
  rocket->refresh_tail();
  active_rockets_.emplace_back(rocket);
  double duration = engine::rng().randf_range(rocket_flight_time_min, rocket_flight_time_max);
  // The rocket lives in the effects layer and can outlast the ability. In that case it is removed
  // on landing without exploding.
  engine::Weak<GorvakAbility> self(this);
  rocket->fly(start, landing, duration, [self](GorvakRocket* r, Vec2 p) {
    if (GorvakAbility* ability = self.get()) ability->detonate_rocket(r, p);
    else r->queue_free();
  });
}

void GorvakAbility::detonate_rocket(GorvakRocket* rocket, Vec2 p) {
  if (rocket) rocket->queue_free();
  play_audio(SFX_ROCKET_EXPLOSION, rocket_priority, rocket_explosion_volume_db);
  gorvak_fx::spawn_rocket_explosion(world_effects_layer(*this), p, rocket_explosion_radius);
  apply_rocket_damage(p);
}

void GorvakAbility::apply_rocket_damage(Vec2 p) {
  DamageGate* combat = get_damage_gate();
  ActorBody* body = get_body();
  if (!combat || !body) return;
  for_each_enemy_hit([&](ActorBody* me, ActorBody* enemy) {
    // Part of the enemy's size counts toward reach: distance 50 with radius 20 becomes 43. The
    // floor at zero gives full damage near the centre.
    double eff = std::max(static_cast<double>(p.distance_to(enemy->get_global_position())) -
                              0.35 * body_radius_of(enemy),
                          0.0);
    double amount = rocket_damage(eff);
    if (amount < 0.0) return;
    combat->submit_damage(
        DamageRequest::create(me, enemy, amount, enemy->get_presented_global_position(), {TAG_ROCKET}));
  });
}

}  // namespace game
