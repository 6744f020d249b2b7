/*
 * Drives a fighter that throws on a cooldown and now and then calls its lying projectiles back.
 * The physics tick rolls a throw and throw_at builds the projectile; a card of the ultimate point
 * also starts a timed watch that may begin the recall. The recall runs as a coroutine over many
 * frames, so it tests its right to go on after each wait. Setup, battle changes and death reset
 * the shared cooldown, and clean_up also raises the lifecycle counter, which makes coroutines
 * started earlier stop. Projectiles belong to the scene tree and are held here by weak reference.
 */
#include "game/kits/french_gambler/french_gambler_ability.hpp"

#include <algorithm>

#include "engine/audio/audio_player.hpp"
#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/resources.hpp"
#include "engine/render/canvas.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/kits/french_gambler/french_gambler_projectile.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/french_gambler_ability", FrenchGamblerAbility);

namespace {

bool present(const engine::Node* n) { return n && !n->is_queued_for_deletion(); }

}  // namespace

// Floors the tunable, so an interval of 0 or less still leaves 0.01 s between throws.
double FrenchGamblerAbility::interval() const { return std::max(attack_interval, MIN_ATTACK_INTERVAL); }

void FrenchGamblerAbility::setup(const ActorContextPtr& p_context) {
  BaseAbility::setup(p_context);
  attack_cooldown_ = interval();
}

void FrenchGamblerAbility::teardown() { clean_up(); }
void FrenchGamblerAbility::on_battle_started() { clean_up(); }
void FrenchGamblerAbility::on_battle_resolved() { clean_up(); }
void FrenchGamblerAbility::on_battle_ended() { clean_up(); }
void FrenchGamblerAbility::on_actor_died() { clean_up(); }

void FrenchGamblerAbility::clean_up() {
  // Waiting coroutines carry the old value and quit when they next compare it. Clearing the recall
  // flag alone would not do: a new recall sets it again, and an old sequence would take it for its
  // own.
  ++lifecycle_;
  recall_active_ = false;
  attack_cooldown_ = interval();
  // Take the list first: a freed projectile forgets itself.
  std::vector<engine::Weak<FrenchGamblerProjectile>> thrown;
  thrown.swap(projectiles_);
  for (const auto& p : thrown)
    if (FrenchGamblerProjectile* node = p.get()) node->queue_free();
}

bool FrenchGamblerAbility::can_act() const {
  ActorBody* body = get_body();
  BattleState* battle = get_battle();
  return enabled && present(body) && body->is_alive() && battle && battle->is_battle_active();
}

bool FrenchGamblerAbility::is_valid_enemy(const ActorBody* actor) const {
  const ActorBody* self = get_body();
  return present(actor) && present(self) && actor != self && actor->team_id != self->team_id && actor->is_alive() &&
         self->is_alive();
}

// Keeps the order of the throws and skips projectiles already queued for deletion. The pointers
// are raw, so they must not be kept across a co_await.
std::vector<FrenchGamblerProjectile*> FrenchGamblerAbility::get_projectiles() const {
  std::vector<FrenchGamblerProjectile*> out;
  for (const auto& p : projectiles_)
    if (FrenchGamblerProjectile* node = p.get(); present(node)) out.push_back(node);
  return out;
}

// --- throwing ---------------------------------------------------------------------------

void FrenchGamblerAbility::on_physics_tick(double delta) {
  // The cooldown stands still during a recall and while the fighter cannot act.
  if (recall_active_ || !can_act()) return;
  attack_cooldown_ = std::max(attack_cooldown_ - delta, 0.0);
  if (attack_cooldown_ > 0.0) return;
  // Restarted before the search for a target, so a tick without an enemy, or a throw that fails,
  // also costs a full interval.
  attack_cooldown_ = interval();
  ActorBody* target = find_nearest_enemy(get_body(), get_roster());
  if (target) throw_at(target, roll_throw());
}

FrenchGamblerAbility::Roll FrenchGamblerAbility::roll_throw() const {
  auto r = static_cast<int>(engine::rng().randi_range(1, std::max(roll_max, 1)));
  // Rolls above the shoe roll become the high roll card before the shoe is tested. At the defaults
  // 1 to 13 are cards of that point, 14 is the shoe, and 15 and 16 turn into a three, which thus
  // comes up 3 times in 16.
  if (r > shoe_roll) r = high_roll_card_point;
  if (r == shoe_roll) return Roll{true, 0};
  return Roll{false, std::max(r, 1)};
}

FrenchGamblerProjectile* FrenchGamblerAbility::throw_at(ActorBody* target, Roll roll) {
  if (!is_valid_enemy(target)) return nullptr;
  std::string image = french_gambler_keys::SHOE_IMAGE;
  if (!roll.shoe) {
    const char* suit = *engine::rng().pick(french_gambler_keys::SUITS);
    // The clamp keeps the picture name within the card points 1 to 13; the damage further down
    // takes the point as rolled.
    image = engine::strfmt(french_gambler_keys::CARD_IMAGE_FORMAT, suit,
                           std::clamp(roll.point, 1, french_gambler_keys::MAX_CARD_POINT));
  }
  if (!engine::resource_exists(image, {".png"})) return nullptr;
  std::shared_ptr<engine::Texture> texture = engine::load_texture(image);
  if (!texture) return nullptr;

  ActorBody* body = get_body();
  if (roll.shoe)
    play_actor_sound(body, this, french_gambler_keys::SHOE_FIRE_SOUND, SHOE_FIRE_PRIORITY,
                     french_gambler_keys::SHOE_FIRE_SOUND, SHOE_FIRE_COOLDOWN);

  engine::Node2D* root = context ? context->projectile_root.get() : nullptr;
  if (projectile_scene.empty() || !present(root)) return nullptr;
  std::unique_ptr<engine::Node> made = engine::scene_registry().create(projectile_scene);
  auto* projectile = dynamic_cast<FrenchGamblerProjectile*>(made.get());
  if (!projectile) return nullptr;
  // The root takes ownership here. The raw pointer taken before the move still names the same
  // object, and the list holds it weakly.
  root->add_child(std::move(made));
  projectiles_.emplace_back(projectile);
  const engine::ObjectId id = projectile->get_instance_id();
  // Entries are matched by instance id, so the handler needs no access to the projectile while it
  // leaves the tree.
  projectile->tree_exiting.connect(
      [this, id] {
        std::erase_if(projectiles_, [id](const engine::Weak<FrenchGamblerProjectile>& p) { return p.id() == id; });
      },
      this);

  projectile->settled.connect([this](FrenchGamblerProjectile*) { drop_oldest_lying(); }, this);

  // The tunables go in before setup, which already reads the overshoot distance to work out where
  // the slide ends.
  projectile->slide_duration = projectile_slide_duration;
  projectile->overshoot_distance = projectile_overshoot_distance;
  projectile->recall_speed = recall_speed;
  projectile->damage_scale = damage_scale;
  projectile->recall_card_damage_multiplier = recall_card_damage_multiplier;
  projectile->shoe_recall_damage = shoe_recall_damage;
  projectile->hit_audio_key = french_gambler_keys::CARD_HIT_SOUND;
  // A shoe slides without damage and hurts only on the recall. A card of point 7 at scale 1.0
  // slides for 7.
  const double slide_damage = roll.shoe ? 0.0 : roll.point * std::max(damage_scale, 0.0);
  projectile->setup(std::move(texture), body->get_global_position(), target->get_global_position(), slide_damage,
                    body, get_damage_gate(), roll.shoe, roll.shoe ? 0 : roll.point);
  ++throw_count_;

  // High rolls that were turned into this point count as well. The current lifecycle value goes
  // along, so a clean_up during the wait cancels the watch.
  if (!roll.shoe && roll.point == ultimate_card_point)
    start_task(watch_three(engine::Weak<FrenchGamblerProjectile>(projectile), engine::Weak<ActorBody>(target),
                           lifecycle_));
  return projectile;
}

void FrenchGamblerAbility::drop_oldest_lying() {
  std::vector<FrenchGamblerProjectile*> lying;
  for (FrenchGamblerProjectile* p : get_projectiles())  // in throw order: the oldest first
    if (p->is_resting()) lying.push_back(p);
  // Adding to the index, rather than subtracting from the size, avoids unsigned wraparound when
  // fewer than 128 lie there. With 130 lying, indices 0 and 1 go.
  for (std::size_t i = 0; i + MAX_LYING_PROJECTILES < lying.size(); ++i) lying[i]->queue_free();
}

// --- the recall ---------------------------------------------------------------------------

engine::Task FrenchGamblerAbility::watch_three(engine::Weak<FrenchGamblerProjectile> card,
                                               engine::Weak<ActorBody> target, int counter) {
  // At the defaults the 0.2 s slide is over well before these 0.41 s, so the card has come to rest
  // by the time it is tested.
  co_await engine::wait_seconds(std::max(ultimate_trigger_delay, 0.0));
  // With several threes on the floor the first watch to pass starts the recall, and the others end
  // here while it runs.
  if (counter != lifecycle_ || !can_act() || recall_active_) co_return;
  FrenchGamblerProjectile* three = card.get();
  if (!present(three) || !three->is_resting()) co_return;
  start_recall(target.get());
}

bool FrenchGamblerAbility::start_recall(ActorBody* target) {
  if (recall_active_ || !can_act()) return false;
  // Raised before the task starts, which blocks further throws and a second recall from this
  // moment.
  recall_active_ = true;
  ++recall_count_;
  start_task(run_recall(engine::Weak<ActorBody>(target), lifecycle_));
  return true;
}

bool FrenchGamblerAbility::recall_may_go_on(int counter) const {
  return recall_active_ && counter == lifecycle_ && can_act();
}

engine::Task FrenchGamblerAbility::wait_sound(engine::SoundPlayer* player, double fallback, int counter) {
  // Without a player there is nothing to poll, so a fixed time stands in for the length of the
  // sound.
  if (!player) {
    co_await engine::wait_seconds(fallback);
    co_return;
  }
  // The player is removed when its sound ends; a stopped one counts as ended.
  engine::Weak<engine::Node> node(dynamic_cast<engine::Node*>(player));
  while (recall_may_go_on(counter)) {
    engine::Node* alive = node.get();
    auto* sound = dynamic_cast<engine::SoundPlayer*>(alive);
    if (!present(alive) || !sound || !sound->is_playing()) co_return;
    co_await engine::next_frame();
  }
}

engine::Task FrenchGamblerAbility::run_recall(engine::Weak<ActorBody> target, int counter) {
  ActorBody* body = get_body();
  co_await wait_sound(play_actor_sound(body, this, french_gambler_keys::TAUNT_SOUND, RECALL_SOUND_PRIORITY,
                                       french_gambler_keys::TAUNT_SOUND, 0.0),
                      TAUNT_FALLBACK, counter);
  if (!recall_may_go_on(counter)) co_return;

  // The lying projectiles are gathered after the taunt, so one that settled during it is recalled
  // too.
  std::vector<FrenchGamblerProjectile*> cards, shoes;
  for (FrenchGamblerProjectile* p : get_projectiles())
    if (p->is_resting()) (p->is_shoe() ? shoes : cards).push_back(p);
  // The body is fetched again after the wait, since a pointer from before it may be out of date.
  body = get_body();
  play_actor_sound(body, this, french_gambler_keys::CHECK_CARDS_SOUND, RECALL_SOUND_PRIORITY,
                   french_gambler_keys::CHECK_CARDS_SOUND, 0.0);
  for (FrenchGamblerProjectile* card : cards) card->start_recall(body);
  // The shoes stay on the floor through the next wait, so they are held weakly and tested again
  // before they fly.
  std::vector<engine::Weak<FrenchGamblerProjectile>> waiting_shoes(shoes.begin(), shoes.end());

  // A fixed time, not a test that the cards are home: at speed 3000, 0.4 s covers 1200 units.
  co_await engine::wait_seconds(std::max(card_recall_wait, 0.0));
  if (!recall_may_go_on(counter)) co_return;

  if (!waiting_shoes.empty()) {
    body = get_body();
    ActorBody* aim = target.get();
    // If the target is no longer a valid enemy, the shoes fly home to the thrower, whom they
    // cannot hurt, and may still hit an enemy on the way.
    engine::Node2D* destination = is_valid_enemy(aim) ? static_cast<engine::Node2D*>(aim) : body;
    engine::SoundPlayer* taunt = play_actor_sound(body, this, french_gambler_keys::TAUNT_SHOE_SOUND,
                                                  RECALL_SOUND_PRIORITY, french_gambler_keys::TAUNT_SHOE_SOUND, 0.0);
    for (const auto& shoe : waiting_shoes)
      if (FrenchGamblerProjectile* s = shoe.get(); present(s) && s->is_resting()) s->start_recall(destination);
    co_await wait_sound(taunt, TAUNT_SHOE_FALLBACK, counter);
    if (!recall_may_go_on(counter)) co_return;
  }

  co_await engine::wait_seconds(std::max(ultimate_finish_delay, 0.0));
  if (!recall_may_go_on(counter)) co_return;
  // Lowering the flag lets the tick throw again, after one full interval.
  recall_active_ = false;
  attack_cooldown_ = interval();
}

}  // namespace game
