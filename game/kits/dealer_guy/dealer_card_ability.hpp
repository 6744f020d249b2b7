#pragma once
// The card dealer deals himself a five-card poker hand from a full deck, over
// and over while the battle is active: the cards fly out face down below him,
// turn over, a label names the hand, the cards that do not score drop away and
// the scoring ones shoot at the nearest enemy as homing cards, each dealing its
// rank times the hand's multiplier. Low on hit points he keeps the best of
// several shuffled hands. The whole behaviour is one node-owned sequence per
// run, guarded by the run generation.
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/task.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/kits/dealer_guy/dealer_guy_keys.hpp"

namespace engine {
class Label2D;
class Node2D;
class Sprite2D;
}  // namespace engine

namespace game {

struct DealerCard {
  std::string suit;
  int rank = 1;  // the ace is 1, the lowest; the king 13
  std::string texture_path;
};

struct PokerHandResult {
  std::string name;
  int multiplier = 1;
  std::vector<int> active_indices;  // positions 0..4 of the scoring cards
};

class DealerCardAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "DealerCardAbility";
  static constexpr int HAND_SIZE = 5;
  // Most hands drawn for one deal, whatever the draw counts say (10 and 20 shipped).
  static constexpr int MAX_DRAW_COUNT = 1000;
  static constexpr int CARD_LAYER_Z = 1000;
  static constexpr int CARD_BASE_Z = 30;
  static constexpr int LABEL_Z = 80;
  static constexpr double DEAL_FLIGHT_TIME = 0.15;
  static constexpr double FLIP_HALF_TIME = 0.1;
  static constexpr double FLIP_PAUSE = 0.25;
  static constexpr double DISCARD_DROP = 40.0;
  static constexpr double DISCARD_EXTRA_WAIT = 0.1;
  static constexpr double LABEL_RISE = 30.0;
  static constexpr double LABEL_GROW_TIME = 0.2;
  static constexpr int DEAL_AUDIO_PRIORITY = 8;
  static constexpr double DEAL_AUDIO_COOLDOWN = 0.03;

  DealerCardAbility() : BaseAbility(NODE_NAME) {}

  std::string projectile_scene = dealer_guy_keys::CARD_SCENE;
  double damage_scale = 1.0;
  double card_scale = 0.4;
  double cards_y_offset = 160.0;
  double cards_x_offset = 15.0;
  double card_spacing = 45.0;
  double deal_interval = 0.12;
  double show_duration = 0.4;
  double discard_duration = 0.3;
  double loop_delay = 0.3;
  double label_fade_duration = 0.8;
  double aim_duration = 0.03;
  double projectile_speed = 2400.0;
  double projectile_lifetime = 2.0;
  double projectile_hit_distance = 35.0;
  double low_hp_threshold = 0.2;
  double critical_hp_threshold = 0.1;
  int low_hp_draw_count = 10;
  int critical_hp_draw_count = 20;

  ARENA_TUNABLES(DealerCardAbility, BaseAbility, ARENA_FIELD(projectile_scene), ARENA_FIELD(damage_scale),
                 ARENA_FIELD(card_scale), ARENA_FIELD(cards_y_offset), ARENA_FIELD(cards_x_offset),
                 ARENA_FIELD(card_spacing), ARENA_FIELD(deal_interval), ARENA_FIELD(show_duration),
                 ARENA_FIELD(discard_duration), ARENA_FIELD(loop_delay), ARENA_FIELD(label_fade_duration),
                 ARENA_FIELD(aim_duration), ARENA_FIELD(projectile_speed), ARENA_FIELD(projectile_lifetime),
                 ARENA_FIELD(projectile_hit_distance), ARENA_FIELD(low_hp_threshold),
                 ARENA_FIELD(critical_hp_threshold), ARENA_FIELD(low_hp_draw_count),
                 ARENA_FIELD(critical_hp_draw_count))

  void setup(const ActorContextPtr& p_context) override;
  void on_battle_started() override;
  void on_battle_resolved() override;
  void on_battle_ended() override;
  void on_actor_died() override;
  void teardown() override;

  // The hand of five cards as it scores; any other count is high card with position 0.
  static PokerHandResult evaluate_hand(const std::vector<DealerCard>& hand);
  // How many hands the dealer draws at his current hit points.
  int draw_count() const;
  // The best of draw_count() shuffled hands (a later one wins only with a strictly higher
  // multiplier); the hand goes into `hand`.
  PokerHandResult draw_best_hand(std::vector<DealerCard>& hand) const;
  // The damage a scoring card of `rank` deals in a hand of `multiplier`.
  double card_damage(int rank, int multiplier) const;

  const std::vector<DealerCard>& get_full_deck() const { return full_deck_; }
  const std::vector<DealerCard>& get_current_hand() const { return current_hand_; }
  std::vector<engine::Sprite2D*> get_card_sprites() const;
  std::vector<engine::Node*> get_active_projectiles() const;
  engine::Node2D* get_card_layer() const { return card_layer_.get(); }
  engine::Label2D* get_hand_label() const { return hand_label_.get(); }
  bool is_running() const { return running_; }
  int get_run_generation() const { return run_generation_; }

 private:
  bool can_continue(int generation) const;
  bool is_valid_enemy(const ActorBody* actor) const;
  ActorBody* find_nearest_enemy_target() const;
  engine::Node2D* ensure_card_layer();
  void stop_run();
  void clear_cards();
  void remove_hand_label();
  void show_hand_label(const PokerHandResult& result);
  void fade_hand_label();
  engine::Node* spawn_card_projectile(engine::Sprite2D* card, const DealerCard& record, ActorBody* target,
                                      double damage);

  engine::Task run_loop(int generation);
  engine::Task wait_for_motion_active(int generation);
  engine::Task wait_duration(double seconds, int generation);
  engine::Task phase_deal(int generation);
  engine::Task phase_flip(int generation);
  engine::Task phase_filter(int generation);
  engine::Task phase_attack(int generation);

  std::vector<DealerCard> full_deck_;
  std::vector<DealerCard> current_hand_;
  std::vector<engine::Weak<engine::Sprite2D>> card_sprites_;
  std::vector<engine::Weak<engine::Node>> active_projectiles_;
  engine::Weak<engine::Node2D> card_layer_;
  engine::Weak<engine::Label2D> hand_label_;
  bool running_ = false;
  int run_generation_ = 0;
};

}  // namespace game
