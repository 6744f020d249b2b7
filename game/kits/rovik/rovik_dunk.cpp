// The tomato dunk: a leap over the enemy the last tomato was thrown at, a
// stomp on its head that pushes it toward the arena centre, and a rebound hop
// to a free spot beside it, kept clear of the arena's edges.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/platform.hpp"
#include "engine/render/canvas.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/kits/rovik/rovik_ability.hpp"
#include "game/kits/rovik/rovik_keys.hpp"

namespace game {

namespace {

// Stands in for both the half height and the radius when a fighter or its definition is absent,
// and is the least half height when no sprite image can be measured.
constexpr double DEFAULT_SIZE = 48.0;
constexpr double WINDUP_TILT = 0.18;
constexpr double LEAN = 0.35;
// Share of the stomp time spent rising to the apex; the rest is the dive. With a stomp of 0.5 s
// the leap takes 0.23 s and the dive 0.27 s.
constexpr double LEAP_SHARE = 0.46;
constexpr double ACTION_SLACK = 0.05;
constexpr double DUNK_PUSH_SHARE = 0.22;

// Needs a below b, since equal edges would divide by zero. Outside the range it holds at 0 or 1.
double smoothstep(double a, double b, double x) {
  double s = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return 3.0 * s * s - 2.0 * s * s * s;
}

// An ease-out that overshoots a little before it settles.
double back_out(double t) {
  // Starts at 0 and ends at 1; halfway it is already at about 1.09, so the wind-up tilt passes its
  // target and comes back.
  double u = t - 1.0;
  return 1.0 + 2.70158 * u * u * u + 1.70158 * u * u;
}

Vec2 random_unit() {
  double a = engine::rng().randf_range(0.0, 2.0 * M_PI);
  return Vec2(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
}

// The limit is on the squared length, so vectors of 0.01 or shorter get a random direction instead
// of a division by almost nothing.
Vec2 unit_or_random(Vec2 v) { return v.length_squared() > 0.0001f ? v.normalized() : random_unit(); }

}  // namespace

double RovikAbility::fighter_half_height(const ActorBody* fighter) {
  if (!fighter || !fighter->definition) return DEFAULT_SIZE;
  const ActorDefinition& d = *fighter->definition;
  if (d.sprite_frames) {
    std::string first = d.sprite_frames->first_frame(d.default_animation);
    if (!first.empty())
      if (auto image = engine::load_texture(first); image && image->get_height() > 0)
        return image->get_height() * d.get_animation_scale_vector(d.default_animation).y * 0.5;
  }
  return std::max(d.body_radius, DEFAULT_SIZE);
}

double RovikAbility::fighter_radius(const ActorBody* fighter) {
  if (!fighter || !fighter->definition) return DEFAULT_SIZE;
  return std::max(fighter->definition->body_radius, 1.0);
}

Vec2 RovikAbility::safe_clamp(Vec2 point) const {
  return clamp_position_to_arena(point, tomato_dunk_safe_edge_margin);
}

// The target must be valid, as it is dereferenced at once. Y grows downward, so the lift is
// subtracted: half height 60 and a thrower's radius of 50 give 60 + 26 + 14 = 100 above the
// target's position.
Vec2 RovikAbility::stomp_point(ActorBody* target) const {
  double lift = fighter_half_height(target) + 0.52 * fighter_radius(get_body()) + 14.0;
  return target->get_global_position() - Vec2(0.0f, static_cast<float>(lift));
}

// Each accepted dunk takes a new number, so a task still running with an older one can tell that
// it has been replaced.
void RovikAbility::maybe_start_tomato_dunk(ActorBody* target) {
  if (dunk_in_progress_ || !is_valid_enemy(target)) return;
  int k = ++dunk_sequence_id_;
  start_task(start_tomato_dunk(target, k));
}

// The target is held weakly and fetched again after waits, because the enemy may be gone by the
// next frame.
engine::Task RovikAbility::start_tomato_dunk(engine::Weak<ActorBody> target, int k) {
  ActorBody* body = get_body();
  if (!body || !is_valid_enemy(target.get())) co_return;

  dunk_in_progress_ = true;
  suppress_collision();
  const double windup = tomato_dunk_windup_duration;
  // A negative wind-up counts as zero here, just as its loop is skipped below. Wind-up 0.12, stomp
  // 0.3 and rebound 0.25 ask for 0.72 s with the slack.
  request_action(rovik_keys::DUNK_ACTION, std::max(windup, 0.0) + tomato_dunk_stomp_duration +
                                              tomato_dunk_rebound_duration + ACTION_SLACK);
  scripted_position_ = body->get_global_position();
  scripted_motion_active_ = true;

  // Windup: a short backward tilt.
  if (windup > 0.0) {
    const double r0 = get_visual_rotation();
    for (double e = 0.0; e < windup;) {
      if (dunk_turn(k) != Turn::GO) {
        // Only the newest dunk may clean up; a replaced one leaves quietly, or it would switch off
        // the scripted motion and collision state its successor is using.
        if (k == dunk_sequence_id_) finish_dunk();
        co_return;
      }
      double t = std::clamp(e / std::max(windup, 0.01), 0.0, 1.0);
      set_visual_rotation(r0 + WINDUP_TILT * back_out(t));
      double t0 = game_now();
      co_await engine::next_frame();
      e += game_now() - t0;
    }
  }
  // Checked again because the loop can end right after a wait, and with no wind-up it never ran.
  // This is also the first look at the target since the start.
  if (dunk_turn(k) != Turn::GO || !is_valid_enemy(target.get())) {
    if (k == dunk_sequence_id_) finish_dunk();
    co_return;
  }

  // The leap to an apex kept inside the arena, then the dive onto the head.
  body = get_body();
  const Vec2 from = body->get_global_position();
  Vec2 stomp = stomp_point(target.get());
  // From (100, 500) to a stomp point at (300, 400) with an air lift of 120, the apex is (190, 280)
  // before clamping: 45% of the way across and above the higher end.
  const Vec2 apex = safe_clamp(Vec2(from.x + 0.45f * (stomp.x - from.x),
                                    std::min(from.y, stomp.y) - static_cast<float>(tomato_dunk_air_lift)));
  Vec2 approach = unit_or_random(target.get()->get_global_position() - from);
  const double stomp_time = std::max(tomato_dunk_stomp_duration, 0.01);
  for (double e = 0.0; e < stomp_time;) {
    if (dunk_turn(k) != Turn::GO) {
      if (k == dunk_sequence_id_) finish_dunk();
      co_return;
    }
    double t = std::clamp(e / stomp_time, 0.0, 1.0);
    if (t < LEAP_SHARE) {
      scripted_position_ = from + (apex - from) * static_cast<float>(smoothstep(0.0, LEAP_SHARE, t));
    } else {
      double s = smoothstep(LEAP_SHARE, 1.0, t);
      // Squaring the eased value holds the dive back at first: halfway through it, at t = 0.73,
      // only a quarter of the distance is covered. Both legs meet at the apex when t is
      // LEAP_SHARE.
      scripted_position_ = apex + (stomp - apex) * static_cast<float>(s * s);
    }
    set_visual_rotation(base_visual_rotation_ + (LEAN * approach.x - base_visual_rotation_) * t);
    double t0 = game_now();
    co_await engine::next_frame();
    e += game_now() - t0;
  }
  scripted_position_ = stomp;
  if (dunk_turn(k) != Turn::GO) {
    if (k == dunk_sequence_id_) finish_dunk();
    co_return;
  }

  // Impact.
  if (ActorBody* x = target.get(); is_valid_enemy(x)) {
    // The enemy may have moved during the leap, so the aim is taken afresh. If it is gone, the
    // earlier point and direction stay in use for the landing and the rebound.
    stomp = stomp_point(x);
    approach = unit_or_random(x->get_global_position() - from);
  }
  scripted_position_ = stomp;
  play_sound(rovik_keys::LANDING_SOUND, 36, rovik_keys::DUNK_LANDING_COOLDOWN, 0.08);
  spawn_landing_dust(stomp + Vec2(0.0f, static_cast<float>(0.35 * tomato_dunk_rebound_height)));
  apply_tomato_dunk_damage(target.get(), stomp);

  // The rebound hop.
  const Vec2 rebound_end = dunk_safe_landing_position(target.get(), stomp, approach);
  const double rebound_time = std::max(tomato_dunk_rebound_duration, 0.01);
  for (double e = 0.0; e < rebound_time;) {
    if (dunk_turn(k) != Turn::GO) {
      if (k == dunk_sequence_id_) finish_dunk();
      co_return;
    }
    double t = std::clamp(e / rebound_time, 0.0, 1.0);
    // A straight line plus half a sine wave: the full rebound height at t = 0.5 and none at either
    // end.
    scripted_position_ = stomp + (rebound_end - stomp) * static_cast<float>(t) +
                         Vec2(0.0f, static_cast<float>(-tomato_dunk_rebound_height * std::sin(M_PI * t)));
    double r = get_visual_rotation();
    set_visual_rotation(r + (base_visual_rotation_ - r) * t);
    double t0 = game_now();
    co_await engine::next_frame();
    e += game_now() - t0;
  }
  scripted_position_ = rebound_end;
  set_visual_rotation(base_visual_rotation_);
  if (k == dunk_sequence_id_ && dunk_in_progress_) finish_dunk();
}

// Undoes what the start of the dunk set up, on normal endings and broken-off ones alike, and
// clears the action without waiting for its requested time to run out.
void RovikAbility::finish_dunk() {
  dunk_in_progress_ = false;
  scripted_motion_active_ = false;
  restore_collision();
  set_visual_rotation(base_visual_rotation_);
  clear_action(rovik_keys::DUNK_ACTION);
}

void RovikAbility::apply_tomato_dunk_damage(ActorBody* target, Vec2 stomp) {
  if (!is_valid_enemy(target)) return;
  Vec2 at = target->get_global_position();
  if (std::abs(at.x - stomp.x) > tomato_dunk_impact_radius) return;
  // The stomp point sits above the head by 0.52 of the thrower's radius plus 14, so the impact
  // radius must cover that: at radius 50 it has to be at least 40 for the hit to count.
  if (std::abs(at.y - stomp.y) > fighter_half_height(target) + tomato_dunk_impact_radius) return;
  // Submitting damage may remove the victim, so the push goes through a weak reference.
  engine::Weak<ActorBody> victim(target);
  if (context && context->combat)
    context->combat->submit_damage(DamageRequest::create(get_body(), target, tomato_dunk_damage,
                                                         target->get_presented_global_position(),
                                                         {rovik_keys::DUNK_TAG}));
  ActorBody* still = victim.get();
  if (!still) return;
  Vec2 toward = landing_point() - still->get_global_position();
  Vec2 direction = toward.length_squared() > 0.0001f ? toward.normalized() : Vec2(0.0f, 1.0f);
  knock_back(still, direction, DUNK_PUSH_SHARE * landing_knockback_speed, rovik_keys::DUNK_TAG);
}

// Tries six directions around the enemy and keeps the best scored point after clamping. Without a
// valid enemy it simply hops back against the approach.
Vec2 RovikAbility::dunk_safe_landing_position(ActorBody* target, Vec2 stomp, Vec2 approach) const {
  const auto distance = static_cast<float>(tomato_dunk_rebound_distance);
  if (!is_valid_enemy(target)) return safe_clamp(stomp + unit_or_random(-approach) * distance);
  // Far enough that the bodies don't overlap: radii 50 and 40 with padding 10 give 100, even if
  // the rebound distance is 90.
  const auto gap = static_cast<float>(std::max(
      fighter_radius(get_body()) + fighter_radius(target) + tomato_dunk_separation_padding, tomato_dunk_rebound_distance));
  Vec2 back = -approach;
  Vec2 preferred = back.length_squared() > 0.0001f ? back.normalized() : Vec2(1.0f, 0.0f);
  const Vec2 centre = landing_point();
  const Vec2 at = target->get_global_position();
  const Vec2 candidates[] = {preferred, -preferred, {-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {0.0f, 1.0f}};
  Vec2 best = safe_clamp(at + preferred * gap);
  double best_score = -std::numeric_limits<double>::infinity();
  for (Vec2 d : candidates) {
    d = d.normalized();
    Vec2 point = safe_clamp(at + d * gap);
    // Clamping near an edge shortens the first term. If the preferred side shrinks to 30, 500 from
    // the centre, it scores 30 - 40 + 10 = 0; the opposite side at 100, 400 from the centre,
    // scores 100 - 32 - 10 = 58 and wins. Ties keep the earlier candidate.
    double score = (point - at).length() - 0.08 * (point - centre).length() + 10.0 * d.dot(preferred);
    if (score > best_score) {
      best_score = score;
      best = point;
    }
  }
  return best;
}

}  // namespace game
