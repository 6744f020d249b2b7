// The heavy gunner's answer to an enemy's time-slowing dash: a real-time
// blink to the best-scored safe point, with a trail of tinted afterimages
// that are drawn back into him.
#include <algorithm>
#include <cmath>

#include "engine/core/tween.hpp"
#include "engine/render/canvas.hpp"
#include "game/kits/gorvak/gorvak_ability.hpp"
#include "game/kits/gorvak/gorvak_keys.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/movement_controller.hpp"

namespace game {

using namespace gorvak_keys;

namespace {
// The body stays hidden for PLOT_TIME after the blink, then stands visible for HOLD_TIME before
// the afterimages start to move.
constexpr double PLOT_TIME = 0.12;
constexpr double HOLD_TIME = 0.04;
constexpr double MAX_DISTANCE = 430.0;
// The arena inset is the larger of EDGE_PADDING and half the body's height plus
// EXTRA_WALL_PADDING, so the second takes over for bodies with a half height above 48.
constexpr double EDGE_PADDING = 82.0;
constexpr double EXTRA_WALL_PADDING = 34.0;
constexpr double SWEEP_MARGIN = 120.0;
constexpr double GOOD_CLEARANCE = 70.0;
constexpr double CHARACTER_PADDING = 24.0;
constexpr double GOOD_CHARACTER_CLEARANCE = 42.0;
constexpr double WALL_CLEARANCE = 28.0;
const engine::Color AFTERIMAGE_TINT(0.25f, 0.95f, 0.78f, 1.0f);

// Projects p onto the line through a and b and clamps the result to the segment, so a point beyond
// either end is measured to that end. A segment of almost no length counts as the point a, which
// also avoids a division by zero.
double segment_distance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float len2 = ab.length_squared();
  if (len2 <= 0.0001f) return p.distance_to(a);
  float t = std::clamp((p - a).dot(ab) / len2, 0.0f, 1.0f);
  return p.distance_to(a + ab * t);
}
}  // namespace

// Starts the counter as a task. A warning that comes during a running counter is dropped unless it
// asks for an immediate dodge. Each accepted warning takes a new sequence number, which makes any
// older task fail its next counter_valid check and stop.
void GorvakAbility::on_running_man_blinkdrive_dash_warning(ActorBody* running_man_body, Vec2 recall_end_pos,
                                                           const std::vector<Vec2>& recall_start_positions,
                                                           bool immediate_dodge, bool /*is_heartbroken_trap*/) {
  if (is_countering_rm_blinkdrive_ && !immediate_dodge) return;
  if (is_executing_ || !can_act() || !is_valid_target(running_man_body)) return;
  const int seq = ++counter_sequence_id_;
  start_task(run_running_man_counter(seq, running_man_body, recall_end_pos, recall_start_positions, immediate_dodge));
}

// Asked after each wait in the counter task. It fails when a newer counter has taken the sequence
// number, when the fighter can no longer act, or when the countering flag has been cleared in the
// meantime.
bool GorvakAbility::counter_valid(int seq) const {
  return seq == counter_sequence_id_ && can_act() && is_countering_rm_blinkdrive_;
}

// The starting positions are taken by value and the runner as a weak handle because the task
// outlives the call that started it: the caller's vector may be gone and the runner may be freed
// during a wait.
engine::Task GorvakAbility::run_running_man_counter(int seq, engine::Weak<ActorBody> runner, Vec2 recall_end_pos,
                                                    std::vector<Vec2> recall_start_positions, bool immediate_dodge) {
  // This raw pointer is used only up to the first wait. After that the runner has to be fetched
  // from the weak handle again, as is done once the blink has landed.
  ActorBody* rm = runner.get();
  if (!is_valid_target(rm)) co_return;
  is_countering_rm_blinkdrive_ = true;
  is_attacking_ = true;
  ActorBody* body = get_body();
  const Vec2 start = body->get_global_position();
  const Vec2 safe = counter_safe_position(rm, recall_end_pos, recall_start_positions);
  // Taken from the destination, not from the present spot, because the blink may carry him to the
  // runner's other side. The idle pose and the afterimages share this value.
  const bool face_left = rm->get_global_position().x < safe.x;
  face_direction(rm->get_global_position() - start);
  const double lock = counter_dash_duration + counter_afterimage_recall_time + 0.1;
  request_action(ACTION_COUNTER, lock, counter_priority);
  request_animation(ANIM_IDLE, lock, counter_priority, face_left);
  play_audio(SFX_BLINK_START, counter_priority, blinkdrive_start_volume_db);

  co_await wait_real_seconds(immediate_dodge ? 0.0 : counter_dash_sound_offset);
  if (!counter_valid(seq)) co_return;
  play_audio(SFX_BLINK_DASH, counter_priority, blinkdrive_dash_volume_db);
  // The body is hidden before it is moved, and from here until it is shown again every way out of
  // the task has to restore it.
  set_visuals_hidden(true);
  blink_to(safe);
  if (ActorBody* r = runner.get()) face_direction(r->get_global_position() - safe);
  std::vector<engine::Weak<engine::Sprite2D>> images = plot_counter_afterimages(start, safe, face_left);

  co_await wait_real_seconds(PLOT_TIME);
  if (!counter_valid(seq)) {
    // The list is empty when no layer was found. It must not be passed on in that case, since
    // clear_afterimages takes an empty list to mean every tracked image.
    if (!images.empty()) clear_afterimages(images);
    set_visuals_hidden(false);
    co_return;
  }
  set_visuals_hidden(false);
  play_audio(SFX_BLINK_END, counter_priority, blinkdrive_end_volume_db);

  co_await wait_real_seconds(HOLD_TIME);
  // The body is already visible at this point, so a stop here has only the images to remove.
  if (!counter_valid(seq)) {
    if (!images.empty()) clear_afterimages(images);
    co_return;
  }
  co_await recall_afterimages(images, safe);
  if (!counter_valid(seq)) co_return;
  // Reached only while this task's sequence number is still the current one, so an outdated task
  // cannot clear the flags of the counter that replaced it.
  is_countering_rm_blinkdrive_ = false;
  is_attacking_ = false;
  request_idle();
}

// Submits a short teleport request to the movement controller and then moves the body directly.
// The move does not depend on the request, so a body without a controller still blinks.
void GorvakAbility::blink_to(Vec2 safe) {
  ActorBody* body = get_body();
  if (!body) return;
  if (auto* movement = body->controller<MovementController>()) {
    auto hold = MovementRequest::teleport(this, safe, TELEPORT_PRIORITY, MOVE_OWNER_TELEPORT);
    hold->duration = 0.08;
    hold->remaining_duration = 0.08;
    movement->submit_request(hold);
  }
  body->teleport(safe, true);
}

// The flag changes only once a body is found, so a call without one leaves the state as it was and
// a later call can still act. The health bar anchor is switched separately from the visual root.
void GorvakAbility::set_visuals_hidden(bool hidden) {
  // Only what this kit hid is shown again.
  if (hidden == visuals_hidden_) return;
  ActorBody* body = get_body();
  if (!body) return;
  body->resolve_nodes();
  visuals_hidden_ = hidden;
  engine::Node2D* visuals = body->presentation_root ? body->presentation_root : body->visual_root;
  if (visuals) visuals->set_visible(!hidden);
  if (body->hp_bar_anchor) body->hp_bar_anchor->set_visible(!hidden);
}

// Scores up to 41 points, the preferred one first and then ten directions at four distances, and
// returns the best. Without a runner the present position is returned, and without a body the
// default vector.
Vec2 GorvakAbility::counter_safe_position(const ActorBody* runner, Vec2 recall_end_pos,
                                          const std::vector<Vec2>& recall_start_positions) const {
  ActorBody* body = get_body();
  if (!body || !runner) return body ? body->get_global_position() : Vec2();
  const engine::Rect2 arena = get_playable_arena_rect();
  // A half height of 40 gives max(82, 74) = 82, and one of 60 gives max(82, 94) = 94.
  // score_counter_position computes the same inset, so the two must be changed together.
  const float shrink = static_cast<float>(std::max(EDGE_PADDING, half_height_of(body) + EXTRA_WALL_PADDING));
  const engine::Rect2 safe_rect(arena.position + Vec2(shrink, shrink), arena.size - Vec2(2 * shrink, 2 * shrink));
  const Vec2 own = body->get_global_position();
  const Vec2 runner_pos = runner->get_global_position();
  // The threat is the midpoint between the runner and the end of his recall. With the runner at
  // (100, 0), the end at (300, 0) and the gunner at (200, 150), it is (200, 0) and the preferred
  // direction is (0, 1).
  const Vec2 threat = (runner_pos + recall_end_pos) * 0.5f;
  Vec2 base = own - threat;
  // Standing on the midpoint gives no direction, so the one away from the runner is tried, and if
  // he stands there too, the facing side. This keeps a zero vector out of normalized().
  if (base.length_squared() <= 0.0001f) base = own - runner_pos;
  if (base.length_squared() <= 0.0001f) base = is_facing_left_ ? Vec2(-1.0f, 0.0f) : Vec2(1.0f, 0.0f);
  base = base.normalized();

  auto clamp = [&safe_rect](Vec2 p) {
    // An arena too small for the shrink leaves the candidates as they are.
    if (safe_rect.size.x <= 0.0f || safe_rect.size.y <= 0.0f) return p;
    // std::clamp requires a low bound that is not above the high one, which the size check before
    // this line ensures.
    return Vec2(std::clamp(p.x, safe_rect.position.x, safe_rect.end().x),
                std::clamp(p.y, safe_rect.position.y, safe_rect.end().y));
  };
  auto score = [&](Vec2 p) { return score_counter_position(p, runner, recall_end_pos, recall_start_positions); };

  Vec2 best = clamp(own + base * counter_safe_distance);
  double best_score = score(best);
  // The angles are about 59 and 90 degrees, so the turned directions lie to either side of the
  // preferred one.
  const float third = static_cast<float>(0.33 * M_PI), quarter = static_cast<float>(0.5 * M_PI);
  const Vec2 directions[] = {base,
                             -base,
                             base.rotated(third),
                             base.rotated(-third),
                             base.rotated(quarter),
                             base.rotated(-quarter),
                             Vec2(-1.0f, 0.0f),
                             Vec2(1.0f, 0.0f),
                             Vec2(0.0f, -1.0f),
                             Vec2(0.0f, 1.0f)};
  // The last distance is a fixed sample and does not limit the other three. After clamping,
  // several samples may fall on the same edge point.
  const double distances[] = {0.86 * counter_safe_distance, counter_safe_distance, 1.18 * counter_safe_distance,
                              MAX_DISTANCE};
  for (Vec2 dir : directions) {
    if (dir.length_squared() <= 0.0f) continue;
    Vec2 u = dir.normalized();
    for (double distance : distances) {
      Vec2 candidate = clamp(own + u * distance);
      double s = score(candidate);
      // The strict comparison keeps the earlier candidate on a tie, so the preferred point wins
      // against equals and the order of the directions matters.
      if (s > best_score) {
        best = candidate;
        best_score = s;
      }
    }
  }
  return best;
}

// Higher is better and negative scores are normal. Distance from the recall paths and from other
// fighters weighs most, closeness to the inset edge costs points, and the distance from the runner
// and the length of the move mainly separate similar points.
double GorvakAbility::score_counter_position(Vec2 p, const ActorBody* runner, Vec2 recall_end_pos,
                                             const std::vector<Vec2>& recall_start_positions) const {
  ActorBody* body = get_body();
  if (!body || !runner) return 0.0;
  const Vec2 own = body->get_global_position();
  const double half_height = half_height_of(body);
  const engine::Rect2 arena = get_playable_arena_rect();
  const float shrink = static_cast<float>(std::max(EDGE_PADDING, half_height + EXTRA_WALL_PADDING));
  const engine::Rect2 safe_rect(arena.position + Vec2(shrink, shrink), arena.size - Vec2(2 * shrink, 2 * shrink));

  const double d_rm = p.distance_to(runner->get_global_position());
  const double d_end = p.distance_to(recall_end_pos);
  // Moves of 1.08 times the configured distance cost nothing, and each unit shorter or longer
  // takes off half a point.
  const double move_error = std::abs(p.distance_to(own) - 1.08 * counter_safe_distance);
  // Distance to the nearest side of the inset rectangle, negative outside it. A candidate clamped
  // onto a side has 0 and so pays the full penalty of 8 * 28 = 224, which fades to nothing 28
  // units further in.
  const double wall = std::min({p.x - safe_rect.position.x, safe_rect.end().x - p.x, p.y - safe_rect.position.y,
                                safe_rect.end().y - p.y});

  // Every start position is joined to the recall end and the nearest of these segments counts.
  // With no start positions known, only the distance to the end is used.
  double sweep = d_end;
  if (!recall_start_positions.empty()) {
    sweep = segment_distance(p, recall_start_positions.front(), recall_end_pos);
    for (Vec2 s : recall_start_positions) sweep = std::min(sweep, segment_distance(p, s, recall_end_pos));
  }
  const double sc = sweep - (half_height + SWEEP_MARGIN);
  // With a half height of 50 the required distance is 170. A sweep of 300 is capped at 4.2 * 70 =
  // 294, one of 200 gives 4.2 * 30 = 126, and one of 150 gives -84 - 360 = -444. Extra room soon
  // stops paying, while entering the margin costs heavily.
  double sweep_score = 4.2 * std::min(sc, GOOD_CLEARANCE) + (sc < 0.0 ? 18.0 * sc : 0.0);

  // Starting at the cap gives a point with no other fighters around the full 2.2 * 42 = 92.4, the
  // same as one where all of them are far enough away.
  double cc = GOOD_CHARACTER_CLEARANCE;
  bool any = false;
  if (FighterRoster* registry = get_roster()) {
    const double own_radius = remembered_visual_radius(body);
    for (ActorBody* other : registry->get_alive_actors()) {
      if (!other || other == body) continue;
      // Gap between the two visual circles less the padding, so it turns negative before they
      // touch.
      double c = p.distance_to(other->get_global_position()) - own_radius - remembered_visual_radius(other) - CHARACTER_PADDING;
      cc = any ? std::min(cc, c) : c;
      any = true;
    }
  }
  double character_score = 2.2 * std::min(cc, GOOD_CHARACTER_CLEARANCE) + (cc < 0.0 ? 18.0 * cc : 0.0);
  double wall_penalty = 8.0 * std::max(0.0, WALL_CLEARANCE - wall);
  return sweep_score + character_score + 0.28 * std::min(d_rm, d_end) - 0.5 * move_error - wall_penalty;
}

// Finds or creates the shared parent node of the afterimages. It belongs under the fighter
// container, or under the scene if there is none, and a layer found directly under the scene is
// moved into the container instead of being duplicated.
engine::Node2D* GorvakAbility::get_afterimage_layer() const {
  engine::Node* scene = battle_scene(this);
  if (!scene) return dynamic_cast<engine::Node2D*>(world_effects_layer(*this));
  engine::Node* parent = fighter_container(*this);
  if (!parent) parent = scene;
  const StringName name(AFTERIMAGE_LAYER_NAME);
  auto* layer = dynamic_cast<engine::Node2D*>(parent->get_child_by_name(name));
  if (!layer) {
    layer = dynamic_cast<engine::Node2D*>(scene->get_child_by_name(name));
    if (layer && layer->get_parent() != parent) layer->reparent(parent, true);
  }
  if (!layer) layer = parent->make_child<engine::Node2D>(name);
  layer->set_z_index(0);
  layer->set_z_as_relative(true);
  // Checked at every call, so the layer returns to first place if other children have come ahead
  // of it since.
  if (layer->get_index() != 0) parent->move_child(layer, 0);
  return layer;
}

// Spaces the images evenly from start to end, growing more opaque towards the end. The returned
// list belongs to one counter, while active_afterimages_ tracks the images of all of them. Both
// hold weak handles because the images free themselves.
std::vector<engine::Weak<engine::Sprite2D>> GorvakAbility::plot_counter_afterimages(Vec2 start, Vec2 end,
                                                                                   bool face_left) {
  std::vector<engine::Weak<engine::Sprite2D>> mine;
  engine::Node2D* layer = get_afterimage_layer();
  if (!layer) return mine;
  auto texture = engine::load_texture(AFTERIMAGE_TEXTURE);
  const ActorDefinition* def = get_definition();
  const float scale = def ? def->get_animation_scale_vector(ANIM_IDLE).x : 1.0f;
  const int n = std::max(counter_afterimage_count, 1);
  for (int i = 0; i < n; ++i) {
    // Four images get ratios 0, 1/3, 2/3 and 1 and alphas 0.18, 0.36, 0.54 and 0.72. A single
    // image stays at the start, and its separate case avoids dividing by zero.
    float ratio = n == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(n - 1);
    auto* image = layer->make_child<engine::Sprite2D>(StringName("GorvakAfterimage"));
    image->set_texture(texture);
    image->set_flip_h(face_left);
    image->set_scale(Vec2(scale, scale));
    image->set_modulate(AFTERIMAGE_TINT.with_alpha(0.18f + 0.54f * ratio));
    image->set_z_index(0);
    image->set_global_position(start + (end - start) * ratio);
    mine.emplace_back(image);
    active_afterimages_.emplace_back(image);
  }
  return mine;
}

// Sets the images off one after another, the one nearest the start first, each taking the full
// recall time to reach the end. With 0.3 seconds and three images they leave at 0, 0.1 and 0.2,
// and the task ends at 0.5.
engine::Task GorvakAbility::recall_afterimages(std::vector<engine::Weak<engine::Sprite2D>> images, Vec2 end) {
  if (images.empty()) co_return;
  const double step = counter_afterimage_recall_time / static_cast<double>(images.size());
  const double time = counter_afterimage_recall_time;
  for (size_t i = 0; i < images.size(); ++i) {
    // An image may have been cleared during one of the waits, so each handle is checked just
    // before its tween is made.
    if (engine::Sprite2D* image = images[i].get(); image && !image->is_queued_for_deletion()) {
      const Vec2 scale = image->get_scale() * 0.82f;
      engine::Tween* t = image->create_tween();
      t->set_parallel(true);
      t->tween_vec2_from_current([image] { return image->get_global_position(); },
                                 [image](Vec2 p) { image->set_global_position(p); }, end, time);
      t->tween_float_from_current([image] { return image->get_opacity(); },
                                  [image](double a) { image->set_opacity(a); }, 0.0, time);
      t->tween_vec2_from_current([image] { return image->get_scale(); }, [image](Vec2 s) { image->set_scale(s); },
                                 scale, time);
      // Ends the parallel group, so the image is freed only after its move, fade and shrink are
      // done.
      t->chain();
      t->tween_callback([image] { image->queue_free(); });
    }
    if (i + 1 < images.size()) co_await wait_real_seconds(step);
  }
  co_await wait_real_seconds(time);
}

void GorvakAbility::clear_afterimages(const std::vector<engine::Weak<engine::Sprite2D>>& images) {
  // An empty list clears every tracked image; a counter's own list clears only its own.
  const std::vector<engine::Weak<engine::Sprite2D>>& doomed = images.empty() ? active_afterimages_ : images;
  // The list may be active_afterimages_ itself, so all images are queued before anything is erased
  // from it.
  for (const auto& handle : doomed)
    if (engine::Sprite2D* image = handle.get()) image->queue_free();
  // Queued images can still be reached through their handles, so they are dropped by their
  // deletion mark. Handles of images that finished by themselves go at the same time.
  std::erase_if(active_afterimages_, [](const engine::Weak<engine::Sprite2D>& h) {
    engine::Sprite2D* image = h.get();
    return !image || image->is_queued_for_deletion();
  });
}

// Counts without pruning, so handles left by finished recalls stay in the list but do not add to
// the number.
int GorvakAbility::active_afterimage_count() const {
  int n = 0;
  for (const auto& h : active_afterimages_)
    if (engine::Sprite2D* image = h.get(); image && !image->is_queued_for_deletion()) ++n;
  return n;
}

}  // namespace game
