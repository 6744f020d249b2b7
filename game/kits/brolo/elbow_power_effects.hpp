#pragma once
// The look of elbow power: the gauge's colours and size for a stack count, and
// the short-lived rings, sparks and embers drawn with the fighter.
#include "engine/core/math.hpp"
#include "engine/core/node2d.hpp"

namespace game {

namespace elbow_colors {
constexpr engine::Color PANEL_MUTED{0.72f, 0.74f, 0.78f};
constexpr engine::Color GAIN{1.0f, 0.82f, 0.12f};
constexpr engine::Color WARM{1.0f, 0.56f, 0.08f};
constexpr engine::Color FIRE{1.0f, 0.18f, 0.02f};
constexpr engine::Color CONSUME{1.0f, 0.32f, 0.08f};
constexpr engine::Color COOLDOWN{0.42f, 0.9f, 1.0f};
}  // namespace elbow_colors

// The look saturates at this many stacks; damage and knockback keep growing.
constexpr int ELBOW_GAUGE_FULL_HEAT_STACKS = 5;

struct ElbowGaugeLook {
  double heat = 0.0;
  engine::Color text_color;
  engine::Color outline_color;
  double scale = 1.0;
  int font_size = 23;
};

// heat = clamp(stacks / 5, 0, 1); the text pulses with the heat timer and flashes white while the flash lasts.
ElbowGaugeLook elbow_gauge_look(int stacks, double heat_timer, double flash_timer);

// A ring that grows from 0.35 to 1.45 of `radius` over `duration` while it fades, then goes.
void spawn_power_ring(engine::Node2D* parent, engine::Vec2 at, float radius, engine::Color color, double duration,
                      int z_index);
// `count` turned squares flying out evenly around `at`, each fading on its way.
void spawn_power_sparks(engine::Node2D* parent, engine::Vec2 at, int count, engine::Color color, float min_distance,
                        float max_distance, float size, int z_index);
// One ember rising from a hot gauge centred at `panel_center`.
void spawn_power_ember(engine::Node2D* parent, engine::Vec2 panel_center, double heat);

}  // namespace game
