#pragma once
// The hoodlum starts on a scooter. Riding, the hit points his health shows are
// the scooter's: every few seconds he revs on the spot, locks on the nearest
// enemy and charges in a wheelie that hurts whatever it rams. A wall (or the
// arena's edge) throws him off: the scooter stays behind as a fighter body of
// its own and he goes on on foot with his own hit points, sticking cigarettes
// on and stabbing whoever comes near, until he walks back to the scooter. A
// scooter emptied while he rides is left as a wreck with a bomb on it.
// While he rides his DJ track plays, resuming where it stopped.
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/object.hpp"
#include "game/fighter/actor_collision_profile.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/fighter/fear_queries.hpp"

namespace engine {
class AudioPlayer;
class Sprite2D;
}  // namespace engine

namespace game {

class HealthController;

class HoodlumAbility : public BaseAbility, public ScooterRiderQuery {
 public:
  static constexpr const char* NODE_NAME = "HoodlumAbility";
  enum class Mode { RIDING_IDLE, BURNOUT_AIM, WHEELIE_DASH, CRASH_SPLIT, ON_FOOT, BURNING_ATTACK };

  // Numbers of his behaviour that the viewer does not tune.
  static constexpr double FIRST_ATTACK_DELAY = 0.55;
  static constexpr double KNIFE_STAB_DAMAGE = 35.0;
  static constexpr double RIDING_MASS = 5.0;
  static constexpr double ON_FOOT_MASS = 2.0;
  static constexpr int MOVE_PRIORITY = 10;
  static constexpr int DASH_PRIORITY = 50;
  static constexpr int ANIMATION_PRIORITY = 10;
  static constexpr double WALL_GRACE_DISTANCE = 25.0;
  static constexpr double EDGE_MARGIN = 20.0;
  static constexpr double MAX_CRASH_SPIN = 7.5;
  static constexpr double FLING_SPEED_MIN = 650.0, FLING_SPEED_MAX = 950.0;
  static constexpr double SCOOTER_DRIFT_MIN = 40.0, SCOOTER_DRIFT_MAX = 90.0;
  static constexpr double SCOOTER_TURN = 0.35;
  static constexpr double SCOOTER_BRAKE = 600.0, SCOOTER_MAX_DRIFT = 150.0;
  static constexpr double TUMBLE_BRAKE = 400.0;
  static constexpr double STAB_TILT = 0.48;

  HoodlumAbility() : BaseAbility(NODE_NAME) {}

  double riding_speed = 360.0;
  double on_foot_speed = 420.0;
  double burnout_duration = 1.05;
  double attack_cooldown = 1.0;
  double dash_speed = 720.0;
  double dash_duration = 2.5;
  double dash_tick_interval = 0.18;
  double dash_tick_damage = 30.0;
  double crash_self_damage = 50.0;
  double crash_scooter_damage = 100.0;
  double crash_settle_time = 1.25;
  double scooter_max_hp = 1000.0;
  double human_max_hp = 700.0;
  double scooter_pickup_radius = 190.0;
  double scooter_pickup_delay = 0.75;
  double burning_duration = 0.18;
  double burning_cooldown = 0.4;
  double burning_touch_radius = 145.0;
  double cigarette_duration = 5.0;
  double cigarette_tick_interval = 0.5;
  double cigarette_damage = 15.0;
  double cigarette_length = 58.0;

  ARENA_TUNABLES(HoodlumAbility, BaseAbility, ARENA_FIELD(riding_speed), ARENA_FIELD(on_foot_speed),
                 ARENA_FIELD(burnout_duration), ARENA_FIELD(attack_cooldown), ARENA_FIELD(dash_speed),
                 ARENA_FIELD(dash_duration), ARENA_FIELD(dash_tick_interval), ARENA_FIELD(dash_tick_damage),
                 ARENA_FIELD(crash_self_damage), ARENA_FIELD(crash_scooter_damage), ARENA_FIELD(crash_settle_time),
                 ARENA_FIELD(scooter_max_hp), ARENA_FIELD(human_max_hp), ARENA_FIELD(scooter_pickup_radius),
                 ARENA_FIELD(scooter_pickup_delay), ARENA_FIELD(burning_duration), ARENA_FIELD(burning_cooldown),
                 ARENA_FIELD(burning_touch_radius), ARENA_FIELD(cigarette_duration),
                 ARENA_FIELD(cigarette_tick_interval), ARENA_FIELD(cigarette_damage), ARENA_FIELD(cigarette_length))

  void setup(const ActorContextPtr& p_context) override;
  void teardown() override;
  void on_physics_tick(double delta) override;
  void on_body_collided(ActorBody* other, Vec2 point) override;
  void on_damage_applied(double amount, ActorBody* source, const Tags& tags) override;
  void on_actor_died() override;

  bool is_riding_scooter() const override;

  Mode get_mode() const { return mode_; }
  double get_scooter_hp() const { return scooter_hp_; }
  double get_human_hp() const { return human_hp_; }
  Vec2 get_dash_dir() const { return dash_dir_; }
  ActorBody* get_scooter_entity() const { return scooter_entity_.get(); }
  bool has_scooter_exception() const { return scooter_exception_; }
  ActorBody* get_target() const { return target_body_.get(); }
  engine::AudioPlayer* get_dj_player() const { return dj_player_.get(); }
  double get_dj_playback_position() const { return dj_playback_position_; }
  int get_cigarette_count() const { return static_cast<int>(cigarettes_.size()); }
  bool is_on_burning_cooldown(const ActorBody* other) const;

 private:
  struct Cigarette {
    engine::Weak<engine::Sprite2D> node;
    engine::Weak<ActorBody> target_body;
    double elapsed = 0.0;
    double tick = 0.0;
  };

  void preload_scooter();
  HealthController* health() const;
  bool is_riding_mode(Mode mode) const;
  void set_mode(Mode mode);
  void put_pool_into_health(bool riding);
  void take_pool_from_health();
  void apply_shape(const std::optional<CollisionShapeSpec>& shape);
  void play_animation(StringName animation);
  void play_sound(StringName key);
  void set_image_rotation(double radians);

  ActorBody* find_target() const;
  void face_priority_target();
  void face_direction(Vec2 direction);
  bool is_enemy(const ActorBody* other) const;

  void step_riding_idle(double delta);
  void step_burnout(double delta);
  void step_dash(double delta);
  void step_crash(double delta);
  void step_on_foot(double delta);
  void step_burning_attack(double delta);

  void lock_dash_direction();
  void try_apply_dash_contact_damage(ActorBody* target);
  void apply_damage_to(ActorBody* target, double amount);
  bool is_touching_wall_or_boundary();
  void split_from_scooter(bool destroyed);
  ActorBody* spawn_scooter(Vec2 position, Vec2 direction);
  void update_scooter(double delta);
  void clear_scooter_exception();
  void forget_scooter(bool remove);

  bool try_burn_target(ActorBody* target, Vec2 point);
  void perform_knife_stab(ActorBody* target);
  void plant_cigarette(ActorBody* target, Vec2 point);
  void update_cigarettes(double delta);
  void remove_cigarette_node(Cigarette& cigarette);
  bool check_scooter_pickup();
  void rejoin_scooter();

  void update_dj_music();
  void start_dj_track();
  void stop_dj_track();
  void on_dj_finished();

  void cleanup_owned_nodes();

  Mode mode_ = Mode::RIDING_IDLE;
  bool mode_set_ = false;
  double mode_timer_ = 0.0;
  double attack_cooldown_remaining_ = FIRST_ATTACK_DELAY;
  Vec2 dash_dir_{1.0f, 0.0f};
  Vec2 dash_start_pos_;
  engine::Weak<ActorBody> target_body_;
  Vec2 last_face_dir_{1.0f, 0.0f};
  double scooter_hp_ = 0.0;
  double human_hp_ = 0.0;
  engine::Weak<ActorBody> scooter_entity_;
  double scooter_pickup_delay_ = 0.0;
  bool scooter_exception_ = false;
  double crash_spin_velocity_ = 0.0;
  std::unordered_map<engine::ObjectId, double> dash_contact_timers_;
  std::unordered_map<engine::ObjectId, double> burning_cooldowns_;
  std::vector<Cigarette> cigarettes_;
  engine::Weak<engine::AudioPlayer> dj_player_;
  double dj_playback_position_ = 0.0;
  std::optional<CollisionShapeSpec> riding_shape_;
  std::optional<CollisionShapeSpec> on_foot_shape_;
  // Raised by every crash split: a split that its own blows re-enter (a death
  // in the middle of it) does not go on acting on a fighter that is gone.
  int split_sequence_ = 0;
  // Set by a crash split, which records the outgoing pool before it lowers it.
  bool pool_taken_ = false;
};

}  // namespace game
