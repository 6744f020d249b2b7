// The blinkdrive: trigger, dash sequence, route, warning, hiding, start video,
// the time-scale part, and the afterimage trail with its recall.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "engine/audio/audio_stream.hpp"
#include "engine/core/canvas_layer.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/sprite2d.hpp"
#include "engine/render/view.hpp"
#include "game/core/game_speed.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/blinkdrive_dash_warning.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/standing_places.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/kits/running_man/running_man_icecream_ability.hpp"
#include "game/kits/running_man/running_man_keys.hpp"

namespace game {

using namespace running_man_keys;

namespace {
// The ability as a dash-warning listener, if its class is one. A failed cross-cast walks the
// class's whole hierarchy, so each class is asked once (per thread: battles may run side by side).
BlinkdriveDashWarningListener* as_warning_listener(engine::Node* ability) {
  // The key is the exact dynamic class, so a subclass gets its own answer. Only the yes or no is
  // kept, never the cast pointer, because that differs from one object to the next.
  thread_local std::unordered_map<const std::type_info*, bool> listens;
  auto [known, fresh] = listens.try_emplace(&typeid(*ability), false);
  if (fresh) known->second = dynamic_cast<BlinkdriveDashWarningListener*>(ability) != nullptr;
  return known->second ? dynamic_cast<BlinkdriveDashWarningListener*>(ability) : nullptr;
}

constexpr int DRINK_SOUND_PRIORITY = 18;
constexpr int START_SOUND_PRIORITY = 20;
constexpr int DASH_SOUND_PRIORITY = 22;
constexpr int END_SOUND_PRIORITY = 22;
constexpr int ATTACK_SOUND_PRIORITY = 14;
constexpr double START_SOUND_COOLDOWN = 0.08;
constexpr double DASH_SOUND_COOLDOWN = 0.04;
constexpr int VIDEO_LAYER_NUMBER = 95;
constexpr double VIDEO_OPACITY = 0.7;
constexpr int AFTERIMAGE_LAYER_Z = 20;
constexpr int AFTERIMAGE_Z = 30;
constexpr float FALLBACK_AFTERIMAGE_SIDE = 72.0f;
const Color TRAIL_START(0.05f, 1.0f, 0.62f, 0.78f);
const Color TRAIL_END(0.08f, 0.26f, 1.0f, 0.88f);

// Vectors shorter than `min_length` have no reliable direction and become +x, so callers always
// get a unit vector to work with.
Vec2 unit_or_x(Vec2 v, float min_length = 0.01f) { return v.length() < min_length ? Vec2(1.0f, 0.0f) : v.normalized(); }

engine::Rect2 centred_rect(Vec2 centre, Vec2 size) { return engine::Rect2(centre - size * 0.5f, size); }

// A route with its legs measured once. `sample` finds the point at a share of its length; asked for shares that
// never shrink (a trail laid from start to end), it goes on from the leg of the last answer instead of walking
// and measuring the route from its start again: the legs before it were too short then and still are.
class RouteWalk {
 public:
  // Only a reference to the points is kept, so the vector must outlive the walk and stay
  // unchanged; the leg lengths are measured here and not again.
  explicit RouteWalk(const std::vector<Vec2>& points) : points_(points) {
    legs_.reserve(points.size());
    for (size_t i = 1; i < points.size(); ++i) {
      legs_.push_back(points[i - 1].distance_to(points[i]));
      total_ += legs_.back();
    }
  }

  // Points (0,0), (100,0), (100,50) give legs of 100 and 50. A share of 0.8 asks for length 120,
  // passes the first leg and ends 20 / 50 = 0.4 along the second, at (100,20) heading (0,1). Fewer
  // than two points give the fallback, and a route without length gives its last point, both
  // heading +x.
  void sample(double t, Vec2 fallback, Vec2& position, Vec2& direction) {
    direction = Vec2(1.0f, 0.0f);
    if (points_.size() < 2) {
      position = fallback;
      return;
    }
    if (total_ <= 0.0001) {
      position = points_.back();
      return;
    }
    const double wanted = std::clamp(t, 0.0, 1.0) * total_;
    // A smaller share than last time may lie on a leg already passed, so the walk starts over from
    // the first one.
    if (wanted < last_wanted_) {
      leg_ = 1;
      travelled_ = 0.0;
    }
    last_wanted_ = wanted;
    for (; leg_ < points_.size(); ++leg_) {
      const Vec2 a = points_[leg_ - 1], b = points_[leg_];
      const double leg = legs_[leg_ - 1];
      // The last leg is taken even if rounding in the sums leaves `wanted` a little beyond it;
      // otherwise the loop could end with no position written.
      if (wanted <= travelled_ + leg || leg_ + 1 == points_.size()) {
        // A leg of almost no length counts as fully travelled, which avoids dividing by zero when
        // two route points coincide.
        const double local = leg < 0.0001 ? 1.0 : std::clamp((wanted - travelled_) / leg, 0.0, 1.0);
        position = a + (b - a) * static_cast<float>(local);
        direction = unit_or_x(b - a);
        return;
      }
      travelled_ += leg;
    }
  }

 private:
  const std::vector<Vec2>& points_;
  std::vector<double> legs_;
  double total_ = 0.0;
  size_t leg_ = 1;           // the leg the last answer lay on
  double travelled_ = 0.0;   // the length of the legs before it
  double last_wanted_ = -1.0;
};

// Where the targets' pictures stand, in the same floats as Node2D::get_global_position: the picture's node and
// its fighter are mapped in turn, then the ancestors all fighters share, read once per scan. A hit may move
// anything, so the scan forgets them after each.
class PicturePlaces {
 public:
  // Maps the picture's origin through its parent first and then through the ancestors. A top-level
  // item ends the chain early, since its own transform is already global.
  Vec2 of(const engine::Node2D& shown) {
    Vec2 p = shown.local_transform().origin;
    if (shown.is_top_level()) return p;
    const engine::Node* fighter = shown.get_parent();
    const engine::CanvasItem* item = fighter ? fighter->canvas_item() : nullptr;
    if (!item) return p;
    p = item->local_transform().xform(p);
    if (item->is_top_level()) return p;
    const engine::Node* ancestors = fighter->get_parent();
    // The identity answer is kept for one ancestor chain; a fighter under a different parent makes
    // it be worked out again.
    if (!looked_ || ancestors != looked_at_) look_at(ancestors);
    // The shared ancestors usually stand as they are made: mapping a finite point by them gives it back, but for
    // the sign of a zero, which the hit test's comparisons do not see.
    if (as_is_ && std::isfinite(p.x) && std::isfinite(p.y)) return p;
    return shared_.through_ancestors(ancestors, p);
  }

  void forget() {
    shared_.forget();
    looked_ = false;
  }

 private:
  void look_at(const engine::Node* ancestors) {
    looked_ = true;
    looked_at_ = ancestors;
    as_is_ = true;
    // Stops at the first ancestor that is no canvas item or is top-level, because transforms above
    // it do not reach the fighter. The comparison is exact, so even a tiny shift sends the point
    // through the full mapping.
    for (const engine::Node* n = ancestors; n && as_is_; n = n->get_parent()) {
      const engine::CanvasItem* ci = n->canvas_item();
      if (!ci) break;
      const engine::Transform2D t = ci->local_transform();
      as_is_ = t.x == Vec2(1.0f, 0.0f) && t.y == Vec2(0.0f, 1.0f) && t.origin == Vec2();
      if (ci->is_top_level()) break;
    }
  }

  StandingPlaces shared_;
  bool looked_ = false;
  const engine::Node* looked_at_ = nullptr;
  bool as_is_ = false;  // every shared ancestor is the identity
};

// "Trail<n>", counted on this thread: no two afterimages in a layer share a name, so none is searched for a free
// one, and the text fits in the name itself (no allocation for it): a dash lays hundreds, one a frame.
StringName afterimage_name() {
  // Ten characters hold 4294967295, the largest count. The text has no terminating zero, which is
  // why its length is passed along in the view.
  thread_local std::uint32_t made = 0;
  static constexpr std::string_view PREFIX = "Trail";
  char text[PREFIX.size() + 10];  // room for the count at its longest
  char* end = std::copy(PREFIX.begin(), PREFIX.end(), text);
  end = std::to_chars(end, text + sizeof(text), made++).ptr;
  return StringName(std::string_view(text, static_cast<std::size_t>(end - text)));
}

// The comparisons are strict, so rectangles that only share an edge do not meet: one from 0 to 10
// and one from 10 to 20 are apart.
bool interiors_meet(const engine::Rect2& a, const engine::Rect2& b) {
  return a.position.x < b.end().x && b.position.x < a.end().x && a.position.y < b.end().y &&
         b.position.y < a.end().y;
}
}  // namespace

// --- time scale -------------------------------------------------------------------------

void RunningManIcecreamAbility::_begin_time_scale() {
  // The hold is filed under this object's id, and `time_scaled_` pairs it with one release: a
  // second begin or an end without a begin does nothing. The lower bound of 0.01 keeps a setting
  // of zero from stopping the game's time altogether.
  engine::SceneTree* tree = get_tree();
  if (time_scaled_ || !tree) return;
  GameTimeScale(*tree).hold_dash_factor(get_instance_id(), std::clamp(blinkdrive_time_scale, 0.01, 1.0));
  time_scaled_ = true;
}

void RunningManIcecreamAbility::_end_time_scale() {
  if (!time_scaled_) return;
  time_scaled_ = false;
  if (engine::SceneTree* tree = get_tree()) GameTimeScale(*tree).release_dash_factor(get_instance_id());
}

// --- trigger and dash --------------------------------------------------------------------

void RunningManIcecreamAbility::start_blinkdrive_trigger() {
  blinkdrive_trigger_pending_ = true;
  // Each task carries the number it was started with. Raising the counter makes every earlier
  // trigger, dash and video task see a mismatch at its next check and stop.
  const int seq = ++blinkdrive_sequence_id_;
  start_task(run_trigger(seq));
}

// A wait of zero or less still gives up one frame, so a sequence whose durations are all set to
// zero does not run through in a single call. The real clock keeps the dash's own slowdown from
// stretching its phases.
bool RunningManIcecreamAbility::RealWait::await_suspend(std::coroutine_handle<engine::Task::promise_type> awaiting) const {
  if (seconds <= 0.0) return engine::next_frame().await_suspend(awaiting);
  return engine::wait_seconds(seconds, engine::TimeMode::RealAlways).await_suspend(awaiting);
}

// Has to be asked again after every wait: meanwhile the dash may have been cancelled or replaced,
// or the fighter may have died.
bool RunningManIcecreamAbility::dash_valid(int seq) const {
  return seq == blinkdrive_sequence_id_ && is_blinkdrive_active_ && is_living(get_body());
}

engine::Task RunningManIcecreamAbility::run_trigger(int seq) {
  co_await wait_real(std::max(blinkdrive_trigger_delay, 0.0));
  if (seq != blinkdrive_sequence_id_) co_return;
  blinkdrive_trigger_pending_ = false;
  // The delay leaves time for things to change, so the conditions are tested only now.
  if (!can_act() || fatal_overload_pending_ || is_blinkdrive_active_ || collect_blinkdrive_targets().empty())
    co_return;  // the charge stays full: the next hit tries again
  co_await run_dash(seq);
}

// Gives 0 when the definition, the library entry or the stream is missing, so the caller's `max`
// falls back on the configured duration.
double RunningManIcecreamAbility::start_sound_length() const {
  const ActorDefinition* definition = get_definition();
  if (!definition) return 0.0;
  auto it = definition->audio_library.find(SFX_DASH_START);
  if (it == definition->audio_library.end()) return 0.0;
  auto stream = engine::AudioStream::load(it->second);
  return stream ? stream->get_length() : 0.0;
}

// Runs the phases in order: drink, ready pose with video, warning and hiding, trail, hold, recall,
// exit. Nothing is spent until there is a target and the action is accepted. Later exits either go
// through `finish_dash` or find the dash no longer valid.
engine::Task RunningManIcecreamAbility::run_dash(int seq) {
  std::vector<ActorBody*> targets = collect_blinkdrive_targets();
  if (targets.empty()) co_return;
  const double length = blinkdrive_drink_duration + blinkdrive_ready_duration + blinkdrive_trace_duration +
                        blinkdrive_trace_hold_duration + blinkdrive_recall_duration + 0.3;
  // A refused request returns before the charge is cleared, so it is not lost. Without an action
  // controller the dash goes ahead unasked.
  if (auto* actions = context->controller<ActionController>())
    if (!actions->submit_request(ActionRequest::start(this, ACTION_BLINKDRIVE, length, blinkdrive_priority)))
      co_return;
  is_blinkdrive_active_ = true;
  blinkdrive_charge_ = 0;
  is_first_blinkdrive_cast_ = false;
  cast_state_ = CastState::READY;
  _update_status_ui();

  face_request(ANIM_DRINK, blinkdrive_drink_duration, blinkdrive_priority, targets.front());
  play_actor_sound(get_body(), this, SFX_DRINK, DRINK_SOUND_PRIORITY, SFX_DRINK, START_SOUND_COOLDOWN);
  co_await wait_real(std::max(blinkdrive_drink_duration, 0.0));
  if (!dash_valid(seq)) co_return;

  ActorBody* body = get_body();
  // Enemies may have moved or died during the drink, so the order is worked out afresh from where
  // everybody stands now.
  targets = collect_blinkdrive_targets();
  if (targets.empty()) {
    // Even with nobody left, the dash ends through `finish_dash`, which clears the active flag,
    // restores the fighter and adds the overload.
    co_await finish_dash(seq, body->get_global_position(), Vec2(1.0f, 0.0f));
    co_return;
  }
  face_request(ANIM_READY, blinkdrive_ready_duration, blinkdrive_priority, targets.front());
  play_actor_sound(body, this, SFX_DASH_START, START_SOUND_PRIORITY, SFX_DASH_START, START_SOUND_COOLDOWN);
  start_video(seq);
  // Waits for the longer of the two, so the dash does not set off before its start sound has
  // played out: a pose of 0.5 with a sound of 0.8 waits 0.8.
  co_await wait_real(std::max(blinkdrive_ready_duration, start_sound_length()));
  if (!dash_valid(seq)) co_return;

  body = get_body();
  std::vector<engine::Weak<ActorBody>> kept(targets.begin(), targets.end());
  std::vector<ActorBody*> present;
  for (const auto& t : kept)
    if (ActorBody* a = t.get()) present.push_back(a);
  const std::vector<Vec2> route = build_route(present);
  // A single point is just the fighter's own position: no target was left to add a leg, so there
  // is no direction to dash in.
  if (route.size() < 2) {
    co_await finish_dash(seq, body->get_global_position(), Vec2(1.0f, 0.0f));
    co_return;
  }
  // The last leg's direction is kept, because the push after the teleport carries the fighter on
  // the way he was dashing.
  const Vec2 exit_direction = unit_or_x(route.back() - route[route.size() - 2]);
  const Vec2 end_point = route.back();

  warn_enemies(end_point);
  _begin_time_scale();
  _hide_blinkdrive_owner();
  play_actor_sound(body, this, SFX_DASH, DASH_SOUND_PRIORITY, SFX_DASH, DASH_SOUND_COOLDOWN);

  // This list lives in the suspended coroutine's frame while `lay_trail` fills it, so the images
  // laid so far can be freed even when laying stops halfway.
  std::vector<engine::Weak<engine::Sprite2D>> laid;
  co_await lay_trail(seq, route, static_cast<int>(kept.size()), &laid);
  if (!dash_valid(seq)) {
    free_afterimages(laid);
    co_return;
  }
  co_await wait_real(std::max(blinkdrive_trace_hold_duration, 0.0));
  if (!dash_valid(seq)) {
    free_afterimages(laid);
    co_return;
  }
  co_await recall_trail(seq, laid, end_point, kept);
  co_await finish_dash(seq, end_point, exit_direction);
}

// Ends the slowdown, asks for the teleport, and shows the fighter only after a physics step. The
// sequence number is checked on both sides of that wait, so a dash cancelled in between does not
// restore or push anyone.
engine::Task RunningManIcecreamAbility::finish_dash(int seq, Vec2 point, Vec2 exit_direction) {
  if (seq != blinkdrive_sequence_id_) co_return;
  _end_time_scale();
  const double margin = std::max(get_definition() ? get_definition()->body_radius : FALLBACK_BODY_RADIUS, 1.0) +
                        std::max(blinkdrive_wall_safe_padding, 0.0);
  // The end point is clamped by the body radius plus the wall padding, so the whole body fits
  // inside the arena and not just its centre.
  pending_teleport_ = clamp_position_to_arena(point, margin);
  has_pending_teleport_ = true;
  pending_teleport_steps_ = TELEPORT_STEPS;
  // Only a request is recorded above; `submit_dash_movement` hands it over during the step.
  // Without this wait the fighter would reappear at his starting place for a moment.
  if (is_inside_tree()) co_await engine::next_physics_step();
  if (seq != blinkdrive_sequence_id_) co_return;
  _restore_blinkdrive_owner();
  is_blinkdrive_active_ = false;
  const ActorDefinition* definition = get_definition();
  exit_velocity_ = unit_or_x(exit_direction) * static_cast<float>(definition ? definition->move_speed : 0.0);
  exit_velocity_time_ = EXIT_PUSH_SECONDS;
  if (auto* animations = context->controller<AnimationController>())
    animations->submit_request(AnimationRequest::play(this, ANIM_IDLE, 0, 0.0, false));
  _add_overload();
}

// The teleport goes in one priority above the dash and the exit push one below it, so in a step
// that has both, the teleport ranks higher.
void RunningManIcecreamAbility::submit_dash_movement(double delta) {
  // Every step asks this; the controller is looked up only when there is something to hand it.
  const bool teleporting = has_pending_teleport_ && pending_teleport_steps_ > 0;
  if (!teleporting && exit_velocity_time_ <= 0.0) return;
  auto* movement = context ? context->controller<MovementController>() : nullptr;
  if (teleporting) {
    if (movement)
      movement->submit_request(
          MovementRequest::teleport(this, pending_teleport_, blinkdrive_priority + 1, MOVE_BLINKDRIVE));
    // The teleport is repeated for a fixed number of steps. The count falls even without a
    // controller, so it cannot stay pending for ever.
    if (--pending_teleport_steps_ <= 0) has_pending_teleport_ = false;
  }
  if (exit_velocity_time_ > 0.0) {
    // The push runs out by the clock: steps in which actor motion is off use up its time without
    // moving the fighter.
    exit_velocity_time_ -= delta;
    BattleState* battle = get_battle();
    if (movement && get_body() && battle && battle->is_actor_motion_active())
      movement->submit_request(
          MovementRequest::set_velocity(this, exit_velocity_, blinkdrive_priority - 1, MOVE_BLINKDRIVE));
  }
}

// The number is raised first, so tasks still waiting find themselves outdated when they wake. What
// they would have cleaned up is undone here instead: the time scale, the hidden body, the images
// and the video.
void RunningManIcecreamAbility::_cancel_blinkdrive_runtime() {
  ++blinkdrive_sequence_id_;
  blinkdrive_trigger_pending_ = false;
  is_blinkdrive_active_ = false;
  has_pending_teleport_ = false;
  pending_teleport_steps_ = 0;
  _end_time_scale();
  _restore_blinkdrive_owner();
  free_live_afterimages();
  free_video();
}

// --- targets and route -------------------------------------------------------------------

std::vector<ActorBody*> RunningManIcecreamAbility::collect_blinkdrive_targets() const {
  // Orders enemies greedily by the nearest next one, not by the shortest total route. From 0 with
  // enemies at 30, -40 and 50 the order is 30, 50, -40, since 50 is only 20 away from 30.
  ActorBody* body = get_body();
  FighterRoster* registry = get_roster();
  std::vector<ActorBody*> left;
  if (!body || !registry) return left;
  for (ActorBody* a : registry->get_alive_actors())
    if (is_enemy_of(body, a)) left.push_back(a);
  // Nearest next, from each target in turn: every position is read once, not once per round.
  std::vector<Vec2> where;
  where.reserve(left.size());
  for (ActorBody* a : left) where.push_back(a->get_global_position());
  std::vector<ActorBody*> ordered;
  ordered.reserve(left.size());
  Vec2 at = body->get_global_position();
  while (!left.empty()) {
    size_t best = 0;
    float best_d = where[0].distance_squared_to(at);
    for (size_t i = 1; i < left.size(); ++i) {
      float d = where[i].distance_squared_to(at);
      // A strict comparison lets the earlier one win a tie, so equal distances keep the roster's
      // order.
      if (d < best_d) {
        best = i;
        best_d = d;
      }
    }
    at = where[best];
    ordered.push_back(left[best]);
    // Both lists lose the same index, which keeps each position paired with its fighter; erasing
    // in place also keeps the order that ties rely on.
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(best));
    where.erase(where.begin() + static_cast<std::ptrdiff_t>(best));
  }
  return ordered;
}

// Aims for a point beyond the target along the direction of approach. Near a wall the clamp can
// pull that point back onto the target; then other angles are tried.
Vec2 RunningManIcecreamAbility::point_behind_target(Vec2 target, Vec2 direction) const {
  const ActorDefinition* definition = get_definition();
  const double margin = std::max(definition ? definition->body_radius : FALLBACK_BODY_RADIUS, 1.0) +
                        std::max(blinkdrive_wall_safe_padding, 0.0);
  const float back = static_cast<float>(blinkdrive_target_back_distance);
  auto candidate = [&](Vec2 u) { return clamp_position_to_arena(target + u * back, margin); };
  Vec2 best = candidate(direction);
  if (best.distance_to(target) >= blinkdrive_min_target_gap) return best;
  const float q = static_cast<float>(engine::PI / 4.0);
  // Tries 45 degrees to either side, then 90, then straight back, and keeps the point farthest
  // from the target. The first found wins a tie, so smaller turns are preferred, and the best one
  // is returned even if it is still short of the wanted gap.
  for (float turn : {q, -q, 2.0f * q, -2.0f * q, 4.0f * q}) {
    Vec2 p = candidate(direction.rotated(turn));
    if (p.distance_to(target) > best.distance_to(target)) best = p;
  }
  return best;
}

// The first point is the fighter himself, followed by one landing point per target. Each leg is
// aimed from the previous landing point, not from the previous target, because that is where the
// dash arrives from.
std::vector<Vec2> RunningManIcecreamAbility::build_route(const std::vector<ActorBody*>& targets) const {
  std::vector<Vec2> points;
  ActorBody* body = get_body();
  if (!body) return points;
  const Vec2 first = body->get_global_position();
  points.push_back(first);
  Vec2 previous = first;
  for (ActorBody* target : targets) {
    if (!target || target->is_queued_for_deletion()) continue;
    const Vec2 at = target->get_global_position();
    Vec2 d = at - previous;
    // If the last landing point is already on this target, the direction from the very start is
    // used; if that is nothing as well, +x.
    if (d.length() < 0.01f) d = at - first;
    const Vec2 next = point_behind_target(at, unit_or_x(d));
    points.push_back(next);
    previous = next;
  }
  return points;
}

// Measures the whole route on each call, which suits a single question; a series of growing shares
// is cheaper with one `RouteWalk`.
void RunningManIcecreamAbility::sample_route(const std::vector<Vec2>& points, double t, Vec2 fallback, Vec2& position,
                                             Vec2& direction) {
  RouteWalk(points).sample(t, fallback, position, direction);
}

// --- warning, hiding, video ----------------------------------------------------------------

void RunningManIcecreamAbility::warn_enemies(Vec2 end_point) {
  ActorBody* body = get_body();
  FighterRoster* registry = get_roster();
  if (!body || !registry) return;
  const std::vector<Vec2> no_starts;
  for (ActorBody* enemy : registry->get_alive_actors()) {
    if (!is_enemy_of(body, enemy)) continue;
    enemy->resolve_nodes();
    if (!enemy->ability_root) continue;
    // The loop runs over its own list, so a listener that adds or removes abilities while it is
    // being warned does not disturb it.
    std::vector<engine::Node*> children = enemy->ability_root->get_children();
    for (engine::Node* child : children)
      if (BlinkdriveDashWarningListener* listener = as_warning_listener(child))
        listener->on_running_man_blinkdrive_dash_warning(body, end_point, no_starts, false, false);
  }
}

void RunningManIcecreamAbility::_hide_blinkdrive_owner() {
  ActorBody* body = get_body();
  // A second hide must not record the already hidden state, or restoring would leave the fighter
  // invisible and without collision.
  if (!body || hidden_.saved) return;
  body->resolve_nodes();
  engine::CollisionShape2D* shape = body->get_body_collision();
  hidden_.saved = true;
  hidden_.layer = body->get_collision_layer();
  hidden_.mask = body->get_collision_mask();
  hidden_.visible = body->presentation_root ? body->presentation_root->is_visible() : true;
  hidden_.shape_disabled = shape ? shape->is_disabled() : false;
  if (body->presentation_root) body->presentation_root->set_visible(false);
  body->set_collision_layer(0);
  body->set_collision_mask(0);
  if (shape) shape->set_disabled(true);
}

// Puts back the recorded values and not fixed ones, so a fighter whose shape was already disabled
// stays that way. Clearing the record makes a second call do nothing, which matters because a
// cancel calls this whether or not he is hidden.
void RunningManIcecreamAbility::_restore_blinkdrive_owner() {
  ActorBody* body = get_body();
  if (!body || !hidden_.saved) return;
  body->resolve_nodes();
  if (body->presentation_root) body->presentation_root->set_visible(hidden_.visible);
  body->set_collision_layer(hidden_.layer);
  body->set_collision_mask(hidden_.mask);
  if (engine::CollisionShape2D* shape = body->get_body_collision()) shape->set_disabled(hidden_.shape_disabled);
  hidden_ = HiddenRecord{};
}

void RunningManIcecreamAbility::free_video() {
  if (engine::CanvasLayer* layer = video_layer_.get()) layer->queue_free();
  if (engine::Sprite2D* image = video_image_.get()) image->queue_free();
  video_layer_.reset();
  video_image_.reset();
}

void RunningManIcecreamAbility::start_video(int seq) {
  // The token tells one video from the next: a player still running for an older one sees a
  // different number and stops without touching the new image.
  const int token = ++video_token_;
  engine::Node* scene = battle_scene(this);
  if (!scene) return;
  free_video();
  auto* layer = scene->make_child<engine::CanvasLayer>(VIDEO_LAYER);
  layer->set_layer(VIDEO_LAYER_NUMBER);
  auto* image = layer->make_child<engine::Sprite2D>(VIDEO_IMAGE);
  image->set_centered(true);
  // Stays hidden until it has been placed, so it does not show at the corner first.
  image->set_visible(false);
  video_layer_ = layer;
  video_image_ = image;
  Vec2 view = engine::get_view_size();
  if (view.x <= 0.0f || view.y <= 0.0f) view = Vec2(1280.0f, 720.0f);
  image->set_position(view * 0.5f);
  image->set_visible(true);
  image->set_opacity(VIDEO_OPACITY);
  start_task(play_video(seq, token));
}

engine::Task RunningManIcecreamAbility::play_video(int seq, int token) {
  // The frames share the ready time evenly: 24 frames over 1.2 seconds would get 0.05 each. The
  // floor of 0.05 for the whole video keeps the division meaningful when the phase is set to zero.
  const double frame_time = std::max(blinkdrive_ready_duration, 0.05) / VIDEO_FRAME_COUNT;
  for (int i = 0; i < VIDEO_FRAME_COUNT; ++i) {
    engine::Sprite2D* image = video_image_.get();
    if (seq != blinkdrive_sequence_id_ || token != video_token_ || !image) co_return;
    Vec2 view = engine::get_view_size();
    if (view.x <= 0.0f || view.y <= 0.0f) view = Vec2(1280.0f, 720.0f);
    image->set_position(view * 0.5f);
    char name[8];
    std::snprintf(name, sizeof(name), "%02d", i);
    auto texture = engine::load_texture(std::string(VIDEO_FRAME_PREFIX) + name);
    image->set_texture(texture);
    float scale = 1.0f;
    if (texture && texture->get_width() > 0 && texture->get_height() > 0) {
      const float sx = view.x / static_cast<float>(texture->get_width());
      const float sy = view.y / static_cast<float>(texture->get_height());
      // A wide view fits the whole picture: 640 by 480 in 1280 by 720 gives factors 2 and 1.5, and
      // 1.5 is used. An upright view goes by width alone, so a tall picture may run past the top
      // and bottom.
      scale = view.x < view.y ? sx : std::min(sx, sy);
    }
    image->set_scale(Vec2(scale, scale));
    co_await wait_real(frame_time);
  }
  // Frees the nodes only if they are still this player's; a newer video has its own token and
  // keeps its nodes.
  if (token == video_token_) free_video();
}

// --- afterimage trail ----------------------------------------------------------------------

int RunningManIcecreamAbility::afterimage_count_for(int targets) const {
  // The configured count is a minimum: with 40 set and 15 per target, two targets still get 40 and
  // four get 60.
  return std::max(blinkdrive_afterimage_count, targets * blinkdrive_afterimages_per_target);
}

// The layer is shared by name within the battle scene and made on first use; outside a battle
// scene the projectile root stands in, which may be null.
engine::Node2D* RunningManIcecreamAbility::afterimage_layer() {
  engine::Node* scene = battle_scene(this);
  if (!scene) return context ? context->projectile_root.get() : nullptr;
  auto* layer = dynamic_cast<engine::Node2D*>(scene->get_child_by_name(AFTERIMAGE_LAYER));
  if (layer && !layer->is_queued_for_deletion()) return layer;
  if (layer) return nullptr;  // going away this frame; the next dash makes a new one
  layer = scene->make_child<engine::Node2D>(AFTERIMAGE_LAYER);
  layer->set_z_index(AFTERIMAGE_LAYER_Z);
  clear_with_round(layer);
  return layer;
}

// Takes the points by value, since the coroutine reads them across many waits. Each image goes
// into two lists: the caller's for the recall, and the member list so that a cancel can free it.
engine::Task RunningManIcecreamAbility::lay_trail(int seq, std::vector<Vec2> points, int target_count,
                                                  std::vector<engine::Weak<engine::Sprite2D>>* out) {
  const int n = std::max(afterimage_count_for(target_count), 1);
  const ActorDefinition* definition = get_definition();
  const Vec2 base_scale = (definition ? definition->get_animation_scale_vector(ANIM_IDLE) : Vec2(1.0f, 1.0f)) *
                          static_cast<float>(blinkdrive_run_image_scale);
  auto texture = engine::load_texture(RUN_IMAGE);
  RouteWalk route(points);  // the shares below only grow
  engine::Weak<engine::Node2D> found;  // the layer the last image went to
  for (int i = 0; i < n; ++i) {
    if (!dash_valid(seq)) co_return;
    const double share = n == 1 ? 1.0 : static_cast<double>(i) / static_cast<double>(n - 1);
    // Eases out, so images crowd toward the end of the route: halfway through the count, 1 -
    // 0.5^2.2 puts the image about 78 percent along. A single image sits right at the end.
    const double t = n == 1 ? 1.0 : 1.0 - std::pow(1.0 - share, 2.2);
    Vec2 position, direction;
    // The fallback stands in for a route of fewer than two points only.
    route.sample(t, points.size() < 2 ? get_body()->get_global_position() : Vec2(), position, direction);
    // Still the scene's child of that name (names are unique among siblings), it is what a look-up would find.
    engine::Node2D* layer = found.get();
    engine::Node* scene = battle_scene(this);
    if (!layer || !scene || layer->is_queued_for_deletion() || layer->get_parent() != scene ||
        layer->get_name() != AFTERIMAGE_LAYER) {
      layer = afterimage_layer();
      found = layer;
    }
    // Without a layer this image is skipped, but the timing goes on and the next round asks again.
    if (layer) {
      // A name of its own: the layer holds every running man's trail, and a taken name costs a search.
      auto* image = layer->make_child<engine::Sprite2D>(afterimage_name());
      image->set_texture(texture);
      image->set_scale(base_scale);
      image->set_flip_h(direction.x > 0.0f);
      image->set_z_index(AFTERIMAGE_Z);
      image->set_modulate(TRAIL_START.lerp(TRAIL_END, static_cast<float>(std::clamp(t, 0.0, 1.0))));
      image->set_global_position(position);
      out->emplace_back(image);
      live_afterimages_.emplace_back(image);
    }
    // Pauses shrink from 2.0 parts to little more than 0.2 while the images crowd together.
    // Together they come to just under the trace duration: for 11 images the weights add up to
    // 11.9 and are divided by 12.1.
    if (i + 1 < n)
      co_await wait_real(blinkdrive_trace_duration * ((1.0 - share) * 1.8 + 0.2) / (static_cast<double>(n) * 1.1));
  }
}

// The nodes are looked up once per target and recall; after that `picture_size` and the position
// test use the kept pointers.
void RunningManIcecreamAbility::find_nodes(ActorBody* target, TargetPicture& kept) {
  if (kept.nodes_found) return;
  target->resolve_nodes();
  kept.sprite = target->get_animated_sprite();
  kept.shown = target->presentation_root ? target->presentation_root : target->visual_root;
  kept.nodes_found = true;
}

inline Vec2 RunningManIcecreamAbility::picture_size(ActorBody* target, TargetPicture& kept) {
  // Asked of every target every frame of a recall: the kept size is checked here, the rest is out of line.
  if (kept.nodes_found && kept.read && kept.sprite) {
    const engine::AnimatedSprite2D& sprite = *kept.sprite;
    const std::shared_ptr<engine::SpriteFrames>& frames = sprite.get_sprite_frames();
    if (frames && kept.frames == frames && kept.frames_version == frames->version() &&
        kept.frame == sprite.get_frame() && kept.animation == sprite.get_animation() &&
        kept.scale == sprite.get_scale())
      return kept.size;
  }
  return measure_picture(target, kept);
}

// Works out the size of the frame on show and remembers everything it depends on: frame set, its
// version, animation, frame and scale. A change in any of them leads to a new measurement.
Vec2 RunningManIcecreamAbility::measure_picture(ActorBody* target, TargetPicture& kept) {
  find_nodes(target, kept);
  engine::AnimatedSprite2D* sprite = kept.sprite;
  const std::shared_ptr<engine::SpriteFrames>* frames = sprite ? &sprite->get_sprite_frames() : nullptr;
  if (!frames || !*frames) {
    kept.frames.reset();
    kept.read = false;
    return Vec2();
  }
  const StringName animation = sprite->get_animation();
  const int frame = sprite->get_frame();
  const Vec2 s = sprite->get_scale();
  if (kept.read && kept.frames == *frames && kept.frames_version == (*frames)->version() &&
      kept.animation == animation && kept.frame == frame && kept.scale == s)
    return kept.size;
  // Holding the frame set itself, not just its address, means another set cannot turn up at the
  // same address and pass for this one.
  kept.frames = *frames;
  kept.frames_version = (*frames)->version();
  kept.animation = animation;
  kept.frame = frame;
  kept.scale = s;
  // Zero stays the answer when the animation has no frames or no texture, and it is remembered as
  // such; `scan_hits` then goes by the body radius.
  kept.size = Vec2();
  kept.read = true;
  const int count = (*frames)->get_frame_count(animation);
  if (count > 0)
    if (auto texture = (*frames)->get_frame_texture(animation, std::clamp(frame, 0, count - 1)))
      kept.size = Vec2(static_cast<float>(texture->get_width()) * std::abs(s.x),
                       static_cast<float>(texture->get_height()) * std::abs(s.y));
  return kept.size;
}

// Tests one image's movement in this frame against every target. `hit_by_this` belongs to the one
// image and lets it strike a target once; `dealt` runs through the whole recall and holds each
// target's total for the cap.
void RunningManIcecreamAbility::scan_hits(engine::Sprite2D* image, Vec2 from, Vec2 to,
                                          const std::vector<engine::Weak<ActorBody>>& targets,
                                          std::vector<TargetPicture>& pictures,
                                          std::vector<engine::ObjectId>& hit_by_this,
                                          std::vector<std::pair<engine::ObjectId, double>>& dealt) {
  DamageGate* combat = get_damage_gate();
  ActorBody* body = get_body();
  if (!combat || targets.empty() || !image || !body) return;
  // Entry k belongs to target k, so both lists must keep the same length and order through the
  // recall.
  pictures.resize(targets.size());
  // The afterimage's sweep, the same for every target.
  Vec2 own_size(FALLBACK_AFTERIMAGE_SIDE, FALLBACK_AFTERIMAGE_SIDE);
  if (image->get_texture()) {
    const Vec2 s = image->get_scale();
    own_size = Vec2(static_cast<float>(image->get_texture()->get_width()) * std::abs(s.x),
                    static_cast<float>(image->get_texture()->get_height()) * std::abs(s.y));
  }
  // Covers the whole path since the last frame, so a fast image cannot jump over a target. Moving
  // from (0,0) to (30,0) with a side of 72 sweeps x from -36 to 66 and y from -36 to 36.
  const float grow = std::max(own_size.x, own_size.y) * 0.5f;
  const engine::Rect2 travel(Vec2(std::min(from.x, to.x) - grow, std::min(from.y, to.y) - grow),
                             Vec2(std::abs(to.x - from.x) + 2.0f * grow, std::abs(to.y - from.y) + 2.0f * grow));
  const engine::Rect2 swept = travel.merge(centred_rect(to, own_size));
  // A negative cap means no limit, while a cap of zero allows no damage at all.
  const double cap = blinkdrive_target_damage_cap < 0.0 ? UNCAPPED_DAMAGE : blinkdrive_target_damage_cap;
  PicturePlaces places;
  const std::size_t count = targets.size();
  for (std::size_t k = 0; k < count; ++k) {
    ActorBody* target = targets[k].get();
    // What is_enemy_of asks, the cheap questions first: this runs for every target every frame.
    if (!target || target == body || target->team_id == body->team_id || target->is_queued_for_deletion() ||
        !target->is_alive())
      continue;
    const engine::ObjectId id = target->get_instance_id();
    if (std::find(hit_by_this.begin(), hit_by_this.end(), id) != hit_by_this.end()) continue;
    Vec2 size = picture_size(target, pictures[k]);
    if (size.x <= 0.0f || size.y <= 0.0f) {
      const float radius = static_cast<float>(target->definition ? target->definition->body_radius : 36.0);
      size = Vec2(2.0f * radius, 2.0f * radius);
    }
    // Where `ActorBody::get_presented_global_position` would say (picture_size found the node).
    const TargetPicture& kept = pictures[k];
    const Vec2 at = kept.shown ? places.of(*kept.shown) : target->get_presented_global_position();
    if (!interiors_meet(swept, centred_rect(at, size))) continue;
    auto total = std::find_if(dealt.begin(), dealt.end(), [id](const auto& e) { return e.first == id; });
    const double so_far = total == dealt.end() ? 0.0 : total->second;
    const double remaining = std::max(cap - so_far, 0.0);
    if (remaining <= 0.0) continue;
    // The last hit is cut to what the cap leaves: with a cap of 50 and 20 per image, a target
    // takes 20, 20 and 10, and later images pass through it.
    const double amount = std::min(blinkdrive_afterimage_damage, remaining);
    // Entered in both lists before the damage goes out, so the books are already right if the hit
    // sets off further events.
    hit_by_this.push_back(id);
    if (total == dealt.end()) dealt.emplace_back(id, amount);
    else total->second += amount;
    play_actor_sound(body, this, SFX_AFTERIMAGE_ATTACK, ATTACK_SOUND_PRIORITY, {}, 0.0);
    combat->submit_damage(
        DamageRequest::create(body, target, amount, target->get_presented_global_position(), {TAG_BLINKDRIVE}));
    // The damage may have removed the fighter himself, so he is looked up again before the next
    // target.
    body = get_body();
    if (!body) return;
    places.forget();
  }
}

// All images but the last fly to the end point one by one, hitting what they sweep over; the last
// one already stands there and only fades. Lists come in by value because they are read across
// waits.
engine::Task RunningManIcecreamAbility::recall_trail(int seq, std::vector<engine::Weak<engine::Sprite2D>> images,
                                                     Vec2 end, std::vector<engine::Weak<ActorBody>> targets) {
  if (images.empty()) co_return;
  play_actor_sound(get_body(), this, SFX_DASH_END, END_SOUND_PRIORITY, SFX_DASH_END, DASH_SOUND_COOLDOWN);
  std::vector<std::pair<engine::ObjectId, double>> dealt;
  std::vector<TargetPicture> pictures(targets.size());
  const double flight = std::max(blinkdrive_recall_duration, 0.01);
  // One after the other, each on the real clock read once per rendered frame.
  for (size_t i = 0; i + 1 < images.size(); ++i) {
    if (!dash_valid(seq)) co_return;
    engine::Sprite2D* image = images[i].get();
    if (!image || image->is_queued_for_deletion()) continue;
    const Vec2 start = image->get_global_position();
    const Vec2 start_scale = image->get_scale();
    const double start_opacity = image->get_opacity();
    Vec2 previous = start;
    std::vector<engine::ObjectId> hit_by_this;
    // Time is added up from differences of the real clock, so a flight lasts equally long at any
    // frame rate and under any slowdown.
    double elapsed = 0.0;
    double clock = get_tree() ? get_tree()->get_real_time() : 0.0;
    while (elapsed < flight) {
      if (!dash_valid(seq)) co_return;
      image = images[i].get();
      if (!image || image->is_queued_for_deletion() || !is_inside_tree()) break;
      const double now = get_tree()->get_real_time();
      elapsed += now - clock;
      clock = now;
      // The round in which the time runs out still runs, with the share held at 1, so the image
      // reaches the end point exactly and its last stretch is scanned too.
      const double p = std::clamp(elapsed / flight, 0.0, 1.0);
      // Fast at first, then slowing: half the time gives 1 - 0.25 = 0.75 of the way. Position,
      // scale and opacity share this value.
      const float eased = static_cast<float>(1.0 - (1.0 - p) * (1.0 - p));
      const Vec2 position = start + (end - start) * eased;
      image->set_global_position(position);
      image->set_scale(start_scale + (start_scale * 0.65f - start_scale) * eased);
      image->set_opacity(start_opacity * (1.0 - eased));
      // Scanning starts from the last frame's position, which leaves no gap between one sweep and
      // the next.
      scan_hits(image, previous, position, targets, pictures, hit_by_this, dealt);
      previous = position;
      co_await engine::next_frame();
    }
    // Reached after a broken-off flight as well, so an image that could not finish is still freed.
    if (engine::Sprite2D* done = images[i].get()) done->queue_free();
    co_await wait_real(std::max(blinkdrive_recall_step_delay, 0.0));
  }
  if (!dash_valid(seq)) co_return;
  engine::Sprite2D* last = images.back().get();
  if (!last || last->is_queued_for_deletion()) co_return;
  const double fade = std::max(blinkdrive_final_fade_duration, 0.01);
  engine::Tween* tween = last->create_tween();
  tween->set_time_mode(engine::TimeMode::RealAlways);
  // Opacity and scale run side by side; `chain` below puts the callback after both, so the image
  // is freed only once it has faded.
  tween->set_parallel(true);
  tween->tween_float_from_current([last] { return last->get_opacity(); }, [last](double a) { last->set_opacity(a); },
                                  0.0, fade);
  tween->tween_vec2_from_current([last] { return last->get_scale(); }, [last](Vec2 s) { last->set_scale(s); },
                                 last->get_scale() * 0.72f, fade);
  tween->chain();
  tween->tween_callback([last] { last->queue_free(); });
  // The dash ends only after the fade, so the fighter reappears when the last image is gone.
  co_await wait_real(fade);
}

// Empties the member list whatever images were passed in, so it must not be handed that list
// itself.
void RunningManIcecreamAbility::free_afterimages(const std::vector<engine::Weak<engine::Sprite2D>>& images) {
  for (const auto& weak : images)
    if (engine::Sprite2D* image = weak.get()) image->queue_free();
  live_afterimages_.clear();
}

void RunningManIcecreamAbility::free_live_afterimages() {
  // Swapping into a local first keeps the loop in `free_afterimages` off the very vector that
  // function clears.
  std::vector<engine::Weak<engine::Sprite2D>> doomed;
  doomed.swap(live_afterimages_);
  free_afterimages(doomed);
}

// Images already queued for deletion still exist until they are removed, so they are filtered out
// here.
std::vector<engine::Sprite2D*> RunningManIcecreamAbility::get_live_afterimages() const {
  std::vector<engine::Sprite2D*> out;
  for (const auto& weak : live_afterimages_)
    if (engine::Sprite2D* image = weak.get(); image && !image->is_queued_for_deletion()) out.push_back(image);
  return out;
}

}  // namespace game
