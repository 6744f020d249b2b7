// The tomato thrower's entrance: the drop, the landing burst, the tomatoes
// flying in from beyond the screen, the combo announcement and the barrage.
#include <algorithm>
#include <cmath>

#include "engine/audio/audio_player.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/camera2d.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/sprite2d.hpp"
#include "engine/render/view.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/kits/rovik/rovik_ability.hpp"
#include "game/kits/rovik/rovik_keys.hpp"
#include "game/kits/rovik/rovik_tomato_projectile.hpp"

namespace game {

namespace {

constexpr double TAU = 2.0 * M_PI;
// Added to the timed phases to leave room for the calls and the barrage. With 0.6, 0.3 and 0.9 s
// for the phases and 12 tomatoes at 0.1 s stagger, the request is 11 s; the sequence clears it at
// its end.
constexpr double INTRO_ACTION_BASE = 8.0;
constexpr double ENTRANCE_FALLBACK = 0.35;
constexpr double VOICE_FALLBACK = 0.15;
constexpr double DROP_TILT = 0.28;
constexpr float MARKER_SCALE = 0.42f;
constexpr int MARKER_Z = 70;
const Vec2 NO_VIEW_HALF_SIZE{640.0f, 640.0f};

double smoothstep(double a, double b, double x) {
  double s = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return 3.0 * s * s - 2.0 * s * s * s;
}

Vec2 bezier(const Vec2 (&p)[4], double t) {
  double u = 1.0 - t;
  return p[0] * static_cast<float>(u * u * u) + p[1] * static_cast<float>(3.0 * u * u * t) +
         p[2] * static_cast<float>(3.0 * u * t * t) + p[3] * static_cast<float>(t * t * t);
}

// Used only for the direction a tomato faces; positions come from the curve itself.
Vec2 bezier_derivative(const Vec2 (&p)[4], double t) {
  double u = 1.0 - t;
  return (p[1] - p[0]) * static_cast<float>(3.0 * u * u) + (p[2] - p[1]) * static_cast<float>(6.0 * u * t) +
         (p[3] - p[2]) * static_cast<float>(3.0 * t * t);
}

// The flight's curve: it leaves sideways and swings in toward the slot.
void build_summon_curve(Vec2 start, Vec2 slot, int index, Vec2 (&out)[4]) {
  Vec2 d = slot - start;
  auto length = static_cast<double>(d.length());
  // A start that coincides with the slot has no direction, so a fixed one avoids dividing by zero.
  Vec2 u = length > 0.0 ? d / static_cast<float>(length) : Vec2(1.0f, 0.0f);
  Vec2 v(-u.y, u.x);
  // Indexes that start above or below the view bend to one side, those from the left or right to
  // the other, matching the edges picked in offscreen_spawn_position.
  float sigma = (index % 4 == 0 || index % 4 == 1) ? -1.0f : 1.0f;
  out[0] = start;
  // The caps keep long flights from swinging too wide: over 1000 units this control point lies 240
  // along and 300 aside, where 34% would have been 340.
  out[1] = start + u * static_cast<float>(std::min(0.24 * length, 260.0)) +
           v * (sigma * static_cast<float>(std::min(0.34 * length, 300.0)));
  out[2] = slot - u * static_cast<float>(std::min(0.18 * length, 208.0)) +
           v * (sigma * static_cast<float>(std::min(0.16 * length, 150.0)));
  out[3] = slot;
}

}  // namespace

// Runs the steps in order under sequence number n. Each wait reports through ok whether the
// sequence may go on, and a false ends it at that point.
engine::Task RovikAbility::run_intro_sequence(int n) {
  bool ok = false;
  // A wait of zero length acts as a gate: it takes no time of its own but still reports whether
  // the sequence may begin.
  co_await timed_wait(0.0, n, true, &ok);
  if (!ok) co_return;

  // 1-4: aim the fall from above, on the side of the nearest enemy.
  const Vec2 landing = landing_point();
  ActorBody* enemy = find_target();
  // With no enemy the fall comes from the right. An enemy left of the landing point moves the
  // start, and the tilt, to the left.
  const float side = (enemy && enemy->get_global_position().x < landing.x) ? -1.0f : 1.0f;
  request_action(rovik_keys::INTRO_ACTION, INTRO_ACTION_BASE + drop_duration + summon_prep_delay + summon_duration +
                                               summon_stagger * effective_tomato_count());
  place_landing_marker(landing);
  const Vec2 start = landing + Vec2(side * static_cast<float>(drop_start_x), -static_cast<float>(drop_start_y));
  // The body is put at the start of the fall before the entrance call, so it is already there when
  // it is made visible.
  scripted_position_ = start;
  scripted_motion_active_ = true;

  // 5: the entrance call, still unseen.
  engine::Weak<engine::AudioPlayer> call(play_sound(rovik_keys::ENTRANCE_SOUND, 40, rovik_keys::ENTRANCE_SOUND, 0.0));
  co_await sound_wait(call, ENTRANCE_FALLBACK, n, true, &ok);
  if (!ok) co_return;

  // 6: the fall, accelerating, the picture tilted toward the side it comes from.
  set_presentation_visible(true);
  const double fall = std::max(drop_duration, 0.01);
  set_visual_rotation(side * DROP_TILT);
  for (double e = 0.0; e < fall;) {
    // Unlike the dunk, a hold does not end the motion: the elapsed time stands still, so he hangs
    // at the same height until the turn is GO again. Only OVER leaves.
    Turn turn = sequence_turn(n);
    if (turn == Turn::OVER) co_return;
    double t = std::clamp(e / fall, 0.0, 1.0);
    // Squared time makes the fall accelerate: after half the time he has covered a quarter of the
    // way.
    scripted_position_ = start + (landing - start) * static_cast<float>(t * t);
    set_visual_rotation(side * DROP_TILT * (1.0 - t));
    double t0 = game_now();
    co_await engine::next_frame();
    if (turn == Turn::GO) e += game_now() - t0;
  }
  scripted_position_ = landing;
  set_visual_rotation(0.0);
  // The loop can end straight after a wait, so the turn is read once more before the landing does
  // any damage.
  if (sequence_turn(n) == Turn::OVER) co_return;

  // 7: the landing.
  remove_landing_marker();
  play_sound(rovik_keys::LANDING_SOUND, 35, rovik_keys::LANDING_SOUND, 0.08);
  spawn_landing_dust(landing);
  landing_burst(landing);

  // 8-9: a breath, then the tomatoes fly in.
  co_await timed_wait(summon_prep_delay, n, true, &ok);
  if (!ok) co_return;
  co_await run_summon(n, &ok);
  if (!ok) co_return;

  // 10: free to move; from here on he can be feared.
  scripted_motion_active_ = false;
  restore_collision();
  set_visual_rotation(base_visual_rotation_);
  body_released_ = true;

  // 11-12: the combo call and the barrage.
  engine::Weak<engine::AudioPlayer> combo(
      play_sound(rovik_keys::COMBO_INTRO_SOUND, 35, rovik_keys::COMBO_INTRO_SOUND, 0.0));
  co_await sound_wait(combo, ENTRANCE_FALLBACK, n, true, &ok);
  if (!ok) co_return;
  co_await run_barrage(n, &ok);
  if (!ok) co_return;

  // 13: the loop takes over.
  intro_complete_ = true;
  prune_tomatoes();
  try_start_throw_loop();
  clear_action(rovik_keys::INTRO_ACTION);
}

// Hits each valid enemy whose position is within landing_radius, the rim included, with the same
// damage at any distance, and pushes it away from the landing point.
void RovikAbility::landing_burst(Vec2 at) {
  if (!context || !context->registry || !context->combat) return;
  ActorBody* body = get_body();
  const auto reach = static_cast<float>(landing_radius);
  for (ActorBody* other : context->registry->get_alive_actors()) {
    if (!is_valid_enemy(other)) continue;
    Vec2 offset = other->get_global_position() - at;
    if (offset.length() > reach) continue;
    // The damage may remove the victim, so it is looked up again before the push.
    engine::Weak<ActorBody> victim(other);
    if (DamageGate* combat = get_damage_gate())
      combat->submit_damage(DamageRequest::create(body, other, landing_damage, other->get_presented_global_position(),
                                                  {rovik_keys::LANDING_BURST_TAG}));
    if (ActorBody* still = victim.get())
      knock_back(still, offset, landing_knockback_speed, rovik_keys::LANDING_BURST_TAG);
  }
}

void RovikAbility::place_landing_marker(Vec2 at) {
  // Removing the old marker first keeps at most one in the scene.
  remove_landing_marker();
  engine::Node* layer = effect_layer();
  if (!layer) return;
  auto* marker = layer->make_child<engine::Sprite2D>("RovikTargetMarker");
  marker->set_texture(engine::load_texture(rovik_keys::TARGET_MARKER_IMAGE));
  marker->set_scale(Vec2(MARKER_SCALE, MARKER_SCALE));
  marker->set_z_index(MARKER_Z);
  marker->set_global_position(at);
  landing_marker_ = marker;
}

void RovikAbility::remove_landing_marker() {
  engine::Sprite2D* marker = landing_marker_.get();
  // The reference is dropped first, so calling this twice, or with no marker placed, does nothing
  // more.
  landing_marker_.reset();
  if (marker && !marker->is_queued_for_deletion()) marker->queue_free();
}

// Goes round the edges by index: 0 above, 1 below, 2 left, 3 right, then again. Without a camera
// the view is taken as centred on the landing point; without a view size a fixed half size is
// used.
Vec2 RovikAbility::offscreen_spawn_position(int index) const {
  Vec2 centre = landing_point();
  Vec2 half = NO_VIEW_HALF_SIZE;
  Vec2 view = engine::get_view_size();
  if (view.x > 0.0f && view.y > 0.0f) {
    half = view * 0.5f;
    engine::SceneTree* tree = get_tree();
    if (engine::Camera2D* camera = tree ? engine::Camera2D::current_of(*tree) : nullptr) {
      engine::Rect2 visible = camera->get_visible_rect();
      centre = visible.position + visible.size * 0.5f;
      half = visible.size * 0.5f;
    }
  }
  const auto margin = static_cast<float>(summon_offscreen_margin);
  const Vec2 outer = half + Vec2(margin, margin);
  // The lane may run past the corners: with a half width of 640 the span is 1088, and lanes from
  // 0.08 to 0.92 reach about 914 to either side of the centre.
  const float span_x = 1.7f * half.x;
  const float span_y = 1.55f * half.y;
  auto& rng = engine::rng();
  auto lane = static_cast<float>(rng.randf_range(0.08, 0.92));
  // Jitter can pull a start back toward the view by up to 36, so the margin must be larger than
  // that to keep it outside.
  Vec2 jitter(static_cast<float>(rng.randf_range(-36.0, 36.0)), static_cast<float>(rng.randf_range(-36.0, 36.0)));
  switch (index % 4) {
    case 0: return centre + Vec2(-span_x + 2.0f * span_x * lane, -outer.y) + jitter;
    case 1: return centre + Vec2(-span_x + 2.0f * span_x * lane, outer.y) + jitter;
    case 2: return centre + Vec2(-outer.x, -span_y + 2.0f * span_y * lane) + jitter;
    default: return centre + Vec2(outer.x, -span_y + 2.0f * span_y * lane) + jitter;
  }
}

engine::Task RovikAbility::run_summon(int n, bool* ok) {
  *ok = false;
  free_all_tomatoes();
  if (!tomato_layer()) co_return;
  const int count = effective_tomato_count();
  auto& rng = engine::rng();
  double latest = 0.0;
  std::vector<Flight> flights;
  flights.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (sequence_turn(n) == Turn::OVER) co_return;
    RovikTomatoProjectile* tomato = make_tomato(i);
    if (!tomato) continue;
    entrance_tomatoes_.emplace_back(tomato);
    Vec2 start = offscreen_spawn_position(i);
    Vec2 slot = slot_point(i, count, tomato_orbit_radius);
    tomato->set_summon_pose(start, rng.randf_range(-M_PI, M_PI));
    // Tomato 3 with a stagger of 0.1 s and a random part of 0.05 s waits 0.35 s.
    double delay = i * std::max(summon_stagger, 0.0) + rng.randf_range(0.0, std::max(summon_random_delay, 0.0));
    // The floor keeps the time above zero, since check_flying divides by it, even if the variance
    // exceeds the duration.
    double flight = std::max(
        summon_duration + rng.randf_range(-summon_duration_variance, summon_duration_variance), 0.05);
    latest = std::max(latest, delay + flight);
    Flight& f = flights.emplace_back();
    f.tomato = tomato;
    f.index = i;
    f.start = start;
    f.slot = slot;
    f.delay = delay;
    f.flight = flight;
    begin_flight(f, count, n);  // its first look, as it is made
  }
  // The flights move into the task, which owns them from here on. This method does not wait for
  // that task but for the longest delay plus flight, with the settle buffer on top.
  start_task(run_flights(std::move(flights), count, n));
  co_await timed_wait(latest + std::max(summon_settle_buffer, 0.0), n, true, ok);
}

// The flights step as each would on its own, with its waits turned into phases: the delay (`timed_wait`
// holding through a fear), then the curve, frame by frame.
engine::Task RovikAbility::run_flights(std::vector<Flight> flights, int count, int n) {
  auto going = [&flights] {
    return std::any_of(flights.begin(), flights.end(), [](const Flight& f) { return f.phase != Flight::Phase::DONE; });
  };
  while (going()) {
    // The wait comes first because begin_flight has already done this frame's step for each
    // tomato.
    co_await engine::next_frame();
    // Within one pass the thrower's place and the parent's transform are read once and shared.
    // Nothing awaits until the flag is cleared, so poses set outside the pass never use kept
    // values.
    pose_frame_ = true;
    pose_parent_ = nullptr;
    pose_centre_read_ = false;
    for (Flight& f : flights)
      if (f.phase != Flight::Phase::DONE) resume_flight(f, count, n);
    pose_frame_ = false;
  }
}

void RovikAbility::begin_flight(Flight& f, int count, int n) {
  if (f.delay > 0.0) {
    f.waited = 0.0;
    check_delay(f, count, n);
  } else {
    start_flying(f, count, n);
  }
}

// Each step adds the time since the last one only if the turn stored then was GO, so a held frame
// counts for nothing in the delay or the flight.
void RovikAbility::resume_flight(Flight& f, int count, int n) {
  switch (f.phase) {
    case Flight::Phase::DELAY:
      if (f.turn == Turn::GO) f.waited += game_now() - f.clock;
      check_delay(f, count, n);
      break;
    case Flight::Phase::DELAY_HELD: check_delay_hold(f, count, n); break;
    case Flight::Phase::FLYING:
      if (f.turn == Turn::GO) f.flown += game_now() - f.clock;
      check_flying(f, count, n);
      break;
    case Flight::Phase::DONE: break;
  }
}

void RovikAbility::check_delay(Flight& f, int count, int n) {
  // Time beyond the delay is not carried over: a delay of 0.10 s noticed at 0.112 s still starts
  // the flight from zero.
  if (f.waited < f.delay) {
    const Turn turn = sequence_turn(n);
    if (turn == Turn::OVER) {
      f.phase = Flight::Phase::DONE;
      return;
    }
    f.turn = turn;
    f.clock = game_now();
    f.phase = Flight::Phase::DELAY;
    return;
  }
  check_delay_hold(f, count, n);
}

void RovikAbility::check_delay_hold(Flight& f, int count, int n) {
  // A hold at the very end of the delay waits until he can act again.
  if (sequence_turn(n) == Turn::HOLD) {
    f.phase = Flight::Phase::DELAY_HELD;
    return;
  }
  if (sequence_turn(n) != Turn::GO) {
    f.phase = Flight::Phase::DONE;
    return;
  }
  start_flying(f, count, n);
}

void RovikAbility::start_flying(Flight& f, int count, int n) {
  // The curve is fixed here, toward the slot as it was when the tomato was made. Later movement of
  // the thrower is made up for by the blend in set_summon_pose.
  build_summon_curve(f.start, f.slot, f.index, f.curve);
  f.flown = 0.0;
  check_flying(f, count, n);
}

void RovikAbility::check_flying(Flight& f, int count, int n) {
  if (f.flown < f.flight) {
    const Turn turn = flight_turn(n);
    RovikTomatoProjectile* t = f.tomato.get();
    if (turn == Turn::OVER || !t) {
      f.phase = Flight::Phase::DONE;
      return;
    }
    // Also runs during a hold: progress stands still, but a tomato already blending keeps
    // following the live slot.
    set_summon_pose(t, f.index, count, f.curve, std::clamp(f.flown / f.flight, 0.0, 1.0));
    f.turn = turn;
    f.clock = game_now();
    f.phase = Flight::Phase::FLYING;
    return;
  }
  // Marked done before the checks, so whichever of them returns, the flight is not stepped again.
  f.phase = Flight::Phase::DONE;
  RovikTomatoProjectile* t = f.tomato.get();
  if (!t || sequence_turn(n) == Turn::OVER) return;
  set_summon_pose(t, f.index, count, f.curve, 1.0);
  // If he cannot act at this moment, the tomato has its final pose but is not added to the orbit.
  if (!can_act()) return;
  for (const auto& o : orbit_tomatoes_)
    if (o.get() == t) return;
  t->enter_orbit();
  if (!is_kept(t)) strays_ = true;
  orbit_tomatoes_.emplace_back(t);
}

void RovikAbility::set_summon_pose(RovikTomatoProjectile* tomato, int index, int count, const Vec2 (&curve)[4],
                                   double t) {
  t = std::clamp(t, 0.0, 1.0);
  // Slow at both ends and symmetric about the middle: t = 0.25 gives about 0.11 and t = 0.75 about
  // 0.89.
  double g = t < 0.5 ? 0.5 * std::pow(2.0 * t, 2.2) : 1.0 - 0.5 * std::pow(2.0 * (1.0 - t), 2.2);
  Vec2 on_curve = bezier(curve, g);
  // The blend starts when g passes 0.58, at about t = 0.54, and reaches 1 at the end, so the
  // tomato arrives at the slot's present place and not at the curve's old end.
  auto w = static_cast<float>(smoothstep(0.58, 1.0, g));
  // Until the blend toward the live slot begins (the first half of the flight) the pose is the curve's
  // alone: the slot and its tangent, read and turned every frame, would be weighted by zero.
  const bool blending = w > 0.0f;
  Vec2 position = on_curve;
  if (blending) {
    if (!pose_frame_) {
      position = on_curve + (slot_point(index, count, tomato_orbit_radius) - on_curve) * w;
    } else {
      if (!pose_centre_read_) {
        const ActorBody* body = get_body();
        pose_centre_ = body ? body->get_global_position() : Vec2();
        pose_centre_read_ = true;
      }
      // slot_point's sum, from the kept place.
      const Vec2 slot = pose_centre_ + orbit_offset(index, count, orbit_phase_, tomato_orbit_radius);
      position = on_curve + (slot - on_curve) * w;
    }
  }
  double angle = tomato->get_rotation();
  Vec2 q = bezier_derivative(curve, t);
  // Where the curve has no direction, the tomato keeps its present rotation.
  if (q.length_squared() > 0.0f) {
    Vec2 facing = q;
    if (blending) {
      double tangent = orbit_phase_ + static_cast<double>(index) / std::max(count, 1) * TAU + M_PI / 2.0;
      Vec2 z(static_cast<float>(std::cos(tangent)), static_cast<float>(std::sin(tangent)));
      facing = q + (z - q) * w;
    }
    // The spin adds 2.4 turns over the flight, and a lead of half a radian fades out. At the end
    // the angle is the orbit's tangent plus 864 degrees, which shows as 144 degrees past it.
    angle = std::atan2(facing.y, facing.x) + 0.5 * (1.0 - g) + g * TAU * 2.4;
  }
  const engine::Node* parent = tomato->summon_parent();
  if (!pose_frame_ || !parent) {
    tomato->set_summon_pose(position, angle);
    return;
  }
  // The transform is read again only when the parent changes, so tomatoes sharing a parent share
  // one read per pass.
  if (parent != pose_parent_) {
    pose_parent_ = parent;
    pose_to_parent_ = tomato->summon_to_parent();
  }
  tomato->set_summon_pose(position, angle, pose_to_parent_);
}

engine::Task RovikAbility::run_barrage(int n, bool* ok) {
  *ok = false;
  initial_barrage_active_ = true;
  // A copy, because the loop waits between throws and the member list may change meanwhile; its
  // weak references show which tomatoes are gone.
  TomatoList order = entrance_tomatoes_;
  for (const auto& weak : order) {
    bool held = true;
    co_await timed_wait(0.0, n, true, &held);  // a fear holds the barrage here
    if (!held) {
      // The flag is cleared on each way out, so a broken-off barrage does not leave it set.
      initial_barrage_active_ = false;
      co_return;
    }
    RovikTomatoProjectile* tomato = weak.get();
    if (!tomato || tomato->is_queued_for_deletion()) continue;
    // Taken out of the orbit list before the launch, so a thrown tomato no longer counts as
    // orbiting.
    std::erase_if(orbit_tomatoes_, [tomato](const engine::Weak<RovikTomatoProjectile>& t) { return t.get() == tomato; });
    launch_tomato(tomato);
    engine::Weak<engine::AudioPlayer> voice(
        play_sound(tomato->voice_key, 32, rovik_keys::TOMATO_VOICE_COOLDOWN, 0.0));
    // Waiting on the voice spaces the throws: the next tomato goes only after this wait has ended.
    co_await sound_wait(voice, VOICE_FALLBACK, n, true, &held);
    if (!held) {
      initial_barrage_active_ = false;
      co_return;
    }
  }
  initial_barrage_active_ = false;
  *ok = sequence_turn(n) == Turn::GO;
}

}  // namespace game
