/*
 * Runs the laser as a cycle of three states, READY, CHARGING and FIRING, advanced from the physics
 * tick. A charge begins once the cooldown is spent, an enemy is in range and the action controller
 * allows it; its steps turn the sprite and grow the orb until the stage ends and start_fire takes
 * over. The shot's damage is left to a separate beam node, which this code spawns, steers and
 * removes. A stage follows its sound when a player was obtained and a timer otherwise.
 * finish_cycle closes a shot and sets the cooldown, while the battle callbacks can cut a cycle
 * short through the same cleanup.
 */
#include "game/fighter/damage_gate.hpp"
#include "game/kits/woofrel/woofrel_laser_ability.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/audio/audio_player.hpp"
#include "engine/core/registry.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/kits/woofrel/woofrel_charge_orb.hpp"
#include "game/kits/woofrel/woofrel_laser_beam.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/woofrel_laser_ability", WoofrelLaserAbility);

namespace {

const StringName CHARGE_ACTION("woofrel_laser_charge");
const StringName FIRE_ACTION("woofrel_laser_fire");
const StringName RECOIL_TAG("woofrel_laser_recoil");
const StringName CHARGE_AUDIO("laser_charge");
const StringName FIRE_AUDIO("laser_fire");
// One animation per charge stage, indexed by the stage number; the last one is also held through
// the whole shot.
const std::array<StringName, WoofrelLaserAbility::CHARGE_STAGES> CHARGE_ANIMATIONS = {
    StringName("charge_01"), StringName("charge_02"), StringName("charge_03"), StringName("charge_04"),
    StringName("charge_05")};

// Compared with a squared length, so it stands for a distance of 0.01.
constexpr float MIN_AIM_SQUARED = 0.0001f;
// Floor for a stage timed without a sound length: a configured time of 0 still gives 0.1 s.
constexpr double MIN_STAGE_LENGTH = 0.1;
// A sound that is no longer playing this soon after its start may just not have begun.
constexpr double SILENT_PLAYER_GRACE = 0.05;
// The lock of each charge animation runs this long past the moment the next one is due.
constexpr double CHARGE_LOCK_OVERLAP = 0.08;

}  // namespace

ActorBody* WoofrelLaserAbility::get_target() const { return target_.get(); }
WoofrelChargeOrb* WoofrelLaserAbility::get_charge_orb() const { return charge_orb_.get(); }
WoofrelLaserBeam* WoofrelLaserAbility::get_laser_beam() const { return laser_beam_.get(); }
engine::AudioPlayer* WoofrelLaserAbility::get_fire_player() const { return fire_sound_.player.get(); }

// ---------------------------------------------------------------- lifecycle

void WoofrelLaserAbility::on_battle_started() {
  // Sounds, orb and beam of an earlier battle go first, while the references to them are still
  // held.
  cleanup_effects();
  restore_rotation();
  state_ = State::READY;
  // The first charge waits 0.45 s instead of the full cooldown.
  cooldown_remaining_ = FIRST_CHARGE_DELAY;
  state_timer_ = 0.0;
  last_charge_stage_ = -1;
  visual_spin_ = 0.0;
  charge_duration_ = charge_time;
  fire_duration_ = fire_duration;
  finish_fire_after_battle_ = false;
  target_.reset();
}

void WoofrelLaserAbility::on_battle_resolved() {
  if (state_ == State::FIRING) {
    // The fire in progress runs on until its sound ends, without recoil.
    finish_fire_after_battle_ = true;
    // Later firing steps may still pick up a living enemy in range; without one the beam keeps its
    // last aim.
    target_.reset();
    remove_orb();
    // A shot whose sound or time has already run out closes here instead of waiting for another
    // step.
    if (is_stage_finished(fire_sound_, fire_duration_)) finish_cycle();
    return;
  }
  // A charge in progress is dropped without firing, and the cooldown is left as it was.
  cleanup_effects();
  restore_rotation();
  state_ = State::READY;
}

// Unlike on_battle_resolved, this cuts a running shot short. Clearing the flag also shuts the path
// that lets on_physics_tick step outside an active battle.
void WoofrelLaserAbility::on_battle_ended() {
  finish_fire_after_battle_ = false;
  cleanup_effects();
  restore_rotation();
  state_ = State::READY;
}

void WoofrelLaserAbility::on_actor_died() { on_battle_ended(); }

void WoofrelLaserAbility::teardown() {
  // The orb and the beam are children of other nodes, not of this ability, so they have to be
  // removed explicitly.
  cleanup_effects();
  restore_rotation();
}

// ---------------------------------------------------------------- the step

bool WoofrelLaserAbility::may_act() const {
  ActorBody* body = get_body();
  BattleState* battle = get_battle();
  return context && body && battle && body->is_alive() && battle->is_battle_active();
}

// Steps run in an active battle, or outside one just to finish a shot that on_battle_resolved let
// continue. In that second case `acting` is false, which turns the recoil off. When neither holds,
// the cooldown and the stage timer stand still.
void WoofrelLaserAbility::on_physics_tick(double delta) {
  bool acting = may_act();
  if (!acting) {
    ActorBody* body = get_body();
    if (!(finish_fire_after_battle_ && state_ == State::FIRING && body && body->is_alive())) return;
  }
  cooldown_remaining_ = std::max(cooldown_remaining_ - delta, 0.0);
  switch (state_) {
    case State::READY:
      if (acting) try_start_charge();
      break;
    case State::CHARGING: charging_step(delta); break;
    case State::FIRING: firing_step(delta, acting); break;
  }
}

// ---------------------------------------------------------------- targets

bool WoofrelLaserAbility::is_valid_enemy(const ActorBody* candidate) const {
  // A dead owner makes every candidate invalid, so a kept target is lost along with it.
  ActorBody* body = get_body();
  return candidate && body && candidate != body && candidate->team_id != body->team_id && candidate->is_alive() &&
         body->is_alive();
}

ActorBody* WoofrelLaserAbility::find_target() const {
  ActorBody* nearest = context ? find_nearest_enemy(get_body(), get_roster()) : nullptr;
  if (!nearest || !is_valid_enemy(nearest)) return nullptr;
  // Squares are compared to spare a root: a range of 1250 becomes 1562500, and an enemy exactly at
  // the range still counts. Testing the nearest enemy is enough, since the others are no closer.
  double range_squared = acquire_range * acquire_range;
  return get_body()->get_global_position().distance_squared_to(nearest->get_global_position()) <= range_squared
             ? nearest
             : nullptr;
}

void WoofrelLaserAbility::refresh_target() {
  // A kept target is not dropped for walking out of range.
  if (!is_valid_enemy(target_.get())) target_ = find_target();
  aim_at_target();
}

void WoofrelLaserAbility::aim_at_target() {
  ActorBody* target = target_.get();
  ActorBody* body = get_body();
  if (!target || !body) return;
  Vec2 to_target = target->get_global_position() - body->get_global_position();
  // An enemy on top of the fighter gives no usable direction, so the previous one stays and
  // aim_direction_ keeps its unit length.
  if (to_target.length_squared() > MIN_AIM_SQUARED) aim_direction_ = to_target.normalized();
}

double WoofrelLaserAbility::aim_angle() const { return aim_direction_.angle(); }

// ---------------------------------------------------------------- stages

double WoofrelLaserAbility::player_duration(const engine::AudioPlayer* player, double fallback) {
  // A stream without a positive length counts as no sound, so the configured time is used. The
  // result also becomes the length of the action request.
  if (player && player->get_stream() && player->get_stream()->get_length() > 0.0)
    return player->get_stream()->get_length();
  return std::max(fallback, MIN_STAGE_LENGTH);
}

bool WoofrelLaserAbility::is_stage_finished(const StageSound& sound, double duration) const {
  // The order of these tests matters. The finished handler sets the flag and also empties the
  // player reference, so the flag must be read before an empty reference is taken to mean a stage
  // without sound, which runs on the timer. A reference that was set but whose player is gone ends
  // the stage at once.
  if (sound.finished) return true;
  if (sound.player.id() == 0) return state_timer_ >= duration;
  engine::AudioPlayer* player = sound.player.get();
  if (!player) return true;
  return state_timer_ > SILENT_PLAYER_GRACE && !player->is_playing();
}

engine::AudioPlayer* WoofrelLaserAbility::play_stage_sound(StringName key, int priority) {
  return play_actor_sound(get_body(), this, key, priority, StringName(), 0.0);
}

void WoofrelLaserAbility::stop_stage_sound(StageSound& sound) {
  if (engine::AudioPlayer* player = sound.player.get()) {
    player->stop();
    player->queue_free();
  }
  // Clears the finished flag as well as the player; a flag left standing would end the next stage
  // at its first check.
  sound.forget();
}

void WoofrelLaserAbility::try_start_charge() {
  if (cooldown_remaining_ > 0.0) return;
  ActorBody* target = find_target();
  if (!target) return;
  target_ = target;
  aim_at_target();
  auto* actions = context->controller<ActionController>();
  // Asked before the sound starts, so a refusal is silent. No cooldown is set either, so the next
  // tick tries again.
  if (actions && !actions->can_start(CHARGE_ACTION, action_priority)) return;

  // The sound comes before the action request because its length decides how long the action is
  // held.
  engine::AudioPlayer* player = play_stage_sound(CHARGE_AUDIO, CHARGE_AUDIO_PRIORITY);
  double length = player_duration(player, charge_time);
  if (actions) actions->submit_request(ActionRequest::start(this, CHARGE_ACTION, length, action_priority));

  state_ = State::CHARGING;
  state_timer_ = 0.0;
  charge_duration_ = length;
  charge_sound_.forget();
  charge_sound_.player = player;
  last_charge_stage_ = -1;
  ActorBody* body = get_body();
  // Taken before the first charging step turns the sprite; restore_rotation returns to this value.
  base_visual_rotation_ = body->visual_root ? body->visual_root->get_rotation() : 0.0;
  visual_spin_ = 0.0;
  spawn_orb();
  if (player) {
    // The handler just marks the end of the sound; the next charging step sees the flag and starts
    // the shot.
    player->finished.connect(
        [this] {
          charge_sound_.finished = true;
          charge_sound_.player.reset();
        },
        this);
  }
}

void WoofrelLaserAbility::charging_step(double delta) {
  state_timer_ += delta;
  refresh_target();
  // Charge progress from 0 to 1: 2.83 s into a 5.66 s charge gives 0.5. The floor of 0.001
  // prevents a division by zero.
  double p = std::clamp(state_timer_ / std::max(charge_duration_, 0.001), 0.0, 1.0);

  // The spin speeds up from 0.7 to 2.2 rad/s. A full 5.66 s charge adds up to about 8.2 rad, of
  // which a fifth, about 1.6 rad, shows in the rotation below.
  visual_spin_ += delta * (0.7 + 1.5 * p);
  // The mouth faces local +y, so the quarter turn is taken off the aim: an enemy straight to the
  // right, angle 0, needs a rotation of -90 degrees. The shake grows from 0.03 to 0.18 rad.
  set_visual_rotation(aim_angle() - MOUTH_FORWARD_ANGLE + 0.2 * visual_spin_ +
                      std::sin(12.0 * state_timer_) * (0.03 + 0.15 * p));

  // Progress 0.5 gives floor(2.5) = 2, the third animation. Progress 1 would give 5, past the end
  // of the array, hence the cap at 4.
  int stage = std::min(static_cast<int>(std::floor(CHARGE_STAGES * p)), CHARGE_STAGES - 1);
  // One request per stage; the initial -1 makes stage 0 count as a change. With a 5.66 s charge,
  // stage 2 entered at progress 0.4 is locked for 0.2 * 5.66 + 0.08, about 1.21 s.
  if (stage != last_charge_stage_) {
    last_charge_stage_ = stage;
    // Held until just past the moment the next stage is due, so the default never shows between them.
    double lock = std::max((static_cast<double>(stage + 1) / CHARGE_STAGES - p) * charge_duration_ +
                               CHARGE_LOCK_OVERLAP,
                           CHARGE_LOCK_OVERLAP);
    if (auto* anim = context->controller<AnimationController>())
      anim->submit_request(AnimationRequest::play(this, CHARGE_ANIMATIONS[stage], action_priority, lock));
  }
  if (WoofrelChargeOrb* orb = charge_orb_.get()) orb->set_progress(p);
  if (is_stage_finished(charge_sound_, charge_duration_)) start_fire();
}

void WoofrelLaserAbility::start_fire() {
  state_ = State::FIRING;
  state_timer_ = 0.0;
  // Started before the request for the same reason as the charge sound, so a refused shot has to
  // silence it again.
  engine::AudioPlayer* player = play_stage_sound(FIRE_AUDIO, FIRE_AUDIO_PRIORITY);
  double length = player_duration(player, fire_duration);
  if (auto* actions = context->controller<ActionController>()) {
    if (!actions->submit_request(ActionRequest::start(this, FIRE_ACTION, length, action_priority))) {
      // Another source's stronger action holds the fighter: no beam this cycle.
      if (player) {
        // fire_sound_ does not hold this player yet, so the cleanup in finish_cycle would not
        // reach it.
        player->stop();
        player->queue_free();
      }
      // A refused shot still costs the full cooldown.
      finish_cycle();
      return;
    }
  }
  fire_sound_.forget();
  fire_sound_.player = player;
  fire_duration_ = length;
  if (player) {
    // This handler closes the cycle directly, between steps. It empties the reference first, so
    // the cleanup does not stop and free the player from within its own event. The state test
    // keeps a late event from resetting a later charge or cooldown.
    player->finished.connect(
        [this] {
          fire_sound_.finished = true;
          fire_sound_.player.reset();
          if (state_ == State::FIRING) finish_cycle();
        },
        this);
  }
  if (auto* anim = context->controller<AnimationController>())
    anim->submit_request(AnimationRequest::play(this, CHARGE_ANIMATIONS.back(), action_priority, length));
  remove_orb();
  spawn_beam();
}

void WoofrelLaserAbility::firing_step(double delta, bool recoil) {
  state_timer_ += delta;
  refresh_target();
  // The spin carries on from the charge and now counts in full.
  visual_spin_ += delta * fire_visual_spin_speed;
  set_visual_rotation(aim_angle() - MOUTH_FORWARD_ANGLE + visual_spin_ + std::sin(19.0 * state_timer_) * 0.12);

  // A short push against the aim, requested anew each step, so it needs no explicit cancel when
  // the shot ends.
  if (recoil) {
    if (auto* movement = context->controller<MovementController>())
      movement->submit_request(MovementRequest::set_velocity_for_duration(
          this, -aim_direction_ * static_cast<float>(recoil_speed), RECOIL_REQUEST_DURATION, recoil_priority,
          RECOIL_TAG));
  }
  // The beam swings up to 0.18 rad to either side of the aim, about 180 px at a distance of 1000.
  // The sprite's spin does not turn it, though it does move the muzzle.
  if (WoofrelLaserBeam* beam = laser_beam_.get())
    beam->set_beam_direction(
        aim_direction_.rotated(static_cast<float>(std::sin(11.0 * state_timer_) * fire_beam_sweep_radians)));
  if (is_stage_finished(fire_sound_, fire_duration_)) finish_cycle();
}

void WoofrelLaserAbility::finish_cycle() {
  cleanup_effects();
  restore_rotation();
  target_.reset();
  state_ = State::READY;
  cooldown_remaining_ = cooldown;
  state_timer_ = 0.0;
  finish_fire_after_battle_ = false;
  last_charge_stage_ = -1;
}

// ---------------------------------------------------------------- effects

void WoofrelLaserAbility::spawn_orb() {
  remove_orb();
  ActorBody* body = get_body();
  // Without an effect root the charge goes on with no orb; charging_step checks for that.
  if (!body || !body->vfx_root) return;
  auto* orb = body->vfx_root->make_child<WoofrelChargeOrb>();
  orb->setup(body, mouth_local_offset, charge_orb_max_radius);
  charge_orb_ = orb;
}

void WoofrelLaserAbility::remove_orb() {
  // The node is freed later, but the reference is dropped now, so no further step touches it.
  if (WoofrelChargeOrb* orb = charge_orb_.get()) orb->queue_free();
  charge_orb_.reset();
}

void WoofrelLaserAbility::spawn_beam() {
  if (WoofrelLaserBeam* old = laser_beam_.get()) old->queue_free();
  laser_beam_.reset();
  engine::Node2D* root = context->projectile_root.get();
  // Without a live projectile root the shot runs its full length with no beam and so deals no
  // damage.
  if (!root || root->is_queued_for_deletion()) return;
  auto* beam = root->make_child<WoofrelLaserBeam>();
  beam->setup(get_body(), get_roster(), get_damage_gate(), mouth_local_offset, laser_range,
              beam_width, damage_per_second, damage_tick_interval, damage_ramp_per_tick);
  beam->set_beam_direction(aim_direction_);
  laser_beam_ = beam;
}

// Leaves the state, the timers and the sprite's rotation to the caller. Calling it again is
// harmless, as the references are empty by then.
void WoofrelLaserAbility::cleanup_effects() {
  remove_orb();
  if (WoofrelLaserBeam* beam = laser_beam_.get()) beam->queue_free();
  laser_beam_.reset();
  stop_stage_sound(charge_sound_);
  stop_stage_sound(fire_sound_);
}

void WoofrelLaserAbility::set_visual_rotation(double rotation) {
  ActorBody* body = get_body();
  if (body && body->visual_root) body->visual_root->set_rotation(rotation);
}

// Before the first charge the stored value is 0.
void WoofrelLaserAbility::restore_rotation() { set_visual_rotation(base_visual_rotation_); }

}  // namespace game
