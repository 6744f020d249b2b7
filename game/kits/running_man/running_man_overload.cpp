// The running man's overload (gain at each dash finish, decay, the fatal
// burn-out with its shake and pulsing text, the purple tint) and his status
// panel (fan size, load, evolution progress).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/tween.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/range.hpp"
#include "engine/ui/widgets.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/kits/running_man/running_man_icecream_ability.hpp"
#include "game/kits/running_man/running_man_keys.hpp"

namespace game {

using namespace running_man_keys;

namespace {
// Purple strength at the fatal threshold; half the load gives 0.45.
constexpr double TINT_AT_FULL_LOAD = 0.9;
constexpr double FALLBACK_HALF_HEIGHT = 60.0;
const Vec2 PANEL_SIZE(248.0f, 52.0f);
const Color SHOT_COLOR(0.98f, 0.98f, 1.0f);
const Color SHOT_OUTLINE(0.02f, 0.06f, 0.1f, 0.9f);
const Color LOAD_LOW(0.72f, 0.42f, 0.86f);
const Color LOAD_HIGH(0.255f, 0.004f, 0.384f);
const Color CAPTION_COLOR(0.72f, 0.92f, 1.0f);
const Color BAR_BACK(0.02f, 0.05f, 0.08f, 0.78f);
const Color BAR_BORDER(0.55f, 0.85f, 1.0f, 0.35f);
const Color FILL_LOW(0.3f, 0.75f, 1.0f);
const Color FILL_HIGH(1.0f, 0.9f, 0.28f);
const Color OVERLOAD_TEXT_COLOR(0.85f, 0.05f, 1.0f);
const Color OVERLOAD_TEXT_OUTLINE(0.08f, 0.0f, 0.12f, 0.96f);

// Shared builder for the overload text and the panel's labels. The parent keeps the new label as
// its child, and the mouse is ignored so that the label does not catch input meant for what lies
// beneath.
engine::Label* make_label(engine::Node* parent, const char* name, const std::string& text, Vec2 min_size,
                          int font_size, Color colour, int outline, Color outline_colour, engine::HAlign h) {
  auto* label = parent->make_child<engine::Label>(text, StringName(name));
  label->set_custom_minimum_size(min_size);
  label->set_font_size(font_size);
  label->set_font_color(colour);
  label->set_outline(outline, outline_colour);
  label->set_align(h, engine::VAlign::Center);
  label->set_mouse_filter(engine::MouseFilter::Ignore);
  return label;
}
}  // namespace

// --- overload ------------------------------------------------------------------------------

void RunningManIcecreamAbility::_add_overload() {
  // The floor matters when overload_per_use is negative. There is no upper limit, so the load can
  // pass the threshold.
  overload_ = std::max(0.0, overload_ + overload_per_use);
  _apply_overload_tint();
  _update_status_ui();
  // The comparison is strict: with a threshold of 100, a load of exactly 100 is survived and 100.5
  // starts the burn-out.
  if (overload_ > overload_fatal_threshold) _start_fatal_overload();
}

void RunningManIcecreamAbility::_update_overload_decay(double delta) {
  if (overload_ <= 0.0 || !is_living(get_body())) return;
  const double before = overload_;
  // A negative decay rate counts as zero, so decay cannot raise the load. A load of 10 at a rate
  // of 4 falls to 8 after half a second.
  overload_ = std::max(0.0, overload_ - std::max(overload_decay_per_second, 0.0) * delta);
  // Tint and panel are redrawn on a real change, which spares the work when the rate is zero.
  if (overload_ != before) {
    _apply_overload_tint();
    _update_status_ui();
  }
}

// Starts the countdown that _tick_fatal_overload carries to its end. The load decaying below the
// threshold afterwards does not call it off.
void RunningManIcecreamAbility::_start_fatal_overload() {
  ActorBody* body = get_body();
  // Passing the threshold again during a countdown must not restart the timer or record a shaken
  // offset as the resting one.
  if (fatal_overload_pending_ || !is_living(body)) return;
  fatal_overload_pending_ = true;
  fatal_timer_ = std::max(overload_fatal_delay, 0.05);
  fatal_shake_time_ = 0.0;
  // Taken before the first shake, because stop_fatal_feedback puts the body back to this offset.
  fatal_base_offset_ = body->get_presentation_offset();
  // A blinkdrive that is waiting or running is dropped here, before the overload action is
  // requested.
  blinkdrive_trigger_pending_ = false;
  is_blinkdrive_active_ = false;
  _end_time_scale();
  _restore_blinkdrive_owner();
  show_overload_text();
  _update_status_ui();
  // A stronger action from elsewhere may refuse it: the countdown runs all the same.
  if (auto* actions = context->controller<ActionController>())
    actions->submit_request(ActionRequest::start(this, ACTION_OVERLOAD, fatal_timer_, blinkdrive_priority));
}

void RunningManIcecreamAbility::_tick_fatal_overload(double delta) {
  ActorBody* body = get_body();
  if (!is_living(body)) {
    // If he dies from something else first, the countdown ends without its damage. The feedback
    // stops before the flag is cleared, because the offset is put back only while the flag is set.
    stop_fatal_feedback();
    fatal_overload_pending_ = false;
    return;
  }
  // Asked for again on each call, so that he is held in place for the whole countdown and not just
  // at its start.
  if (auto* movement = context->controller<MovementController>())
    movement->submit_request(MovementRequest::stop(this, blinkdrive_priority, MOVE_BLINKDRIVE));
  fatal_timer_ -= delta;
  fatal_shake_time_ += delta;
  const double shake = overload_shake_pixels;
  // The shake is added to the stored offset and not to the current one, so it cannot drift. Two
  // different rates keep the path from looking like a straight line; with a shake of 10 it reaches
  // 10 sideways and 4.5 up or down.
  body->set_presentation_offset(fatal_base_offset_ + Vec2(static_cast<float>(std::sin(fatal_shake_time_ * 92.0) * shake),
                                                          static_cast<float>(std::sin(fatal_shake_time_ * 137.0) *
                                                                             shake * 0.45)));
  if (fatal_timer_ > 0.0) return;
  // The damage may destroy this ability along with its fighter. The weak reference is tested
  // before any member is touched again.
  engine::Weak<RunningManIcecreamAbility> self(this);
  if (auto* health = body->controller<HealthController>())
    if (DamageGate* combat = get_damage_gate())
      combat->submit_damage(DamageRequest::create(body, body, health->current_hp,
                                                  body->get_presented_global_position(), {TAG_OVERLOAD}));
  if (!self.get()) return;
  stop_fatal_feedback();
  fatal_overload_pending_ = false;
}

// Ends the shake and the text together. It can be called more than once, since it returns early
// when no countdown is pending and no text is left.
void RunningManIcecreamAbility::stop_fatal_feedback() {
  if (!fatal_overload_pending_ && !overload_text_.get()) return;
  if (ActorBody* body = get_body(); body && fatal_overload_pending_) body->set_presentation_offset(fatal_base_offset_);
  if (engine::Label* text = overload_text_.get()) text->queue_free();
  overload_text_.reset();
}

void RunningManIcecreamAbility::_apply_overload_tint() {
  auto* animations = context ? context->controller<AnimationController>() : nullptr;
  if (!animations) return;
  // The lower bound keeps a zero threshold from dividing by zero. With a threshold of 100, a load
  // of 50 gives 0.5 and so an intensity of 0.45.
  const double ratio = overload_ / std::max(overload_fatal_threshold, 0.001);
  animations->set_purple_intensity(std::clamp(ratio, 0.0, 1.0) * TINT_AT_FULL_LOAD);
}

double RunningManIcecreamAbility::visual_half_height() const {
  // A negative value means not measured yet; a measured result is kept, so the textures are not
  // looked up again.
  if (half_height_ >= 0.0) return half_height_;
  const ActorDefinition* definition = get_definition();
  // This fallback is not stored, so a later call tries again once a definition with frames is
  // there.
  if (!definition || !definition->sprite_frames) return FALLBACK_HALF_HEIGHT;
  // The body's diameter is the least height used, so small pictures do not pull the text and panel
  // into the body.
  double tallest = 2.0 * definition->body_radius;
  bool any = false;
  for (StringName name : {ANIM_IDLE, ANIM_EAT, ANIM_DRINK, ANIM_READY}) {
    const std::string first = definition->sprite_frames->first_frame(name);
    if (first.empty()) continue;
    auto texture = engine::load_texture(first);
    if (!texture) continue;
    any = true;
    tallest = std::max(tallest, texture->get_height() * definition->get_animation_scale(name));
  }
  // A tallest frame of 150 gives 75. If none of the four pictures loads, the fallback is stored
  // instead.
  half_height_ = any ? tallest * 0.5 : FALLBACK_HALF_HEIGHT;
  return half_height_;
}

void RunningManIcecreamAbility::show_overload_text() {
  // An earlier text is removed first, so two never pulse on top of each other for long.
  if (engine::Label* old = overload_text_.get()) old->queue_free();
  overload_text_.reset();
  ActorBody* body = get_body();
  if (!body) return;
  // The nodes are resolved before vfx_root is read, as the text hangs from it.
  body->resolve_nodes();
  if (!body->vfx_root) return;
  auto* text = make_label(body->vfx_root, "RunningManOverloadText", "超过极限！！！", Vec2(260.0f, 50.0f), 36,
                          OVERLOAD_TEXT_COLOR, 6, OVERLOAD_TEXT_OUTLINE, engine::HAlign::Center);
  text->set_size(Vec2(260.0f, 50.0f));
  // Half of the 260 by 50 size, so the pulse grows evenly around the middle.
  text->set_pivot_offset(Vec2(130.0f, 25.0f));
  text->set_z_index(160);
  // Half the width to the left centres the text. With a half height of 60 its top is at -128 and
  // its bottom at -78, which leaves 18 above the picture.
  text->set_position(Vec2(-130.0f, static_cast<float>(-visual_half_height() - 68.0)));
  overload_text_ = text;
  engine::Tween* pulse = text->create_tween();
  pulse->set_loops(0);
  // Scale and opacity both come back to where they began, so a repeated pulse starts without a
  // jump.
  pulse->tween_vec2([text](Vec2 s) { text->set_scale(s); }, Vec2(1.0f, 1.0f), Vec2(1.15f, 1.15f), 0.08)
      ->set_ease(engine::Ease::QuadOut);
  pulse->tween_float([text](double a) { text->set_opacity(a); }, 1.0, 0.62, 0.06);
  pulse->tween_vec2([text](Vec2 s) { text->set_scale(s); }, Vec2(1.15f, 1.15f), Vec2(1.0f, 1.0f), 0.08)
      ->set_ease(engine::Ease::QuadOut);
  pulse->tween_float([text](double a) { text->set_opacity(a); }, 0.62, 1.0, 0.06);
}

// --- status panel --------------------------------------------------------------------------

void RunningManIcecreamAbility::_ensure_status_ui() {
  // An existing panel is kept, so repeated calls do not build a second one.
  if (status_ui_.get()) return;
  ActorBody* body = get_body();
  if (!body) return;
  body->resolve_nodes();
  if (!body->vfx_root) return;
  auto* panel = body->vfx_root->make_child<engine::VBoxContainer>(STATUS_UI);
  panel->set_mouse_filter(engine::MouseFilter::Ignore);
  panel->set_separation(1.0f);
  panel->set_z_index(80);
  panel->set_custom_minimum_size(PANEL_SIZE);

  auto* top = panel->make_child<engine::HBoxContainer>("ShotRow");
  top->set_alignment(engine::BoxAlignment::Center);
  top->set_custom_minimum_size(Vec2(248.0f, 32.0f));
  top->set_mouse_filter(engine::MouseFilter::Ignore);
  auto* icon = top->make_child<engine::TextureRect>(engine::load_texture(ICECREAM_IMAGE), StringName("Icon"));
  icon->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
  icon->set_expand(true);
  icon->set_custom_minimum_size(Vec2(38.0f, 38.0f));
  icon->set_mouse_filter(engine::MouseFilter::Ignore);
  shot_label_ = make_label(top, "ShotCount", "", Vec2(44.0f, 30.0f), 26, SHOT_COLOR, 3, SHOT_OUTLINE,
                           engine::HAlign::Center);
  load_label_ = make_label(top, "LoadLabel", "", Vec2(132.0f, 30.0f), 18, LOAD_LOW, 3, Color::black(),
                           engine::HAlign::Left);

  auto* bottom = panel->make_child<engine::HBoxContainer>("EvolutionRow");
  bottom->set_alignment(engine::BoxAlignment::Center);
  bottom->set_custom_minimum_size(Vec2(180.0f, 20.0f));
  bottom->set_mouse_filter(engine::MouseFilter::Ignore);
  make_label(bottom, "EvolutionCaption", "进化:", Vec2(52.0f, 20.0f), 18, CAPTION_COLOR, 3, Color::black(),
             engine::HAlign::Left);
  auto* bar = bottom->make_child<engine::ProgressBar>(StringName("EvolutionBar"));
  bar->set_custom_minimum_size(Vec2(98.0f, 12.0f));
  bar->set_v_size_flags(engine::SIZE_SHRINK_CENTER);
  bar->set_step(0.0);
  bar->set_min(0.0);
  bar->set_mouse_filter(engine::MouseFilter::Ignore);
  engine::StyleBox back;
  back.bg_color = BAR_BACK;
  back.border_width = 1.0f;
  back.border_color = BAR_BORDER;
  back.corner_radius = 3.0f;
  bar->set_background_style(back);
  evolution_bar_ = bar;
  // Stored before the two updates below, since both return at once while status_ui_ is empty.
  status_ui_ = panel;
  _update_status_ui();
  _update_status_ui_position();
}

void RunningManIcecreamAbility::_update_status_ui_position() {
  engine::VBoxContainer* panel = status_ui_.get();
  if (!panel) return;
  // Half the panel's width of 248 centres it, and it sits 8 below the picture's lower edge: a half
  // height of 60 puts it at 68.
  panel->set_position(Vec2(-124.0f, static_cast<float>(visual_half_height() + 8.0)));
  panel->set_visible(is_living(get_body()));
}

void RunningManIcecreamAbility::_update_status_ui() {
  if (!status_ui_.get()) return;
  if (engine::Label* shots = shot_label_.get()) {
    char text[32];
    std::snprintf(text, sizeof(text), "x%d", shots_per_cast_);
    shots->set_text(text);
  }
  if (engine::ProgressBar* bar = evolution_bar_.get()) {
    // At least 1, so the division below is sound even when the next evolution asks for no hits.
    // With 3 hits out of 10 the bar is three tenths full and its colour three tenths of the way to
    // FILL_HIGH.
    const double maximum = std::max(get_hits_for_next_evolution(), 1);
    const double value = std::clamp(static_cast<double>(hits_toward_evolution_), 0.0, maximum);
    bar->set_max(maximum);
    bar->set_value(value);
    engine::StyleBox fill;
    fill.bg_color = FILL_LOW.lerp(FILL_HIGH, static_cast<float>(value / maximum));
    fill.corner_radius = 3.0f;
    bar->set_fill_style(fill);
  }
  if (engine::Label* load = load_label_.get()) {
    // The number shown is not capped, but the colour is: a load of 110 against a threshold of 100
    // reads 110.00% in plain LOAD_HIGH.
    const double ratio = overload_ / std::max(overload_fatal_threshold, 0.001);
    char text[64];
    std::snprintf(text, sizeof(text), "负载：%.2f%%", ratio * 100.0);
    load->set_text(text);
    load->set_font_color(LOAD_LOW.lerp(LOAD_HIGH, static_cast<float>(std::clamp(ratio, 0.0, 1.0))));
  }
}

// Freeing the panel takes its rows and labels with it. The references are dropped right away,
// without waiting for the deferred deletion, so _ensure_status_ui can build a new panel at once.
void RunningManIcecreamAbility::_clear_status_ui() {
  if (engine::VBoxContainer* panel = status_ui_.get()) panel->queue_free();
  status_ui_.reset();
  shot_label_.reset();
  load_label_.reset();
  evolution_bar_.reset();
}

}  // namespace game
