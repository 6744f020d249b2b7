/*
 * Runs the station's fight one physics step at a time: it clamps him to the arena, drops fallen
 * seniors, moves the tethers, turns his picture and refills the summons by timer. A hit takes a
 * separate path: the health signal stores his hit points, on_damage_applied puts them back and
 * splits the amount, and an orb delivers each share when it lands. Both paths share seniors_,
 * whose weak handles may expire at any time, and tethers_, keyed by senior id, so prune() has to
 * run before code that trusts the list. The remaining methods answer the seniors' questions about
 * targets, sounds and blow strength.
 */
#include "game/kits/total_station/total_station_ability.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/label2d.hpp"
#include "engine/render/line2d.hpp"
#include "game/fighter/ability_controller.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/kit_files.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/data_bounds.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/vfx_controller.hpp"
#include "game/kits/total_station/civil_senior_puppet.hpp"
#include "game/kits/total_station/total_station_effects.hpp"
#include "game/kits/total_station/total_station_keys.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/total_station_ability", TotalStationAbility);

namespace keys = total_station_keys;
namespace fx = total_station_fx;

namespace {

// The key the files are registered under here and asked for again in setup; if the two differed,
// nothing would be preloaded for him.
constexpr const char* KIND = "scripts/abilities/total_station_ability";
// The seniors' sounds and pictures.
[[maybe_unused]] const bool kit_files_named = register_kit_files(KIND, [] {
  // Sounds first, pictures second: setup loads the first list as audio streams and the second as
  // textures.
  return KitFiles{{keys::SUMMON_SFX, keys::SHOVEL_CHARGE_SFX, keys::SHOVEL_RELEASE_SFX, keys::SHOVEL_HIT_SFX},
                  {keys::SENIOR_DEFAULT_IMAGE, keys::SENIOR_CHARGE_IMAGE, keys::SENIOR_ATTACK_IMAGE}};
});

// These are absolute layers, since each node that gets one also turns relative z off. Tethers lie
// under the station, while orbs, impact rings and texts lie above him.
constexpr int STATION_Z = 20;
constexpr int TETHER_Z = 5;
constexpr int ORB_Z = 110;
constexpr int IMPACT_Z = 115;
constexpr int COUNTDOWN_Z = 115;
constexpr int TRANSFER_TEXT_Z = 140;
constexpr double FALLBACK_STATION_SPEED = 260.0;
constexpr double SFX_MAX_DISTANCE = 1200.0;
// Seconds between the hit on the station and the moment a senior loses health, because the share
// is applied only when the orb arrives. The impact ring's fade takes the same time.
constexpr double ORB_FLIGHT = 0.22;
// Both offsets are added to global positions, so tethers and orbs meet the bodies at the same two
// points.
const Vec2 STATION_TETHER_OFFSET(0.0f, -32.0f);
const Vec2 SENIOR_TETHER_OFFSET(0.0f, -18.0f);
const Color TETHER_CYAN(0.0f, 0.85f, 1.0f, 0.35f);
const Color TETHER_GOLD(1.0f, 0.85f, 0.25f, 0.9f);
const Color DARK_OUTLINE(0.03f, 0.05f, 0.08f, 1.0f);
constexpr double TETHER_WIDTH = 14.0;
constexpr double TETHER_FLASH_WIDTH = 24.0;


// The pivot sits in the middle of the box, so a scale tween grows the text from its centre and not
// from a corner. The z index is absolute, so a label hung on the station's body doesn't inherit
// his layer.
engine::Label2D* add_label(engine::Node* parent, engine::StringName name, const std::string& text, Vec2 size,
                           int font_size, Color color, int z) {
  auto* label = parent->make_child<engine::Label2D>(name);
  label->set_text(text);
  label->set_size(size);
  label->set_pivot_offset(size * 0.5f);
  engine::TextStyle& style = label->style();
  style.font_size = font_size;
  style.color = color;
  style.outline_size = 5;
  style.outline_color = DARK_OUTLINE;
  style.h_align = engine::HAlign::Center;
  style.v_align = engine::VAlign::Center;
  label->set_z_index(z);
  label->set_z_as_relative(false);
  return label;
}

// A two-point line moved to new ends in place (the tethers move every step).
void set_ends(engine::Line2D& line, Vec2 from, Vec2 to) {
  if (line.get_point_count() != 2) {
    line.trim_front(0);
    line.add_point(from);
    line.add_point(to);
    return;
  }
  line.set_point_position(0, from);
  line.set_point_position(1, to);
}

// The orb that carries one share from the station to a senior.
class TransferOrb : public engine::Node2D {
 public:
  TransferOrb() : engine::Node2D(keys::TRANSFER_ORB) {}
  void _draw(engine::Canvas& canvas) override {
    canvas.draw_rect(engine::Rect2(Vec2(-8.0f, -8.0f), Vec2(16.0f, 16.0f)), Color(1.0f, 0.9f, 0.25f, 1.0f));
    canvas.draw_ring(Vec2(), 14.0f, Color(1.0f, 0.55f, 0.1f, 1.0f), 4.0f, true, 12);
  }
};

}  // namespace

// --- set-up and hooks ---

void TotalStationAbility::setup(const ActorContextPtr& p_context) {
  // The base call comes first because the lines after it rely on the context and the body.
  BaseAbility::setup(p_context);
  ActorBody* body = get_body();
  if (!body) return;
  // Decoded and loaded now and held while he lives, so no battle frame waits for them.
  const KitFiles files = kit_files_of(KIND);
  for (const std::string& sound : files.sounds) body->keep_loaded(engine::AudioStream::load(sound));
  for (const std::string& image : files.images) body->keep_loaded(engine::load_texture(image));
  body->set_z_index(STATION_Z);
  body->set_z_as_relative(false);
  // The station shows its own damage number only when no senior takes the hit.
  if (AbilityController* abilities = body->get_ability_controller())
    for (BaseAbility* a : abilities->get_abilities())
      if (a != this && a->get_name() == StringName("DamagePopupAbility")) abilities->remove_ability(a);
  // Stores the hit points as they are when the signal fires; on_damage_applied writes this value
  // back once the seniors take the hit. Only the latest hit is remembered.
  if (auto* health = context->controller<HealthController>())
    health->damage_received.connect([this, health](double, ActorBody*, const Tags&) { hp_before_hit_ = health->current_hp; },
                                    this);
  // The resting place has to be read before the first shake, since shake_picture returns the
  // picture to it before and after each run.
  if (engine::AnimatedSprite2D* picture = body->get_animated_sprite()) picture_rest_ = picture->get_position();
  ensure_tether_root();
  auto* label = add_label(body, keys::COUNTDOWN_LABEL, std::string(), Vec2(190.0f, 32.0f), 20,
                          Color(0.58f, 1.0f, 0.82f, 0.95f), COUNTDOWN_Z);
  // Hidden until refresh_countdown_label finds a senior missing after the first summon.
  label->set_visible(false);
  countdown_label_ = label;
}

// Only lowers the flag: the summons themselves wait for the first step in which fighters may move.
void TotalStationAbility::on_battle_started() { initial_summoned_ = false; }

// The order matters. The clamp runs even while motion is halted, so he stays inside the arena;
// prune() comes before the tethers and the count of missing seniors, because both take the list as
// it stands.
void TotalStationAbility::on_physics_tick(double delta) {
  ActorBody* body = get_body();
  if (!context || !body) return;
  if (!is_living(body)) {
    // Runs again on later steps if he is still ticked after his death, which does nothing more
    // because the handles and lists were emptied the first time.
    free_everything();
    return;
  }
  // Where he stands after the clamp: the tethers and his facing read it once.
  const Vec2 at = clamp_station();
  BattleState* battle = get_battle();
  if (!battle || !battle->is_actor_motion_active()) return;
  prune();
  update_tethers(at, true);
  face_nearest_enemy(at);
  if (!initial_summoned_) {
    summon_until_full(true);
    // Set even if fewer seniors appeared than wanted; the respawn timer then makes up the rest.
    initial_summoned_ = true;
    refresh_countdown_label();
    return;
  }
  // One timer serves all missing seniors and goes back to zero when it fires or when the list is
  // full, so waiting time is never saved up for a later loss.
  if (static_cast<int>(seniors_.size()) < senior_capacity()) {
    respawn_timer_ += delta;
    if (respawn_timer_ >= respawn_target()) {
      respawn_timer_ = 0.0;
      summon_until_full(false);
    }
  } else {
    respawn_timer_ = 0.0;
  }
  refresh_countdown_label();
}

// With the defaults, one missing senior takes 5 s and two or more take 5 + 3 = 8 s, after which
// all gaps are filled together. It is worked out afresh each time, so a second loss 4 s into the
// wait moves the goal from 5 to 8 s without restarting the timer.
double TotalStationAbility::respawn_target() const {
  const int missing = senior_capacity() - static_cast<int>(seniors_.size());
  return missing >= 2 ? respawn_interval + double_summon_extra_cd : respawn_interval;
}

// Inside the arena this changes nothing. Outside it, he is moved to the nearest allowed place and
// sent towards the arena's centre at his move speed, so he doesn't keep pushing against the edge.
Vec2 TotalStationAbility::clamp_station() {
  ActorBody* body = get_body();
  const Vec2 at = body->get_global_position();
  const Vec2 clamped = clamp_position_to_arena(at, get_definition() ? get_definition()->body_radius : -1.0);
  if (clamped == at) return at;
  body->move_now(clamped);
  Vec2 to_centre = get_playable_arena_rect().get_center() - clamped;
  // A zero vector has no direction to normalize, so exactly at the centre he is sent to the right.
  Vec2 direction = to_centre.length_squared() > 0.0f ? to_centre.normalized() : Vec2(1.0f, 0.0f);
  const double speed = get_definition() ? get_definition()->move_speed : FALLBACK_STATION_SPEED;
  body->set_linear_velocity(direction * static_cast<float>(speed));
  // Read back from the body, so callers get the position it really has after the move.
  return body->get_global_position();
}

// The tethers need no freeing of their own: their groups are children of the root, so dropping the
// map entries is enough once the root is queued.
void TotalStationAbility::free_everything() {
  for (const auto& weak : seniors_)
    if (CivilSeniorPuppet* senior = weak.get(); senior && !senior->is_queued_for_deletion()) senior->queue_free();
  seniors_.clear();
  if (engine::Label2D* label = countdown_label_.get()) label->queue_free();
  countdown_label_.reset();
  if (engine::Node2D* root = tether_root_.get()) root->queue_free();
  tether_root_.reset();
  tethers_.clear();
}

// Filters for living seniors itself, as a const method can't prune and the list may still hold
// some that fell since the last step.
std::vector<ActorBody*> TotalStationAbility::get_owned_actors() const {
  std::vector<ActorBody*> out;
  for (const auto& weak : seniors_)
    if (CivilSeniorPuppet* senior = weak.get(); is_living(senior)) out.push_back(senior);
  return out;
}

void TotalStationAbility::prune() {
  // Every step, and a senior seldom falls: the list is only rewritten when one did.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < seniors_.size(); ++i) {
    if (is_living(seniors_[i].get())) {
      // Survivors move down over the gaps and keep their summon order. For example, when the
      // second of three has fallen, the third is copied into slot 1 and the list shrinks to two.
      if (kept != i) seniors_[kept] = seniors_[i];
      ++kept;
    } else {
      // The id comes from the handle, not from the senior, which may already be gone.
      remove_tether(seniors_[i].id());
    }
  }
  seniors_.resize(kept);
}

// --- summons ---

int TotalStationAbility::senior_capacity() const {
  // Asked for anew on each use, so a changed `max_seniors` counts from the next step. Lowering it
  // removes no one: the list may then be longer than the capacity, and callers must cope with a
  // negative number of missing seniors.
  return static_cast<int>(bounded_data_count(*this, "max_seniors", max_seniors, MAX_SENIOR_CAPACITY));
}

void TotalStationAbility::summon_until_full(bool initial) {
  while (static_cast<int>(seniors_.size()) < senior_capacity()) {
    const std::size_t before = seniors_.size();
    summon_one(initial);
    // A summon can fail, for instance when there is no container to put the senior in; without
    // this check the loop would never end.
    if (seniors_.size() == before) return;
  }
}

// Builds one senior in a fixed order: setup before it joins the scene, its global position once it
// is in the tree, then join_battle, and only then the list and the tether.
void TotalStationAbility::summon_one(bool initial) {
  ActorBody* body = get_body();
  if (!body || static_cast<int>(seniors_.size()) >= senior_capacity()) return;
  play_sfx(keys::SUMMON_SFX);
  // The first two open at about 58 degrees to either side of straight right. At radius 150 that
  // puts them some 253 apart, well over the 145 they need. Any further initial senior asks for the
  // second angle too and is moved on by choose_summon_spot.
  const double angle = initial ? (seniors_.empty() ? -0.32 * engine::PI : 0.32 * engine::PI)
                               : engine::rng().randf_range(0.0, 2.0 * engine::PI);
  const Vec2 spot = choose_summon_spot(angle, initial);
  auto made = std::make_unique<CivilSeniorPuppet>();
  made->set_rotation(0.0);
  made->set_angular_velocity(0.0);
  made->setup(this, context, spot);
  CivilSeniorPuppet* senior = made.get();
  // Set on both bodies of each pair, so seniors neither push the station nor one another,
  // whichever side the collision is tested from.
  senior->add_collision_exception_with(body);
  body->add_collision_exception_with(senior);
  for (const auto& weak : seniors_)
    if (CivilSeniorPuppet* other = weak.get()) {
      senior->add_collision_exception_with(other);
      other->add_collision_exception_with(senior);
    }
  engine::Node* container = fighter_container(*this);
  if (!container) container = battle_scene(this);
  // The senior is still owned by `made` here, so returning destroys it and nothing has been
  // listed.
  if (!container) return;
  container->add_child(std::move(made));
  senior->set_global_position(spot);
  senior->join_battle();
  // Listed before its tether is made: update_tethers gives up on an empty list, so the first
  // senior's tether would otherwise stay unplaced.
  seniors_.emplace_back(senior);
  create_tether(senior);
  shake_picture(initial ? 0.42 : 0.32, 7.0);
}

// Takes the preferred angle if it costs almost nothing, else tries others spaced evenly round the
// circle and keeps the cheapest. Eight tries step by 360 / 9 = 40 degrees, five by 60, so none
// repeats the first. A spot always comes back, even if all are poor.
Vec2 TotalStationAbility::choose_summon_spot(double preferred_angle, bool initial) const {
  const engine::Rect2 area = get_playable_arena_rect().grow(static_cast<float>(-SUMMON_SAFE_MARGIN));
  const double radius = initial ? INITIAL_SUMMON_RADIUS : SUMMON_RADIUS;
  const Vec2 origin = get_body()->get_global_position();
  auto clamp_into = [&area](Vec2 p) {
    // The inner max keeps the upper bound from falling below the lower one when the margin leaves
    // no area; std::clamp is undefined for such a range.
    return Vec2(std::clamp(p.x, area.position.x, std::max(area.position.x, area.end().x)),
                std::clamp(p.y, area.position.y, std::max(area.position.y, area.end().y)));
  };
  auto candidate = [&](double angle) {
    Vec2 raw = origin + Vec2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))) *
                            static_cast<float>(radius);
    Vec2 spot = clamp_into(raw);
    return std::pair<Vec2, double>(spot, spot_penalty(raw, spot));
  };
  auto [best, best_penalty] = candidate(preferred_angle);
  if (best_penalty <= 1.0) return best;
  const int tries = initial ? INITIAL_SUMMON_POSITION_ATTEMPTS : SUMMON_POSITION_ATTEMPTS;
  for (int i = 0; i < tries && best_penalty > 1.0; ++i) {
    auto [spot, penalty] = candidate(preferred_angle + 2.0 * engine::PI * (i + 1) / (tries + 1));
    if (penalty < best_penalty) {
      best = spot;
      best_penalty = penalty;
    }
  }
  return best;
}

// Weighs being pushed back by the arena edge against crowding a living senior, both squared. A
// spot moved 10 by the clamp costs 4 * 100 = 400; one that stands 100 from a senior costs 16 * 45
// * 45 = 32400, so crowding counts far more.
double TotalStationAbility::spot_penalty(Vec2 raw, Vec2 clamped) const {
  double penalty = 4.0 * raw.distance_squared_to(clamped);
  for (const auto& weak : seniors_) {
    CivilSeniorPuppet* senior = weak.get();
    if (!is_living(senior)) continue;
    double d = senior->get_global_position().distance_to(clamped);
    if (d < SENIOR_MIN_SPAWN_DISTANCE) penalty += 16.0 * (SENIOR_MIN_SPAWN_DISTANCE - d) * (SENIOR_MIN_SPAWN_DISTANCE - d);
  }
  return penalty;
}

void TotalStationAbility::refresh_countdown_label() {
  engine::Label2D* label = countdown_label_.get();
  ActorBody* body = get_body();
  if (!label || !body) return;
  const int missing = senior_capacity() - static_cast<int>(seniors_.size());
  const bool show = initial_summoned_ && missing > 0;
  label->set_visible(show);
  if (!show) return;
  char text[64];
  std::snprintf(text, sizeof text, keys::TEXT_COUNTDOWN_FORMAT, missing,
                std::max(respawn_target() - respawn_timer_, 0.0));
  label->set_text(text);
  // Half the label's width of 190 to the left, which centres it on him. It is set in global terms
  // at each refresh.
  label->set_global_position(body->get_global_position() + Vec2(-95.0f, 92.0f));
}

// --- the damage transfer ---

std::vector<double> TotalStationAbility::split_damage(double amount, int count) {
  // Example: 10.5 over 3 seniors gives a base of 3 and a remainder of 1, so the shares are 4, 3
  // and 3 in random order, and the 0.5 goes to one picked at random.
  std::vector<double> shares;
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // amounts; an empty result means there is nothing to hand out.
  if (count <= 0 || !(amount > 0.0)) return shares;
  const double whole = std::floor(amount);
  const auto whole_points = static_cast<long long>(whole);
  const double base = static_cast<double>(whole_points / count);
  const long long remainder = whole_points % count;
  shares.assign(static_cast<std::size_t>(count), base);
  std::vector<int> order(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
  // Shuffling the indices gives each leftover point to a different senior; drawing one at random
  // per point could hit the same senior twice.
  engine::rng().shuffle(order);
  for (long long i = 0; i < remainder; ++i) shares[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])] += 1.0;
  const double fraction = amount - whole;
  if (fraction > 0.0) shares[static_cast<std::size_t>(engine::rng().randi_range(0, count - 1))] += fraction;
  return shares;
}

void TotalStationAbility::on_damage_applied(double amount, ActorBody* source, const Tags& /*tags*/) {
  ActorBody* body = get_body();
  if (!context || !body || !(amount > 0.0)) return;
  // The hit may come between two steps, after a senior fell but before the tick's own prune.
  prune();
  std::vector<CivilSeniorPuppet*> live;
  for (const auto& weak : seniors_)
    if (CivilSeniorPuppet* senior = weak.get(); is_living(senior)) live.push_back(senior);
  if (live.empty()) {
    // With no one to take it, the hit stays on him, and this popup stands in for the damage popup
    // ability that setup removed.
    show_actor_popup(body, VfxRequest::damage_popup(this, amount, body->get_presented_global_position()));
    return;
  }
  // Puts back the points stored when the hit was reported, but only while he is alive, so a
  // killing blow is not undone.
  if (auto* health = context->controller<HealthController>(); health && health->is_alive())
    health->set_current_hp(hp_before_hit_);
  show_transfer_text();
  shake_picture(0.16, 5.0);
  const std::vector<double> shares = split_damage(amount, static_cast<int>(live.size()));
  engine::Weak<ActorBody> attacker(source);
  // Held weakly, and checked again in the loop, because the work done for one senior could end
  // another. The shares keep the same index as the targets.
  std::vector<engine::Weak<CivilSeniorPuppet>> targets(live.begin(), live.end());
  for (std::size_t i = 0; i < targets.size(); ++i) {
    CivilSeniorPuppet* senior = targets[i].get();
    if (!is_living(senior)) continue;
    flash_tether(senior);
    launch_transfer_orb(senior, shares[i], attacker.get());
  }
}

void TotalStationAbility::show_transfer_text() {
  ActorBody* body = get_body();
  if (!body->is_inside_tree()) return;
  auto* label = add_label(body, keys::TRANSFER_LABEL, keys::TEXT_TRANSFER, Vec2(150.0f, 36.0f), 28,
                          Color(0.2f, 0.95f, 1.0f, 1.0f), TRANSFER_TEXT_Z);
  const Vec2 start = body->get_global_position() + Vec2(-75.0f, -105.0f);
  label->set_global_position(start);
  label->set_scale(Vec2(0.78f, 0.78f));
  engine::Tween* t = label->create_tween();
  if (!t) return;
  // Read after the global placement, because the tween moves the label in its parent's space.
  const Vec2 local = label->get_position();
  t->set_parallel(true);
  t->tween_vec2([label](Vec2 s) { label->set_scale(s); }, Vec2(0.78f, 0.78f), Vec2(1.08f, 1.08f), 0.08)
      ->set_ease(engine::Ease::BackOut);
  t->tween_vec2([label](Vec2 p) { label->set_position(p); }, local, local - Vec2(0.0f, 10.0f), 0.08)
      ->set_ease(engine::Ease::BackOut);
  // chain() starts a new step in a parallel tween: 0.08 s of growing and rising, 0.16 s of rest,
  // 0.12 s of fading, then the label frees itself.
  t->chain()->tween_interval(0.16);
  t->chain()->tween_float([label](double a) { label->set_opacity(a); }, 1.0, 0.0, 0.12);
  t->chain()->tween_callback([label] { label->queue_free(); });
}

void TotalStationAbility::launch_transfer_orb(CivilSeniorPuppet* senior, double share, ActorBody* attacker) {
  engine::Node* scene = battle_scene(this);
  ActorBody* body = get_body();
  if (!scene || !body) return;
  auto* orb = scene->add(std::make_unique<TransferOrb>());
  orb->set_z_index(ORB_Z);
  orb->set_z_as_relative(false);
  const Vec2 start = body->get_global_position() + STATION_TETHER_OFFSET;
  orb->set_global_position(start);
  engine::Tween* t = orb->create_tween();
  if (!t) {
    orb->queue_free();
    return;
  }
  engine::Weak<ActorBody> station(body);
  engine::Weak<CivilSeniorPuppet> to(senior);
  engine::Weak<ActorBody> from(attacker);
  // The last known ends are kept apart from the bodies, so if either one disappears in flight the
  // orb still finishes its path to where that body last stood.
  auto last_start = std::make_shared<Vec2>(start);
  auto last_end = std::make_shared<Vec2>(senior->get_global_position() + SENIOR_TETHER_OFFSET);
  t->tween_float(
       [orb, station, to, last_start, last_end](double k) {
         if (ActorBody* s = station.get()) *last_start = s->get_global_position() + STATION_TETHER_OFFSET;
         if (CivilSeniorPuppet* r = to.get()) *last_end = r->get_global_position() + SENIOR_TETHER_OFFSET;
         orb->set_global_position(last_start->lerp(*last_end, static_cast<float>(k)));
       },
       0.0, 1.0, ORB_FLIGHT)
      ->set_ease(engine::Ease::QuadInOut);
  // The share lands here and only on a senior still living; if it fell in the meantime, its share
  // is dropped and not passed to another.
  t->tween_callback([orb, to, from, share] {
    if (CivilSeniorPuppet* r = to.get(); is_living(r)) {
      r->apply_damage(from.get(), share);
      if (engine::Node* parent = orb->get_parent()) {
        // Hung on the orb's parent, since a child of the orb would vanish with it before the ring
        // had faded.
        engine::Line2D* ring = fx::add_ring(parent, keys::IMPACT_RING, 8.0f, 8.0f, 14, 5.0f,
                                            Color(1.0f, 0.9f, 0.25f, 1.0f));
        ring->set_z_index(IMPACT_Z);
        ring->set_z_as_relative(false);
        // Looked up again because the damage just dealt may have removed the senior.
        if (CivilSeniorPuppet* still = to.get())
          ring->set_global_position(still->get_global_position() + SENIOR_TETHER_OFFSET);
        fx::grow_fade_and_free(ring, Vec2(3.5f, 3.5f), ORB_FLIGHT);
      }
    }
    orb->queue_free();
  });
}

// --- tethers ---

engine::Node2D* TotalStationAbility::ensure_tether_root() {
  if (engine::Node2D* root = tether_root_.get(); root && !root->is_queued_for_deletion()) {
    ActorBody* body = get_body();
    // The root is kept while it is in the tree, or while the station is outside it as well. If he
    // has entered and the root has not, it could not be drawn, so it is replaced and the tethers
    // that hung from it are forgotten.
    if (root->is_inside_tree() || (body && !body->is_inside_tree())) return root;
    root->queue_free();
    tethers_.clear();
  }
  engine::Node* parent = nullptr;
  if (is_inside_tree()) {
    parent = fighter_container(*this);
    if (!parent) parent = battle_scene(this);
  }
  // Before the ability is in the tree, as it may be during setup, the root goes under the
  // station's own body.
  if (!parent) parent = get_body();
  if (!parent) return nullptr;
  auto* root = parent->make_child<engine::Node2D>(keys::TETHER_ROOT);
  root->set_z_index(TETHER_Z);
  root->set_z_as_relative(false);
  tether_root_ = root;
  return root;
}

engine::Node2D* TotalStationAbility::get_tether_group(const ActorBody* senior) const {
  if (!senior) return nullptr;
  auto it = tethers_.find(senior->get_instance_id());
  return it == tethers_.end() ? nullptr : it->second.group.get();
}

void TotalStationAbility::create_tether(CivilSeniorPuppet* senior) {
  engine::Node2D* root = ensure_tether_root();
  if (!root || !senior) return;
  char name[64];
  std::snprintf(name, sizeof name, keys::TETHER_GROUP_FORMAT,
                static_cast<unsigned long long>(senior->get_instance_id()));
  auto* group = root->make_child<engine::Node2D>(StringName(name));
  auto* outer = group->make_child<engine::Line2D>(keys::TETHER_OUTER);
  outer->set_width(TETHER_WIDTH);
  outer->set_default_color(TETHER_CYAN);
  outer->set_round_caps(true);
  // Two points from the start, so set_ends can move them in place.
  outer->set_points({Vec2(), Vec2()});
  auto* core = group->make_child<engine::Line2D>(keys::TETHER_CORE);
  core->set_width(4.0);
  core->set_default_color(Color(0.85f, 1.0f, 1.0f, 0.95f));
  core->set_round_caps(true);
  core->set_points({Vec2(), Vec2()});
  auto* dot =
      group->add(std::make_unique<fx::FilledBox>(keys::TETHER_DOT, Vec2(8.0f, 8.0f), Color(0.3f, 0.95f, 1.0f, 0.9f)));
  const auto id = static_cast<double>(senior->get_instance_id());
  // The phases keep the tethers from pulsing in step. An id of 20 gives 20 mod 13 = 7 for the
  // width and 0.15 * 6 = 0.9 for the dot, which thus starts nine tenths of the way along.
  tethers_[senior->get_instance_id()] = Tether{senior, group, outer, core, dot, std::fmod(id, 13.0), 0.15 * std::fmod(id, 7.0)};
  // Places the new tether at once; otherwise it would show at the root's origin until the next
  // step.
  update_tethers();
}

void TotalStationAbility::remove_tether(engine::ObjectId senior_id) {
  auto it = tethers_.find(senior_id);
  if (it == tethers_.end()) return;
  if (engine::Node2D* group = it->second.group.get(); group && !group->is_queued_for_deletion()) {
    if (engine::Tween* t = group->create_tween()) {
      t->tween_float([group](double a) { group->set_opacity(a); }, group->get_opacity(), 0.0, 0.2);
      t->tween_callback([group] { group->queue_free(); });
    } else {
      group->queue_free();
    }
  }
  // Erased at once while the group fades on its own for 0.2 s, so update_tethers no longer moves
  // it.
  tethers_.erase(it);
}

void TotalStationAbility::update_tethers() {
  if (ActorBody* body = get_body()) update_tethers(body->get_global_position());
}

void TotalStationAbility::update_tethers(Vec2 station_at, bool pruned) {
  ActorBody* body = get_body();
  if (!body || seniors_.empty()) return;
  engine::Node2D* root = ensure_tether_root();
  if (!root) return;
  const double t = static_cast<double>(engine::ticks_msec());
  // The root's inverse, as to_local works it out, once for every end.
  const engine::Transform2D to_root = root->get_global_transform().affine_inverse();
  const Vec2 from = to_root.xform(station_at + STATION_TETHER_OFFSET);
  // Every tether belongs to a listed senior (prune and free_everything drop both together), and each
  // moves only its own pieces: walking the tethers instead of looking each senior's up gives the same.
  for (const auto& [id, tether] : tethers_) {
    CivilSeniorPuppet* senior = tether.senior.get();
    // After a prune only the handle needs checking; otherwise a fallen senior may still be listed,
    // and its tether stays where it was.
    if (pruned ? !senior : !is_living(senior)) continue;
    if (!tether.group.get()) continue;
    const Vec2 to = to_root.xform(senior->get_global_position() + SENIOR_TETHER_OFFSET);
    engine::Line2D* outer = tether.outer.get();
    engine::Line2D* core = tether.core.get();
    engine::Node2D* dot = tether.dot.get();
    if (outer) {
      set_ends(*outer, from, to);
      // Swings between 14 + 4 * 0.4 = 15.6 and 14 + 4 = 18, about once every 0.63 s.
      outer->set_width(TETHER_WIDTH + 4.0 * (0.7 + 0.3 * std::sin(0.01 * t + tether.width_phase)));
    }
    if (core) set_ends(*core, from, to);
    if (dot) {
      double c = 0.0012 * t + tether.dot_phase;
      // Keeping only the fraction sends the dot from the station to the senior over and over,
      // about 0.83 s a trip. Its scale is 0.8 at both ends and 1.2 halfway.
      c -= std::floor(c);
      dot->set_position(from.lerp(to, static_cast<float>(c)));
      const auto s = static_cast<float>(0.8 + 0.4 * std::sin(c * engine::PI));
      dot->set_scale(Vec2(s, s));
    }
  }
}

void TotalStationAbility::flash_tether(const ActorBody* senior) {
  engine::Node2D* group = get_tether_group(senior);
  auto* outer = group ? dynamic_cast<engine::Line2D*>(group->get_child_by_name(keys::TETHER_OUTER)) : nullptr;
  if (!outer) return;
  engine::Tween* t = outer->create_tween();
  if (!t) return;
  // In parallel mode the width and the colour change together; the chain() further down starts the
  // way back, which the last colour tween joins.
  t->set_parallel(true);
  t->tween_float([outer](double w) { outer->set_width(w); }, outer->get_width(), TETHER_FLASH_WIDTH, 0.08);
  t->tween_color([outer](Color c) { outer->set_default_color(c); }, outer->get_default_color(), TETHER_GOLD, 0.08);
  t->chain()->tween_float([outer](double w) { outer->set_width(w); }, TETHER_FLASH_WIDTH, TETHER_WIDTH, 0.2);
  t->tween_color([outer](Color c) { outer->set_default_color(c); }, TETHER_GOLD, TETHER_CYAN, 0.2);
}

// --- what the seniors use ---

ActorBody* TotalStationAbility::find_nearest_enemy_from(Vec2 origin, Vec2& found_at) {
  ActorBody* body = get_body();
  if (!context || !body) return nullptr;
  FighterRoster* roster = get_roster();
  if (ActorBody* listed = find_nearest_enemy(body, origin, roster, found_at)) return listed;
  // Fighters the roster does not know (a hoodlum's wreck) are looked for among the stage's bodies.
  engine::Node* root = fighter_container(*this);
  if (!root) root = battle_scene(this);
  ActorBody* unlisted = find_nearest_enemy_or_unlisted(body, origin, roster, root);
  if (unlisted) found_at = unlisted->get_global_position();
  return unlisted;
}

void TotalStationAbility::play_sfx(const std::string& path) {
  ActorBody* body = get_body();
  engine::Node* scene = battle_scene(this);
  if (!body || !scene) return;
  std::shared_ptr<engine::AudioStream> stream = engine::AudioStream::load(path);
  if (!stream) return;
  // The player belongs to the scene and not to the station, so the sound plays out where it began,
  // then frees its own node.
  auto* player = scene->make_child<engine::AudioPlayer2D>("TotalStationSfx");
  player->set_global_position(body->get_global_position());
  player->set_max_distance(SFX_MAX_DISTANCE);
  player->set_stream(stream);
  player->finished.connect([player] { player->queue_free(); }, player);
  player->play();
}

engine::Material TotalStationAbility::create_emerge_reveal_material(double initial_reveal) {
  engine::Material m;
  m.reveal = static_cast<float>(std::clamp(initial_reveal, 0.0, 1.0));
  return m;
}

double TotalStationAbility::charge_damage(double charge_time, double max_damage) {
  // A full charge jumps past the ramp. With a top damage of 82, 1.5 s gives 24 + 58 * 0.5 = 53 and
  // the ramp nears 82, but from 3 s on the blow deals 100, whatever `max_damage` is.
  if (charge_time >= MAX_CHARGE_TIME) return FULL_CHARGE_ATTACK_DAMAGE;
  const double r = std::clamp(charge_time / MAX_CHARGE_TIME, 0.0, 1.0);
  return BASE_ATTACK_DAMAGE + (max_damage - BASE_ATTACK_DAMAGE) * r;
}

double TotalStationAbility::charge_knockback(double charge_time) {
  // The same jump: 1.5 s gives 450 + 650 * 0.5 = 775, just under 3 s nears 1100, and 3 s gives
  // 1400.
  if (charge_time >= MAX_CHARGE_TIME) return FULL_CHARGE_KNOCKBACK_FORCE;
  const double r = std::clamp(charge_time / MAX_CHARGE_TIME, 0.0, 1.0);
  return BASE_KNOCKBACK_FORCE + (MAX_KNOCKBACK_FORCE - BASE_KNOCKBACK_FORCE) * r;
}

// --- the station's own picture ---

void TotalStationAbility::face_nearest_enemy(Vec2 at) {
  ActorBody* body = get_body();
  engine::AnimatedSprite2D* picture = body->get_animated_sprite();
  if (!picture) return;
  Vec2 enemy_at;
  // Asks the roster alone, and leaves the picture as it was when no enemy is found.
  if (find_nearest_enemy(body, at, get_roster(), enemy_at)) picture->set_flip_h(enemy_at.x < at.x);
}

void TotalStationAbility::shake_picture(double duration, double strength) {
  ActorBody* body = get_body();
  engine::AnimatedSprite2D* picture = body ? body->get_animated_sprite() : nullptr;
  if (!picture || !picture->is_inside_tree()) return;
  // A shake still running would fight over the position, and starting from its current offset
  // would not be at rest, so it is stopped and the picture put back first.
  if (engine::Tween* running = shake_tween_.get()) running->kill();
  picture->set_position(picture_rest_);
  engine::Tween* t = picture->create_tween();
  if (!t) return;
  shake_tween_ = t;
  // About one jolt per 0.035 s, but at least three: 0.16 s gives 4 jolts of 0.04 s each.
  const int steps = std::max(3, static_cast<int>(duration / 0.035));
  const double step = duration / steps;
  const Vec2 rest = picture_rest_;
  for (int i = 0; i < steps; ++i) {
    Vec2 offset(static_cast<float>(engine::rng().randf_range(-strength, strength)),
                static_cast<float>(engine::rng().randf_range(-0.45 * strength, 0.45 * strength)));
    t->tween_vec2_from_current([picture] { return picture->get_position(); },
                               [picture](Vec2 p) { picture->set_position(p); }, rest + offset, step);
  }
  // A last move of 0.04 s beyond `duration` brings the picture exactly back to rest, so repeated
  // shakes never make it drift.
  t->tween_vec2_from_current([picture] { return picture->get_position(); },
                             [picture](Vec2 p) { picture->set_position(p); }, rest, 0.04);
}

}  // namespace game
