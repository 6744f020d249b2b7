// The tiger's execution: the check for an opponent at or below the
// threshold, the crouching windup, the pounce through everything, the bite
// shown as two rows of teeth snapping shut over the victim, and the blood
// aura that shows the execution pool.
#include <algorithm>
#include <cmath>

#include "engine/core/canvas_layer.hpp"
#include "engine/core/platform.hpp"
#include "engine/render/animated_sprite2d.hpp"
#include "engine/render/camera2d.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/kits/tiger/tiger_ability.hpp"
#include "game/kits/tiger/tiger_effects.hpp"
#include "game/kits/tiger/tiger_keys.hpp"

namespace game {

using namespace tiger_keys;

namespace {
// These times fit together: the teeth are shut after 0.08 s, when bite() deals its damage, and
// gone after 0.22 s. The animation lock is dropped 0.3 s after the damage, 0.38 s into the bite.
constexpr double BITE_CLOSE_TIME = 0.08;
constexpr double BITE_HOLD_TIME = 0.02;
constexpr double BITE_FADE_TIME = 0.12;
constexpr double BITE_RECOVER_DELAY = 0.3;
}  // namespace

// Everything follows from the victim's radius. Radius 32 gives a height of 140.8, a width of
// 253.44 and a gap of 28.16; radius 42 would give a width of 332.64 and is held to 320. An image
// width of 0, as for a texture that did not load, takes the fixed scale instead of dividing by it.
TigerAbility::TeethSizes TigerAbility::teeth_sizes(double body_radius, double image_width) {
  TeethSizes s;
  s.height = 4.4 * body_radius;
  s.width = std::clamp(1.8 * s.height, 120.0, 320.0);
  s.scale = image_width > 0.0 ? s.width / image_width : 0.25;
  s.gap = std::max(24.0, 0.2 * s.height);
  return s;
}

// The pool itself is not capped here; only the aura's size is.
void TigerAbility::add_execute_pool(double amount) {
  execute_pool += amount;
  redraw_blood_aura();
}

// Rebuilds the circles from nothing on each change. Children are detached as they are freed, so
// the count falls at once and the clearing loop ends. An empty pool leaves no circles.
void TigerAbility::redraw_blood_aura() {
  engine::Node2D* aura = blood_aura_.get();
  if (!aura) return;
  while (aura->get_child_count() > 0) aura->get_child(0)->detach_and_free();
  if (execute_pool <= 0.0) return;
  // A quarter of FULL_AURA_POOL or less shows the smallest aura, with radii 13.75 and 7.5. Half
  // gives 27.5 and 15, and anything from the full amount upward 55 and 30.
  double intensity = std::clamp(execute_pool / FULL_AURA_POOL, 0.25, 1.0);
  tiger_effects::add_circle(aura, 55.0 * intensity, 64, 4.0 * intensity, engine::Color(1.0f, 0.02f, 0.02f, 0.75f), 0);
  tiger_effects::add_circle(aura, 30.0 * intensity, 48, 2.5 * intensity, engine::Color(1.0f, 0.35f, 0.05f, 0.6f), 0);
}

void TigerAbility::execution_check() {
  if (execute_cooldown_timer_ > 0.0 || is_executing_pounce_ || is_in_execute_windup_) return;
  // The first low opponent in the container's order, not the weakest nor the nearest.
  ActorBody* body = get_body();
  for (ActorBody* a : living_beside()) {
    if (!is_opponent(body, a)) continue;
    auto* health = a->controller<HealthController>();
    if (!health || !health->is_alive()) continue;
    // Health exactly at the threshold counts as low enough.
    if (health->current_hp <= execute_threshold) {
      start_windup(a);
      return;
    }
  }
}

// Two clocks start here: execute_windup_timer_ runs down to the earliest moment of the pounce,
// total_windup_elapsed_ runs up to the moment the tiger gives up. A roar being charged is dropped
// in favour of the execution.
void TigerAbility::start_windup(ActorBody* target) {
  ActorBody* body = get_body();
  if (is_in_execute_windup_ || is_executing_pounce_ || !is_enemy_of(body, target)) return;
  is_charging_roar_ = false;
  is_in_execute_windup_ = true;
  windup_target_ = target;
  execute_windup_timer_ = execute_windup_time;
  total_windup_elapsed_ = 0.0;
  body->set_linear_velocity(Vec2());
  Vec2 d = target->get_global_position() - body->get_global_position();
  play_animation(ANIM_EXECUTE_CHARGE, 200, execute_windup_time + 2.0, d.x < 0.0f);
}

// Costs the full cooldown although no pounce took place; without it the next execution_check could
// crouch for the same opponent again at once.
void TigerAbility::give_up_windup() {
  is_in_execute_windup_ = false;
  windup_target_.reset();
  execute_cooldown_timer_ = execute_cooldown_time;
}

void TigerAbility::windup_step(double delta) {
  total_windup_elapsed_ += delta;
  if (execute_windup_timer_ > 0.0) execute_windup_timer_ -= delta;
  ActorBody* target = windup_target_.get();
  // Tested before the pounce, so a windup that reaches its maximum time is given up even if the
  // target is far enough away in that same step.
  if (!is_living(target) || total_windup_elapsed_ >= execute_max_windup_time) {
    give_up_windup();
    return;
  }
  ActorBody* body = get_body();
  // Zeroed here, before the movement controller resolves the step: other requests still decide.
  body->set_linear_velocity(Vec2());
  Vec2 d = target->get_global_position() - body->get_global_position();
  play_animation(ANIM_EXECUTE_CHARGE, 200, 0.3, d.x < 0.0f);
  // A target nearer than min_execute_distance does not cancel the windup. The tiger stays crouched
  // until the distance opens up or the maximum time runs out.
  if (execute_windup_timer_ <= 0.0 && d.length() >= min_execute_distance) {
    // The windup state is cleared before the pounce sets its own, so the two never hold together.
    // The local pointer keeps the target after the reset.
    is_in_execute_windup_ = false;
    windup_target_.reset();
    start_pounce(target);
  }
}

void TigerAbility::start_pounce(ActorBody* target) {
  ActorBody* body = get_body();
  if (is_executing_pounce_ || !is_enemy_of(body, target)) return;
  is_executing_pounce_ = true;
  pounce_target_ = target;
  pounce_timer_ = execute_pounce_max_duration;
  // Saved before being zeroed, for end_pounce to put back. The guard above matters here too: a
  // second start during a pounce would save the zeros as the originals.
  original_collision_layer_ = body->get_collision_layer();
  original_collision_mask_ = body->get_collision_mask();
  body->set_collision_layer(0);
  body->set_collision_mask(0);
  play_sound(SFX_EXECUTE_ROAR);
  Vec2 d = target->get_global_position() - body->get_global_position();
  play_animation(ANIM_EXECUTE_POUNCE, 200, execute_pounce_max_duration + 0.2, d.x < 0.0f);
}

void TigerAbility::pounce_step(double delta) {
  pounce_timer_ -= delta;
  ActorBody* target = pounce_target_.get();
  if (!is_living(target)) {
    end_pounce();
    return;
  }
  ActorBody* body = get_body();
  Vec2 offset = target->get_global_position() - body->get_global_position();
  const double distance = offset.length();
  // A zero offset has no direction to normalize, so the tiger then heads right.
  Vec2 dir = offset.length_squared() > 0.0f ? offset.normalized() : Vec2(1.0f, 0.0f);
  if (auto* movement = body->controller<MovementController>())
    movement->submit_request(MovementRequest::set_velocity(this, dir * execute_pounce_speed, 200, MOVE_POUNCE));
  const bool left = dir.x < 0.0f;
  play_animation(ANIM_EXECUTE_POUNCE, 200, 0.3, left);
  if (engine::AnimatedSprite2D* sprite = body->get_animated_sprite()) {
    sprite->set_flip_h(left);
    // A flipped sprite already faces left, so half a turn is taken off: straight left gives a
    // rotation of 0, and a direction of 135 degrees gives -45.
    sprite->set_rotation(dir.angle() - (left ? engine::PI : 0.0));
  }
  // Distance is checked before the timer, so a tiger that arrives on the last step still bites.
  // Running out of time ends the pounce without a bite and leaves the pool as it was.
  if (distance <= BITE_DISTANCE) {
    body->set_linear_velocity(Vec2());
    // Collision, animation and cooldown are put in order first, so the bite starts from a finished
    // pounce. It uses the local target, since end_pounce resets pounce_target_.
    end_pounce();
    execute_target(target);
  } else if (pounce_timer_ <= 0.0) {
    end_pounce();
  }
}

// The lock priority is pushed far down first, so that the default animation, asked for with 0, can
// follow the execution's 200. The rotation is reset because pounce_step turns the sprite along its
// path.
void TigerAbility::drop_animation_lock_to_default() {
  ActorBody* body = get_body();
  if (!body) return;
  if (auto* anim = body->controller<AnimationController>()) {
    anim->set_lock_time(0.0);
    anim->set_lock_priority(-999999);
  }
  const ActorDefinition* def = get_definition();
  play_animation(def ? def->default_animation : ANIM_IDLE, 0, 0.1, body->get_linear_velocity().x < 0.0f);
  if (engine::AnimatedSprite2D* sprite = body->get_animated_sprite()) sprite->set_rotation(0.0);
}

// Shared by the three ways a pounce ends: target lost, bite reached, time run out. Each one starts
// the full cooldown.
void TigerAbility::end_pounce() {
  is_executing_pounce_ = false;
  pounce_target_.reset();
  drop_animation_lock_to_default();
  ActorBody* body = get_body();
  body->set_collision_layer(original_collision_layer_);
  body->set_collision_mask(original_collision_mask_);
  body->set_linear_velocity(Vec2());
  execute_cooldown_timer_ = execute_cooldown_time;
}

// The pool is spent before any check, so it is gone even when the target turns out not to be an
// enemy and no bite follows.
void TigerAbility::execute_target(ActorBody* target) {
  execute_pool = 0.0;
  redraw_blood_aura();
  ActorBody* body = get_body();
  if (!is_enemy_of(body, target)) return;
  engine::SceneTree* tree = get_tree();
  if (!tree || !tree->root()) return;
  const Vec2 p = target->get_global_position();
  // The overlay is a canvas layer of its own, so the world position is converted to canvas
  // coordinates once, here. The teeth then stay at that spot even if the victim moves on.
  const Vec2 s = engine::world_canvas_transform(tree).xform(p);
  if (engine::CanvasLayer* old = teeth_overlay_.get()) old->queue_free();
  auto* overlay = tree->root()->make_child<engine::CanvasLayer>(engine::StringName("TigerTeethOverlay"));
  overlay->set_layer(BITE_OVERLAY_LAYER);
  teeth_overlay_ = overlay;
  auto top_tex = engine::load_texture(TOOTH_TOP_TEXTURE);
  const ActorDefinition* def = target->definition.get();
  TeethSizes size = teeth_sizes(def ? def->body_radius : 42.0, top_tex ? top_tex->get_width() : 0.0);
  const double tooth_h = top_tex ? top_tex->get_height() * size.scale : 0.0;
  struct Row {
    const char* name;
    const char* texture;
    double sign;
  } rows[] = {{"UpperTeeth", TOOTH_TOP_TEXTURE, -1.0}, {"LowerTeeth", TOOTH_BOTTOM_TEXTURE, 1.0}};
  for (const Row& row : rows) {
    auto* teeth = overlay->make_child<engine::Sprite2D>(engine::StringName(row.name));
    teeth->set_texture(engine::load_texture(row.texture));
    teeth->set_scale(Vec2(static_cast<float>(size.scale), static_cast<float>(size.scale)));
    teeth->set_z_index(100);
    // The sign puts the upper row above the victim and the lower row below. Each moves from 0.7 of
    // the tooth height to the gap, so the rows stop short of the centre.
    const Vec2 from = s + Vec2(0.0f, static_cast<float>(row.sign * 0.7 * tooth_h));
    const Vec2 to = s + Vec2(0.0f, static_cast<float>(row.sign * size.gap));
    teeth->set_position(from);
    engine::Tween* t = teeth->create_tween();
    t->tween_vec2([teeth](Vec2 v) { teeth->set_position(v); }, from, to, BITE_CLOSE_TIME)
        ->set_ease(engine::Ease::QuadOut);
    t->tween_interval(BITE_HOLD_TIME);
    t->tween_float([teeth](double a) { teeth->set_opacity(a); }, 1.0, 0.0, BITE_FADE_TIME);
  }
  engine::Tween* life = overlay->create_tween();
  life->tween_interval(BITE_CLOSE_TIME + BITE_HOLD_TIME + BITE_FADE_TIME);
  life->tween_callback([overlay] { overlay->queue_free(); });
  // Raising the sequence makes a bite still waiting from before stop at its next check. The target
  // travels as a weak handle because it may vanish during the wait; p is kept for that case.
  start_task(bite(++bite_sequence_, engine::Weak<ActorBody>(target), p));
}

engine::Task TigerAbility::bite(int seq, engine::Weak<ActorBody> target, Vec2 p) {
  co_await engine::wait_seconds(BITE_CLOSE_TIME);
  if (seq != bite_sequence_) co_return;
  play_sound(engine::rng().randf() < 0.5 ? SFX_BITE_1 : SFX_BITE_2);
  ActorBody* victim = target.get();
  // A victim that died or vanished in the meantime still gets sound and particles, at the
  // remembered position, but no damage is submitted.
  const Vec2 impact = is_living(victim) ? victim->get_global_position() : p;
  ActorBody* body = get_body();
  tiger_effects::spawn_bite_particles(battle_scene(this), impact);
  if (is_living(victim) && body && context)
    if (DamageGate* gate = get_damage_gate())
      gate->submit_damage(DamageRequest::create(body, victim, execute_damage, impact, {TAG_EXECUTE, TAG_LETHAL}));
  co_await engine::wait_seconds(BITE_RECOVER_DELAY);
  // A newer bite has taken over by now, so the animation is left for that one to release.
  if (seq != bite_sequence_) co_return;
  drop_animation_lock_to_default();
}

}  // namespace game
