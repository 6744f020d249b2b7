/*
 * Arms, runs and ends a scooter's bomb, and plays a sound when the scooter is hit. Death or lethal
 * damage leads to start_countdown, after which the physics tick drives the flashing until
 * explode_now or defuse_bomb ends it. The flags is_counting_down_ and has_exploded_ gate these
 * paths, so several triggers may fire for one bomb. Nodes kept between calls are held weakly,
 * because their parents own them and may free them first. The blast's burst and ring hang on the
 * body's parent, since the wreck itself is freed about 1.15 s after the explosion.
 */
#include "game/kits/hoodlum/scooter_abilities.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/camera2d.hpp"
#include "engine/render/label2d.hpp"
#include "engine/render/particle_burst2d.hpp"
#include "game/core/sound.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/kits/hoodlum/hoodlum_keys.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/scooter_hit_audio_ability", ScooterHitAudioAbility);
ARENA_REGISTER_COMPONENT("scripts/abilities/scooter_self_destruct_ability", ScooterSelfDestructAbility);

namespace {

constexpr const char* HOODLUM_ID = hoodlum_keys::ACTOR_ID;
// The three z values keep one order: the warning label lowest, then the ring, then the burst.
constexpr int LABEL_Z = 80;
constexpr int SHOCKWAVE_Z = 90;
constexpr int BURST_Z = 100;
// Kept above the 0.95 s particle lifetime that spawn_burst sets, since freeing the holder takes
// the emitter with it.
constexpr double BURST_LIFETIME = 1.2;
constexpr double WRECK_WAIT = 0.35;
constexpr double WRECK_FADE = 0.8;
constexpr int RING_SEGMENTS = 64;

const Vec2 LABEL_POSITION{-75.0f, -85.0f};
const Vec2 LABEL_SIZE{150.0f, 40.0f};
// Half of LABEL_SIZE, so the label pulses about its own centre; change the two together.
// LABEL_POSITION.x is minus half the width for the same reason: it centres the label on the body.
const Vec2 LABEL_PIVOT{75.0f, 20.0f};
const engine::Color TINT_RED{2.5f, 0.3f, 0.3f, 1.0f};
const engine::Color TINT_ORANGE{4.0f, 1.2f, 0.2f, 1.0f};
const engine::Color LABEL_RED{1.0f, 0.2f, 0.2f, 1.0f};
const engine::Color LABEL_YELLOW{1.0f, 0.9f, 0.1f, 1.0f};

// The flashing follows the wall clock, so it keeps its beat under slow motion.
double real_time_msec(const engine::Node* node) {
  const engine::SceneTree* tree = node ? node->get_tree() : nullptr;
  // Without a tree the time is 0, which holds the sine waves still instead of failing.
  return tree ? tree->get_real_time() * 1000.0 : 0.0;
}

// Where the bomb's sounds live: the battle's scene, so that they outlast the
// wreck but never the battle (the tree's root only when there is no scene).
engine::Node* sound_parent(const engine::Node* from) {
  if (engine::Node* scene = battle_scene(from)) return scene;
  engine::SceneTree* tree = from ? from->get_tree() : nullptr;
  return tree ? tree->root() : nullptr;
}

// The parent owns the emitter; the returned pointer is only borrowed, and callers store it weakly.
engine::ParticleBurst2D* add_emitter(engine::Node* parent, engine::StringName name,
                                     const engine::ParticleBurstParams& params, bool keep_emitting) {
  auto made = std::make_unique<engine::ParticleBurst2D>(params, engine::rng().randi());
  made->set_name(name);
  engine::ParticleBurst2D* burst = parent->add(std::move(made));
  if (keep_emitting) {
    // A burst spread over one lifetime, started again as it ends: a steady stream.
    burst->set_free_when_finished(false);
    engine::Weak<engine::ParticleBurst2D> weak(burst);
    burst->finished.connect(
        [weak] {
          if (engine::ParticleBurst2D* b = weak.get()) b->restart();
        },
        burst);
  }
  return burst;
}

}  // namespace

// --- hit sound ---

void ScooterHitAudioAbility::on_damage_applied(double, ActorBody*, const Tags&) {
  play_actor_sound(get_body(), this, hoodlum_keys::SCOOTER_HIT, 0, StringName(), 0.0, HIT_VOLUME_DB);
}

// --- the bomb ---

void ScooterSelfDestructAbility::setup(const ActorContextPtr& p_context) {
  BaseAbility::setup(p_context);
  FighterRoster* registry = get_roster();
  // A repeated setup must not subscribe twice, or one death would be handled twice. With no roster
  // the flag stays false, so a later setup can still subscribe.
  if (!registry || subscribed_) return;
  subscribed_ = true;
  registry->actor_died.connect([this](ActorBody* dead) { on_actor_died_in_registry(dead); }, this);
}

void ScooterSelfDestructAbility::on_actor_died() {
  if (!is_counting_down_ && !has_exploded_) start_countdown();
}

// Zero health arms the bomb here as well as in on_actor_died. The two may come in either order,
// because the second finds the countdown already running.
void ScooterSelfDestructAbility::on_damage_applied(double, ActorBody*, const Tags&) {
  if (is_counting_down_ || has_exploded_) return;
  auto* health = context ? context->controller<HealthController>() : nullptr;
  if (health && health->current_hp <= 0.0) start_countdown();
}

// Returns null when there is no definition, no entry for the key, no parent node or no loadable
// stream. Callers must cope with that: the bomb runs the same without its sounds, on default
// lengths.
engine::AudioPlayer* ScooterSelfDestructAbility::play_audio(engine::StringName key, double volume_db) {
  const ActorDefinition* definition = get_definition();
  if (!definition) return nullptr;
  auto it = definition->audio_library.find(key);
  if (it == definition->audio_library.end()) return nullptr;
  engine::Node* parent = sound_parent(this);
  auto stream = parent ? engine::AudioStream::load(it->second) : nullptr;
  if (!stream) return nullptr;
  OneShotOptions options;
  options.volume_db = volume_db;
  options.play_while_paused = true;
  engine::AudioPlayer* player = play_one_shot_stream(parent, std::move(stream), options, key);
  // Torn down with the battle: the teardown stops this group.
  if (player) player->add_to_group(hoodlum_keys::BATTLE_AUDIO_GROUP);
  return player;
}

void ScooterSelfDestructAbility::start_countdown() {
  if (is_counting_down_ || has_exploded_) return;
  ActorBody* body = get_body();
  // Checked before the flag is set, so a call without a body leaves the bomb unarmed and a later
  // trigger can still start it.
  if (!body) return;
  is_counting_down_ = true;
  body->set_meta(hoodlum_keys::SELF_DESTRUCT_META, true);
  play_audio(hoodlum_keys::BOMB_PLANTED, 0.0);
  engine::AudioPlayer* countdown = play_audio(hoodlum_keys::BOMB_COUNTDOWN, 0.0);
  countdown_player_ = countdown;
  // The sound's own length sets the fuse, so the blast falls at its end. A missing player or
  // stream, or a length of 0, gives DEFAULT_COUNTDOWN, 3.5 s.
  const double length = countdown && countdown->get_stream() ? countdown->get_stream()->get_length() : 0.0;
  countdown_timer_ = length > 0.0 ? length : DEFAULT_COUNTDOWN;
  if (countdown) {
    engine::Weak<ScooterSelfDestructAbility> self(this);
    // A second way to the blast beside the physics timer: whichever ends first calls explode_now,
    // and the other then finds the countdown over.
    countdown->finished.connect(
        [self] {
          if (ScooterSelfDestructAbility* bomb = self.get(); bomb && bomb->is_counting_down_) bomb->explode_now();
        },
        this);
  }

  engine::ParticleBurstParams smoke;
  smoke.amount = 36;
  smoke.lifetime = 1.0;
  smoke.explosiveness = 0.0;
  smoke.emission_radius = 18.0f;
  smoke.direction = Vec2(0.0f, -1.0f);
  smoke.spread_degrees = 50.0f;
  smoke.speed_min = 40.0f;
  smoke.speed_max = 90.0f;
  // Gravity points the same way as the direction, so the smoke gathers speed as it drifts instead
  // of falling back. The sparks below are pulled the opposite way.
  smoke.gravity = Vec2(0.0f, -140.0f);
  smoke.scale_min = 6.0f / 4.0f;
  smoke.scale_max = 16.0f / 4.0f;
  smoke.color = engine::Color(0.2f, 0.2f, 0.2f, 0.75f);
  smoke_ = add_emitter(body, hoodlum_keys::SMOKE_NODE, smoke, true);

  engine::ParticleBurstParams sparks;
  sparks.amount = 45;
  sparks.lifetime = 0.45;
  sparks.explosiveness = 0.0;
  sparks.emission_radius = 22.0f;
  sparks.spread_degrees = 180.0f;
  sparks.speed_min = 140.0f;
  sparks.speed_max = 280.0f;
  sparks.gravity = Vec2(0.0f, 100.0f);
  sparks.scale_min = 3.0f / 4.0f;
  sparks.scale_max = 7.0f / 4.0f;
  sparks.color = engine::Color(1.0f, 0.7f, 0.1f, 1.0f);
  sparks_ = add_emitter(body, hoodlum_keys::SPARKS_NODE, sparks, true);

  auto* label = body->make_child<engine::Label2D>(hoodlum_keys::RUN_LABEL_NODE);
  label->set_text("快跑！");
  label->set_size(LABEL_SIZE);
  label->set_position(LABEL_POSITION);
  label->set_pivot_offset(LABEL_PIVOT);
  label->set_z_index(LABEL_Z);
  engine::TextStyle& style = label->style();
  style.font_size = 32;
  style.color = engine::Color(1.0f, 0.25f, 0.25f, 1.0f);
  style.outline_color = engine::Color::black();
  style.outline_size = 10;
  style.h_align = engine::HAlign::Center;
  style.v_align = engine::VAlign::Center;
  run_label_ = label;
}

void ScooterSelfDestructAbility::on_physics_tick(double delta) {
  if (!is_counting_down_ || has_exploded_) return;
  countdown_timer_ -= delta;
  if (countdown_timer_ <= 0.0) {
    explode_now();
    return;
  }
  ActorBody* body = get_body();
  if (!body) return;
  // With the default 3.5 s fuse, p runs from 0 to 1 and f from 6 to 24: at 1.75 s left, p is 0.5
  // and f is 15. The sine is then moved from -1..1 to 0..1 for the colour blend.
  const double p = 1.0 - countdown_timer_ / DEFAULT_COUNTDOWN;
  const double t = real_time_msec(this);
  const double f = 6.0 + 18.0 * p;
  const float v = static_cast<float>((std::sin(t / 1000.0 * f * engine::TAU) + 1.0) / 2.0);
  if (engine::AnimatedSprite2D* sprite = body->animated_sprite) {
    sprite->set_self_modulate(TINT_RED.lerp(TINT_ORANGE, v));
    const double base = body->definition ? body->definition->visual_scale : 1.0;
    // The pulse multiplies the fighter's own visual scale and grows with p: 4% either way at p =
    // 0, 8% at p = 1.
    const float s = static_cast<float>(base * (1.0 + std::sin(0.02 * t) * 0.08 * (0.5 + 0.5 * p)));
    sprite->set_scale(Vec2(s, s));
  }
  if (engine::Label2D* label = run_label_.get()) {
    // The scale swings between 0.9 and 1.4.
    const float s = static_cast<float>(1.15 + 0.25 * std::sin(0.02 * t));
    label->set_scale(Vec2(s, s));
    label->style().color = LABEL_RED.lerp(LABEL_YELLOW, static_cast<float>((std::sin(0.025 * t) + 1.0) / 2.0));
    // Worked out from the fixed LABEL_POSITION each tick, not from the label's present place, so
    // the 6 px bob cannot drift.
    label->set_position(Vec2(LABEL_POSITION.x, LABEL_POSITION.y + static_cast<float>(6.0 * std::sin(0.015 * t))));
  }
}

void ScooterSelfDestructAbility::remove_countdown_effects() {
  if (engine::AudioPlayer* player = countdown_player_.get()) {
    player->stop();
    if (!player->is_queued_for_deletion()) player->queue_free();
  }
  // Clearing the references at once makes the getters return null even while the nodes wait for
  // their queued deletion.
  countdown_player_ = nullptr;
  for (engine::ParticleBurst2D* burst : {smoke_.get(), sparks_.get()})
    if (burst && !burst->is_queued_for_deletion()) burst->queue_free();
  smoke_ = nullptr;
  sparks_ = nullptr;
  if (engine::Label2D* label = run_label_.get(); label && !label->is_queued_for_deletion()) label->queue_free();
  run_label_ = nullptr;
}

// Undoes what the last countdown tick left on the sprite. The scale goes back to the definition's
// visual scale, not to 1, unless there is no definition.
void ScooterSelfDestructAbility::reset_look() {
  ActorBody* body = get_body();
  if (!body || !body->animated_sprite) return;
  body->animated_sprite->set_self_modulate(engine::Color::white());
  const float s = static_cast<float>(body->definition ? body->definition->visual_scale : 1.0);
  body->animated_sprite->set_scale(Vec2(s, s));
}

void ScooterSelfDestructAbility::on_actor_died_in_registry(ActorBody* dead) {
  // Once the bomb has gone off this does nothing, so a hoodlum killed by the ring cannot defuse
  // the blast that killed it.
  if (!is_counting_down_ || has_exploded_) return;
  ActorBody* body = get_body();
  if (!body || !dead || dead->is_queued_for_deletion() || !dead->definition) return;
  if (dead->definition->id != StringName(HOODLUM_ID)) return;
  // Sharing either the player index or the team is enough. A dead hoodlum of player 1, team 2
  // defuses a scooter of player 3, team 2; only when both differ is it ignored.
  if (dead->player_index != body->player_index && dead->team_id != body->team_id) return;
  defuse_bomb();
}

void ScooterSelfDestructAbility::defuse_bomb() {
  // Cleared before the player is stopped, so a finished callback arriving during the clean-up
  // finds no countdown and cannot explode the bomb.
  is_counting_down_ = false;
  remove_countdown_effects();
  if (ActorBody* body = get_body()) body->set_meta(hoodlum_keys::SELF_DESTRUCT_META, false);
  reset_look();
  play_audio(hoodlum_keys::BOMB_DEFUSED, DEFUSED_VOLUME_DB);
}

void ScooterSelfDestructAbility::explode_now() {
  if (has_exploded_) return;
  ActorBody* body = get_body();
  if (!body) return;
  // Both flags change before any effect runs, so nothing triggered below can enter this method
  // twice or defuse the bomb halfway through.
  has_exploded_ = true;
  is_counting_down_ = false;
  // The countdown's player goes; its emitters stop emitting and fade with the wreck.
  if (engine::AudioPlayer* player = countdown_player_.get()) {
    player->stop();
    if (!player->is_queued_for_deletion()) player->queue_free();
  }
  countdown_player_ = nullptr;
  // The restart callback from add_emitter is what keeps these streams going. With it gone, the
  // current burst runs out, and the nodes stay on the body until it is freed.
  for (engine::ParticleBurst2D* burst : {smoke_.get(), sparks_.get()})
    if (burst) burst->finished.disconnect_all();
  if (engine::Label2D* label = run_label_.get(); label && !label->is_queued_for_deletion()) label->queue_free();
  run_label_ = nullptr;

  const Vec2 at = body->get_global_position();
  engine::AudioPlayer* blast = play_audio(hoodlum_keys::BOMB_EXPLOSION, EXPLOSION_VOLUME_DB);
  const double sound_length = blast && blast->get_stream() ? blast->get_stream()->get_length() : 0.0;
  // One length serves both the hold on the battle's end and the camera shake, so they finish at
  // about the same time; 4.5 s stands in when the sound is missing.
  const double length = sound_length > 0.0 ? sound_length : DEFAULT_EXPLOSION_LENGTH;

  if (BattleState* battle = get_battle()) {
    battle->begin_presentation();
    if (engine::SceneTree* tree = body->get_tree()) {
      engine::Weak<BattleState> weak_battle(battle);
      // The hold usually outlasts the wreck, so the callback captures only a weak battle and
      // nothing of this ability.
      tree->create_timer(
          length,
          [weak_battle] {
            if (BattleState* b = weak_battle.get()) b->end_presentation();
          },
          nullptr, engine::TimeMode::Real);
    }
  }

  engine::Node* parent = body->get_parent();
  if (parent) {
    spawn_burst(parent, at);
    spawn_expanding_shockwave(parent, at);
  }
  shake_camera(length);

  if (auto* animations = context->controller<AnimationController>())
    animations->submit_request(AnimationRequest::play(this, hoodlum_keys::ANIM_SCOOTER_DESTROYED, 100, 9999.0));
  engine::Weak<ActorBody> weak_body(body);
  // The blast can start inside a physics tick, so freezing the body and clearing its collision
  // wait until the current call is over. By then the body may be gone, hence the weak reference.
  body->call_deferred([weak_body] {
    ActorBody* wreck = weak_body.get();
    if (!wreck) return;
    wreck->set_freeze(true);
    wreck->set_collision_layer(0);
    wreck->set_collision_mask(0);
  });
  // The steps run one after another in real time: wait 0.35 s, fade for 0.8 s from the present
  // opacity, then free the body and this ability's effects on it.
  if (engine::Tween* fade = body->create_tween()) {
    fade->set_time_mode(engine::TimeMode::Real);
    fade->tween_interval(WRECK_WAIT);
    fade->tween_float(
        [weak_body](double a) {
          if (ActorBody* wreck = weak_body.get()) wreck->set_opacity(a);
        },
        body->get_opacity(), 0.0, WRECK_FADE);
    fade->tween_callback([weak_body] {
      if (ActorBody* wreck = weak_body.get(); wreck && !wreck->is_queued_for_deletion()) wreck->queue_free();
    });
  }
}

void ScooterSelfDestructAbility::spawn_burst(engine::Node* parent, Vec2 at) {
  auto* holder = parent->make_child<engine::Node2D>(hoodlum_keys::EXPLOSION_NODE);
  holder->set_global_position(at);
  holder->set_z_index(BURST_Z);
  engine::ParticleBurstParams params;
  params.amount = 140;
  params.lifetime = 0.95;
  params.explosiveness = 0.95;
  params.emission_radius = 35.0f;
  params.spread_degrees = 180.0f;
  params.speed_min = 400.0f;
  params.speed_max = 1000.0f;
  params.scale_min = 14.0f / 4.0f;
  params.scale_max = 42.0f / 4.0f;
  params.color = engine::Color(1.0f, 0.45f, 0.1f, 1.0f);
  holder->add(std::make_unique<engine::ParticleBurst2D>(params, engine::rng().randi()));
  engine::Weak<engine::Node2D> weak(holder);
  // The scene may be torn down before the timer fires, so the callback checks that the holder
  // still exists.
  if (engine::SceneTree* tree = holder->get_tree())
    tree->create_timer(
        BURST_LIFETIME,
        [weak] {
          if (engine::Node2D* n = weak.get(); n && !n->is_queued_for_deletion()) n->queue_free();
        },
        holder, engine::TimeMode::Real);
}

void ScooterSelfDestructAbility::shake_camera(double length) {
  engine::SceneTree* tree = get_tree();
  engine::Camera2D* camera = tree ? engine::Camera2D::current_of(*tree) : nullptr;
  if (!camera) return;
  engine::Tween* shake = camera->create_tween();
  if (!shake) return;
  shake->set_time_mode(engine::TimeMode::Real);
  engine::Weak<engine::Camera2D> weak(camera);
  auto getter = [weak] {
    engine::Camera2D* c = weak.get();
    return c ? c->get_offset() : Vec2();
  };
  auto setter = [weak](Vec2 offset) {
    if (engine::Camera2D* c = weak.get()) c->set_offset(offset);
  };
  // 4.5 s gives 128 steps of 0.035 s. A length under one step gives 0, which skips the loop and
  // its division by steps.
  const int steps = static_cast<int>(length / SHAKE_STEP);
  for (int i = 0; i < steps; ++i) {
    const double fade = std::pow(static_cast<double>(i) / steps, 0.7);
    // The strength falls from 38 px towards 5% of that, fastest at first because of the 0.7 power:
    // at step 64 of 128, fade is about 0.62 and s about 15.8.
    const double s = SHAKE_STRENGTH * (1.0 + (0.05 - 1.0) * fade);
    const Vec2 target(static_cast<float>(engine::rng().randf_range(-s, s)),
                      static_cast<float>(engine::rng().randf_range(-s, s)));
    shake->tween_vec2_from_current(getter, setter, target, SHAKE_STEP);
  }
  // The closing step brings the offset back to zero; without it the camera would stay at the last
  // random target.
  shake->tween_vec2_from_current(getter, setter, Vec2(), SHAKE_STEP);
}

void ScooterSelfDestructAbility::spawn_expanding_shockwave(engine::Node* parent, Vec2 at) {
  auto* ring = parent->make_child<engine::Node2D>(hoodlum_keys::SHOCKWAVE_NODE);
  ring->set_global_position(at);
  ring->set_z_index(SHOCKWAVE_Z);
  auto* runner = ring->make_child<ScooterShockwaveRunner>();
  runner->scooter_body = get_body();
  // Until this is set, a physics step would grow the ring without hitting anyone.
  runner->registry = get_roster();
}

// --- the ring ---

ScooterShockwaveRunner::ScooterShockwaveRunner() : engine::Node2D(hoodlum_keys::SHOCKWAVE_RUNNER_NODE) {
  set_physics_process(true);
}

void ScooterShockwaveRunner::_physics_process(double delta) {
  // At 1/60 s a step adds about 26.7 px, so the ring goes from 20 to 1800 px in 67 steps, a little
  // over 1.1 s.
  current_radius += GROWTH * delta;
  const Vec2 centre = get_global_position();
  if (FighterRoster* roster = registry.get()) {
    // Targets are gathered first and struck afterwards, because a death may change the roster
    // while it is being walked.
    std::vector<engine::Weak<ActorBody>> reached;
    for (ActorBody* actor : roster->get_alive_actors()) {
      if (!actor || hit_actors.count(actor->get_instance_id())) continue;
      const double reach = actor->definition ? actor->definition->body_radius : DEFAULT_REACH;
      // The ring touches a fighter's edge, not its centre: at radius 46.7 with a reach of 30, a
      // fighter 70 px away is hit. The whole disc counts, so a fast step cannot jump over anyone.
      if (centre.distance_to(actor->get_global_position()) > current_radius + reach) continue;
      // Marked before the damage, so each fighter gets one strike from this ring whatever becomes
      // of it.
      hit_actors.insert(actor->get_instance_id());
      reached.emplace_back(actor);
    }
    engine::Weak<ScooterShockwaveRunner> self(this);
    for (const auto& weak : reached) {
      // An earlier strike in this same loop may have freed or killed this fighter, so both are
      // checked again.
      ActorBody* actor = weak.get();
      auto* health = actor ? actor->controller<HealthController>() : nullptr;
      // The bomb spares nobody: past the gate, so no team or phase test and no damage dealt.
      if (health && health->is_alive()) health->apply_damage(DAMAGE, nullptr);
      // The deaths can set off code that frees this runner; its members must not be touched after
      // that.
      if (!self) return;
    }
  }
  // Freeing the parent takes this runner with it and leaves no empty ring node behind.
  if (current_radius >= MAX_RADIUS) {
    if (engine::Node* ring = get_parent(); ring && !ring->is_queued_for_deletion()) ring->queue_free();
    else queue_free();
  }
}

void ScooterShockwaveRunner::_draw(engine::Canvas& canvas) {
  const double r = current_radius;
  // Opacity falls in a straight line with the radius: 0.475 at 900 px, and 0 at the full 1800, so
  // the ring has faded out when it is removed.
  const float a = static_cast<float>(0.95 * (1.0 - std::clamp(r / MAX_RADIUS, 0.0, 1.0)));
  canvas.draw_circle(Vec2(), static_cast<float>(r), engine::Color(1.0f, 0.4f, 0.1f, a), false, 28.0f, true,
                     RING_SEGMENTS);
  // The inner, brighter circle runs 14 px inside the outer one; the floor of 1 keeps its radius
  // positive if the ring is very small.
  canvas.draw_circle(Vec2(), static_cast<float>(std::max(r - 14.0, 1.0)), engine::Color(1.0f, 0.95f, 0.3f, a), false,
                     14.0f, true, RING_SEGMENTS);
}

}  // namespace game
