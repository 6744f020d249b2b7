#pragma once
// The strategist's weapon pictures. `OrvanLaserDraw` draws the two laser
// beams to the target with a flickering impact and sparks, and the smoke that
// rises from both beam origins while the lasers are overheated; it draws in
// world coordinates whatever its parent. `OrvanSoundwaveDraw` draws the
// zither's sound waves (arcs with strings and knots, and a particle spray)
// fanning out from the fighter toward the struck enemy. Both only draw and
// animate themselves every frame; neither hurts anyone.
#include <random>
#include <vector>

#include "engine/core/node2d.hpp"

namespace game {

using engine::Color;
using engine::Vec2;

class OrvanLaserDraw : public engine::Node2D {
 public:
  static constexpr int Z_INDEX = 1200;
  static constexpr double BEAM_WIDTH = 14.0;
  static constexpr double SPARK_MAX_LIFE = 0.35;
  // Origins closer than this to the target draw no beam (the impact still shows).
  static constexpr double MIN_BEAM_LENGTH = 2.0;

  struct Spark {
    Vec2 position;
    Vec2 velocity;
    double life = 0.0;
    double max_life = SPARK_MAX_LIFE;
    double radius = 0.0;
    Color color;
  };
  struct SmokePuff {
    Vec2 position;
    Vec2 velocity;
    double life = 0.0;
    double max_life = 0.0;
    double start_radius = 0.0;
    double end_radius = 0.0;
  };

  OrvanLaserDraw();

  void update_laser(Vec2 p_left, Vec2 p_right, Vec2 p_target, bool p_active);
  // Once per physics step of the strategist: while overheated, a puff at each origin now and then.
  void update_smoke(Vec2 p_left, Vec2 p_right, bool p_is_overheated, double delta);

  bool active = false;
  Vec2 left_origin;
  Vec2 right_origin;
  Vec2 target_position;

  const std::vector<SmokePuff>& get_smoke() const { return smoke_; }

  void _process(double delta) override;
  void _draw(engine::Canvas& canvas) override;

 private:
  void update_visibility();
  void emit_puff(Vec2 origin);
  void draw_beam(engine::Canvas& canvas, Vec2 from) const;
  void draw_impact(engine::Canvas& canvas) const;
  double random(double from, double to);

  double clock_ = 0.0;
  std::vector<Spark> sparks_;
  std::vector<SmokePuff> smoke_;
  // Looks only: its own generator, so drawing never shifts the battle's random sequence.
  std::minstd_rand random_{0x0a5a11u};
};

class OrvanSoundwaveDraw : public engine::Node2D {
 public:
  static constexpr const char* NODE_NAME = "SoundwaveEffect";
  static constexpr int PARTICLES_PER_WAVE = 12;

  struct Wave {
    double radius = 0.0;
    double max_radius = 0.0;
    double angle = 0.0;
    double alpha = 1.0;
    double speed = 0.0;
  };
  struct Particle {
    Vec2 position;  // relative to the fighter
    Vec2 velocity;
    double radius = 0.0;
    double alpha = 1.0;
    Color color;
  };

  OrvanSoundwaveDraw();

  // One strike toward `dir` (from the fighter toward the struck enemy).
  void trigger_wave(Vec2 dir);

  const std::vector<Wave>& get_waves() const { return waves_; }
  const std::vector<Particle>& get_particles() const { return particles_; }

  void _process(double delta) override;
  void _draw(engine::Canvas& canvas) override;

 private:
  double random(double from, double to);

  std::vector<Wave> waves_;
  std::vector<Particle> particles_;
  std::minstd_rand random_{0x50d1u};
};

}  // namespace game
