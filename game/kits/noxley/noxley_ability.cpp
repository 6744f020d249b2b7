/*
 * Runs a hunt for a notebook that ends in a strike on all enemies. A battle start moves the state
 * to SEARCHING_NOTE and places the pickup; taking it leads to ARMED_COUNTDOWN, and the physics
 * tick counts down to execute(), which leaves EXECUTED. clean_up() returns to INACTIVE from any
 * state and raises sequence_, which makes placements still queued from before worthless. Pickup,
 * music player and countdown widgets are held by references that are checked before each use,
 * since they can be freed elsewhere.
 */
#include "game/kits/noxley/noxley_ability.hpp"

#include <algorithm>

#include "engine/audio/audio_player.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/widgets.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/kits/noxley/fate_ledger_pickup.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/noxley_ability", NoxleyAbility);

namespace {

constexpr double HALF_HEIGHT_WITHOUT_DATA = 50.0;
constexpr double PICKUP_LOCK_EXTRA = 0.2;
constexpr double TICK_LOCK_EXTRA = 0.1;
constexpr double EXECUTE_LOCK = 1.0;
const engine::Color COUNTDOWN_COLOR(0.9f, 0.1f, 0.1f, 1.0f);
const engine::Color COUNTDOWN_OUTLINE(0.0f, 0.0f, 0.0f, 0.9f);
constexpr int COUNTDOWN_OUTLINE_SIZE = 5;

}  // namespace

void NoxleyAbility::setup(const ActorContextPtr& p_context) {
  BaseAbility::setup(p_context);
  ensure_countdown_display();
  set_countdown_visible(false);
}

bool NoxleyAbility::can_act() const {
  ActorBody* body = get_body();
  BattleState* battle = get_battle();
  return enabled && is_living(body) && battle &&
         battle->is_battle_active();
}

// Takes null on either side and answers false, so execute() can pass in a weak reference that has
// run out.
bool NoxleyAbility::is_valid_enemy(const ActorBody* other) const {
  const ActorBody* body = get_body();
  return body && other && !other->is_queued_for_deletion() && other != body && other->team_id != body->team_id &&
         body->is_alive() && other->is_alive();
}

void NoxleyAbility::on_battle_started() {
  clean_up();
  state_ = State::SEARCHING_NOTE;
  // A negative duration counts as zero.
  countdown_remaining_ = std::max(countdown_duration, 0.0);
  ensure_countdown_display();
  set_countdown_visible(false);
  play_pose(ANIM_UNARMED, 0.0);
  // Read after clean_up() has raised it. If it is 5 now, the deferred call carries 5; should the
  // battle end or start again before the call runs, sequence_ is 6 and that call places nothing.
  int seq = sequence_;
  call_deferred([this, seq] { place_fate_ledger(seq); });
}

void NoxleyAbility::on_battle_resolved() { clean_up(); }
void NoxleyAbility::on_battle_ended() { clean_up(); }
void NoxleyAbility::on_actor_died() { clean_up(); }

// clean_up() comes first because it still hides the panel that is freed next.
void NoxleyAbility::teardown() {
  clean_up();
  if (engine::Panel* panel = countdown_root_.get()) panel->detach_and_free();
  countdown_root_ = nullptr;
  countdown_label_ = nullptr;
}

// May run repeatedly and from any state, as each step accepts that there is nothing to undo. A
// pickup already taken is no longer in fate_ledger_, so its fade is left to finish.
void NoxleyAbility::clean_up() {
  ++sequence_;
  state_ = State::INACTIVE;
  countdown_remaining_ = 0.0;
  set_countdown_visible(false);
  stop_music();
  if (FateLedgerPickup* note = fate_ledger_.get()) note->queue_free();
  fate_ledger_ = nullptr;
}

// Draws random points and takes the first one at least min_spawn_distance from the given position.
// If no draw is far enough, the farthest of them is returned, so the distance is a wish and the
// number of tries is bounded.
Vec2 NoxleyAbility::choose_spawn_position(Vec2 from) const {
  engine::Rect2 arena = get_playable_arena_rect();
  const float margin = static_cast<float>(std::max(spawn_edge_margin, 0.0));
  // The margin comes off both sides: 1000 by 600 with a margin of 60 leaves 880 by 480, starting
  // 60 in from the corner.
  engine::Rect2 safe(arena.position + Vec2(margin, margin), arena.size - Vec2(2 * margin, 2 * margin));
  // A margin that eats up the whole arena is ignored.
  if (safe.size.x <= 0.0f || safe.size.y <= 0.0f) safe = arena;
  const int attempts = std::max(max_spawn_attempts, 1);
  Vec2 best = safe.position;
  // Below any real distance, so the first draw always replaces the corner that best starts with.
  double best_distance = -1.0;
  for (int i = 0; i < attempts; ++i) {
    // x first, then y: two draws in one expression would come in no fixed order.
    const double x = engine::rng().randf_range(safe.position.x, safe.end().x);
    const double y = engine::rng().randf_range(safe.position.y, safe.end().y);
    Vec2 p(static_cast<float>(x), static_cast<float>(y));
    double d = p.distance_to(from);
    if (d > best_distance) {
      best = p;
      best_distance = d;
    }
    if (d >= min_spawn_distance) return p;
  }
  return best;
}

void NoxleyAbility::place_fate_ledger(int seq) {
  // Deferred from the battle's start, so everything is checked again: the round, the state and
  // whether the fighter can still act.
  if (seq != sequence_ || state_ != State::SEARCHING_NOTE || !can_act()) return;
  engine::Node2D* root = context->projectile_root.get();
  if (fate_ledger_scene.empty() || !root || root->is_queued_for_deletion()) return;
  if (FateLedgerPickup* old = fate_ledger_.get()) old->queue_free();
  fate_ledger_ = nullptr;
  std::unique_ptr<engine::Node> made = engine::scene_registry().create(fate_ledger_scene);
  // A scene of another type is dropped here, and `made` frees it.
  if (!dynamic_cast<FateLedgerPickup*>(made.get())) return;
  auto* note = static_cast<FateLedgerPickup*>(root->add_child(std::move(made)));
  ActorBody* body = get_body();
  note->set_global_position(choose_spawn_position(body->get_global_position()));
  note->setup(body, this);
  fate_ledger_ = note;
  // The id is compared rather than the pointer. A replaced pickup leaves the tree later than its
  // successor arrives; its id no longer matches then, and the reference to the new one survives.
  engine::ObjectId note_id = note->get_instance_id();
  note->tree_exiting.connect(
      [this, note_id] {
        if (fate_ledger_.id() == note_id) fate_ledger_ = nullptr;
      },
      this);
}

// Called by the pickup when its owner touches it. True means the countdown has begun and the
// pickup may fade; on false nothing has changed. Only the pickup placed last is accepted, and only
// while searching.
bool NoxleyAbility::try_pick_up_fate_ledger(FateLedgerPickup* note) {
  if (!note || note != fate_ledger_.get() || state_ != State::SEARCHING_NOTE || !can_act()) return false;
  fate_ledger_ = nullptr;  // it removes itself
  state_ = State::ARMED_COUNTDOWN;
  countdown_remaining_ = std::max(countdown_duration, 0.0);
  play_pose(ANIM_ARMED, countdown_remaining_ + PICKUP_LOCK_EXTRA);
  ensure_countdown_display();
  set_countdown_visible(true);
  refresh_countdown();
  // Ends any earlier track before bgm_player_ is overwritten, as stop_music() can reach only the
  // player held there.
  stop_music();
  bgm_player_ = play_actor_sound(get_body(), this, AUDIO_VEXA_BGM, BGM_PRIORITY, {}, 0.0, bgm_volume_db);
  return true;
}

// The countdown stands still while the fighter cannot act, and goes on from the same value
// afterwards.
void NoxleyAbility::on_physics_tick(double delta) {
  ensure_countdown_display();
  if (!can_act() || state_ != State::ARMED_COUNTDOWN) return;
  countdown_remaining_ = std::max(countdown_remaining_ - delta, 0.0);
  refresh_countdown();
  // Renewed every tick for a little longer than the tick itself, so the pose does not lapse
  // between two ticks: a delta of 0.016 locks it for 0.116 s.
  play_pose(ANIM_ARMED, delta + TICK_LOCK_EXTRA);
  // The remaining time stays at zero while the state is still armed, so an execution that had to
  // wait is called again from here.
  if (countdown_remaining_ <= 0.0) execute();
}

void NoxleyAbility::execute() {
  FighterRoster* registry = get_roster();
  DamageGate* combat = get_damage_gate();
  // Without either the execution waits, trying again on the next tick.
  if (state_ != State::ARMED_COUNTDOWN || !registry || !combat) return;
  // Changed before the first hit: a hit may end the battle and run clean_up(), and the INACTIVE
  // set there must be the last word.
  state_ = State::EXECUTED;
  set_countdown_visible(false);
  stop_music();
  ActorBody* body = get_body();
  play_actor_sound(body, this, AUDIO_EXECUTE, EXECUTE_PRIORITY, EXECUTE_COOLDOWN_KEY, 0.0, execute_volume_db);
  play_pose(ANIM_ARMED, EXECUTE_LOCK);

  // Collected first and struck afterwards, so deaths cannot disturb the roster's list while it is
  // being walked. The references are weak because a fighter may be freed before its turn.
  std::vector<engine::Weak<ActorBody>> doomed;
  for (ActorBody* other : registry->get_alive_actors())
    if (is_valid_enemy(other)) doomed.emplace_back(other);
  // Each hit may end the battle or free a fighter: check every one again before it is struck.
  for (const auto& weak : doomed) {
    ActorBody* target = weak.get();
    if (!is_valid_enemy(target)) continue;
    combat->submit_damage(DamageRequest::create(body, target, execution_damage,
                                                target->get_presented_global_position(),
                                                {TAG_FATE_LEDGER_EXECUTION}));
  }
}

// Does nothing when no track is held, so callers need not ask first.
void NoxleyAbility::stop_music() {
  if (engine::AudioPlayer* player = bgm_player_.get()) {
    player->stop();
    player->queue_free();
  }
  bgm_player_ = nullptr;
}

void NoxleyAbility::play_pose(const char* animation, double lock_time) {
  if (auto* animations = context ? context->controller<AnimationController>() : nullptr)
    animations->submit_request(AnimationRequest::play(this, animation, action_priority, lock_time));
}

// Measures the taller of the unarmed and armed poses, so the number keeps its place when the pose
// changes. With body_radius 40 the start is 80; a first frame 200 high at scale 0.5 raises that to
// 100, and the result is 50. Missing frames or textures are passed over, which leaves at least
// body_radius.
double NoxleyAbility::image_half_height() const {
  const ActorDefinition* definition = get_definition();
  if (!definition) return HALF_HEIGHT_WITHOUT_DATA;
  if (!definition->sprite_frames) return definition->body_radius;
  double tallest = 2.0 * definition->body_radius;
  for (const char* animation : {ANIM_UNARMED, ANIM_ARMED}) {
    std::string frame = definition->sprite_frames->first_frame(animation);
    if (frame.empty()) continue;
    if (auto texture = engine::load_texture(frame))
      tallest = std::max(tallest, texture->get_height() * definition->get_animation_scale(animation));
  }
  return tallest / 2.0;
}

// Cheap to call again, as it returns while the panel exists. Setup, battle start, pickup and every
// tick call it, so a panel that could not be made yet, or has been freed, is made at the next
// chance.
void NoxleyAbility::ensure_countdown_display() {
  if (countdown_root_.get()) return;
  ActorBody* body = get_body();
  if (!body || !body->vfx_root) return;
  auto* panel = body->vfx_root->make_child<engine::Panel>(engine::StringName(COUNTDOWN_NODE));
  panel->set_z_index(COUNTDOWN_Z);
  panel->set_mouse_filter(engine::MouseFilter::Ignore);
  engine::StyleBox style;
  style.draw_center = false;  // the number alone, outlined, reads over any floor
  panel->set_style(style);
  // Starts hidden; only a successful pickup shows it.
  panel->hide();
  auto* label = panel->make_child<engine::Label>(std::string(), engine::StringName("CountdownLabel"));
  label->set_mouse_filter(engine::MouseFilter::Ignore);
  label->set_anchors_preset(engine::LayoutPreset::FullRect);
  label->set_align(engine::HAlign::Center, engine::VAlign::Center);
  label->set_font_size(countdown_font_size);
  label->set_font_color(COUNTDOWN_COLOR);
  label->set_outline(COUNTDOWN_OUTLINE_SIZE, COUNTDOWN_OUTLINE);
  countdown_root_ = panel;
  countdown_label_ = label;
}

void NoxleyAbility::set_countdown_visible(bool visible) {
  if (engine::Panel* panel = countdown_root_.get()) panel->set_visible(visible);
}

// Places the panel anew each time: half its width to the left centres it on the body, and its top
// edge lies COUNTDOWN_GAP beyond the image's half height.
void NoxleyAbility::refresh_countdown() {
  engine::Panel* panel = countdown_root_.get();
  engine::Label* label = countdown_label_.get();
  if (!panel || !label) return;
  panel->set_size(Vec2(static_cast<float>(COUNTDOWN_WIDTH), static_cast<float>(COUNTDOWN_HEIGHT)));
  panel->set_position(Vec2(static_cast<float>(-COUNTDOWN_WIDTH / 2.0),
                           static_cast<float>(image_half_height() + COUNTDOWN_GAP)));
  char text[32];
  // Rounded to two places, so 3.456 reads 3.46, and the last few thousandths of a second already
  // read 0.00.
  std::snprintf(text, sizeof text, "%.2f", countdown_remaining_);
  label->set_text(text);
}

}  // namespace game
