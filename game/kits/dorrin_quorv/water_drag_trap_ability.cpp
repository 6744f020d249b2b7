/*
 * Runs a trap that waits for an enemy, raises a hand, and hands the enemy it catches to a drag
 * status. begin_trap() must be called first, as the tick does nothing in IDLE; from there the tick
 * moves the state through WAITING, EXTENDING and DRAGGING. Two area searches decide the outcome:
 * one starts the hand, and a second, when the hand is up, picks the victim. Failures and the
 * normal end all meet in finish(), which removes the pictures, emits trap_finished once and then
 * removes the trap.
 */
#include "game/kits/dorrin_quorv/water_drag_trap_ability.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/core/registry.hpp"
#include "engine/core/tween.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/animated_sprite2d.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/ability_controller.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/status_controller.hpp"
#include "game/kits/dorrin_quorv/dorrin_keys.hpp"
#include "game/kits/dorrin_quorv/water_dragged_status.hpp"

namespace game {

// Registered under the same key that the hat ability passes to add_ability(), so the two must stay
// equal.
ARENA_REGISTER_COMPONENT(dorrin_keys::TRAP_SCRIPT, WaterDragTrapAbility);

namespace {
const StringName FLOW_ANIMATION("flow");

bool present(const ActorBody* a) { return a && !a->is_queued_for_deletion(); }

// Pads the index to three digits: index 7 gives the stem followed by _007. The buffer has room for
// any int, so larger indexes simply get longer.
std::string frame_path(const char* stem, int index) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "_%03d", index);
  return std::string(stem) + buf;
}
}  // namespace

std::shared_ptr<engine::SpriteFrames> load_kit_frames(const char* stem, int count, StringName animation, double fps,
                                                       bool loop) {
  auto frames = std::make_shared<engine::SpriteFrames>();
  frames->add_animation(animation);
  frames->set_animation_speed(animation, fps);
  frames->set_animation_loop(animation, loop);
  int loaded = 0;
  for (int i = 0; i < count; ++i)
    if (auto texture = engine::load_texture(frame_path(stem, i))) {
      // Frames are appended, so a missing one closes up and shortens the animation instead of
      // leaving a blank.
      frames->add_frame(animation, std::move(texture));
      ++loaded;
    }
  return loaded > 0 ? frames : nullptr;
}

// Y grows downwards, so the feet are the body centre plus half the shape's height. A rectangle 90
// high whose collision node sits at (0, -10) gives a point 45 - 10 = 35 below the actor. Without a
// usable shape the definition's radius serves, or 42 without a definition; an absent actor yields
// the origin.
Vec2 WaterDragTrapAbility::get_actor_feet_position(const ActorBody* actor) {
  if (!present(actor)) return Vec2();
  double bottom = actor->definition ? actor->definition->body_radius : FALLBACK_BOTTOM;
  if (engine::CollisionShape2D* collision = actor->get_body_collision()) {
    const engine::Shape2D& shape = collision->get_shape();
    if (!shape.is_none()) {
      switch (shape.kind) {
        case engine::Shape2D::Kind::Circle: bottom = shape.radius; break;
        case engine::Shape2D::Kind::Rectangle: bottom = 0.5 * shape.size.y; break;
        case engine::Shape2D::Kind::Capsule: bottom = 0.5 * shape.height; break;
        case engine::Shape2D::Kind::ConvexPolygon: {
          // Polygon points are relative to the shape's centre, so the largest y is the lowest
          // point. Starting from zero keeps the result from rising above that centre.
          double lowest = 0.0;
          for (Vec2 p : shape.points) lowest = std::max(lowest, static_cast<double>(p.y));
          bottom = lowest;
          break;
        }
        default: bottom = FALLBACK_BOTTOM; break;
      }
      return actor->get_global_position() + collision->get_position() + Vec2(0.0f, static_cast<float>(bottom));
    }
  }
  return actor->get_global_position() + Vec2(0.0f, static_cast<float>(bottom));
}

// Takes over the drag settings, clamped to usable ranges, and searches at once, so an enemy
// already on the spot starts the hand without waiting for a tick.
void WaterDragTrapAbility::begin_trap(ActorBody* source, ActorBody* preferred, Vec2 point, double damage_per_second,
                                      double p_drag_duration, double p_drag_down_distance, int p_drag_priority,
                                      double p_trap_lifetime) {
  source_actor = source;
  preferred_target = preferred;
  trap_position = point;
  drag_damage_per_second = std::max(damage_per_second, 0.0);
  // The tick divides by this duration, so it must stay above zero.
  drag_duration = std::max(p_drag_duration, 0.05);
  drag_down_distance = std::max(p_drag_down_distance, 0.0);
  drag_priority = p_drag_priority;
  // A negative lifetime, which is the default argument, keeps the trap's own tuned value.
  if (p_trap_lifetime >= 0.0) trap_lifetime = std::max(p_trap_lifetime, 0.05);
  state_ = State::WAITING;
  elapsed_ = detect_timer_ = drag_elapsed_ = 0.0;
  captured_.reset();
  show_water();
  try_trigger();
}

// Leaves out whether the actor is alive, because a running drag is kept on a victim that dies;
// is_valid_capture_target() adds that test for new catches. Once the source is gone there is no
// team to compare, so any other present actor passes.
bool WaterDragTrapAbility::is_capture_target_present(const ActorBody* actor) const {
  if (!present(actor)) return false;
  const ActorBody* source = source_actor.get();
  if (actor == source) return false;
  return !(present(source) && actor->team_id == source->team_id);
}

bool WaterDragTrapAbility::is_valid_capture_target(const ActorBody* actor) const {
  return is_capture_target_present(actor) && actor->is_alive();
}

// Returns the preferred target if it is among the hits, otherwise the first valid fighter in the
// order the query reports them. The query is capped at 24 bodies, and hits that are not fighters
// use up that cap too.
ActorBody* WaterDragTrapAbility::find_actor_in_area(Vec2 size, Vec2 centre) const {
  engine::SceneTree* tree = get_tree();
  engine::PhysicsWorld* world = tree ? engine::find_physics_world(*tree) : nullptr;
  if (!world) return nullptr;
  std::vector<const engine::Node*> exclude;
  if (ActorBody* source = source_actor.get()) exclude.push_back(source);
  Vec2 extent(std::max(size.x, 1.0f), std::max(size.y, 1.0f));
  ActorBody* first = nullptr;
  ActorBody* preferred = preferred_target.get();
  for (engine::PhysicsBody2D* body :
       world->intersect_shape(engine::Shape2D::rectangle(extent), centre, 0.0f, exclude, 0xFFFFFFFFu,
                              QUERY_MAX_RESULTS)) {
    auto* actor = dynamic_cast<ActorBody*>(body);
    if (!is_valid_capture_target(actor)) continue;
    if (actor == preferred) return actor;
    if (!first) first = actor;
  }
  return first;
}

void WaterDragTrapAbility::try_trigger() {
  if (state_ != State::WAITING) return;
  // Raising the centre by half the height puts the bottom edge of the area on the trap point. With
  // 176 by 150 it reaches 88 to each side and 150 up.
  ActorBody* found = find_actor_in_area(trigger_area_size, trap_position - Vec2(0.0f, 0.5f * trigger_area_size.y));
  if (!found) return;
  // Provisional: grab() searches again and may catch someone else or no one.
  captured_ = found;
  state_ = State::EXTENDING;
  elapsed_ = 0.0;
  show_hand();
  play_actor_sound(get_body(), this, dorrin_keys::AUDIO_EMERGE, EMERGE_PRIORITY, dorrin_keys::COOLDOWN_EMERGE,
                   EMERGE_COOLDOWN);
}

void WaterDragTrapAbility::grab() {
  // The smaller area follows the hand: 0.45 of the end offset of -44 moves the centre 19.8 up, so
  // with a height of 150 it covers from 94.8 above the trap point to 55.2 below it.
  ActorBody* victim = find_actor_in_area(grab_area_size, trap_position + hand_end_offset * 0.45f);
  if (!victim) {
    // The fighter that set off the trap got away, so it is forgotten and trap_finished reports
    // nullptr.
    captured_.reset();
    finish();
    return;
  }
  StatusController* statuses = victim->get_status_controller();
  if (!is_valid_capture_target(victim) || !statuses) {
    finish();
    return;
  }
  // An earlier drag on the victim is replaced, so two drags do not pull at once.
  if (BaseStatus* old = statuses->get_status(WaterDraggedStatus::NODE_NAME)) statuses->remove_status(old);
  auto* status = statuses->add_status_as<WaterDraggedStatus>(dorrin_keys::DRAGGED_SCRIPT,
                                                            WaterDraggedStatus::NODE_NAME);
  if (!status) {
    finish();
    return;
  }
  // The connection, status_ and the state are all in place before begin_drag(), so a drag that
  // ends right there is still handled as one.
  status->drag_finished.connect(this, &WaterDragTrapAbility::on_drag_finished);
  status_ = status;
  captured_ = victim;
  drag_elapsed_ = 0.0;
  state_ = State::DRAGGING;
  status->begin_drag(source_actor.get(), drag_damage_per_second, drag_duration, drag_down_distance, drag_priority);
}

void WaterDragTrapAbility::on_drag_finished(ActorBody* victim) {
  // The trap may already have finished on its own, for example when its owner died, and must not
  // finish twice.
  if (state_ == State::FINISHED) return;
  captured_ = victim;
  finish();
}

void WaterDragTrapAbility::on_physics_tick(double delta) {
  if (state_ == State::IDLE || state_ == State::FINISHED) return;
  ActorBody* owner = get_body();
  BattleState* battle = get_battle();
  const bool owner_alive = present(owner) && owner->is_alive();
  if (state_ == State::DRAGGING) {
    // The trap does not time the drag; the status does, and reports through on_drag_finished().
    // These checks catch the cases where that report may not come: owner dead, motion stopped,
    // status gone or victim gone.
    ActorBody* victim = captured_.get();
    if (!owner_alive || !battle || !battle->is_actor_motion_active() || !status_ ||
        !is_capture_target_present(victim)) {
      finish();
      return;
    }
    drag_elapsed_ += delta;
    if (auto* hand = dynamic_cast<engine::Node2D*>(hand_.get())) {
      // The hand sinks in step with the drag: with 78 units over 2.2 s it is 39 down after 1.1 s.
      // The clamp holds it at full depth if the status runs a little longer.
      const double sink = drag_down_distance * std::clamp(drag_elapsed_ / drag_duration, 0.0, 1.0);
      hand->set_global_position(trap_position + hand_end_offset + Vec2(0.0f, static_cast<float>(sink)));
    }
    return;
  }
  if (!owner_alive || !battle || !battle->is_battle_active()) {
    finish();
    return;
  }
  elapsed_ += delta;
  if (state_ == State::WAITING) {
    detect_timer_ -= delta;
    if (detect_timer_ <= 0.0) {
      // Searching at intervals spares a physics query on each tick; at most one search runs per
      // tick, however long the tick was.
      detect_timer_ = detect_interval;
      try_trigger();
    }
    // The state is read again because try_trigger() may just have started the hand. Testing the
    // lifetime after the search gives an enemy arriving on the last tick its chance.
    if (state_ == State::WAITING && elapsed_ >= trap_lifetime) finish();
    return;
  }
  if (state_ == State::EXTENDING && elapsed_ >= hand_extend_time) grab();
}

// Prefers the shared projectile root, then the owner's vfx_root, then the trap itself, so there is
// a parent in any case.
engine::Node* WaterDragTrapAbility::picture_parent() {
  if (context)
    if (engine::Node2D* root = context->projectile_root.get()) return root;
  if (ActorBody* owner = get_body()) {
    owner->resolve_nodes();
    if (owner->vfx_root) return owner->vfx_root;
  }
  return this;
}

void WaterDragTrapAbility::show_water() {
  if (water_) return;
  auto frames = load_kit_frames(dorrin_keys::FLOW_FOLDER, dorrin_keys::FLOW_FRAMES, FLOW_ANIMATION,
                                flow_animation_speed, true);
  if (!frames) return;
  auto* water = picture_parent()->make_child<engine::AnimatedSprite2D>(StringName("WaterDragFlow"));
  // Keeps the water at the trap point even when the parent is the owner's vfx_root and the owner
  // moves.
  water->set_top_level(true);
  water->set_sprite_frames(std::move(frames));
  water->set_scale(Vec2(static_cast<float>(flow_scale), static_cast<float>(flow_scale)));
  water->set_global_position(trap_position);
  water->set_z_as_relative(false);
  // Drawn one layer above the hand, 1010 against 1009, so the hand seems to come out of the water.
  water->set_z_index(WATER_Z);
  water->play(FLOW_ANIMATION);
  water_ = water;
}

void WaterDragTrapAbility::show_hand() {
  if (hand_) return;
  auto texture = engine::load_texture(dorrin_keys::HAND_IMAGE);
  if (!texture) return;
  auto* hand = picture_parent()->make_child<engine::Sprite2D>(StringName("WaterDragHand"));
  hand->set_top_level(true);
  hand->set_texture(std::move(texture));
  hand->set_z_as_relative(false);
  hand->set_z_index(HAND_Z);
  const Vec2 from = trap_position + hand_start_offset;
  const Vec2 to = trap_position + hand_end_offset;
  const float s = static_cast<float>(hand_scale);
  hand->set_global_position(from);
  // Starts almost flat and stretches to full height while it rises, by default from 54 below the
  // trap point to 44 above it.
  hand->set_scale(Vec2(s, 0.001f));
  hand_ = hand;
  engine::Tween* rise = hand->create_tween();
  if (!rise) return;
  // Position and scale run side by side; in sequence the rise would take twice hand_extend_time
  // and grab() would come halfway through.
  rise->set_parallel(true);
  // The raw pointer relies on the tween being created on the hand and ending with it.
  rise->tween_vec2([hand](Vec2 p) { hand->set_global_position(p); }, from, to, hand_extend_time)
      ->set_ease(engine::Ease::BackOut);
  rise->tween_vec2([hand](Vec2 v) { hand->set_scale(v); }, Vec2(s, 0.001f), Vec2(s, s), hand_extend_time)
      ->set_ease(engine::Ease::BackOut);
}

void WaterDragTrapAbility::remove_pictures() {
  // The hand's rise is bound to the hand, so it goes with it.
  if (engine::Node* water = water_.get()) water->queue_free();
  if (engine::Node* hand = hand_.get()) hand->queue_free();
  water_.reset();
  hand_.reset();
}

void WaterDragTrapAbility::finish() {
  if (state_ == State::FINISHED) return;
  // Set before anything is emitted, so a listener that leads back here returns at once.
  state_ = State::FINISHED;
  remove_pictures();
  // A listener may delete the trap while trap_finished is being emitted, so members are touched
  // afterwards only if this reference still holds.
  engine::Weak<WaterDragTrapAbility> self(this);
  if (!event_raised_) {
    event_raised_ = true;
    trap_finished.emit(captured_.get());
  }
  if (!self || is_queued_for_deletion()) return;
  ActorBody* owner = get_body();
  if (AbilityController* abilities = owner ? owner->get_ability_controller() : nullptr)
    abilities->remove_ability(this);
  else
    queue_free();
}

// Emits nothing, so an owner waiting for trap_finished must also watch for the trap disappearing.
void WaterDragTrapAbility::teardown() { remove_pictures(); }

engine::AnimatedSprite2D* WaterDragTrapAbility::get_water() const {
  return dynamic_cast<engine::AnimatedSprite2D*>(water_.get());
}
engine::Sprite2D* WaterDragTrapAbility::get_hand() const { return dynamic_cast<engine::Sprite2D*>(hand_.get()); }

}  // namespace game
