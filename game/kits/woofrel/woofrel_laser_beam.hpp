#pragma once
// The woofrel's fired beam. Every physics step it finds where it ends (the
// first enemy along it, a wall, or its full length), hurts that enemy at a
// fixed interval with damage that ramps while it stays on the same enemy, and
// sprays impact particles. Drawn in world coordinates from the world origin.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/node2d.hpp"
#include "engine/core/object.hpp"
#include "engine/core/string_name.hpp"

namespace game {

class ActorBody;
class FighterRoster;
class DamageGate;

class WoofrelLaserBeam : public engine::Node2D {
 public:
  static constexpr const char* DAMAGE_TAG = "woofrel_laser";
  static constexpr const char* HIT_AUDIO_KEY = "laser_hit";
  static constexpr int HIT_AUDIO_PRIORITY = 20;
  static constexpr double HIT_AUDIO_INTERVAL = 0.22;
  static constexpr double PARTICLE_RATE = 42.0;
  static constexpr int MAX_PARTICLES = 32;
  static constexpr double PARTICLE_LIFETIME_MIN = 0.18;
  static constexpr double PARTICLE_LIFETIME_MAX = 0.48;
  static constexpr int Z_INDEX = 1400;

  struct Particle {
    engine::Vec2 position;
    engine::Vec2 velocity;
    double life = 0.0;
    double max_life = 0.0;
    double radius = 0.0;
    engine::Color color;
  };

  explicit WoofrelLaserBeam(engine::StringName name = "WoofrelLaserBeam");

  engine::Vec2 mouth_local_offset{0.0f, 48.0f};
  double max_range = 1250.0;
  double beam_width = 96.0;
  double damage_per_second = 71.42857;
  double damage_tick_interval = 0.14;
  double damage_ramp_per_tick = 1.0;

  void setup(ActorBody* owner_actor, FighterRoster* registry, DamageGate* combat,
             engine::Vec2 p_mouth_local_offset, double p_max_range, double p_beam_width, double p_damage_per_second,
             double p_damage_tick_interval, double p_damage_ramp_per_tick = 1.0);
  void set_beam_direction(engine::Vec2 direction);

  engine::Vec2 get_direction() const { return direction_; }
  engine::Vec2 get_muzzle_position() const { return muzzle_position_; }
  engine::Vec2 get_impact_position() const { return impact_position_; }
  ActorBody* get_impact_actor() const;
  bool has_impact() const { return has_impact_; }
  const std::vector<Particle>& get_particles() const { return particles_; }
  ActorBody* get_owner_actor() const;

  void _physics_process(double delta) override;
  void _draw(engine::Canvas& canvas) override;

 private:
  bool is_valid_enemy(const ActorBody* candidate) const;
  void resolve_beam_end();
  ActorBody* find_first_actor_hit(double limit, double& impact_distance) const;
  void tick_damage(double delta);
  void reset_ramp();
  void play_hit_sound();
  void update_particles(double delta);
  void spawn_particle();

  engine::Weak<ActorBody> owner_actor_;
  engine::Weak<FighterRoster> registry_;
  engine::Weak<DamageGate> combat_;
  engine::Vec2 direction_{1.0f, 0.0f};
  engine::Vec2 muzzle_position_;
  engine::Vec2 impact_position_;
  engine::Weak<ActorBody> impact_actor_;
  bool has_impact_ = false;
  engine::Weak<ActorBody> last_damage_actor_;
  int consecutive_damage_ticks_ = 0;
  double damage_timer_ = 0.14;
  double hit_audio_timer_ = 0.0;
  double time_ = 0.0;
  double particle_credit_ = 0.0;
  std::vector<Particle> particles_;
  bool set_up_ = false;
  // Sparks are drawn with fresh random values every frame; they use their own
  // generator so that drawing never changes the battle's random sequence.
  std::minstd_rand spark_random_{20240611u};
};

}  // namespace game
