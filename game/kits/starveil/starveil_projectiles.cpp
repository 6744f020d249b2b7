/*
 * Moves the kit's shots and turns their contacts into damage. One type is an area moved by hand
 * along a straight line, the other a rigid body whose bounces the physics engine resolves. Both
 * are built as scenes with a sprite and a collision shape, then need configure before setup,
 * because setup reads the speed and lifetime that configure stores. A hit goes to the damage gate
 * first, then to hit_actor. A shot that ends inside the tree emits expired and queues itself for
 * deletion, and the finished_ flag lets that happen only once.
 */
#include "game/kits/starveil/starveil_projectiles.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/requests.hpp"
#include "game/kits/starveil/starveil_keys.hpp"

namespace game {

namespace {

using engine::Vec2;

constexpr float MIN_AIM_DISTANCE = 0.01f;
constexpr float MIN_SEGMENT_LENGTH = 0.01f;
constexpr double MIN_TRAVEL_DURATION = 0.05;
constexpr double MIN_LIFETIME = 0.05;
constexpr double MIN_FADE = 0.01;
// Lower bound for the sample spacing, so a tiny hit radius cannot split a step into a huge number
// of physics queries.
constexpr double MIN_SAMPLE_STEP = 12.0;
constexpr double SAMPLE_STEP_PER_RADIUS = 0.6;
// Elapsed time is a sum of steps: a hair under the travel time still counts as there.
constexpr double TIME_EPSILON = 1e-9;
constexpr int PROJECTILE_Z = 25;  // above the fighters

const engine::Color TRACER_BODY = engine::Color::rgba8(255, 196, 40);
const engine::Color TRACER_HEAD = engine::Color::rgba8(255, 246, 170);

// Returns a unit vector even when the two points coincide: below MIN_AIM_DISTANCE it points right,
// as a zero vector has no direction to normalise.
Vec2 unit_toward(Vec2 from, Vec2 to) {
  Vec2 d = to - from;
  return d.length() < MIN_AIM_DISTANCE ? Vec2(1.0f, 0.0f) : d.normalized();
}

// Projects p onto the line and clamps to the ends. With a (0,0), b (10,0) and p (5,3), t is 50 /
// 100 = 0.5 and the result is (5,0); p (14,3) gives t 1.4, clamped to 1, so b. A segment of almost
// no length returns a, which avoids dividing by zero.
Vec2 nearest_point_on_segment(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float length_squared = ab.length_squared();
  if (length_squared < MIN_SEGMENT_LENGTH * MIN_SEGMENT_LENGTH) return a;
  float t = std::clamp((p - a).dot(ab) / length_squared, 0.0f, 1.0f);
  return a + ab * t;
}

// The child names must stay those that sprite() and shape() search for. The circle of radius 1 is
// a placeholder that configure replaces.
std::unique_ptr<engine::Node> make_projectile_scene() {
  auto shot = std::make_unique<StarveilProjectile>();
  shot->make_child<engine::Sprite2D>(StarveilProjectile::SPRITE_NAME);
  shot->add_shape(engine::Shape2D::circle(1.0f), {}, StarveilProjectile::SHAPE_NAME);
  return shot;
}

std::unique_ptr<engine::Node> make_stone_scene() {
  auto stone = std::make_unique<StarveilStoneProjectile>();
  stone->make_child<engine::Sprite2D>(StarveilStoneProjectile::SPRITE_NAME);
  stone->add_shape(engine::Shape2D::circle(1.0f), {}, StarveilStoneProjectile::SHAPE_NAME);
  return stone;
}

}  // namespace

ARENA_REGISTER_SCENE(starveil_keys::PROJECTILE_SCENE, make_projectile_scene);
ARENA_REGISTER_SCENE(starveil_keys::STONE_SCENE, make_stone_scene);

// --- the flying blade or bullet ----------------------------------------------------------

StarveilProjectile::StarveilProjectile(engine::StringName name) : engine::Area2D(name) {
  set_collision_layer(COLLISION_LAYER);
  set_collision_mask(COLLISION_MASK);
  set_z_index(PROJECTILE_Z);
  body_entered.connect(this, &StarveilProjectile::on_body_entered);
}

// Looks up both children on the first call only, so they must be attached before anything calls
// this or shape(). A child added later under the same name is not found.
engine::Sprite2D* StarveilProjectile::sprite() {
  if (!parts_found_) {
    parts_found_ = true;
    sprite_ = dynamic_cast<engine::Sprite2D*>(get_child_by_name(SPRITE_NAME));
    shape_ = dynamic_cast<engine::CollisionShape2D*>(get_child_by_name(SHAPE_NAME));
  }
  return sprite_.get();
}

engine::CollisionShape2D* StarveilProjectile::shape() {
  // Called for its side effect: it fills shape_ on first use.
  sprite();
  return shape_.get();
}

// The area's collision shape and the queries of swept_test both come from here, so the two agree.
// Sizes below 1 are raised to 1, which keeps a zero or negative setting from giving an empty
// shape.
engine::Shape2D StarveilProjectile::hit_shape() const {
  if (settings_.hit_shape == HitShape::RECTANGLE)
    return engine::Shape2D::rectangle(
        Vec2(std::max(settings_.hit_rect_size.x, 1.0f), std::max(settings_.hit_rect_size.y, 1.0f)));
  return engine::Shape2D::circle(static_cast<float>(std::max(settings_.hit_radius, 1.0)));
}

void StarveilProjectile::configure(const Settings& settings) {
  settings_ = settings;
  // This offset is local to the children. The node itself is turned along the flight by setup, so
  // the picture and the shape end up at the sum of both angles.
  const float turn = static_cast<float>(settings_.visual_rotation_offset);
  if (engine::Sprite2D* image = sprite()) {
    image->set_texture(settings_.texture);
    const float s = static_cast<float>(settings_.visual_scale);
    image->set_scale(Vec2(s, s));
    image->set_rotation(turn);
  }
  if (engine::CollisionShape2D* area_shape = shape()) {
    area_shape->set_rotation(turn);
    area_shape->set_shape(hit_shape());
  }
}

// Starts the flight. The node should already be in the tree, because without one no lifetime timer
// is made.
void StarveilProjectile::setup(Vec2 start_pos, Vec2 target_position, ActorBody* owner_actor, DamageGate* combat) {
  set_global_position(start_pos);
  start_position_ = start_pos;
  target_position_ = target_position;
  owner_actor_ = owner_actor;
  combat_ = combat;
  direction_ = unit_toward(start_pos, target_position);
  const double distance = std::max(static_cast<double>(start_pos.distance_to(target_position)), 1.0);
  // Distance over speed, held between MIN_TRAVEL_DURATION and the lifetime: 575 pixels at speed
  // 1150 take 0.5 s. The upper bound is itself raised to the minimum, since std::clamp needs its
  // low bound not to exceed its high one.
  travel_duration_ = std::clamp(distance / std::max(settings_.speed, 1.0), MIN_TRAVEL_DURATION,
                                std::max(settings_.lifetime, MIN_TRAVEL_DURATION));
  elapsed_ = 0.0;
  hit_done_ = false;
  finished_ = false;
  fading_ = false;
  hit_cooldowns_.clear();
  set_rotation(direction_.angle());
  // Set only after owner, direction and counters are in place, because the physics step and the
  // contact handler ignore the projectile until then.
  set_up_ = true;
  if (engine::SceneTree* tree = get_tree()) {
    // A timer left from an earlier setup would otherwise cut the new flight short.
    if (lifetime_timer_) tree->cancel_timer(lifetime_timer_);
    lifetime_timer_ = tree->create_timer(
        std::max(settings_.lifetime, MIN_LIFETIME),
        [this] {
          // The timer has fired, so its id is cleared before finish; end_now then has nothing to
          // cancel.
          lifetime_timer_ = 0;
          finish(false);
        },
        this, engine::TimeMode::Game);
  }
}

// The presence of an entry is what blocks a hit, not its value. Even a cooldown of 0 therefore
// blocks until the next physics step removes it.
bool StarveilProjectile::has_hit_cooldown(const engine::Object* fighter) const {
  return fighter && hit_cooldowns_.count(fighter->get_instance_id()) > 0;
}

// Without a living owner object there is no team to compare with, so nobody can be hit.
bool StarveilProjectile::can_hit(const ActorBody* fighter) const {
  const ActorBody* owner = owner_actor_.get();
  if (!owner || !fighter || fighter == owner || fighter->is_queued_for_deletion()) return false;
  return fighter->team_id != owner->team_id && fighter->is_alive();
}

// Moves first, then checks the path just covered, and tests for arrival last, so the step that
// reaches the aim point can still hit. Each check can finish the projectile, hence the repeated
// tests of finished_. If the owner is no longer living, the shot ends before it moves.
void StarveilProjectile::_physics_process(double delta) {
  if (!set_up_ || finished_) return;
  ActorBody* owner = owner_actor_.get();
  if (!is_living(owner)) {
    finish(false);
    return;
  }
  elapsed_ += delta;
  for (auto it = hit_cooldowns_.begin(); it != hit_cooldowns_.end();) {
    it->second -= delta;
    // erase returns the next valid iterator; advancing an erased one would be undefined behaviour.
    it = it->second <= 0.0 ? hit_cooldowns_.erase(it) : std::next(it);
  }
  const Vec2 from = get_global_position();
  const Vec2 to = from + direction_ * static_cast<float>(settings_.speed * delta);
  set_global_position(to);
  line_scan(from, to);
  if (finished_) return;
  swept_test(from, to);
  if (finished_) return;
  // Without finish_at_target the shot flies past its aim point and lasts until a hit that expires
  // it, the lifetime timer or the loss of its owner.
  if (settings_.finish_at_target && elapsed_ + TIME_EPSILON >= travel_duration_) {
    finish(false);
    return;
  }
  // Only the picture spins. The collision shape and the angle used in swept_test do not follow it.
  if (settings_.spin_speed != 0.0)
    if (engine::Sprite2D* image = sprite())
      image->set_rotation(image->get_rotation() + static_cast<float>(settings_.spin_speed * delta));
}

// Compares the centre of each living fighter with the whole segment of this step, so a fast
// circular shot cannot jump over one between two positions. The reach is hit_radius alone, without
// the size of the fighter's body. It stops after one hit, taken in roster order rather than by
// distance along the path.
void StarveilProjectile::line_scan(Vec2 from, Vec2 to) {
  if (settings_.hit_shape != HitShape::CIRCLE) return;
  if (hit_done_ && settings_.expires_on_hit) return;
  ActorBody* owner = owner_actor_.get();
  FighterRoster* roster = roster_of(owner);
  if (!roster) return;
  const float reach = static_cast<float>(settings_.hit_radius);
  for (ActorBody* fighter : roster->get_alive_actors()) {
    if (!can_hit(fighter)) continue;
    const Vec2 centre = fighter->get_global_position();
    const Vec2 nearest = nearest_point_on_segment(centre, from, to);
    if (nearest.distance_to(centre) > reach) continue;
    if (try_hit(fighter, nearest)) return;
  }
}

// Places the hit shape at points along the step and asks the physics world what it overlaps, which
// also covers rectangles and the fighters' real body shapes. It runs after line_scan, so a
// piercing circle may strike one fighter there and another here in the same step.
void StarveilProjectile::swept_test(Vec2 from, Vec2 to) {
  if (hit_done_ && settings_.expires_on_hit) return;
  engine::SceneTree* tree = get_tree();
  engine::PhysicsWorld* world = tree ? engine::find_physics_world(*tree) : nullptr;
  if (!world) return;
  // With a hit_radius of 42 the spacing is 25.2 pixels. A step of 60 pixels gives ceil(2.38) = 3
  // samples, and the loop below tests 4 points because it includes both ends. A step of no length
  // still counts as one sample, which avoids dividing by zero.
  const double sample_step = std::max(SAMPLE_STEP_PER_RADIUS * settings_.hit_radius, MIN_SAMPLE_STEP);
  const int samples = std::max(static_cast<int>(std::ceil(from.distance_to(to) / sample_step)), 1);
  const engine::Shape2D shape = hit_shape();
  // Must match the angle of the real collision shape: the node's rotation plus the offset set in
  // configure.
  const float turn = direction_.angle() + static_cast<float>(settings_.visual_rotation_offset);
  std::vector<const engine::Node*> exclude;
  if (ActorBody* owner = owner_actor_.get()) exclude.push_back(owner);
  for (int k = 0; k <= samples; ++k) {
    const Vec2 point = from + (to - from) * (static_cast<float>(k) / static_cast<float>(samples));
    for (engine::PhysicsBody2D* body :
         world->intersect_shape(shape, point, turn, exclude, get_collision_mask(), MAX_QUERY_RESULTS)) {
      auto* fighter = dynamic_cast<ActorBody*>(body);
      // One new fighter per step at most: the rest wait for the next sample of the next step.
      if (fighter && try_hit(fighter, point)) return;
    }
  }
}

// A third way to reach try_hit, alongside the two scans. The per-fighter cooldown keeps one
// contact seen by several of them from counting twice.
void StarveilProjectile::on_body_entered(engine::Node* body) {
  if (!set_up_ || finished_) return;
  if (auto* fighter = dynamic_cast<ActorBody*>(body)) try_hit(fighter, get_global_position());
}

// The gate that all hit detection passes through. True means that the hit was accepted, even if
// the damage gate is gone and no damage was submitted.
bool StarveilProjectile::try_hit(ActorBody* fighter, Vec2 point) {
  // A finished projectile (fading at its aim point) is harmless.
  if (finished_ || (hit_done_ && settings_.expires_on_hit)) return false;
  if (!can_hit(fighter) || has_hit_cooldown(fighter)) return false;
  // Recorded before any damage is submitted, so a contact triggered by that damage already finds
  // this fighter on cooldown.
  hit_done_ = true;
  hit_cooldowns_[fighter->get_instance_id()] = std::max(settings_.per_actor_hit_cooldown, 0.0);
  ActorBody* owner = owner_actor_.get();
  play_actor_sound(owner, this, settings_.hit_audio_key, AUDIO_PRIORITY, starveil_keys::COOLDOWN_HIT,
                   HIT_AUDIO_COOLDOWN);
  // The damage may kill the fighter; its body stays until the end of the frame.
  engine::Weak<ActorBody> target(fighter);
  if (DamageGate* combat = combat_.get())
    combat->submit_damage(DamageRequest::create(owner, fighter, settings_.damage, point, {settings_.damage_tag}));
  if (ActorBody* still = target.get()) hit_actor.emit(still, this);
  // A shot that expires on a hit vanishes at once; the fade is for those that end by time, arrival
  // or loss of their owner.
  if (settings_.expires_on_hit) finish(true);
  return true;
}

// Later calls return at once, which matters because the lifetime timer can still fire during a
// fade. Outside the tree it only marks the shot finished, without emitting expired or freeing the
// node.
void StarveilProjectile::finish(bool skip_fade) {
  if (finished_) return;
  finished_ = true;
  if (!is_inside_tree()) return;
  engine::Sprite2D* image = sprite();
  if (!settings_.fade_on_finish || skip_fade || !image) {
    end_now();
    return;
  }
  fading_ = true;
  // Stops the movement, so the picture fades where the flight ended.
  set_physics_process(false);
  // Deferred because finish can be called from inside the physics step. Until it runs, finished_
  // already makes try_hit refuse every fighter.
  call_deferred([this] {
    if (engine::CollisionShape2D* area_shape = shape()) area_shape->set_disabled(true);
  });
  engine::Tween* fade = image->create_tween();
  fade->tween_float([image](double a) { image->set_opacity(a); }, image->get_opacity(), 0.0,
                    std::max(settings_.fade_duration, MIN_FADE));
  // The callback runs only after the fade, when the projectile may already have been freed, so it
  // holds a weak reference.
  engine::Weak<StarveilProjectile> self(this);
  fade->chain()->tween_callback([self] {
    if (StarveilProjectile* shot = self.get()) shot->end_now();
  });
}

// Emits expired before queue_free, so listeners receive a node that still exists. A shot already
// queued for deletion returns early, which prevents a second signal.
void StarveilProjectile::end_now() {
  if (is_queued_for_deletion()) return;
  if (lifetime_timer_) {
    if (engine::SceneTree* tree = get_tree()) tree->cancel_timer(lifetime_timer_);
    lifetime_timer_ = 0;
  }
  expired.emit(this);
  queue_free();
}

void StarveilProjectile::_draw(engine::Canvas& canvas) {
  engine::Sprite2D* image = sprite();
  if (image && image->get_texture()) return;
  // The rifle bullet has no picture: a gold streak with a pale head, along the flight.
  canvas.draw_rect(engine::Rect2(Vec2(-6.0f, -3.0f), Vec2(24.0f, 6.0f)), TRACER_BODY);
  // Drawn in local space, where +x is the flight direction because setup rotated the node. The
  // streak runs from x -6 to 18, and the head is centred on its front end.
  canvas.draw_circle(Vec2(18.0f, 0.0f), 4.0f, TRACER_HEAD, true, 1.0f, true);
}

// --- the stone ---------------------------------------------------------------------------

StarveilStoneProjectile::StarveilStoneProjectile(engine::StringName name) : engine::RigidBody2D(name) {
  // It rolls: the body turns with its spin.
  setup_thrown_body(*this, {MASS, 1.0f, COLLISION_LAYER, COLLISION_MASK, false, true});
  body_entered.connect(this, &StarveilStoneProjectile::on_contact_started);
}

// Gives 0 when the shape child is absent.
double StarveilStoneProjectile::body_radius() const {
  if (auto* shape = dynamic_cast<engine::CollisionShape2D*>(get_child_by_name(SHAPE_NAME)))
    return shape->get_shape().radius;
  return 0.0;
}

void StarveilStoneProjectile::configure(std::shared_ptr<engine::Texture> texture, double p_damage, double speed,
                                        double p_lifetime, double hit_radius, double p_spin_speed,
                                        engine::StringName p_damage_tag, engine::StringName p_hit_audio_key,
                                        Vec2 p_visual_scale) {
  damage = p_damage;
  launch_speed = speed;
  lifetime = p_lifetime;
  damage_tag = p_damage_tag;
  hit_audio_key = p_hit_audio_key;
  spin_speed = p_spin_speed;
  visual_scale = p_visual_scale;
  if (auto* image = dynamic_cast<engine::Sprite2D*>(get_child_by_name(SPRITE_NAME))) {
    image->set_texture(std::move(texture));
    image->set_scale(visual_scale);
  }
  // The circle takes half the shorter scaled side: 64 by 48 pixels at scale 0.5 become 32 by 24,
  // so the radius is 12. abs lets a mirrored, negative scale work. hit_radius counts only when one
  // side is zero or less.
  const float w = collision_size_pixels.x * std::abs(visual_scale.x);
  const float h = collision_size_pixels.y * std::abs(visual_scale.y);
  const float radius = (w <= 0.0f || h <= 0.0f) ? static_cast<float>(std::max(hit_radius, 1.0))
                                                : std::max(std::min(w, h) * 0.5f, 1.0f);
  if (auto* shape = dynamic_cast<engine::CollisionShape2D*>(get_child_by_name(SHAPE_NAME)))
    shape->set_shape(engine::Shape2D::circle(radius));
}

void StarveilStoneProjectile::setup(Vec2 start_pos, Vec2 target_pos, ActorBody* owner_actor, DamageGate* combat) {
  set_global_position(start_pos);
  owner_actor_ = owner_actor;
  combat_ = combat;
  engine::SceneTree* tree = get_tree();
  if (owner_actor) {
    // It leaves from beside its thrower: let it pass through him for a moment.
    add_collision_exception_with(owner_actor);
    if (tree) {
      // The thrower may be freed before the delay ends, so the timer holds him weakly and skips
      // the call if he is gone.
      engine::Weak<ActorBody> owner(owner_actor);
      owner_timer_ = tree->create_timer(
          std::max(owner_collision_delay, 0.0),
          [this, owner] {
            owner_timer_ = 0;
            if (ActorBody* o = owner.get()) remove_collision_exception_with(o);
          },
          this, engine::TimeMode::Game);
    }
  }
  const Vec2 direction = unit_toward(start_pos, target_pos);
  set_rotation(direction.angle());
  set_linear_velocity(direction * static_cast<float>(std::max(launch_speed, 0.0)));
  // Rolling forward: clockwise on screen when thrown to the right.
  const double side = direction.x < 0.0f ? -1.0 : 1.0;
  // spin_speed is a magnitude for a throw to the right; a throw to the left flips its sign. A
  // purely vertical throw counts as rightward.
  set_angular_velocity(spin_speed * side);
  set_up_ = true;
  if (tree) {
    if (lifetime_timer_) tree->cancel_timer(lifetime_timer_);
    lifetime_timer_ = tree->create_timer(
        std::max(lifetime, MIN_LIFETIME),
        [this] {
          lifetime_timer_ = 0;
          finish();
        },
        this, engine::TimeMode::Game);
  }
}

// Resets the speed to launch_speed while keeping the direction the bounce gave. At launch_speed
// 760, a velocity of (300,400) has length 500 and becomes (456,608). A stone that has practically
// stopped has no usable direction, so it is left alone until its lifetime runs out.
void StarveilStoneProjectile::_integrate_forces(engine::PhysicsBodyState& state) {
  if (!set_up_ || finished_) return;
  ActorBody* owner = owner_actor_.get();
  if (!is_living(owner)) {
    finish();
    return;
  }
  // Bounces turn it but never slow it.
  if (state.linear_velocity.length_squared() > 0.0001f)
    state.linear_velocity = state.linear_velocity.normalized() * static_cast<float>(std::max(launch_speed, 0.0));
}

// Walls and other bodies that are not fighters return early, so the stone bounces on; the first
// living enemy it touches ends it.
void StarveilStoneProjectile::on_contact_started(engine::Node* other) {
  if (!set_up_ || finished_) return;
  auto* fighter = dynamic_cast<ActorBody*>(other);
  ActorBody* owner = owner_actor_.get();
  if (!fighter || !owner || !owner->is_alive()) return;
  // The thrower and his team-mates only turn it aside.
  if (fighter == owner || fighter->is_queued_for_deletion() || fighter->team_id == owner->team_id ||
      !fighter->is_alive())
    return;
  play_actor_sound(owner, this, hit_audio_key, AUDIO_PRIORITY, hit_audio_cooldown_key, HIT_AUDIO_COOLDOWN);
  engine::Weak<ActorBody> target(fighter);
  if (DamageGate* combat = combat_.get())
    combat->submit_damage(DamageRequest::create(owner, fighter, damage, get_global_position(), {damage_tag}));
  // Emitted before finish, so listeners hear of the hit before expired. A fighter whose object was
  // destroyed by the damage is not reported.
  if (ActorBody* still = target.get()) hit_actor.emit(still, this);
  finish();
}

// There is no fade here: the stone goes as soon as its deletion is processed. Setting finished_
// first makes further contacts and a late lifetime timer do nothing.
void StarveilStoneProjectile::finish() {
  if (finished_) return;
  finished_ = true;
  if (!is_inside_tree() || is_queued_for_deletion()) return;
  expired.emit(this);
  queue_free();
}

}  // namespace game
