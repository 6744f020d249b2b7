/*
 * Runs a repeating cycle of idling, drinking, being sick, throwing and waiting, fed by a stock of
 * milk. on_physics_tick drives it: the stock refills on its own timer, then step_state counts down
 * the current state and calls enter, which sets the next timer and requests the matching action,
 * animation and sound. throw_crate builds the projectile and hands it this ability's tunables.
 * Battle start, battle end, death and teardown all go through stop_and_cleanup, which resets the
 * state and frees the remembered crates and bottles. The icon row is refreshed from milk_count and
 * never feeds back into it.
 */
#include "game/kits/pelko/pelko_milk_ability.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/canvas.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/widgets.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/data_bounds.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/kits/pelko/pelko_milk_crate_projectile.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/pelko_milk_ability", PelkoMilkAbility);

namespace {
constexpr const char* THROW_VOICES[] = {"pelko_throw_voice_1", "pelko_throw_voice_2", "pelko_throw_voice_3"};
constexpr const char* VISUAL_ANIMATIONS[] = {"has_milk", "no_milk", "drinking", "sick", "throwing"};
constexpr double MIN_AIM_SQUARED = 0.0001;
}  // namespace

// The base takes the context first, since ensure_counter then asks for the body. If the body or
// its effect root is not there yet, nothing is built, and battle start and every physics tick try
// again.
void PelkoMilkAbility::setup(const ActorContextPtr& p_context) {
  BaseAbility::setup(p_context);
  ensure_counter();
}

// Gates refilling and the state cycle, but not the icon row, which on_physics_tick refreshes
// beforehand.
bool PelkoMilkAbility::can_act() const {
  ActorBody* body = get_body();
  BattleState* battle = get_battle();
  return enabled && is_living(body) && battle &&
         battle->is_battle_active();
}

int PelkoMilkAbility::milk_capacity() const {
  return static_cast<int>(bounded_data_count(*this, "max_milk_count", max_milk_count, MAX_MILK_CAPACITY));
}

void PelkoMilkAbility::on_battle_started() {
  stop_and_cleanup(false);
  // The inner max keeps the upper bound from falling below 0, because std::clamp needs its bounds
  // in order. With a start of 8 and a capacity of 5 he begins with 5.
  milk_count = std::clamp(starting_milk_count, 0, std::max(milk_capacity(), 0));
  state_timer_ = sick_tick_timer_ = regen_timer_ = 0.0;
  poison_voice_played_ = false;
  has_thrown_ = false;
  voice_bag_.clear();
  last_throw_voice_.clear();
  ensure_counter();
  update_milk_ui(true);
  // The clean-up above hid the row, so it has to be shown again for each battle.
  if (auto* counter = counter_.get()) counter->set_visible(true);
  // Comes after the stock is set, because entering IDLE picks the has_milk or no_milk pose from
  // milk_count.
  enter(State::IDLE);
}

void PelkoMilkAbility::on_battle_resolved() { stop_and_cleanup(false); }
void PelkoMilkAbility::on_battle_ended() { stop_and_cleanup(false); }
void PelkoMilkAbility::on_actor_died() { stop_and_cleanup(false); }
void PelkoMilkAbility::teardown() { stop_and_cleanup(true); }

void PelkoMilkAbility::on_physics_tick(double delta) {
  ensure_counter();
  update_milk_ui(false);
  if (!can_act()) return;
  tick_milk_regen(delta);
  step_state(delta);
}

void PelkoMilkAbility::tick_milk_regen(double delta) {
  // Holding the timer at zero while the stock is full means the next bottle takes a whole interval
  // from the moment one is drunk.
  if (milk_count >= milk_capacity()) {
    regen_timer_ = 0.0;
    return;
  }
  regen_timer_ += delta;
  // At most one bottle is added per tick, and time beyond the interval is dropped. With the
  // default values a cycle takes 0.8 + 2.0 + 0.4 + 1.5 = 4.7 s against 5.0 s for a refill, so over
  // time the stock drains slightly faster than it refills by itself.
  if (regen_timer_ >= std::max(regen_interval, 0.01)) {
    regen_timer_ = 0.0;
    ++milk_count;
    update_milk_ui(true);
  }
}

// Does the one-time work of a state; step_state does the per-tick work. The floors on the
// durations keep a zero or negative tunable from giving a timer or a lock without length.
void PelkoMilkAbility::enter(State state) {
  state_ = state;
  switch (state) {
    case State::IDLE:
      request_animation(milk_count > 0 ? "has_milk" : "no_milk", 0.0);
      break;
    case State::DRINKING:
      state_timer_ = std::max(drink_duration, 0.01);
      request_action(DRINK_ACTION, state_timer_);
      request_animation("drinking", state_timer_);
      sound("pelko_drink", "pelko_drink", 0.08, 12);
      break;
    case State::SICK:
      state_timer_ = std::max(sick_duration, 0.01);
      sick_tick_timer_ = std::max(sick_tick_interval, 0.05);
      request_action(SICK_ACTION, state_timer_);
      request_animation("sick", state_timer_);
      // Spoken in the first sick spell of a battle only; on_battle_started clears the flag.
      if (!poison_voice_played_) {
        poison_voice_played_ = true;
        sound("pelko_poison_voice", "pelko_poison_voice", 0.0, 20);
      }
      break;
    case State::THROWING:
      state_timer_ = std::max(throw_delay, 0.01);
      request_action(THROW_ACTION, state_timer_);
      // The crate leaves on entry to the state, so throw_delay is the time he holds the throw
      // afterwards, before he starts waiting.
      throw_crate();
      break;
    case State::WAITING:
      state_timer_ = std::max(wait_duration, 0.01);
      // This pose is used while resting even if bottles remain; the return to IDLE picks the pose
      // by stock again.
      request_animation("no_milk", state_timer_);
      break;
  }
}

// Takes at most one transition per tick. Time left over when a state ends is not carried on, since
// enter starts the next timer afresh.
void PelkoMilkAbility::step_state(double delta) {
  switch (state_) {
    case State::IDLE:
      // An empty stock keeps him here, asking for the pose each tick, until a refill or a pickup
      // raises the count.
      if (milk_count > 0)
        enter(State::DRINKING);
      else
        request_animation("no_milk", 0.0);
      return;
    case State::DRINKING:
      state_timer_ -= delta;
      if (state_timer_ > 0.0) return;
      // The bottle is spent when the drink ends, so a drink cut short by the clean-up costs
      // nothing. The floor guards against milk_count, which is public, having been lowered in the
      // meantime.
      milk_count = std::max(milk_count - 1, 0);
      update_milk_ui(true);
      enter(State::SICK);
      return;
    case State::SICK:
      state_timer_ -= delta;
      sick_tick_timer_ -= delta;
      if (sick_tick_timer_ <= 0.0) {
        // Adding the interval instead of resetting keeps the overshoot, so the ticks do not drift:
        // 2.0 s at 0.25 s gives about eight. The damage comes before the end-of-state check, so a
        // tick due in the final step still lands.
        sick_tick_timer_ += std::max(sick_tick_interval, 0.05);
        self_sick_tick();
      }
      // The tick may have killed him: his death's clean-up has set the state back already.
      if (state_ == State::SICK && state_timer_ <= 0.0) enter(State::THROWING);
      return;
    case State::THROWING:
      state_timer_ -= delta;
      if (state_timer_ <= 0.0) enter(State::WAITING);
      return;
    case State::WAITING:
      state_timer_ -= delta;
      if (state_timer_ <= 0.0) enter(State::IDLE);
      return;
  }
}

// He is both attacker and victim, and the tag marks the damage as self-inflicted. The sound plays
// even when sick_tick_damage is 0 and no damage is submitted.
void PelkoMilkAbility::self_sick_tick() {
  ActorBody* body = get_body();
  DamageGate* combat = get_damage_gate();
  if (body && combat && sick_tick_damage > 0.0)
    combat->submit_damage(DamageRequest::create(body, body, sick_tick_damage, body->get_presented_global_position(),
                                                {SELF_SICK_TAG}));
  sound(engine::rng().randf() < 0.5 ? "pelko_sick_1" : "pelko_sick_2", "pelko_sick_tick", 0.2, 8);
}

void PelkoMilkAbility::throw_crate() {
  ActorBody* body = get_body();
  if (!body) return;
  ActorBody* target = find_nearest_enemy(body, get_roster());
  const Vec2 from = body->get_global_position();
  // Without an enemy he throws to the right and the picture is not flipped; it flips only for a
  // target on his left.
  Vec2 direction = target ? target->get_global_position() - from : Vec2(1.0f, 0.0f);
  request_animation("throwing", std::max(throw_delay, 0.01), target && direction.x < 0.0f);

  engine::Node2D* root = context->projectile_root.get();
  // Without a scene name or a usable root no crate is made, but the pose, the voice and the throw
  // sound still happen.
  if (!crate_scene.empty() && root && !root->is_queued_for_deletion()) {
    if (std::unique_ptr<engine::Node> made = engine::scene_registry().create(crate_scene)) {
      // A target within 0.01 units gives no usable direction to normalise, so a random heading
      // stands in.
      if (direction.length_squared() <= MIN_AIM_SQUARED)
        direction = Vec2(1.0f, 0.0f).rotated(static_cast<float>(engine::rng().randf_range(0.0, engine::TAU)));
      direction = direction.normalized();
      // Ownership moves to the projectile root here; from now on this ability holds the crate only
      // through a weak handle.
      engine::Node* crate = root->add_child(std::move(made));
      const double radius = get_definition() ? get_definition()->body_radius : 32.0;
      // Starts the crate outside his own body: a radius of 32 puts it 56 units from his centre.
      if (auto* crate_2d = dynamic_cast<engine::Node2D*>(crate))
        crate_2d->set_global_position(from + direction * static_cast<float>(radius + CRATE_OFFSET));
      remember_entity(crate);
      if (auto* fields = dynamic_cast<engine::Tunable*>(crate)) {
        // Values are passed by field name, and names the created node lacks are skipped, so
        // another scene can be set in crate_scene. They are assigned before setup runs, so setup
        // already sees them.
        const std::pair<const char*, engine::Value> given[] = {
            {"speed", crate_speed},
            {"crate_damage", crate_damage},
            {"lifetime", crate_lifetime},
            {"bottle_count_min", bottle_count_min},
            {"bottle_count_max", bottle_count_max},
            {"bottle_scatter_speed", bottle_scatter_speed},
            {"bottle_initial_damage", bottle_initial_damage},
            {"bottle_tick_damage", bottle_tick_damage},
            {"bottle_sick_duration", bottle_sick_duration},
            {"bottle_sick_tick_interval", bottle_sick_tick_interval},
        };
        for (const auto& [field, value] : given)
          if (fields->has_field(field)) fields->set_field(field, value);
      }
      if (auto* milk_crate = dynamic_cast<PelkoMilkCrateProjectile*>(crate))
        milk_crate->setup(body, direction, this, get_damage_gate());
    }
  }
  play_throw_voice();
  sound("pelko_throw", "pelko_throw", 0.05, 12);
}

// Draws lines from a shuffled bag, so each of the three is heard once before any returns from the
// same bag. The fixed first line is not taken out of the bag, and a new bag can open with the line
// that closed the last one, so a line can still be heard twice running.
void PelkoMilkAbility::play_throw_voice() {
  int voice = 1;  // the first throw of a battle always says the second line
  if (has_thrown_) {
    if (voice_bag_.empty()) {
      voice_bag_ = {0, 1, 2};
      for (int i = 2; i > 0; --i) std::swap(voice_bag_[i], voice_bag_[engine::rng().randi_range(0, i)]);
    }
    voice = voice_bag_.back();
    voice_bag_.pop_back();
  }
  has_thrown_ = true;
  last_throw_voice_ = THROW_VOICES[voice];
  sound(THROW_VOICES[voice], "pelko_throw_voice", 0.05, 14);
}

// The return value tells the bottle whether it was used up; on false it must stay on the floor.
bool PelkoMilkAbility::try_add_milk_from_pickup() {
  if (!get_body() || milk_count >= milk_capacity()) return false;
  ++milk_count;
  // A pickup restarts the refill: taken at 4.9 s of a 5 s interval, it gives one bottle now and
  // puts the next free one a full 5 s away.
  regen_timer_ = 0.0;
  update_milk_ui(true);
  sound("pelko_pickup", "pelko_pickup", 0.08, 12);
  return true;
}

// Adding the same node twice has no effect. The exit handler captures the id, not the pointer, and
// compares ids, so it never has to touch the departing node.
void PelkoMilkAbility::remember_entity(engine::Node* entity) {
  if (!entity) return;
  const engine::ObjectId id = entity->get_instance_id();
  for (const auto& known : entities_)
    if (known.id() == id) return;
  entities_.emplace_back(entity);
  entity->tree_exiting.connect(
      [this, id] { std::erase_if(entities_, [id](const engine::Weak<engine::Node>& e) { return e.id() == id; }); },
      this);
}

// Nodes already queued for deletion are left out, although their handles may still resolve.
std::vector<engine::Node*> PelkoMilkAbility::get_live_entities() const {
  std::vector<engine::Node*> out;
  for (const auto& entity : entities_)
    if (engine::Node* node = entity.get(); node && !node->is_queued_for_deletion()) out.push_back(node);
  return out;
}

void PelkoMilkAbility::stop_and_cleanup(bool remove_counter) {
  // Setting the state first is what step_state relies on after a fatal sick tick: it finds IDLE
  // and does not go on to throw. The stock and the refill timer are left alone here.
  state_ = State::IDLE;
  state_timer_ = 0.0;
  sick_tick_timer_ = 0.0;
  // Take the list first: a freed entity forgets itself.
  std::vector<engine::Weak<engine::Node>> entities;
  entities.swap(entities_);
  for (const auto& entity : entities)
    if (engine::Node* node = entity.get()) node->queue_free();
  if (auto* counter = counter_.get()) {
    if (remove_counter) {
      counter->queue_free();
      counter_ = nullptr;
      shown_count_ = -1;
    } else {
      counter->set_visible(false);
    }
  }
}

// Can be called repeatedly: it returns at once while the row exists and builds a new one if the
// row has gone.
void PelkoMilkAbility::ensure_counter() {
  if (counter_.get()) return;
  ActorBody* body = get_body();
  if (!body || !body->vfx_root) return;
  auto* row = body->vfx_root->make_child<engine::HBoxContainer>(COUNTER_NODE_NAME);
  row->set_separation(ICON_GAP);
  row->set_mouse_filter(engine::MouseFilter::Ignore);
  row->set_z_index(COUNTER_Z);
  row->set_visible(false);
  counter_ = row;
  // No stock in the cycle is -1, so the next update_milk_ui fills the new row even without force.
  shown_count_ = -1;
}

void PelkoMilkAbility::update_milk_ui(bool force) {
  engine::HBoxContainer* row = counter_.get();
  if (!row) return;
  // Icons are rebuilt only when the count differs from what is shown or when forced, since this
  // runs every physics tick.
  if (force || milk_count != shown_count_) {
    shown_count_ = milk_count;
    for (engine::Node* child : row->get_children()) child->detach_and_free();
    auto texture = engine::load_texture(BOTTLE_ICON);
    // A count set from outside the cycle may exceed the capacity; the row never does.
    for (int i = 0, icons = std::min(milk_count, MAX_MILK_CAPACITY); i < icons; ++i) {
      auto* icon = row->make_child<engine::TextureRect>(texture, engine::StringName("Icon" + std::to_string(i)));
      icon->set_expand(true);
      icon->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
      icon->set_custom_minimum_size(Vec2(ICON_SIZE, ICON_SIZE));
      icon->set_mouse_filter(engine::MouseFilter::Ignore);
    }
    row->set_size(Vec2(0.0f, 0.0f));  // shrink to the icons
  }
  const Vec2 size = row->get_size();
  // Centres the row on the body and puts it 20 units below the figure's half height. Five icons of
  // 40 with four gaps of 3 are 212 wide, giving an x of -106. This runs on every call, so a later
  // change in the row's size is picked up too.
  row->set_position(Vec2(-size.x / 2.0f, static_cast<float>(visual_half_height() + 20.0)));
}

double PelkoMilkAbility::visual_half_height() const {
  if (!context) return measure_half_height();
  return half_height_.get(context->definition, [this] { return measure_half_height(); });
}

// Takes the tallest first frame among his poses, so the row does not jump when the pose changes.
// Twice the body radius is the minimum: at a radius of 32, scaled frames up to 64 high give 32,
// and one 90 high gives 45. Missing frames or textures are skipped.
double PelkoMilkAbility::measure_half_height() const {
  const ActorDefinition* def = get_definition();
  if (!def) return 50.0;
  if (!def->sprite_frames) return def->body_radius;
  double tallest = def->body_radius * 2.0;
  for (const char* animation : VISUAL_ANIMATIONS) {
    std::string frame = def->sprite_frames->first_frame(animation);
    if (frame.empty()) continue;
    if (auto texture = engine::load_texture(frame))
      tallest = std::max(tallest, texture->get_height() * def->get_animation_scale(animation));
  }
  return tallest / 2.0;
}

// The ability names itself as the source. Without a context or a controller the request is
// silently dropped, and the state timers run on regardless.
void PelkoMilkAbility::request_action(const char* action, double duration) {
  if (auto* actions = context ? context->controller<ActionController>() : nullptr)
    actions->submit_request(ActionRequest::start(this, action, duration, action_priority));
}

void PelkoMilkAbility::request_animation(const char* animation, double lock, bool flip) {
  if (auto* animations = context ? context->controller<AnimationController>() : nullptr)
    animations->submit_request(AnimationRequest::play(this, animation, action_priority, lock, flip));
}

// The cooldown key is separate from the sound key so that variants can share one cooldown, as the
// three throw voices and the two sick sounds do.
void PelkoMilkAbility::sound(const char* key, const char* cooldown_key, double cooldown, int priority) {
  play_actor_sound(get_body(), this, key, priority, cooldown_key, cooldown);
}

}  // namespace game
