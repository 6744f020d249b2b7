/*
 * Turns side-on contact into elbow strikes and keeps the stacks that link the two kinds. A strike
 * on the ball adds a stack through try_elbow_projectile(), and a strike on an enemy in
 * on_body_collided() spends them all on damage and knockback. Both pass the same side-on test,
 * action request and cooldown before anything changes. The gauge is built on the fighter's effects
 * node and redrawn on each physics tick, and also at once when a strike changes the stacks.
 */
#include "game/fighter/damage_gate.hpp"
#include "game/kits/brolo/brolo_elbow_ability.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/registry.hpp"
#include "engine/core/log.hpp"
#include "game/kits/brolo/brolo_drink_ability.hpp"
#include "game/kits/brolo/elbow_power_effects.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/movement_controller.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/brolo_elbow_ability", BroloElbowAbility);

namespace {

const StringName ELBOW_ACTION("elbow");
const StringName ELBOW_ANIMATION("elbow");
const StringName ELBOW_TAG("elbow");
const StringName KNOCKBACK_TAG("brolo_elbow_knockback");
const StringName ELBOW_SOUND("elbow");
const StringName ELBOW_VOICE("elbow_man");
// The strike and the voice have their own cooldown keys, apart from the sound keys, so that
// neither holds the other back.
const StringName ELBOW_SOUND_COOLDOWN("brolo_elbow");
const StringName ELBOW_VOICE_COOLDOWN("brolo_elbow_man");
constexpr double SOUND_COOLDOWN = 0.08;
// Flash times in seconds; refresh_gauge() counts them down and hands the rest to the gauge look.
constexpr double GAIN_FLASH = 0.36;
constexpr double SPEND_FLASH = 0.28;
// Used only when neither the struck fighter nor this one has a definition to read a speed from.
constexpr double FALLBACK_MOVE_SPEED = 300.0;
constexpr int PANEL_Z_INDEX = 56;
constexpr double PANEL_GAP_BELOW_BODY = 2.0;
constexpr int GAUGE_FONT_SIZE = 23;
constexpr int GAUGE_OUTLINE_SIZE = 4;

}  // namespace

bool BroloElbowAbility::is_side_on(Vec2 offset, double tolerance) {
  double dx = std::abs(offset.x);
  double dy = std::abs(offset.y);
  // Things straight above or below, or at the same spot, have no side to strike towards.
  if (dx <= 0.001) return false;
  // The upper limit keeps the cone just inside the diagonal, however large the tolerance. At 0.8,
  // an offset of (50, 30) passes because 30 is at most 40, while (50, 45) fails.
  double t = std::clamp(tolerance, 0.0, 0.98);
  return dx > dy && dy <= dx * t;
}

void BroloElbowAbility::setup(const ActorContextPtr& p_context) {
  BaseAbility::setup(p_context);
  ensure_gauge();
  refresh_gauge(0.0);
}

void BroloElbowAbility::teardown() {
  // The weak handles give null if the effects node has already taken the gauge down with it.
  if (engine::Node2D* panel = power_panel_.get()) panel->queue_free();
  if (engine::Label2D* label = power_label_.get()) label->queue_free();
  power_panel_.reset();
  power_label_.reset();
}

// Leaves the strike cooldown alone and does not redraw; callers refresh or hide the gauge
// themselves.
void BroloElbowAbility::reset_power() {
  elbow_power_stacks_ = 0;
  power_flash_timer_ = 0.0;
  power_heat_timer_ = 0.0;
  power_ember_timer_ = 0.0;
}

void BroloElbowAbility::on_battle_started() {
  cooldown_remaining_ = 0.0;
  reset_power();
  ensure_gauge();
  refresh_gauge(0.0);
}

void BroloElbowAbility::on_battle_ended() {
  reset_power();
  refresh_gauge(0.0);
}

void BroloElbowAbility::on_actor_died() {
  reset_power();
  // Hidden at once rather than on the next tick; refresh_gauge() then keeps it hidden while the
  // fighter is not alive.
  if (engine::Node2D* panel = power_panel_.get()) panel->hide();
}

void BroloElbowAbility::on_physics_tick(double delta) {
  cooldown_remaining_ = std::max(cooldown_remaining_ - delta, 0.0);
  // Repeated on each tick so that a gauge that was missing or freed is built again; with both
  // nodes present it returns at once.
  ensure_gauge();
  refresh_gauge(delta);
}

void BroloElbowAbility::on_body_collided(ActorBody* other, Vec2 point) {
  BattleState* battle = get_battle();
  ActorBody* body = get_body();
  if (!battle || !battle->is_battle_active() || !other || !body) return;
  if (other->team_id == body->team_id || !body->is_alive() || !other->is_alive()) return;
  if (cooldown_remaining_ > 0.0) return;
  // A fighter without a drink ability is not held back here.
  if (auto* drink = find_sibling_ability<BroloDrinkAbility>(*this, BroloDrinkAbility::NODE_NAME))
    if (drink->is_drinking()) return;
  Vec2 offset = other->get_global_position() - body->get_global_position();
  // The action request comes last because it has an effect of its own. If it is refused, the
  // cooldown and the stacks stay as they were and a later contact can try again.
  if (!is_side_on(offset, horizontal_tolerance) || !submit_elbow_action()) return;

  cooldown_remaining_ = cooldown;
  play_elbow_feedback(offset);
  // The count is kept before the reset because damage, popup and knockback all depend on it. With
  // 3 stacks the damage is 40 + 3 x 20 = 100.
  int spent = elbow_power_stacks_;
  double amount = std::max(damage + spent * elbow_power_bonus_damage, 0.0);
  elbow_power_stacks_ = 0;
  power_flash_timer_ = SPEND_FLASH;
  // Passing 0 shows the emptied gauge now without moving its timers on.
  refresh_gauge(0.0);

  if (DamageGate* combat = get_damage_gate())
    combat->submit_damage(DamageRequest::create(body, other, amount, point, {ELBOW_TAG}));
  if (spent > 0) {
    if (!elbow_power_consume_popup_text.empty())
      show_text(engine::strfmt("%s x%d", elbow_power_consume_popup_text.c_str(), spent), point,
                elbow_colors::CONSUME, 38, 0.9, {0.0f, -48.0f}, {0.0f, -72.0f}, {14.0f, 5.0f},
                {0.16f, 0.02f, 0.0f}, 5);
    spend_burst(point);
  }
  // The push uses the offset measured before the damage was submitted.
  knock_back(other, offset, spent);
}

bool BroloElbowAbility::try_elbow_projectile(Vec2 world_position) {
  BattleState* battle = get_battle();
  ActorBody* body = get_body();
  // The cooldown is the one that enemy strikes use, so hitting the ball delays the next enemy
  // elbow and the other way round.
  if (!battle || !battle->is_battle_active() || !body || !body->is_alive() || cooldown_remaining_ > 0.0)
    return false;
  Vec2 offset = world_position - body->get_global_position();
  if (!is_side_on(offset, horizontal_tolerance) || !submit_elbow_action()) return false;

  cooldown_remaining_ = cooldown;
  play_elbow_feedback(offset);
  // There is no upper limit on the stacks; they last until an enemy is elbowed, the fighter dies,
  // or a battle starts or ends.
  ++elbow_power_stacks_;
  power_flash_timer_ = GAIN_FLASH;
  refresh_gauge(0.0);
  if (!elbow_power_popup_text.empty())
    show_text(elbow_power_popup_text, world_position, elbow_colors::GAIN, 32, 0.68, {0.0f, -42.0f},
              {0.0f, -54.0f}, {12.0f, 4.0f}, {0.12f, 0.06f, 0.0f}, 4);
  gain_burst(world_position);
  return true;
}

void BroloElbowAbility::notify_throw_cooldown_reduced(double amount) {
  ActorBody* body = get_body();
  if (amount <= 0.0 || !body) return;
  // Rounded up to whole seconds, so a cut of 0.4 shows as 1 and one of 1.2 as 2.
  int seconds = static_cast<int>(std::ceil(amount));
  show_text(engine::strfmt("投篮CD -%ds", seconds), body->get_presented_global_position(), elbow_colors::COOLDOWN, 24,
            0.65, {0.0f, static_cast<float>(body_radius() + 34.0)}, {0.0f, -42.0f}, {8.0f, 0.0f},
            {0.02f, 0.08f, 0.12f}, 3);
}

bool BroloElbowAbility::submit_elbow_action() {
  auto* actions = context->controller<ActionController>();
  // Without an action controller the strike counts as accepted.
  return !actions || actions->submit_request(ActionRequest::start(this, ELBOW_ACTION, animation_lock, action_priority));
}

void BroloElbowAbility::play_elbow_feedback(Vec2 offset) {
  // The picture faces left, so a strike to the right is mirrored.
  if (auto* animation = context->controller<AnimationController>())
    animation->submit_request(
        AnimationRequest::play(this, ELBOW_ANIMATION, action_priority, animation_lock, offset.x > 0.0f));
  ActorBody* body = get_body();
  play_actor_sound(body, this, ELBOW_SOUND, 10, ELBOW_SOUND_COOLDOWN, SOUND_COOLDOWN, sfx_volume_db);
  play_actor_sound(body, this, ELBOW_VOICE, 9, ELBOW_VOICE_COOLDOWN, SOUND_COOLDOWN, sfx_volume_db);
}

void BroloElbowAbility::knock_back(ActorBody* other, Vec2 offset, int spent) {
  auto* movement = other->controller<MovementController>();
  if (!movement) return;
  Vec2 direction = offset;
  // The offset points from this fighter to the other and so pushes it away. If the two nearly
  // coincide, their relative velocity decides, and failing that the push goes right.
  if (direction.length() < 0.01f) direction = other->get_linear_velocity() - get_body()->get_linear_velocity();
  if (direction.length() < 0.01f) direction = Vec2(1.0f, 0.0f);
  const ActorDefinition* struck = other->definition.get();
  const ActorDefinition* own = get_definition();
  // The struck fighter's own speed comes first, so fast and slow fighters are thrown in proportion
  // to how they move.
  double base = struck ? struck->move_speed : (own ? own->move_speed : FALLBACK_MOVE_SPEED);
  // With 2 stacks the factor is 1.8 x (1 + 2 x 0.25) = 2.7, so a fighter of speed 300 is pushed at
  // 810. A negative stack bonus counts as 0, so stacks never weaken the push.
  double multiplier =
      std::max(knockback_speed_multiplier * (1.0 + spent * std::max(elbow_power_knockback_bonus_multiplier, 0.0)), 0.0);
  // The plain base speed is passed along as well, as the speed to recover to once the push is
  // over.
  movement->submit_request(MovementRequest::set_velocity_recovering_speed(
      this, direction.normalized() * (base * multiplier), base, knockback_duration, knockback_priority, KNOCKBACK_TAG));
}

void BroloElbowAbility::show_text(const std::string& text, Vec2 world_position, engine::Color color, int font_size,
                                  double duration, Vec2 start_offset, Vec2 end_offset, Vec2 spread,
                                  engine::Color outline_color, int outline_size) {
  show_actor_popup(get_body(), VfxRequest::text_popup(this, text, world_position, color, font_size, duration,
                                                      start_offset, end_offset, spread, outline_color, outline_size));
}

void BroloElbowAbility::spend_burst(Vec2 world_position) {
  ActorBody* body = get_body();
  engine::Node2D* effects = body ? body->vfx_root : nullptr;
  if (!effects) return;
  // The effects are placed in the effects node's own space, so the world position is converted
  // first.
  Vec2 at = effects->to_local(world_position);
  // The rings step outwards and fade: 34, 49 and 64 in size, with alpha 0.82, 0.66 and 0.50.
  for (int i = 0; i < 3; ++i)
    spawn_power_ring(effects, at, 34.0f + 15.0f * i, elbow_colors::CONSUME.with_alpha(0.82f - 0.16f * i),
                     0.42 + 0.05 * i, 90 + i);
  spawn_power_sparks(effects, at, 16, elbow_colors::CONSUME, 42.0f, 104.0f, 7.0f, 94);
}

void BroloElbowAbility::gain_burst(Vec2 world_position) {
  ActorBody* body = get_body();
  engine::Node2D* effects = body ? body->vfx_root : nullptr;
  if (!effects) return;
  Vec2 at = effects->to_local(world_position);
  // A single ring and smaller values than in spend_burst(), so gaining a stack looks milder than
  // spending them.
  spawn_power_ring(effects, at, 24.0f, elbow_colors::GAIN, 0.34, 82);
  spawn_power_sparks(effects, at, 8, elbow_colors::GAIN, 24.0f, 54.0f, 5.0f, 84);
}

double BroloElbowAbility::body_radius() const {
  const ActorDefinition* definition = get_definition();
  return definition ? definition->body_radius : FALLBACK_BODY_RADIUS;
}

void BroloElbowAbility::ensure_gauge() {
  // Both nodes must be alive; if only one is left, the gauge is rebuilt whole.
  if (power_panel_.get() && power_label_.get()) return;
  ActorBody* body = get_body();
  engine::Node2D* effects = body ? body->vfx_root : nullptr;
  if (!effects) return;
  // The leftover panel is removed first, or two would hang under the fighter.
  if (engine::Node2D* stale = power_panel_.get()) stale->queue_free();
  auto* panel = effects->make_child<engine::Node2D>("ElbowPowerPanel");
  panel->set_z_index(PANEL_Z_INDEX);
  auto* label = panel->make_child<engine::Label2D>("ElbowPowerLabel");
  label->set_size(POWER_PANEL_SIZE);
  // The pivot sits in the middle, so the scaling in refresh_gauge() grows the text evenly instead
  // of away from a corner.
  label->set_pivot_offset(POWER_PANEL_SIZE * 0.5f);
  engine::TextStyle& style = label->style();
  style.font_size = GAUGE_FONT_SIZE;
  style.outline_size = GAUGE_OUTLINE_SIZE;
  style.h_align = engine::HAlign::Center;
  style.v_align = engine::VAlign::Center;
  power_panel_ = panel;
  power_label_ = label;
}

void BroloElbowAbility::refresh_gauge(double elapsed) {
  // The timers move on before the check for a gauge, so they keep running while none exists.
  power_flash_timer_ = std::max(power_flash_timer_ - elapsed, 0.0);
  power_heat_timer_ += elapsed;
  engine::Node2D* panel = power_panel_.get();
  engine::Label2D* label = power_label_.get();
  if (!panel || !label) return;
  ActorBody* body = get_body();
  // Centred just under the fighter's feet, so that in a crowd each gauge reads as its
  // fighter's; against a wall it is pushed back inside the walls.
  Vec2 at(-POWER_PANEL_SIZE.x * 0.5f, static_cast<float>(body_radius() + PANEL_GAP_BELOW_BODY));
  auto* effects = dynamic_cast<engine::Node2D*>(panel->get_parent());
  engine::Rect2 arena = get_playable_arena_rect();
  // An arena smaller than the panel would give std::clamp an upper bound below the lower one,
  // which is undefined, so the gauge then stays unclamped.
  if (effects && arena.size.x >= POWER_PANEL_SIZE.x && arena.size.y >= POWER_PANEL_SIZE.y) {
    // The walls are in global coordinates, so the position goes there for clamping and back. In an
    // arena from x = 0 to 1000, the panel's left edge may reach 1000 - 132 = 868 at most.
    Vec2 global = effects->to_global(at);
    Vec2 last = arena.end() - POWER_PANEL_SIZE;
    at = effects->to_local(Vec2(std::clamp(global.x, arena.position.x, last.x), std::clamp(global.y, arena.position.y, last.y)));
  }
  panel->set_position(at);
  panel->set_visible(body && body->is_alive());

  ElbowGaugeLook look = elbow_gauge_look(elbow_power_stacks_, power_heat_timer_, power_flash_timer_);
  label->set_text("肘力 " + std::to_string(elbow_power_stacks_));  // every frame: no formatted print
  label->set_scale(Vec2(look.scale, look.scale));
  // The pulse tints through the modulation: a text colour that changed every
  // frame would render the text anew every frame.
  label->set_self_modulate(look.text_color);
  engine::TextStyle& style = label->style();
  style.font_size = look.font_size;
  style.outline_color = look.outline_color;

  // Clearing the timer while the gauge is cold lets the first ember appear as soon as heat
  // returns.
  if (look.heat <= 0.0) {
    power_ember_timer_ = 0.0;
    return;
  }
  power_ember_timer_ = std::max(power_ember_timer_ - elapsed, 0.0);
  if (power_ember_timer_ > 0.0) return;
  // The gap between embers shrinks in a straight line with heat: 0.52 seconds near 0, 0.32 at 0.5
  // and 0.12 at 1.
  power_ember_timer_ = 0.52 + (0.12 - 0.52) * look.heat;
  // Embers are spawned under the effects node, not the panel, so the panel's position is added to
  // reach its centre.
  if (auto* effects = dynamic_cast<engine::Node2D*>(panel->get_parent()))
    spawn_power_ember(effects, panel->get_position() + POWER_PANEL_SIZE * 0.5f, look.heat);
}

}  // namespace game
