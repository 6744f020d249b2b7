/*
 * Drives a seven-state attack cycle from the physics tick: timed states count down state_timer_,
 * while HAT_ACTIVE and DRAGGING wait for a spawned object to report back. The hat and the trap
 * answer through signals, whose handlers compare instance ids so that a late signal from an
 * earlier object cannot disturb the current cycle. Everything spawned or targeted is held by weak
 * reference and has to be checked again after each wait. A cycle that ends by itself goes through
 * finish_cycle(), which restarts the cooldown; death, battle start, battle end and teardown go
 * through cleanup_cycle(), which also removes a live hat or trap.
 */
#include "game/kits/dorrin_quorv/dorrin_quorv_hat_ability.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/animated_sprite2d.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/ability_controller.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/kits/dorrin_quorv/dorrin_hat_projectile.hpp"
#include "game/kits/dorrin_quorv/water_drag_trap_ability.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/dorrin_quorv_hat_ability", DorrinQuorvHatAbility);

namespace {
constexpr int THROW_AUDIO_PRIORITY = 18;
constexpr int HIT_AUDIO_PRIORITY = 22;
constexpr int DIVE_AUDIO_PRIORITY = 20;
constexpr double AUDIO_COOLDOWN = 0.1;
constexpr int TELEPORT_PRIORITY = 1000;
// Cosine limit for the thrower's side of the enemy: 0.2 accepts directions up to about 78 degrees
// either way from the line that runs from the enemy through the thrower.
constexpr double PREFERRED_SIDE_DOT = 0.2;
constexpr double DIVE_RISE_TIME = 0.14;
constexpr double DIVE_PLUNGE_TIME = 0.16;
constexpr double DIVE_PLUNGE_DEPTH = 8.0;
constexpr double DIVE_RETURN_TIME = 0.01;
const StringName SPLASH_ANIMATION("splash");

// A node queued for deletion still has a valid pointer, so the null test alone would let it
// through.
bool present(const engine::Node* n) { return n && !n->is_queued_for_deletion(); }
}  // namespace

// Feeds both the hat's spawn height and the arena margin of the teleport, so a fighter without a
// definition still gets a usable 42 for each.
double DorrinQuorvHatAbility::body_radius() const {
  const ActorDefinition* definition = get_definition();
  return definition ? definition->body_radius : FALLBACK_BODY_RADIUS;
}

bool DorrinQuorvHatAbility::is_valid_enemy(const ActorBody* actor) const {
  return is_enemy_of(get_body(), actor);
}

// The hat is tracked as a plain Node, so this returns null both when it is gone and when the
// configured scene makes some other node type.
DorrinHatProjectile* DorrinQuorvHatAbility::get_hat() const { return dynamic_cast<DorrinHatProjectile*>(hat_.get()); }
WaterDragTrapAbility* DorrinQuorvHatAbility::get_trap() const {
  return dynamic_cast<WaterDragTrapAbility*>(trap_.get());
}

// Cleans up before resetting, since a previous battle may have left a hat, trap or head hat
// behind. The first windup waits out throw_cooldown, so with the defaults the first hat leaves
// about 0.35 + 2.0 = 2.35 s into the active battle.
void DorrinQuorvHatAbility::on_battle_started() {
  cleanup_cycle();
  state_ = State::READY;
  cooldown_ = throw_cooldown;
}

void DorrinQuorvHatAbility::on_actor_died() {
  cleanup_cycle();
  state_ = State::READY;
}

void DorrinQuorvHatAbility::on_battle_ended() {
  cleanup_cycle();
  state_ = State::READY;
}

void DorrinQuorvHatAbility::teardown() { cleanup_cycle(); }

void DorrinQuorvHatAbility::on_physics_tick(double delta) {
  ActorBody* body = get_body();
  BattleState* battle = get_battle();
  // A dead thrower or an inactive battle freezes the cooldown and the state timer together;
  // nothing is cancelled here, the battle and death callbacks do that.
  if (!is_living(body) || !battle || !battle->is_battle_active()) return;
  cooldown_ = std::max(cooldown_ - delta, 0.0);
  step(delta);
}

// The first switch handles states that wait on a condition or an object and returns; the remaining
// states share state_timer_. Each transition into a timed state must set that timer, because it is
// never reset here.
void DorrinQuorvHatAbility::step(double delta) {
  switch (state_) {
    case State::READY: try_throw(); return;
    case State::HAT_ACTIVE:
      // A fallback for a hat that vanished without any of its handlers ending the cycle; without
      // it the state would wait forever.
      if (!hat_) finish_cycle();
      return;
    case State::DRAGGING:
      // A trap removed from outside runs teardown() and does not emit trap_finished, so its
      // disappearance has to be polled.
      if (!trap_) finish_cycle();
      return;
    default: break;
  }
  state_timer_ -= delta;
  if (state_timer_ > 0.0) return;
  switch (state_) {
    case State::THROW_WINDUP: release(); return;
    case State::DRAG_WINDUP:
      // The target wore the hat for the whole windup and may have died or left by now, so it is
      // tested again before the dive.
      if (is_valid_enemy(marked_target_.get()))
        dive();
      else
        finish_cycle();
      return;
    case State::DIVING:
      if (is_valid_enemy(marked_target_.get()))
        escape();
      else
        finish_cycle();
      return;
    case State::EMERGING: emerge(); return;
    default: return;
  }
}

void DorrinQuorvHatAbility::try_throw() {
  // cooldown_ also runs during the windup, so the gap that counts is the one set when a cycle
  // ends: 0.35 s by default, or none after a pickup.
  if (cooldown_ > 0.0) return;
  ActorBody* body = get_body();
  ActorBody* target = find_nearest_enemy(body, get_roster());
  if (!target) return;
  // The action and the animation are held for the longer of the two times, so the lock never ends
  // before the hat is released. A duration of 1.0 with a windup of 2.0 gives a lock of 2.0.
  const double lock = std::max(throw_action_duration, throw_windup_time);
  // A refused request leaves state and cooldown untouched, so the throw is tried again on the next
  // tick. A body without an ActionController throws without asking.
  if (auto* actions = body->controller<ActionController>())
    if (!actions->submit_request(
            ActionRequest::start(this, dorrin_keys::ACTION_THROW, lock, throw_action_priority)))
      return;
  pending_target_ = target;
  state_ = State::THROW_WINDUP;
  state_timer_ = throw_windup_time;
  cooldown_ = throw_cooldown;
  if (auto* animation = body->controller<AnimationController>()) {
    const bool mirror = target->get_global_position().x < body->get_global_position().x;
    animation->submit_request(
        AnimationRequest::play(this, dorrin_keys::ANIM_THROW, throw_action_priority, lock, mirror));
  }
}

// Turns the finished windup into a flying hat. The target chosen in try_throw() is kept, not
// searched for again, but the aim uses its position at this moment.
void DorrinQuorvHatAbility::release() {
  ActorBody* target = pending_target_.get();
  if (!is_valid_enemy(target)) {
    finish_cycle();
    return;
  }
  pending_target_.reset();
  engine::Node2D* root = context ? context->projectile_root.get() : nullptr;
  if (projectile_scene.empty() || !present(root)) return;
  std::unique_ptr<engine::Node> made = engine::scene_registry().create(projectile_scene);
  if (!made) return;

  ActorBody* body = get_body();
  Vec2 direction = target->get_global_position() - body->get_global_position();
  // With thrower and target on nearly the same point there is no direction to normalize, so the
  // hat goes right.
  direction = direction.length_squared() <= 0.0001f ? Vec2(1.0f, 0.0f) : direction.normalized();
  // Y grows downwards, so subtracting lifts the point above the head. With radius 42, offset 18
  // and spawn distance 24, a target straight to the right puts the hat at (24, -60) from the
  // body's presented position.
  const Vec2 head = body->get_presented_global_position() -
                    Vec2(0.0f, static_cast<float>(body_radius() + hat_head_offset));
  const Vec2 spawn = head + direction * static_cast<float>(std::max(hat_spawn_distance, 0.0));

  engine::Node* hat = root->add_child(std::move(made));
  if (auto* hat_2d = dynamic_cast<engine::Node2D*>(hat)) hat_2d->set_global_position(spawn);
  // hat_ and state_ are set before the signals are connected and setup() runs, so a handler called
  // from there on finds the matching id and state.
  hat_ = hat;
  state_ = State::HAT_ACTIVE;
  cooldown_ = throw_cooldown;

  // Captured by value in each handler, so a handler can tell its own hat from a later one even
  // after its hat is gone.
  const engine::ObjectId hat_id = hat->get_instance_id();
  auto* thrown = dynamic_cast<DorrinHatProjectile*>(hat);
  if (thrown) {
    thrown->picked_up.connect([this, hat_id] { on_hat_gone(hat_id, true); }, this);
    thrown->expired.connect([this, hat_id] { on_hat_gone(hat_id, false); }, this);
    thrown->hat_attached.connect([this, hat_id](ActorBody* who) { on_hat_attached(hat_id, who); }, this);
  }
  // Covers a hat that leaves the tree without being picked up, expiring or attaching. Those
  // handlers clear hat_ first, so the id test makes this one do nothing after them.
  hat->tree_exiting.connect(
      [this, hat_id] {
        if (hat_.id() != hat_id) return;
        hat_.reset();
        if (state_ == State::HAT_ACTIVE) finish_cycle();
      },
      this);
  // The tuning goes in by field name before setup() launches the hat, which replaces the
  // projectile's own values with this ability's.
  if (auto* fields = dynamic_cast<engine::Tunable*>(hat)) {
    fields->set_field("launch_speed", hat_launch_speed);
    fields->set_field("deceleration", hat_deceleration);
    fields->set_field("pickup_delay", hat_pickup_delay);
    fields->set_field("lifetime", hat_lifetime);
  }
  if (thrown) thrown->setup(spawn, target->get_global_position(), body);
  play_actor_sound(body, this, dorrin_keys::AUDIO_THROW, THROW_AUDIO_PRIORITY, dorrin_keys::COOLDOWN_THROW,
                   AUDIO_COOLDOWN);
}

void DorrinQuorvHatAbility::on_hat_gone(engine::ObjectId hat_id, bool picked) {
  if (hat_.id() != hat_id) return;
  hat_.reset();
  // A pickup skips finish_cycle(): no enemy is marked yet, and the zero cooldown lets the next
  // windup begin on the following tick. A hat that expires costs the normal cooldown.
  if (picked) {
    state_ = State::READY;
    cooldown_ = 0.0;
  } else {
    finish_cycle();
  }
}

void DorrinQuorvHatAbility::on_hat_attached(engine::ObjectId hat_id, ActorBody* target) {
  if (hat_.id() != hat_id) return;
  // Cleared first so that the projectile's own exit from the tree no longer matches hat_ and
  // cannot end the cycle that is just going on.
  hat_.reset();
  if (!is_valid_enemy(target)) {
    finish_cycle();
    return;
  }
  // Set before remove_head_hat(), which works on marked_target_: an old mark on this enemy and any
  // earlier head hat are gone before new ones are added.
  marked_target_ = target;
  ActorBody* body = get_body();
  play_actor_sound(body, this, dorrin_keys::AUDIO_HIT, HIT_AUDIO_PRIORITY, dorrin_keys::COOLDOWN_HIT,
                   AUDIO_COOLDOWN);
  remove_head_hat();
  target->resolve_nodes();
  // The mark and the picture are optional. Without a vfx_root the enemy wears nothing visible, yet
  // the drag windup still starts.
  if (target->vfx_root && body) {
    const engine::Value mark(static_cast<std::int64_t>(body->get_instance_id()));
    target->set_meta(dorrin_keys::HAT_MARK, mark);
    auto* hat = target->vfx_root->make_child<engine::Sprite2D>(StringName("DorrinHeadHat"));
    hat->set_texture(engine::load_texture(dorrin_keys::CAMPING_HAT_IMAGE));
    // Sits above the body by its radius plus the head offset, for example 42 + 18 = 60 up,
    // relative to vfx_root so that it follows the wearer.
    hat->set_position(Vec2(0.0f, -static_cast<float>(target->definition ? target->definition->body_radius +
                                                                               hat_head_offset
                                                                         : FALLBACK_BODY_RADIUS + hat_head_offset)));
    hat->set_scale(Vec2(static_cast<float>(hat_head_scale), static_cast<float>(hat_head_scale)));
    hat->set_z_as_relative(false);
    hat->set_z_index(HEAD_HAT_Z);
    hat->set_meta(dorrin_keys::HAT_MARK, mark);
    head_hat_ = hat;
  }
  if (!is_valid_enemy(marked_target_.get())) {
    finish_cycle();
    return;
  }
  state_ = State::DRAG_WINDUP;
  state_timer_ = drag_windup_time;
}

void DorrinQuorvHatAbility::dive() {
  state_ = State::DIVING;
  state_timer_ = dive_delay;
  ActorBody* body = get_body();
  // The lock spans both the dive and the emerge delay, 0.42 + 0.08 = 0.5 s by default, because no
  // second action is requested on surfacing. The answer is not examined: the dive goes on either
  // way.
  if (auto* actions = body->controller<ActionController>())
    actions->submit_request(
        ActionRequest::start(this, dorrin_keys::ACTION_DIVE, dive_delay + emerge_delay, dive_action_priority));
  play_actor_sound(body, this, dorrin_keys::AUDIO_DIVE, DIVE_AUDIO_PRIORITY, dorrin_keys::COOLDOWN_DIVE,
                   AUDIO_COOLDOWN);
  show_splash();
  start_dive_animation();
}

void DorrinQuorvHatAbility::show_splash() {
  ActorBody* body = get_body();
  body->resolve_nodes();
  if (!body->vfx_root) return;
  // Loaded as non-looping, which matters because the splash frees itself on animation_finished.
  auto frames = load_kit_frames(dorrin_keys::SPLASH_FOLDER, dorrin_keys::SPLASH_FRAMES, SPLASH_ANIMATION, SPLASH_FPS,
                                false);
  if (!frames) return;
  auto* splash = body->vfx_root->make_child<engine::AnimatedSprite2D>(StringName("DorrinSplash"));
  // Detached from the body's transform, so the splash stays where he went under when the body
  // teleports.
  splash->set_top_level(true);
  splash->set_sprite_frames(std::move(frames));
  splash->set_scale(Vec2(static_cast<float>(SPLASH_SCALE), static_cast<float>(SPLASH_SCALE)));
  splash->set_global_position(body->get_global_position());
  splash->set_z_as_relative(false);
  splash->set_z_index(SPLASH_Z);
  splash->animation_finished.connect([splash] { splash->queue_free(); }, splash);
  splash->play(SPLASH_ANIMATION);
}

// Bobs the sprite up, plunges it, hides it and brings the offset back while it is hidden. The
// steps take 0.14 + 0.16 + 0.01 = 0.31 s, which fits in the default dive_delay of 0.42; keep it
// so, because emerge() shows the sprite again without stopping the tween.
void DorrinQuorvHatAbility::start_dive_animation() {
  ActorBody* body = get_body();
  // Remembered for restore_presentation(), which puts this offset back when the thrower surfaces
  // or the cycle is broken off.
  base_offset_ = body->get_presentation_offset();
  stop_dive_animation();
  body->set_presentation_offset(base_offset_);
  engine::Tween* tween = create_tween();
  if (!tween) return;
  // The tween's callbacks hold the body weakly, so a step that runs after the body is gone does
  // nothing.
  engine::Weak<ActorBody> weak(body);
  auto set_offset = [weak](Vec2 offset) {
    if (ActorBody* b = weak.get()) b->set_presentation_offset(offset);
  };
  const Vec2 base = base_offset_;
  const Vec2 top = base - Vec2(0.0f, static_cast<float>(dive_bob_height));
  const Vec2 below = base + Vec2(0.0f, static_cast<float>(DIVE_PLUNGE_DEPTH));
  tween->tween_vec2(set_offset, base, top, DIVE_RISE_TIME)->set_ease(engine::Ease::QuadOut);
  tween->tween_vec2(set_offset, top, below, DIVE_PLUNGE_TIME)->set_ease(engine::Ease::QuadIn);
  tween->tween_callback([weak] {
    if (ActorBody* b = weak.get())
      if (engine::AnimatedSprite2D* sprite = b->get_animated_sprite()) sprite->hide();
  });
  tween->tween_vec2(set_offset, below, base, DIVE_RETURN_TIME);
  dive_tween_ = tween;
}

void DorrinQuorvHatAbility::stop_dive_animation() {
  if (engine::Tween* tween = dive_tween_.get()) tween->kill();
  dive_tween_.reset();
}

// Moves the body while the sprite is hidden, then leaves emerge_delay before emerge() shows it at
// the new place.
void DorrinQuorvHatAbility::escape() {
  ActorBody* body = get_body();
  const Vec2 point = pick_escape_teleport_position(marked_target_.get());
  if (auto* movement = body->controller<MovementController>())
    movement->submit_request(MovementRequest::teleport(this, point, TELEPORT_PRIORITY, dorrin_keys::TAG_TELEPORT));
  state_ = State::EMERGING;
  state_timer_ = emerge_delay;
}

Vec2 DorrinQuorvHatAbility::pick_escape_teleport_position(const ActorBody* enemy) const {
  ActorBody* body = get_body();
  const Vec2 here = body ? body->get_global_position() : Vec2();
  // The arena is shrunk by the body radius on each side so the whole body fits inside: radius 42
  // turns a 1000 by 600 arena into 916 by 516. An arena too small for that keeps the thrower where
  // he is.
  const float margin = static_cast<float>(std::max(body_radius(), 1.0));
  engine::Rect2 arena = get_playable_arena_rect();
  engine::Rect2 safe(arena.position + Vec2(margin, margin), arena.size - Vec2(2.0f * margin, 2.0f * margin));
  if (safe.size.x <= 1.0f || safe.size.y <= 1.0f) return here;
  const Vec2 from = enemy ? enemy->get_global_position() : Vec2();
  Vec2 away = here - from;
  // Standing right on the enemy gives no side to prefer, so a random one is drawn.
  if (away.length_squared() <= 0.0001f)
    away = Vec2(1.0f, 0.0f).rotated(static_cast<float>(engine::rng().randf_range(0.0, engine::TAU)));
  away = away.normalized();
  std::vector<Vec2> preferred, fallback;
  const float min_distance_sq = static_cast<float>(teleport_min_enemy_distance * teleport_min_enemy_distance);
  // Samples the whole shrunken arena and sorts the hits: points nearer than the minimum distance
  // are dropped, the others enter fallback, and those on the thrower's side also enter preferred.
  // At least one sample is drawn even if the attempts are set to zero or less.
  for (int i = 0, n = std::max(teleport_random_attempts, 1); i < n; ++i) {
    Vec2 p(static_cast<float>(engine::rng().randf_range(safe.position.x, safe.position.x + safe.size.x)),
           static_cast<float>(engine::rng().randf_range(safe.position.y, safe.position.y + safe.size.y)));
    if (p.distance_squared_to(from) < min_distance_sq) continue;
    fallback.push_back(p);
    Vec2 to_point = p - from;
    if (to_point.length_squared() > 0.0f && to_point.normalized().dot(away) > PREFERRED_SIDE_DOT)
      preferred.push_back(p);
  }
  // One point is drawn at random from the better non-empty pool, so the landing place varies
  // instead of being the farthest or the first found.
  const std::vector<Vec2>& pool = preferred.empty() ? fallback : preferred;
  if (!pool.empty())
    return pool[static_cast<std::size_t>(engine::rng().randi_range(0, static_cast<std::int64_t>(pool.size()) - 1))];
  // Reached when no sample was far enough away. The chosen corner may itself be nearer than the
  // minimum distance in a small arena; a tie keeps the earlier corner.
  const float l = safe.position.x, t = safe.position.y, r = l + safe.size.x, b = t + safe.size.y;
  const std::array<Vec2, 4> corners{Vec2(l, t), Vec2(r, t), Vec2(l, b), Vec2(r, b)};
  Vec2 best = corners[0];
  for (Vec2 c : corners)
    if (c.distance_squared_to(from) > best.distance_squared_to(from)) best = c;
  return best;
}

// Shows the thrower before testing the target, so he reappears even when the enemy died during the
// dive.
void DorrinQuorvHatAbility::emerge() {
  restore_presentation();
  ActorBody* target = marked_target_.get();
  if (!is_valid_enemy(target)) {
    finish_cycle();
    return;
  }
  // Read now, not at the dive, so the trap opens where the enemy stands at this moment.
  const Vec2 point = WaterDragTrapAbility::get_actor_feet_position(target);
  remove_head_hat();
  release_water_drag_trap(target, point);
}

void DorrinQuorvHatAbility::release_water_drag_trap(ActorBody* target, Vec2 point) {
  ActorBody* body = get_body();
  AbilityController* abilities = body->get_ability_controller();
  if (!is_valid_enemy(target) || !abilities) {
    finish_cycle();
    return;
  }
  // The trap is looked up by node name, so a leftover one is removed before the new one is added.
  if (BaseAbility* old = abilities->get_ability(WaterDragTrapAbility::NODE_NAME)) abilities->remove_ability(old);
  auto* trap = dynamic_cast<WaterDragTrapAbility*>(abilities->add_ability(dorrin_keys::TRAP_SCRIPT));
  if (!trap) {
    finish_cycle();
    return;
  }
  const engine::ObjectId trap_id = trap->get_instance_id();
  trap->trap_finished.connect([this, trap_id](ActorBody*) { on_trap_finished(trap_id); }, this);
  // Recorded before begin_trap(), since on_trap_finished() ignores a trap whose id is not in
  // trap_.
  trap_ = trap;
  state_ = State::DRAGGING;
  trap->begin_trap(body, target, point, drag_damage_per_second, drag_duration, drag_down_distance, drag_priority,
                   drag_trap_lifetime);
}

void DorrinQuorvHatAbility::on_trap_finished(engine::ObjectId trap_id) {
  if (trap_.id() != trap_id) return;
  trap_.reset();
  finish_cycle();
}

void DorrinQuorvHatAbility::restore_presentation() {
  ActorBody* body = get_body();
  if (!body) return;
  if (engine::AnimatedSprite2D* sprite = body->get_animated_sprite()) sprite->show();
  body->set_presentation_offset(base_offset_);
}

// Needs marked_target_ to find the mark, so callers must run it before they clear that reference.
// Calling it with nothing attached is harmless.
void DorrinQuorvHatAbility::remove_head_hat() {
  ActorBody* target = marked_target_.get();
  if (target && target->has_meta(dorrin_keys::HAT_MARK)) target->remove_meta(dorrin_keys::HAT_MARK);
  if (engine::Sprite2D* hat = head_hat_.get()) hat->queue_free();
  head_hat_.reset();
}

// Aborts at any stage and may be called when nothing is running. It leaves state_ and cooldown_ to
// its callers.
void DorrinQuorvHatAbility::cleanup_cycle() {
  if (engine::Node* hat = hat_.get()) {
    // The reference is dropped before the hat is freed, so its tree_exiting handler sees another
    // id and does not start a cooldown.
    hat_.reset();
    hat->queue_free();
  }
  if (auto* trap = get_trap()) {
    trap_.reset();
    ActorBody* body = get_body();
    if (AbilityController* abilities = body ? body->get_ability_controller() : nullptr) {
      abilities->remove_ability(trap);
    } else {
      // Without a controller to remove it, the trap is switched off, cleared of its pictures and
      // freed by hand.
      trap->enabled = false;
      trap->teardown();
      trap->queue_free();
    }
  }
  trap_.reset();
  remove_head_hat();
  marked_target_.reset();
  stop_dive_animation();
  restore_presentation();
}

// The shared exit for completed and failed cycles. It only lets go of the trap, which removes
// itself when it finishes; the head hat goes first because its removal still needs marked_target_.
void DorrinQuorvHatAbility::finish_cycle() {
  remove_head_hat();
  pending_target_.reset();
  marked_target_.reset();
  trap_.reset();
  state_ = State::READY;
  cooldown_ = throw_cooldown;
  restore_presentation();
}

}  // namespace game
