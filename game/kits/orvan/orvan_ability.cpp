/*
 * Turns the distance to the nearest enemy into a heart rate, laser heat and zither strikes, once
 * per physics step. Setup hangs the meters, beams, sound wave and audio players on the fighter's
 * body, and the ability keeps only weak handles to them, so nearly every use first checks that the
 * node is still there. A step runs in a fixed order: the heart rate is computed, the wandering
 * speed is requested from it, then heat and lasers advance, and the zither comes last. Heat is
 * shared by firing, cooling and overheating, and reaching 1 switches the lasers off until it has
 * drained. Popups go to a separate effects layer and free themselves when their tweens end.
 */
#include "game/kits/orvan/orvan_ability.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/core/math.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/label2d.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/range.hpp"
#include "engine/ui/widgets.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/kits/orvan/orvan_keys.hpp"
#include "game/kits/orvan/orvan_laser_draw.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/orvan_ability", OrvanAbility);

using engine::Color;
using namespace orvan_keys;

namespace {
const Color DARK_OUTLINE(0.06f, 0.04f, 0.1f, 1.0f);
const Color RATE_GREEN(0.35f, 0.95f, 0.45f, 1.0f);
const Color RATE_YELLOW(1.0f, 0.86f, 0.2f, 1.0f);
const Color RATE_RED(1.0f, 0.27f, 0.25f, 1.0f);
const Color HEAT_ORANGE(1.0f, 0.56f, 0.1f, 1.0f);
const Color HEAT_DEEP_RED(0.72f, 0.04f, 0.02f, 1.0f);
const Color BAR_BACK(0.08f, 0.07f, 0.1f, 0.85f);
const Color ZITHER_YELLOW(1.0f, 0.92f, 0.2f, 1.0f);
const Color WARNING_FILL = Color::rgba8(0xff, 0xe0, 0x00);
const Color WARNING_OUTLINE = Color::rgba8(0xd9, 0x26, 0x00);
constexpr int UI_Z = 90;


// Sweeps the whole way between the two heat colours and back in about 1.57 s (2 pi / 4). At clock
// 0 the sine is 0, so a pulse begins halfway between them.
Color pulse_color(double clock) {
  return HEAT_DEEP_RED.lerp(HEAT_ORANGE, static_cast<float>(0.5 + 0.5 * std::sin(4.0 * clock)));
}

// The parent owns the label; the returned pointer is for wiring it up and for the caller's weak
// handle. Mouse input is ignored so that a meter drawn over the arena takes no clicks.
engine::Label* add_label(engine::Node* parent, const char* name, const char* text, int font_size, Color color,
                         int outline) {
  auto* label = parent->make_child<engine::Label>(text, engine::StringName(name));
  engine::TextStyle style = label->get_text_style();
  style.font_size = font_size;
  style.color = color;
  style.outline_size = outline;
  style.outline_color = DARK_OUTLINE;
  style.h_align = engine::HAlign::Center;
  label->set_text_style(style);
  label->set_mouse_filter(engine::MouseFilter::Ignore);
  return label;
}
}  // namespace

// --- set-up ---

void OrvanAbility::setup(const ActorContextPtr& p_context) {
  BaseAbility::setup(p_context);
  const ActorDefinition* def = get_definition();
  // Read once, at set-up. Speed requests scale this stored base and not the current velocity, so
  // the heart's factor does not compound from step to step.
  base_move_speed_ = def ? def->move_speed : FALLBACK_MOVE_SPEED;
  build_display();
}

void OrvanAbility::build_display() {
  ActorBody* body = get_body();
  if (!body) return;
  auto* ui = body->make_child<engine::Node2D>(engine::StringName(UI_NODE));
  ui->set_z_index(UI_Z);
  ui_ = ui;

  auto* hr = ui->make_child<engine::VBoxContainer>(engine::StringName(HR_CONTAINER_NODE));
  hr->set_position({85.0f, -60.0f});
  hr->set_mouse_filter(engine::MouseFilter::Ignore);
  engine::Label* heart = add_label(hr, HEART_LABEL_NODE, TEXT_HEART, 30, Color::white(), 0);
  // The heart beats about its centre. Only a layout changes its size (the rate's text widens the box), so the
  // centre follows from there: asked for every step, the size would lay out whatever was waiting first.
  heart->resized.connect([heart] { heart->set_pivot_offset(heart->get_size() * 0.5f); }, heart);
  heart_label_ = heart;
  rate_label_ = add_label(hr, RATE_LABEL_NODE, "心率: 75", 18, RATE_GREEN, 4);
  // Has to agree with the text just given to the label: update_heart_rate() rewrites the text only
  // when the number differs from this one.
  rate_label_number_ = 75;

  auto* heat_row = ui->make_child<engine::HBoxContainer>(engine::StringName(OVERHEAT_CONTAINER_NODE));
  heat_row->set_position({-80.0f, 88.0f});
  heat_row->set_separation(8.0f);
  heat_row->set_mouse_filter(engine::MouseFilter::Ignore);
  engine::Label* status = add_label(heat_row, OVERHEAT_LABEL_NODE, TEXT_COOLING, 16, HEAT_ORANGE, 4);
  status->set_visible(false);
  status_label_ = status;
  auto* bar = heat_row->make_child<engine::ProgressBar>(engine::StringName(OVERHEAT_BAR_NODE));
  bar->set_custom_minimum_size({96.0f, 10.0f});
  bar->set_v_size_flags(engine::SIZE_SHRINK_CENTER);
  bar->set_min(0.0);
  bar->set_max(1.0);
  bar->set_step(0.0);
  bar->set_value(0.0);
  engine::StyleBox back;
  back.bg_color = BAR_BACK;
  back.corner_radius = 2.0f;
  bar->set_background_style(back);
  overheat_bar_ = bar;
  // Needs overheat_bar_ to be set already, since show_heat() returns early without a bar and would
  // then leave bar_fill_color_ unset. The firing branch reuses that colour from its first step on.
  show_heat(HEAT_ORANGE);

  laser_draw_ = body->add(std::make_unique<OrvanLaserDraw>());

  // The wave is created by its registered name. If that yields nothing, or something that is not a
  // Node2D, a plain node takes its place: strikes then still work, but no wave is drawn.
  std::unique_ptr<engine::Node> wave = engine::component_registry().create(SOUNDWAVE_SCRIPT);
  auto* wave_2d = dynamic_cast<engine::Node2D*>(wave.get());
  if (wave_2d) {
    // Ownership moves from the Node pointer to a Node2D pointer for add(). Without the release
    // both would own the node and it would be deleted twice.
    wave.release();
    wave_2d->set_name(engine::StringName(SOUNDWAVE_NODE));
    soundwave_ = body->add(std::unique_ptr<engine::Node2D>(wave_2d));
  } else {
    soundwave_ = body->make_child<engine::Node2D>(engine::StringName(SOUNDWAVE_NODE));
  }
  // Five below the meters' layer, so the wave is drawn beneath them.
  soundwave_.get()->set_z_index(UI_Z - 5);

  laser_player_ = add_player(LASER_PLAYER_NODE, SFX_LASER_PATH, LASER_VOLUME_DB);
  if (engine::AudioPlayer2D* laser = laser_player_.get()) laser->set_loop(true);
  laser_hit_player_ = add_player(LASER_HIT_PLAYER_NODE, SFX_LASER_HIT_PATH, 0.0);
  overheat_player_ = add_player(OVERHEAT_PLAYER_NODE, SFX_OVERHEAT_PATH, 0.0);
}

// Expects a body: build_display() returns before it gets here when there is none. The body owns
// the player.
engine::AudioPlayer2D* OrvanAbility::add_player(const char* name, const char* path, double volume_db) {
  ActorBody* body = get_body();
  auto* player = body->make_child<engine::AudioPlayer2D>(engine::StringName(name));
  player->set_stream(engine::AudioStream::load(path));
  player->set_volume_db(volume_db);
  return player;
}

void OrvanAbility::teardown() {
  // Makes a teammate popup that is still waiting out its delay return without showing anything.
  ++overheat_sequence_;
  if (OrvanLaserDraw* draw = laser_draw_.get()) draw->detach_and_free();
  laser_draw_.reset();
  stop_hum();
  BaseAbility::teardown();
}

// --- every step ---

ActorBody* OrvanAbility::nearest_enemy(Vec2 position) const {
  ActorBody* body = get_body();
  if (!body) return nullptr;
  // Fighters nobody registered stand beside this one in its container.
  return find_nearest_enemy_or_unlisted(body, position, get_roster(), body->get_parent());
}

// The order matters: follow_heart_rate() and the heart's pulse use the rate displayed in this same
// step. While the ability is disabled or the fighter is dead no clock advances, so heat and
// cooldowns stay where they were.
void OrvanAbility::on_physics_tick(double delta) {
  ActorBody* body = get_body();
  if (!enabled || !body || !body->is_alive()) {
    hide_beams();
    stop_hum();
    return;
  }
  if (zither_cooldown_ > 0.0) zither_cooldown_ -= delta;
  // Read once: nothing below moves him before the lasers are placed.
  const Vec2 position = body->get_global_position();
  ActorBody* enemy = nearest_enemy(position);
  // With no enemy the distance is infinite, which falls outside every range tested below.
  const double d =
      enemy ? position.distance_to(enemy->get_global_position()) : std::numeric_limits<double>::infinity();
  update_heart_rate(enemy, d, delta);
  follow_heart_rate();
  update_heat_and_lasers(enemy, d, delta, position);
  update_zither(enemy, d);
}

void OrvanAbility::on_actor_died() {
  hide_beams();
  stop_hum();
}

// The hum loops: it must not outlive the last shot.
void OrvanAbility::stop_hum() {
  if (engine::AudioPlayer2D* laser = laser_player_.get(); laser && laser->is_playing()) laser->stop();
}

// --- heart rate ---

Color OrvanAbility::heart_rate_color(int displayed) {
  // The bounds belong to the higher colour: 94 is green, 95 yellow, 119 still yellow, 120 red.
  if (displayed >= 120) return RATE_RED;
  if (displayed >= 95) return RATE_YELLOW;
  return RATE_GREEN;
}

double OrvanAbility::speed_factor(int displayed) {
  // A rate of 75 gives 1.0 and 120 gives 1.2025. The displayed rate stays within 60 to 200, which
  // maps to 0.9325 to 1.5625, so the clamp only matters for other callers' values.
  return std::clamp(1.0 + 0.45 * (displayed - HEART_REST) / 100.0, 0.8, 1.6);
}

void OrvanAbility::update_heart_rate(ActorBody* enemy, double d, double delta) {
  // Distance counts from contact at 70. At 330 the surface distance is 260, the factor 0.5 and the
  // target 125; at 70 or less the target is 175. From 590 up to 650 the factor is already 0, so
  // the target rests at 75.
  if (enemy && d < HEART_RANGE) {
    const double surface = std::max(0.0, d - HEART_CONTACT);
    const double factor = std::clamp(1.0 - surface / HEART_SPAN, 0.0, 1.0);
    target_heart_rate_ = HEART_REST + 100.0 * factor;
  } else {
    // At rest the target drifts between 72 and 78 about every 3.1 s, on the engine's clock and not
    // on the summed step time.
    target_heart_rate_ = HEART_REST + 3.0 * std::sin(0.002 * static_cast<double>(engine::ticks_msec()));
  }
  heart_accumulator_ += delta;
  if (heart_accumulator_ >= HEART_UPDATE_INTERVAL) {
    // Dropped to zero and not reduced by the interval, so a long step causes one change of rate,
    // not several.
    heart_accumulator_ = 0.0;
    engine::Random& random = engine::rng();
    // Near the target the rate jumps to it with a little jitter; otherwise it walks 1 to 4 per
    // update. A climb from 75 to a steady 175 therefore takes at least 25 updates, or 4.5 s.
    if (std::abs(target_heart_rate_ - heart_rate_) < 2.0) {
      heart_rate_ = target_heart_rate_ + random.randf_range(-1.5, 1.5);
    } else {
      const double step = random.randf_range(1.0, 4.0);
      heart_rate_ += target_heart_rate_ > heart_rate_ ? step : -step;
    }
  }
  // Only the shown number is limited; heart_rate_ itself keeps its unclamped value for the next
  // update.
  displayed_heart_rate_ = static_cast<int>(std::lround(std::clamp(heart_rate_, 60.0, 200.0)));
  if (engine::Label* rate = rate_label_.get()) {
    // A new text relayouts the meter, and formatting it every step costs as much: only when the number changes.
    if (displayed_heart_rate_ != rate_label_number_) {
      char text[32];
      std::snprintf(text, sizeof text, "心率: %d", displayed_heart_rate_);
      rate->set_text(text);
      rate_label_number_ = displayed_heart_rate_;
    }
    rate->set_font_color(heart_rate_color(displayed_heart_rate_));
  }
  pulse_clock_ += delta;
  if (engine::Label* heart = heart_label_.get()) {
    // One beat per displayed heartbeat: at 75 the heart swells and shrinks 1.25 times a second,
    // between 0.75 and 1.25 of its size.
    const double s = 1.0 + 0.25 * std::sin(2.0 * engine::PI * pulse_clock_ * displayed_heart_rate_ / 60.0);
    heart->set_scale(Vec2(s, s));
  }
}

// The wandering speed follows the heart: a keep-speed request just above the
// ordinary wandering, so knockbacks and every kit move still win over it. A
// fighter held still stays still.
void OrvanAbility::follow_heart_rate() {
  const double factor = speed_factor(displayed_heart_rate_);
  // At the resting rate no request is made at all, which leaves the movement controller's own
  // speed alone.
  if (std::abs(factor - 1.0) < 1e-9) return;
  ActorBody* body = get_body();
  auto* movement = body->controller<MovementController>();
  const Vec2 velocity = body->get_linear_velocity();
  if (!movement || velocity.length() < 0.01f) return;
  movement->submit_request(MovementRequest::keep_speed(this, base_move_speed_ * factor, velocity.normalized(),
                                                       HEART_SPEED_PRIORITY, MOVE_HEART_SPEED));
}

// --- heat and lasers ---

void OrvanAbility::show_heat(Color fill) {
  // Draws the current heat_ and remembers the fill, so callers must update heat_ first.
  engine::ProgressBar* bar = overheat_bar_.get();
  if (!bar) return;
  bar->set_value(heat_);
  bar_fill_color_ = fill;
  engine::StyleBox style;
  style.bg_color = fill;
  style.corner_radius = 2.0f;
  bar->set_fill_style(style);
}

void OrvanAbility::reset_heat_display() {
  heat_ = 0.0;
  overheat_clock_ = 0.0;
  if (engine::Label* status = status_label_.get()) {
    status->set_visible(false);
    status->set_font_color(HEAT_ORANGE);
  }
  show_heat(HEAT_ORANGE);
}

void OrvanAbility::hide_beams() {
  // Refills the timer so that the next burst sounds its first hit at once instead of 0.15 s in.
  // The looping hum is not touched here; callers that need silence also call stop_hum().
  laser_hit_accumulator_ = LASER_HIT_SOUND_INTERVAL;
  if (OrvanLaserDraw* draw = laser_draw_.get()) draw->update_laser(Vec2(), Vec2(), Vec2(), false);
  if (engine::AudioPlayer2D* hit = laser_hit_player_.get(); hit && hit->is_playing()) hit->stop();
}

// Each step takes exactly one of three paths: overheated, out of the laser band, or firing. Smoke
// is updated before the choice because it must also run, and fade, when no beam is shown.
void OrvanAbility::update_heat_and_lasers(ActorBody* enemy, double d, double delta, Vec2 position) {
  ActorBody* body = get_body();
  const Vec2 left = position + left_laser_offset;
  const Vec2 right = position + right_laser_offset;
  OrvanLaserDraw* draw = laser_draw_.get();
  if (draw) draw->update_smoke(left, right, overheated_, delta);
  engine::Label* status = status_label_.get();

  if (overheated_) {
    overheat_clock_ += delta;
    // Heat is derived from the clock here, not accumulated: with the default 7 s it reads 0.5
    // after 3.5 s and reaches 0 just as the overheat ends.
    heat_ = std::clamp(1.0 - overheat_clock_ / overheat_total_duration, 0.0, 1.0);
    const Color pulse = pulse_color(overheat_clock_);
    show_heat(pulse);
    if (status) {
      status->set_visible(true);
      status->set_font_color(pulse);
    }
    hide_beams();
    if (overheat_clock_ >= overheat_total_duration || heat_ <= 0.0) {
      overheated_ = false;
      reset_heat_display();
    }
    // Returning even on the step that ends the overheat means the lasers can fire again on the
    // next step at the earliest.
    return;
  }
  if (status) status->set_visible(false);

  engine::AudioPlayer2D* laser = laser_player_.get();
  // Both ends are included, while the zither needs a distance strictly below its range. With the
  // default values, exactly 250 means lasers only, and anything closer means zither only.
  const bool in_band = enemy && d >= min_laser_range && d <= max_laser_range;
  if (!in_band) {
    hide_beams();
    stop_hum();
    if (heat_ > 0.0) {
      overheat_clock_ += delta;
      // Cooling is slower than heating by COOLING_TIME_FACTOR: a full bar would take 4.2 s to
      // empty against 3.5 s to fill. Leaving the band briefly therefore only gives back part of
      // the heat.
      heat_ = std::max(0.0, heat_ - delta / (COOLING_TIME_FACTOR * overheat_build_time));
      const Color pulse = pulse_color(overheat_clock_);
      show_heat(pulse);
      if (status) status->set_font_color(pulse);
      if (heat_ <= 0.0) reset_heat_display();
    }
    return;
  }

  const Vec2 target = enemy->get_global_position();
  if (draw) draw->update_laser(left, right, target, true);
  // Only the damage and the hit sound depend on this check; beams, hum and heat carry on for any
  // target in the band.
  if (is_living(enemy)) {
    // Damage is scaled by the step time, so it does not depend on the tick rate. With the defaults
    // an unbroken burst from cold submits about 280 (80 a second for 3.5 s) before it overheats.
    if (DamageGate* gate = get_damage_gate())
      gate->submit_damage(DamageRequest::create(body, enemy, laser_dps * delta, target, {TAG_LASER}));
    laser_hit_accumulator_ += delta;
    if (laser_hit_accumulator_ >= LASER_HIT_SOUND_INTERVAL) {
      laser_hit_accumulator_ = 0.0;
      if (engine::AudioPlayer2D* hit = laser_hit_player_.get()) hit->play(0.0);
    }
  }
  // The hum loops, so it is started only when silent; calling play() every step would risk
  // restarting it.
  if (laser && !laser->is_playing()) laser->play();
  heat_ = std::min(1.0, heat_ + delta / overheat_build_time);
  // Keeps the last fill, so a bar that was part-way through a cooling pulse holds that colour
  // while firing resumes.
  show_heat(bar_fill_color_);
  if (heat_ >= 1.0) enter_overheat();
}

// Runs within the firing step, after update_laser() has shown the beams, so they have to be hidden
// again here. overheated_ is set first because the delayed popup checks it when it wakes.
void OrvanAbility::enter_overheat() {
  overheated_ = true;
  overheat_clock_ = 0.0;
  hide_beams();
  stop_hum();
  if (engine::AudioPlayer2D* sound = overheat_player_.get()) sound->play(0.0);
  show_overheat_popup();
  start_task(teammate_popup_later(++overheat_sequence_));
}

engine::Task OrvanAbility::teammate_popup_later(int seq) {
  co_await engine::wait_seconds(TEAMMATE_POPUP_DELAY);
  // The wait may outlast its overheat: a later overheat or a teardown changes the sequence, and a
  // short tuned duration may already have cleared the flag.
  if (seq != overheat_sequence_ || !overheated_) co_return;
  add_popup(TEXT_TEAMMATE, Vec2(180.0f, 50.0f), 34, ZITHER_YELLOW, DARK_OUTLINE, 6, 80.0, 960);
  show_zither_popup_motion(last_popup_.get());
}

// --- zither ---

void OrvanAbility::update_zither(ActorBody* enemy, double d) {
  // Written as a negated comparison, so a distance that is not a number also counts as out of
  // range. Heat plays no part: the zither strikes during an overheat too.
  if (!enemy || zither_cooldown_ > 0.0 || !(d < knockback_trigger_range)) return;
  ActorBody* body = get_body();
  zither_cooldown_ = knockback_cooldown;
  ++strike_count_;
  const Vec2 offset = enemy->get_global_position() - body->get_global_position();
  // Two fighters on the same spot have no direction between them, so the enemy is then pushed to
  // the right and this fighter to the left.
  const Vec2 direction = offset.length_squared() > 0.0f ? offset.normalized() : Vec2(1.0f, 0.0f);
  knock_back(enemy, direction, knockback_force);
  knock_back(body, -direction, self_recoil_force);
  engine::Random& random = engine::rng();
  const std::string key = "guzheng_" + std::to_string(random.randi_range(1, 6));
  // The pluck varies, but the cooldown name is the same for every one of them.
  play_actor_sound(body, this, engine::StringName(key), ZITHER_SOUND_PRIORITY, SFX_GUZHENG_COOLDOWN,
                   ZITHER_SOUND_COOLDOWN);
  show_zither_popup();
  if (auto* wave = dynamic_cast<OrvanSoundwaveDraw*>(soundwave_.get())) wave->trigger_wave(direction);
}

void OrvanAbility::knock_back(ActorBody* fighter, Vec2 direction, double speed) {
  auto* movement = fighter ? fighter->controller<MovementController>() : nullptr;
  if (!movement) return;
  // The speed to recover is that of the fighter being pushed, so an enemy returns to its own pace
  // and not to this fighter's. A fighter without a movement controller is skipped, though the
  // strike still counts.
  const double recover = fighter->definition ? fighter->definition->move_speed : FALLBACK_MOVE_SPEED;
  movement->submit_request(MovementRequest::set_velocity_recovering_speed(
      this, direction * speed, recover, KNOCKBACK_DURATION, KNOCKBACK_PRIORITY, MOVE_KNOCKBACK));
}

// --- popups ---

engine::Label2D* OrvanAbility::add_popup(const char* text, Vec2 size, int font_size, Color color, Color outline,
                                         int outline_size, double lift, int z) {
  engine::Node* layer = world_effects_layer(*this);
  ActorBody* body = get_body();
  // Cleared before the early return, so that a failed popup leaves no older label for
  // teammate_popup_later() to animate.
  last_popup_.reset();
  if (!layer || !body) return nullptr;
  auto* label = layer->make_child<engine::Label2D>(engine::StringName("OrvanPopup"));
  label->set_text(text);
  label->set_size(size);
  engine::TextStyle& style = label->style();
  style.font_size = font_size;
  style.color = color;
  style.outline_size = outline_size;
  style.outline_color = outline;
  style.h_align = engine::HAlign::Center;
  style.v_align = engine::VAlign::Center;
  label->set_top_level(true);
  label->set_z_index(z);
  // Makes z an absolute layer, independent of the effects layer's own.
  label->set_z_as_relative(false);
  label->set_pivot_offset(size * 0.5f);
  // Centres the label above the fighter: at (500, 400) with size 180 by 50 and lift 80, its corner
  // lands at (410, 295) and its centre at (500, 320). It is placed once and does not follow him.
  label->set_global_position(body->get_global_position() - Vec2(0.0, lift) - size * 0.5f);
  last_popup_ = label;
  return label;
}

void OrvanAbility::show_zither_popup_motion(engine::Label2D* label) {
  if (!label) return;
  const Vec2 start = label->get_position();
  label->set_scale(Vec2(0.2f, 0.2f));
  engine::Tween* t = label->create_tween()->set_parallel();
  t->tween_vec2([label](Vec2 s) { label->set_scale(s); }, Vec2(0.2f, 0.2f), Vec2(1.0f, 1.0f), 0.16)
      ->set_ease(engine::Ease::BackOut);
  t->tween_vec2([label](Vec2 p) { label->set_position(p); }, start, start - Vec2(0.0f, 60.0f), 0.65);
  t->tween_float([label](double a) { label->set_opacity(a); }, 1.0, 0.0, 0.65)->set_delay(0.2);
  // The chained step waits for the slowest parallel tween. That is the fade, which ends at 0.85 s
  // (0.2 delay plus 0.65), so the label is not freed while still visible.
  t->chain()->tween_callback([label] { label->queue_free(); });
}

void OrvanAbility::show_zither_popup() {
  const char* quip = ZITHER_QUIPS[engine::rng().index(std::size(ZITHER_QUIPS))];
  show_zither_popup_motion(add_popup(quip, Vec2(180.0f, 50.0f), 34, ZITHER_YELLOW, DARK_OUTLINE, 6, 80.0, 960));
}

void OrvanAbility::show_overheat_popup() {
  engine::Label2D* label =
      add_popup(TEXT_OVERHEAT, Vec2(200.0f, 60.0f), 44, WARNING_FILL, WARNING_OUTLINE, 10, 90.0, 970);
  if (!label) return;
  const Vec2 start = label->get_position();
  // The rise and the jolts both move the label: each tween drives its own part of the offset.
  auto offsets = std::make_shared<std::pair<Vec2, Vec2>>();
  // The pair is shared because the tweens run long after this function has returned; the callbacks
  // that hold it keep it alive.
  auto place = [label, start, offsets] { label->set_position(start + offsets->first + offsets->second); };
  label->set_scale(Vec2(0.1f, 0.1f));
  engine::Tween* grow = label->create_tween()->set_parallel();
  grow->tween_vec2([label](Vec2 s) { label->set_scale(s); }, Vec2(0.1f, 0.1f), Vec2(1.4f, 1.4f), 0.12)
      ->set_ease(engine::Ease::BackOut);
  grow->tween_vec2([offsets, place](Vec2 p) { offsets->first = p; place(); }, Vec2(), Vec2(0.0f, -65.0f), 1.35);
  // Delay and fade add up to 1.35 s, the same as the rise, so the label vanishes as it stops and
  // is then freed.
  grow->tween_float([label](double a) { label->set_opacity(a); }, 1.0, 0.0, 0.35)->set_delay(1.0);
  grow->chain()->tween_callback([label] { label->queue_free(); });
  engine::Tween* shake = label->create_tween();
  // Waits out the 0.12 s growth, since both tweens drive the scale and would otherwise overwrite
  // each other.
  shake->tween_interval(0.12);
  shake->tween_vec2([label](Vec2 s) { label->set_scale(s); }, Vec2(1.4f, 1.4f), Vec2(1.0f, 1.0f), 0.08);
  engine::Random& random = engine::rng();
  Vec2 from;
  // Each jolt starts where the last one ended, so the label does not snap between them. Eight of
  // 0.03 s finish at 0.44 s, and the last offset stays for the rest of the rise.
  for (int i = 0; i < 8; ++i) {
    Vec2 to(random.randf_range(-6.0, 6.0), random.randf_range(-4.0, 4.0));
    shake->tween_vec2([offsets, place](Vec2 p) { offsets->second = p; place(); }, from, to, 0.03);
    from = to;
  }
}

}  // namespace game
