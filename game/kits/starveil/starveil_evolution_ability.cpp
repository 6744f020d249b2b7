/*
 * Runs a fighter's attack through four weapon stages, moving up when enough shots of the current
 * stage have hit. Each physics tick lowers the cooldown, faces the nearest enemy and, when he is
 * free, calls start_attack, which fires at once and leaves a coroutine to end the attack and set
 * the next cooldown. Hits come back through the projectiles' signals to on_projectile_hit, which
 * may call evolve. The last stage adds a clip whose reload blocks attacks. sequence_ ties each
 * coroutine to its attack: raising it makes a pending one end without effect, which battle start,
 * resolution and teardown use.
 */
#include "game/kits/starveil/starveil_evolution_ability.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/animated_sprite2d.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/particle_burst2d.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/range.hpp"
#include "engine/ui/widgets.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/kits/starveil/starveil_keys.hpp"
#include "game/kits/starveil/starveil_projectiles.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/starveil_evolution_ability", StarveilEvolutionAbility);

namespace {

using engine::Vec2;

// Two points closer than this give no direction, and unit_toward then points right.
constexpr float MIN_AIM_DISTANCE = 0.01f;
// Cooldowns and reloads run down in steps of 1/60 s: a sum a hair off its mark still counts as there.
constexpr double TIME_EPSILON = 1e-9;
// Keeps the reload time above zero, because the reload bar divides by it.
constexpr double MIN_RELOAD_DURATION = 0.01;
constexpr double DEG = engine::PI / 180.0;

// Where a shot leaves: beyond the body radius toward the aim, a little above the centre.
constexpr double THROW_MUZZLE_REACH = 44.0;
constexpr double THROW_MUZZLE_RISE = 18.0;
constexpr double RIFLE_MUZZLE_REACH = 22.0;
constexpr double RIFLE_MUZZLE_RISE = 10.0;

// The picture and hit shape of each weapon.
constexpr double STONE_SCALE = 0.36;
constexpr double STONE_SPIN = 10.0;
// The spear and cleaver pictures are stored at a third and a quarter of the
// drawings they come from (2159 and 2275 px long, shown at 0.08 and 0.055 of
// that): scaled up by the same, they show at the same size.
constexpr double SPEAR_SCALE = 0.08 * 2159.0 / 720.0;
constexpr double SPEAR_HIT_RADIUS = 9.0;
// The long side is the spear's shown length, 0.08 * 2159 = 172.72, so a new scale needs a new
// rectangle. It lies along y because the picture is upright.
const Vec2 SPEAR_RECT(12.24f, 172.72f);
constexpr double CLEAVER_SCALE = 0.055 * 2275.0 / 569.0;
constexpr double CLEAVER_HIT_RADIUS = 18.0;
constexpr double CLEAVER_SPIN = 16.0;
// Again the shown length, 0.055 * 2275, about 125.13, but here along x.
const Vec2 CLEAVER_RECT(125.13f, 31.85f);

// The two shares add up to the whole action: 0.4 s gives 0.14 s out and 0.26 s back.
constexpr double LEAN_OUT_SHARE = 0.35;
constexpr double LEAN_BACK_SHARE = 0.65;
// Each part lasts at least this long, so a very short action is outlasted by its lean: 0.1 s gives
// 0.05 s out, not 0.035, and 0.065 s back.
constexpr double MIN_LEAN_PART = 0.05;
// Recoil times are fixed, 0.105 s in all, whatever the fire interval; a shot that comes sooner
// cuts the running recoil off and starts a new one.
constexpr double RECOIL_OUT = 0.035;
constexpr double RECOIL_BACK = 0.07;

// The evolve show.
constexpr int EVOLVE_PARTICLES = 64;
constexpr double EVOLVE_PARTICLE_LIFETIME = 0.72;
constexpr float EVOLVE_PARTICLE_RISE = 18.0f;
constexpr int EVOLVE_PARTICLE_Z = 90;
constexpr float EVOLVE_POPUP_RISE = 82.0f;
constexpr int EVOLVE_POPUP_SIZE = 34;
constexpr double EVOLVE_POPUP_DURATION = 0.95;
constexpr float EVOLVE_POPUP_TRAVEL = 68.0f;
const engine::Color EVOLVE_POPUP_COLOR = engine::Color::rgba8(150, 255, 140);

constexpr float RELOAD_WIDTH = 110.0f;
constexpr float RELOAD_BAR_HEIGHT = 8.0f;
const engine::Color RELOAD_TEXT_COLOR = engine::Color::rgba8(240, 244, 255);
const engine::Color RELOAD_BAR_BACK(0.05f, 0.06f, 0.1f, 0.85f);
const engine::Color RELOAD_BAR_FILL = engine::Color::rgba8(255, 200, 60);

// Builds the names "stage_1" to "stage_4", which the fighter's animations have to carry. snprintf
// cuts off what does not fit, so the buffer cannot overflow.
StringName stage_animation(int stage) {
  char name[16];
  std::snprintf(name, sizeof name, "stage_%d", stage);
  return StringName(name);
}

Vec2 unit_toward(Vec2 from, Vec2 to) {
  Vec2 d = to - from;
  return d.length() < MIN_AIM_DISTANCE ? Vec2(1.0f, 0.0f) : d.normalized();
}

// The evolve sparks' colours over their life: transparent yellow-green, opaque green by 18 %,
// translucent sky blue by 62 %, transparent green at the end. The burst spaces its ramp evenly,
// so the stops are sampled onto an even ramp.
std::vector<engine::Color> evolve_color_ramp() {
  struct Stop {
    double at;
    engine::Color color;
  };
  static const Stop stops[] = {
      {0.0, engine::Color(0.75f, 1.0f, 0.3f, 0.0f)},
      {0.18, engine::Color(0.3f, 0.95f, 0.4f, 1.0f)},
      {0.62, engine::Color(0.5f, 0.82f, 1.0f, 0.6f)},
      {1.0, engine::Color(0.3f, 0.9f, 0.45f, 0.0f)},
  };
  // 26 samples make 25 even steps of 0.04. The inner stops fall between samples, so the full green
  // of 0.18 is met only nearly, at 0.16 and 0.20.
  constexpr int SAMPLES = 26;
  std::vector<engine::Color> ramp;
  for (int i = 0; i < SAMPLES; ++i) {
    const double t = static_cast<double>(i) / (SAMPLES - 1);
    // Finds the pair of stops around t; k ends at 2 at the latest, so k + 1 stays inside the four
    // stops. For sample 5, t is 0.2, k becomes 1 and the blend is (0.2 - 0.18) / 0.44, about
    // 0.045.
    int k = 0;
    while (k < 2 && t > stops[k + 1].at) ++k;
    const double span = stops[k + 1].at - stops[k].at;
    ramp.push_back(stops[k].color.lerp(stops[k + 1].color, static_cast<float>((t - stops[k].at) / span)));
  }
  return ramp;
}

}  // namespace

// --- numbers of the stages ----------------------------------------------------------------

int StarveilEvolutionAbility::hits_to_evolve(int stage) {
  // The count starts over at each stage, so 3 + 5 + 7 = 15 counted hits lead from the first weapon
  // to the last. The final stage gives 0, but on_projectile_hit returns before asking for it.
  switch (stage) {
    case 1: return 3;
    case 2: return 5;
    case 3: return 7;
    default: return 0;
  }
}

double StarveilEvolutionAbility::stage_windup(int stage) const {
  switch (stage) {
    case 1: return throw_windup;
    case 2: return stage_2_windup;
    case 3: return stage_3_windup;
    default: return STAGE_4_WINDUP;
  }
}

// The cooldown starts when the windup ends, so two attacks lie at least windup plus cooldown
// apart.
double StarveilEvolutionAbility::stage_cooldown(int stage) const {
  switch (stage) {
    case 1: return throw_cooldown;
    case 2: return stage_2_cooldown;
    case 3: return stage_3_cooldown;
    default: return stage_4_fire_interval;
  }
}

// At least one bullet, whatever the tuned size, so a finished reload leaves something in the clip.
int StarveilEvolutionAbility::magazine_capacity() const { return std::max(stage_4_magazine_size, 1); }

double StarveilEvolutionAbility::reload_duration() const {
  return std::max(stage_4_reload_duration, MIN_RELOAD_DURATION);
}

// The reach is measured from his centre toward the aim, and the rise is subtracted because y grows
// downward. With a body radius of 42 and a target straight to the right, a thrown weapon starts 86
// to the right and 18 up, a bullet 64 to the right and 10 up. Without a body the centre is the
// origin.
Vec2 StarveilEvolutionAbility::muzzle_point(Vec2 aim) const {
  ActorBody* body = get_body();
  const Vec2 centre = body ? body->get_global_position() : Vec2();
  const ActorDefinition* definition = get_definition();
  const double radius = definition ? definition->body_radius : 0.0;
  const bool rifle = stage_ >= FINAL_STAGE;
  const double reach = radius + (rifle ? RIFLE_MUZZLE_REACH : THROW_MUZZLE_REACH);
  const float rise = static_cast<float>(rifle ? RIFLE_MUZZLE_RISE : THROW_MUZZLE_RISE);
  return centre + unit_toward(centre, aim) * static_cast<float>(reach) - Vec2(0.0f, rise);
}

// Turns the line from muzzle to target by a random angle within the spread to either side. The
// length is kept, so the aim point is as far off as the target, but never nearer than 1.
// spawn_projectile works out the muzzle again from the returned point, so the start shifts
// slightly with the spread.
Vec2 StarveilEvolutionAbility::stage_4_aim(Vec2 target_position) const {
  const Vec2 muzzle = muzzle_point(target_position);
  const Vec2 to_target = target_position - muzzle;
  const float length = std::max(to_target.length(), 1.0f);
  const Vec2 direction = unit_toward(muzzle, target_position);
  const double spread = stage_4_spread_angle_deg * DEG;
  const float turn = static_cast<float>(engine::rng().randf_range(-spread, spread));
  return muzzle + direction.rotated(turn) * length;
}

// Covers the spear, the cleaver and the bullet. The first stage's stone never comes through here:
// spawn_projectile configures it directly, so a change to these shared settings does not reach it.
StarveilProjectile::Settings StarveilEvolutionAbility::projectile_settings(int stage) const {
  StarveilProjectile::Settings settings;
  settings.lifetime = projectile_lifetime;
  settings.finish_at_target = true;
  settings.per_actor_hit_cooldown = PIERCE_HIT_COOLDOWN;
  if (stage <= 2) {
    settings.texture = engine::load_texture(starveil_keys::SPEAR_IMAGE);
    settings.damage = stage_2_damage;
    settings.speed = stage_2_speed;
    settings.hit_radius = SPEAR_HIT_RADIUS;
    settings.damage_tag = starveil_keys::TAG_SPEAR;
    settings.hit_audio_key = starveil_keys::SFX_BLADE_HIT;
    settings.visual_scale = SPEAR_SCALE;
    settings.expires_on_hit = false;
    settings.hit_shape = StarveilProjectile::HitShape::RECTANGLE;
    settings.hit_rect_size = SPEAR_RECT;
    // The spear is drawn upright, tip at the top: a quarter turn lays it along the flight.
    settings.visual_rotation_offset = engine::PI / 2.0;
    settings.fade_on_finish = true;
    settings.fade_duration = stage_2_fade_duration;
  } else if (stage == 3) {
    settings.texture = engine::load_texture(starveil_keys::CLEAVER_IMAGE);
    settings.damage = stage_3_damage;
    settings.speed = stage_3_speed;
    settings.hit_radius = CLEAVER_HIT_RADIUS;
    settings.spin_speed = CLEAVER_SPIN;
    settings.damage_tag = starveil_keys::TAG_CLEAVER;
    settings.hit_audio_key = starveil_keys::SFX_BLADE_HIT;
    settings.visual_scale = CLEAVER_SCALE;
    settings.expires_on_hit = false;
    settings.hit_shape = StarveilProjectile::HitShape::RECTANGLE;
    settings.hit_rect_size = CLEAVER_RECT;
    settings.fade_on_finish = true;
    settings.fade_duration = stage_3_fade_duration;
  } else {
    // The bullet draws its own tracer and ends at its first hit, without a fade.
    settings.damage = stage_4_damage;
    settings.speed = ak_speed;
    settings.hit_radius = hit_radius;
    settings.damage_tag = starveil_keys::TAG_AK;
    settings.hit_audio_key = starveil_keys::SFX_AK_HIT;
    settings.expires_on_hit = true;
    settings.hit_shape = StarveilProjectile::HitShape::CIRCLE;
    settings.fade_on_finish = false;
    settings.fade_duration = BULLET_FADE_DURATION;
  }
  return settings;
}

// --- the attack cycle ---------------------------------------------------------------------

bool StarveilEvolutionAbility::can_act() const {
  ActorBody* body = get_body();
  BattleState* battle = get_battle();
  return enabled && is_living(body) && battle &&
         battle->is_battle_active();
}

void StarveilEvolutionAbility::on_physics_tick(double delta) {
  // Done before the can_act check, so the cooldown runs down and dead links are dropped even while
  // he cannot act.
  cooldown_ = std::max(cooldown_ - delta, 0.0);
  if (cooldown_ < TIME_EPSILON) cooldown_ = 0.0;
  std::erase_if(projectiles_, [](const engine::Weak<engine::Node>& p) { return !p.get(); });
  if (!can_act()) return;

  ActorBody* body = get_body();
  ActorBody* target = find_nearest_enemy(body, get_roster());
  // He turns to the enemy during windups and reloads too, since this comes before the checks that
  // hold back an attack.
  if (target)
    if (engine::AnimatedSprite2D* sprite = body->get_animated_sprite())
      sprite->set_flip_h(target->get_global_position().x < body->get_global_position().x);

  // The reload advances before the attack check, so he may fire in the very tick that completes
  // it.
  if (stage_ == FINAL_STAGE) {
    advance_reload(delta);
    if (reloading_) return;
  }
  if (attacking_ || cooldown_ > 0.0 || !target) return;
  start_attack(target);
}

void StarveilEvolutionAbility::start_attack(ActorBody* target) {
  const int stage = stage_;
  const double windup = stage_windup(stage);
  // The action and its animation last at least MIN_ACTION_DURATION, while attacking_ ends with the
  // windup proper, which may be shorter.
  const double duration = std::max(windup, MIN_ACTION_DURATION);
  // Asked before any state changes: a refusal leaves everything as it was, and the next tick tries
  // again. Without an action controller the attack simply goes ahead.
  if (auto* actions = context->controller<ActionController>())
    if (!actions->submit_request(ActionRequest::start(this, starveil_keys::ACTION_ATTACK, duration, ATTACK_PRIORITY)))
      return;
  attacking_ = true;
  const int seq = ++sequence_;

  ActorBody* body = get_body();
  const Vec2 target_position = target->get_global_position();
  // The spread affects the shot alone; facing, lean and recoil follow the target's true position.
  const Vec2 aim = stage == FINAL_STAGE ? stage_4_aim(target_position) : target_position;
  const bool face_left = target_position.x < body->get_global_position().x;
  if (auto* animation = context->controller<AnimationController>())
    animation->submit_request(
        AnimationRequest::play(this, stage_animation(stage), ATTACK_PRIORITY, duration, face_left));
  if (stage == FINAL_STAGE)
    recoil_from(target_position);
  else
    lean_toward(target_position, duration);
  play_actor_sound(body, this, stage == FINAL_STAGE ? starveil_keys::SFX_AK_FIRE : starveil_keys::SFX_THROW,
                   ATTACK_PRIORITY, starveil_keys::COOLDOWN_ATTACK, ATTACK_SOUND_COOLDOWN);
  // The shot leaves now, at the start of the windup. What follows only delays the next attack, so
  // stopping the coroutine does not take the shot back.
  spawn_projectile(aim);
  // The last bullet starts the reload right here, while attacking_ is still set.
  if (stage == FINAL_STAGE) use_bullet();
  start_task(finish_windup(seq, windup));
}

engine::Task StarveilEvolutionAbility::finish_windup(int seq, double windup) {
  co_await engine::wait_seconds(windup, engine::TimeMode::Game);
  // A changed number means that the state no longer belongs to this attack. Say attack 5 is
  // waiting, a battle start raises the number to 6 and a new attack takes 7: the old coroutine
  // wakes with 5 and must not end attack 7.
  if (seq != sequence_) co_return;
  // Cleared before the can_act check, so losing the ability to act in mid-windup does not leave
  // him attacking for good.
  attacking_ = false;
  if (!can_act()) co_return;
  // The stage of this moment: an evolution during the windup gives the new stage's rhythm at once.
  // The cooldown holds even when the target has left the battle meanwhile, so the next enemy
  // gets no attack sooner than the rhythm allows.
  cooldown_ = stage_cooldown(stage_);
}

// --- projectiles --------------------------------------------------------------------------

engine::Node* StarveilEvolutionAbility::spawn_projectile(Vec2 aim) {
  // Returns null without a live projectile root, or if the scene yields another type than
  // expected.
  engine::Node2D* root = context->projectile_root.get();
  if (!root || root->is_queued_for_deletion()) return nullptr;
  ActorBody* body = get_body();
  DamageGate* combat = get_damage_gate();
  const int stage = stage_;
  const Vec2 start = muzzle_point(aim);

  engine::Node* shot = nullptr;
  StarveilShotEvents* events = nullptr;
  if (stage == FIRST_STAGE) {
    std::unique_ptr<engine::Node> made = engine::scene_registry().create(starveil_keys::STONE_SCENE);
    // The type is checked while the node is still owned here: a wrong one is destroyed on return
    // and never enters the tree, and the static_cast below rests on this check.
    if (!dynamic_cast<StarveilStoneProjectile*>(made.get())) return nullptr;
    auto* stone = static_cast<StarveilStoneProjectile*>(root->add_child(std::move(made)));
    stone->set_global_position(start);
    // Stamps the shot with its weapon's stage, which on_projectile_hit compares with the stage at
    // the moment of the hit.
    stone->set_meta(starveil_keys::META_STAGE, stage);
    const float s = static_cast<float>(STONE_SCALE);
    stone->configure(engine::load_texture(starveil_keys::STONE_IMAGE), stage_1_damage, projectile_speed,
                     projectile_lifetime, STONE_FALLBACK_HIT_RADIUS, STONE_SPIN, starveil_keys::TAG_STONE,
                     starveil_keys::SFX_STONE_HIT, Vec2(s, s));
    stone->setup(start, aim, body, combat);
    shot = stone;
    events = stone;
  } else {
    std::unique_ptr<engine::Node> made = engine::scene_registry().create(starveil_keys::PROJECTILE_SCENE);
    if (!dynamic_cast<StarveilProjectile*>(made.get())) return nullptr;
    auto* flying = static_cast<StarveilProjectile*>(root->add_child(std::move(made)));
    flying->set_global_position(start);
    flying->set_meta(starveil_keys::META_STAGE, stage);
    // Configured before setup, as with the stone, so the shot has its numbers when it is launched.
    flying->configure(projectile_settings(stage));
    flying->setup(start, aim, body, combat);
    shot = flying;
    events = flying;
  }

  events->hit_actor.connect([this](ActorBody*, engine::Node* projectile) { on_projectile_hit(projectile); }, this);
  const engine::ObjectId id = shot->get_instance_id();
  // Both signals lead to the same removal, because a shot may be freed without having expired. If
  // both come, the second finds nothing to erase. The id is captured and not the pointer, so the
  // handler never touches the dying node.
  events->expired.connect([this, id](engine::Node*) { forget_projectile(id); }, this);
  shot->tree_exiting.connect([this, id] { forget_projectile(id); }, this);
  projectiles_.emplace_back(shot);
  return shot;
}

void StarveilEvolutionAbility::forget_projectile(engine::ObjectId id) {
  std::erase_if(projectiles_, [id](const engine::Weak<engine::Node>& p) { return p.id() == id; });
}

void StarveilEvolutionAbility::free_all_projectiles() {
  // Take the list first: a freed projectile forgets itself.
  std::vector<engine::Weak<engine::Node>> shots;
  shots.swap(projectiles_);
  for (const auto& shot : shots)
    if (engine::Node* node = shot.get()) node->queue_free();
}

// Gives the living shots in the order they were fired. The pointers are for use at once: they do
// not keep the shots alive.
std::vector<engine::Node*> StarveilEvolutionAbility::get_active_projectiles() const {
  std::vector<engine::Node*> out;
  for (const auto& shot : projectiles_)
    if (engine::Node* node = shot.get()) out.push_back(node);
  return out;
}

// --- evolution ----------------------------------------------------------------------------

void StarveilEvolutionAbility::on_projectile_hit(engine::Node* projectile) {
  if (stage_ >= FINAL_STAGE) return;
  // Only the weapon of the current stage counts: a stone still flying after the change does not.
  if (projectile) {
    // A shot without a stamp, or no projectile at all, counts for the current stage. A stone
    // stamped 1 that lands in stage 2 is ignored.
    const engine::Value& thrown_in = projectile->get_meta(starveil_keys::META_STAGE);
    if (!thrown_in.is_nil() && thrown_in.as_int() != stage_) return;
  }
  // Counts hit signals, not throws: a weapon that flies on and reports two hits adds two.
  ++stage_hits_;
  if (stage_hits_ >= hits_to_evolve(stage_)) evolve();
}

void StarveilEvolutionAbility::evolve() {
  // The caller makes sure that the final stage is not reached yet. The stage rises first because
  // the animation below is chosen by it. A running windup and cooldown are left alone.
  ++stage_;
  stage_hits_ = 0;
  if (stage_ == FINAL_STAGE) {
    // The rifle starts with a full clip and no reload left over, so it can fire as soon as the
    // running attack allows.
    magazine_ = magazine_capacity();
    reloading_ = false;
    reload_elapsed_ = 0.0;
    remove_reload_display();
  }
  apply_stage_animation(true);
  play_actor_sound(get_body(), this, starveil_keys::SFX_EVOLVE, ATTACK_PRIORITY, starveil_keys::COOLDOWN_EVOLVE,
                   EVOLVE_SOUND_COOLDOWN);
  burst_evolve_particles();
  show_evolve_popup();
}

void StarveilEvolutionAbility::apply_stage_animation(bool flash) {
  // The name is also written into the definition and stays there after this call;
  // on_battle_started calls this again to bring back the first stage's look.
  const StringName name = stage_animation(stage_);
  // The resting look follows the stage whenever an animation lock runs out.
  if (context && context->definition) context->definition->default_animation = name;
  auto* animation = context ? context->controller<AnimationController>() : nullptr;
  if (!animation) return;
  animation->submit_request(AnimationRequest::play(this, name, EVOLVE_ANIMATION_PRIORITY, evolve_flash_duration));
  if (flash) animation->request_flash(evolve_flash_duration);
}

// Resolves the body's nodes on demand and falls back to the body itself, so effects still have a
// parent when there is no effects node.
engine::Node2D* StarveilEvolutionAbility::effects_root() const {
  ActorBody* body = get_body();
  if (!body) return nullptr;
  if (!body->vfx_root) body->resolve_nodes();
  return body->vfx_root ? body->vfx_root : body;
}

// Has no fallback, unlike effects_root: callers rotate what they get, and turning the whole body
// instead of its picture would be wrong. They have to expect null.
engine::Node2D* StarveilEvolutionAbility::image_root() const {
  ActorBody* body = get_body();
  if (!body) return nullptr;
  if (!body->visual_root) body->resolve_nodes();
  return body->visual_root;
}

void StarveilEvolutionAbility::burst_evolve_particles() {
  ActorBody* body = get_body();
  engine::Node2D* root = effects_root();
  if (!body || !root) return;
  engine::ParticleBurstParams params;
  params.amount = EVOLVE_PARTICLES;
  params.lifetime = EVOLVE_PARTICLE_LIFETIME;
  params.explosiveness = 0.92;
  params.spread_degrees = 180.0f;
  params.speed_min = 95.0f;
  params.speed_max = 245.0f;
  // Discs of 4 to 9 px across.
  params.size = 0.5f;
  params.scale_min = 4.0f;
  params.scale_max = 9.0f;
  params.color = engine::Color(0.85f, 1.0f, 0.85f, 1.0f);
  params.color_ramp = evolve_color_ramp();
  auto* burst = root->add(std::make_unique<engine::ParticleBurst2D>(params, engine::rng().randi()));
  burst->set_z_index(EVOLVE_PARTICLE_Z);
  // Placed after it has a parent, since a global position is worked out through the parent.
  burst->set_global_position(body->get_global_position() - Vec2(0.0f, EVOLVE_PARTICLE_RISE));
}

void StarveilEvolutionAbility::show_evolve_popup() {
  ActorBody* body = get_body();
  if (!body) return;
  // Starts 82 above his centre; the travel is negative because y grows downward, so the text moves
  // up.
  show_actor_popup(body, VfxRequest::text_popup(this, starveil_keys::EVOLVE_TEXT,
                                                body->get_global_position() - Vec2(0.0f, EVOLVE_POPUP_RISE),
                                                EVOLVE_POPUP_COLOR, EVOLVE_POPUP_SIZE, EVOLVE_POPUP_DURATION, Vec2(),
                                                Vec2(0.0f, -EVOLVE_POPUP_TRAVEL)));
}

// --- the rifle's clip ---------------------------------------------------------------------

void StarveilEvolutionAbility::use_bullet() {
  // The reload begins with the shot that empties the clip, not with the next attempt to fire. The
  // reloading_ check keeps a running reload from starting over.
  magazine_ = std::max(magazine_ - 1, 0);
  if (magazine_ == 0 && !reloading_) start_reload();
}

void StarveilEvolutionAbility::start_reload() {
  reloading_ = true;
  reload_elapsed_ = 0.0;
  // The coroutine of the last shot still sets the fire interval after this; it runs down alongside
  // the reload.
  cooldown_ = 0.0;
  show_reload_display();
}

void StarveilEvolutionAbility::advance_reload(double delta) {
  if (!reloading_) return;
  reload_elapsed_ += delta;
  // Updated before the end check, so the bar gets its last value before it is removed.
  update_reload_display();
  // Ninety steps of 1/60 s may add up to a hair under 1.5 s; the epsilon lets such a reload end on
  // the 90th step and not one later.
  if (reload_elapsed_ + TIME_EPSILON < reload_duration()) return;
  reloading_ = false;
  reload_elapsed_ = 0.0;
  magazine_ = magazine_capacity();
  remove_reload_display();
}

void StarveilEvolutionAbility::show_reload_display() {
  // Takes away an earlier display first, so two never stand over him.
  remove_reload_display();
  engine::Node2D* root = effects_root();
  if (!root) return;
  auto* stack = root->make_child<engine::VBoxContainer>("StarveilReloadDisplay");
  stack->set_z_index(RELOAD_DISPLAY_Z);
  stack->set_mouse_filter(engine::MouseFilter::Ignore);
  stack->set_custom_minimum_size(Vec2(RELOAD_WIDTH, 0.0f));
  stack->set_separation(2.0f);
  // Half the width to the left, -55 of 110, centres the stack on the root's origin.
  stack->set_position(Vec2(-RELOAD_WIDTH / 2.0f, -static_cast<float>(RELOAD_DISPLAY_TOP)));

  auto* label = stack->make_child<engine::Label>(starveil_keys::RELOAD_TEXT, "ReloadLabel");
  label->set_mouse_filter(engine::MouseFilter::Ignore);
  engine::TextStyle style = label->get_text_style();
  style.font_size = 20;
  style.color = RELOAD_TEXT_COLOR;
  style.outline_color = engine::Color::black();
  style.outline_size = 3;
  style.h_align = engine::HAlign::Center;
  label->set_text_style(style);

  auto* bar = stack->make_child<engine::ProgressBar>("ReloadBar");
  bar->set_mouse_filter(engine::MouseFilter::Ignore);
  bar->set_custom_minimum_size(Vec2(RELOAD_WIDTH, RELOAD_BAR_HEIGHT));
  bar->set_min(0.0);
  bar->set_max(100.0);
  bar->set_step(0.0);
  engine::StyleBox back;
  back.bg_color = RELOAD_BAR_BACK;
  back.border_width = 1.0f;
  back.border_color = engine::Color::black();
  back.corner_radius = 3.0f;
  bar->set_background_style(back);
  engine::StyleBox fill;
  fill.bg_color = RELOAD_BAR_FILL;
  fill.corner_radius = 3.0f;
  bar->set_fill_style(fill);

  reload_display_ = stack;
  reload_bar_ = bar;
  // Comes after reload_bar_ is stored, since the update goes through that link and would otherwise
  // do nothing.
  update_reload_display();
}

void StarveilEvolutionAbility::update_reload_display() {
  // The last tick may run past the duration, hence the clamp: 0.75 s of 1.5 s shows 50, and 1.51 s
  // shows 100. Without a bar nothing happens.
  if (engine::ProgressBar* bar = reload_bar_.get())
    bar->set_value(std::clamp(reload_elapsed_ / reload_duration(), 0.0, 1.0) * 100.0);
}

void StarveilEvolutionAbility::remove_reload_display() {
  // The bar is a child of the stack and goes with it, so both links are cleared together.
  if (engine::Control* display = reload_display_.get()) display->detach_and_free();
  reload_display_.reset();
  reload_bar_.reset();
}

// --- body motion --------------------------------------------------------------------------

void StarveilEvolutionAbility::stop_body_motion() {
  // Stops the movement but leaves the picture at the angle it had reached; each caller sets the
  // rotation back to zero itself.
  if (engine::Tween* running = motion_tween_.get()) running->kill();
  motion_tween_.reset();
}

void StarveilEvolutionAbility::lean_toward(Vec2 target_position, double duration) {
  stop_body_motion();
  engine::Node2D* image = image_root();
  ActorBody* body = get_body();
  if (!image || !body) return;
  const double lean_deg = stage_ == 1 ? throw_lean_angle_deg : stage_ == 2 ? stage_2_lean_angle_deg
                                                                          : stage_3_lean_angle_deg;
  // A target to the left gives a negative lean and one to the right a positive lean; one straight
  // above or below counts as right.
  const double side = target_position.x - body->get_global_position().x < 0.0f ? -1.0 : 1.0;
  const double lean = side * lean_deg * DEG;
  image->set_rotation(0.0);
  // The tween may outlive the picture, so each step asks the weak link and skips a node that is
  // gone.
  engine::Weak<engine::Node2D> weak(image);
  auto turn = [weak](double r) {
    if (engine::Node2D* n = weak.get()) n->set_rotation(r);
  };
  engine::Tween* t = create_tween();
  t->tween_float(turn, 0.0, lean, std::max(LEAN_OUT_SHARE * duration, MIN_LEAN_PART))->set_ease(engine::Ease::SineOut);
  // The way back eases past upright a little before it settles.
  t->tween_float(turn, lean, 0.0, std::max(LEAN_BACK_SHARE * duration, MIN_LEAN_PART))
      ->set_ease(engine::Ease::BackOut);
  motion_tween_ = t;
}

void StarveilEvolutionAbility::recoil_from(Vec2 target_position) {
  stop_body_motion();
  engine::Node2D* image = image_root();
  ActorBody* body = get_body();
  if (!image || !body) return;
  // Away from the target: the muzzle kicks up and back.
  const double side = target_position.x - body->get_global_position().x < 0.0f ? -1.0 : 1.0;
  // The opposite sign to the lean: a target on the right tilts him to the negative side.
  const double tilt = -side * stage_4_recoil_angle_deg * DEG;
  image->set_rotation(0.0);
  engine::Weak<engine::Node2D> weak(image);
  auto turn = [weak](double r) {
    if (engine::Node2D* n = weak.get()) n->set_rotation(r);
  };
  engine::Tween* t = create_tween();
  t->tween_float(turn, 0.0, tilt, RECOIL_OUT)->set_ease(engine::Ease::QuadOut);
  t->tween_float(turn, tilt, 0.0, RECOIL_BACK)->set_ease(engine::Ease::BackOut);
  motion_tween_ = t;
}

// --- lifecycle ----------------------------------------------------------------------------

void StarveilEvolutionAbility::on_battle_started() {
  // The number only rises and is never set back, so a coroutine left from an earlier battle cannot
  // match a new attack.
  ++sequence_;
  stage_ = FIRST_STAGE;
  stage_hits_ = 0;
  // Holds back the first attack; the physics tick counts it down like any other cooldown.
  cooldown_ = FIRST_ATTACK_DELAY;
  attacking_ = false;
  reloading_ = false;
  reload_elapsed_ = 0.0;
  magazine_ = magazine_capacity();
  free_all_projectiles();
  remove_reload_display();
  // Restores the first stage's look without the flash that marks an evolution.
  apply_stage_animation(false);
}

void StarveilEvolutionAbility::on_battle_resolved() {
  // Shots in flight fly on; nothing new starts.
  ++sequence_;
  // Unlike teardown, this keeps the projectiles, the cooldown and the clip.
  attacking_ = false;
  reloading_ = false;
  reload_elapsed_ = 0.0;
  stop_body_motion();
  if (engine::Node2D* image = image_root()) image->set_rotation(0.0);
  remove_reload_display();
}

void StarveilEvolutionAbility::teardown() {
  // Battle end and death run this too, so it may be called more than once; a repeat finds nothing
  // left to free. The stage and its hit count stay until the next battle start resets them.
  ++sequence_;
  free_all_projectiles();
  attacking_ = false;
  cooldown_ = 0.0;
  reloading_ = false;
  reload_elapsed_ = 0.0;
  magazine_ = magazine_capacity();
  // The tween goes before the rotation is reset, or its next step would tilt the picture again.
  stop_body_motion();
  if (engine::Node2D* image = image_root()) image->set_rotation(0.0);
  remove_reload_display();
}

void StarveilEvolutionAbility::on_battle_ended() { teardown(); }

// His death also takes the shots still in flight with it.
void StarveilEvolutionAbility::on_actor_died() { teardown(); }

}  // namespace game
