#pragma once
// The heavy gunner's drawn effects: the shotgun blast, the rocket explosion,
// the hand-cannon beam and the blood burst. Each is placed in world
// coordinates under the given root and removes itself when it has played;
// every animation counts game time.
#include <vector>

#include "engine/core/node2d.hpp"

namespace game::gorvak_fx {

using engine::Vec2;

// Points of a filled circle: n points at angles 2*pi*k/n.
std::vector<Vec2> circle_points(int n, float radius);

// An enemy as the pellet streaks see it: a circle they stop at.
struct StreakObstacle {
  Vec2 center;
  float radius = 0.0f;
};

struct BlastParams {
  Vec2 muzzle;
  Vec2 direction;  // unit
  double half_cone = 0.0;  // radians
  double range = 360.0;
  int pellet_count = 18;
  int spark_count = 12;
  int impact_sparks_per_hit = 3;
  int smoke_count = 7;
  double blast_duration = 0.24;
};

// The distance along the ray from `origin` in unit direction `u` at which it
// meets the circle, or a negative value when it misses.
float ray_circle_hit(Vec2 origin, Vec2 u, Vec2 center, float radius);

engine::Node2D* spawn_shotgun_blast(engine::Node* root, const BlastParams& params,
                                    const std::vector<StreakObstacle>& obstacles);
engine::Node2D* spawn_rocket_explosion(engine::Node* root, Vec2 position, double radius);
engine::Node2D* spawn_hand_cannon_beam(engine::Node* root, Vec2 from, Vec2 to);
engine::Node2D* spawn_blood_burst(engine::Node* root, Vec2 position);

}  // namespace game::gorvak_fx
