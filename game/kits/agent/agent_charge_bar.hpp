#pragma once
// The agent's sniper charge under the fighter: one cell per charge, pulsing
// between two warm colours while full. Drawn only; it takes no input.
#include "engine/core/node2d.hpp"

namespace game {

class AgentChargeBar : public engine::Node2D {
 public:
  static constexpr float CELL_WIDTH = 18.0f;
  static constexpr float CELL_HEIGHT = 12.0f;
  static constexpr float CELL_GAP = 4.0f;
  static constexpr float BELOW_BODY = 34.0f;

  explicit AgentChargeBar(engine::StringName name = "AgentChargeBar");

  // Lays the bar out for `cells` cells under a body of `body_radius`, `charge` of them filled.
  void update_bar(int cells, int charge, double flash_time, double body_radius);

  static float total_width(int cells);
  int get_cells() const { return cells_; }
  int get_charge() const { return charge_; }
  bool is_full() const { return charge_ >= cells_; }
  engine::Vec2 get_size() const { return engine::Vec2(total_width(cells_), CELL_HEIGHT); }
  // The fill of a charged cell now.
  engine::Color fill_color() const;

  void _draw(engine::Canvas& canvas) override;

 private:
  int cells_ = 1;
  int charge_ = 0;
  double flash_time_ = 0.0;
};

}  // namespace game
