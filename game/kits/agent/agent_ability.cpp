/*
 * Drives the agent's attacks from on_physics_tick, which refreshes the charge bar and aim marker
 * and then hands the step to the function for the current state. Those functions count down with
 * run_timer and move on through enter. Bullets report back through signals: a hit raises
 * hit_charge_ and may set sniper_queued_, which the READY and pistol steps poll through
 * try_sniper. Bodies, bullets, bar and marker are held by weak handles, so their pointers are
 * fetched and tested again at each use. cancel_runtime is the shared way out to INACTIVE, and
 * on_battle_started is what leads back to READY.
 */
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/kits/agent/agent_ability.hpp"

#include <cmath>

#include "engine/core/registry.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/line2d.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/kits/agent/agent_charge_bar.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/kits/agent/agent_bullet_projectile.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/agent_ability", AgentAbility);

namespace {

const StringName ACTION_PISTOL("agent_pistol");
const StringName ACTION_SNIPER("agent_sniper");
// Same text as ACTION_SNIPER but another use: this one labels the damage request, the other names
// the action.
const StringName TAG_SNIPER("agent_sniper");
const StringName TAG_SNIPER_AIM("agent_sniper_aim");
const StringName ANIM_PISTOL("pistol");
const StringName ANIM_SNIPER("sniper");
const StringName SFX_PISTOL("pistol_shot");
const StringName SFX_SNIPER_READY("sniper_ready");
const StringName SFX_SNIPER_SHOT("sniper_shot");

// Compared with squared lengths, so a vector shorter than about 0.01 counts as having no
// direction.
constexpr float MIN_DIRECTION_SQUARED = 0.0001f;
// Waits are sums of float steps; a timer this close to 0 has run out, so a
// wait that is a whole number of steps ends on its step and not one later.
constexpr double TIMER_EPSILON = 1e-6;

// The trace narrows from the first width to the second while it fades, both over TRACE_FADE
// seconds.
constexpr double TRACE_WIDTH = 6.0;
constexpr double TRACE_END_WIDTH = 1.0;
constexpr double TRACE_FADE = 0.12;
const Color TRACE_COLOR(1.0f, 0.94f, 0.75f, 0.95f);
// Seconds for the kick and for the return; they run one after the other, 0.26 s in all.
constexpr double RECOIL_OUT = 0.08;
constexpr double RECOIL_BACK = 0.18;
constexpr double MARKER_SPIN = 2.4;  // rad per second
const Color MARKER_TINT(1.0f, 1.0f, 1.0f, 0.92f);

}  // namespace

// ---------------------------------------------------------------- lifecycle

void AgentAbility::setup(const ActorContextPtr& p_context) {
  BaseAbility::setup(p_context);
  ActorBody* body = get_body();
  // The resting angle of the visual. Recoil swings away from it and back, and cancel_runtime
  // restores it.
  base_visual_rotation_ = body && body->visual_root ? body->visual_root->get_rotation() : 0.0;
  ensure_charge_bar();
  update_charge_bar(0.0);
}

void AgentAbility::teardown() {
  cancel_runtime(true);
  if (AgentChargeBar* bar = charge_bar_.get()) bar->queue_free();
  charge_bar_.reset();
}

// cancel_runtime has to come first. It leaves the state INACTIVE, which the lines below turn into
// READY, and it puts the visual back at its resting angle, so a recoil cut short is not read below
// as the new resting angle. Bullets already in flight are kept.
void AgentAbility::on_battle_started() {
  cancel_runtime(false);
  hit_charge_ = 0;
  charge_flash_time_ = 0.0;
  sniper_queued_ = false;
  state_ = State::READY;
  ActorBody* body = get_body();
  base_visual_rotation_ = body && body->visual_root ? body->visual_root->get_rotation() : 0.0;
  ensure_charge_bar();
  if (AgentChargeBar* bar = charge_bar_.get()) bar->show();
  update_charge_bar(0.0);
}

void AgentAbility::on_battle_resolved() { cancel_runtime(true); }
void AgentAbility::on_battle_ended() { cancel_runtime(true); }
void AgentAbility::on_actor_died() { cancel_runtime(true); }

// Returns everything the two cycles may have started: marker, actions, recoil, pose angle and bar.
// A repeated call finds the weak handles empty, so the resolved, ended and died callbacks may
// follow one another. hit_charge_ is left as it is; the next battle start or the next sniper aim
// clears it.
void AgentAbility::cancel_runtime(bool clear_bullets) {
  state_ = State::INACTIVE;
  state_timer_ = 0.0;
  burst_index_ = 0;
  sniper_target_.reset();
  sniper_queued_ = false;
  remove_aim_marker();
  if (auto* actions = context ? context->controller<ActionController>() : nullptr) {
    actions->clear_action(ACTION_PISTOL, this);
    actions->clear_action(ACTION_SNIPER, this);
  }
  // The tween must stop before the angle is restored, or its next update would write over it.
  stop_recoil();
  ActorBody* body = get_body();
  if (body && body->visual_root) body->visual_root->set_rotation(base_visual_rotation_);
  if (AgentChargeBar* bar = charge_bar_.get()) bar->hide();
  if (clear_bullets) remove_all_bullets();
}

// ---------------------------------------------------------------- the step

bool AgentAbility::may_act() const {
  ActorBody* body = get_body();
  BattleState* battle = get_battle();
  // The step functions use get_body() without a null test and rely on this check having passed in
  // the same tick.
  return enabled && body && body->is_alive() && battle && battle->is_battle_active();
}

// Bar and marker are updated ahead of the may_act gate, so they keep following the fighters while
// the state machine and its timer stand still.
void AgentAbility::on_physics_tick(double delta) {
  std::erase_if(active_bullets_, [](const engine::Weak<AgentBulletProjectile>& b) { return !b.get(); });
  ensure_charge_bar();
  update_charge_bar(delta);
  update_aim_marker(delta);
  if (!may_act()) return;
  // One step function runs per tick. A state entered during this tick gets its first step, and its
  // first countdown, on the next one.
  switch (state_) {
    case State::INACTIVE: break;
    case State::READY: step_ready(); break;
    case State::PISTOL_WINDUP: step_pistol_windup(delta); break;
    case State::PISTOL_BURST: step_pistol_burst(delta); break;
    case State::PISTOL_RECOVERY: step_pistol_recovery(delta); break;
    case State::SNIPER_AIM: step_sniper_aim(delta); break;
    case State::FOLLOWUP_DELAY: step_followup_delay(delta); break;
    case State::FOLLOWUP_POSE: step_followup_pose(delta); break;
    case State::SNIPER_RECOVERY: step_sniper_recovery(delta); break;
  }
}

// Time past zero is not carried into the next state. With steps of 1/60 s, a wait of 0.12 s has
// 0.003 s left after seven steps and ends on the eighth, at about 0.133 s.
bool AgentAbility::run_timer(double delta) {
  state_timer_ -= delta;
  return state_timer_ <= TIMER_EPSILON;
}

// The clamp lets callers pass a difference that may be negative, as the sniper recovery does.
void AgentAbility::enter(State state, double timer) {
  state_ = state;
  state_timer_ = std::max(timer, 0.0);
}

// The charge is tested beside the flag because the required count is read afresh each time: with 4
// hits held, lowering the requirement to 4 makes the shot due without another hit.
bool AgentAbility::should_start_sniper_now() const { return sniper_queued_ || hit_charge_ >= get_required_charge(); }

// False means not charged, no enemy, or a refused action, and in all three cases state_ is
// unchanged. The READY and pistol steps call this before they touch their timer, so a full charge
// cuts into a pistol cycle at any point and a failed try lets that cycle carry on.
bool AgentAbility::try_sniper() { return should_start_sniper_now() && start_sniper_aim(); }

void AgentAbility::step_ready() {
  if (try_sniper()) return;
  // A refused request leaves the state at READY, so the next step asks again. Without a controller
  // the cycle starts unannounced.
  if (auto* actions = context->controller<ActionController>()) {
    double duration = pistol_windup + std::max(pistol_burst_count - 1, 0) * pistol_burst_interval + pistol_recovery;
    if (!actions->submit_request(
            ActionRequest::start(this, ACTION_PISTOL, std::max(duration, 0.01), action_priority)))
      return;
  }
  enter(State::PISTOL_WINDUP, pistol_windup);
}

void AgentAbility::step_pistol_windup(double delta) {
  if (try_sniper() || !run_timer(delta)) return;
  if (!find_target()) {
    // The pistol action is left to lapse on its own.
    enter(State::READY, 0.0);
    return;
  }
  burst_index_ = 0;
  // enter must precede the first bullet. Firing sets the timer to the burst interval, or switches
  // to recovery when no enemy is left, and a later enter would undo either.
  enter(State::PISTOL_BURST, 0.0);
  fire_next_pistol_bullet();
}

// burst_index_ counts bullets already fired. With the defaults they leave at 0, 0.12 and 0.24 s
// after the wind-up, and recovery begins one more interval later, at 0.36 s, apart from rounding
// to whole steps.
void AgentAbility::step_pistol_burst(double delta) {
  if (try_sniper() || !run_timer(delta)) return;
  if (burst_index_ < std::max(pistol_burst_count, 0)) {
    fire_next_pistol_bullet();
  } else {
    start_pistol_recovery();
  }
}

void AgentAbility::step_pistol_recovery(double delta) {
  if (try_sniper() || !run_timer(delta)) return;
  enter(State::READY, 0.0);
}

void AgentAbility::step_sniper_aim(double delta) {
  stop_motion();
  // A change of target does not restart the aim timer, so the shot comes at the same moment
  // whoever is marked by then.
  refresh_sniper_target();
  ActorBody* body = get_body();
  ActorBody* target = sniper_target_.get();
  if (is_valid_enemy(target)) {
    face(target->get_global_position() - body->get_global_position());
    // Submitted again on each aim step with a lock 0.08 s longer than the step, so the pose
    // bridges the gap to the next request and turns with the target.
    play_pose(ANIM_SNIPER, sniper_action_priority, std::max(delta + 0.08, 0.08));
  }
  if (!run_timer(delta)) return;
  // The refresh above may have found nobody. The cycle then ends without a shot, and the charge
  // stays spent because it was cleared when aiming began.
  if (!is_valid_enemy(sniper_target_.get())) {
    finish_sniper_cycle();
    return;
  }
  fire_sniper_shot();
  remove_aim_marker();
  enter(State::FOLLOWUP_DELAY, followup_pistol_delay);
}

// From here to the end of the cycle try_sniper is not polled. Hits by bullets still in flight do
// add charge, but a shot they earn waits for READY.
void AgentAbility::step_followup_delay(double delta) {
  if (!run_timer(delta)) return;
  enter(State::FOLLOWUP_POSE, followup_pistol_pose_time);
  play_pose(ANIM_PISTOL, action_priority, std::max(followup_pistol_pose_time, 0.08));
}

void AgentAbility::step_followup_pose(double delta) {
  if (!run_timer(delta)) return;
  fire_followup_bullet();
  // The pose time is taken out of the recovery, so both together last sniper_recovery: 0.12 s of
  // pose and 0.18 s here with the defaults.
  enter(State::SNIPER_RECOVERY, sniper_recovery - followup_pistol_pose_time);
}

void AgentAbility::step_sniper_recovery(double delta) {
  if (run_timer(delta)) finish_sniper_cycle();
}

// ---------------------------------------------------------------- targets

bool AgentAbility::is_valid_enemy(const ActorBody* candidate) const {
  ActorBody* body = get_body();
  // A null candidate fails the first test, and a dead agent has no valid enemies at all.
  return candidate && body && candidate != body && candidate->team_id != body->team_id && candidate->is_alive() &&
         body->is_alive();
}

ActorBody* AgentAbility::find_target() const {
  if (!context) return nullptr;
  return find_nearest_enemy(get_body(), get_roster());
}

// ---------------------------------------------------------------- pistol

void AgentAbility::fire_next_pistol_bullet() {
  // The nearest enemy is looked up for each bullet, so one burst can spread over several targets
  // as they move or die.
  ActorBody* target = find_target();
  if (!target) {
    start_pistol_recovery();
    return;
  }
  ActorBody* body = get_body();
  Vec2 direction = target->get_global_position() - body->get_global_position();
  // Standing on top of the target gives no direction, so the bullet goes to the right rather than
  // being normalised from almost nothing.
  direction = direction.length_squared() <= MIN_DIRECTION_SQUARED ? Vec2(1.0f, 0.0f) : direction.normalized();
  // Facing has to be settled before the pose and the spawn, since both read facing_left_, the
  // spawn through get_muzzle_position.
  face(direction);
  float spread = 0.0f;
  // The index is clamped to the last entry. With the default list the bullets turn by -0.09, 0 and
  // 0.09 rad, and a fourth would reuse 0.09. An empty list means no turn.
  if (!bullet_spread.empty())
    spread = bullet_spread[std::min(static_cast<std::size_t>(std::max(burst_index_, 0)), bullet_spread.size() - 1)];
  // With the defaults the lock is 0.12 + 0.08 = 0.2 s, longer than the gap between bullets, so the
  // pose holds through the burst.
  play_pose(ANIM_PISTOL, action_priority, std::max(pistol_burst_interval + 0.08, followup_pistol_pose_time));
  // A positive spread turns clockwise on screen (y points down).
  spawn_pistol_bullet(direction.rotated(spread));
  play_sound(SFX_PISTOL, "agent_pistol_shot", 0.04, sfx_volume_db + pistol_volume_db, 20);
  ++burst_index_;
  state_timer_ = std::max(pistol_burst_interval, 0.0);
}

void AgentAbility::start_pistol_recovery() { enter(State::PISTOL_RECOVERY, pistol_recovery); }

void AgentAbility::spawn_pistol_bullet(Vec2 direction) {
  engine::Node2D* root = context ? context->projectile_root.get() : nullptr;
  if (bullet_scene.empty() || !root || root->is_queued_for_deletion()) return;
  std::unique_ptr<engine::Node> made = engine::scene_registry().create(bullet_scene);
  auto* bullet = dynamic_cast<AgentBulletProjectile*>(made.get());
  // A scene of another type is destroyed here with the unique_ptr, as it has not been handed to a
  // parent yet.
  if (!bullet) return;
  // The parent takes ownership, and it must do so before setup, which places the bullet in global
  // coordinates. The raw pointer stays usable afterwards.
  root->add_child(std::move(made));
  bullet->setup(get_muzzle_position(), direction, get_body(), get_damage_gate(), pistol_damage);
  // The callbacks capture the id and not the pointer, so they need nothing from a bullet that is
  // going away. Expiry and leaving the tree both report; whichever comes second finds no entry to
  // erase.
  engine::ObjectId id = bullet->get_instance_id();
  bullet->enemy_hit.connect([this](ActorBody*) { on_bullet_enemy_hit(); }, this);
  bullet->expired.connect([this, id] { forget_bullet(id); }, this);
  bullet->tree_exiting.connect([this, id] { forget_bullet(id); }, this);
  active_bullets_.emplace_back(bullet);
}

void AgentAbility::on_bullet_enemy_hit() {
  BattleState* battle = get_battle();
  if (!get_body() || !battle || !battle->is_battle_active()) return;
  int required = get_required_charge();
  // Hits beyond a full bar are lost: with 5 required, the fifth sets the queue flag and a sixth
  // leaves the charge at 5.
  hit_charge_ = std::min(hit_charge_ + 1, required);
  if (hit_charge_ >= required) sniper_queued_ = true;
  update_charge_bar(0.0);
}

void AgentAbility::forget_bullet(engine::ObjectId bullet_id) {
  std::erase_if(active_bullets_,
                [bullet_id](const engine::Weak<AgentBulletProjectile>& b) { return b.id() == bullet_id; });
}

void AgentAbility::remove_all_bullets() {
  // Take the list first: a freed bullet forgets itself.
  std::vector<engine::Weak<AgentBulletProjectile>> bullets;
  bullets.swap(active_bullets_);
  for (const auto& b : bullets)
    if (AgentBulletProjectile* bullet = b.get()) bullet->queue_free();
}

// ---------------------------------------------------------------- sniper

bool AgentAbility::start_sniper_aim() {
  ActorBody* target = find_target();
  // Keeps the shot pending, so the pistol steps go on retrying until an enemy is found.
  if (!target) {
    sniper_queued_ = true;
    return false;
  }
  if (auto* actions = context->controller<ActionController>()) {
    // With the defaults this asks for 0.75 + 0.5 + 0.12 + 0.3 = 1.67 s. The states themselves take
    // about 1.55 s, as the pose time is deducted from the recovery, and finish_sniper_cycle then
    // clears the action.
    double duration = sniper_aim_time + followup_pistol_delay + followup_pistol_pose_time + sniper_recovery;
    if (!actions->submit_request(
            ActionRequest::start(this, ACTION_SNIPER, std::max(duration, 0.01), sniper_action_priority)))
      return false;
  }
  // Charge and flag are given up only once the request is accepted, so a refusal costs nothing.
  // They are spent at the start of the aim, which lets hits landing during it count towards the
  // next shot.
  sniper_queued_ = false;
  hit_charge_ = 0;
  update_charge_bar(0.0);
  enter(State::SNIPER_AIM, sniper_aim_time);
  sniper_target_ = target;
  face(target->get_global_position() - get_body()->get_global_position());
  play_pose(ANIM_SNIPER, sniper_action_priority, std::max(sniper_aim_time + 0.1, 0.1));
  show_aim_marker(target);
  play_sound(SFX_SNIPER_READY, "agent_sniper_ready", 0.1, sfx_volume_db + sniper_ready_volume_db, 35);
  return true;
}

void AgentAbility::refresh_sniper_target() {
  // A valid target is kept even when another enemy comes nearer; a new one is chosen only after
  // this one dies, vanishes or stops being an enemy.
  if (is_valid_enemy(sniper_target_.get())) return;
  ActorBody* next = find_target();
  sniper_target_ = next;
  if (next) show_aim_marker(next);
}

void AgentAbility::fire_sniper_shot() {
  ActorBody* target = sniper_target_.get();
  if (!target) return;
  // No line of sight and no travel time: only the damage gate decides.
  Vec2 hit_point = target->get_presented_global_position();
  Vec2 muzzle = get_muzzle_position();
  play_sound(SFX_SNIPER_SHOT, "agent_sniper_shot", 0.1, sfx_volume_db, 40);
  // Everything that needs the target's position is settled before the damage goes in. The recoil
  // afterwards uses the stored hit point and never touches the target, which the damage may have
  // removed.
  draw_sniper_trace(muzzle, hit_point);
  if (DamageGate* combat = get_damage_gate())
    combat->submit_damage(DamageRequest::create(get_body(), target, sniper_damage, hit_point, {TAG_SNIPER}));
  play_recoil(hit_point);
}

void AgentAbility::fire_followup_bullet() {
  // Aims at whoever is nearest now, which need not be the sniper's target. The bullet flies
  // without spread and charges the bar like those of a burst.
  ActorBody* target = find_target();
  if (!target) return;
  Vec2 direction = target->get_global_position() - get_body()->get_global_position();
  // Fires nothing when the two positions coincide, where the burst would fall back to the right.
  if (direction.length_squared() <= MIN_DIRECTION_SQUARED) return;
  direction = direction.normalized();
  face(direction);
  play_pose(ANIM_PISTOL, action_priority, std::max(followup_pistol_pose_time, 0.08));
  spawn_pistol_bullet(direction);
  play_sound(SFX_PISTOL, "agent_pistol_shot", 0.04, sfx_volume_db + pistol_volume_db, 20);
}

void AgentAbility::finish_sniper_cycle() {
  // After a shot the marker is already gone; this covers a cycle that ended without a target.
  remove_aim_marker();
  sniper_target_.reset();
  if (auto* actions = context->controller<ActionController>())
    actions->clear_action(ACTION_SNIPER, this);
  enter(State::READY, 0.0);
}

// ---------------------------------------------------------------- pose, sound, motion

Vec2 AgentAbility::get_muzzle_position() const {
  ActorBody* body = get_body();
  if (!body) return Vec2();
  // The facing alone picks the side, whatever the sign of the tuned offset. The default (40, 2)
  // becomes (-40, 2) when facing left.
  float x = std::abs(muzzle_offset.x);
  return body->get_presented_global_position() + Vec2(facing_left_ ? -x : x, muzzle_offset.y);
}

void AgentAbility::face(Vec2 direction) {
  // Too short a vector keeps the previous facing. One pointing straight up or down has x = 0 and
  // turns the agent right.
  if (direction.length_squared() <= MIN_DIRECTION_SQUARED) return;
  facing_left_ = direction.x < 0.0f;
}

void AgentAbility::play_pose(StringName animation, int priority, double lock) {
  if (auto* anim = context->controller<AnimationController>())
    anim->submit_request(AnimationRequest::play(this, animation, priority, lock, facing_left_));
}

void AgentAbility::play_sound(StringName key, StringName cooldown_key, double cooldown, double volume_db,
                              int priority) {
  play_actor_sound(get_body(), this, key, priority, cooldown_key, cooldown, volume_db);
}

void AgentAbility::stop_motion() {
  if (auto* movement = context->controller<MovementController>())
    movement->submit_request(MovementRequest::stop(this, movement_stop_priority, TAG_SNIPER_AIM));
}

// ---------------------------------------------------------------- charge bar

double AgentAbility::body_radius() const {
  const ActorDefinition* def = get_definition();
  return def ? def->body_radius : ActorDefinition().body_radius;
}

AgentChargeBar* AgentAbility::get_charge_bar() const { return charge_bar_.get(); }
ActorBody* AgentAbility::get_sniper_target() const { return sniper_target_.get(); }

void AgentAbility::ensure_charge_bar() {
  // Runs every step, so a bar that could not be made yet, or that has been freed, is made as soon
  // as the body has a vfx_root.
  if (charge_bar_.get()) return;
  ActorBody* body = get_body();
  if (!body || !body->vfx_root) return;
  auto* bar = body->vfx_root->make_child<AgentChargeBar>();
  // A bar made while INACTIVE starts hidden, and on_battle_started shows it.
  bar->set_visible(state_ != State::INACTIVE);
  charge_bar_ = bar;
}

// The flash clock runs only while the bar is full and restarts from 0 otherwise. Passing a delta
// of 0 redraws a changed charge at once without advancing it.
void AgentAbility::update_charge_bar(double delta) {
  int required = get_required_charge();
  if (hit_charge_ >= required) {
    charge_flash_time_ += 8.0 * delta;
  } else {
    charge_flash_time_ = 0.0;
  }
  if (AgentChargeBar* bar = charge_bar_.get()) bar->update_bar(required, hit_charge_, charge_flash_time_, body_radius());
}

// ---------------------------------------------------------------- aim marker

engine::Node* AgentAbility::world_effect_root() const {
  // Effects hang in the world and not under the agent, so they do not move with it. The body's
  // parent stands in when the projectile root is missing or about to be freed.
  if (context)
    if (engine::Node2D* root = context->projectile_root.get())
      if (!root->is_queued_for_deletion()) return root;
  ActorBody* body = get_body();
  return body ? body->get_parent() : nullptr;
}

engine::Sprite2D* AgentAbility::get_aim_marker() const { return aim_marker_.get(); }

void AgentAbility::show_aim_marker(ActorBody* target) {
  // Set even when a marker exists, so changing target moves the same sprite and keeps its spin.
  marker_target_ = target;
  engine::Sprite2D* marker = aim_marker_.get();
  if (!marker) {
    // Without a world effect root there is nothing to show it in.
    engine::Node* root = world_effect_root();
    if (!root) return;
    marker = root->make_child<engine::Sprite2D>("AgentAimMarker");
    marker->set_texture(engine::load_texture(AIM_MARKER_TEXTURE));
    marker->set_z_index(120);
    if (const auto& texture = marker->get_texture(); texture && texture->get_width() > 0) {
      // Scales by width alone and keeps the proportions: a texture 200 pixels wide would get 100 /
      // 200 = 0.5 with the default size.
      float s = static_cast<float>(aim_marker_size / texture->get_width());
      marker->set_scale(Vec2(s, s));
    }
    aim_marker_ = marker;
  }
  marker->set_modulate(MARKER_TINT);
  // Places the marker at once, so it is not left at its parent's origin until the next step.
  update_aim_marker(0.0);
}

void AgentAbility::update_aim_marker(double delta) {
  engine::Sprite2D* marker = aim_marker_.get();
  if (!marker) return;
  ActorBody* target = marker_target_.get();
  if (!is_living(target)) {
    remove_aim_marker();
    return;
  }
  // Since y points down, subtracting this lifts the marker by 15% of the half height, 7.2 units
  // for the fallback of 48.
  Vec2 raised(0.0f, static_cast<float>(0.15 * marked_half_height(target)));
  marker->set_global_position(target->get_presented_global_position() - raised);
  marker->set_rotation(marker->get_rotation() + MARKER_SPIN * delta);
}

void AgentAbility::remove_aim_marker() {
  if (engine::Sprite2D* marker = aim_marker_.get()) marker->queue_free();
  aim_marker_.reset();
  marker_target_.reset();
}

double AgentAbility::marked_half_height(const ActorBody* actor) {
  if (!actor || !actor->definition) return half_height_of(actor);
  // Fighters sharing one definition share the cached height. A change made inside that same
  // definition is not picked up until another one has been marked.
  if (actor->definition != marked_definition_) {
    marked_definition_ = actor->definition;
    marked_half_height_ = half_height_of(actor);
  }
  return marked_half_height_;
}

double AgentAbility::half_height_of(const ActorBody* actor) const {
  const ActorDefinition* def = actor ? actor->definition.get() : nullptr;
  if (!def) return FALLBACK_HALF_HEIGHT;
  if (def->sprite_frames) {
    // Measures the first frame of the default animation whatever is playing, so the marker does
    // not jump between poses. A texture 128 high at scale 0.75 gives 48.
    std::string frame = def->sprite_frames->first_frame(def->default_animation);
    if (!frame.empty()) {
      if (auto texture = engine::load_texture(frame)) {
        double scale_y = def->get_animation_scale_vector(def->default_animation).y;
        return texture->get_height() * scale_y / 2.0;
      }
    }
  }
  return std::max(def->body_radius, FALLBACK_HALF_HEIGHT);
}

// ---------------------------------------------------------------- trace and recoil

void AgentAbility::draw_sniper_trace(Vec2 from, Vec2 to) {
  engine::Node* root = world_effect_root();
  if (!root) return;
  auto* line = root->make_child<engine::Line2D>("AgentSniperTrace");
  line->set_z_index(110);
  line->set_global_position(from);
  // Points are relative to the line's own position, so the muzzle is the zero vector and the far
  // end is the difference.
  line->set_points({Vec2(), to - from});
  line->set_width(TRACE_WIDTH);
  line->set_default_color(TRACE_COLOR);
  line->set_antialiased(true);
  engine::Tween* tween = line->create_tween();
  // Fade and narrowing run side by side; chain() below holds the removal back until both are done.
  tween->set_parallel(true);
  tween->tween_float(
      [line](double a) {
        Color c = TRACE_COLOR;
        c.a = static_cast<float>(a);
        line->set_default_color(c);
      },
      TRACE_COLOR.a, 0.0, TRACE_FADE);
  tween->tween_float([line](double w) { line->set_width(w); }, TRACE_WIDTH, TRACE_END_WIDTH, TRACE_FADE);
  tween->chain()->tween_callback([line] { line->queue_free(); });
}

void AgentAbility::play_recoil(Vec2 hit_point) {
  ActorBody* body = get_body();
  if (!body || !body->visual_root) return;
  engine::Node2D* visual = body->visual_root;
  float dx = hit_point.x - get_muzzle_position().x;
  // A hit to the right gives +1, and subtracting the angle turns the visual anticlockwise, which
  // lifts the side of the muzzle. A hit to the left mirrors this, and a hit straight above or
  // below uses the facing.
  double side = dx > 0.0f ? 1.0 : dx < 0.0f ? -1.0 : (facing_left_ ? -1.0 : 1.0);
  stop_recoil();
  // The tween can outlive the visual, so both callbacks look it up through a weak handle each
  // time.
  engine::Weak<engine::Node2D> weak(visual);
  auto getter = [weak] { return weak.get() ? weak.get()->get_rotation() : 0.0; };
  auto setter = [weak](double r) {
    if (engine::Node2D* v = weak.get()) v->set_rotation(r);
  };
  engine::Tween* tween = create_tween();
  // Both goals are measured from the resting angle and not from the current one, so shots in quick
  // succession do not add up to a lasting tilt.
  tween->tween_float_from_current(getter, setter, base_visual_rotation_ - sniper_recoil_angle * side, RECOIL_OUT);
  tween->tween_float_from_current(getter, setter, base_visual_rotation_, RECOIL_BACK);
  recoil_tween_id_ = tween->get_instance_id();
}

void AgentAbility::stop_recoil() {
  // The tween may have finished and gone, so it is looked up by id, and a failed lookup leaves
  // nothing to kill.
  if (auto* running = dynamic_cast<engine::Tween*>(engine::Object::from_id(recoil_tween_id_))) running->kill();
  recoil_tween_id_ = 0;
}

}  // namespace game
