#pragma once
// The total station never attacks by itself: it summons seniors (fighters
// built in code, CivilSeniorPuppet) that wander and swing their shovels, keeps
// up to `max_seniors` of them alive, moves every hit it takes onto them and
// ties each to itself with a glowing tether.
#include <map>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/render/canvas.hpp"
#include "game/fighter/base_ability.hpp"

namespace engine {
class Label2D;
class Line2D;
class Node2D;
class Tween;
}  // namespace engine

namespace game {

class CivilSeniorPuppet;

class TotalStationAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "TotalStationAbility";
  static constexpr const char* ACTOR_ID = "total_station";

  // Summons.
  static constexpr double INITIAL_SUMMON_RADIUS = 150.0;
  static constexpr double SUMMON_RADIUS = 96.0;
  static constexpr double SUMMON_SAFE_MARGIN = 56.0;
  static constexpr int SUMMON_POSITION_ATTEMPTS = 8;
  static constexpr int INITIAL_SUMMON_POSITION_ATTEMPTS = 5;
  // Most seniors kept at once, whatever `max_seniors` says (2 shipped): each is a whole fighter.
  static constexpr int MAX_SENIOR_CAPACITY = 16;
  static constexpr double SENIOR_MIN_SPAWN_DISTANCE = 145.0;
  static constexpr double SENIOR_MAX_HP = 400.0;
  static constexpr double SENIOR_MOVE_SPEED = 135.0;
  // The seniors' swing, emerge and sounds.
  static constexpr double ATTACK_RANGE = 175.0;
  static constexpr double MIN_CHARGE_TIME = 1.0;
  static constexpr double MAX_CHARGE_TIME = 3.0;
  static constexpr double BASE_ATTACK_DAMAGE = 24.0;
  static constexpr double FULL_CHARGE_ATTACK_DAMAGE = 100.0;
  static constexpr double BASE_KNOCKBACK_FORCE = 450.0;
  static constexpr double MAX_KNOCKBACK_FORCE = 1100.0;
  static constexpr double FULL_CHARGE_KNOCKBACK_FORCE = 1400.0;
  static constexpr double KNOCKBACK_DURATION = 0.4;
  static constexpr double ATTACK_RECOVERY_TIME = 0.55;
  static constexpr double SENIOR_EMERGE_DURATION = 0.9;
  static constexpr double SENIOR_EMERGE_HEAD_REVEAL = 0.16;
  static constexpr double SENIOR_EMERGE_DIRT_INTERVAL = 0.055;
  static constexpr double SHOVEL_CHARGE_SFX_VOLUME_DB = 11.0;

  TotalStationAbility() : BaseAbility(NODE_NAME) {}

  int max_seniors = 2;
  double respawn_interval = 5.0;
  double double_summon_extra_cd = 3.0;
  double senior_max_hp = 400.0;
  double senior_move_speed = 135.0;
  double max_attack_damage = 82.0;

  ARENA_TUNABLES(TotalStationAbility, BaseAbility, ARENA_FIELD(max_seniors), ARENA_FIELD(respawn_interval),
                 ARENA_FIELD(double_summon_extra_cd), ARENA_FIELD(senior_max_hp), ARENA_FIELD(senior_move_speed),
                 ARENA_FIELD(max_attack_damage))

  void setup(const ActorContextPtr& p_context) override;
  void on_battle_started() override;
  void on_physics_tick(double delta) override;
  void on_damage_applied(double amount, ActorBody* source, const Tags& tags) override;

  // The seniors that exist and live, in summon order.
  std::vector<ActorBody*> get_owned_actors() const;

  // What the seniors use.
  // The nearest living enemy of the station measured from `origin`, or nullptr;
  // `found_at` takes where it stands (its global position now).
  ActorBody* find_nearest_enemy_from(Vec2 origin, Vec2& found_at);
  // A one-shot positional sound at the station (no volume setting or cooldown applies).
  void play_sfx(const std::string& path);
  // The material that draws an image only down to `initial_reveal` of its height.
  static engine::Material create_emerge_reveal_material(double initial_reveal = 1.0);

  // One share per live senior: whole points spread as evenly as they go (the
  // remainder and the fraction to random seniors), adding up to `amount`.
  static std::vector<double> split_damage(double amount, int count);
  // A senior's blow after `charge_time` seconds of charge.
  static double charge_damage(double charge_time, double max_attack_damage);
  static double charge_knockback(double charge_time);

  // For tests and tools.
  double get_respawn_timer() const { return respawn_timer_; }
  engine::Label2D* get_countdown_label() const { return countdown_label_.get(); }
  engine::Node2D* get_tether_root() const { return tether_root_.get(); }
  engine::Node2D* get_tether_group(const ActorBody* senior) const;

 private:
  // `max_seniors` as used: at most MAX_SENIOR_CAPACITY.
  int senior_capacity() const;
  void prune();
  void remove_tether(engine::ObjectId senior_id);
  void create_tether(CivilSeniorPuppet* senior);
  void update_tethers();
  // `station_at`: where the station stands now. `pruned`: prune() has just run, so every senior listed lives.
  void update_tethers(Vec2 station_at, bool pruned = false);
  void flash_tether(const ActorBody* senior);
  engine::Node2D* ensure_tether_root();
  void summon_until_full(bool initial);
  void summon_one(bool initial);
  Vec2 choose_summon_spot(double preferred_angle, bool initial) const;
  double spot_penalty(Vec2 raw, Vec2 clamped) const;
  double respawn_target() const;
  void refresh_countdown_label();
  void free_everything();
  // Keeps the station inside the arena; answers where it stands after.
  Vec2 clamp_station();
  void show_transfer_text();
  void launch_transfer_orb(CivilSeniorPuppet* senior, double share, ActorBody* attacker);
  void face_nearest_enemy(Vec2 at);
  void shake_picture(double duration, double strength);

  std::vector<engine::Weak<CivilSeniorPuppet>> seniors_;
  // A tether's group and the three pieces update_tethers moves every step, kept so none is looked up by name.
  struct Tether {
    engine::Weak<CivilSeniorPuppet> senior;
    engine::Weak<engine::Node2D> group;
    engine::Weak<engine::Line2D> outer;
    engine::Weak<engine::Line2D> core;
    engine::Weak<engine::Node2D> dot;
    // The pulse and the dot's travel start from the senior's id: worked out once.
    double width_phase = 0.0;
    double dot_phase = 0.0;
  };
  std::map<engine::ObjectId, Tether> tethers_;
  engine::Weak<engine::Node2D> tether_root_;
  engine::Weak<engine::Label2D> countdown_label_;
  engine::Weak<engine::Tween> shake_tween_;
  Vec2 picture_rest_;
  double respawn_timer_ = 0.0;
  double hp_before_hit_ = 0.0;
  bool initial_summoned_ = false;
};

}  // namespace game
