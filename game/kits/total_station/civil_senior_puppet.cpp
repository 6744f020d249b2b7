#include "game/kits/total_station/civil_senior_puppet.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/render/label2d.hpp"
#include "engine/render/line2d.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/kits/total_station/total_station_ability.hpp"
#include "game/kits/total_station/total_station_effects.hpp"
#include "game/kits/total_station/total_station_keys.hpp"

namespace game {

namespace keys = total_station_keys;
namespace fx = total_station_fx;
using Station = TotalStationAbility;

namespace {

constexpr double CHANGE_DIRECTION_TIME = 3.2;
constexpr double STUCK_TIME = 0.08;
constexpr double STUCK_SPEED_FRACTION = 0.35;
constexpr double STUCK_JUMP = 12.0;
constexpr double RECOVERY_PAUSE = 0.08;
constexpr double FALLBACK_TARGET_SPEED = 280.0;
constexpr int KNOCKBACK_PRIORITY = 65;
constexpr double CHARGE_SFX_MAX_DISTANCE = 900.0;
constexpr double FALLBACK_DRAWN_HEIGHT = 144.0;
constexpr int CHARGE_LABEL_Z = 115;
constexpr int EMERGE_EFFECT_Z = 26;
constexpr int SCAN_LINE_Z = 27;
const Color DARK_OUTLINE(0.03f, 0.05f, 0.08f, 1.0f);

const std::vector<std::string>& senior_controllers() {
  static const std::vector<std::string> scripts = {
      "scripts/controllers/ability_controller",   "scripts/controllers/action_controller",
      "scripts/controllers/status_controller",    "scripts/controllers/movement_controller",
      "scripts/controllers/health_controller",    "scripts/controllers/animation_controller",
      "scripts/controllers/audio_controller",     "scripts/controllers/hitbox_controller",
      "scripts/controllers/vfx_controller",
  };
  return scripts;
}

const char* pose_image(CivilSeniorPuppet::Pose pose) {
  switch (pose) {
    case CivilSeniorPuppet::Pose::Charge: return keys::SENIOR_CHARGE_IMAGE;
    case CivilSeniorPuppet::Pose::Attack: return keys::SENIOR_ATTACK_IMAGE;
    case CivilSeniorPuppet::Pose::Default:
    default: return keys::SENIOR_DEFAULT_IMAGE;
  }
}

// A charge's text, formatted once per damage shown: every charging senior counts up through the same few.
const std::string& charge_text(int damage) {
  static std::map<int, std::string> made;
  auto it = made.find(damage);
  if (it != made.end()) return it->second;
  char text[48];
  std::snprintf(text, sizeof text, keys::TEXT_CHARGE_FORMAT, damage);
  return made.emplace(damage, text).first->second;
}

Vec2 unit(double angle) { return Vec2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))); }

engine::Node2D* child_2d(engine::Node* parent, const char* name, Vec2 position = Vec2()) {
  if (auto* found = dynamic_cast<engine::Node2D*>(parent->get_child_by_name(StringName(name)))) return found;
  auto* made = parent->make_child<engine::Node2D>(StringName(name));
  made->set_position(position);
  return made;
}

void child_node(engine::Node* parent, const char* name) {
  if (!parent->get_child_by_name(StringName(name))) parent->make_child<engine::Node>(StringName(name));
}

}  // namespace

CivilSeniorPuppet::CivilSeniorPuppet() { set_name(StringName("CivilSeniorPuppet")); }

CivilSeniorPuppet::~CivilSeniorPuppet() = default;

TotalStationAbility* CivilSeniorPuppet::get_ability() const { return ability_.get(); }

double CivilSeniorPuppet::move_speed() const {
  const TotalStationAbility* a = ability_.get();
  return a ? a->senior_move_speed : Station::SENIOR_MOVE_SPEED;
}

// --- building ---

void CivilSeniorPuppet::setup(TotalStationAbility* p_ability, const ActorContextPtr& p_owner_context,
                              Vec2 spawn_pos) {
  ability_ = p_ability;
  owner_context_ = p_owner_context;
  set_position(spawn_pos);
  ActorBody* station = owner_context_ ? owner_context_->body.get() : nullptr;
  if (station) {
    team_id = station->team_id;
    player_index = station->player_index;
  }

  auto def = std::make_shared<ActorDefinition>();
  def->id = StringName(keys::SENIOR_ACTOR_ID);
  def->display_name = keys::SENIOR_DISPLAY_NAME;
  def->max_hp = p_ability ? p_ability->senior_max_hp : Station::SENIOR_MAX_HP;
  def->mass = 1.0;
  def->body_radius = BODY_RADIUS;
  def->move_speed = move_speed();
  def->controller_scripts = senior_controllers();
  definition = def;
  actor_id = def->id;
  context = std::make_shared<ActorContext>();
  context->body = this;
  context->definition = def;
  if (owner_context_) {
    context->registry = owner_context_->registry;
    context->combat = owner_context_->combat;
    context->battle = owner_context_->battle;
    context->projectile_root = owner_context_->projectile_root;
  }

  engine::Node2D* presentation = child_2d(this, "PresentationRoot");
  child_2d(presentation, "VisualRoot");
  child_2d(presentation, "VfxRoot");
  child_2d(presentation, "HpBarAnchor", Vec2(0.0f, HP_BAR_ANCHOR_Y));
  for (const char* name : {"StatusRoot", "AbilityRoot", "AudioRoot", "ControllerRoot"}) child_node(this, name);
  if (!get_body_collision())
    add(std::make_unique<engine::CollisionShape2D>(engine::Shape2D::circle(COLLISION_RADIUS),
                                                   StringName("BodyCollision")));
  resolve_nodes();

  set_mass(def->mass);
  set_lock_rotation(true);
  set_gravity_scale(0.0);
  set_contact_monitor(true);
  set_max_contacts_reported(MAX_CONTACTS);
  set_linear_damp(0.0);
  set_angular_damp(0.0);
  set_bounce(1.0f);
  set_friction(0.0f);
  _install_controllers();
  _setup_controllers();
  set_initialized(true);

  if (auto* health = controller<HealthController>()) {
    health->max_hp = def->max_hp;
    health->set_current_hp(def->max_hp);
    current_hp = health->current_hp;
    max_hp = health->max_hp;
    health->hp_changed.connect([this](double c, double m) { on_hp_changed(c, m); }, this);
    health->died.connect([this](ActorBody*) { on_died(); }, this);
    if (hp_bar_anchor)
      if (std::unique_ptr<engine::Node> bar = engine::scene_registry().create(HP_BAR_SCENE)) {
        auto* view = dynamic_cast<HealthBarView*>(bar.get());
        hp_bar_anchor->add_child(std::move(bar));
        if (view) view->initialize(health);
      }
  }
}

void CivilSeniorPuppet::join_battle() { game::join_battle(this, roster_of(this)); }

void CivilSeniorPuppet::_ready() {
  ActorBody::_ready();
  set_z_index(DRAW_ORDER);
  set_z_as_relative(false);
  set_collision_layer(COLLISION_LAYER);
  set_collision_mask(COLLISION_MASK);
  wander_direction_ = unit(engine::rng().randf_range(0.0, 2.0 * engine::PI));

  if (visual_root && !image_.get()) {
    auto* image = visual_root->make_child<engine::Sprite2D>(StringName(keys::SENIOR_IMAGE_NODE));
    image->set_scale(Vec2(IMAGE_SCALE, IMAGE_SCALE));
    image->set_z_index(DRAW_ORDER);
    image->set_z_as_relative(false);
    image->set_material(flash_material_);
    image_ = image;
    show_pose(Pose::Default);
  }
  if (engine::CollisionShape2D* shape = get_body_collision()) shape->set_shape(engine::Shape2D::circle(COLLISION_RADIUS));

  if (!charge_label_.get()) {
    auto* label = make_child<engine::Label2D>(StringName(keys::CHARGE_LABEL));
    const Vec2 size(260.0f, 34.0f);
    label->set_size(size);
    label->set_pivot_offset(size * 0.5f);
    engine::TextStyle& style = label->style();
    style.font_size = 22;
    style.color = Color(1.0f, 0.9f, 0.35f, 1.0f);
    style.outline_size = 5;
    style.outline_color = DARK_OUTLINE;
    style.h_align = engine::HAlign::Center;
    style.v_align = engine::VAlign::Center;
    label->set_z_index(CHARGE_LABEL_Z);
    label->set_z_as_relative(false);
    label->set_visible(false);
    charge_label_ = label;
    charge_label_damage_.reset();
    label_placed_ = LabelPlacement{};
  }
  if (!charge_player_.get()) {
    auto* player = make_child<engine::AudioPlayer2D>(StringName(keys::CHARGE_SOUND_PLAYER));
    player->set_stream(engine::AudioStream::load(keys::SHOVEL_CHARGE_SFX));
    player->set_volume_db(Station::SHOVEL_CHARGE_SFX_VOLUME_DB);
    player->set_max_distance(CHARGE_SFX_MAX_DISTANCE);
    charge_player_ = player;
  }
  start_emerge();
}

// --- every step ---

void CivilSeniorPuppet::run_physics_step(BodyStepState& state, double delta) {
  ActorBody::run_physics_step(state, delta);
  // Rotation is locked; a push that turned it anyway is undone.
  if (get_rotation() != 0.0) set_rotation(0.0);
  if (TotalStationAbility* a = ability_.get()) {
    const Vec2 clamped = a->clamp_position_to_arena(state.position);
    if (clamped != state.position) {
      state.position = clamped;
      state.teleported = true;
    }
  }
}

void CivilSeniorPuppet::_physics_process(double delta) {
  if (!is_living(this)) return;
  ActorBody* station = owner_context_ ? owner_context_->body.get() : nullptr;
  if (!is_living(station)) {
    queue_free();
    return;
  }
  BattleState* battle = context ? context->battle.get() : nullptr;
  if (!battle || !battle->is_actor_motion_active()) return;
  if (emerging_) {
    refresh_charge_label(get_global_position());
    advance_emerge(delta);
    return;
  }
  // The label once per step, after whatever changes what it shows.
  if (recovery_timer_ > 0.0) {
    refresh_charge_label(get_global_position());
    recovery_timer_ -= delta;
    set_linear_velocity(Vec2());
    return;
  }
  TotalStationAbility* a = ability_.get();
  // Where it stands until wander() moves it: the search, its facing and its label read it once.
  const Vec2 at = get_global_position();
  Vec2 target_at;
  ActorBody* target = a ? a->find_nearest_enemy_from(at, target_at) : nullptr;
  target_ = target;
  face(target, target_at, at);
  if (!swinging_ && charge_time_ <= 0.0) show_pose(Pose::Default);
  if (swinging_) {
    refresh_charge_label(at);
    set_linear_velocity(Vec2());
    return;
  }
  charge_time_ += delta;
  show_pose(Pose::Charge);
  if (!charge_sound_played_) {
    charge_sound_played_ = true;
    if (engine::AudioPlayer2D* player = charge_player_.get(); player && player->get_stream()) player->play();
  }
  if (engine::Sprite2D* image = image_.get()) {
    image->set_offset(Vec2());
    image->set_scale(Vec2(IMAGE_SCALE, IMAGE_SCALE));
  }
  refresh_charge_label(at);
  // Only wander() may move the senior here, and nothing in this step moves the target: where
  // either stood is read again only if its own transform changed since.
  const std::uint64_t target_stamp = target ? target->motion_stamp() : 0;
  const std::uint64_t own_stamp = motion_stamp();
  wander(delta);
  if (charge_time_ >= Station::MIN_CHARGE_TIME && target) {
    const Vec2 target_now = target->motion_stamp() == target_stamp ? target_at : target->get_global_position();
    const Vec2 here = motion_stamp() == own_stamp ? at : get_global_position();
    if (target_now.distance_to(here) <= Station::ATTACK_RANGE) swing();
  }
}

void CivilSeniorPuppet::face(ActorBody* target, Vec2 target_at, Vec2 at) {
  engine::Sprite2D* image = image_.get();
  if (image && target) image->set_flip_h(target_at.x < at.x);
}

void CivilSeniorPuppet::show_pose(Pose pose) {
  engine::Sprite2D* image = image_.get();
  if (!image) return;
  if (pose_shown_ && pose_ == pose) return;
  pose_ = pose;
  pose_shown_ = true;
  std::shared_ptr<engine::Texture> texture = engine::load_texture(pose_image(pose));
  if (texture != image->get_texture()) {
    image->set_texture(std::move(texture));
    image->set_scale(Vec2(IMAGE_SCALE, IMAGE_SCALE));
  }
}

void CivilSeniorPuppet::refresh_charge_label(Vec2 at) {
  engine::Label2D* label = charge_label_.get();
  if (!label) return;
  label->set_visible(is_alive() && !emerging_);
  // Placed every step, and a senior that swings or rises stands still: the parent's inverse is only
  // worked out when the senior moved, or something else moved the label.
  const std::uint64_t stamp = motion_stamp();
  if (!label_placed_.made || label_placed_.stamp != stamp || label_placed_.at != at ||
      label->get_position() != label_placed_.local) {
    label->set_global_position(at + Vec2(-130.0f, 68.0f));
    label_placed_ = LabelPlacement{stamp, at, label->get_position(), true};
  }
  if (charge_time_ >= Station::MAX_CHARGE_TIME) {
    // Shown for many steps in a row: the text is set (and its string made) once.
    if (label->get_text() != keys::TEXT_FULL_CHARGE) label->set_text(keys::TEXT_FULL_CHARGE);
    charge_label_damage_.reset();
    label->set_modulate(Color(1.0f, 0.26f, 0.08f, 1.0f));
    const double t = static_cast<double>(engine::ticks_msec());
    label->set_scale(Vec2(static_cast<float>(1.08 + 0.04 * std::sin(0.025 * t)), 1.08f));
    return;
  }
  const TotalStationAbility* a = ability_.get();
  const double top = a ? a->max_attack_damage : 82.0;
  if (!charge_label_damage_ || charge_label_time_ != charge_time_ || charge_label_top_ != top) {
    const int shown = static_cast<int>(std::ceil(Station::charge_damage(charge_time_, top) - 1e-9));
    if (charge_label_damage_ != shown) label->set_text(charge_text(shown));
    charge_label_damage_ = shown;
    charge_label_time_ = charge_time_;
    charge_label_top_ = top;
  }
  label->set_modulate(Color(1.0f, 0.92f, 0.36f, 0.92f));
  label->set_scale(Vec2(1.0f, 1.0f));
}

// --- wandering ---

Vec2 CivilSeniorPuppet::toward_middle() const {
  const TotalStationAbility* a = ability_.get();
  if (!a) return Vec2(1.0f, 0.0f);
  const engine::Rect2 arena = a->get_playable_arena_rect();
  if (!arena.has_area()) return Vec2(1.0f, 0.0f);
  const Vec2 to = arena.get_center() - get_global_position();
  return to.length_squared() > 0.0f ? to.normalized() : Vec2(1.0f, 0.0f);
}

void CivilSeniorPuppet::reaim(double max_turn) {
  wander_direction_ = toward_middle().rotated(static_cast<float>(engine::rng().randf_range(-max_turn, max_turn)));
  set_linear_velocity(wander_direction_ * static_cast<float>(move_speed()));
}

void CivilSeniorPuppet::wander(double delta) {
  const double speed = move_speed();
  const Vec2 velocity = get_linear_velocity();
  if (velocity.length() >= STUCK_SPEED_FRACTION * speed) {
    wander_direction_ = velocity.normalized();
    stuck_timer_ = 0.0;
    change_direction_timer_ += delta;
    if (change_direction_timer_ >= CHANGE_DIRECTION_TIME) {
      change_direction_timer_ = 0.0;
      reaim(0.3 * engine::PI);
    }
    return;
  }
  stuck_timer_ += delta;
  if (stuck_timer_ >= STUCK_TIME || velocity.length_squared() == 0.0f) {
    stuck_timer_ = 0.0;
    reaim(0.25 * engine::PI);
    move_now(get_global_position() + wander_direction_ * static_cast<float>(STUCK_JUMP));
  }
}

// --- the swing ---

void CivilSeniorPuppet::swing() {
  ActorBody* target = target_.get();
  if (swinging_ || !target) return;
  swinging_ = true;
  if (engine::AudioPlayer2D* player = charge_player_.get()) player->stop();
  TotalStationAbility* a = ability_.get();
  if (a) a->play_sfx(keys::SHOVEL_RELEASE_SFX);
  show_pose(Pose::Attack);
  const double damage = Station::charge_damage(charge_time_, a ? a->max_attack_damage : 82.0);
  const double knockback = Station::charge_knockback(charge_time_);
  engine::Sprite2D* image = image_.get();
  const float side = image && image->is_flipped_h() ? -1.0f : 1.0f;
  if (engine::Tween* running = swing_tween_.get()) running->kill();
  const int seq = ++swing_sequence_;
  start_task(swing_sequence(seq, target, damage, knockback, side));
}

engine::Task CivilSeniorPuppet::swing_sequence(int seq, engine::Weak<ActorBody> target, double damage,
                                               double knockback, float side) {
  const Vec2 base(IMAGE_SCALE, IMAGE_SCALE);
  if (engine::Sprite2D* image = image_.get()) {
    if (engine::Tween* t = image->create_tween()) {
      swing_tween_ = t;
      t->set_parallel(true);
      t->tween_vec2([image](Vec2 o) { image->set_offset(o); }, image->get_offset(), Vec2(24.0f * side, -10.0f), 0.12)
          ->set_ease(engine::Ease::QuadIn);
      t->tween_vec2([image](Vec2 s) { image->set_scale(s); }, image->get_scale(), Vec2(base.x * 1.15f, base.y * 0.9f),
                    0.12)
          ->set_ease(engine::Ease::QuadIn);
    }
  }
  co_await engine::wait_seconds(0.12);
  if (seq != swing_sequence_) co_return;
  land_blow(target.get(), damage, knockback, side);
  co_await engine::wait_seconds(0.08);
  if (seq != swing_sequence_) co_return;
  if (engine::Sprite2D* image = image_.get()) {
    if (engine::Tween* t = image->create_tween()) {
      swing_tween_ = t;
      t->set_parallel(true);
      t->tween_vec2([image](Vec2 o) { image->set_offset(o); }, image->get_offset(), Vec2(), 0.18)
          ->set_ease(engine::Ease::QuadOut);
      t->tween_vec2([image](Vec2 s) { image->set_scale(s); }, image->get_scale(), base, 0.18)
          ->set_ease(engine::Ease::QuadOut);
    }
  }
  co_await engine::wait_seconds(0.18 + Station::ATTACK_RECOVERY_TIME);
  if (seq != swing_sequence_) co_return;
  charge_time_ = 0.0;
  charge_sound_played_ = false;
  recovery_timer_ = RECOVERY_PAUSE;
  swinging_ = false;
  show_pose(Pose::Default);
  if (engine::Sprite2D* image = image_.get()) {
    image->set_offset(Vec2());
    image->set_scale(base);
  }
}

void CivilSeniorPuppet::land_blow(ActorBody* target, double damage, double knockback, float side) {
  fx::spawn_slam_effect(battle_scene(this), get_global_position() + Vec2(54.0f * side, 24.0f));
  if (!is_living(target)) return;
  engine::Weak<ActorBody> weak_target(target);
  ActorBody* station = owner_context_ ? owner_context_->body.get() : nullptr;
  if (DamageGate* combat = damage_gate_of(this)) {
    combat->submit_damage(DamageRequest::create(station, target, damage, target->get_global_position()));
  } else if (auto* health = target->controller<HealthController>()) {  // no battle, so no gate to ask
    health->apply_damage(damage, station);
  }
  // A killing blow knocks nothing back, but it still sounds.
  knock_back(weak_target.get(), knockback, side);
  if (TotalStationAbility* a = ability_.get()) a->play_sfx(keys::SHOVEL_HIT_SFX);
}

void CivilSeniorPuppet::knock_back(ActorBody* target, double speed, float side) {
  if (!target || !target->is_alive()) return;
  Vec2 to = target->get_global_position() - get_global_position();
  Vec2 direction = to.length_squared() > 0.0f ? to.normalized() : Vec2(side, 0.0f);
  if (auto* movement = target->controller<MovementController>()) {
    const double recover = target->definition ? target->definition->move_speed : FALLBACK_TARGET_SPEED;
    movement->submit_request(MovementRequest::set_velocity_recovering_speed(
        this, direction * static_cast<float>(speed), recover, Station::KNOCKBACK_DURATION, KNOCKBACK_PRIORITY,
        StringName(keys::KNOCKBACK_TAG)));
  } else {
    target->apply_central_impulse(direction * static_cast<float>(speed));
  }
}

// --- hits and death ---

// A share of a hit the station took: that hit already passed the gate, and the
// share is no damage dealt of its own (no second team or phase test, no
// damage_dealt announcement).
void CivilSeniorPuppet::apply_damage(ActorBody* attacker, double amount) {
  if (!is_alive() || !(amount > 0.0)) return;
  if (auto* health = controller<HealthController>()) health->apply_damage(amount, attacker);
}

void CivilSeniorPuppet::on_hp_changed(double current, double maximum) {
  const double drop = current_hp - current;
  current_hp = current;
  max_hp = maximum;
  if (drop > 0.0) hit_reaction(drop);
}

void CivilSeniorPuppet::hit_reaction(double amount) {
  if (engine::Sprite2D* image = image_.get()) {
    if (engine::Tween* running = flash_tween_.get()) running->kill();
    image->set_flash_intensity(1.0);
    if (engine::Tween* t = image->create_tween()) {
      flash_tween_ = t;
      t->tween_float([image](double v) { image->set_flash_intensity(v); }, 1.0, 0.0, 0.18);
    }
  }
  if (is_inside_tree()) {
    auto* spark = make_child<engine::Line2D>("HitSpark");
    spark->set_points({Vec2(-18.0f, -18.0f), Vec2(18.0f, 18.0f)});
    spark->set_width(5.0);
    spark->set_default_color(Color(1.0f, 0.92f, 0.3f, 1.0f));
    spark->set_z_index(DRAW_ORDER + 2);
    spark->set_z_as_relative(false);
    if (engine::Tween* t = spark->create_tween()) {
      t->tween_float([spark](double a) { spark->set_opacity(a); }, 1.0, 0.0, 0.22);
      t->tween_callback([spark] { spark->queue_free(); });
    } else {
      spark->queue_free();
    }
  }
  show_actor_popup(this, VfxRequest::damage_popup(this, amount, get_global_position() + Vec2(0.0f, -20.0f)));
}

void CivilSeniorPuppet::on_died() {
  if (dead_handled_) return;
  dead_handled_ = true;
  ++swing_sequence_;
  if (engine::Label2D* label = charge_label_.get()) label->set_visible(false);
  if (engine::AudioPlayer2D* player = charge_player_.get()) player->stop();
  engine::Weak<CivilSeniorPuppet> self(this);
  call_deferred([self] {
    if (CivilSeniorPuppet* s = self.get()) {
      s->set_collision_layer(0);
      s->set_collision_mask(0);
      s->set_freeze(true);
    }
  });
  engine::Tween* t = create_tween();
  if (!t) return;
  engine::Node2D* shrink = presentation_root;
  const Vec2 from = shrink ? shrink->get_scale() : Vec2(1.0f, 1.0f);
  t->set_parallel(true);
  t->tween_float([this](double a) { set_opacity(a); }, get_opacity(), 0.0, 0.35);
  if (shrink)
    t->tween_vec2([shrink](Vec2 s) { shrink->set_scale(s); }, from, from * 0.75f, 0.35);
  t->chain()->tween_callback([this] { queue_free(); });
}

// --- rising out of the ground ---

double CivilSeniorPuppet::drawn_height() const {
  engine::Sprite2D* image = image_.get();
  if (!image || !image->get_texture()) return FALLBACK_DRAWN_HEIGHT;
  return image->get_texture()->get_height() * IMAGE_SCALE;
}

void CivilSeniorPuppet::start_emerge() {
  emerging_ = true;
  emerge_elapsed_ = 0.0;
  dirt_timer_ = 0.0;
  set_linear_velocity(Vec2());
  set_collision_layer(0);
  set_collision_mask(0);
  if (engine::CollisionShape2D* shape = get_body_collision()) shape->set_disabled(true);
  show_pose(Pose::Default);
  if (engine::Sprite2D* image = image_.get()) {
    engine::Material reveal = Station::create_emerge_reveal_material(0.0);
    reveal.flash = static_cast<float>(image->get_flash_intensity());
    image->set_material(reveal);
  }
  const double height = drawn_height();
  auto* effect = make_child<engine::Node2D>(StringName(keys::EMERGE_EFFECT));
  effect->set_position(Vec2(0.0f, static_cast<float>(height / 2.0 - 10.0)));
  effect->set_z_index(EMERGE_EFFECT_Z);
  effect->set_z_as_relative(false);
  emerge_effect_ = effect;
  engine::Line2D* mound =
      fx::add_ring(effect, "GroundMound", 42.0f, 12.0f, 24, 7.0f, Color(0.38f, 0.24f, 0.12f, 0.95f));
  if (engine::Tween* t = mound->create_tween()) {
    t->set_parallel(true);
    t->tween_vec2([mound](Vec2 s) { mound->set_scale(s); }, Vec2(1.0f, 1.0f), Vec2(1.18f, 1.05f),
                  Station::SENIOR_EMERGE_DURATION);
    t->tween_float([mound](double a) { mound->set_opacity(a); }, 1.0, 0.45 / 0.95, Station::SENIOR_EMERGE_DURATION);
  }
  auto* scan = make_child<engine::Line2D>(StringName(keys::EMERGE_SCAN_LINE));
  scan->set_points({Vec2(-46.0f, 0.0f), Vec2(46.0f, 0.0f)});
  scan->set_width(5.0);
  scan->set_default_color(Color(0.95f, 0.78f, 0.38f, 0.95f));
  scan->set_z_index(SCAN_LINE_Z);
  scan->set_z_as_relative(false);
  scan->set_position(Vec2(0.0f, static_cast<float>(-height / 2.0 + height * Station::SENIOR_EMERGE_HEAD_REVEAL)));
  scan->set_opacity(0.25);
  scan_line_ = scan;
  burst_dirt(12, 1.15);
}

void CivilSeniorPuppet::burst_dirt(int count, double force) {
  engine::Node2D* effect = emerge_effect_.get();
  if (!effect) return;
  fx::spawn_dirt_chips(effect, count, force);
}

void CivilSeniorPuppet::advance_emerge(double delta) {
  emerge_elapsed_ += delta;
  dirt_timer_ -= delta;
  const double p = std::clamp(emerge_elapsed_ / Station::SENIOR_EMERGE_DURATION, 0.0, 1.0);
  const double eased = 1.0 - (1.0 - p) * (1.0 - p);
  const double reveal = Station::SENIOR_EMERGE_HEAD_REVEAL + (1.0 - Station::SENIOR_EMERGE_HEAD_REVEAL) * eased;
  if (engine::Sprite2D* image = image_.get()) {
    image->set_reveal(reveal);
    image->set_scale(Vec2(IMAGE_SCALE, IMAGE_SCALE));
  }
  if (engine::Line2D* scan = scan_line_.get()) {
    const double height = drawn_height();
    scan->set_position(Vec2(0.0f, static_cast<float>(-height / 2.0 + height * reveal)));
    scan->set_opacity(0.25 + 0.75 * std::sin(p * engine::PI));
  }
  if (dirt_timer_ <= 0.0) {
    dirt_timer_ = Station::SENIOR_EMERGE_DIRT_INTERVAL;
    burst_dirt(4, 0.75 + 0.55 * p);
  }
  if (p >= 1.0) finish_emerge();
}

void CivilSeniorPuppet::finish_emerge() {
  emerging_ = false;
  set_collision_layer(COLLISION_LAYER);
  set_collision_mask(COLLISION_MASK);
  if (engine::CollisionShape2D* shape = get_body_collision()) shape->set_disabled(false);
  if (engine::Sprite2D* image = image_.get()) {
    engine::Material m = flash_material_;
    m.flash = static_cast<float>(image->get_flash_intensity());
    image->set_material(m);
    image->set_scale(Vec2(IMAGE_SCALE, IMAGE_SCALE));
  }
  show_pose(Pose::Default);
  set_linear_velocity(wander_direction_ * static_cast<float>(move_speed()));
  if (engine::Line2D* scan = scan_line_.get()) fx::grow_fade_and_free(scan, Vec2(1.0f, 1.0f), 0.12);
  if (engine::Node2D* effect = emerge_effect_.get()) fx::grow_fade_and_free(effect, Vec2(1.0f, 1.0f), 0.35);
  scan_line_.reset();
  emerge_effect_.reset();
}

}  // namespace game
