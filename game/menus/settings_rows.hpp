#pragma once
// The rows the settings panels are built from: a label, a slider and a
// number input that follow each other, and a button at the end; headings;
// the scrolling list the rows stand in. Phones get larger controls and fonts.
#include <functional>
#include <string>

#include "engine/core/object.hpp"
#include "engine/ui/ui.hpp"

namespace game::settings_rows {

struct Sizes {
  int font;
  int heading_font;
  float row_height;
  float label_width;
  float slider_width;
  float input_width;
  float button_width;

  static Sizes for_platform();
};

// A row: label, slider, number input, then an optional button. Moving either
// control sets the other without raising its event, then calls `on_change`.
struct SliderRow {
  engine::Weak<engine::HBoxContainer> row;
  engine::Weak<engine::Label> label;
  engine::Weak<engine::HSlider> slider;
  engine::Weak<engine::SpinBox> input;
  engine::Weak<engine::Button> button;

  // Both controls to `value`, raising nothing.
  void show(double value) const;
  double value() const;
};

struct RowSpec {
  std::string label;
  double min = 0.0;
  double max = 100.0;
  double step = 1.0;
  double value = 0.0;
  const char* suffix = "";
  // Empty: no button.
  const char* button_text = "";
};

SliderRow slider_row(engine::Control* list, const RowSpec& spec, std::function<void(double)> on_change,
                     std::function<void()> on_button, const engine::Object* owner);

// A plain row with the row label already in it, for rows of other controls.
engine::HBoxContainer* plain_row(engine::Control* list, const std::string& label);
engine::Label* row_label(engine::Control* row, const std::string& text);
// A small flat button of the panels' look.
engine::Button* row_button(engine::Control* row, const std::string& text, engine::Color fill);
// A number input of the panels' size.
engine::SpinBox* number_input(engine::Control* row, double min, double max, double step);
engine::Label* heading(engine::Control* list, const std::string& text);
// A scroll area filling `panel`'s free height, holding the returned column.
engine::VBoxContainer* scroll_list(engine::Control* panel);
// Frees every child of `list` at the end of the frame, detached at once.
void clear(engine::Control* list);

}  // namespace game::settings_rows
