// The scroll half of the old man's ability: the roll, the weighted pick, the
// videos' effects and the shift of their chances.
#include <algorithm>
#include <cmath>

#include "engine/core/platform.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/log.hpp"
#include "engine/render/canvas.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/kits/grampo/phone_scroll_panel.hpp"
#include "game/kits/grampo/phone_scroll_throw_ability.hpp"

namespace game {

namespace {
constexpr int SCROLL_AUDIO_PRIORITY = 12;
constexpr double SCROLL_AUDIO_COOLDOWN = 0.2;
// Keeps roll() finite: with a step of zero its elapsed time would never reach the scroll duration.
constexpr double MIN_ROLL_STEP = 0.03;
constexpr double MIN_TICK = 0.05;
// Keeps the heal formula from dividing by a buff duration of zero.
constexpr double MIN_BUFF_DURATION = 0.1;
const StringName FUNNY_TAG("phone_funny_video");
const StringName HEALTH_TAG("phone_health_video");
const StringName HORROR_TAG("phone_horror_video");
}  // namespace

void PhoneScrollThrowAbility::build_videos() {
  // The order must match the weights table in reset_video_probabilities, which pairs by index, and
  // the keys must match the strings compared in apply_video_result.
  videos_ = {
      {"fitness", "健身视频", "力量+15%", Color(1.0f, 0.44f, 0.18f)},
      {"beauty", "美女视频", "攻速+20% 攻击+20%", Color(1.0f, 0.32f, 0.72f)},
      {"funny", "搞笑视频", "移速+15%", Color(0.35f, 0.92f, 0.44f)},
      {"health", "养生视频", "持续回复15%", Color(0.35f, 1.0f, 0.78f)},
      {"emo", "emo视频", "攻速-15%", Color(0.5f, 0.55f, 0.92f)},
      {"abstract", "抽象视频", "攻击-10%", Color(0.82f, 0.56f, 1.0f)},
      {"horror", "恐怖视频", "生命-10%", Color(1.0f, 0.12f, 0.16f)},
  };
}

// The pointer leads into videos_ and holds only until that list is rebuilt; an unknown key gives
// null.
const PhoneVideo* PhoneScrollThrowAbility::find_video(StringName key) const {
  for (const PhoneVideo& v : videos_)
    if (v.key == key) return &v;
  return nullptr;
}

double PhoneScrollThrowAbility::get_video_probability(StringName key) const {
  auto it = video_probabilities_.find(key);
  return it == video_probabilities_.end() ? 0.0 : it->second;
}

void PhoneScrollThrowAbility::reset_video_probabilities() {
  // Turns the tunable weights into chances that add up to 1. The defaults sum to 100, so 14.3
  // becomes 0.143 and 14.2 becomes 0.142.
  const double weights[] = {fitness_video_probability, beauty_video_probability, funny_video_probability,
                            health_video_probability,  emo_video_probability,    abstract_video_probability,
                            horror_video_probability};
  video_probabilities_.clear();
  double total = 0.0;
  for (std::size_t i = 0; i < videos_.size(); ++i) {
    // Negative weights count as 0, and so does a video that has no entry in the table.
    double w = i < std::size(weights) ? std::max(weights[i], 0.0) : 0.0;
    video_probabilities_[videos_[i].key] = w;
    total += w;
  }
  // If all weights are 0, each video gets an equal share, 1/7 for seven. With no videos the map is
  // empty and the division is never reached.
  for (auto& [key, p] : video_probabilities_)
    p = total > 0.0 ? p / total : 1.0 / static_cast<double>(videos_.size());
}

// Raises one chance by 0.05 and shrinks the others in proportion, so their ratios to each other
// stay. From 0.143 the picked video goes to 0.193, and another at 0.143 falls to 0.143 * 0.807 /
// 0.857, about 0.135.
void PhoneScrollThrowAbility::increase_next_video_probability(StringName key) {
  auto picked = video_probabilities_.find(key);
  if (picked == video_probabilities_.end()) return;
  const double p = std::clamp(picked->second, 0.0, 1.0);
  const double raised = std::clamp(p + CHANCE_STEP, 0.0, 1.0);
  // Equal only when the chance is already 1; leaving here also avoids dividing by 1 - p = 0 below.
  if (raised == p) return;
  for (auto& [k, q] : video_probabilities_)
    q = k == key ? raised : std::clamp(q, 0.0, 1.0) * (1.0 - raised) / (1.0 - p);
  // Scales the sum back to 1, so rounding does not build up over many scrolls.
  double total = 0.0;
  for (const auto& [k, q] : video_probabilities_) total += q;
  if (total > 0.0)
    for (auto& [k, q] : video_probabilities_) q /= total;
}

const PhoneVideo* PhoneScrollThrowAbility::pick_video_result() {
  if (videos_.empty()) return nullptr;
  double total = 0.0;
  for (const PhoneVideo& v : videos_) total += get_video_probability(v.key);
  // Scaled by the actual total, so the pick does not depend on the chances adding up to exactly 1.
  const double r = engine::rng().randf() * total;
  double sum = 0.0;
  for (const PhoneVideo& v : videos_) {
    sum += get_video_probability(v.key);
    // The first running sum to reach r wins. With the default chances and r = 0.2, fitness reaches
    // 0.143 and beauty 0.286, so beauty is picked.
    if (sum >= r) return &v;
  }
  // Backstop for an r that no running sum reaches, so a list with entries always yields a video.
  return &videos_.back();
}

bool PhoneScrollThrowAbility::should_roll_scroll_after_throw() {
  // With the default of 3, throws one to three never lead to a scroll and the fourth is the first
  // to roll. A scroll does not reset the count, so this quiet start comes once per battle.
  if (successful_throw_count_ <= std::max(guaranteed_no_scroll_throws, 0)) return false;
  return engine::rng().randf() < std::clamp(scroll_chance_after_throw, 0.0, 1.0);
}

void PhoneScrollThrowAbility::try_start_scroll() {
  if (scrolling_) return;
  if (auto* actions = context->controller<ActionController>()) {
    // Nothing is changed until the request is accepted, so a refused scroll leaves the due flag
    // set.
    if (!actions->can_start(SCROLL_ACTION, scroll_priority)) return;
    if (!actions->submit_request(ActionRequest::start(this, SCROLL_ACTION, scroll_duration, scroll_priority)))
      return;
  }
  scrolling_ = true;
  should_scroll_after_throw_ = false;
  roll_elapsed_ = 0.0;
  roll_steps_ = 0;
  result_timer_ = 0.0;
  // Needs at least one video: an empty list would ask for a range from 0 to -1.
  roll_index_ = static_cast<int>(engine::rng().randi_range(0, static_cast<std::int64_t>(videos_.size()) - 1));
  // The new number also cancels a phone whose spawn delay is still running.
  const int seq = ++sequence_id_;
  if (auto* animation = context->controller<AnimationController>())
    animation->submit_request(
        AnimationRequest::play(this, scroll_animation, action_priority, scroll_duration, false));
  play_actor_sound(get_body(), this, scroll_audio_key, SCROLL_AUDIO_PRIORITY, "scroll_video", SCROLL_AUDIO_COOLDOWN);
  start_task(roll(seq));
}

bool PhoneScrollThrowAbility::scroll_is_current(int seq) const {
  // Asks for all three: still scrolling, no newer sequence, and a living fighter in an active
  // battle.
  return scrolling_ && seq == sequence_id_ && can_act();
}

engine::Task PhoneScrollThrowAbility::roll(int seq) {
  const double step = std::max(video_roll_interval, MIN_ROLL_STEP);
  // Counts planned steps, not measured time. With the defaults 15 steps make 1.8 s, still under
  // 1.85, so a sixteenth runs and the scroll ends at about 1.92 s.
  double elapsed = 0.0;
  // At least 1, as it is the divisor of the remainder below.
  const int count = std::max(static_cast<int>(videos_.size()), 1);
  // Each step waits for its due time from the start, not a step length from the last: waits end on
  // whole frames, and sixteen waits of 0.12 s in a row would come 0.2 s late at 60 frames a second.
  engine::SceneTree* tree = get_tree();
  const double started = tree ? tree->current_game_time() : 0.0;
  while (elapsed < scroll_duration) {
    if (!scroll_is_current(seq)) co_return;
    // A late wait shortens the next one: if the first 0.12 s wait ends at 0.133 s, the second asks
    // for 0.24 - 0.133 = 0.107 s. Without a tree there is no clock, and plain steps are waited.
    const double wait = tree ? started + elapsed + step - tree->current_game_time() : step;
    co_await engine::wait_seconds(std::max(wait, 0.0));
    elapsed += step;
    roll_elapsed_ = elapsed;
    // Moves on by one or two places, so with seven videos the name changes at every step.
    roll_index_ = (roll_index_ + 1 + static_cast<int>(engine::rng().randi_range(0, 1))) % count;
    ++roll_steps_;
    panel_flash_timer_ = 0.0;
  }
  // The loop checks only before each wait; this covers the last one, during which he may have died
  // or the battle ended.
  if (!scroll_is_current(seq)) co_return;
  finish_scroll();
}

void PhoneScrollThrowAbility::finish_scroll() {
  scrolling_ = false;
  if (const PhoneVideo* video = pick_video_result()) {
    // A copy, so that key, texts and color stay usable whatever applying the effect sets off.
    const PhoneVideo picked = *video;
    apply_video_result(picked);
    show_pick_feedback(picked);
    // Raised after the pick, so the higher chance counts from the next scroll on.
    increase_next_video_probability(picked.key);
  }
  result_timer_ = RESULT_SECONDS;
  // A scroll shortens the wait for the next throw: the default interval of 1.05 s is cut to 0.55
  // s, while an interval already below that is kept.
  attack_cooldown_ = std::min(effective_attack_interval(), MAX_COOLDOWN_AFTER_SCROLL);
}

// Effects multiply onto what earlier videos left, so repeats compound: two beauty videos give an
// interval factor of 0.64 and a damage factor of 1.44.
void PhoneScrollThrowAbility::apply_video_result(const PhoneVideo& video) {
  active_video_key_ = video.key;
  active_video_name_ = video.name;
  active_video_effect_ = video.effect;
  active_buff_color_ = video.color;
  // Restarted whichever video came up, so a regeneration already running also waits a full tick
  // again.
  heal_tick_timer_ = health_regen_tick_interval;
  const std::string& key = video.key.str();
  if (key == "fitness") {
    projectile_speed_multiplier_ *= 1.0 + fitness_speed_bonus;
  } else if (key == "beauty") {
    attack_interval_multiplier_ *= beauty_attack_interval_multiplier;
    damage_multiplier_ *= 1.0 + beauty_damage_bonus;
  } else if (key == "funny") {
    move_speed_multiplier_ *= 1.0 + funny_move_speed_bonus;
  } else if (key == "health") {
    // Time is added, not replaced: a second health video with 8 s left makes 16 s.
    health_regen_remaining_ += buff_duration;
  } else if (key == "emo") {
    attack_interval_multiplier_ *= emo_attack_interval_multiplier;
  } else if (key == "abstract") {
    damage_multiplier_ *= abstract_damage_multiplier;
  } else if (key == "horror") {
    ActorBody* body = get_body();
    auto* health = context ? context->controller<HealthController>() : nullptr;
    DamageGate* combat = get_damage_gate();
    // The loss is a share of maximum health, not of what he has left, and goes through the damage
    // gate with him as both source and target. Without a gate nothing is taken.
    if (body && health && combat)
      combat->submit_damage(DamageRequest::create(body, body, health->max_hp * horror_damage_ratio,
                                                  body->get_presented_global_position(), {HORROR_TAG}));
  }
}

// Clears the effects only; the shifted chances are put back by reset_video_probabilities.
void PhoneScrollThrowAbility::reset_match_modifiers() {
  projectile_speed_multiplier_ = 1.0;
  damage_multiplier_ = 1.0;
  attack_interval_multiplier_ = 1.0;
  move_speed_multiplier_ = 1.0;
  health_regen_remaining_ = 0.0;
  heal_tick_timer_ = 0.0;
  active_video_key_ = StringName();
  active_video_name_.clear();
  active_video_effect_.clear();
  active_buff_color_ = PhoneScrollPanel::IDLE_COLOR;
}

void PhoneScrollThrowAbility::tick_permanent_effects(double delta) {
  ActorBody* body = get_body();
  if (!context || !body || !body->is_alive()) return;
  BattleState* battle = get_battle();
  // Movement is requested only while the multiplier differs from 1. This asks for active motion,
  // where the healing below asks for an active battle, so the two can stop at different times.
  if (std::abs(move_speed_multiplier_ - 1.0) > 1e-6 && battle && battle->is_actor_motion_active()) {
    if (auto* movement = context->controller<MovementController>()) {
      const ActorDefinition* definition = get_definition();
      double speed = (definition ? definition->move_speed : 0.0) * move_speed_multiplier_;
      Vec2 velocity = body->get_linear_velocity();
      // A body almost at rest has no direction to keep, so it is sent right.
      Vec2 direction = velocity.length() < 0.01f ? Vec2(1.0f, 0.0f) : velocity.normalized();
      movement->submit_request(MovementRequest::keep_speed(this, speed, direction, FUNNY_MOVE_PRIORITY, FUNNY_TAG));
    }
  }
  if (health_regen_remaining_ <= 0.0 || !battle || !battle->is_battle_active()) return;
  health_regen_remaining_ = std::max(health_regen_remaining_ - delta, 0.0);
  heal_tick_timer_ -= delta;
  if (heal_tick_timer_ > 0.0) return;
  const double tick = std::max(health_regen_tick_interval, MIN_TICK);
  // Added rather than assigned, so the overshoot carries over: a timer at -0.007 becomes 0.493,
  // and the average tick length stays true.
  heal_tick_timer_ += tick;
  auto* health = context->controller<HealthController>();
  if (!health || health->max_hp <= 0.0) return;
  // Each tick gives its share of the total: with 1000 maximum health, 1000 * 0.15 * 0.5 / 8 =
  // 9.375, which over 16 ticks makes 150.
  const double amount = health->max_hp * health_regen_total_ratio * tick / std::max(buff_duration, MIN_BUFF_DURATION);
  health->submit_heal(HealRequest::create(body, body, amount, {HEALTH_TAG}));
  show_actor_popup(body, VfxRequest::heal_popup(this, amount, body->get_presented_global_position()));
}

void PhoneScrollThrowAbility::show_pick_feedback(const PhoneVideo& video) {
  ActorBody* body = get_body();
  if (!body) return;
  show_actor_popup(body, VfxRequest::text_popup(this, engine::strfmt("%s  %s", video.name.c_str(), video.effect.c_str()),
                                                body->get_presented_global_position(), video.color, 31, 1.05,
                                                Vec2(0.0f, -84.0f), Vec2(0.0f, -70.0f), Vec2(12.0f, 0.0f)));
  if (body->vfx_root) phone_scroll_fx::spawn_pick_burst(body->vfx_root, video.color);
}

PhoneScrollPanel* PhoneScrollThrowAbility::get_panel() const { return panel_.get(); }

double PhoneScrollThrowAbility::visual_half_height() const {
  // Measuring loads textures, so the result is kept in half_height_ against the definition;
  // without a context there is no definition to hand it, and it is measured directly.
  if (!context) return measure_half_height();
  return half_height_.get(context->definition, [this] { return measure_half_height(); });
}

// Takes the tallest first frame of the three animations, but never less than the body's diameter.
// With radius 42 the start is 84; a 200 pixel frame at scale 0.6 gives 120, so the half height is
// 60.
double PhoneScrollThrowAbility::measure_half_height() const {
  const ActorDefinition* definition = get_definition();
  const double radius = definition ? definition->body_radius : FALLBACK_BODY_RADIUS;
  if (!definition || !definition->sprite_frames) return radius;
  double height = 2.0 * radius;
  for (const char* name : {"idle", "throw", "scroll"}) {
    std::string first = definition->sprite_frames->first_frame(name);
    if (first.empty()) continue;
    if (auto texture = engine::load_texture(first))
      height = std::max(height, texture->get_height() * definition->get_animation_scale(name));
  }
  return height / 2.0;
}

void PhoneScrollThrowAbility::ensure_status_ui() {
  // Called every step, so a panel that could not be made at setup, or was freed since, is made as
  // soon as the body has its effects root.
  if (panel_.get()) return;
  ActorBody* body = get_body();
  if (!body || body->is_queued_for_deletion() || !body->vfx_root) return;
  panel_ = body->vfx_root->make_child<PhoneScrollPanel>("PhoneScrollPanel");
}

void PhoneScrollThrowAbility::update_status_ui(double delta) {
  // Both timers run even when there is no panel to show them.
  panel_flash_timer_ += delta;
  result_timer_ = std::max(result_timer_ - delta, 0.0);
  PhoneScrollPanel* panel = panel_.get();
  if (!panel) return;
  const bool showing_result = result_timer_ > 0.0 && !active_video_name_.empty();
  PhoneScrollPanel::View view;
  view.half_height = visual_half_height();
  view.visible = scrolling_ || showing_result;
  view.scrolling = scrolling_;
  // Null when the index lies outside the list, which leaves the roll text empty.
  const PhoneVideo* rolled =
      roll_index_ >= 0 && roll_index_ < static_cast<int>(videos_.size()) ? &videos_[roll_index_] : nullptr;
  if (scrolling_) {
    view.title = "老汉刷视频中...";
    view.title_color = PhoneScrollPanel::TEXT_COLOR;
  } else if (showing_result) {
    view.title = engine::strfmt("刷到了%s", active_video_name_.c_str());
    view.title_color = active_buff_color_;
  }
  if (scrolling_ && rolled) {
    view.roll_text = rolled->name;
    view.accent = rolled->color;
  } else {
    view.accent = showing_result ? active_buff_color_ : PhoneScrollPanel::IDLE_COLOR;
  }
  // Maps the sine to 0 to 1. Each roll step sets the timer to 0, so the pulse restarts from 0.5.
  view.pulse = 0.5 + 0.5 * std::sin(12.0 * panel_flash_timer_);
  panel->show(view);
}

void PhoneScrollThrowAbility::clear_status_ui() {
  if (PhoneScrollPanel* panel = panel_.get()) panel->queue_free();
  // The panel is only queued for deletion, so the pointer is dropped now; a later ensure_status_ui
  // then makes a new one instead of keeping the dying one.
  panel_ = nullptr;
}

}  // namespace game
