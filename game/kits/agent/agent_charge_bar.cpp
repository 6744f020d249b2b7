/*
 * Draws a centred row of charge cells below a fighter's body. update_bar stores the clamped counts
 * and the flash time and sets the position; _draw works from that stored state, so a new charge
 * shows only once update_bar has run.
 */
#include "game/kits/agent/agent_charge_bar.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/canvas.hpp"

namespace game {

namespace {
const engine::Color CELL_BACK(0.05f, 0.08f, 0.1f, 0.82f);
const engine::Color CELL_OUTLINE(1.0f, 1.0f, 1.0f, 0.16f);
const engine::Color FILL_CHARGING(0.22f, 0.82f, 0.65f, 0.95f);
const engine::Color FILL_FULL_A(1.0f, 0.82f, 0.28f, 1.0f);
const engine::Color FILL_FULL_B(1.0f, 0.35f, 0.2f, 1.0f);
}  // namespace

AgentChargeBar::AgentChargeBar(engine::StringName name) : engine::Node2D(name) { set_z_index(20); }

float AgentChargeBar::total_width(int cells) {
  cells = std::max(cells, 1);
  // Gaps lie only between cells: three cells give 18 * 3 + 4 * 2 = 62.
  return CELL_WIDTH * cells + CELL_GAP * std::max(cells - 1, 0);
}

void AgentChargeBar::update_bar(int cells, int charge, double flash_time, double body_radius) {
  cells_ = std::max(cells, 1);
  charge_ = std::clamp(charge, 0, cells_);
  flash_time_ = flash_time;
  set_position(engine::Vec2(-total_width(cells_) / 2.0f, static_cast<float>(body_radius) + BELOW_BODY));
}

engine::Color AgentChargeBar::fill_color() const {
  if (!is_full()) return FILL_CHARGING;
  // Shifts the sine from -1..1 to 0..1, so flash_time_ acts as an angle in radians; at 0 the
  // colour is halfway between the two.
  float p = static_cast<float>(0.5 + 0.5 * std::sin(flash_time_));
  return FILL_FULL_A.lerp(FILL_FULL_B, p);
}

void AgentChargeBar::_draw(engine::Canvas& canvas) {
  engine::Color fill = fill_color();
  for (int i = 0; i < cells_; ++i) {
    engine::Rect2 cell(engine::Vec2((CELL_WIDTH + CELL_GAP) * i, 0.0f), engine::Vec2(CELL_WIDTH, CELL_HEIGHT));
    canvas.draw_rect(cell, CELL_BACK);
    if (i < charge_) canvas.draw_rect(cell.grow(-2.0f), fill);
    canvas.draw_rect(cell, CELL_OUTLINE, false, 1.0f);
  }
}

}  // namespace game
