/*
 * Drives the tomato thrower's hooks, orbit, pickups, throw loop and waits. The physics step turns
 * the orbit and tries to start the throw loop, which takes tomatoes from the front of the orbit
 * list and throws them; a pickup appends at the back. Sequences are coroutines that keep the
 * number they began with and compare it with the current one around their waits. cancel() makes
 * those numbers stale and cleanup() resets flags, sounds, tomatoes, collision and rotation, so the
 * hooks that end or restart his play call both.
 */
#include "game/kits/rovik/rovik_ability.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/particle_burst2d.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/fighter/status_controller.hpp"
#include "game/fighter/fear_queries.hpp"
#include "game/kits/rovik/rovik_keys.hpp"
#include "game/kits/rovik/rovik_tomato_projectile.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/rovik_ability", RovikAbility);

namespace {
constexpr double TAU = 2.0 * M_PI;
constexpr double MARKER_SPIN = 2.4;  // radians per second
constexpr int DUST_Z = 80;
constexpr int TOMATO_Z = 80;
}  // namespace

// --- hooks ---------------------------------------------------------------------------------

void RovikAbility::setup(const ActorContextPtr& p_context) {
  BaseAbility::setup(p_context);
  // Kept so that cleanup can undo any tilt a sequence leaves on the visual.
  base_visual_rotation_ = get_visual_rotation();
  // Unseen from its creation until its fall begins.
  set_presentation_visible(false);
}

// Stops nothing by itself: running tasks and deferred calls hold the old number and give up when
// they next compare it. The flags and objects they leave behind are for cleanup.
void RovikAbility::cancel() {
  ++sequence_id_;
  ++dunk_sequence_id_;
}

void RovikAbility::teardown() {
  cancel();
  // The entrance may have left him hidden, so he is shown again here.
  cleanup(true);
}

void RovikAbility::on_battle_resolved() {
  cancel();
  cleanup(true);
}

void RovikAbility::on_battle_ended() {
  cancel();
  cleanup(true);
}

void RovikAbility::on_actor_died() {
  cancel();
  cleanup(true);
}

void RovikAbility::on_battle_started() {
  cancel();
  // Must come before the lines below: it restores collision, which would undo suppress_collision,
  // and it puts the rotation back before the base is read again.
  cleanup(false);
  intro_complete_ = false;
  body_released_ = false;
  orbit_phase_ = 0.0;
  base_visual_rotation_ = get_visual_rotation();
  set_presentation_visible(false);
  suppress_collision();
  // Taken after cancel, so the deferred start belongs to this battle. If another cancel comes
  // before the call runs, the numbers differ and no entrance starts.
  int n = sequence_id_;
  engine::SceneTree* tree = get_tree();
  if (!tree) return;
  tree->call_deferred(
      [this, n] {
        if (n == sequence_id_) start_task(run_intro_sequence(n));
      },
      this);
}

bool RovikAbility::is_out_of_bounds_exempt() const {
  // The dunk's stomp point sits above the enemy's head, past the wall when the enemy stands against
  // it; the dunk always lands him well inside again.
  return (!intro_complete_ && !body_released_) || dunk_in_progress_;
}

bool RovikAbility::is_fear_immune() const { return scripted_motion_active_ || dunk_in_progress_; }

void RovikAbility::on_physics_tick(double delta) {
  // Drops handles of players that are gone, so the list does not grow with every voice line.
  std::erase_if(sounds_, [](const engine::Weak<engine::AudioPlayer>& s) { return !s.get(); });
  if (engine::Sprite2D* marker = landing_marker_.get()) {
    engine::SceneTree* tree = get_tree();
    double step = tree ? tree->get_physics_step_seconds() : delta;
    // At 60 steps a second this is 2.4 / 60 = 0.04 radians a step.
    marker->set_rotation(marker->get_rotation() + MARKER_SPIN * step);
  }
  ActorBody* body = get_body();
  if (!body) return;
  // The teleport is asked for again on every step while the flag is set, so moving him in a
  // scripted stretch means changing scripted_position_. Its default priority of 1200 is far above
  // the 72 of a knockback.
  if (scripted_motion_active_) {
    if (auto* movement = body->controller<MovementController>())
      movement->submit_request(MovementRequest::teleport(this, scripted_position_, scripted_movement_priority,
                                                         rovik_keys::SCRIPTED_POSITION_TAG));
  }
  update_orbit(delta);
  // A loop that a fear ended picks up again once the thrower can act.
  try_start_throw_loop();
}

void RovikAbility::reset_round() {
  // The stage clears the projectile layer right after this call: the fresh orbit is made at
  // the end of the frame, once that is done.
  cancel();
  cleanup(true);
  // Set after cleanup, which clears both flags. A new round has no entrance, and without
  // intro_complete_ neither pickups nor the throw loop would be allowed.
  intro_complete_ = true;
  body_released_ = true;
  int n = sequence_id_;
  engine::SceneTree* tree = get_tree();
  if (!tree) return;
  tree->call_deferred(
      [this, n] {
        if (n != sequence_id_) return;
        int count = effective_tomato_count();
        for (int i = 0; i < count; ++i) {
          RovikTomatoProjectile* tomato = make_tomato(i);
          // A tomato that could not be made leaves its slot empty here; update_orbit then spaces
          // the ring by the number really in it.
          if (!tomato) continue;
          tomato->set_global_position(slot_point(i, count, tomato_recycle_orbit_radius));
          tomato->enter_orbit();
          orbit_tomatoes_.emplace_back(tomato);
        }
        // The loop starts from the first ability step, that is once the next round runs.
      },
      this);
}

// --- shared rules --------------------------------------------------------------------------

bool RovikAbility::can_act() const {
  // A body without a status controller counts as free of fear, while a missing battle state counts
  // as no active battle.
  ActorBody* body = get_body();
  if (!enabled || !is_living(body)) return false;
  if (StatusController* statuses = body->get_status_controller())
    if (statuses->has_status(TIGER_FEAR_STATUS_NAME)) return false;
  BattleState* battle = get_battle();
  return battle && battle->is_battle_active();
}

bool RovikAbility::is_valid_enemy(const ActorBody* other) const {
  ActorBody* body = get_body();
  if (!body || !other || other->is_queued_for_deletion() || other == body) return false;
  // His own death makes everyone invalid too, so a dead thrower has no enemies.
  return other->team_id != body->team_id && other->is_alive() && body->is_alive();
}

RovikAbility::Turn RovikAbility::sequence_turn(int n) const {
  // The number is compared before fear is asked about, so a cancelled sequence ends at once and
  // does not sit in HOLD until the fear wears off.
  if (n != sequence_id_) return Turn::OVER;
  return can_act() ? Turn::GO : Turn::HOLD;
}

// The flights of one summon resume one right after the other in a frame (their waits were made one after
// the other, and nothing they do between them starts a wait or touches fear, life or the battle's state),
// so the answer of the first flight to look in a frame holds for all of them.
RovikAbility::Turn RovikAbility::flight_turn(int n) {
  // Compared on every call and kept out of the cached answer, so a cancel in the middle of a frame
  // still ends the flights that look later.
  if (n != sequence_id_) return Turn::OVER;
  engine::SceneTree* tree = get_tree();
  if (!tree) return can_act() ? Turn::GO : Turn::HOLD;
  // flight_turn_frame_ starts at the largest 64-bit value, so the first call asks can_act afresh.
  if (tree->get_frame_count() != flight_turn_frame_) {
    flight_turn_frame_ = tree->get_frame_count();
    flight_can_act_ = can_act();
  }
  return flight_can_act_ ? Turn::GO : Turn::HOLD;
}

// There is no HOLD for a dunk: whenever he cannot act, the dunk is over. It has its own counter,
// so it can be ended while the entrance or throw loop goes on.
RovikAbility::Turn RovikAbility::dunk_turn(int k) const {
  return (k == dunk_sequence_id_ && dunk_in_progress_ && can_act()) ? Turn::GO : Turn::OVER;
}

ActorBody* RovikAbility::find_target() const {
  if (!context || !context->registry) return nullptr;
  return find_nearest_enemy(get_body(), get_roster());
}

int RovikAbility::effective_tomato_count() const { return std::clamp(tomato_count, 1, MAX_TOMATOES); }

double RovikAbility::game_now() const {
  engine::SceneTree* tree = get_tree();
  return tree ? tree->get_game_time() : 0.0;
}

// Can be called when nothing is running: collision is restored only if it was suppressed, and
// empty lists are simply passed over.
void RovikAbility::cleanup(bool show_presentation) {
  scripted_motion_active_ = false;
  intro_complete_ = false;
  body_released_ = false;
  initial_barrage_active_ = false;
  throw_loop_running_ = false;
  throw_loop_scheduled_ = false;
  dunk_in_progress_ = false;
  remove_landing_marker();
  free_all_tomatoes();
  std::vector<engine::Weak<engine::AudioPlayer>> sounds;
  // Swapped into a local list first, so a change to sounds_ while the players are being stopped
  // cannot disturb the loop.
  sounds.swap(sounds_);
  for (const auto& weak : sounds) {
    if (engine::AudioPlayer* player = weak.get()) {
      player->stop();
      if (!player->is_queued_for_deletion()) player->queue_free();
    }
  }
  restore_collision();
  set_visual_rotation(base_visual_rotation_);
  clear_action(rovik_keys::INTRO_ACTION);
  clear_action(rovik_keys::DUNK_ACTION);
  // False leaves the visibility as it is and does not hide him; on_battle_started does that
  // itself.
  if (show_presentation) set_presentation_visible(true);
}

void RovikAbility::suppress_collision() {
  ActorBody* body = get_body();
  // A second call would save the zeros set below as the real layer and mask, and collision would
  // then never come back.
  if (!body || collision_suppressed_) return;
  saved_layer_ = body->get_collision_layer();
  saved_mask_ = body->get_collision_mask();
  body->set_collision_layer(0);
  body->set_collision_mask(0);
  collision_suppressed_ = true;
}

void RovikAbility::restore_collision() {
  if (!collision_suppressed_) return;
  // Cleared before the body is looked up, so the state does not stay suppressed when the body is
  // gone.
  collision_suppressed_ = false;
  ActorBody* body = get_body();
  if (!body) return;
  body->set_collision_layer(saved_layer_);
  body->set_collision_mask(saved_mask_);
}

void RovikAbility::set_presentation_visible(bool on) {
  ActorBody* body = get_body();
  if (!body) return;
  if (body->presentation_root)
    body->presentation_root->set_visible(on);
  else if (engine::AnimatedSprite2D* sprite = body->get_animated_sprite())
    sprite->set_visible(on);
}

void RovikAbility::set_visual_rotation(double radians) {
  ActorBody* body = get_body();
  if (!body) return;
  if (body->visual_root)
    body->visual_root->set_rotation(radians);
  else if (engine::AnimatedSprite2D* sprite = body->get_animated_sprite())
    sprite->set_rotation(radians);
}

// Must look at the same node set_visual_rotation writes, the visual root first and the sprite
// second, or the saved base would belong to another node.
double RovikAbility::get_visual_rotation() const {
  ActorBody* body = get_body();
  if (!body) return 0.0;
  if (body->visual_root) return body->visual_root->get_rotation();
  if (engine::AnimatedSprite2D* sprite = body->get_animated_sprite()) return sprite->get_rotation();
  return 0.0;
}

engine::AudioPlayer* RovikAbility::play_sound(engine::StringName key, int priority, engine::StringName cooldown_key,
                                              double cooldown) {
  if (key.empty()) return nullptr;
  engine::AudioPlayer* player = play_actor_sound(get_body(), this, key, priority, cooldown_key, cooldown, sfx_volume_db);
  // Remembered so that cleanup can stop a line still playing. The result may be null, and
  // sound_wait then falls back to a fixed length.
  if (player) sounds_.emplace_back(player);
  return player;
}

// A zero or negative duration is raised to 0.01.
void RovikAbility::request_action(engine::StringName action, double duration) {
  if (!context) return;
  if (auto* actions = context->controller<ActionController>())
    actions->submit_request(ActionRequest::start(this, action, std::max(duration, 0.01), action_priority));
}

void RovikAbility::clear_action(engine::StringName action) {
  if (!context) return;
  if (auto* actions = context->controller<ActionController>()) actions->clear_action(action, this);
}

void RovikAbility::knock_back(ActorBody* target, Vec2 direction, double speed, engine::StringName tag) {
  if (!target) return;
  // Fighters on the same spot give no usable direction: at a length of 0.01 or less a random one
  // is taken, since a zero vector cannot be normalised.
  if (direction.length_squared() <= 0.0001f) {
    double angle = engine::rng().randf_range(0.0, TAU);
    direction = Vec2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
  }
  auto* movement = target->controller<MovementController>();
  if (!movement) return;
  // The target gets back its own move speed after the push, or 0 when it has no definition.
  double recovery = target->definition ? target->definition->move_speed : 0.0;
  // A negative speed counts as 0, so a push cannot turn into a pull.
  movement->submit_request(MovementRequest::set_velocity_recovering_speed(
      this, direction.normalized() * static_cast<float>(std::max(speed, 0.0)), recovery, landing_recovery_time,
      knockback_priority, tag));
}

engine::Node* RovikAbility::tomato_layer() const {
  if (context) {
    engine::Node2D* root = context->projectile_root.get();
    // A root about to be deleted is passed over, as new tomatoes would go with it. The fallback is
    // his parent and not himself, so tomatoes are his siblings.
    if (root && !root->is_queued_for_deletion()) return root;
  }
  ActorBody* body = get_body();
  return body ? body->get_parent() : nullptr;
}

engine::Node* RovikAbility::effect_layer() const {
  if (engine::Node* layer = tomato_layer()) return layer;
  ActorBody* body = get_body();
  return body ? static_cast<engine::Node*>(body->vfx_root) : nullptr;
}

Vec2 RovikAbility::landing_point() const {
  engine::Rect2 arena = get_playable_arena_rect();
  return arena.position + arena.size * 0.5f;
}

Vec2 RovikAbility::orbit_offset(int slot, int count, double phase, double radius) const {
  // The cast matters: in whole numbers slot / count would be 0 for every slot. With 16 slots,
  // phase 0 and radius 92, slot 0 sits at (92, -20) and slot 4, a quarter turn on, at (0, 72) with
  // the default height offset.
  double a = phase + static_cast<double>(slot) / std::max(count, 1) * TAU;
  return Vec2(static_cast<float>(std::cos(a) * radius), static_cast<float>(std::sin(a) * radius + orbit_height_offset));
}

Vec2 RovikAbility::slot_point(int slot, int count, double radius) const {
  ActorBody* body = get_body();
  Vec2 centre = body ? body->get_global_position() : Vec2();
  return centre + orbit_offset(slot, count, orbit_phase_, radius);
}

void RovikAbility::spawn_landing_dust(Vec2 point) {
  engine::Node* layer = effect_layer();
  if (!layer) return;
  engine::ParticleBurstParams params;
  params.amount = 42;
  params.lifetime = 0.72;
  params.explosiveness = 0.95;
  params.direction = Vec2(0.0f, -1.0f);
  params.spread_degrees = 180.0f;
  params.gravity = Vec2(0.0f, 220.0f);
  params.speed_min = 180.0f;
  params.speed_max = 360.0f;
  params.size = 1.0f;
  params.scale_min = 5.0f;
  params.scale_max = 11.0f;
  params.color = engine::Color(0.82f, 0.77f, 0.68f, 0.9f);
  // The ramp's stops at 0, 0.18, 0.62 and 1, sampled evenly (the burst spaces its ramp evenly).
  struct Stop {
    double t;
    engine::Color c;
  };
  const Stop stops[] = {{0.0, {0.92f, 0.88f, 0.78f, 0.0f}},
                        {0.18, {0.76f, 0.71f, 0.62f, 0.9f}},
                        {0.62, {0.55f, 0.51f, 0.46f, 0.4f}},
                        {1.0, {0.4f, 0.38f, 0.35f, 0.0f}}};
  constexpr int SAMPLES = 11;
  for (int i = 0; i < SAMPLES; ++i) {
    // Dividing by SAMPLES - 1 makes the last sample exactly 1, so both end stops are reached: 0,
    // 0.1, up to 1.0.
    double t = static_cast<double>(i) / (SAMPLES - 1);
    // k stops at 2 because k + 1 is read as well and the last stop has index 3.
    int k = 0;
    while (k < 2 && t > stops[k + 1].t) ++k;
    // For t = 0.3, k is 1 and u = (0.3 - 0.18) / (0.62 - 0.18), about 0.27, so the alpha is 0.9 -
    // 0.5 * 0.27, about 0.76.
    auto u = static_cast<float>((t - stops[k].t) / (stops[k + 1].t - stops[k].t));
    const engine::Color& a = stops[k].c;
    const engine::Color& b = stops[k + 1].c;
    params.color_ramp.emplace_back(a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u,
                                   a.a + (b.a - a.a) * u);
  }
  auto* dust = layer->add(std::make_unique<engine::ParticleBurst2D>(
      params, static_cast<std::uint32_t>(engine::rng().randi_range(1, 1 << 30))));
  dust->set_z_index(DUST_Z);
  dust->set_global_position(point + Vec2(0.0f, 14.0f));
}

// --- tomatoes ------------------------------------------------------------------------------

RovikTomatoProjectile* RovikAbility::make_tomato(int index) {
  engine::Node* layer = tomato_layer();
  if (!layer || tomato_scene.empty()) return nullptr;
  std::unique_ptr<engine::Node> made = engine::scene_registry().create(tomato_scene);
  auto* typed = dynamic_cast<RovikTomatoProjectile*>(made.get());
  // Until release() below, made still owns the node, so a scene of another type is destroyed on
  // this return.
  if (!typed) return nullptr;
  made.release();
  auto* tomato = layer->add(std::unique_ptr<RovikTomatoProjectile>(typed));
  tomato->set_z_index(TOMATO_Z);
  tomato->damage_amount = tomato_damage;
  tomato->homing_speed = tomato_homing_speed;
  tomato->homing_turn_speed = tomato_homing_turn_speed;
  // The modulo runs before the + 1, so voice numbers go from 1 to VOICE_COUNT and then start over.
  StringName voice(engine::strfmt(rovik_keys::VOICE_FORMAT, index % rovik_keys::VOICE_COUNT + 1));
  tomato->setup(get_body(), this, get_damage_gate(), index, voice,
                rovik_keys::TOMATO_HIT_SOUND, tomato_damage);
  engine::ObjectId id = tomato->get_instance_id();
  // The id is captured instead of the pointer, so forget_tomato can match list entries without
  // touching a tomato that is on its way out.
  tomato->tree_exiting.connect([this, id] { forget_tomato(id); }, this);
  tomatoes_.emplace_back(tomato);
  return tomato;
}

void RovikAbility::forget_tomato(engine::ObjectId id) {
  for (TomatoList* list : {&tomatoes_, &orbit_tomatoes_, &entrance_tomatoes_})
    std::erase_if(*list, [id](const engine::Weak<RovikTomatoProjectile>& t) { return t.id() == id; });
}

void RovikAbility::prune_tomatoes() {
  auto gone = [](const engine::Weak<RovikTomatoProjectile>& t) {
    RovikTomatoProjectile* tomato = t.get();
    // A tomato queued for deletion counts as gone already, before its tree_exiting signal removes
    // it from the lists.
    return !tomato || tomato->is_queued_for_deletion();
  };
  // Every step asks this. The other lists hold only tomatoes of the first (unless a stray joined one),
  // so while none of the first is gone, none of theirs is either.
  if (!strays_ && std::none_of(tomatoes_.begin(), tomatoes_.end(), gone)) return;
  for (TomatoList* list : {&tomatoes_, &orbit_tomatoes_, &entrance_tomatoes_}) std::erase_if(*list, gone);
}

bool RovikAbility::is_kept(const RovikTomatoProjectile* tomato) const {
  return std::any_of(tomatoes_.begin(), tomatoes_.end(),
                     [tomato](const engine::Weak<RovikTomatoProjectile>& t) { return t.get() == tomato; });
}

void RovikAbility::free_all_tomatoes() {
  TomatoList all;
  // The lists are emptied before any tomato is queued for deletion, so the later exit signals find
  // nothing left to erase.
  all.swap(tomatoes_);
  orbit_tomatoes_.clear();
  entrance_tomatoes_.clear();
  strays_ = false;
  for (const auto& weak : all)
    if (RovikTomatoProjectile* tomato = weak.get(); tomato && !tomato->is_queued_for_deletion()) tomato->queue_free();
}

// The returned pointers do not keep the tomatoes alive, so they are for use at once and not for
// storing.
std::vector<RovikTomatoProjectile*> RovikAbility::get_tomatoes() const {
  std::vector<RovikTomatoProjectile*> out;
  for (const auto& t : tomatoes_)
    if (RovikTomatoProjectile* tomato = t.get(); tomato && !tomato->is_queued_for_deletion()) out.push_back(tomato);
  return out;
}

std::vector<RovikTomatoProjectile*> RovikAbility::get_orbit_tomatoes() const {
  std::vector<RovikTomatoProjectile*> out;
  for (const auto& t : orbit_tomatoes_)
    if (RovikTomatoProjectile* tomato = t.get(); tomato && !tomato->is_queued_for_deletion()) out.push_back(tomato);
  return out;
}

// --- orbit, pickups and the throw loop -----------------------------------------------------

void RovikAbility::update_orbit(double delta) {
  prune_tomatoes();
  orbit_phase_ = std::fmod(orbit_phase_ + delta * orbit_rotation_speed, TAU);
  // fmod keeps the sign, so a negative rotation speed can leave a negative phase: -0.5 becomes
  // about 5.78, and the phase stays within one turn.
  if (orbit_phase_ < 0.0) orbit_phase_ += TAU;
  if (orbit_tomatoes_.empty()) return;
  ActorBody* body = get_body();
  // Used without a null check: on_physics_tick returns before calling this when there is no body.
  Vec2 centre = body->get_global_position();
  double radius = intro_complete_ ? tomato_recycle_orbit_radius : tomato_orbit_radius;
  // When rebalanced, slots follow the place in the list and gaps close: 12 tomatoes left of 16
  // stand 30 degrees apart. Before that each tomato keeps the slot of its own index out of the
  // full count, so those not yet in orbit leave their places open.
  bool rebalanced = intro_complete_ || initial_barrage_active_;
  int n = static_cast<int>(orbit_tomatoes_.size());
  int count = effective_tomato_count();
  // Nothing moves the tomatoes' layer while they are placed: its inverse is worked out once per layer.
  const engine::Node* parent = nullptr;
  engine::Transform2D to_parent;
  for (int i = 0; i < n; ++i) {
    RovikTomatoProjectile* tomato = orbit_tomatoes_[static_cast<std::size_t>(i)].get();
    if (!tomato) continue;
    // The radius swings by up to 5 either way, twice per turn, and the 0.65 shift per tomato keeps
    // the ring from pulsing as one.
    double wobble = 5.0 * std::sin(2.0 * orbit_phase_ + 0.65 * i);
    const engine::Node* own = tomato->summon_parent();
    if (own && own != parent) {
      parent = own;
      to_parent = tomato->summon_to_parent();
    }
    if (rebalanced) {
      tomato->set_orbit_target_offset(centre, orbit_offset(i, n, orbit_phase_, radius + wobble), delta,
                                      own ? &to_parent : nullptr);
      continue;
    }
    tomato->set_orbit_pose(centre + orbit_offset(tomato->tomato_index, count, orbit_phase_, radius + wobble),
                           delta, body, centre, own ? &to_parent : nullptr);
  }
}

bool RovikAbility::request_pickup(RovikTomatoProjectile* tomato) {
  if (!can_act() || !intro_complete_) return false;
  if (!tomato || tomato->is_queued_for_deletion()) return false;
  // A tomato listed twice would take two slots and be thrown twice.
  for (const auto& t : orbit_tomatoes_)
    if (t.get() == tomato) return false;
  if (!is_kept(tomato)) strays_ = true;
  // Added before try_start_throw_loop, which does nothing while the orbit is empty.
  orbit_tomatoes_.emplace_back(tomato);
  tomato->enter_orbit();
  try_start_throw_loop();
  return true;
}

void RovikAbility::try_start_throw_loop() {
  // Two flags are needed because this is asked on every step: scheduled covers the time until the
  // deferred call runs, running covers the loop itself.
  if (throw_loop_running_ || throw_loop_scheduled_ || !intro_complete_ || orbit_tomatoes_.empty()) return;
  if (!can_act()) return;
  engine::SceneTree* tree = get_tree();
  if (!tree) return;
  throw_loop_scheduled_ = true;
  int n = sequence_id_;
  tree->call_deferred(
      [this, n] {
        if (n != sequence_id_) {
          throw_loop_scheduled_ = false;
          return;
        }
        start_task(run_throw_loop(n));
      },
      this);
}

engine::Task RovikAbility::run_throw_loop(int n) {
  throw_loop_scheduled_ = false;
  // Two loops would take tomatoes from the same list and throw over each other's voice lines.
  if (throw_loop_running_) co_return;
  throw_loop_running_ = true;
  while (sequence_turn(n) == Turn::GO && intro_complete_) {
    prune_tomatoes();
    if (orbit_tomatoes_.empty()) break;
    RovikTomatoProjectile* tomato = orbit_tomatoes_.front().get();
    // Out of the orbit list before the throw, so update_orbit no longer places it on the ring.
    orbit_tomatoes_.erase(orbit_tomatoes_.begin());
    if (!tomato) continue;
    launch_tomato(tomato);
    engine::Weak<engine::AudioPlayer> voice(
        play_sound(tomato->voice_key, 30, rovik_keys::TOMATO_VOICE_COOLDOWN, 0.0));
    // Lives in the coroutine's frame, so its address stays good across the wait.
    bool ok = false;
    // Paces the throws by the voice line, or by 0.15 seconds if none plays. With hold false a fear
    // ends the loop, and on_physics_tick starts a new one later.
    co_await sound_wait(voice, 0.15, n, false, &ok);
    if (n != sequence_id_) co_return;  // a cancel's cleanup has already reset the loop flags
    if (!ok) break;
  }
  // Reached when the orbit is empty or he cannot act; left set, this flag would keep
  // try_start_throw_loop from ever starting another loop.
  throw_loop_running_ = false;
}

void RovikAbility::launch_tomato(RovikTomatoProjectile* tomato) {
  // Looked up once, so the tomato and a dunk that follows it go for the same enemy. It may be null
  // when there is none.
  ActorBody* target = find_target();
  tomato->throw_to_target(target);
  // Indexes start at 0, so with 16 tomatoes the one with index 15 sets off the dunk.
  if (tomato->tomato_index == effective_tomato_count() - 1) maybe_start_tomato_dunk(target);
}

// --- waits ---------------------------------------------------------------------------------

engine::Task RovikAbility::timed_wait(double duration, int n, bool hold, bool* ok) {
  double summed = 0.0;
  // A zero or negative duration skips the loop, but the turn is still checked at the end and
  // decides ok.
  const double length = std::max(duration, 0.0);
  while (summed < length) {
    // Asked before the frame passes, and that answer decides whether the frame counts. With hold,
    // a 1 second wait that meets 0.4 seconds of fear lasts about 1.4 seconds.
    Turn turn = sequence_turn(n);
    if (turn == Turn::OVER || (turn == Turn::HOLD && !hold)) {
      *ok = false;
      co_return;
    }
    double t0 = game_now();
    co_await engine::next_frame();
    // Time a fear holds the sequence does not count.
    if (turn == Turn::GO) summed += game_now() - t0;
  }
  // A hold at the very end waits until the fighter can act again.
  while (hold && sequence_turn(n) == Turn::HOLD) co_await engine::next_frame();
  *ok = sequence_turn(n) == Turn::GO;
}

engine::Task RovikAbility::sound_wait(engine::Weak<engine::AudioPlayer> sound, double fallback, int n, bool hold,
                                      bool* ok) {
  double length = std::max(fallback, 0.0);
  // Tells a sound that has ended from one that never played: without a player at the start, the
  // whole fallback is waited out.
  bool started = sound.get() != nullptr;
  // The stream's own length replaces the fallback, unless it has no stream or reports a length of
  // 0.
  if (engine::AudioPlayer* player = sound.get())
    if (const auto& stream = player->get_stream(); stream && stream->get_length() > 0.0) length = stream->get_length();
  double summed = 0.0;
  while (summed < length) {
    Turn turn = sequence_turn(n);
    if (turn == Turn::OVER || (turn == Turn::HOLD && !hold)) {
      *ok = false;
      co_return;
    }
    // Looked up again each frame, because the player can be freed during the wait.
    engine::AudioPlayer* player = sound.get();
    // A 2 second line cut off after 0.8 seconds ends the wait there. The first 0.05 seconds are
    // not judged, so a player not yet reported as playing does not end it at once. If the line
    // ends during a held fear, the loop below still waits for him.
    if (started && (!player || !player->is_playing()) && summed > 0.05) break;
    double t0 = game_now();
    co_await engine::next_frame();
    if (turn == Turn::GO) summed += game_now() - t0;
  }
  while (hold && sequence_turn(n) == Turn::HOLD) co_await engine::next_frame();
  *ok = sequence_turn(n) == Turn::GO;
}

}  // namespace game
