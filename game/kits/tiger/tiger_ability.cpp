/*
 * Drives the tiger from on_physics_tick, which works as a priority chain: a running pounce or
 * windup takes the whole step, then a claw dash advances, then a roar charge, and only after those
 * do the roar and claw timers run. A roar sends waves that call back into roar_wave_hit, which
 * frightens fighters; fright in turn gives claw_check its far targets and start_claw a faster
 * dash. A dash ends in claw_hit, which sends damage through the gate and may add a bleed. Fighters
 * are read from one cached list of the living, and targets held between steps are weak references,
 * looked up again before use.
 */
#include "game/kits/tiger/tiger_ability.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/canvas_layer.hpp"
#include "engine/core/math.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/animated_sprite2d.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/fear_queries.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/fighter/standing_places.hpp"
#include "game/fighter/status_controller.hpp"
#include "game/kits/tiger/tiger_bleed_status.hpp"
#include "game/kits/tiger/tiger_effects.hpp"
#include "game/kits/tiger/tiger_fear_status.hpp"
#include "game/kits/tiger/tiger_keys.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/tiger_ability", TigerAbility);

using namespace tiger_keys;

namespace {
// Multiplying by this turns degrees into radians, dividing turns radians back: LEAN_ANGLE is 18
// degrees, about 0.314 radians, and roar_wave_hit divides its acos result to compare in degrees.
constexpr double DEG = engine::PI / 180.0;
constexpr double LEAN_ANGLE = 18.0 * DEG;
constexpr double LEAN_LUNGE = 16.0;


// A zero vector has no direction to normalize, so two fighters on the same spot yield "right".
// Callers can therefore rely on a unit vector.
Vec2 direction_or_right(Vec2 d) { return d.length_squared() > 0.0f ? d.normalized() : Vec2(1.0f, 0.0f); }

// The living fighters among a container's children, in child order, kept for
// every tiger of that container at once: a claw mark added beside the fighters
// made each of eighty tigers cast the same children again. The list is made
// again after a change of the children, a death or a revival, or a removal or
// free request anywhere.
const std::vector<ActorBody*>& living_in(const engine::Node& container) {
  struct Living {
    engine::ChildrenOfKind<ActorBody> fighters;
    std::vector<ActorBody*> list;
    std::uint64_t built_from = 0;  // the container list's build it was made from
    std::uint64_t life_epoch = 0;
    std::uint64_t removal_epoch = 0;
  };
  // One list serves all callers, and they get a reference to it. A later call may clear and refill
  // it, so neither the reference nor an iteration over it may outlive a change to the fighters.
  static Living c;
  // This runs before the comparison because builds() must already count any rebuild that this
  // lookup causes.
  const std::vector<ActorBody*>& fighters = c.fighters.of(container);
  if (c.built_from != c.fighters.builds() || c.life_epoch != HealthController::life_epoch() ||
      c.removal_epoch != engine::Node::removal_epoch()) {
    c.list.clear();
    for (ActorBody* a : fighters)
      if (is_living(a)) c.list.push_back(a);
    c.built_from = c.fighters.builds();
    c.life_epoch = HealthController::life_epoch();
    c.removal_epoch = engine::Node::removal_epoch();
  }
  return c.list;
}
}  // namespace

// --- shared ---

const std::vector<ActorBody*>& TigerAbility::living_beside() const {
  // The result is a reference, so the empty case needs a list that outlives the call.
  static const std::vector<ActorBody*> none;
  ActorBody* body = get_body();
  engine::Node* container = body ? body->get_parent() : nullptr;
  // The container, not the registry: fighters made during the battle count too.
  return container ? living_in(*container) : none;
}

// Distance has no limit here. The comparison is strict, so of equally near opponents the first in
// child order wins; the result is null when no opponent lives.
ActorBody* TigerAbility::nearest_opponent() const {
  ActorBody* body = get_body();
  if (!body) return nullptr;
  ActorBody* best = nullptr;
  float best_d = 0.0f;
  for (ActorBody* a : living_beside()) {
    if (!is_opponent(body, a)) continue;
    float d = body->get_global_position().distance_to(a->get_global_position());
    if (!best || d < best_d) {
      best = a;
      best_d = d;
    }
  }
  return best;
}

bool TigerAbility::is_frightened(const ActorBody* target) {
  // Only a fear status makes a fighter frightened; while none exists, no fighter's statuses need a look.
  if (TigerFearStatus::live_count() == 0 || !is_living(target)) return false;
  StatusController* statuses = target->get_status_controller();
  BaseStatus* fear = statuses ? statuses->get_status(TIGER_FEAR_STATUS_NAME) : nullptr;
  return fear && fear->enabled && !fear->is_queued_for_deletion();
}

double TigerAbility::own_move_speed() const {
  const ActorDefinition* def = get_definition();
  return def ? def->move_speed : 330.0;
}

void TigerAbility::play_sound(engine::StringName key) { play_actor_sound(get_body(), this, key, 0, {}, 0.0); }

void TigerAbility::play_animation(engine::StringName name, int priority, double lock, bool flip) {
  ActorBody* body = get_body();
  if (auto* anim = body ? body->controller<AnimationController>() : nullptr)
    anim->submit_request(AnimationRequest::play(this, name, priority, lock, flip));
}

// The pulse and the lean both animate this node. They can overlap because the pulse writes only
// its scale, the lean only its rotation and position.
engine::Node2D* TigerAbility::image_node() const {
  ActorBody* body = get_body();
  if (!body) return nullptr;
  if (engine::AnimatedSprite2D* sprite = body->get_animated_sprite()) return sprite;
  return body->visual_root;
}

// --- lifecycle ---

void TigerAbility::on_battle_started() {
  // Half an interval makes the first roar come early: with the default 4.0 its charge starts after
  // about 2 seconds of steps instead of 4.
  roar_timer_ = roar_interval * 0.5;
  claw_timer_ = 0.2;
  ActorBody* body = get_body();
  // A battle start may find an aura from an earlier one. It goes first, so that two auras never
  // hang under the same visual root.
  if (engine::Node2D* old = blood_aura_.get()) old->detach_and_free();
  blood_aura_.reset();
  if (body && body->visual_root) {
    auto* aura = body->visual_root->make_child<engine::Node2D>(engine::StringName(BLOOD_AURA_NAME));
    aura->set_z_index(-2);
    blood_aura_ = aura;
    redraw_blood_aura();
  }
}

void TigerAbility::teardown() {
  ++bite_sequence_;
  ActorBody* body = get_body();
  // The saved layer and mask are put back only during a pounce, so this test must come before the
  // flag is cleared below.
  if (is_executing_pounce_ && body) {
    body->set_collision_layer(original_collision_layer_);
    body->set_collision_mask(original_collision_mask_);
  }
  is_executing_pounce_ = false;
  is_in_execute_windup_ = false;
  windup_target_.reset();
  pounce_target_.reset();
  if (engine::Node2D* aura = blood_aura_.get()) aura->detach_and_free();
  blood_aura_.reset();
  if (engine::CanvasLayer* overlay = teeth_overlay_.get()) overlay->queue_free();
  teeth_overlay_.reset();
}

void TigerAbility::on_physics_tick(double delta) {
  ActorBody* body = get_body();
  if (!context || !body || !body->is_alive()) return;
  if (execute_cooldown_timer_ > 0.0) execute_cooldown_timer_ -= delta;
  if (is_executing_pounce_) {
    pounce_step(delta);
    return;
  }
  if (is_in_execute_windup_) {
    windup_step(delta);
    return;
  }
  // No return follows, so a dash already under way goes on and can still hit while a roar is being
  // charged.
  if (is_claw_dashing_) claw_dash_step(delta);
  execution_check();
  if (is_charging_roar_) {
    charge_step(delta);
    return;
  }
  // This line is not reached during a charge, windup or pounce, so the roar timer stands still
  // then. With the defaults, undisturbed charges start about 4.55 seconds apart: 0.55 of charging
  // plus the 4.0 interval.
  roar_timer_ -= delta;
  if (roar_timer_ <= 0.0) {
    roar_timer_ = roar_interval;
    start_roar_charge();
    return;
  }
  // The timer is not reset when claw_check finds nobody, so the search repeats at each step that
  // gets this far until a target turns up.
  if (claw_timer_ > 0.0)
    claw_timer_ -= delta;
  else
    claw_check();
}

// --- roar ---

void TigerAbility::start_roar_charge() {
  is_charging_roar_ = true;
  charge_timer_ = ROAR_CHARGE_TIME;
  play_sound(SFX_ROAR);
  ActorBody* body = get_body();
  tiger_effects::spawn_charge_rings(body ? body->vfx_root : nullptr);
  pulse_body();
  play_animation(ANIM_ROAR, 100, ROAR_CHARGE_TIME + 0.6, body && body->get_linear_velocity().x < 0.0f);
}

void TigerAbility::pulse_body() {
  engine::Node2D* image = image_node();
  if (!image) return;
  if (engine::Tween* running = pulse_tween_.get()) running->kill();
  const ActorDefinition* def = get_definition();
  // The base comes from the definition, not from the image, which may still be enlarged by the
  // pulse just killed; otherwise interrupted pulses would add up. The two stretches, 65% and 35%,
  // fill exactly the charge time: about 0.36 seconds growing to 1.2 times the size, 0.19 shrinking
  // back.
  Vec2 base = def ? def->get_animation_scale_vector(def->default_animation) : image->get_scale();
  engine::Tween* t = image->create_tween();
  t->tween_vec2_from_current([image] { return image->get_scale(); }, [image](Vec2 s) { image->set_scale(s); },
                             base * 1.2f, ROAR_CHARGE_TIME * 0.65)
      ->set_ease(engine::Ease::SineOut);
  t->tween_vec2_from_current([image] { return image->get_scale(); }, [image](Vec2 s) { image->set_scale(s); }, base,
                             ROAR_CHARGE_TIME * 0.35)
      ->set_ease(engine::Ease::SineInOut);
  pulse_tween_ = t;
}

void TigerAbility::charge_step(double delta) {
  charge_timer_ -= delta;
  ActorBody* body = get_body();
  // The tiger keeps its present heading; only when standing still does it turn to the nearest
  // opponent, and with none left it goes right. The speed is 55% of its own, 181.5 with the
  // fallback of 330.
  Vec2 dir = body->get_linear_velocity();
  if (dir.length_squared() <= 0.0f)
    if (ActorBody* near = nearest_opponent()) dir = near->get_global_position() - body->get_global_position();
  dir = direction_or_right(dir);
  if (auto* movement = body->controller<MovementController>())
    movement->submit_request(MovementRequest::set_velocity(this, dir * (0.55 * own_move_speed()), 60, MOVE_ROAR_CHARGE));
  if (charge_timer_ <= 0.0) {
    is_charging_roar_ = false;
    roar();
  }
}

void TigerAbility::roar() {
  ActorBody* body = get_body();
  Vec2 bearing(1.0f, 0.0f);
  if (ActorBody* near = nearest_opponent()) bearing = direction_or_right(near->get_global_position() - body->get_global_position());
  // Each roar grants one new rush at a frightened opponent from any distance; claw_check uses it
  // up.
  feared_claw_rush_used_ = false;
  engine::Node* scene = battle_scene(this);
  if (!scene) return;
  // The waves share ownership of one record, so a fighter caught by one wave is passed over by the
  // others of this roar, and the record lives as long as any wave holds it.
  auto record = std::make_shared<HitRecord>();
  const Vec2 point = body->get_global_position();
  for (int k = 0; k < WAVE_COUNT; ++k) {
    auto* wave = scene->add(std::make_unique<tiger_effects::TigerRoarWave>(this, record, bearing, k, roar_range));
    wave->set_global_position(point);
  }
}

void TigerAbility::roar_wave_hit(HitRecord& record, Vec2 roar_point, Vec2 bearing, double radius,
                                 double half_angle_deg, int wave) {
  // Every wave asks every frame of its sweep and seldom hits: the hits are gathered from the
  // living list as it stands, then frightened, so nothing is copied for a frame without one.
  ActorBody* body = get_body();
  hits_.clear();
  const engine::SceneTree* tree = get_tree();
  const std::uint64_t frame = tree ? tree->get_frame_count() : 0;
  // The stored offsets are reused only by the directly following wave of the same roar, in the
  // same frame and from the same point. They hold raw fighter pointers, so loosening any of these
  // conditions could read fighters that have moved or gone.
  const bool seen = wave > 0 && tree && sight_.roar == &record && sight_.wave == wave - 1 && sight_.frame == frame &&
                    sight_.point == roar_point;
  if (!seen) {
    sight_.offsets.clear();
    StandingPlaces places;
    for (ActorBody* target : living_beside())
      if (is_opponent(body, target)) sight_.offsets.emplace_back(target, places.of(*target) - roar_point);
  }
  for (const auto& [target, offset] : sight_.offsets) {
    double d = offset.length();
    // At radius 200 a fighter between 158 and 242 from the roar's point counts as on the ring.
    if (std::abs(d - radius) > WAVE_HIT_TOLERANCE) continue;  // off the arc's ring: no angle needed
    if (record.count(target->get_instance_id())) continue;     // asked of the few on the ring only
    double angle = 0.0;
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN,
    // hence the clamp. A fighter exactly on the roar's point has no bearing and keeps angle 0, so
    // it passes the arc test.
    if (d > 0.0) angle = std::acos(std::clamp(static_cast<double>(offset.normalized().dot(bearing)), -1.0, 1.0)) / DEG;
    // The arc is 6 degrees more generous on each side: a half angle of 30 accepts up to 36.
    if (angle > half_angle_deg + 6.0) continue;
    hits_.push_back(target);
  }
  // A fright may set others going: the next wave looks again.
  const bool keep = wave >= 0 && tree && hits_.empty();
  sight_.roar = keep ? &record : nullptr;
  sight_.wave = wave;
  sight_.frame = frame;
  sight_.point = roar_point;
  for (ActorBody* target : hits_) {
    // Entered before the fright is tried, so a fighter that give_fear spares is not asked again in
    // this roar.
    record.insert(target->get_instance_id());
    give_fear(target);
    // The claw timer is overwritten, not shortened: a claw that was due sooner is put off, one due
    // later comes forward.
    claw_timer_ = CLAW_TIMER_AFTER_SWEEP;
  }
}

void TigerAbility::give_fear(ActorBody* target) {
  ActorBody* body = get_body();
  if (!is_enemy_of(body, target)) return;
  if (is_spared_from_fear(target)) return;
  StatusController* statuses = target->get_status_controller();
  if (!statuses) return;
  // An active fear is refreshed in place, so a fighter does not carry a second one.
  if (auto* fear = statuses->get_status_as<TigerFearStatus>(TIGER_FEAR_STATUS_NAME); fear && fear->enabled) {
    fear->refresh_fear(fear_duration, body);
    return;
  }
  if (auto* fear = statuses->add_status_as<TigerFearStatus>(TigerFearStatus::SCRIPT, TIGER_FEAR_STATUS_NAME))
    fear->initialize_fear(body, fear_duration, fear_speed_mult);
}

// --- claw ---

void TigerAbility::claw_check() {
  // on_physics_tick has already returned for a pounce or windup from earlier steps, so this
  // catches one begun since then in the same step.
  if (is_executing_pounce_ || is_in_execute_windup_) return;
  ActorBody* body = get_body();
  const Vec2 from = body->get_global_position();
  ActorBody* target = nullptr;
  if (!feared_claw_rush_used_) {
    float best = 0.0f;
    for (ActorBody* a : living_beside()) {
      if (!is_opponent(body, a) || !is_frightened(a)) continue;
      float d = from.distance_to(a->get_global_position());
      if (!target || d < best) {
        target = a;
        best = d;
      }
    }
    // Marked as used only when someone was found, so the rush stays available until an opponent is
    // actually frightened.
    if (target) feared_claw_rush_used_ = true;
  }
  if (!target) {
    float best = 0.0f;
    for (ActorBody* a : living_beside()) {
      if (!is_opponent(body, a)) continue;
      float d = from.distance_to(a->get_global_position());
      if (d > CLAW_REACH) continue;
      // The last of equally near ones wins.
      if (!target || d <= best) {
        target = a;
        best = d;
      }
    }
  }
  if (!target) return;
  start_claw(target);
  // The cooldown counts from the start of the dash, not from its hit.
  claw_timer_ = claw_cooldown;
}

void TigerAbility::start_claw(ActorBody* target) {
  ActorBody* body = get_body();
  Vec2 offset = target->get_global_position() - body->get_global_position();
  Vec2 dir = direction_or_right(offset);
  double speed = is_frightened(target) ? FEARED_DASH_SPEED : DASH_SPEED;
  // Time to cover the present distance in a straight line: 440 away at 880 takes 0.5 seconds. At
  // 760, a distance of 38 would give 0.05 and is raised to 0.1. The direction is fixed here too,
  // so the dash does not follow a target that moves aside.
  double duration = std::clamp(offset.length() / speed, MIN_DASH_TIME, MAX_DASH_TIME);
  is_claw_dashing_ = true;
  claw_dash_target_ = target;
  claw_dash_timer_ = duration;
  claw_dash_dir_ = dir;
  if (auto* movement = body->controller<MovementController>())
    movement->submit_request(MovementRequest::set_velocity_for_duration(this, dir * speed, duration, 80, MOVE_CLAW_DASH));
  play_sound(SFX_CLAW_ROAR);
  play_animation(ANIM_CLAW, 120, duration + 0.2, dir.x < 0.0f);
  lean(dir);
}

void TigerAbility::lean(Vec2 dir) {
  engine::Node2D* image = image_node();
  if (!image) return;
  if (engine::Tween* running = lean_tween_.get()) running->kill();
  double angle = dir.x < 0.0f ? -LEAN_ANGLE : LEAN_ANGLE;
  auto rot = [image](double r) { image->set_rotation(r); };
  auto pos = [image](Vec2 p) { image->set_position(p); };
  engine::Tween* t = image->create_tween();
  // The swing out starts from the current pose, so a lean that cuts off another does not jump. The
  // return always ends at rotation 0 and position zero, which is taken as the rest pose. The whole
  // takes 0.08 + 0.06 + 0.16 = 0.3 seconds.
  t->tween_float_from_current([image] { return image->get_rotation(); }, rot, angle, 0.08)->set_ease(engine::Ease::QuadOut);
  t->parallel()
      ->tween_vec2_from_current([image] { return image->get_position(); }, pos, dir * LEAN_LUNGE, 0.08)
      ->set_ease(engine::Ease::QuadOut);
  t->tween_interval(0.06);
  t->tween_float(rot, angle, 0.0, 0.16)->set_ease(engine::Ease::BackOut);
  t->parallel()->tween_vec2(pos, dir * LEAN_LUNGE, Vec2(), 0.16)->set_ease(engine::Ease::BackOut);
  lean_tween_ = t;
}

void TigerAbility::claw_dash_step(double delta) {
  claw_dash_timer_ -= delta;
  ActorBody* target = claw_dash_target_.get();
  if (!is_living(target)) {
    is_claw_dashing_ = false;
    claw_dash_target_.reset();
    return;
  }
  ActorBody* body = get_body();
  // Asked anew at each step: if the fear ends during the rush, the reach drops from 220 to 150.
  double reach = is_frightened(target) ? FEARED_HIT_DISTANCE : CLAW_REACH;
  // Distance is tested before the timer, so a dash that arrives on its last step still hits. The
  // dash state is cleared before claw_hit, so whatever the blow sets off finds no dash running.
  if (body->get_global_position().distance_to(target->get_global_position()) <= reach) {
    is_claw_dashing_ = false;
    claw_dash_target_.reset();
    claw_hit(target, claw_dash_dir_);
    return;
  }
  if (claw_dash_timer_ <= 0.0) {
    is_claw_dashing_ = false;
    claw_dash_target_.reset();
  }
}

void TigerAbility::claw_hit(ActorBody* target, Vec2 dir) {
  ActorBody* body = get_body();
  if (!is_living(target) || !is_living(body) || target->team_id == body->team_id) return;
  play_sound(SFX_CLAW);
  const Vec2 at = target->get_global_position();
  tiger_effects::spawn_claw_mark(body->get_parent(), at, dir.angle());
  // The damage may remove the target, so the bleed roll reads it back through a weak reference;
  // give_bleed accepts null.
  engine::Weak<ActorBody> keep(target);
  if (DamageGate* gate = get_damage_gate())
    gate->submit_damage(DamageRequest::create(body, target, claw_damage, at, {TAG_CLAW, TAG_PHYSICAL}));
  // The roll runs whether or not the blow was taken.
  if (engine::rng().randf() < bleed_chance) give_bleed(keep.get());
}

void TigerAbility::give_bleed(ActorBody* target) {
  ActorBody* body = get_body();
  if (!target || target->is_queued_for_deletion()) return;
  StatusController* statuses = target->get_status_controller();
  if (!statuses) return;
  if (auto* bleed = statuses->get_status_as<TigerBleedStatus>(engine::StringName(TigerBleedStatus::NODE_NAME));
      bleed && bleed->enabled) {
    bleed->add_layer(body);
    return;
  }
  if (auto* bleed = statuses->add_status_as<TigerBleedStatus>(TigerBleedStatus::SCRIPT,
                                                              engine::StringName(TigerBleedStatus::NODE_NAME))) {
    // A new bleed is set up first and then gets its layer, so a first wound counts one add_layer
    // call just like a later one.
    bleed->initialize_bleed(body);
    bleed->add_layer(body);
  }
}

}  // namespace game
