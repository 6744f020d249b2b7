/*
 * Runs the gunner's attack cycle from the physics tick: count down the cooldown, advance a running
 * execution, then start an execution, a barrage or a shotgun blast. Blasts and barrages are
 * coroutines that outlive the tick, so is_attacking_ keeps a second one from starting. A blast
 * notes attack_sequence_id_ at its start and compares it after each wait. cancel_runtime bumps
 * that number and resets the shared state, which is how a battle's end, a death or a new battle
 * stops a suspended blast.
 */
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/kits/gorvak/gorvak_ability.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/canvas.hpp"
#include "game/kits/gorvak/gorvak_effects.hpp"
#include "game/kits/gorvak/gorvak_keys.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/kits/gorvak/gorvak_rocket.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/gorvak_ability", GorvakAbility);

using namespace gorvak_keys;

namespace {

// The first frame of an animation of a fighter's data, or none.
std::shared_ptr<engine::Texture> first_frame(const ActorDefinition* def, StringName animation) {
  if (!def || !def->sprite_frames) return nullptr;
  std::string path = def->sprite_frames->first_frame(animation);
  return path.empty() ? nullptr : engine::load_texture(path);
}

// Does not clamp t; shotgun_rhythm limits it to 0..1 before calling.
double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

// --- body measures ---

double GorvakAbility::body_radius_of(const ActorBody* actor) {
  const ActorDefinition* def = actor ? actor->definition.get() : nullptr;
  return def ? std::max(def->body_radius, 1.0) : 42.0;
}

// Takes 0.32 of the longer side of the scaled default frame: 200 x 150 at scale 0.5 is 100 x 75,
// so 32. The absolute values keep a mirrored scale from giving a negative size. A null definition
// yields no frame, so def is set once the early return is passed.
double GorvakAbility::visual_radius_of(const ActorBody* actor) {
  const ActorDefinition* def = actor ? actor->definition.get() : nullptr;
  auto frame = first_frame(def, def ? def->default_animation : StringName());
  if (!frame) return body_radius_of(actor);
  Vec2 s = def->get_animation_scale_vector(def->default_animation);
  return 0.32 * std::max(frame->get_width() * std::abs(s.x), frame->get_height() * std::abs(s.y));
}

// An actor without a record skips the cache and gets the fallback radius. For a known record the
// stored value is returned unmeasured, so a later change to its scale or picture goes unnoticed.
double GorvakAbility::remembered_visual_radius(const ActorBody* actor) const {
  const ActorDefinitionPtr* def = actor && actor->definition ? &actor->definition : nullptr;
  if (!def) return visual_radius_of(actor);
  auto it = visual_radii_.find(def->get());
  if (it == visual_radii_.end()) it = visual_radii_.emplace(def->get(), std::make_pair(*def, visual_radius_of(actor))).first;
  return it->second.second;
}

// Half the height of the default animation's first frame: 160 pixels at a y scale of 0.5 give 40.
// Without a picture the result is at least 48.
double GorvakAbility::half_height_of(const ActorBody* actor) {
  const ActorDefinition* def = actor ? actor->definition.get() : nullptr;
  if (!def || !def->sprite_frames) return 48.0;
  auto frame = first_frame(def, def->default_animation);
  if (!frame) return std::max(def->body_radius, 48.0);
  return 0.5 * frame->get_height() * def->get_animation_scale_vector(def->default_animation).y;
}

Vec2 GorvakAbility::own_animation_size(StringName animation) const {
  const ActorDefinition* def = get_definition();
  auto frame = first_frame(def, animation);
  if (!frame) return Vec2(96.0f, 96.0f);
  Vec2 s = def->get_animation_scale_vector(animation);
  return Vec2(frame->get_width() * s.x, frame->get_height() * s.y);
}

// --- shared operations ---

bool GorvakAbility::can_act() const {
  // The answer can change across a wait or a damage call, so code that continues after either has
  // to ask again.
  if (!enabled) return false;
  ActorBody* body = get_body();
  BattleState* battle = get_battle();
  return body && body->is_alive() && battle && battle->is_battle_active();
}

std::vector<ActorBody*> GorvakAbility::get_enemy_bodies() const {
  std::vector<ActorBody*> out;
  ActorBody* body = get_body();
  FighterRoster* registry = get_roster();
  // The result holds raw pointers, good only until something can remove a fighter.
  // for_each_enemy_hit wraps them in weak handles before dealing damage.
  if (!body || !registry) return out;
  for (ActorBody* a : registry->get_alive_actors())
    if (a && a != body && a->team_id != body->team_id) out.push_back(a);
  return out;
}

bool GorvakAbility::is_valid_target(const ActorBody* actor) const {
  ActorBody* body = get_body();
  if (!actor || !body || actor == body || actor->team_id == body->team_id) return false;
  if (actor->is_queued_for_deletion()) return false;
  // An actor without a health controller is never a valid target.
  auto* health = actor->controller<HealthController>();
  return health && health->is_alive();
}

ActorBody* GorvakAbility::find_nearest_enemy() const {
  return game::find_nearest_enemy(get_body(), get_roster());
}

void GorvakAbility::face_direction(Vec2 d) {
  // Below a length of 0.01 the direction means nothing, so the old facing stays. A purely vertical
  // direction counts as facing right.
  if (d.length_squared() <= 0.0001f) return;
  is_facing_left_ = d.x < 0.0f;
  if (ActorBody* body = get_body())
    if (engine::AnimatedSprite2D* sprite = body->get_animated_sprite()) sprite->set_flip_h(is_facing_left_);
}

bool GorvakAbility::request_action(StringName name, double duration, int priority) {
  ActorBody* body = get_body();
  auto* actions = body ? body->controller<ActionController>() : nullptr;
  // A fighter without an action controller has nothing that could refuse the action, so this
  // counts as granted.
  if (!actions) return true;
  return actions->submit_request(ActionRequest::start(this, name, std::max(duration, 0.01), priority));
}

void GorvakAbility::request_animation(StringName name, double lock, int priority, bool flip) {
  // Aiming turns the sprite itself, outside the animation controller, so going idle must also
  // level it.
  if (name == ANIM_IDLE) set_sprite_rotation(0.0);
  ActorBody* body = get_body();
  if (auto* anim = body ? body->controller<AnimationController>() : nullptr)
    anim->submit_request(AnimationRequest::play(this, name, priority, std::max(lock, 0.0), flip));
}

void GorvakAbility::request_idle() { request_animation(ANIM_IDLE, 0.0, 0, false); }

void GorvakAbility::play_audio(StringName key, int priority, double volume_db) {
  // The key is its own cooldown slot, with no cooldown: nothing is throttled.
  play_actor_sound(get_body(), this, key, priority, key, 0.0, volume_db);
}

engine::Task GorvakAbility::wait_real_seconds(double seconds) {
  // A zero or negative wait still gives up one physics step while in the tree. fire_shotgun's last
  // wait comes here when the pump takes as long as the pose.
  if (seconds <= 0.0) {
    if (!is_inside_tree()) co_return;
    co_await engine::next_physics_step();
  } else {
    co_await engine::wait_seconds(seconds, engine::TimeMode::RealAlways);
  }
}

void GorvakAbility::set_sprite_rotation(double radians) {
  ActorBody* body = get_body();
  if (engine::AnimatedSprite2D* sprite = body ? body->get_animated_sprite() : nullptr) sprite->set_rotation(radians);
}

int GorvakAbility::active_rocket_count() const {
  int n = 0;
  // Between ticks the list may still hold handles to rockets that are gone or about to go, so its
  // size is not the count.
  for (const auto& r : active_rockets_)
    if (GorvakRocket* rocket = r.get(); rocket && !rocket->is_queued_for_deletion()) ++n;
  return n;
}

// --- hooks ---

void GorvakAbility::cancel_runtime() {
  // Suspended sequences are not destroyed here; they find their number outdated when they wake.
  // is_attacking_ must be cleared below because an outdated blast leaves the flag alone.
  ++execution_sequence_id_;
  ++counter_sequence_id_;
  ++attack_sequence_id_;
  execution_phase_ = ExecutionPhase::NONE;
  execution_countdown_left_ = 0.0;
  is_attacking_ = false;
  is_executing_ = false;
  is_countering_rm_blinkdrive_ = false;
  execution_locked_target_.reset();
  execution_locked_position_ = Vec2();
  shotgun_shots_fired_ = 0;
  cooldown_remaining_ = 0.0;
  set_sprite_rotation(0.0);
  set_visuals_hidden(false);
  clear_afterimages({});
  for (auto& r : active_rockets_)
    if (GorvakRocket* rocket = r.get()) rocket->queue_free();
  active_rockets_.clear();
}

void GorvakAbility::on_battle_started() {
  cancel_runtime();
  // Must follow the cancel, which zeroes the cooldown. The random delay holds back the first
  // attack.
  cooldown_remaining_ = engine::rng().randf_range(0.15, 0.45);
  shotgun_shots_fired_ = 0;
  request_animation(ANIM_IDLE, 0.0, 0, is_facing_left_);
}

// Repeated cancels do no harm: a second one finds the state already reset and only bumps the
// numbers again.
void GorvakAbility::teardown() { cancel_runtime(); }
void GorvakAbility::on_battle_resolved() { cancel_runtime(); }
void GorvakAbility::on_battle_ended() { cancel_runtime(); }
void GorvakAbility::on_actor_died() { cancel_runtime(); }

void GorvakAbility::on_physics_tick(double delta) {
  if (!can_act()) return;
  std::erase_if(active_rockets_, [](const engine::Weak<GorvakRocket>& r) {
    GorvakRocket* rocket = r.get();
    return !rocket || rocket->is_queued_for_deletion() || !rocket->is_inside_tree();
  });
  cooldown_remaining_ = std::max(cooldown_remaining_ - delta, 0.0);
  // Stands before the is_executing_ return below, since a running execution still has to be
  // advanced each tick.
  advance_execution(delta);
  // A hand-cannon kill may have ended the battle inside that step.
  if (!can_act() || is_countering_rm_blinkdrive_ || is_executing_) return;

  ActorBody* body = get_body();
  ActorBody* nearest = find_nearest_enemy();
  // Also runs during an attack, so the sprite keeps turning to the nearest enemy while a blast
  // waits.
  if (nearest) face_direction(nearest->get_global_position() - body->get_global_position());
  if (is_attacking_ || cooldown_remaining_ > 0.0) return;
  // Comes before the distance checks, so a weakened enemy wins over a nearer one. The tick ends
  // here whether or not the hold could start.
  if (ActorBody* weak_enemy = find_low_hp_target()) {
    begin_execution_hold(weak_enemy);
    return;
  }
  if (!nearest) return;
  Vec2 d = nearest->get_global_position() - body->get_global_position();
  // Fighters on the same spot give no direction to fire in. No cooldown is spent, so the next tick
  // tries again.
  if (d.length_squared() <= 0.0001f) return;
  // An enemy at exactly attack_range still gets the shotgun.
  if (d.length() > attack_range) {
    start_task(fire_rocket_barrage(nearest));
    return;
  }
  start_task(fire_shotgun(d.normalized()));
}

// --- shotgun ---

GorvakAbility::Rhythm GorvakAbility::shotgun_rhythm(int shots_fired) const {
  // With the defaults, three shots give r = 0.5: pump 0.22, pose 0.47, cooldown 1.285. From six
  // shots on the minimum times hold. The inner max prevents a division by zero.
  double r = std::clamp(static_cast<double>(shots_fired) / std::max(shotgun_accel_shots_to_max, 1), 0.0, 1.0);
  return Rhythm{lerp(pump_delay, shotgun_min_pump_delay, r), lerp(shoot_pose_time, shotgun_min_shoot_pose_time, r),
                lerp(fire_cooldown, shotgun_min_fire_cooldown, r)};
}

double GorvakAbility::cone_damage(double eff, double angle) const {
  // With the defaults, eff 180 at 14 degrees gives closeness 0.5 and factor 0.25, so 15 + 85 *
  // 0.25 = 36.25, times a falloff of 0.875: about 31.7. With no range, only eff 0 earns full
  // damage.
  double closeness = attack_range > 0.0 ? 1.0 - std::clamp(eff / attack_range, 0.0, 1.0) : (eff > 0.0 ? 0.0 : 1.0);
  double factor = std::pow(closeness, damage_distance_exponent);
  double half = half_cone_angle_degrees * M_PI / 180.0;
  double edge = half > 0.0 ? std::clamp(angle / half, 0.0, 1.0) : (angle > 0.0 ? 1.0 : 0.0);
  double falloff = 1.0 - 0.25 * edge;
  return (min_damage + (max_damage - min_damage) * factor) * falloff;
}

engine::Task GorvakAbility::fire_shotgun(Vec2 d) {
  const int seq = attack_sequence_id_;
  auto live = [this, seq] { return seq == attack_sequence_id_ && can_act(); };
  is_attacking_ = true;
  const Rhythm rhythm = shotgun_rhythm(shotgun_shots_fired_);
  // The cooldown starts with the shot, not after the pose, and its length comes from the count
  // before this blast.
  cooldown_remaining_ = rhythm.cooldown;
  const double lock = rhythm.pose + rhythm.pump;
  face_direction(d);
  request_action(ACTION_SHOOT, lock, attack_priority);
  request_animation(ANIM_SHOOT, lock, attack_priority, is_facing_left_);
  tilt_toward(d);
  // With a threshold of 6, the first six blasts are single and the seventh is the first double.
  // Both taps add to the count.
  const int taps = shotgun_shots_fired_ >= shotgun_double_tap_threshold ? 2 : 1;
  for (int tap = 0; tap < taps; ++tap) {
    if (!live()) break;
    play_audio(SFX_SHOT, attack_priority, shot_volume_db);
    // Drawn before the damage, while enemies this shot may kill are still listed as obstacles for
    // the streaks.
    spawn_shotgun_blast(d);
    apply_cone_damage(d);
    // A kill that ended the battle has reset the count; it stays reset.
    if (seq != attack_sequence_id_) break;
    ++shotgun_shots_fired_;
    play_kick();
    if (tap + 1 < taps) {
      co_await wait_real_seconds(shotgun_double_tap_interval);
      if (!live()) break;
      // Ticks during the wait may have turned the sprite toward another enemy. The second tap
      // keeps the first one's direction, so facing and tilt are set again.
      face_direction(d);
      request_animation(ANIM_SHOOT, lock, attack_priority, is_facing_left_);
      tilt_toward(d);
    }
  }
  co_await wait_real_seconds(rhythm.pump);
  if (live()) play_audio(SFX_PUMP, attack_priority - 1, pump_volume_db);
  // Together the two waits last the pose time: 0.32 + 0.28 = 0.6 for the first shot. A cancelled
  // blast sits them out too, but makes no sound or request.
  co_await wait_real_seconds(std::max(rhythm.pose - rhythm.pump, 0.0));
  if (live()) request_idle();
  // Tests the number alone, not live(): if the ability was merely disabled, the flag must still
  // drop or no further attack could start.
  if (seq == attack_sequence_id_) is_attacking_ = false;
}

void GorvakAbility::apply_cone_damage(Vec2 d) {
  DamageGate* combat = get_damage_gate();
  ActorBody* body = get_body();
  if (!combat || !body) return;
  const Vec2 own = body->get_global_position();
  const double half = half_cone_angle_degrees * M_PI / 180.0;
  const double own_half_height = half_height_of(body);
  for_each_enemy_hit([&](ActorBody* me, ActorBody* enemy) {
    Vec2 v = enemy->get_global_position() - own;
    double len = v.length();
    // Range is measured between centres, and the lower bound avoids dividing by zero below.
    if (len <= 0.001 || len > attack_range) return;
    // Rounding can push the cosine just past 1, where acos would return NaN.
    double cos_a = std::clamp(static_cast<double>(d.dot(v)) / (std::max(d.length(), 1e-6f) * len), -1.0, 1.0);
    double angle = std::acos(cos_a);
    if (angle > half) return;
    // Damage counts the gap between bodies: centres 200 apart, an enemy radius of 42 and an own
    // half height of 48 leave 200 - 42 - 16.8 = 141.2.
    double eff = std::max(len - body_radius_of(enemy) - 0.35 * own_half_height, 0.0);
    combat->submit_damage(
        DamageRequest::create(me, enemy, cone_damage(eff, angle), enemy->get_presented_global_position(), {TAG_SHOT}));
  });
}

void GorvakAbility::for_each_enemy_hit(const std::function<void(ActorBody* self, ActorBody* enemy)>& hit) const {
  // A hit may kill and end the battle mid-walk: every fighter is looked up again.
  engine::Weak<ActorBody> self(get_body());
  std::vector<engine::Weak<ActorBody>> enemies;
  for (ActorBody* e : get_enemy_bodies()) enemies.emplace_back(e);
  for (const auto& handle : enemies) {
    ActorBody* enemy = handle.get();
    ActorBody* me = self.get();
    if (enemy && me) hit(me, enemy);
  }
}

void GorvakAbility::tilt_toward(Vec2 d) {
  ActorBody* body = get_body();
  engine::AnimatedSprite2D* sprite = body ? body->get_animated_sprite() : nullptr;
  if (!sprite || d.length_squared() <= 0.0f) return;
  // The angle is measured from the side the sprite faces, so call face_direction first. Facing
  // right, (10, 2) tilts by about 0.2 radians, while (1, 1) is cut from 0.785 to MAX_AIM_TILT.
  Vec2 base = is_facing_left_ ? Vec2(-1.0f, 0.0f) : Vec2(1.0f, 0.0f);
  double angle = std::atan2(base.cross(d), base.dot(d));
  sprite->set_rotation(std::clamp(angle, -MAX_AIM_TILT, MAX_AIM_TILT));
}

void GorvakAbility::play_kick() {
  ActorBody* body = get_body();
  engine::AnimatedSprite2D* sprite = body ? body->get_animated_sprite() : nullptr;
  if (!sprite) return;
  // Read after tilt_toward has run, so the kick swings away from the aimed angle and returns to
  // it, mirrored when facing left. The weak handle covers a sprite that disappears before the
  // tween ends.
  const double base = sprite->get_rotation();
  const double k = is_facing_left_ ? -SHOT_KICK : SHOT_KICK;
  engine::Weak<engine::AnimatedSprite2D> weak(sprite);
  auto set_rotation = [weak](double r) {
    if (auto* s = weak.get()) s->set_rotation(r);
  };
  engine::Tween* t = body->create_tween();
  t->tween_float(set_rotation, base, base - k, 0.06);
  t->tween_float(set_rotation, base - k, base, 0.12);
}

void GorvakAbility::spawn_shotgun_blast(Vec2 d) {
  ActorBody* body = get_body();
  engine::Node* root = world_effects_layer(*this);
  if (!body || !root) return;
  Vec2 dir = d.length_squared() > 0.0f ? d.normalized() : (is_facing_left_ ? Vec2(-1.0f, 0.0f) : Vec2(1.0f, 0.0f));
  float h = own_animation_size(ANIM_SHOOT).y;
  gorvak_fx::BlastParams params;
  // Offsets scale with the shoot picture: at a height of 100 the muzzle lies 56 along the shot and
  // -12 in y. Range and cone angle match those of apply_cone_damage, so the picture agrees with
  // the hit area.
  params.muzzle = body->get_presented_global_position() + dir * (0.56f * h) + Vec2(0.0f, -0.12f * h);
  params.direction = dir;
  params.half_cone = half_cone_angle_degrees * M_PI / 180.0;
  params.range = attack_range;
  params.pellet_count = pellet_count;
  params.spark_count = spark_count;
  params.impact_sparks_per_hit = impact_sparks_per_hit;
  params.smoke_count = smoke_count;
  params.blast_duration = blast_duration;
  std::vector<gorvak_fx::StreakObstacle> obstacles;
  for (ActorBody* e : get_enemy_bodies())
    obstacles.push_back({e->get_global_position(), static_cast<float>(remembered_visual_radius(e))});
  gorvak_fx::spawn_shotgun_blast(root, params, obstacles);
}

}  // namespace game
