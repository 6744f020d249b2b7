#pragma once
// The French gambler throws a card or a shoe at the nearest enemy every
// attack_interval: a die roll picks a card, whose point is its damage, or now
// and then a shoe. Thrown things slide through the enemy and lie on the floor.
// A three still lying there shortly after its throw starts the recall: after
// a taunt every lying card flies home to him and every lying shoe at his
// target, each hitting the first enemy it crosses, harder than before. The
// recall is a node-owned sequence guarded by the lifecycle counter and the
// recall flag, which also holds the throws.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/task.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/kits/french_gambler/french_gambler_keys.hpp"

namespace engine {
class SoundPlayer;
}

namespace game {

class FrenchGamblerProjectile;

class FrenchGamblerAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "FrenchGamblerAbility";
  static constexpr double MIN_ATTACK_INTERVAL = 0.01;
  static constexpr int SHOE_FIRE_PRIORITY = 12;
  static constexpr double SHOE_FIRE_COOLDOWN = 0.05;
  static constexpr int RECALL_SOUND_PRIORITY = 30;
  static constexpr double TAUNT_FALLBACK = 0.5;
  static constexpr double TAUNT_SHOE_FALLBACK = 0.6;
  // Cards and shoes of one gambler lying on the floor at once. They have no
  // lifetime, and with no three among the throws no recall ever clears them;
  // past this the oldest lying one goes.
  static constexpr std::size_t MAX_LYING_PROJECTILES = 128;

  FrenchGamblerAbility() : BaseAbility(NODE_NAME) {}

  std::string projectile_scene = french_gambler_keys::PROJECTILE_SCENE;
  double attack_interval = 0.3;
  int roll_max = 16;
  int shoe_roll = 14;
  int high_roll_card_point = 3;
  int ultimate_card_point = 3;
  double damage_scale = 1.0;
  double projectile_slide_duration = 0.2;
  double projectile_overshoot_distance = 150.0;
  double ultimate_trigger_delay = 0.41;
  double recall_speed = 3000.0;
  double recall_card_damage_multiplier = 2.0;
  double shoe_recall_damage = 80.0;
  double card_recall_wait = 0.4;
  double ultimate_finish_delay = 0.2;

  ARENA_TUNABLES(FrenchGamblerAbility, BaseAbility, ARENA_FIELD(projectile_scene), ARENA_FIELD(attack_interval),
                 ARENA_FIELD(roll_max), ARENA_FIELD(shoe_roll), ARENA_FIELD(high_roll_card_point),
                 ARENA_FIELD(ultimate_card_point), ARENA_FIELD(damage_scale),
                 ARENA_FIELD(projectile_slide_duration), ARENA_FIELD(projectile_overshoot_distance),
                 ARENA_FIELD(ultimate_trigger_delay), ARENA_FIELD(recall_speed),
                 ARENA_FIELD(recall_card_damage_multiplier), ARENA_FIELD(shoe_recall_damage),
                 ARENA_FIELD(card_recall_wait), ARENA_FIELD(ultimate_finish_delay))

  // One throw's die roll: a shoe, or a card of a point from 1 to 13 (at the defaults).
  struct Roll {
    bool shoe = false;
    int point = 0;  // 0 for a shoe
  };

  void setup(const ActorContextPtr& p_context) override;
  void teardown() override;
  void on_battle_started() override;
  void on_battle_resolved() override;
  void on_battle_ended() override;
  void on_actor_died() override;
  void on_physics_tick(double delta) override;

  Roll roll_throw() const;
  // Throws what `roll` says at `target`; the projectile, or nullptr when the throw cannot be made.
  FrenchGamblerProjectile* throw_at(ActorBody* target, Roll roll);
  // Starts the recall against `target` unless it is refused; true when it started.
  bool start_recall(ActorBody* target);

  bool is_recall_active() const { return recall_active_; }
  int get_recall_count() const { return recall_count_; }
  int get_throw_count() const { return throw_count_; }
  double get_attack_cooldown() const { return attack_cooldown_; }
  std::vector<FrenchGamblerProjectile*> get_projectiles() const;

 private:
  bool can_act() const;
  bool is_valid_enemy(const ActorBody* actor) const;
  bool recall_may_go_on(int counter) const;
  double interval() const;
  void clean_up();
  void drop_oldest_lying();
  engine::Task watch_three(engine::Weak<FrenchGamblerProjectile> card, engine::Weak<ActorBody> target, int counter);
  engine::Task run_recall(engine::Weak<ActorBody> target, int counter);
  engine::Task wait_sound(engine::SoundPlayer* player, double fallback, int counter);

  double attack_cooldown_ = 0.3;
  bool recall_active_ = false;
  int recall_count_ = 0;
  int throw_count_ = 0;
  int lifecycle_ = 0;
  std::vector<engine::Weak<FrenchGamblerProjectile>> projectiles_;
};

}  // namespace game
