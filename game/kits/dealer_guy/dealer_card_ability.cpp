/*
 * Plays an endless poker routine for one fighter: deal a hand, flip it, drop the cards that do not
 * score, fire the rest as homing cards, pause and repeat. run_loop awaits the phases in order, and
 * they share current_hand_ and card_sprites_, where the same index means the same card. The hand's
 * result is not stored; phases that need it call evaluate_hand again, which gives the same answer
 * for the same cards. Starting or stopping a run raises run_generation_, and tasks compare their
 * own number after waiting, which is how an old run ends.
 */
#include "game/kits/dealer_guy/dealer_card_ability.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/label2d.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/data_bounds.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/kits/dealer_guy/card_projectile.hpp"

namespace game {

ARENA_REGISTER_COMPONENT("scripts/abilities/dealer_card_ability", DealerCardAbility);

namespace {

constexpr int LABEL_FONT_SIZE = 20;
constexpr int LABEL_OUTLINE_SIZE = 4;
const Vec2 LABEL_BOX{160.0f, 30.0f};
// The card pictures point up: a card aims with its top edge.
constexpr double IMAGE_ANGLE_OFFSET = engine::PI / 2.0;

// A node waiting for deletion can still be reached through a pointer; here it counts as gone.
bool present(const engine::Node* n) { return n && !n->is_queued_for_deletion(); }

// An empty path or a missing picture gives a null texture without trying to load it.
std::shared_ptr<engine::Texture> card_texture(const std::string& path) {
  if (path.empty() || !engine::resource_exists(path, {".png"})) return nullptr;
  return engine::load_texture(path);
}

// The direction's angle plus a quarter turn; rightward when there is no direction.
double aim_rotation(Vec2 from, Vec2 to) {
  Vec2 d = to - from;
  if (d.length_squared() <= 1e-8f) d = Vec2(1.0f, 0.0f);
  return d.angle() + IMAGE_ANGLE_OFFSET;
}

PokerHandResult make_result(const char* name, int multiplier, std::vector<int> indices) {
  return PokerHandResult{name, multiplier, std::move(indices)};
}

}  // namespace

// --- hands -----------------------------------------------------------------------------

PokerHandResult DealerCardAbility::evaluate_hand(const std::vector<DealerCard>& hand) {
  // A hand of the wrong size, even an empty one, scores as a high card on index 0. That index may
  // not exist, so phase_attack checks the range before using it.
  if (static_cast<int>(hand.size()) != HAND_SIZE) return make_result("高牌", 1, {0});
  struct Group {
    int rank;
    std::vector<int> positions;
  };
  std::vector<Group> groups;
  for (int i = 0; i < HAND_SIZE; ++i) {
    auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.rank == hand[i].rank; });
    if (it == groups.end())
      groups.push_back({hand[i].rank, {i}});
    else
      it->positions.push_back(i);
  }
  // Puts the largest groups first and keeps hand order among equals. Ranks 7, 2, 7, 2, 9 give 7 at
  // positions 0 and 2, 2 at 1 and 3, and 9 at 4, so first and second are both 2 and the hand is
  // two pairs.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Group& a, const Group& b) { return a.positions.size() > b.positions.size(); });
  const std::size_t first = groups[0].positions.size();
  const std::size_t second = groups.size() > 1 ? groups[1].positions.size() : 0;
  const bool flush = std::all_of(hand.begin(), hand.end(), [&](const DealerCard& c) { return c.suit == hand[0].suit; });
  const std::vector<int> all{0, 1, 2, 3, 4};

  // The tests run from the highest multiplier to the lowest and the first match wins. The full
  // house must come before the plain three of a kind, and two pairs before one, because the weaker
  // test would match those hands too.
  if (first == 3 && second == 2) return make_result("葫芦", 20, all);
  if (flush) return make_result("同花", 15, all);
  if (first == 3) return make_result("三条", 10, groups[0].positions);
  if (first == 2 && second == 2) {
    std::vector<int> both = groups[0].positions;
    both.insert(both.end(), groups[1].positions.begin(), groups[1].positions.end());
    return make_result("两对", 5, both);
  }
  if (first == 2) return make_result("对子", 2, groups[0].positions);
  // High card, four of a kind and straights alike: the first card of the highest rank.
  int best = 0;
  // The strict comparison keeps the earliest card on a tie: ranks 5, 5, 5, 5, 3 score index 0
  // alone, at x1. Rank 1 is the lowest.
  for (int i = 1; i < HAND_SIZE; ++i)
    if (hand[i].rank > hand[best].rank) best = i;
  return make_result("高牌", 1, {best});
}

// Low health earns more draws, of which draw_best_hand keeps the best. A missing health controller
// or a maximum of zero gives one draw, which also avoids dividing by zero. The critical threshold
// is tested first, since a ratio that low would normally pass the low test as well.
int DealerCardAbility::draw_count() const {
  ActorBody* body = get_body();
  auto* health = body ? body->controller<HealthController>() : nullptr;
  if (!health || health->max_hp <= 0.0) return 1;
  const double ratio = health->current_hp / health->max_hp;
  long long count = 1;
  if (ratio <= critical_hp_threshold)
    count = bounded_data_count(*this, "critical_hp_draw_count", critical_hp_draw_count, MAX_DRAW_COUNT);
  else if (ratio <= low_hp_threshold)
    count = bounded_data_count(*this, "low_hp_draw_count", low_hp_draw_count, MAX_DRAW_COUNT);
  // At least one draw, even if the data says zero or less.
  return static_cast<int>(std::max(count, 1LL));
}

PokerHandResult DealerCardAbility::draw_best_hand(std::vector<DealerCard>& hand) const {
  hand.clear();
  // A deck too small for a hand, as before setup, leaves the hand empty, so phase_deal has nothing
  // to lay out.
  if (full_deck_.size() < static_cast<std::size_t>(HAND_SIZE)) return evaluate_hand(hand);
  PokerHandResult best;
  std::vector<DealerCard> deck;
  for (int draw = 0, n = draw_count(); draw < n; ++draw) {
    // Every draw starts again from the full deck, so the draws are independent and one may repeat
    // cards of another. The first five after the shuffle are the hand.
    deck = full_deck_;
    engine::rng().shuffle(deck);
    deck.resize(HAND_SIZE);
    PokerHandResult result = evaluate_hand(deck);
    // The first draw is taken whatever it scores, so the hand is filled. Later ones must score
    // strictly higher: with x2, x10 and x10 the second draw stays.
    if (draw == 0 || result.multiplier > best.multiplier) {
      best = std::move(result);
      hand = deck;
    }
  }
  return best;
}

double DealerCardAbility::card_damage(int rank, int multiplier) const {
  // The card's own rank counts, not the hand's total. A 9 in two pairs deals 9 x 5 = 45 at a
  // damage scale of 1; a negative scale gives 0.
  return std::max(static_cast<double>(rank) * multiplier * damage_scale, 0.0);
}

// --- lifecycle -------------------------------------------------------------------------

void DealerCardAbility::setup(const ActorContextPtr& p_context) {
  BaseAbility::setup(p_context);
  // Emptied first so that a second setup does not put every card in the deck twice.
  full_deck_.clear();
  for (const char* suit : dealer_guy_keys::SUITS)
    for (int rank = 1; rank <= dealer_guy_keys::RANKS_PER_SUIT; ++rank)
      full_deck_.push_back({suit, rank, engine::strfmt(dealer_guy_keys::CARD_FACE_FORMAT, suit, rank)});
  ensure_card_layer();
}

void DealerCardAbility::on_battle_started() {
  clear_cards();
  running_ = true;
  // A loop still suspended from an earlier start holds the old number and ends at its next check,
  // so it does not deal alongside the new one.
  const int generation = ++run_generation_;
  start_task(run_loop(generation));
}

void DealerCardAbility::on_battle_resolved() { stop_run(); }
void DealerCardAbility::on_battle_ended() { stop_run(); }
void DealerCardAbility::on_actor_died() { stop_run(); }
void DealerCardAbility::teardown() { stop_run(); }

// Nothing is awaited here. Tasks still suspended find the flag or the number changed when they
// resume and return, while the cards and the label are cleared at once.
void DealerCardAbility::stop_run() {
  running_ = false;
  ++run_generation_;
  clear_cards();
}

void DealerCardAbility::clear_cards() {
  for (const auto& card : card_sprites_)
    if (engine::Sprite2D* sprite = card.get()) sprite->queue_free();
  card_sprites_.clear();
  current_hand_.clear();
  remove_hand_label();
  // Take the list first: a freed card forgets itself.
  std::vector<engine::Weak<engine::Node>> cards;
  cards.swap(active_projectiles_);
  for (const auto& card : cards)
    if (engine::Node* node = card.get()) node->queue_free();
}

void DealerCardAbility::remove_hand_label() {
  if (engine::Label2D* label = hand_label_.get()) label->queue_free();
  hand_label_.reset();
}

// True while this very run may go on. A pause in fighter motion does not end a run;
// wait_for_motion_active deals with that separately.
bool DealerCardAbility::can_continue(int generation) const {
  if (!running_ || generation != run_generation_ || !enabled) return false;
  ActorBody* body = get_body();
  BattleState* battle = get_battle();
  return present(body) && body->is_alive() && battle && battle->is_battle_active();
}

bool DealerCardAbility::is_valid_enemy(const ActorBody* actor) const {
  const ActorBody* self = get_body();
  return present(actor) && present(self) && actor != self && actor->team_id != self->team_id && actor->is_alive() &&
         self->is_alive();
}

ActorBody* DealerCardAbility::find_nearest_enemy_target() const {
  ActorBody* target = find_nearest_enemy(get_body(), get_roster());
  // The result of the shared search is checked against this ability's own rules, which also turn
  // down a null or a body about to be deleted.
  return is_valid_enemy(target) ? target : nullptr;
}

engine::Node2D* DealerCardAbility::ensure_card_layer() {
  // The layer is made on demand and replaced if it has gone, so callers should ask for it again
  // after a wait instead of keeping the pointer.
  if (engine::Node2D* layer = card_layer_.get(); present(layer)) return layer;
  ActorBody* body = get_body();
  if (!body) return nullptr;
  // Called before vfx_root is read; if there is still no such node, the cards hang on the body
  // itself.
  body->resolve_nodes();
  engine::Node2D* parent = body->vfx_root ? body->vfx_root : body;
  auto* layer = parent->make_child<engine::Node2D>(StringName(dealer_guy_keys::CARD_LAYER_NODE));
  layer->set_z_index(CARD_LAYER_Z);
  card_layer_ = layer;
  return layer;
}

std::vector<engine::Sprite2D*> DealerCardAbility::get_card_sprites() const {
  std::vector<engine::Sprite2D*> out;
  for (const auto& card : card_sprites_)
    if (engine::Sprite2D* sprite = card.get(); present(sprite)) out.push_back(sprite);
  return out;
}

std::vector<engine::Node*> DealerCardAbility::get_active_projectiles() const {
  std::vector<engine::Node*> out;
  for (const auto& card : active_projectiles_)
    if (engine::Node* node = card.get(); present(node)) out.push_back(node);
  return out;
}

// --- the dealing sequence ---------------------------------------------------------------

engine::Task DealerCardAbility::wait_for_motion_active(int generation) {
  // Ends for two reasons: motion is active or the run is over. Callers cannot tell which, so they
  // must ask can_continue afterwards.
  while (can_continue(generation)) {
    BattleState* battle = get_battle();
    if (battle && battle->is_actor_motion_active()) co_return;
    co_await engine::next_frame();
  }
}

engine::Task DealerCardAbility::wait_duration(double seconds, int generation) {
  // Motion is required before the timer starts and again after it ends, but is not looked at while
  // the timer runs. As with the inner wait, a return does not mean the run is still valid.
  co_await wait_for_motion_active(generation);
  if (!can_continue(generation)) co_return;
  co_await engine::wait_seconds(std::max(seconds, 0.0));
  if (!can_continue(generation)) co_return;
  co_await wait_for_motion_active(generation);
}

engine::Task DealerCardAbility::run_loop(int generation) {
  while (can_continue(generation)) {
    co_await wait_for_motion_active(generation);
    // The check follows each await because a stop may have happened meanwhile, and clear_cards has
    // then emptied the vectors the next phase would use.
    if (!can_continue(generation)) co_return;
    co_await phase_deal(generation);
    if (!can_continue(generation)) co_return;
    co_await phase_flip(generation);
    if (!can_continue(generation)) co_return;
    co_await phase_filter(generation);
    if (!can_continue(generation)) co_return;
    co_await phase_attack(generation);
    if (!can_continue(generation)) co_return;
    // phase_attack frees the cards it fires but returns early when there is no target, and the
    // scoring cards are then still on the table. This clears them before the next hand.
    for (const auto& card : card_sprites_)
      if (engine::Sprite2D* sprite = card.get()) sprite->queue_free();
    card_sprites_.clear();
    current_hand_.clear();
    co_await wait_duration(loop_delay, generation);
  }
}

engine::Task DealerCardAbility::phase_deal(int generation) {
  engine::Node2D* layer = ensure_card_layer();
  if (!layer) co_return;
  remove_hand_label();
  draw_best_hand(current_hand_);
  card_sprites_.clear();
  const float scale = static_cast<float>(std::max(card_scale, 0.001));
  std::shared_ptr<engine::Texture> back = card_texture(dealer_guy_keys::CARD_BACK);
  for (int i = 0; i < static_cast<int>(current_hand_.size()); ++i) {
    // Fetched again for each card, because the wait at the end of the previous round may have
    // outlived the layer.
    layer = ensure_card_layer();
    if (!layer) co_return;
    auto* card = layer->make_child<engine::Sprite2D>(StringName(engine::strfmt("Card%d", i)));
    card->set_texture(back);
    card->set_scale(Vec2(scale, scale));
    card->set_z_index(CARD_BASE_Z + i);
    card_sprites_.emplace_back(card);
    play_actor_sound(get_body(), this, dealer_guy_keys::DEAL_SOUND, DEAL_AUDIO_PRIORITY,
                     dealer_guy_keys::DEAL_COOLDOWN, DEAL_AUDIO_COOLDOWN);
    // Centres a hand of five on cards_x_offset. With a spacing of 50 the cards rest at -100, -50,
    // 0, 50 and 100 from it.
    const Vec2 rest(static_cast<float>(-2.0 * card_spacing + cards_x_offset + i * card_spacing),
                    static_cast<float>(cards_y_offset));
    if (engine::Tween* tween = card->create_tween()) {
      // The tween holds the sprite weakly, so a card cleared in mid-flight is skipped instead of
      // being reached through a dead pointer.
      engine::Weak<engine::Sprite2D> weak(card);
      tween->tween_vec2([weak](Vec2 p) { if (auto* c = weak.get()) c->set_position(p); }, Vec2(), rest,
                        DEAL_FLIGHT_TIME)
          ->set_ease(engine::Ease::BackOut);
    }
    co_await wait_duration(deal_interval, generation);
    if (!can_continue(generation)) co_return;
  }
}

engine::Task DealerCardAbility::phase_flip(int generation) {
  const float scale = static_cast<float>(std::max(card_scale, 0.001));
  // Bounded by both lists, because each sprite needs the record with the same index for its face.
  for (std::size_t i = 0; i < card_sprites_.size() && i < current_hand_.size(); ++i) {
    engine::Sprite2D* card = card_sprites_[i].get();
    if (!card) continue;
    engine::Tween* tween = card->create_tween();
    if (!tween) continue;
    engine::Weak<engine::Sprite2D> weak(card);
    // The flip is a squeeze: only the horizontal scale goes to zero and back while the height
    // stays.
    auto set_width = [weak, scale](double x) {
      if (auto* c = weak.get()) c->set_scale(Vec2(static_cast<float>(x), scale));
    };
    // Copied because the hand may be cleared before the callback runs.
    const std::string face = current_hand_[i].texture_path;
    tween->tween_float(set_width, scale, 0.0, FLIP_HALF_TIME);
    // This tween is not parallel, so its steps follow one another and the face is swapped when the
    // card has no width and the change cannot be seen.
    tween->tween_callback([weak, face] {
      if (auto* c = weak.get()) c->set_texture(card_texture(face));
    });
    tween->tween_float(set_width, 0.0, scale, FLIP_HALF_TIME);
  }
  // A single wait for all cards: their flips run together, and the label naming the hand comes
  // after them.
  co_await wait_duration(FLIP_PAUSE, generation);
  if (!can_continue(generation)) co_return;
  show_hand_label(evaluate_hand(current_hand_));
  co_await wait_duration(show_duration, generation);
}

engine::Task DealerCardAbility::phase_filter(int generation) {
  const PokerHandResult result = evaluate_hand(current_hand_);
  const double fade = std::max(discard_duration, 0.0);
  // Discarded sprites are freed but their slots stay in card_sprites_, so the scoring indices
  // still point at the right cards in phase_attack.
  for (int i = 0; i < static_cast<int>(card_sprites_.size()); ++i) {
    if (std::find(result.active_indices.begin(), result.active_indices.end(), i) != result.active_indices.end())
      continue;
    engine::Sprite2D* card = card_sprites_[static_cast<std::size_t>(i)].get();
    if (!card) continue;
    engine::Tween* tween = card->create_tween();
    // Without a tween there is no fade to wait for, so the card goes straight away.
    if (!tween) {
      card->queue_free();
      continue;
    }
    engine::Weak<engine::Sprite2D> weak(card);
    const Vec2 from = card->get_position();
    tween->set_parallel(true);
    tween->tween_vec2([weak](Vec2 p) { if (auto* c = weak.get()) c->set_position(p); }, from,
                      from + Vec2(0.0f, static_cast<float>(DISCARD_DROP)), fade);
    tween->tween_float([weak](double a) { if (auto* c = weak.get()) c->set_opacity(a); }, 1.0, 0.0, fade);
    // Makes the freeing wait for both the drop and the fade, which run side by side.
    tween->chain();
    tween->tween_callback([weak] { if (auto* c = weak.get()) c->queue_free(); });
  }
  co_await wait_duration(fade + DISCARD_EXTRA_WAIT, generation);
}

engine::Task DealerCardAbility::phase_attack(int generation) {
  // With no enemy the phase ends without firing. The hand is not saved for later: run_loop clears
  // it and deals a new one.
  ActorBody* target = find_nearest_enemy_target();
  if (!target) co_return;
  const PokerHandResult result = evaluate_hand(current_hand_);
  std::vector<std::pair<int, engine::Sprite2D*>> scoring;
  for (int index : result.active_indices)
    if (index >= 0 && index < static_cast<int>(card_sprites_.size()))
      if (engine::Sprite2D* card = card_sprites_[static_cast<std::size_t>(index)].get(); present(card))
        scoring.emplace_back(index, card);
  if (scoring.empty()) co_return;

  // Held weakly across the wait below, during which the target may die or be removed.
  const engine::Weak<ActorBody> aimed(target);
  // The cards turn toward this one position and do not follow a moving target; the homing happens
  // later, in the projectile.
  const Vec2 aim_at = target->get_global_position();
  for (const auto& [index, card] : scoring) {
    engine::Tween* tween = card->create_tween();
    if (!tween) continue;
    engine::Weak<engine::Sprite2D> weak(card);
    tween->tween_float([weak](double r) { if (auto* c = weak.get()) c->set_rotation(r); }, card->get_rotation(),
                       aim_rotation(card->get_global_position(), aim_at), std::max(aim_duration, 0.0))
        ->set_ease(engine::Ease::QuadOut);
  }
  co_await engine::wait_seconds(std::max(aim_duration, 0.0));
  if (!can_continue(generation)) co_return;

  target = aimed.get();
  // Stays with the enemy the cards turned to and looks for another only if that one is no longer
  // valid.
  if (!is_valid_enemy(target)) target = find_nearest_enemy_target();
  if (!target) co_return;
  for (const auto& [index, unused] : scoring) {
    // Looked up again by index, since the raw pointers gathered before the wait may be dead by
    // now.
    engine::Sprite2D* card = card_sprites_[static_cast<std::size_t>(index)].get();
    if (!present(card)) continue;
    const DealerCard& record = current_hand_[static_cast<std::size_t>(index)];
    // Each scoring card strikes for its own rank times the hand's multiplier: a pair of sevens
    // sends two cards of 14 each at a damage scale of 1.
    spawn_card_projectile(card, record, target, card_damage(record.rank, result.multiplier));
    card->queue_free();
  }
  fade_hand_label();
}

engine::Node* DealerCardAbility::spawn_card_projectile(engine::Sprite2D* card, const DealerCard& record,
                                                       ActorBody* target, double damage) {
  engine::Node2D* root = context ? context->projectile_root.get() : nullptr;
  if (projectile_scene.empty() || !present(root) || !is_valid_enemy(target)) return nullptr;
  std::unique_ptr<engine::Node> made = engine::scene_registry().create(projectile_scene);
  if (!made) return nullptr;
  const Vec2 start = card->get_global_position();
  engine::Node* node = root->add_child(std::move(made));
  // Places any 2D scene at the card's spot, so a projectile that is not a CardProjectile, and gets
  // no setup call below, starts there as well.
  if (auto* node_2d = dynamic_cast<engine::Node2D*>(node)) node_2d->set_global_position(start);
  active_projectiles_.emplace_back(node);
  const engine::ObjectId id = node->get_instance_id();
  node->tree_exiting.connect(
      [this, id] {
        // Matches by id, so the list shrinks by itself when a projectile leaves the tree for
        // whatever reason.
        std::erase_if(active_projectiles_, [id](const engine::Weak<engine::Node>& p) { return p.id() == id; });
      },
      this);
  if (auto* fields = dynamic_cast<engine::Tunable*>(node)) {
    // The scene is chosen by data and may lack some of these fields, so each is set only if it
    // exists.
    if (fields->has_field("speed")) fields->set_field("speed", projectile_speed);
    if (fields->has_field("lifetime")) fields->set_field("lifetime", projectile_lifetime);
    if (fields->has_field("hit_distance")) fields->set_field("hit_distance", projectile_hit_distance);
  }
  if (auto* projectile = dynamic_cast<CardProjectile*>(node))
    projectile->setup(card_texture(record.texture_path), start, target, damage, get_body(),
                      get_damage_gate());
  return node;
}

// --- the hand label ---------------------------------------------------------------------

void DealerCardAbility::show_hand_label(const PokerHandResult& result) {
  engine::Node2D* layer = ensure_card_layer();
  if (!layer) return;
  // Removes the earlier label first, so hand_label_ refers to the one on show.
  remove_hand_label();
  auto* label = layer->make_child<engine::Label2D>(StringName(dealer_guy_keys::HAND_LABEL_NODE));
  // A pair, for instance, reads "对子 (x2)".
  label->set_text(engine::strfmt("%s (x%d)", result.name.c_str(), result.multiplier));
  label->set_size(LABEL_BOX);
  // The pivot is the middle of the box, so the label grows from its centre and not from a corner.
  label->set_pivot_offset(LABEL_BOX * 0.5f);
  // Half the box width is taken off to centre the label on the row: with an offset of 0 its left
  // edge is at -80.
  label->set_position(Vec2(static_cast<float>(cards_x_offset - LABEL_BOX.x * 0.5),
                           static_cast<float>(cards_y_offset + 30.0)));
  label->set_z_index(LABEL_Z);
  engine::TextStyle& style = label->style();
  style.font_size = LABEL_FONT_SIZE;
  style.color = engine::Color::white();
  style.outline_size = LABEL_OUTLINE_SIZE;
  style.outline_color = engine::Color::black();
  style.h_align = engine::HAlign::Center;
  style.v_align = engine::VAlign::Center;
  // The same value the tween starts from, so the label does not flash at full size first.
  label->set_scale(Vec2(0.5f, 0.5f));
  if (engine::Tween* tween = label->create_tween()) {
    engine::Weak<engine::Label2D> weak(label);
    tween->tween_float([weak](double s) {
      if (auto* l = weak.get()) l->set_scale(Vec2(static_cast<float>(s), static_cast<float>(s)));
    }, 0.5, 1.0, LABEL_GROW_TIME)->set_ease(engine::Ease::BackOut);
  }
  hand_label_ = label;
}

void DealerCardAbility::fade_hand_label() {
  engine::Label2D* label = hand_label_.get();
  // Nothing to fade if no label was made or it has already gone.
  if (!label) return;
  engine::Tween* tween = label->create_tween();
  if (!tween) {
    remove_hand_label();
    return;
  }
  engine::Weak<engine::Label2D> weak(label);
  // The rise is measured from where the label stands now, and it fades over the same time.
  const Vec2 from = label->get_position();
  const double fade = std::max(label_fade_duration, 0.0);
  tween->set_parallel(true);
  tween->tween_float([weak](double a) { if (auto* l = weak.get()) l->set_opacity(a); }, 1.0, 0.0, fade);
  tween->tween_vec2([weak](Vec2 p) { if (auto* l = weak.get()) l->set_position(p); }, from,
                    from - Vec2(0.0f, static_cast<float>(LABEL_RISE)), fade);
  // Frees the label only once both the fade and the rise are done. hand_label_ is not reset here;
  // the next deal or a stop does that through remove_hand_label.
  tween->chain();
  tween->tween_callback([weak] { if (auto* l = weak.get()) l->queue_free(); });
}

}  // namespace game
