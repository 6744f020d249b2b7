/*
 * Runs a fighter through take-off pause, flight and ground phase, with fly_energy as the link
 * between them. Each enter_ method sets the timers, animation and gauge of its state, and the
 * physics tick calls the matching step_ method until that one moves on. In flight the gauge drains
 * with fly_timer_; on the ground it is filled by the energy_gained signals of the items a cast
 * spawns, and a full gauge leads back to the take-off. setup() loads the pictures and builds the
 * gauge before the first state is entered. The gauge and hum nodes hang under the body and are
 * held here by weak references.
 */
#include "game/kits/mintra/mintra_ability.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/camera2d.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/view.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/range.hpp"
#include "engine/ui/widgets.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/kit_files.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/sound_volumes.hpp"
#include "game/kits/mintra/mintra_keys.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/mintra_ability", MintraAbility);

namespace {
// The file list is registered and later looked up under this same key, so the two uses must agree.
constexpr const char* KIND = "scripts/abilities/mintra_ability";
// The hit sound of her coins and ingots, where the data has one.
[[maybe_unused]] const bool kit_files_named = register_kit_files(KIND, [] {
  KitFiles files;
  if (engine::resource_exists(mintra_keys::HIT_SOUND, {".ogg", ".wav", ".mp3"}))
    files.sounds.push_back(mintra_keys::HIT_SOUND);
  return files;
});
}  // namespace

namespace {

constexpr int SOUND_PRIORITY = 10;
constexpr double SOUND_COOLDOWN = 0.08;
constexpr double ANIMATION_LOCK = 0.2;
// Flight outranks the cast, the cast outranks the pause, and plain idling on the ground comes
// last.
constexpr int FLY_PRIORITY = 100;
constexpr int JINGLO_PRIORITY = 80;
constexpr int STARTUP_PRIORITY = 10;
constexpr int GROUND_PRIORITY = 0;
constexpr int BODY_MIN_Z = 2;
constexpr int GAUGE_Z = 10;
constexpr int PROJECTILE_Z = 1;
constexpr double HUM_VOLUME_DB = 8.0;
constexpr double NOTE_SPEED = 650.0;
constexpr double NOTE_ANGLE_JITTER = 0.2;
constexpr double TAU = 2.0 * M_PI;
const Vec2 FALLBACK_VIEW{1280.0f, 720.0f};

const engine::Color LABEL_COLOR(1.0f, 0.88f, 0.3f);
const engine::Color BAR_BACK(0.08f, 0.09f, 0.12f, 0.88f);
const engine::Color BAR_BORDER(0.3f, 0.25f, 0.1f, 0.6f);
const engine::Color BAR_FILL(1.0f, 0.78f, 0.15f);

bool has_image(const std::string& path) { return engine::resource_exists(path, {".png"}); }

}  // namespace

void MintraAbility::setup(const ActorContextPtr& p_context) {
  BaseAbility::setup(p_context);
  // Cleared first so that a repeated setup does not list the notes twice.
  note_images_.clear();
  for (int i = 1; i <= mintra_keys::NOTE_IMAGE_COUNT; ++i) {
    std::string path = engine::strfmt(mintra_keys::NOTE_IMAGE_FORMAT, i);
    // A missing number is skipped rather than ending the loop, so the list holds just what loaded.
    // If it stays empty, fire_volley() does nothing.
    if (!has_image(path)) continue;
    if (auto tex = engine::load_texture(path)) note_images_.push_back(std::move(tex));
  }
  coin_image_ = has_image(mintra_keys::COIN_IMAGE) ? engine::load_texture(mintra_keys::COIN_IMAGE) : nullptr;
  ingot_image_ = has_image(mintra_keys::INGOT_IMAGE) ? engine::load_texture(mintra_keys::INGOT_IMAGE) : nullptr;
  hit_sound_.clear();
  for (const std::string& sound : kit_files_of(KIND).sounds)
    if (auto stream = engine::AudioStream::load(sound)) {
      // The name is kept only when the stream loads. The body holds on to the stream, so it stays
      // loaded for the projectiles that are given this name. With several sounds the last one that
      // loads wins.
      hit_sound_ = sound;
      if (ActorBody* body = get_body()) body->keep_loaded(std::move(stream));
    }

  build_gauge();
  if (ActorBody* body = get_body()) {
    if (body->get_z_index() < BODY_MIN_Z) body->set_z_index(BODY_MIN_Z);
    // Has to be read before enter_startup(), which places the bar relative to this height through
    // set_hp_bar_lift().
    if (body->hp_bar_anchor) base_hp_bar_y_ = body->hp_bar_anchor->get_position().y;
  }
  fly_energy = max_fly_energy;
  enter_startup();
}

void MintraAbility::teardown() {
  // Makes the waiting spawn_item_after() tasks find a different number when they wake, so they
  // leave without spawning.
  ++sequence_;
  stop_hum();
  if (engine::Node* gauge = gauge_.get()) gauge->detach_and_free();
  gauge_.reset();
  bar_.reset();
  BaseAbility::teardown();
}

void MintraAbility::on_battle_started() {
  fly_energy = max_fly_energy;
  show_energy();
  // A pause or flight already under way is left running; only a grounded fighter is sent into a
  // new take-off.
  if (current_state == State::NORMAL) enter_startup();
}

void MintraAbility::on_physics_tick(double delta) {
  ActorBody* body = get_body();
  if (!body || !body->is_alive()) {
    stop_hum();
    return;
  }
  // Catches a gauge that is full by another way than on_energy_gained(), as both energy values are
  // public. The switch below then already runs the first step of the pause in this tick.
  if (current_state == State::NORMAL && fly_energy >= max_fly_energy) enter_startup();
  switch (current_state) {
    case State::STARTUP: step_startup(delta); break;
    case State::FLYING: step_flying(delta); break;
    case State::NORMAL: step_normal(delta); break;
  }
}

void MintraAbility::on_actor_died() { stop_hum(); }

// --- the three states ----------------------------------------------------------------

void MintraAbility::enter_startup() {
  current_state = State::STARTUP;
  startup_timer_ = startup_delay;
  jinglo_anim_timer_ = 0.0;
  stop_hum();
  show_energy();
  apply_animation(mintra_keys::IDLE, STARTUP_PRIORITY);
  set_hp_bar_lift(0.0);
}

void MintraAbility::step_startup(double delta) {
  startup_timer_ -= delta;
  apply_animation(mintra_keys::IDLE, STARTUP_PRIORITY);
  if (startup_timer_ <= 0.0) enter_flying();
}

// Returns 0 for a missing definition, key or stream. The caller takes that as no usable length and
// keeps the fly_duration it has.
double MintraAbility::flight_sound_length(StringName key) const {
  const ActorDefinition* definition = get_definition();
  if (!definition) return 0.0;
  auto it = definition->audio_library.find(key);
  if (it == definition->audio_library.end()) return 0.0;
  auto stream = engine::AudioStream::load(it->second);
  return stream ? stream->get_length() : 0.0;
}

void MintraAbility::enter_flying() {
  current_state = State::FLYING;
  start_hum();
  // Alternates between the two sounds: the first flight has index 0 and takes the first, the next
  // has index 1 and takes the second.
  StringName key = fly_sound_index_ % 2 == 0 ? mintra_keys::FLY_SOUND_1 : mintra_keys::FLY_SOUND_2;
  ++fly_sound_index_;
  play_actor_sound(get_body(), this, key, SOUND_PRIORITY, key, SOUND_COOLDOWN);
  double length = flight_sound_length(key);
  // Overwrites the tunable itself, so a later flight whose sound has no usable length lasts as
  // long as the one before.
  if (length > MIN_FLY_DURATION) fly_duration = length;
  fly_timer_ = fly_duration;
  // Zero makes the first flying step fire a volley at once.
  note_timer_ = 0.0;
  jinglo_anim_timer_ = 0.0;
  fly_energy = max_fly_energy;
  show_energy();
  if (context && context->definition) {
    // The plain speed is saved before the raise, and enter_normal() puts it back. Two calls
    // without enter_normal() between them would save the raised speed as the plain one: 100 would
    // become 160, then 256 at factor 1.6.
    base_move_speed_ = context->definition->move_speed;
    context->definition->move_speed = base_move_speed_ * fly_speed_multiplier;
    speed_raised_ = true;
  }
  set_hp_bar_lift(HP_BAR_FLIGHT_LIFT);
}

void MintraAbility::step_flying(double delta) {
  fly_timer_ -= delta;
  // A zero or tiny flight length (data, settings) must not make the bar 0/0.
  double duration = std::max(fly_duration, MIN_FLY_DURATION);
  // The gauge shows the share of flight time left: 2.5 s of 5 s gives 50 of 100. The clamp holds
  // it at 0 when the last step overshoots.
  fly_energy = std::clamp(fly_timer_ / duration * max_fly_energy, 0.0, max_fly_energy);
  show_energy();
  apply_animation(mintra_keys::FLY, FLY_PRIORITY);
  note_timer_ -= delta;
  if (note_timer_ <= 0.0) {
    // Restarts from the full interval without carrying over the remainder. At 1/60 s steps 0.14 s
    // comes to nine steps, so a volley every 0.15 s.
    note_timer_ = note_spawn_interval;
    fire_volley();
  }
  if (fly_timer_ <= 0.0) enter_normal();
}

void MintraAbility::enter_normal() {
  current_state = State::NORMAL;
  fly_energy = 0.0;
  show_energy();
  // The first cast comes soon after landing; step_normal() uses jinglo_interval for those that
  // follow.
  jinglo_cooldown_ = FIRST_CAST_DELAY;
  jinglo_anim_timer_ = 0.0;
  stop_hum();
  apply_animation(mintra_keys::IDLE, GROUND_PRIORITY);
  // Restored only if this ability raised it, since base_move_speed_ holds no real speed before the
  // first flight.
  if (speed_raised_ && context && context->definition) context->definition->move_speed = base_move_speed_;
  speed_raised_ = false;
  set_hp_bar_lift(0.0);
}

void MintraAbility::step_normal(double delta) {
  // The cast comes at the end of this method, so its animation shows from the next step on and
  // falls back to idle when the timer runs out.
  if (jinglo_anim_timer_ > 0.0) {
    jinglo_anim_timer_ -= delta;
    apply_animation(mintra_keys::JINGLO, JINGLO_PRIORITY);
  } else {
    apply_animation(mintra_keys::IDLE, GROUND_PRIORITY);
  }
  jinglo_cooldown_ -= delta;
  if (jinglo_cooldown_ <= 0.0) {
    jinglo_cooldown_ = jinglo_interval;
    cast_jinglo();
  }
}

// --- notes -------------------------------------------------------------------------

void MintraAbility::fire_volley() {
  ActorBody* body = get_body();
  if (note_images_.empty() || !body) return;
  engine::Node* root = world_effects_layer(*this);
  if (!root) return;
  auto& rng = engine::rng();
  auto count = rng.randi_range(3, 5);
  double base = rng.randf_range(0.0, TAU);
  for (std::int64_t i = 0; i < count; ++i) {
    // Spreads the notes evenly round the circle from a random start, each shifted a little. Four
    // notes stand 90 degrees apart, give or take about 11.5 degrees for each.
    double angle = base + TAU * static_cast<double>(i) / static_cast<double>(count) +
                   rng.randf_range(-NOTE_ANGLE_JITTER, NOTE_ANGLE_JITTER);
    const auto& image = note_images_[rng.index(note_images_.size())];
    auto* note = root->add(std::make_unique<MintraNoteProjectile>());
    note->set_z_index(PROJECTILE_Z);
    note->setup(image, body->get_global_position(),
                Vec2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))), note_damage, body,
                get_damage_gate(), hit_sound_, NOTE_SPEED);
  }
}

// --- the jinglo cast and its coins and ingots ----------------------------------------------

void MintraAbility::cast_jinglo() {
  // The method is public, so it checks the state itself instead of relying on step_normal().
  if (current_state != State::NORMAL || fly_energy >= max_fly_energy) return;
  auto pick = engine::rng().randi_range(1, 3);
  StringName key(engine::strfmt(mintra_keys::JINGLO_SOUND_FORMAT, static_cast<int>(pick)));
  play_actor_sound(get_body(), this, key, SOUND_PRIORITY, key, SOUND_COOLDOWN);
  jinglo_anim_timer_ = CAST_ANIMATION_TIME;
  // Without a layer to spawn into, the sound and animation still play but no items come.
  if (!world_effects_layer(*this)) return;
  int seq = sequence_;
  for (int i = 0; i < wealth_spawn_count; ++i) {
    // The first item has delay 0 and appears at once; the sixteenth waits between 0.225 and 0.525
    // s. Each item draws its own factor, so a later one may overtake an earlier one.
    double delay = i * engine::rng().randf_range(ITEM_DELAY_MIN, ITEM_DELAY_MAX);
    if (delay <= 0.0)
      spawn_item();
    else
      start_task(spawn_item_after(delay, seq));
  }
}

engine::Task MintraAbility::spawn_item_after(double delay, int seq) {
  co_await engine::wait_seconds(delay);
  // Compared after the wait, because the teardown that changes sequence_ may happen during it.
  if (seq != sequence_) co_return;
  spawn_item();
}

void MintraAbility::spawn_item() {
  // The state is not looked at again: a cast's items keep coming after a take-off.
  ActorBody* body = get_body();
  // Checked for each item, as the fighter may have died since the cast.
  if (!is_living(body)) return;
  engine::Node* root = world_effects_layer(*this);
  if (!root) return;
  auto& rng = engine::rng();
  bool ingot = rng.randf() < INGOT_CHANCE;
  const auto& image = ingot ? ingot_image_ : coin_image_;
  // An item whose picture did not load is dropped, not swapped for the other kind.
  if (!image) return;
  Vec2 start = offscreen_start_point(rng.randf_range(0.0, TAU));
  double speed = rng.randf_range(ITEM_SPEED_MIN, ITEM_SPEED_MAX);
  auto* item = root->add(std::make_unique<MintraWealthProjectile>());
  item->set_z_index(PROJECTILE_Z);
  item->setup(image, start,
              ingot ? MintraWealthProjectile::WealthType::INGOT : MintraWealthProjectile::WealthType::COIN,
              ingot ? ingot_damage : coin_damage, ingot ? ingot_energy : coin_energy, body, get_damage_gate(),
              hit_sound_, speed);
  item->energy_gained.connect([this](double amount) { on_energy_gained(amount); }, this);
}

Vec2 MintraAbility::offscreen_start_point(double angle) const {
  // The world the view shows now, through the current camera at its zoom (both axes).
  Vec2 centre;
  Vec2 size;
  engine::SceneTree* tree = get_tree();
  engine::Camera2D* camera = tree ? engine::Camera2D::current_of(*tree) : nullptr;
  if (camera) {
    engine::Rect2 visible = camera->get_visible_rect();
    centre = visible.position + visible.size * 0.5f;
    size = visible.size;
  } else {
    ActorBody* body = get_body();
    centre = body ? body->get_global_position() : Vec2();
    Vec2 view = engine::get_view_size();
    size = (view.x > 0.0f && view.y > 0.0f) ? view : FALLBACK_VIEW;
  }
  // Half the view's diagonal reaches its corners, so the point lies outside at any angle. For 1280
  // x 720 that is about 734; with the margin of 130 and a jitter of -60 to 220 the radius runs
  // from about 804 to 1084.
  double radius = 0.5 * size.length() + OFFSCREEN_MARGIN +
                  engine::rng().randf_range(OFFSCREEN_JITTER_MIN, OFFSCREEN_JITTER_MAX);
  return centre + Vec2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))) *
                      static_cast<float>(radius);
}

void MintraAbility::on_energy_gained(double amount) {
  if (current_state != State::NORMAL) return;  // lost during the take-off pause and the flight
  // Energy above the maximum is cut off. With the default values a cast of 16 items brings about
  // 32 on average if all arrive, so around four casts fill the gauge.
  fly_energy = std::min(fly_energy + amount, max_fly_energy);
  show_energy();
  if (fly_energy >= max_fly_energy) enter_startup();
}

// --- presentation ------------------------------------------------------------------------

void MintraAbility::apply_animation(StringName name, int priority) {
  ActorBody* body = get_body();
  if (!body || !context) return;
  if (auto* animation = context->controller<AnimationController>())
    animation->submit_request(AnimationRequest::play(this, name, priority, ANIMATION_LOCK));
  // Every step asks for the state's animation, so it stays on the image whatever else asks.
  engine::AnimatedSprite2D* sprite = body->animated_sprite;
  // A sprite without this animation keeps what it shows; the request above has been submitted all
  // the same.
  if (!sprite || !sprite->get_sprite_frames() || !sprite->get_sprite_frames()->has_animation(name)) return;
  // Played again only when another animation is showing or this one has stopped. This method runs
  // on every step, and a restart each time would hold the sprite on its opening frame.
  if (sprite->get_animation() != name || !sprite->is_playing()) sprite->play(name);
  if (const ActorDefinition* definition = get_definition())
    sprite->set_scale(definition->get_animation_scale_vector(name));
}

void MintraAbility::show_energy() {
  if (engine::ProgressBar* bar = bar_.get()) {
    bar->set_max(max_fly_energy);
    bar->set_value(fly_energy);
  }
}

void MintraAbility::build_gauge() {
  ActorBody* body = get_body();
  if (!body) return;
  // Removes the gauge of an earlier setup, so the body does not end up with two.
  if (engine::Node* old = gauge_.get()) old->detach_and_free();
  auto* gauge = body->make_child<engine::Node2D>(mintra_keys::GAUGE_NODE);
  gauge->set_z_index(GAUGE_Z);
  auto* row = gauge->make_child<engine::HBoxContainer>("EnergyContainer");
  row->set_position({-75.0f, 96.0f});
  row->set_custom_minimum_size({150.0f, 20.0f});
  row->set_separation(6.0f);
  auto* label = row->make_child<engine::Label>("飞行能量", "EnergyLabel");
  engine::TextStyle style = label->get_text_style();
  style.font_size = 14;
  style.color = LABEL_COLOR;
  style.outline_size = 4;
  style.outline_color = engine::Color(0.0f, 0.0f, 0.0f, 0.95f);
  label->set_text_style(style);
  auto* bar = row->make_child<engine::ProgressBar>("FlyEnergyBar");
  bar->set_custom_minimum_size({110.0f, 14.0f});
  bar->set_v_size_flags(engine::SIZE_SHRINK_CENTER);
  bar->set_step(0.0);
  bar->set_min(0.0);
  engine::StyleBox back;
  back.bg_color = BAR_BACK;
  back.border_width = 1.0f;
  back.border_color = BAR_BORDER;
  back.corner_radius = 4.0f;
  bar->set_background_style(back);
  engine::StyleBox fill;
  fill.bg_color = BAR_FILL;
  fill.corner_radius = 4.0f;
  bar->set_fill_style(fill);
  gauge_ = gauge;
  bar_ = bar;
  show_energy();
}

void MintraAbility::start_hum() {
  // Ends a hum that is still running, so there is one player at most and hum_ refers to it.
  stop_hum();
  ActorBody* body = get_body();
  const ActorDefinition* definition = get_definition();
  if (!body || !definition) return;
  auto it = definition->audio_library.find(mintra_keys::HUM);
  if (it == definition->audio_library.end()) return;
  auto stream = engine::AudioStream::load(it->second);
  if (!stream) return;
  auto* player = body->make_child<engine::AudioPlayer2D>(mintra_keys::HUM_PLAYER_NODE);
  player->set_stream(stream);
  player->set_loop(true);
  player->set_volume_db(HUM_VOLUME_DB + effect_volume_db(definition->id, mintra_keys::HUM));
  player->play();
  hum_ = player;
}

void MintraAbility::stop_hum() {
  engine::AudioPlayer2D* player = hum_.get();
  // The reference is cleared even when the player is already gone, so the method can be called
  // from any state and repeatedly.
  hum_.reset();
  if (!player) return;
  player->stop();
  player->detach_and_free();
}

void MintraAbility::set_hp_bar_lift(double lift) {
  ActorBody* body = get_body();
  if (!body || !body->hp_bar_anchor) return;
  Vec2 p = body->hp_bar_anchor->get_position();
  // Measured from the stored height, not the current one, so repeated calls do not add up. Smaller
  // y is higher: a base of -60 with lift 45 gives -105, and lift 0 brings it back to -60.
  body->hp_bar_anchor->set_position({p.x, static_cast<float>(base_hp_bar_y_ - lift)});
}

}  // namespace game
