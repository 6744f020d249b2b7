#pragma once
// The scooter the hoodlum leaves behind is a fighter body of its own (never
// registered). It rattles when hit, and its death arms a bomb: the wreck
// smokes, sparks and flashes under a "快跑！" warning while a countdown runs;
// its hoodlum's death defuses it, otherwise it explodes, holds the battle's end
// while the blast is heard, shakes the camera and sends a ring through the
// arena that kills every registered fighter it reaches.
#include <unordered_set>

#include "engine/core/node2d.hpp"
#include "engine/core/object.hpp"
#include "game/fighter/base_ability.hpp"

namespace engine {
class AudioPlayer;
class Label2D;
class ParticleBurst2D;
}  // namespace engine

namespace game {

class FighterRoster;

class ScooterHitAudioAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "ScooterHitAudioAbility";
  static constexpr double HIT_VOLUME_DB = -9.0;
  ScooterHitAudioAbility() : BaseAbility(NODE_NAME) {}
  void on_damage_applied(double amount, ActorBody* source, const Tags& tags) override;
};

class ScooterSelfDestructAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "ScooterSelfDestructAbility";
  static constexpr double DEFAULT_COUNTDOWN = 3.5;
  static constexpr double DEFAULT_EXPLOSION_LENGTH = 4.5;
  static constexpr double RETIRE_DELAY = 15.0;
  static constexpr double SHAKE_STRENGTH = 38.0;
  static constexpr double SHAKE_STEP = 0.035;
  static constexpr double EXPLOSION_VOLUME_DB = 8.0;
  static constexpr double DEFUSED_VOLUME_DB = 6.0;

  ScooterSelfDestructAbility() : BaseAbility(NODE_NAME) {}

  void setup(const ActorContextPtr& p_context) override;
  double get_death_retire_delay() const override { return RETIRE_DELAY; }
  void on_actor_died() override;
  void on_damage_applied(double amount, ActorBody* source, const Tags& tags) override;
  void on_physics_tick(double delta) override;

  bool is_counting_down() const { return is_counting_down_; }
  bool has_exploded() const { return has_exploded_; }
  engine::AudioPlayer* get_countdown_player() const { return countdown_player_.get(); }
  engine::Label2D* get_run_label() const { return run_label_.get(); }

 private:
  void start_countdown();
  void explode_now();
  void defuse_bomb();
  void on_actor_died_in_registry(ActorBody* dead);
  void remove_countdown_effects();
  void reset_look();
  void shake_camera(double length);
  void spawn_burst(engine::Node* parent, Vec2 at);
  void spawn_expanding_shockwave(engine::Node* parent, Vec2 at);
  engine::AudioPlayer* play_audio(engine::StringName key, double volume_db);

  bool is_counting_down_ = false;
  bool has_exploded_ = false;
  bool subscribed_ = false;
  double countdown_timer_ = 0.0;
  engine::Weak<engine::AudioPlayer> countdown_player_;
  engine::Weak<engine::ParticleBurst2D> smoke_;
  engine::Weak<engine::ParticleBurst2D> sparks_;
  engine::Weak<engine::Label2D> run_label_;
};

// The blast's ring: grows every physics step and strikes each registered
// fighter it reaches once, straight through its health (no team or phase test).
class ScooterShockwaveRunner : public engine::Node2D {
 public:
  static constexpr double START_RADIUS = 20.0;
  static constexpr double GROWTH = 1600.0;  // px per second
  static constexpr double MAX_RADIUS = 1800.0;
  static constexpr double DAMAGE = 999999.0;
  static constexpr double DEFAULT_REACH = 30.0;

  ScooterShockwaveRunner();
  engine::Weak<ActorBody> scooter_body;
  engine::Weak<FighterRoster> registry;
  double current_radius = START_RADIUS;
  std::unordered_set<engine::ObjectId> hit_actors;

  void _physics_process(double delta) override;
  void _draw(engine::Canvas& canvas) override;
};

}  // namespace game
