/*
 * Drives one chew on its victim as a state machine. begin_chew must come first: the phase starts
 * as FINISHED, in which ticks do nothing. CHEWING leads to STUNNED when its time is up, or to HELD
 * on request, and HELD ends through a cancel. on_physics_tick moves time forward and picks the
 * work for the phase, while damage, signals and battle hooks can end the status midway. Both ways
 * of ending set FINISHED before they clean up, so the first one wins and later ones return at
 * once.
 */
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/kits/big_dog/big_dog_chew_suppressed_status.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/range.hpp"
#include "engine/ui/theme.hpp"
#include "engine/ui/widgets.hpp"
#include "game/fighter/chew_damage_tick_listener.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/fighter/status_controller.hpp"

namespace game {

ARENA_REGISTER_COMPONENT(BigDogChewSuppressedStatus::SCRIPT, BigDogChewSuppressedStatus);

namespace {
const StringName TAG_CHEW("big_dog_chew");
const StringName TAG_STUN("big_dog_stun");
const StringName ACTION_SUPPRESSED("big_dog_chew_suppressed");
const StringName ACTION_STUNNED("big_dog_stunned");
const StringName CHEW_SOUNDS[] = {"big_dog_chew_1", "big_dog_chew_2"};
const StringName CHEW_SOUND_SLOT("big_dog_chew_tick");
constexpr int CHEW_SOUND_PRIORITY = 16;
constexpr double CHEW_SOUND_COOLDOWN = 0.04;
constexpr double DEG = M_PI / 180.0;

const engine::Color CHEW_CAPTION(1.0f, 0.2f, 0.2f);
const engine::Color ULTIMATE_CAPTION(1.0f, 0.76f, 0.16f);
const engine::Color STUN_CAPTION(0.82f, 0.84f, 1.0f);
// Captions shown to the player, in Chinese: suppressed, ultimate suppression and stunned.
const char* const CHEW_TEXT = "压制";
const char* const ULTIMATE_TEXT = "绝招压制";
const char* const STUN_TEXT = "眩晕";

}  // namespace

// Without a definition or sprite frames the answer is a fixed 60. Otherwise the search starts from
// the body's diameter, so small art never gives less than the body radius. With a radius of 30 and
// a first frame 200 high at scale 0.8, tallest goes from 60 to 160 and the result is 80.
double BigDogChewSuppressedStatus::visual_half_height(const ActorBody* actor) {
  const ActorDefinition* def = actor ? actor->definition.get() : nullptr;
  if (!def || !def->sprite_frames) return 60.0;
  double tallest = 2.0 * def->body_radius;
  for (StringName name : def->sprite_frames->order) {
    std::string path = def->sprite_frames->first_frame(name);
    if (path.empty()) continue;
    if (auto frame = engine::load_texture(path))
      tallest = std::max(tallest, frame->get_height() * def->get_animation_scale(name));
  }
  return 0.5 * tallest;
}

// Measuring loads a texture for each animation, so the result is kept until the definition pointer
// changes. A missing definition is not remembered, and a later call with one still measures.
double BigDogHalfHeightMemo::get(const ActorBody* actor) {
  const ActorDefinitionPtr& def = actor ? actor->definition : ActorDefinitionPtr();
  if (!def) return BigDogChewSuppressedStatus::visual_half_height(actor);
  if (!known_ || def != definition_) {
    definition_ = def;
    value_ = BigDogChewSuppressedStatus::visual_half_height(actor);
    known_ = true;
  }
  return value_;
}

// A body waiting for deletion counts as gone, so callers test one pointer for both cases.
ActorBody* BigDogChewSuppressedStatus::victim() const {
  ActorBody* body = get_body();
  return body && !body->is_queued_for_deletion() ? body : nullptr;
}

void BigDogChewSuppressedStatus::begin_chew(ActorBody* p_source_actor, engine::Node* p_source_ability,
                                            double p_damage_per_tick, double p_chew_duration, double p_tick_interval,
                                            double p_stun_duration, double p_fling_speed_multiplier,
                                            bool p_is_ultimate, std::shared_ptr<engine::Texture> chew_texture,
                                            Vec2 chew_scale, Vec2 chew_offset, int p_control_priority) {
  source_actor = p_source_actor;
  source_ability = p_source_ability;
  damage_per_tick = std::max(p_damage_per_tick, 0.0);
  // The lower limits of 0.05 matter later: the durations are divisors for the countdown bar, and
  // an interval of zero would keep the tick loop in apply_damage from ending.
  chew_duration = std::max(p_chew_duration, 0.05);
  tick_interval = std::max(p_tick_interval, 0.05);
  stun_duration = std::max(p_stun_duration, 0.05);
  fling_speed_multiplier = std::max(p_fling_speed_multiplier, 0.0);
  is_ultimate = p_is_ultimate;
  control_priority = p_control_priority;

  phase_ = Phase::CHEWING;
  elapsed_ = tick_timer_ = collision_release_timer_ = 0.0;
  ActorBody* target = victim();
  // The resting pose is taken before the first shake. Each later shake is added to it and
  // reset_target_visual writes it back, so a pose read in mid-shake would leave the victim
  // crooked.
  if (target) {
    target->resolve_nodes();
    base_presentation_offset_ = target->get_presentation_offset();
    base_visual_rotation_ = target->visual_root ? target->visual_root->get_rotation() : 0.0;
    base_vfx_rotation_ = target->vfx_root ? target->vfx_root->get_rotation() : 0.0;
  }
  ActorBody* dog = source_actor.get();
  if (dog && target) {
    // The dog sits on its victim for the whole chew.
    dog->add_collision_exception_with(target);
    collision_exception_active_ = true;
  }
  if (chew_texture && target && target->vfx_root) {
    if (engine::Sprite2D* old = chew_sprite_.get()) old->queue_free();
    auto* sprite = target->vfx_root->make_child<engine::Sprite2D>(StringName("BigDogChewSprite"));
    sprite->set_texture(std::move(chew_texture));
    sprite->set_scale(chew_scale);
    sprite->set_position(chew_offset);
    sprite->set_z_index(40);
    chew_sprite_ = sprite;
  }
  create_status_ui(is_ultimate ? ULTIMATE_TEXT : CHEW_TEXT, is_ultimate ? ULTIMATE_CAPTION : CHEW_CAPTION);
  request_victim_action(ACTION_SUPPRESSED, chew_duration);
}

void BigDogChewSuppressedStatus::hold_for_ultimate_prep() {
  // Only a running chew can be held. The clock restarts and the bar refills, but in HELD reaching
  // chew_duration ends nothing: the hold lasts until it is cancelled or chew_valid fails.
  if (phase_ != Phase::CHEWING) return;
  phase_ = Phase::HELD;
  elapsed_ = tick_timer_ = 0.0;
  set_ui_text(ULTIMATE_TEXT, ULTIMATE_CAPTION);
  update_ui_progress(0.0);
}

bool BigDogChewSuppressedStatus::chew_valid() const {
  BattleState* battle = get_battle();
  return is_living(victim()) && is_living(source_actor.get()) && battle && battle->is_battle_active();
}

void BigDogChewSuppressedStatus::on_physics_tick(double delta) {
  if (phase_ == Phase::FINISHED) return;
  // The stun is handled before chew_valid is asked, so it runs on even if the dog has died or
  // gone.
  if (phase_ == Phase::STUNNED) {
    tick_stun(delta);
    return;
  }
  if (!chew_valid()) {
    cancel_without_fling();
    return;
  }
  elapsed_ += delta;
  ActorBody* target = victim();
  if (auto* movement = target->controller<MovementController>())
    movement->submit_request(MovementRequest::stop(this, control_priority, TAG_CHEW));
  update_chew_visual();
  update_ui_progress(elapsed_ / chew_duration);
  // HELD shares the stop, the shake and the bar above but does not bite or time out.
  if (phase_ != Phase::CHEWING) return;
  apply_damage(delta);
  if (phase_ == Phase::CHEWING && elapsed_ >= chew_duration) enter_stun();
}

// Time is stored and paid out in whole intervals, with the rest carried over. At an interval of
// 0.3, a stored 0.25 plus a delta of 0.4 makes 0.65, which gives two bites and leaves 0.05. Zero
// damage skips the bite sound and the listener as well.
void BigDogChewSuppressedStatus::apply_damage(double delta) {
  DamageGate* combat = get_damage_gate();
  if (!combat || damage_per_tick <= 0.0) return;
  tick_timer_ += delta;
  // Damage and the listener both run outside code that may end or delete this status, so the loop
  // tests this handle before it goes on to another bite.
  engine::Weak<BigDogChewSuppressedStatus> self(this);
  while (tick_timer_ >= tick_interval) {
    tick_timer_ -= tick_interval;
    ActorBody* dog = source_actor.get();
    ActorBody* target = victim();
    if (!dog || !target) return;
    combat->submit_damage(
        DamageRequest::create(dog, target, damage_per_tick, target->get_presented_global_position(), {TAG_CHEW}));
    // A tick that killed the victim has cancelled this status; its bite is still
    // heard and counted, and no further tick follows.
    if (!self) return;
    play_chew_sound();
    if (auto* listener = dynamic_cast<ChewDamageTickListener*>(source_ability.get()))
      listener->register_chew_damage_tick(is_ultimate);
    // A listener may also have turned the chew into a hold, which must stop the remaining bites of
    // this tick.
    if (!self || phase_ != Phase::CHEWING) return;
  }
}

void BigDogChewSuppressedStatus::play_chew_sound() {
  StringName key = CHEW_SOUNDS[engine::rng().randi_range(0, 1)];
  play_actor_sound(source_actor.get(), this, key, CHEW_SOUND_PRIORITY, CHEW_SOUND_SLOT, CHEW_SOUND_COOLDOWN);
}

void BigDogChewSuppressedStatus::update_chew_visual() {
  ActorBody* target = victim();
  if (!target) return;
  const double t = elapsed_;
  const double a = is_ultimate ? 10.0 : 7.0, b = is_ultimate ? 4.0 : 3.0;
  const double tilt = (is_ultimate ? 25.0 : 15.0) * DEG;
  target->set_presentation_offset(base_presentation_offset_ +
                                  Vec2(std::sin(78.0 * t) * a, std::sin(113.0 * t) * b));
  // At 22 radians a second the tilt makes about 3.5 swings a second. At t = 0.0714 the sine is
  // about 1, so a normal chew leans the full 15 degrees; half a swing later it leans the other way
  // and the dog sprite flips.
  const double sway = std::sin(22.0 * t);
  if (target->visual_root) target->visual_root->set_rotation(base_visual_rotation_ + sway * tilt);
  if (target->vfx_root) target->vfx_root->set_rotation(base_vfx_rotation_ + sway * tilt);
  if (engine::Sprite2D* sprite = chew_sprite_.get()) sprite->set_flip_h(sway < 0.0);
}

void BigDogChewSuppressedStatus::reset_target_visual() {
  ActorBody* target = victim();
  if (!target) return;
  target->set_presentation_offset(base_presentation_offset_);
  if (target->visual_root) target->visual_root->set_rotation(base_visual_rotation_);
  if (target->vfx_root) target->vfx_root->set_rotation(base_vfx_rotation_);
}

void BigDogChewSuppressedStatus::enter_stun() {
  if (phase_ == Phase::FINISHED) return;
  phase_ = Phase::STUNNED;
  elapsed_ = tick_timer_ = 0.0;
  if (engine::Sprite2D* sprite = chew_sprite_.get()) sprite->queue_free();
  chew_sprite_.reset();
  reset_target_visual();
  set_ui_text(STUN_TEXT, STUN_CAPTION);
  update_ui_progress(0.0);
  fling_direction_ = find_fling_direction();
  // Dog and victim pass through each other at the start of the fling: for 0.5 seconds of a 1.0
  // second stun, or for all of a 0.3 second one.
  collision_release_timer_ = std::min(0.5, stun_duration);
  submit_fling_request();
  request_victim_action(ACTION_STUNNED, stun_duration);
  // Emitted last, so that handlers find the phase, the fling direction and both requests already
  // in place.
  chew_finished.emit(victim(), this, is_ultimate, fling_direction_);
}

Vec2 BigDogChewSuppressedStatus::find_fling_direction() const {
  ActorBody* dog = source_actor.get();
  ActorBody* target = victim();
  if (dog && target) {
    Vec2 d = target->get_global_position() - dog->get_global_position();
    // Fighters closer than 0.01 give no usable direction to normalize, so they fall through to a
    // random angle, as does a missing dog or victim.
    if (d.length_squared() > 0.0001f) return d.normalized();
  }
  return Vec2::from_angle(static_cast<float>(engine::rng().randf_range(0.0, 2.0 * M_PI)));
}

void BigDogChewSuppressedStatus::submit_fling_request() {
  ActorBody* target = victim();
  auto* movement = target ? target->controller<MovementController>() : nullptr;
  if (!movement) return;
  const double base = target->definition ? target->definition->move_speed : 300.0;
  // The multiplier can speed the victim up but not slow it down: with a base of 300, a multiplier
  // of 2 gives 600, while 0.5 still gives 300.
  const double speed = std::max(base * fling_speed_multiplier, base);
  movement->submit_request(MovementRequest::set_velocity_recovering_speed(
      this, fling_direction_ * speed, base, stun_duration, control_priority, TAG_STUN));
}

void BigDogChewSuppressedStatus::tick_stun(double delta) {
  ActorBody* target = victim();
  if (!target) {
    finish_and_remove();
    return;
  }
  elapsed_ += delta;
  update_ui_progress(elapsed_ / stun_duration);
  if (collision_exception_active_) {
    collision_release_timer_ -= delta;
    if (collision_release_timer_ <= 0.0) remove_collision_exception();
  }
  if (elapsed_ >= stun_duration || !target->is_alive()) finish_and_remove();
}

// Works from every phase but FINISHED. A cancel during the stun therefore sends chew_cancelled
// after an earlier chew_finished.
void BigDogChewSuppressedStatus::cancel_without_fling() {
  if (phase_ == Phase::FINISHED) return;
  ActorBody* target = context ? get_body() : nullptr;
  phase_ = Phase::FINISHED;
  remove_visuals();
  remove_collision_exception();
  // A handler may delete this status, so remove_self runs only if it is still there.
  engine::Weak<BigDogChewSuppressedStatus> self(this);
  chew_cancelled.emit(target, this);
  if (self) remove_self();
}

// The normal end of a stun. It sends no signal, because chew_finished went out when the stun
// began.
void BigDogChewSuppressedStatus::finish_and_remove() {
  if (phase_ == Phase::FINISHED) return;
  phase_ = Phase::FINISHED;
  remove_visuals();
  remove_collision_exception();
  remove_self();
}

// Leaves phase_ alone and sends no signal. After a cancel or finish it finds the node handles
// empty and the collision flag down, so nothing is freed or released twice.
void BigDogChewSuppressedStatus::teardown() {
  remove_visuals();
  remove_collision_exception();
}

void BigDogChewSuppressedStatus::remove_visuals() {
  if (engine::Sprite2D* sprite = chew_sprite_.get()) sprite->queue_free();
  if (engine::Node2D* ui = ui_root_.get()) ui->queue_free();
  // A queued node can still be reached for a while, so the handles are dropped here to stop later
  // updates from writing to it.
  chew_sprite_.reset();
  ui_root_.reset();
  ui_label_.reset();
  ui_progress_.reset();
  reset_target_visual();
}

void BigDogChewSuppressedStatus::remove_self() {
  if (is_queued_for_deletion()) return;
  ActorBody* target = victim();
  if (StatusController* statuses = target ? target->get_status_controller() : nullptr) {
    statuses->remove_status(this);
    return;
  }
  queue_free();
}

void BigDogChewSuppressedStatus::remove_collision_exception() {
  if (!collision_exception_active_) return;
  collision_exception_active_ = false;
  ActorBody* dog = source_actor.get();
  // get_body is used instead of victim, so the exception is also lifted for a body already queued
  // for deletion.
  ActorBody* target = get_body();
  if (dog && target) dog->remove_collision_exception_with(target);
}

void BigDogChewSuppressedStatus::request_victim_action(StringName action, double duration) {
  ActorBody* target = victim();
  if (auto* actions = target ? target->controller<ActionController>() : nullptr)
    actions->submit_request(ActionRequest::start(this, action, duration, control_priority));
}

void BigDogChewSuppressedStatus::create_status_ui(const std::string& text, engine::Color color) {
  ActorBody* target = victim();
  if (!target || !target->vfx_root) return;
  if (engine::Node2D* old = ui_root_.get()) old->queue_free();
  auto* root = target->vfx_root->make_child<engine::Node2D>(StringName(UI_NAME));
  root->set_z_index(120);
  auto* label = root->make_child<engine::Label>(text, StringName("Caption"));
  label->set_position(Vec2(-68.0f, -34.0f));
  label->set_size(Vec2(136.0f, 34.0f));
  label->set_font_size(24);
  label->set_outline(4, engine::Color::black());
  label->set_align(engine::HAlign::Center, engine::VAlign::Center);
  auto* bar = root->make_child<engine::ProgressBar>(StringName("Countdown"));
  bar->set_position(Vec2(-36.0f, 0.0f));
  bar->set_size(Vec2(72.0f, 9.0f));
  bar->set_range(0.0, 100.0, 0.0);
  bar->set_value(100.0);
  bar->set_background_style(engine::theme::flat_box(engine::Color(0.04f, 0.04f, 0.05f, 0.82f),
                                                    engine::Color::transparent(), 0.0f, 0.0f, 0.0f));
  ui_root_ = root;
  ui_label_ = label;
  ui_progress_ = bar;
  set_ui_text(text, color);
  update_ui_progress(0.0);
}

void BigDogChewSuppressedStatus::set_ui_text(const std::string& text, engine::Color color) {
  caption_color_ = color;
  if (engine::Label* label = ui_label_.get()) {
    label->set_text(text);
    label->set_font_color(color);
  }
  if (engine::ProgressBar* bar = ui_progress_.get())
    bar->set_fill_style(engine::theme::flat_box(color, engine::Color::transparent(), 0.0f, 0.0f, 0.0f));
}

// p is the elapsed share and the bar shows what is left: 0.25 gives 75, and anything past 1 stays
// at 0. The root is placed again on each call; a half height of 80 puts it at y = -114.
void BigDogChewSuppressedStatus::update_ui_progress(double p) {
  if (engine::ProgressBar* bar = ui_progress_.get()) bar->set_value(std::clamp(100.0 * (1.0 - p), 0.0, 100.0));
  if (engine::Node2D* root = ui_root_.get())
    root->set_position(Vec2(0.0f, static_cast<float>(-victim_height_.get(victim()) - 34.0)));
}

}  // namespace game
