#pragma once
// The cat's combo cells and rage label under the fighter. Drawn only; it takes no input.
#include "engine/core/object.hpp"
#include "engine/core/node2d.hpp"
#include "engine/render/label2d.hpp"

namespace game {

class PurrkinComboPanel : public engine::Node2D {
 public:
  static constexpr float CELL_WIDTH = 28.0f;
  static constexpr float CELL_HEIGHT = 16.0f;
  static constexpr float CELL_STEP = 33.0f;
  static constexpr float BELOW_BODY = 34.0f;
  static constexpr float PANEL_HEIGHT = 58.0f;

  explicit PurrkinComboPanel(engine::StringName name = "PurrkinComboPanel");

  // Lays the panel out: `cells` cells (at least 1), `filled` of them filled, flashing
  // toward the enhanced colour while `charged`; the label shows the rage rounded up.
  void update_panel(int cells, int filled, bool charged, double flash_time, double rage, double body_radius);

  static float total_width(int cells);
  // The fill of a filled cell now.
  engine::Color fill_color() const;
  int get_cells() const { return cells_; }
  int get_filled() const { return filled_; }
  engine::Label2D* get_label() const { return label_.get(); }

  void _draw(engine::Canvas& canvas) override;

 private:
  int cells_ = 1;
  int filled_ = 0;
  bool charged_ = false;
  double flash_time_ = 0.0;
  engine::Weak<engine::Label2D> label_;
};

}  // namespace game
