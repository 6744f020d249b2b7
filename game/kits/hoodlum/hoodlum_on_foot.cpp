// The hoodlum on foot: cigarettes and knife stabs on whoever comes near, the
// walk back to his scooter, and the DJ track that plays while he rides.
#include <algorithm>
#include <cmath>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/sprite2d.hpp"
#include "engine/render/canvas.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/fighter/standing_places.hpp"
#include "game/kits/hoodlum/hoodlum_ability.hpp"
#include "game/kits/hoodlum/hoodlum_keys.hpp"

namespace game {

namespace {
// Relative to the victim's own z, since plant_cigarette sets the sprite to relative z.
constexpr int CIGARETTE_Z = 5;
constexpr double STAB_TILT_IN = 0.07;
constexpr double STAB_TILT_OUT = 0.14;
// Steps of 1/60 s add up to 0.5 s only within rounding: without this slack a
// half-second tick would wait a step longer and a cigarette burn nine times.
constexpr double TIMER_SLACK = 1e-9;
}  // namespace

// Tests only that an entry exists, not how much time it has left, so it relies on step_on_foot
// erasing entries as soon as they reach zero. Null gives false.
bool HoodlumAbility::is_on_burning_cooldown(const ActorBody* other) const {
  return other && burning_cooldowns_.count(other->get_instance_id()) > 0;
}

// Walks, then tries the scooter, then burns at most one enemy. The pickup comes first, so a step
// that puts him back on the scooter burns nobody.
void HoodlumAbility::step_on_foot(double delta) {
  ActorBody* body = get_body();
  if (auto* movement = context->controller<MovementController>())
    movement->submit_request(MovementRequest::keep_speed(this, on_foot_speed, last_face_dir_, MOVE_PRIORITY));
  body->set_rotation(0.0);
  body->set_angular_velocity(0.0);
  set_image_rotation(0.0);
  face_priority_target();
  if (check_scooter_pickup()) return;

  engine::Weak<ActorBody> self(body);
  if (FighterRoster* registry = get_roster()) {
    const Vec2 position = body->get_global_position();
    // Compared with squared distances to spare a square root: a radius of 145 gives 21025, and an
    // enemy exactly at the radius is still in reach.
    const double reach_squared = burning_touch_radius * burning_touch_radius;
    // Read in place: only a burn changes the roster (or moves anyone), and the loop ends with it.
    StandingPlaces places;
    // Takes the first enemy in roster order that is in reach and off cooldown, not the nearest.
    // One still on cooldown makes try_burn_target return false and the search goes on.
    for (ActorBody* other : registry->alive_actors_view()) {
      if (!is_enemy_of(body, other)) continue;
      const Vec2 at = places.of(*other);
      if (position.distance_squared_to(at) > reach_squared) continue;
      if (try_burn_target(other, (position + at) * 0.5f)) break;
    }
  }
  // A burn deals damage, which may end his own body too; the cooldown map must not be touched
  // after that.
  if (!self) return;
  // step_burning_attack has no such countdown, so a target's cooldown stands still during the
  // attack. A new entry already loses one delta in the step that made it.
  for (auto it = burning_cooldowns_.begin(); it != burning_cooldowns_.end();) {
    it->second -= delta;
    it = it->second <= 0.0 ? burning_cooldowns_.erase(it) : std::next(it);
  }
}

// Does not call set_image_rotation as step_on_foot does, which would fight the tilt tween started
// by perform_knife_stab.
void HoodlumAbility::step_burning_attack(double delta) {
  ActorBody* body = get_body();
  mode_timer_ -= delta;
  if (auto* movement = context->controller<MovementController>())
    movement->submit_request(MovementRequest::keep_speed(this, on_foot_speed, last_face_dir_, MOVE_PRIORITY));
  body->set_rotation(0.0);
  body->set_angular_velocity(0.0);
  face_priority_target();
  // Has to return here: with the timer run out, the next line would put him back to ON_FOOT just
  // after rejoin_scooter set RIDING_IDLE.
  if (check_scooter_pickup()) return;
  if (mode_timer_ <= 0.0) set_mode(Mode::ON_FOOT);
}

// Returns true once an attack has begun, which ends the caller's search. The point is where a
// cigarette would stick, halfway between the two fighters; a stab ignores it.
bool HoodlumAbility::try_burn_target(ActorBody* target, Vec2 point) {
  ActorBody* body = get_body();
  if (!body || !is_living(target)) return false;
  if (is_on_burning_cooldown(target)) return false;
  // Entered before the attack, so the target is already on cooldown while the blow and whatever it
  // sets off are running.
  burning_cooldowns_[target->get_instance_id()] = burning_cooldown;
  target_body_ = target;
  face_direction(target->get_global_position() - body->get_global_position());
  // Even odds: a cigarette that does nothing at first and hurts over time, or a stab that deals
  // its 35 at once.
  if (engine::rng().randf() < 0.5) {
    play_sound(hoodlum_keys::STAB);
    plant_cigarette(target, point);
    set_mode(Mode::BURNING_ATTACK);
    face_direction(target->get_global_position() - body->get_global_position());
  } else {
    perform_knife_stab(target);
  }
  return true;
}

void HoodlumAbility::perform_knife_stab(ActorBody* target) {
  ActorBody* body = get_body();
  set_mode(Mode::BURNING_ATTACK);
  // Requested after set_mode, so that the stab's animation is the later request of the two.
  play_animation(hoodlum_keys::ANIM_KNIFE_STAB);
  play_sound(hoodlum_keys::STAB);
  face_direction(target->get_global_position() - body->get_global_position());
  apply_damage_to(target, KNIFE_STAB_DAMAGE);

  engine::Node2D* image = body->visual_root ? body->visual_root : body->animated_sprite;
  if (!image || body->is_queued_for_deletion()) return;
  engine::Tween* tilt = image->create_tween();
  if (!tilt) return;
  tilt->set_time_mode(engine::TimeMode::Real);
  // In radians; the sign follows the sprite's flip, so the lean is mirrored when he is.
  const double lean = (body->animated_sprite && body->animated_sprite->is_flipped_h()) ? -STAB_TILT : STAB_TILT;
  engine::Weak<engine::Node2D> weak(image);
  // The tween may outlive the image, so the setter holds it weakly and does nothing once it is
  // gone.
  auto set = [weak](double r) {
    if (engine::Node2D* n = weak.get()) n->set_rotation(r);
  };
  // Starts from the present rotation, so a stab that begins during an earlier tilt does not jump.
  tilt->tween_float(set, image->get_rotation(), lean, STAB_TILT_IN)->set_ease(engine::Ease::QuadOut);
  tilt->tween_float(set, lean, 0.0, STAB_TILT_OUT)->set_ease(engine::Ease::SineInOut);
}

// The sprite becomes a child of the target, which owns it; the list keeps only weak references to
// both. Without a texture the cigarette is still planted and still burns.
void HoodlumAbility::plant_cigarette(ActorBody* target, Vec2 point) {
  auto sprite = std::make_unique<engine::Sprite2D>(hoodlum_keys::CIGARETTE_NODE);
  if (auto texture = engine::load_texture(hoodlum_keys::CIGARETTE_IMAGE)) {
    // Scales the image to cigarette_length whatever its size: a texture 116 wide gets 58 / 116 =
    // 0.5. The lower bound of 1 prevents a division by zero.
    const double width = std::max(1.0, static_cast<double>(texture->get_width()));
    const float scale = static_cast<float>(cigarette_length / width);
    sprite->set_texture(texture);
    sprite->set_scale(Vec2(scale, scale));
  }
  sprite->set_z_index(CIGARETTE_Z);
  sprite->set_z_as_relative(true);
  engine::Sprite2D* node = target->add(std::move(sprite));
  node->set_global_position(point);
  const Vec2 to_centre = target->get_global_position() - point;
  // Points at the target's centre. If the point is the centre itself there is no direction to
  // take, so his last facing stands in.
  node->set_global_rotation((to_centre.length_squared() > 0.0f ? to_centre : last_face_dir_).angle());
  Cigarette cigarette;
  cigarette.node = node;
  cigarette.target_body = target;
  // Starts full, so the first damage comes one interval after planting.
  cigarette.tick = cigarette_tick_interval;
  cigarettes_.push_back(cigarette);
}

// Clears only the node; the caller erases the list entry.
void HoodlumAbility::remove_cigarette_node(Cigarette& cigarette) {
  if (engine::Sprite2D* node = cigarette.node.get(); node && !node->is_queued_for_deletion()) node->queue_free();
  cigarette.node = nullptr;
}

void HoodlumAbility::update_cigarettes(double delta) {
  // Runs backwards so that erasing an entry does not shift those still to be visited.
  for (std::size_t i = cigarettes_.size(); i-- > 0;) {
    if (i >= cigarettes_.size()) continue;  // a burn below may have ended the list
    Cigarette& cigarette = cigarettes_[i];
    engine::Sprite2D* node = cigarette.node.get();
    ActorBody* victim = cigarette.target_body.get();
    if (!node || node->is_queued_for_deletion() || !victim || victim->is_queued_for_deletion() ||
        !victim->is_alive()) {
      // A dead or vanished victim ends the cigarette without a last tick.
      remove_cigarette_node(cigarette);
      cigarettes_.erase(cigarettes_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    cigarette.elapsed += delta;
    cigarette.tick -= delta;
    const Vec2 to_centre = victim->get_global_position() - node->get_global_position();
    node->set_global_rotation((to_centre.length_squared() > 0.0f ? to_centre : last_face_dir_).angle());
    // Ticks are handled before expiry, so the one due at the very end still counts: 5 s at 0.5 s
    // gives ten ticks of 15, 150 in all.
    if (cigarette.tick <= TIMER_SLACK) {
      cigarette.tick = cigarette_tick_interval;
      engine::Weak<ActorBody> self(get_body());
      apply_damage_to(victim, cigarette_damage);
      if (!self || i >= cigarettes_.size()) continue;
    }
    // Indexed afresh, because the damage above may have changed the vector and left the reference
    // dangling.
    if (cigarettes_[i].elapsed >= cigarette_duration - TIMER_SLACK) {
      remove_cigarette_node(cigarettes_[i]);
      cigarettes_.erase(cigarettes_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

// On true the mode is already RIDING_IDLE, so the caller must stop its on-foot work for this step.
bool HoodlumAbility::check_scooter_pickup() {
  if (scooter_pickup_delay_ > 0.0) return false;
  ActorBody* body = get_body();
  ActorBody* scooter = scooter_entity_.get();
  if (!body || !is_living(scooter)) return false;
  if (scooter->get_meta(hoodlum_keys::SELF_DESTRUCT_META).truthy()) return false;
  if (body->get_global_position().distance_to(scooter->get_global_position()) > scooter_pickup_radius) return false;
  rejoin_scooter();
  return true;
}

void HoodlumAbility::rejoin_scooter() {
  forget_scooter(true);
  if (ActorBody* body = get_body()) body->set_rotation(0.0);
  // The full cooldown, so that getting back on does not lead straight into an attack.
  attack_cooldown_remaining_ = attack_cooldown;
  set_mode(Mode::RIDING_IDLE);
}

// --- the DJ track ---

void HoodlumAbility::update_dj_music() {
  ActorBody* body = get_body();
  if (!is_living(body)) {
    stop_dj_track();
    return;
  }
  engine::AudioPlayer* player = dj_player_.get();
  if (is_riding_scooter()) {
    // The position is saved on each call while the track plays, so a player that vanishes without
    // stop_dj_track can still be replaced near the same spot.
    if (!player) start_dj_track();
    else if (player->is_playing()) dj_playback_position_ = player->get_playback_position();
  } else if (player) {
    stop_dj_track();
  }
}

// Any missing piece leaves dj_player_ empty, so update_dj_music tries again on its next call while
// he rides.
void HoodlumAbility::start_dj_track() {
  ActorBody* body = get_body();
  const ActorDefinition* definition = get_definition();
  if (!body || !definition) return;
  auto it = definition->audio_library.find(hoodlum_keys::SCOOTER_DJ);
  if (it == definition->audio_library.end()) return;
  auto stream = engine::AudioStream::load(it->second);
  if (!stream) return;
  auto* player = body->make_child<engine::AudioPlayer>(hoodlum_keys::DJ_PLAYER_NODE);
  player->add_to_group(hoodlum_keys::BATTLE_AUDIO_GROUP);
  player->set_process_mode(engine::ProcessMode::Always);
  player->set_stream(std::move(stream));
  player->set_volume_db(0.0);
  player->finished.connect([this] { on_dj_finished(); }, this);
  dj_player_ = player;
  player->play(dj_playback_position_);
}

// Loops the track while he rides; if he is off the scooter, the reset makes the next ride start
// from the beginning.
void HoodlumAbility::on_dj_finished() {
  dj_playback_position_ = 0.0;
  engine::AudioPlayer* player = dj_player_.get();
  if (player && is_riding_scooter()) player->play(0.0);
}

void HoodlumAbility::stop_dj_track() {
  engine::AudioPlayer* player = dj_player_.get();
  // Cleared before stopping, so on_dj_finished would find no player to start again.
  dj_player_ = nullptr;
  if (!player) return;
  // Read before stop; a player that is not playing leaves the last saved position as it is.
  if (player->is_playing()) dj_playback_position_ = player->get_playback_position();
  player->stop();
  if (!player->is_queued_for_deletion()) player->queue_free();
}

}  // namespace game
