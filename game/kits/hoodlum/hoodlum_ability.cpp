// Riding, the burnout, the wheelie dash and the crash split. The on-foot
// modes, the cigarettes, the remount and the DJ track are in hoodlum_on_foot.cpp.
#include "game/kits/hoodlum/hoodlum_ability.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/render/canvas.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/physics_body.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/kit_files.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/kits/hoodlum/hoodlum_keys.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/hoodlum_ability", HoodlumAbility);

namespace {
// Must stay the same string for registering the files and for looking them up in preload_scooter.
constexpr const char* KIND = "scripts/abilities/hoodlum_ability";
// The scooter's sounds and pictures (it is made mid-battle) and his cigarette.
[[maybe_unused]] const bool kit_files_named = register_kit_files(KIND, [] {
  KitFiles files;
  // If the scooter's definition cannot be loaded, the list still carries the cigarette picture.
  if (ConstActorDefinitionPtr scooter = ActorCatalog::load_actor_definition(hoodlum_keys::SCOOTER_ACTOR_PATH)) {
    for (const auto& [key, path] : scooter->audio_library) files.sounds.push_back(path);
    files.images = ActorBody::image_paths_of(*scooter);
  }
  files.images.push_back(hoodlum_keys::CIGARETTE_IMAGE);
  return files;
});
}  // namespace

namespace {

Vec2 move_toward_zero(Vec2 v, double by) {
  const double speed = v.length();
  // A brake stronger than the speed stops the vector; scaling on would turn it round. Otherwise
  // the direction stays: speed 300 braked by 50 is scaled by 250/300.
  if (speed <= by || speed <= 0.0) return Vec2();
  return v * ((speed - by) / speed);
}

// The burnout rocks the picture on the wall clock, as an engine idling does.
double real_time_msec(const engine::Node* node) {
  const engine::SceneTree* tree = node ? node->get_tree() : nullptr;
  // Without a tree the time is 0, which leaves the rocking picture level.
  return tree ? tree->get_real_time() * 1000.0 : 0.0;
}

}  // namespace

// --- set-up and lifecycle ---

void HoodlumAbility::setup(const ActorContextPtr& p_context) {
  BaseAbility::setup(p_context);
  scooter_hp_ = scooter_max_hp;
  human_hp_ = human_max_hp;
  const ActorDefinition* definition = get_definition();
  if (definition && definition->collision_profile) {
    // Both outlines are built once here and swapped by set_mode. Without a collision profile they
    // stay empty, and apply_shape then leaves the body's shape alone.
    riding_shape_ = definition->collision_profile->create_shape_for_animation(definition, hoodlum_keys::ANIM_RIDING_IDLE);
    on_foot_shape_ = definition->collision_profile->create_shape_for_animation(definition, hoodlum_keys::ANIM_LANDED);
  }
  preload_scooter();
  // Tells take_pool_from_health that no mode has been entered yet. Otherwise the first set_mode
  // would overwrite the pools filled above with whatever the controller holds.
  mode_set_ = false;
  set_mode(Mode::RIDING_IDLE);
}

void HoodlumAbility::preload_scooter() {
  // The scooter is made mid-battle: its sounds and frames and his cigarette are
  // decoded now, with his own, so no frame of the battle waits for a file.
  ActorBody* body = get_body();
  if (!body) return;
  // The same list that was registered under KIND; the body keeps hold of what is loaded from it.
  const KitFiles files = kit_files_of(KIND);
  for (const std::string& path : files.sounds) body->keep_loaded(engine::AudioStream::load(path));
  for (const std::string& path : files.images) body->keep_loaded(engine::load_texture(path));
}

void HoodlumAbility::teardown() { cleanup_owned_nodes(); }

void HoodlumAbility::on_actor_died() { cleanup_owned_nodes(); }

// Reached from teardown, from death and from each step that finds him dead. A repeat call meets an
// empty scooter pointer and an empty cigarette list.
void HoodlumAbility::cleanup_owned_nodes() {
  stop_dj_track();
  forget_scooter(true);
  for (Cigarette& cigarette : cigarettes_) remove_cigarette_node(cigarette);
  cigarettes_.clear();
}

bool HoodlumAbility::is_riding_scooter() const { return is_riding_mode(mode_); }

bool HoodlumAbility::is_riding_mode(Mode mode) const {
  // These three modes live on the scooter's health; the other three use his own.
  return mode == Mode::RIDING_IDLE || mode == Mode::BURNOUT_AIM || mode == Mode::WHEELIE_DASH;
}

HealthController* HoodlumAbility::health() const {
  return context ? context->controller<HealthController>() : nullptr;
}

// --- the two pools ---

void HoodlumAbility::take_pool_from_health() {
  HealthController* h = health();
  // Must run while mode_ still names the old mode, since that decides which pool receives the
  // controller's value.
  if (!h || !mode_set_) return;
  // A heal reaches the controller only; this keeps it when the pools change over.
  (is_riding_mode(mode_) ? scooter_hp_ : human_hp_) = h->current_hp;
}

void HoodlumAbility::put_pool_into_health(bool riding) {
  HealthController* h = health();
  if (!h) return;
  if (riding) {
    // The maximum is written first, so the current health is never set against the other pool's
    // maximum.
    h->max_hp = scooter_max_hp;
    h->set_current_hp(scooter_hp_);
  } else {
    h->max_hp = human_max_hp;
    // He comes off the scooter with at least 1 health, even if his stored pool was at 0. The inner
    // max keeps the upper bound from falling below the lower one.
    h->set_current_hp(std::clamp(human_hp_, 1.0, std::max(1.0, human_max_hp)));
  }
}

void HoodlumAbility::on_damage_applied(double, ActorBody*, const Tags&) {
  HealthController* h = health();
  if (!h) return;
  // The mode says whose health the blow took. CRASH_SPLIT already counts as on foot, so the crash
  // damage he takes at the end of a split comes out of his own pool.
  if (is_riding_mode(mode_)) {
    scooter_hp_ = h->current_hp;
    // The blow that empties the scooter throws him off instead of killing him.
    if (scooter_hp_ <= 0.0) split_from_scooter(true);
  } else {
    human_hp_ = h->current_hp;
  }
}

// --- modes ---

void HoodlumAbility::set_mode(Mode mode) {
  ActorBody* body = get_body();
  // Entries that put a pool back first keep what the controller holds now
  // (heals included) in the pool it came from; a crash split took it itself.
  const bool writes_pool = mode == Mode::RIDING_IDLE || mode == Mode::CRASH_SPLIT || mode == Mode::ON_FOOT;
  if (writes_pool && !pool_taken_) take_pool_from_health();
  // Holds for one mode change only; the next one reads the controller again.
  pool_taken_ = false;
  mode_ = mode;
  mode_set_ = true;
  // Ends the rocking of the burnout, which would otherwise leave the picture tilted.
  set_image_rotation(0.0);
  if (body && body->animated_sprite) body->animated_sprite->set_visible(true);
  switch (mode) {
    case Mode::RIDING_IDLE:
      if (body) {
        body->set_rotation(0.0);
        body->set_mass(RIDING_MASS);
        body->set_lock_rotation(true);
      }
      play_animation(hoodlum_keys::ANIM_RIDING_IDLE);
      apply_shape(riding_shape_);
      put_pool_into_health(true);
      face_priority_target();
      break;
    case Mode::BURNOUT_AIM:
      // One timer serves all the timed modes; riding idle and on foot have no time limit and do
      // not set it.
      mode_timer_ = burnout_duration;
      if (body) body->set_mass(RIDING_MASS);
      // Comes before the facing call below, which turns him along the direction chosen here.
      lock_dash_direction();
      play_animation(hoodlum_keys::ANIM_RIDING_IDLE);
      play_sound(hoodlum_keys::BURNOUT);
      // The animation was requested with the old facing; this turns the sprite to the dash.
      face_direction(dash_dir_);
      apply_shape(riding_shape_);
      break;
    case Mode::WHEELIE_DASH:
      mode_timer_ = dash_duration;
      if (body) body->set_mass(RIDING_MASS);
      play_animation(hoodlum_keys::ANIM_WHEELIE);
      play_sound(hoodlum_keys::DRIVE);
      face_direction(dash_dir_);
      apply_shape(riding_shape_);
      break;
    case Mode::CRASH_SPLIT:
      mode_timer_ = crash_settle_time;
      if (body) body->set_mass(ON_FOOT_MASS);
      // Only stored here; step_crash turns the body by it, either way round.
      crash_spin_velocity_ = engine::rng().randf_range(-MAX_CRASH_SPIN, MAX_CRASH_SPIN);
      play_animation(hoodlum_keys::ANIM_FALLEN);
      if (body) body->set_lock_rotation(false);
      apply_shape(on_foot_shape_);
      // From here on the controller holds his own health, so the damage that split_from_scooter
      // submits next is taken from him and not from the scooter.
      put_pool_into_health(false);
      break;
    case Mode::ON_FOOT:
      play_animation(hoodlum_keys::ANIM_LANDED);
      if (body) {
        body->set_mass(ON_FOOT_MASS);
        body->set_lock_rotation(true);
        body->set_rotation(0.0);
        body->set_angular_velocity(0.0);
      }
      apply_shape(on_foot_shape_);
      // Coming from the crash, his health was read from the controller at the top of this call,
      // heals and damage included, and goes back unchanged unless it was outside the allowed
      // range.
      put_pool_into_health(false);
      face_priority_target();
      break;
    case Mode::BURNING_ATTACK:
      mode_timer_ = burning_duration;
      if (body) body->set_mass(ON_FOOT_MASS);
      play_animation(hoodlum_keys::ANIM_BURNING_ATTACK);
      if (body) {
        body->set_lock_rotation(true);
        body->set_rotation(0.0);
        body->set_angular_velocity(0.0);
      }
      apply_shape(on_foot_shape_);
      break;
  }
}

void HoodlumAbility::apply_shape(const std::optional<CollisionShapeSpec>& shape) {
  ActorBody* body = get_body();
  engine::CollisionShape2D* holder = body ? body->get_body_collision() : nullptr;
  // A missing outline or collision node leaves the present shape in place.
  if (shape && holder) holder->set_shape(ActorBody::to_physics_shape(*shape));
}

void HoodlumAbility::play_animation(StringName animation) {
  auto* animations = context ? context->controller<AnimationController>() : nullptr;
  if (!animations) return;
  animations->submit_request(AnimationRequest::play(this, animation, ANIMATION_PRIORITY, 0.0, last_face_dir_.x < 0.0f));
}

void HoodlumAbility::play_sound(StringName key) { play_actor_sound(get_body(), this, key, 0, StringName(), 0.0); }

void HoodlumAbility::set_image_rotation(double radians) {
  ActorBody* body = get_body();
  if (!body) return;
  // Turns the picture alone, not the physics body; the sprite is used only when there is no visual
  // root above it.
  if (body->visual_root) body->visual_root->set_rotation(radians);
  else if (body->animated_sprite) body->animated_sprite->set_rotation(radians);
}

// --- targets and facing ---

bool HoodlumAbility::is_enemy(const ActorBody* other) const {
  return is_enemy_of(get_body(), other);
}

ActorBody* HoodlumAbility::find_target() const {
  return find_nearest_enemy(get_body(), get_roster());
}

void HoodlumAbility::face_priority_target() {
  ActorBody* body = get_body();
  if (!body) return;
  ActorBody* target = target_body_.get();
  // Keeps the current target for as long as it lives and looks for the nearest enemy only after
  // that, so his facing does not flip between two enemies.
  if (!is_living(target)) {
    target = find_target();
    target_body_ = target;
  }
  if (target) {
    face_direction(target->get_global_position() - body->get_global_position());
    return;
  }
  Vec2 velocity = body->get_linear_velocity();
  // With no enemy left he looks where he is going; at a speed of 1 or less the old facing stays.
  if (velocity.length_squared() > 1.0f) face_direction(velocity);
}

void HoodlumAbility::face_direction(Vec2 direction) {
  // Falls back to the last facing and then to the right, so last_face_dir_ is a unit vector after
  // every call.
  if (direction.length_squared() <= 0.0001f) direction = last_face_dir_;
  if (direction.length_squared() <= 0.0001f) direction = Vec2(1.0f, 0.0f);
  last_face_dir_ = direction.normalized();
  ActorBody* body = get_body();
  if (body && body->animated_sprite) body->animated_sprite->set_flip_h(last_face_dir_.x < 0.0f);
}

// --- the step ---

void HoodlumAbility::on_physics_tick(double delta) {
  ActorBody* body = get_body();
  BattleState* battle = get_battle();
  // While motion is stopped nothing below runs, the clean-up included. With no battle at all the
  // step goes on.
  if (battle && !battle->is_actor_motion_active()) return;
  if (!context || !body || !body->is_alive()) {
    cleanup_owned_nodes();
    return;
  }
  update_dj_music();
  update_cigarettes(delta);
  // Asked again because he may have died during the two updates above; the scooter and the mode
  // are then left alone.
  if (!body->is_alive()) return;
  update_scooter(delta);
  // A mode entered inside one of these calls gets its first step on the next tick.
  switch (mode_) {
    case Mode::RIDING_IDLE: step_riding_idle(delta); break;
    case Mode::BURNOUT_AIM: step_burnout(delta); break;
    case Mode::WHEELIE_DASH: step_dash(delta); break;
    case Mode::CRASH_SPLIT: step_crash(delta); break;
    case Mode::ON_FOOT: step_on_foot(delta); break;
    case Mode::BURNING_ATTACK: step_burning_attack(delta); break;
  }
}

void HoodlumAbility::step_riding_idle(double delta) {
  if (auto* movement = context->controller<MovementController>())
    movement->submit_request(MovementRequest::keep_speed(this, riding_speed, last_face_dir_, MOVE_PRIORITY));
  // Comes after the movement request, so a new facing steers him from the next step.
  face_priority_target();
  attack_cooldown_remaining_ -= delta;
  // The cooldown keeps falling below 0 while there is no enemy, so the burnout starts in the first
  // step that finds one.
  if (attack_cooldown_remaining_ > 0.0) return;
  if (ActorBody* enemy = find_target()) {
    // Set before the mode change, because entering the burnout aims at target_body_.
    target_body_ = enemy;
    set_mode(Mode::BURNOUT_AIM);
  }
}

// Fixes the dash when the burnout begins; a target that moves away during the burnout is not
// followed.
void HoodlumAbility::lock_dash_direction() {
  ActorBody* body = get_body();
  if (!body) return;
  const Vec2 position = body->get_global_position();
  ActorBody* target = target_body_.get();
  if (!target || target->is_queued_for_deletion()) target = find_target();
  const Vec2 aim = target ? target->get_global_position() : position + last_face_dir_;
  const Vec2 to_aim = aim - position;
  // Standing exactly on the target gives no direction, so the last facing is used.
  dash_dir_ = to_aim.length_squared() > 0.0f ? to_aim.normalized() : last_face_dir_;
}

void HoodlumAbility::step_burnout(double delta) {
  mode_timer_ -= delta;
  if (auto* movement = context->controller<MovementController>())
    movement->submit_request(MovementRequest::stop(this, DASH_PRIORITY));
  face_direction(dash_dir_);
  // Swings about 9 degrees to each side (0.16 rad), roughly seven times a second: 0.045 rad per
  // millisecond is 45 rad per second.
  set_image_rotation(0.16 * std::sin(0.045 * real_time_msec(this)));
  if (mode_timer_ > 0.0) return;
  ActorBody* body = get_body();
  // Recorded as the dash sets off; the wall test measures its grace distance from here.
  dash_start_pos_ = body->get_global_position();
  // Emptied so that an enemy hit late in the last dash can be hit at once in this one.
  dash_contact_timers_.clear();
  set_mode(Mode::WHEELIE_DASH);
}

void HoodlumAbility::step_dash(double delta) {
  ActorBody* body = get_body();
  mode_timer_ -= delta;
  if (auto* movement = context->controller<MovementController>())
    movement->submit_request(
        MovementRequest::set_velocity(this, dash_dir_ * static_cast<float>(dash_speed), DASH_PRIORITY));
  face_direction(dash_dir_);

  for (auto it = dash_contact_timers_.begin(); it != dash_contact_timers_.end();) {
    it->second -= delta;
    // erase returns the next entry, so the loop must not step on after removing one.
    it = it->second <= 0.0 ? dash_contact_timers_.erase(it) : std::next(it);
  }
  // The contacts are gathered first and held weakly, because a blow may free a fighter or change
  // the contact list while it is being walked.
  std::vector<engine::Weak<ActorBody>> touched;
  for (const engine::PhysicsContact& contact : body->get_contacts())
    if (auto* other = dynamic_cast<ActorBody*>(contact.collider()); is_enemy(other)) touched.emplace_back(other);
  engine::Weak<ActorBody> self(body);
  for (const auto& weak : touched) {
    // Each blow may remove him or end the dash, and the remaining enemies are then spared.
    if (!self || mode_ != Mode::WHEELIE_DASH) return;
    try_apply_dash_contact_damage(weak.get());
  }
  if (!self || mode_ != Mode::WHEELIE_DASH) return;

  // Tested before the timer, so a dash that meets a wall in its last step still ends in a crash.
  if (is_touching_wall_or_boundary()) {
    split_from_scooter(false);
    return;
  }
  if (mode_timer_ <= 0.0) {
    attack_cooldown_remaining_ = attack_cooldown;
    set_mode(Mode::RIDING_IDLE);
  }
}

void HoodlumAbility::try_apply_dash_contact_damage(ActorBody* target) {
  if (!is_living(target)) return;
  // An entry in the map means this enemy was hit less than one interval ago. Ids are used instead
  // of pointers, so an entry left by a freed fighter does no harm.
  if (dash_contact_timers_.count(target->get_instance_id())) return;
  // Entered before the damage goes out, so a collision reported while it is being dealt does not
  // hit a second time.
  dash_contact_timers_[target->get_instance_id()] = dash_tick_interval;
  apply_damage_to(target, dash_tick_damage);
  play_sound(hoodlum_keys::SCOOTER_DAMAGE);
}

void HoodlumAbility::apply_damage_to(ActorBody* target, double amount) {
  ActorBody* body = get_body();
  if (!body || !target || target->is_queued_for_deletion()) return;
  if (DamageGate* combat = get_damage_gate()) {
    combat->submit_damage(DamageRequest::create(body, target, amount, target->get_presented_global_position()));
  } else if (auto* h = target->controller<HealthController>()) {  // no battle, so no gate to ask
    h->apply_damage(amount, body);
  }
}

// Catches a touch as it is reported, while step_dash looks through the contacts that last; both go
// through the same timers, so one touch is not paid twice.
void HoodlumAbility::on_body_collided(ActorBody* other, Vec2 point) {
  ActorBody* body = get_body();
  if (!body || !body->is_alive() || !is_enemy(other)) return;
  if (mode_ == Mode::WHEELIE_DASH) try_apply_dash_contact_damage(other);
  else if (mode_ == Mode::ON_FOOT || mode_ == Mode::BURNING_ATTACK) try_burn_target(other, point);
}

bool HoodlumAbility::is_touching_wall_or_boundary() {
  ActorBody* body = get_body();
  const Vec2 position = body->get_global_position();
  const bool near_start = position.distance_to(dash_start_pos_) < WALL_GRACE_DISTANCE;
  for (const engine::PhysicsContact& contact : body->get_contacts()) {
    engine::CollisionObject2D* other = contact.collider();
    // Other fighters and loose bodies are not walls; only static and kinematic bodies end the
    // dash.
    if (!dynamic_cast<engine::StaticBody2D*>(other) && !dynamic_cast<engine::KinematicBody2D*>(other)) continue;
    // A dash that sets off from a wall at his back does not crash into it.
    const Vec2 to_wall = other->get_global_position() - position;
    // Dashing right with the wall to his left gives a dot product of -1 and is ignored near the
    // start; a wall ahead gives +1 and counts at once.
    if (near_start && to_wall.normalized().dot(dash_dir_) < -0.1f) continue;
    return true;
  }
  // Growing by a negative margin shrinks the arena. Leaving the inner rectangle counts as a crash
  // even without a contact, but not within the grace distance.
  const engine::Rect2 inner = get_playable_arena_rect().grow(-static_cast<float>(EDGE_MARGIN));
  return !inner.has_point(position) && !near_start;
}

// --- the crash split ---

void HoodlumAbility::split_from_scooter(bool destroyed) {
  ActorBody* body = get_body();
  // Once the split has set its mode he no longer rides, so a second call does nothing.
  if (!body || !is_riding_mode(mode_)) return;
  // Spawning or hurting the scooter can set off other events; if one of them starts another split,
  // the number differs and this one stops.
  const int seq = ++split_sequence_;
  engine::Weak<ActorBody> self(body);
  take_pool_from_health();
  // Stops set_mode from reading the controller again, which would undo the crash damage taken off
  // scooter_hp_ below.
  pool_taken_ = true;
  play_sound(hoodlum_keys::CRASH);
  const Vec2 crash_point = body->get_presented_global_position();
  // The pool already has the crash damage off, while the scooter is born with it added back and
  // then takes it as a real blow. With 100 health and a crash damage of 30, the pool says 70, the
  // scooter starts at 100 and the blow brings it to 70.
  scooter_hp_ = destroyed ? 0.0 : std::max(0.0, scooter_hp_ - crash_scooter_damage);

  const Vec2 fling = Vec2::from_angle(static_cast<float>(engine::rng().randf_range(-engine::PI, engine::PI)));
  // The scooter goes roughly opposite to him, up to SCOOTER_TURN to either side.
  const Vec2 scooter_dir = (-fling).rotated(static_cast<float>(engine::rng().randf_range(-SCOOTER_TURN, SCOOTER_TURN)));
  DamageGate* combat = get_damage_gate();
  ActorBody* scooter = spawn_scooter(body->get_global_position(), scooter_dir);
  if (!destroyed && scooter && combat)
    combat->submit_damage(
        DamageRequest::create(scooter, scooter, crash_scooter_damage, crash_point, {hoodlum_keys::SCOOTER_CRASH_TAG}));
  if (!self || seq != split_sequence_) return;

  // The mode comes before the self damage, so that the controller holds his own health when the
  // blow lands.
  set_mode(Mode::CRASH_SPLIT);
  body->set_linear_velocity(fling * engine::rng().randf_range(FLING_SPEED_MIN, FLING_SPEED_MAX));
  // This blow may kill him, and his death releases the scooter: nothing of the split follows it.
  if (combat)
    combat->submit_damage(
        DamageRequest::create(body, body, crash_self_damage, crash_point, {hoodlum_keys::HOODLUM_CRASH_TAG}));
}

ActorBody* HoodlumAbility::spawn_scooter(Vec2 position, Vec2 direction) {
  // He has one scooter at a time; the previous one is removed first.
  forget_scooter(true);
  ActorBody* body = get_body();
  engine::Node* parent = body ? body->get_parent() : nullptr;
  if (!parent) return nullptr;
  ConstActorDefinitionPtr loaded = ActorCatalog::load_actor_definition(hoodlum_keys::SCOOTER_ACTOR_PATH);
  if (!loaded) return nullptr;
  // The scooter gets its own copy, so the loaded definition is not the object it works with.
  auto definition = std::make_shared<ActorDefinition>(*loaded);
  std::unique_ptr<ActorBody> made = make_actor_body_scene();
  made->initialize(definition, body->player_index, body->team_id, get_roster(), get_damage_gate(),
                   context->battle.get(), context->projectile_root.get());
  ActorBody* scooter = parent->add(std::move(made));
  scooter->set_global_position(position);
  scooter->set_linear_velocity(direction * engine::rng().randf_range(SCOOTER_DRIFT_MIN, SCOOTER_DRIFT_MAX));
  // Remembered before its health is set below: a scooter born dead dies there, and whatever its
  // death sets off can already find it.
  scooter_entity_ = scooter;
  // The settling time is added because he cannot use the scooter while he tumbles; the pickup
  // delay proper begins once he is on foot.
  scooter_pickup_delay_ = crash_settle_time + scooter_pickup_delay;
  // Both start from the same point. The exception goes both ways, so that they do not push each
  // other apart.
  body->add_collision_exception_with(scooter);
  scooter->add_collision_exception_with(body);
  scooter_exception_ = true;
  // Setting the health to 0 may free the scooter, so the caller gets the weak pointer's answer,
  // null if it has gone.
  engine::Weak<ActorBody> weak(scooter);
  if (auto* h = scooter->controller<HealthController>()) {
    h->max_hp = scooter_max_hp;
    // A destroyed scooter is dead from birth: its death sets off its bomb.
    if (scooter_hp_ <= 0.0) h->set_current_hp(0.0);
    else h->set_current_hp(std::clamp(scooter_hp_ + crash_scooter_damage, 1.0, std::max(1.0, scooter_max_hp)));
  }
  return weak.get();
}

void HoodlumAbility::update_scooter(double delta) {
  ActorBody* scooter = scooter_entity_.get();
  if (!scooter || scooter->is_queued_for_deletion()) {
    // The exceptions can be lifted only while the scooter is still there, so this comes before the
    // pointer is dropped.
    if (scooter) clear_scooter_exception();
    scooter_entity_ = nullptr;
    scooter_exception_ = false;
    scooter = nullptr;
  }
  // Counts down with the scooter or without it, so a later one starts afresh.
  scooter_pickup_delay_ = std::max(0.0, scooter_pickup_delay_ - delta);
  if (!scooter || !scooter->is_alive()) return;
  Vec2 velocity = scooter->get_linear_velocity();
  if (velocity.length_squared() <= 0.0f) return;
  // Brakes first and then caps, so a scooter knocked away hard is slowed to the top drift speed in
  // one step.
  velocity = move_toward_zero(velocity, SCOOTER_BRAKE * delta).limit_length(static_cast<float>(SCOOTER_MAX_DRIFT));
  scooter->set_linear_velocity(velocity);
}

void HoodlumAbility::clear_scooter_exception() {
  ActorBody* body = get_body();
  ActorBody* scooter = scooter_entity_.get();
  // The flag makes the removal happen once for each pair that was added; both bodies must still
  // exist to be asked.
  if (scooter_exception_ && body && scooter) {
    body->remove_collision_exception_with(scooter);
    scooter->remove_collision_exception_with(body);
  }
  scooter_exception_ = false;
}

void HoodlumAbility::forget_scooter(bool remove) {
  // Needs scooter_entity_, so it runs before the pointer is emptied. Without remove the scooter
  // stays in the arena and he merely lets go of it.
  clear_scooter_exception();
  ActorBody* scooter = scooter_entity_.get();
  if (remove && scooter && !scooter->is_queued_for_deletion()) scooter->queue_free();
  scooter_entity_ = nullptr;
}

void HoodlumAbility::step_crash(double delta) {
  ActorBody* body = get_body();
  mode_timer_ -= delta;
  // The spin is applied by hand each step, at the rate drawn when the crash began.
  body->set_rotation(body->get_rotation() + crash_spin_velocity_ * delta);
  body->set_linear_velocity(move_toward_zero(body->get_linear_velocity(), TUMBLE_BRAKE * delta));
  if (mode_timer_ > 0.0) return;
  // He is set upright and brought to rest before going on foot, so nothing of the tumble carries
  // over.
  body->set_rotation(0.0);
  body->set_angular_velocity(0.0);
  body->set_linear_velocity(Vec2());
  set_mode(Mode::ON_FOOT);
}

}  // namespace game
