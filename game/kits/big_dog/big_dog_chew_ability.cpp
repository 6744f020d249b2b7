/*
 * Runs the dog as a state machine whose events and physics ticks both move state_ along. Damage
 * and body contacts start or redirect a chain, while on_physics_tick counts down state_timer_ or
 * renews the movement request of the current state. The dog is steered through requests to its
 * controllers, and a chew is handed to a status on the victim that reports back through two
 * signals. Those handlers accept only the status held in active_status_, so the handle must be set
 * before a chew begins and dropped when it is over. Nearly every way out passes through
 * return_to_angry_idle or stop_and_cleanup, which reset the dash target and timer.
 */
#include "game/kits/big_dog/big_dog_chew_ability.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.hpp"
#include "engine/core/tween.hpp"
#include "game/kits/big_dog/big_dog_keys.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/fighter/status_controller.hpp"
#include "game/kits/big_dog/big_dog_chew_suppressed_status.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/big_dog_chew_ability", BigDogChewAbility);

using namespace big_dog_keys;

// --- gates and look-ups ---

bool BigDogChewAbility::dog_exists() const {
  ActorBody* body = get_body();
  return body && !body->is_queued_for_deletion();
}

bool BigDogChewAbility::can_act() const {
  // dog_exists comes first because the later terms dereference get_body(). This gate guards the
  // start of a chain and reactions to contacts; can_motion guards the ticking of states already
  // running.
  BattleState* battle = get_battle();
  return dog_exists() && get_body()->is_alive() && battle && battle->is_battle_active();
}

bool BigDogChewAbility::can_motion() const {
  BattleState* battle = get_battle();
  return dog_exists() && get_body()->is_alive() && battle && battle->is_actor_motion_active();
}

bool BigDogChewAbility::is_valid_enemy(const ActorBody* candidate) const {
  return dog_exists() && is_enemy_of(get_body(), candidate);
}

ActorBody* BigDogChewAbility::find_target() const {
  return game::find_nearest_enemy(get_body(), get_roster());
}

// True means the reference is to the left: a dog at x 100 facing a target at x 40 is mirrored, and
// equal x is not. Without a usable reference the dog's own movement decides.
bool BigDogChewAbility::mirror_toward(const ActorBody* reference) const {
  if (reference && !reference->is_queued_for_deletion())
    return reference->get_global_position().x < get_body()->get_global_position().x;
  return mirror_by_velocity();
}

bool BigDogChewAbility::mirror_by_velocity() const {
  Vec2 v = get_body()->get_linear_velocity();
  // The threshold is on the squared length, so speeds up to 0.01 count as standing still and give
  // an unmirrored sprite.
  return v.length_squared() > 0.0001f && v.x < 0.0f;
}

BigDogChewSuppressedStatus* BigDogChewAbility::get_active_status() const { return live(active_status_); }

// --- requests ---

void BigDogChewAbility::request_action(StringName action, double length, int priority) {
  // The floor of 0.01 keeps a tunable set to zero or below from producing an action without
  // length.
  if (auto* actions = get_body()->controller<ActionController>())
    actions->submit_request(ActionRequest::start(this, action, std::max(length, 0.01), priority));
}

void BigDogChewAbility::request_animation(StringName animation, double lock, bool flip, int priority) {
  if (auto* anim = get_body()->controller<AnimationController>())
    anim->submit_request(AnimationRequest::play(this, animation, priority, lock, flip));
}

void BigDogChewAbility::play_sound(StringName key, int priority, double cooldown) {
  play_actor_sound(get_body(), this, key, priority, key, cooldown);
}

void BigDogChewAbility::submit_stop() {
  if (auto* movement = get_body()->controller<MovementController>())
    movement->submit_request(MovementRequest::stop(this, movement_priority, MOVE_STOP));
}

void BigDogChewAbility::submit_dash_velocity(Vec2 direction) {
  if (auto* movement = get_body()->controller<MovementController>())
    movement->submit_request(MovementRequest::set_velocity(this, direction * dash_speed, movement_priority, MOVE_DASH));
}

void BigDogChewAbility::submit_follow(ActorBody* victim) {
  // Stop, and the stronger teleport puts the dog on its victim's centre with zero velocity.
  submit_stop();
  // With the default movement_priority of 115 the stop goes in at 115 and the teleport at 120.
  // This is requested anew on each chew tick, so the dog keeps up with a victim that moves.
  if (auto* movement = get_body()->controller<MovementController>())
    movement->submit_request(
        MovementRequest::teleport(this, victim->get_global_position(), movement_priority + 5, MOVE_CHEW_FOLLOW));
}

// --- hooks ---

void BigDogChewAbility::setup(const ActorContextPtr& p_context) {
  BaseAbility::setup(p_context);
  ensure_ultimate_ui();
}

void BigDogChewAbility::on_battle_started() {
  // The cleanup passes false so that the energy bar stays up, and it already leaves the dog in
  // IDLE; the charge and the catch cooldown are not touched by it and are cleared here.
  stop_and_cleanup(false);
  state_ = State::IDLE;
  state_timer_ = 0.0;
  ultimate_charge_ = 0.0;
  catch_cooldown_remaining_ = 0.0;
  if (dog_exists()) request_animation(ANIM_IDLE, 0.0, mirror_by_velocity(), action_priority);
  update_ultimate_ui(0.0);
}

void BigDogChewAbility::on_battle_resolved() { stop_and_cleanup(false); }
void BigDogChewAbility::on_battle_ended() { stop_and_cleanup(false); }
void BigDogChewAbility::on_actor_died() { stop_and_cleanup(true); }
void BigDogChewAbility::teardown() { stop_and_cleanup(true); }

void BigDogChewAbility::on_damage_applied(double amount, ActorBody* source, const Tags& /*tags*/) {
  // Damage the dog does to itself neither charges nor angers it. A null source is accepted, and
  // mirror_toward then falls back to the velocity.
  if (amount <= 0.0 || !dog_exists() || !get_body()->is_alive() || source == get_body()) return;
  // The charge is added before state_ is read, so the tests below see any state change it causes.
  // From IDLE a first hit only angers the dog and a second starts the growl; hits in later states
  // just add charge.
  add_ultimate_charge(amount);
  if (state_ == State::IDLE) {
    state_ = State::ANGRY_IDLE;
    request_animation(ANIM_ANGRY, 0.0, mirror_toward(source), action_priority);
    play_sound(SFX_GROWL, 18, 0.12);
  } else if (state_ == State::ANGRY_IDLE) {
    start_attack_chain();
  }
}

void BigDogChewAbility::on_damage_dealt(double amount, ActorBody* target, const Tags& /*tags*/) {
  if (amount <= 0.0 || !dog_exists() || !get_body()->is_alive() || target == get_body()) return;
  add_ultimate_charge(amount);
}

void BigDogChewAbility::on_body_collided(ActorBody* other, Vec2 /*point*/) {
  if (!can_act() || !is_valid_enemy(other)) return;
  switch (state_) {
    case State::DASHING: start_chew(other, false); break;
    case State::ULTIMATE_DASH:
      ultimate_target_ = other;
      // A refused chew has already put the dog in angry idle, but the ultimate itself still has to
      // be closed here.
      if (!start_chew(other, true)) end_ultimate();
      break;
    case State::IDLE:
    case State::ANGRY_IDLE: {
      // The catch: a stunned victim (of any big dog) that runs into the dog.
      StatusController* statuses = other->get_status_controller();
      auto* stunned = statuses ? statuses->get_status_as<BigDogChewSuppressedStatus>(
                                     StringName(BigDogChewSuppressedStatus::NODE_NAME))
                               : nullptr;
      // on_chew_finished starts this cooldown, so a victim that has just been flung and still
      // touches the dog is not caught again at once.
      if (!stunned || !stunned->is_stunned() || catch_cooldown_remaining_ > 0.0) return;
      show_catch_popup();
      play_sound(SFX_CATCH, 20, 0.1);
      start_chew(other, false);
      break;
    }
    default: break;
  }
}

void BigDogChewAbility::on_physics_tick(double delta) {
  ensure_ultimate_ui();
  update_ultimate_ui(delta);
  // Runs before the motion gate, so the catch cooldown and the energy bar keep advancing while the
  // state timers stand still.
  catch_cooldown_remaining_ = std::max(catch_cooldown_remaining_ - delta, 0.0);
  if (!can_motion()) return;
  switch (state_) {
    case State::GROWL: tick_growl(delta); break;
    case State::CHARGE_PREP: tick_charge_prep(delta); break;
    case State::DASHING: tick_dashing(); break;
    case State::CHEWING:
    case State::ULTIMATE_CHEW: tick_chew_follow(); break;
    case State::ULTIMATE_BURST: tick_ultimate_burst(delta); break;
    case State::ULTIMATE_DASH: tick_ultimate_dash(); break;
    case State::ULTIMATE_CHEW_PREP: tick_ultimate_chew_prep(delta); break;
    case State::IDLE:
    case State::ANGRY_IDLE: break;
  }
}

// --- the attack chain ---

void BigDogChewAbility::start_attack_chain() {
  if (!can_act()) return;
  state_ = State::GROWL;
  // state_timer_ is shared by the timed states, so each one must set it on entry. At 0.5 with
  // ticks of 0.25, the second tick reaches 0 and moves on to the charge.
  state_timer_ = std::max(growl_duration, 0.01);
  request_action(ACTION_GROWL, state_timer_, action_priority);
  request_animation(ANIM_ANGRY, state_timer_, mirror_by_velocity(), action_priority);
  play_sound(SFX_GROWL, 18, 0.12);
}

void BigDogChewAbility::tick_growl(double delta) {
  state_timer_ -= delta;
  if (state_timer_ <= 0.0) start_charge_prep();
}

void BigDogChewAbility::start_charge_prep() {
  state_ = State::CHARGE_PREP;
  state_timer_ = std::max(charge_prep_duration, 0.01);
  ActorBody* target = find_target();
  dash_target_ = target;
  dash_target_position_.reset();
  if (target) {
    // The spot is copied once, so a target that walks away during the wind-up can dodge the dash.
    // With no target the wind-up still plays, and start_dashing then gives up because the position
    // is empty.
    dash_target_position_ = target->get_global_position();
    create_landing_mark(*dash_target_position_);
  }
  request_action(ACTION_CHARGE, state_timer_, action_priority);
  request_animation(ANIM_CHARGE, state_timer_, mirror_toward(target), action_priority);
  play_sound(SFX_CHARGE, 18, 0.08);
}

void BigDogChewAbility::tick_charge_prep(double delta) {
  // Requested on every tick of the wind-up, to hold the dog in place until the dash.
  submit_stop();
  state_timer_ -= delta;
  if (state_timer_ <= 0.0) start_dashing();
}

void BigDogChewAbility::start_dashing() {
  if (!dash_target_position_) {
    cleanup_dash_fx();
    return_to_angry_idle();
    return;
  }
  state_ = State::DASHING;
  Vec2 d = *dash_target_position_ - get_body()->get_global_position();
  // A dog already on the spot cannot normalise a zero vector, so it takes the right as its
  // direction. Otherwise an offset of (300, 400) gives (0.6, 0.8), which at a dash_speed of 900 is
  // a velocity of (540, 720).
  dash_direction_ = d.length_squared() <= 0.0001f ? Vec2(1.0f, 0.0f) : d.normalized();
  // Remembered so that a dash that touches nobody lets the dog run on the same way when it returns
  // to angry idle.
  last_exit_direction_ = dash_direction_;
  create_dash_trail();
  request_action(ACTION_DASH, 1.5, action_priority);
  request_animation(ANIM_DASH, 0.4, mirror_toward(dash_target_.get()), action_priority);
  play_sound(SFX_DASH, 18, 0.08);
}

void BigDogChewAbility::tick_dashing() {
  submit_dash_velocity(dash_direction_);
  append_trail_point();
  // Arrival is a radius rather than an exact match, since a step of 900 / 60 = 15 units at 60
  // ticks a second would seldom land on the point itself.
  if (dash_target_position_ &&
      get_body()->get_global_position().distance_to(*dash_target_position_) <= dash_arrive_distance) {
    cleanup_dash_fx();
    return_to_angry_idle();
  }
}

// --- chews ---

bool BigDogChewAbility::refuse_chew() {
  cleanup_dash_fx();
  return_to_angry_idle();
  return false;
}

bool BigDogChewAbility::start_chew(ActorBody* target, bool is_ultimate) {
  if (!is_valid_enemy(target)) return refuse_chew();
  // Ended before the checks: a refused attempt has still interrupted the target.
  if (auto* actions = target->controller<ActionController>()) actions->clear_action();
  StatusController* statuses = target->get_status_controller();
  if (statuses) {
    if (auto* existing =
            statuses->get_status_as<BigDogChewSuppressedStatus>(StringName(BigDogChewSuppressedStatus::NODE_NAME))) {
      // A victim already being chewed or held is left to that chew. One that is merely stunned
      // loses the old status without a fling, making room for a fresh chew.
      if (existing->is_chewing_or_held()) return refuse_chew();
      if (existing->is_stunned()) existing->cancel_without_fling();
    }
  }
  // The target is tested again because ending its action and cancelling its stun ran in between.
  if (!statuses || !is_valid_enemy(target)) return refuse_chew();
  auto* status = statuses->add_status_as<BigDogChewSuppressedStatus>(BigDogChewSuppressedStatus::SCRIPT,
                                                                      StringName(BigDogChewSuppressedStatus::NODE_NAME));
  if (!status) return refuse_chew();

  cleanup_dash_fx();
  // Target, status and state are all set before begin_chew, so a signal raised from inside it
  // already passes the handlers' check against active_status_.
  active_target_ = target;
  active_status_ = status;
  state_ = is_ultimate ? State::ULTIMATE_CHEW : State::CHEWING;
  hide_owner_sprite();
  // The action outlasts the chew by 0.1, 2.1 against 2.0 by default, so that it does not run out
  // before the chew does.
  request_action(ACTION_CHEW, chew_duration + 0.1, action_priority);
  // Both signals are connected together, so testing one covers both. A status that is already
  // connected would otherwise call each handler twice.
  if (!status->chew_finished.is_connected_to(this)) {
    status->chew_finished.connect(
        [this](ActorBody* t, BigDogChewSuppressedStatus* s, bool u, Vec2 fling) { on_chew_finished(t, s, u, fling); },
        this);
    status->chew_cancelled.connect([this](ActorBody* t, BigDogChewSuppressedStatus* s) { on_chew_cancelled(t, s); },
                                   this);
  }
  auto texture = engine::load_texture(CHEW_TEXTURE);
  float scale = static_cast<float>(get_chew_sprite_scale());
  // With the defaults chew_damage is passed as 15, or as 15 * 2 = 30 for the ultimate.
  status->begin_chew(get_body(), this, chew_damage * (is_ultimate ? ultimate_damage_multiplier : 1.0), chew_duration,
                     chew_tick_interval, stun_duration, fling_speed_multiplier, is_ultimate, texture,
                     Vec2(scale, scale), chew_sprite_offset, movement_priority);
  if (is_ultimate) {
    play_sound(SFX_ULTIMATE, 24, 0.2);
    spawn_phantom_dogs(target);
  }
  return true;
}

void BigDogChewAbility::tick_chew_follow() {
  ActorBody* victim = live(active_target_);
  // The victim can vanish without either signal arriving, so each follow tick checks for it and
  // ends the chew itself.
  if (!victim) {
    lose_victim();
    return;
  }
  submit_follow(victim);
}

void BigDogChewAbility::on_chew_finished(ActorBody* /*target*/, BigDogChewSuppressedStatus* status, bool is_ultimate,
                                         Vec2 fling) {
  // A signal from a status the dog no longer holds is dropped, so a late one cannot end a newer
  // chew.
  if (!status || status != active_status_.get()) return;
  active_status_.reset();
  active_target_.reset();
  // Must be stored before return_to_angry_idle, which sends the dog off along it. A zero fling
  // keeps the earlier direction, as it cannot be normalised.
  if (fling.length_squared() > 0.0f) last_exit_direction_ = fling.normalized();
  restore_owner_sprite();
  catch_cooldown_remaining_ = catch_cooldown;
  if (is_ultimate) end_ultimate();
  return_to_angry_idle();
}

void BigDogChewAbility::on_chew_cancelled(ActorBody* /*target*/, BigDogChewSuppressedStatus* status) {
  if (!status || status != active_status_.get()) return;
  lose_victim();
}

void BigDogChewAbility::lose_victim() {
  // Read before anything below changes state_, since return_to_angry_idle overwrites it and the
  // ultimate would then never be ended.
  const bool ultimate_chew = state_ == State::ULTIMATE_CHEW_PREP || state_ == State::ULTIMATE_CHEW;
  active_status_.reset();
  active_target_.reset();
  // The dog's own release at the end of the ultimate's wind-up goes straight on into the ultimate chew.
  if (releasing_held_victim_) return;
  restore_owner_sprite();
  if (ultimate_chew) end_ultimate();
  return_to_angry_idle();
}

void BigDogChewAbility::return_to_angry_idle() {
  if (!dog_exists()) return;
  state_ = State::ANGRY_IDLE;
  state_timer_ = 0.0;
  dash_target_.reset();
  dash_target_position_.reset();
  request_animation(ANIM_ANGRY, 0.0, mirror_by_velocity(), action_priority);
  ActorBody* body = get_body();
  if (auto* movement = body->controller<MovementController>()) {
    double speed = body->definition ? body->definition->move_speed : 0.0;
    // Sends the dog off at its normal speed for 0.12 along its last exit direction. Priority 8
    // lies far below the default movement_priority of 115; without a definition the speed is zero.
    movement->submit_request(
        MovementRequest::set_velocity_for_duration(this, last_exit_direction_ * speed, 0.12, 8, MOVE_RESUME));
  }
}

void BigDogChewAbility::stop_and_cleanup(bool include_ui) {
  // Cancelled while active_status_ is still set, so a chew_cancelled raised here runs lose_victim
  // and leaves angry idle behind. The resets below must therefore follow it, ending with state_
  // back at IDLE.
  if (BigDogChewSuppressedStatus* status = get_active_status()) status->cancel_without_fling();
  active_status_.reset();
  active_target_.reset();
  restore_owner_sprite();
  cleanup_dash_fx();
  clear_phantom_dogs();
  dash_target_.reset();
  dash_target_position_.reset();
  ultimate_target_.reset();
  state_ = State::IDLE;
  state_timer_ = 0.0;
  if (include_ui) clear_ultimate_ui();
}

// --- dash effects ---

void BigDogChewAbility::create_landing_mark(Vec2 point) {
  // Only one mark exists at a time. The mark is purely visual: without an effects layer none is
  // drawn, and the dash still uses dash_target_position_.
  if (engine::Node2D* old = landing_mark_.get()) old->queue_free();
  engine::Node* layer = world_effects_layer(*this);
  if (!layer) return;
  auto* mark = layer->make_child<engine::Node2D>(StringName("BigDogLandingMark"));
  mark->set_global_position(point);
  mark->set_z_index(60);
  const engine::Color red(1.0f, 0.0f, 0.0f, 0.82f);
  // The two strokes are the diagonals of a square 50 units wide, centred on the mark.
  for (auto [a, b] : {std::pair{Vec2(-25, -25), Vec2(25, 25)}, std::pair{Vec2(-25, 25), Vec2(25, -25)}}) {
    auto* stroke = mark->make_child<engine::Line2D>(StringName("Stroke"));
    stroke->set_points({a, b});
    stroke->set_width(6.0);
    stroke->set_default_color(red);
  }
  engine::Tween* blink = mark->create_tween();
  blink->set_loops(0);
  // One blink fades from 1.0 to 0.35 and back in 0.15 + 0.15 = 0.3.
  blink->tween_float([mark](double v) { mark->set_opacity(v); }, 1.0, 0.35, 0.15);
  blink->tween_float([mark](double v) { mark->set_opacity(v); }, 0.35, 1.0, 0.15);
  landing_mark_ = mark;
}

void BigDogChewAbility::create_dash_trail() {
  if (engine::Line2D* old = dash_trail_.get()) old->queue_free();
  engine::Node* layer = world_effects_layer(*this);
  if (!layer) return;
  auto* trail = layer->make_child<engine::Line2D>(StringName("BigDogDashTrail"));
  trail->set_width(50.0);
  trail->set_default_color(engine::Color(1.0f, 0.25f, 0.02f, 0.5f));
  trail->set_z_index(-1);
  trail->set_round_caps(true);
  dash_trail_ = trail;
}

void BigDogChewAbility::append_trail_point() {
  engine::Line2D* trail = live(dash_trail_);
  if (!trail) return;
  // The points of the line are in the trail's own space, so the dog's global position is converted
  // first.
  trail->add_point(trail->to_local(get_body()->get_global_position()));
  if (trail->get_point_count() > TRAIL_MAX_POINTS) trail->trim_front(TRAIL_MAX_POINTS);
}

void BigDogChewAbility::cleanup_dash_fx() {
  if (engine::Node2D* mark = landing_mark_.get()) mark->queue_free();
  landing_mark_.reset();
  // The trail fades over 0.2 and then frees itself. Its handle is dropped at once, so a new dash
  // can create its own trail meanwhile, and calling this again does nothing.
  if (engine::Line2D* trail = live(dash_trail_)) {
    engine::Tween* fade = trail->create_tween();
    fade->tween_float([trail](double v) { trail->set_opacity(v); }, trail->get_opacity(), 0.0, 0.2);
    fade->tween_callback([trail] { trail->queue_free(); });
  }
  dash_trail_.reset();
}

void BigDogChewAbility::hide_owner_sprite() {
  engine::AnimatedSprite2D* sprite = dog_exists() ? get_body()->get_animated_sprite() : nullptr;
  // The flag stops a second hide from recording the already hidden sprite as its original
  // visibility, which would leave the dog invisible after the restore.
  if (!sprite || owner_sprite_hidden_) return;
  owner_sprite_was_visible_ = sprite->is_visible();
  owner_sprite_hidden_ = true;
  sprite->hide();
}

void BigDogChewAbility::restore_owner_sprite() {
  engine::AnimatedSprite2D* sprite = dog_exists() ? get_body()->get_animated_sprite() : nullptr;
  if (!sprite || !owner_sprite_hidden_) return;
  owner_sprite_hidden_ = false;
  // Puts back the recorded visibility instead of simply showing the sprite, so one that was hidden
  // before the chew stays hidden.
  sprite->set_visible(owner_sprite_was_visible_);
}

double BigDogChewAbility::get_chew_sprite_scale() const {
  auto idle = engine::load_texture(IDLE_TEXTURE);
  auto chew = engine::load_texture(CHEW_TEXTURE);
  if (!idle || !chew) return 0.5;
  const ActorDefinition* def = get_definition();
  double visual_scale = def ? def->visual_scale : 1.0;
  // A portrait 400 high and a chew image 800 high at visual scale 1 give 400 / 800 * 0.5 = 0.25,
  // which draws the chew image 200 high. The cast avoids integer division and the max avoids
  // dividing by zero.
  return static_cast<double>(idle->get_height()) / std::max(chew->get_height(), 1) * visual_scale * 0.5;
}

void BigDogChewAbility::show_catch_popup() {
  ActorBody* body = get_body();
  show_actor_popup(body, VfxRequest::text_popup(this, CATCH_TEXT, body->get_presented_global_position(),
                                                engine::Color(1.0f, 0.78f, 0.18f), 42, 0.8, Vec2(-95, -120),
                                                Vec2(0, -74), Vec2(8, 0), engine::Color::black(), 5));
}

}  // namespace game
