/*
 * Lays out and paints a row of combo cells with a rage label below the fighter. update_panel
 * stores the values and places the node and label, and _draw paints from those stored values, so
 * the flash moves on only when update_panel brings a new flash_time.
 */
#include "game/kits/purrkin/purrkin_combo_panel.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/render/canvas.hpp"

namespace game {

namespace {
const engine::Color RAGE_LABEL(1.0f, 0.42f, 0.14f);
const engine::Color CELL_EMPTY(0.18f, 0.19f, 0.23f, 0.72f);
const engine::Color CELL_FILLED(1.0f, 0.76f, 0.12f, 0.95f);
const engine::Color CELL_ENHANCED(1.0f, 0.18f, 0.1f, 0.95f);
const engine::Color CELL_BORDER(0.0f, 0.0f, 0.0f, 0.9f);
constexpr int PANEL_Z_INDEX = 20;
}  // namespace

PurrkinComboPanel::PurrkinComboPanel(engine::StringName name) : engine::Node2D(name) {
  set_z_index(PANEL_Z_INDEX);
  auto* label = make_child<engine::Label2D>("RageLabel");
  engine::TextStyle& style = label->style();
  style.font_size = 24;
  style.color = RAGE_LABEL;
  style.outline_size = 4;
  style.outline_color = engine::Color::black();
  style.h_align = engine::HAlign::Center;
  style.v_align = engine::VAlign::Center;
  // The 20 units to the left match the 40 extra units of width set in update_panel, so the centred
  // text stays centred on the cells.
  label->set_position(engine::Vec2(-20.0f, 22.0f));
  label_ = label;
}

// Gaps lie between cells only: 3 cells take 28 * 3 + 5 * 2 = 94. Zero or less counts as one cell.
float PurrkinComboPanel::total_width(int cells) {
  cells = std::max(cells, 1);
  return CELL_WIDTH * cells + (CELL_STEP - CELL_WIDTH) * (cells - 1);
}

void PurrkinComboPanel::update_panel(int cells, int filled, bool charged, double flash_time, double rage,
                                     double body_radius) {
  cells_ = std::max(cells, 1);
  filled_ = std::max(filled, 0);
  charged_ = charged;
  flash_time_ = flash_time;
  float w = total_width(cells_);
  // Cells are drawn rightwards from local x 0, so half the width is taken off to centre the row. A
  // body radius of 42 puts it at y 76.
  set_position(engine::Vec2(-w / 2.0f, static_cast<float>(body_radius) + BELOW_BODY));
  if (engine::Label2D* label = label_.get()) {
    label->set_size(engine::Vec2(w + 40.0f, 32.0f));
    label->set_text("怒气值 " + std::to_string(static_cast<int>(std::ceil(rage))));  // every frame: no formatted print
  }
}

engine::Color PurrkinComboPanel::fill_color() const {
  if (!charged_) return CELL_FILLED;
  // The sine keeps t between 0.2 and 1.0, so a charged cell always carries some of the enhanced
  // colour.
  float t = static_cast<float>(0.6 + 0.4 * std::sin(10.0 * flash_time_));
  return CELL_FILLED.lerp(CELL_ENHANCED, t);
}

void PurrkinComboPanel::_draw(engine::Canvas& canvas) {
  engine::Color fill = fill_color();
  for (int i = 0; i < cells_; ++i) {
    engine::Rect2 cell(engine::Vec2(CELL_STEP * i, 0.0f), engine::Vec2(CELL_WIDTH, CELL_HEIGHT));
    canvas.draw_rect(cell, CELL_EMPTY);
    // A filled_ above cells_ fills the whole row, because the loop ends at cells_.
    if (i < filled_) canvas.draw_rect(cell.grow(-1.0f), fill);
    canvas.draw_rect(cell, CELL_BORDER, false, 1.0f);
  }
}

}  // namespace game
