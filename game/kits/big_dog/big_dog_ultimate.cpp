// The big dog's energy, its bar and the ultimate double chew.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/canvas_layer.hpp"
#include "engine/core/log.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/particle_burst2d.hpp"
#include "engine/render/view.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/range.hpp"
#include "engine/ui/theme.hpp"
#include "engine/ui/widgets.hpp"
#include "engine/core/platform.hpp"
#include "game/kits/big_dog/big_dog_chew_ability.hpp"
#include "game/kits/big_dog/big_dog_keys.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/kits/big_dog/big_dog_chew_suppressed_status.hpp"

namespace game {

using namespace big_dog_keys;
using engine::Color;

namespace {
const Color BAR_FILL(1.0f, 0.68f, 0.12f);
const Color BAR_FLASH(1.0f, 0.16f, 0.06f);
const Color BAR_TEXT(1.0f, 0.74f, 0.12f);
const Color BANNER_COLOR(1.0f, 0.42f, 0.02f);

engine::Label* make_bar_label(engine::Node* parent, const char* name, const std::string& text, Vec2 min_size) {
  auto* label = parent->make_child<engine::Label>(text, StringName(name));
  label->set_custom_minimum_size(min_size);
  label->set_font_size(16);
  label->set_font_color(BAR_TEXT);
  label->set_outline(3, Color::black());
  label->set_align(engine::HAlign::Left, engine::VAlign::Center);
  label->set_v_size_flags(engine::SIZE_SHRINK_CENTER);
  label->set_mouse_filter(engine::MouseFilter::Ignore);
  return label;
}

// The burst's colours over a particle's life, sampled evenly from its three stops.
std::vector<Color> burst_color_ramp() {
  const Color a(1.0f, 0.82f, 0.16f, 1.0f), b(1.0f, 0.2f, 0.08f, 0.78f), c(1.0f, 0.0f, 0.0f, 0.0f);
  std::vector<Color> ramp;
  constexpr int SAMPLES = 21;
  for (int i = 0; i < SAMPLES; ++i) {
    // With 21 samples t moves in steps of 0.05, so sample 11 falls on the middle stop at 0.55 and
    // sample 20 reaches the fully transparent end. Sample 4, at 0.2, lies 0.2 / 0.55 = 36% of the
    // way from a to b.
    float t = static_cast<float>(i) / (SAMPLES - 1);
    ramp.push_back(t <= 0.55f ? a.lerp(b, t / 0.55f) : b.lerp(c, (t - 0.55f) / 0.45f));
  }
  return ramp;
}
}  // namespace

// --- energy ---

void BigDogChewAbility::add_ultimate_charge(double amount) {
  // Energy gained during an ultimate is dropped, and so is anything beyond a full store. Only the
  // call that reaches the maximum gets past both checks and schedules the burst: at a maximum of
  // 100, 95 plus 10 is stored as 100 and schedules it, and the next gain returns early.
  if (amount <= 0.0 || is_ultimate_state(state_)) return;
  if (ultimate_charge_ >= ultimate_charge_max) return;
  ultimate_charge_ = std::min(ultimate_charge_ + amount, ultimate_charge_max);
  update_ultimate_ui(0.0);
  // Started once the current callbacks are over, never inside the hook that filled the store.
  if (ultimate_charge_ >= ultimate_charge_max) call_deferred([this] { start_ultimate_burst(); });
}

void BigDogChewAbility::start_ultimate_burst() {
  // This runs later than the gain that scheduled it, so the state is tested again.
  if (is_ultimate_state(state_) || !can_act()) return;
  play_sound(SFX_AURA_BURST, 24, 0.1);
  spawn_burst_particles();
  const int priority = action_priority + 4;
  BigDogChewSuppressedStatus* status = get_active_status();
  ActorBody* victim = live(active_target_);
  // A dog that is already chewing keeps its victim: the bite becomes a hold, and the ultimate goes
  // from prep straight to the second chew. Otherwise it goes through burst and dash to reach a
  // target first.
  if (state_ == State::CHEWING && status && victim) {
    state_ = State::ULTIMATE_CHEW_PREP;
    state_timer_ = std::max(ultimate_prep_duration, 0.01);
    ultimate_target_ = victim;
    status->hold_for_ultimate_prep();
    request_action(ACTION_ULTIMATE, state_timer_ + chew_duration, priority);
    request_animation(ANIM_CHARGE, state_timer_, mirror_toward(victim), priority);
    return;
  }
  cleanup_dash_fx();
  restore_owner_sprite();
  ActorBody* target = find_target();
  ultimate_target_ = target;
  if (!target) {
    // With nobody to attack the stored energy is still spent, since end_ultimate sets it to zero.
    end_ultimate();
    return_to_angry_idle();
    return;
  }
  state_ = State::ULTIMATE_BURST;
  state_timer_ = std::max(ultimate_burst_duration, 0.01);
  create_landing_mark(target->get_global_position());
  // The dash ends on arrival and not by a timer, so a fixed 1.5 seconds is added for it: a burst
  // of 0.5 and a chew of 1.0 would ask for 3.0.
  request_action(ACTION_ULTIMATE, state_timer_ + 1.5 + chew_duration, priority);
  request_animation(ANIM_CHARGE, state_timer_, mirror_toward(target), priority);
}

void BigDogChewAbility::tick_ultimate_burst(double delta) {
  submit_stop();
  ActorBody* target = ultimate_target_.get();
  // The mark follows the target while the dog stands still, and stays where it was once the target
  // is no longer valid; start_ultimate_dash deals with that case.
  if (engine::Node2D* mark = live(landing_mark_); mark && is_valid_enemy(target))
    mark->set_global_position(target->get_global_position());
  state_timer_ -= delta;
  if (state_timer_ <= 0.0) start_ultimate_dash();
}

void BigDogChewAbility::start_ultimate_dash() {
  ActorBody* target = ultimate_target_.get();
  if (!is_valid_enemy(target)) {
    fizzle_ultimate();
    return;
  }
  state_ = State::ULTIMATE_DASH;
  create_dash_trail();
  request_animation(ANIM_DASH, 0.4, mirror_toward(target), action_priority + 4);
  play_sound(SFX_ULTIMATE, 24, 0.2);
}

void BigDogChewAbility::tick_ultimate_dash() {
  ActorBody* target = ultimate_target_.get();
  if (!is_valid_enemy(target)) {
    fizzle_ultimate();
    return;
  }
  Vec2 d = target->get_global_position() - get_body()->get_global_position();
  // The dash homes in, with a new direction each tick. When dog and target are within 0.01 of each
  // other there is nothing to normalize, so the last direction is kept.
  dash_direction_ = d.length_squared() <= 0.0001f ? last_exit_direction_ : d.normalized();
  last_exit_direction_ = dash_direction_;
  submit_dash_velocity(dash_direction_);
  append_trail_point();
  if (d.length() <= dash_arrive_distance && !start_chew(target, true)) end_ultimate();
}

void BigDogChewAbility::tick_ultimate_chew_prep(double delta) {
  ActorBody* target = ultimate_target_.get();
  if (!is_valid_enemy(target)) {
    // Cancelling the held victim ends the ultimate and returns to angry idle through its handler.
    if (BigDogChewSuppressedStatus* status = get_active_status()) {
      status->cancel_without_fling();
    } else {
      end_ultimate();
      return_to_angry_idle();
    }
    return;
  }
  submit_follow(target);
  state_timer_ -= delta;
  if (state_timer_ > 0.0) return;
  if (BigDogChewSuppressedStatus* status = get_active_status()) {
    // cancel_without_fling emits chew_cancelled before it returns. The flag is up for just that
    // call and marks the cancel as a planned release, unlike the one above that ends the ultimate.
    // The held status cannot go on chewing, as HELD has no way back to CHEWING, so start_chew
    // follows.
    releasing_held_victim_ = true;
    status->cancel_without_fling();
    releasing_held_victim_ = false;
  }
  if (!start_chew(target, true)) end_ultimate();
}

void BigDogChewAbility::fizzle_ultimate() {
  end_ultimate();
  cleanup_dash_fx();
  return_to_angry_idle();
}

// Leaves state_ alone, which is why fizzle_ultimate follows it with return_to_angry_idle.
void BigDogChewAbility::end_ultimate() {
  ultimate_charge_ = 0.0;
  ultimate_target_.reset();
  clear_phantom_dogs();
  update_ultimate_ui(0.0);
}

// --- phantoms, banner and burst ---

void BigDogChewAbility::spawn_phantom_dogs(ActorBody* target) {
  clear_phantom_dogs();
  if (!target || target->is_queued_for_deletion()) return;
  const float w = engine::get_view_size().x;
  // The offsets are from the victim. In a view 1280 wide the dogs start at x = -760 and 760 and
  // end at -72 and 72, so they start beyond the screen edges when the victim stands in the middle.
  spawn_phantom_dog(target, Vec2(-w / 2 - 120, 40), Vec2(-72, 38), false);
  spawn_phantom_dog(target, Vec2(w / 2 + 120, 40), Vec2(72, 38), true);
  show_center_banner(BANNER_TEXT);
}

void BigDogChewAbility::spawn_phantom_dog(ActorBody* target, Vec2 start, Vec2 end, bool mirrored) {
  engine::Node* layer = world_effects_layer(*this);
  if (!layer) return;
  const Vec2 center = target->get_global_position();
  auto* phantom = layer->make_child<engine::Sprite2D>(StringName("BigDogPhantom"));
  phantom->set_texture(engine::load_texture(DASH_TEXTURE));
  const ActorDefinition* def = get_definition();
  phantom->set_scale(def ? def->get_animation_scale_vector(ANIM_DASH) : Vec2(1.0f, 1.0f));
  phantom->set_flip_h(mirrored);
  phantom->set_z_index(55);
  phantom->set_global_position(center + start);
  phantom_dogs_.emplace_back(phantom);
  engine::Weak<ActorBody> victim(target);
  // Worked out now, because the callback below does not capture this and so does not depend on the
  // ability still being there.
  const float chew_scale = static_cast<float>(get_chew_sprite_scale());
  engine::Tween* slide = phantom->create_tween();
  // The path is fixed at the victim's present position, so a victim that moves during the 0.3
  // seconds is not followed until the phantom joins its vfx_root.
  slide->tween_vec2([phantom](Vec2 p) { phantom->set_global_position(p); }, center + start, center + end, 0.3);
  slide->tween_callback([phantom, victim, chew_scale] {
    phantom->set_texture(engine::load_texture(CHEW_TEXTURE));
    phantom->set_scale(Vec2(chew_scale, chew_scale));
    // From here it shakes and tilts with its victim.
    ActorBody* v = victim.get();
    // If the victim is gone by now, the phantom stays in the effects layer until
    // clear_phantom_dogs removes it.
    if (v && !v->is_queued_for_deletion() && v->vfx_root) phantom->reparent(v->vfx_root, true);
  });
}

void BigDogChewAbility::clear_phantom_dogs() {
  for (auto& p : phantom_dogs_)
    if (engine::Sprite2D* phantom = p.get()) phantom->queue_free();
  phantom_dogs_.clear();
}

std::vector<engine::Sprite2D*> BigDogChewAbility::get_phantom_dogs() const {
  std::vector<engine::Sprite2D*> out;
  for (const auto& p : phantom_dogs_)
    if (engine::Sprite2D* phantom = live(p)) out.push_back(phantom);
  return out;
}

void BigDogChewAbility::show_center_banner(const std::string& text) {
  engine::Node* scene = battle_scene(this);
  if (!scene) return;
  auto* layer = scene->make_child<engine::CanvasLayer>(StringName("BigDogBanner"));
  layer->set_layer(100);
  auto* box = layer->make_child<engine::CenterContainer>(StringName("BannerBox"));
  box->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  box->set_mouse_filter(engine::MouseFilter::Ignore);
  auto* label = box->make_child<engine::Label>(text, StringName("BannerLabel"));
  label->set_font_size(76);
  label->set_font_color(BANNER_COLOR);
  label->set_outline(10, Color::black());
  label->set_align(engine::HAlign::Center, engine::VAlign::Center);
  box->set_scale(Vec2(0.1f, 0.1f));
  auto set_scale = [box](Vec2 s) { box->set_scale(s); };
  engine::Tween* t = box->create_tween();
  // Run in order, the steps take 0.2 to grow past full size, 0.1 to settle, 0.9 to stay and 0.2 to
  // fade, 1.4 seconds together. The last one frees the layer, and the box and label go with it.
  t->tween_vec2(set_scale, Vec2(0.1f, 0.1f), Vec2(1.12f, 1.12f), 0.2)->set_ease(engine::Ease::BackOut);
  t->tween_vec2(set_scale, Vec2(1.12f, 1.12f), Vec2(1.0f, 1.0f), 0.1);
  t->tween_interval(0.9);
  t->tween_float([box](double a) { box->set_opacity(a); }, 1.0, 0.0, 0.2);
  t->tween_callback([layer] { layer->queue_free(); });
}

void BigDogChewAbility::spawn_burst_particles() {
  ActorBody* body = get_body();
  if (!body || !body->vfx_root) return;
  engine::ParticleBurstParams params;
  params.amount = 42;
  params.lifetime = 0.55;
  params.explosiveness = 0.9;
  params.spread_degrees = 180.0f;
  params.speed_min = 240.0f;
  params.speed_max = 500.0f;
  // Scale 5 to 14 reads as the particle's diameter in pixels.
  params.size = 0.5f;
  params.scale_min = 5.0f;
  params.scale_max = 14.0f;
  params.color_ramp = burst_color_ramp();
  auto* burst = body->vfx_root->add(std::make_unique<engine::ParticleBurst2D>(params, engine::rng().randi()));
  burst->set_name(StringName("BigDogAuraBurst"));
  burst->set_z_index(90);
}

// --- the energy bar ---

void BigDogChewAbility::ensure_ultimate_ui() {
  if (live(ultimate_ui_)) return;
  ActorBody* body = get_body();
  if (!body) return;
  body->resolve_nodes();
  if (!body->vfx_root) return;
  auto* row = body->vfx_root->make_child<engine::HBoxContainer>(StringName(ULTIMATE_UI_NAME));
  row->set_separation(5.0f);
  row->set_z_index(80);
  row->set_mouse_filter(engine::MouseFilter::Ignore);
  ultimate_label_ = make_bar_label(row, "Caption", "能量", Vec2(44, 20));
  auto* bar = row->make_child<engine::ProgressBar>(StringName("Bar"));
  bar->set_custom_minimum_size(Vec2(118, 14));
  bar->set_v_size_flags(engine::SIZE_SHRINK_CENTER);
  bar->set_mouse_filter(engine::MouseFilter::Ignore);
  bar->set_range(0.0, std::max(ultimate_charge_max, 0.0), 0.0);
  bar->set_value(0.0);
  bar->set_background_style(engine::theme::flat_box(Color(0.05f, 0.04f, 0.03f, 0.78f), Color::black(), 1.0f, 0.0f, 0.0f));
  bar->set_fill_style(engine::theme::flat_box(BAR_FILL, Color::transparent(), 0.0f, 0.0f, 0.0f));
  ultimate_percent_label_ = make_bar_label(row, "Percent", "0%", Vec2(42, 20));
  ultimate_bar_ = bar;
  ultimate_ui_ = row;
  // Must match the fill style just set, because update_ultimate_ui compares with this colour to
  // decide whether to make a new style.
  ultimate_fill_color_ = BAR_FILL;
}

void BigDogChewAbility::update_ultimate_ui(double delta) {
  engine::HBoxContainer* row = live(ultimate_ui_);
  if (!row) return;
  const double max = ultimate_charge_max;
  const double value = std::clamp(ultimate_charge_, 0.0, std::max(max, 0.0));
  if (engine::ProgressBar* bar = live(ultimate_bar_)) {
    bar->set_range(0.0, std::max(max, 0.0), 0.0);
    bar->set_value(value);
  }
  // Rounds to the nearest whole number, so 50 of 80 (62.5%) shows 63% and 99.6 of 100 already
  // shows 100%. A maximum of zero shows 0% and avoids the division.
  int percent = max > 0.0 ? static_cast<int>(std::floor(value / max * 100.0 + 0.5)) : 0;
  percent = std::clamp(percent, 0, 100);
  // Every frame: plain digits rather than a formatted print; the label ignores an unchanged text.
  if (engine::Label* label = live(ultimate_percent_label_)) label->set_text(std::to_string(percent) + "%");
  ActorBody* body = get_body();
  // Positive y is downwards, so the row hangs below the dog: a half height of 80 places it at y =
  // 94.
  row->set_position(Vec2(-104.0f, static_cast<float>(own_height_.get(body) + 14.0)));
  row->set_visible(dog_exists() && body->is_alive());
  Color fill = BAR_FILL;
  // From 80% of the maximum the fill pulses between the two colours, about once every 0.63
  // seconds. Calls with a delta of 0 redraw without moving the pulse on, and dropping below 80%
  // resets it, so the next pulse starts about halfway between the colours.
  if (max > 0.0 && ultimate_charge_ >= 0.8 * max) {
    ultimate_flash_timer_ += delta;
    fill = BAR_FILL.lerp(BAR_FLASH, static_cast<float>(0.5 + 0.5 * std::sin(10.0 * ultimate_flash_timer_)));
  } else {
    ultimate_flash_timer_ = 0.0;
  }
  // A new style box is built only when the colour has changed, which keeps a steady bar from
  // making one on each update.
  if (!(fill.r == ultimate_fill_color_.r && fill.g == ultimate_fill_color_.g && fill.b == ultimate_fill_color_.b)) {
    ultimate_fill_color_ = fill;
    if (engine::ProgressBar* bar = live(ultimate_bar_))
      bar->set_fill_style(engine::theme::flat_box(fill, Color::transparent(), 0.0f, 0.0f, 0.0f));
  }
}

// Freeing the row takes its caption, bar and percentage along. The handles are emptied so that
// ensure_ultimate_ui can build a new row.
void BigDogChewAbility::clear_ultimate_ui() {
  if (engine::HBoxContainer* row = ultimate_ui_.get()) row->queue_free();
  ultimate_ui_.reset();
  ultimate_label_.reset();
  ultimate_bar_.reset();
  ultimate_percent_label_.reset();
}

}  // namespace game
