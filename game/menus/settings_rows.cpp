/*
 * Builds the controls of a settings row and ties a slider and a number input together so that they
 * show one value. `slider_row` starts from `plain_row`, adds both inputs and an optional button,
 * and returns weak handles; the parent controls own what is built. Each helper asks
 * `Sizes::for_platform` anew, so no size is kept between calls.
 */
#include "game/menus/settings_rows.hpp"

#include "game/core/scene_cache.hpp"
#include "game/menus/menu_parts.hpp"
#include "game/menus/menu_style.hpp"

namespace game::settings_rows {

// The values fill the fields in declaration order, so a new field in the struct must be placed in
// both lists at the same position. On a desktop the row is 40 high with font 17.
Sizes Sizes::for_platform() {
  if (SceneCache::is_mobile_platform()) return {24, 28, 60.0f, 220.0f, 300.0f, 150.0f, 110.0f};
  return {17, 20, 40.0f, 190.0f, 300.0f, 120.0f, 84.0f};
}

void SliderRow::show(double v) const {
  if (engine::HSlider* s = slider.get()) s->set_value_no_signal(v);
  if (engine::SpinBox* i = input.get()) i->set_value_no_signal(v);
}

// The number input is asked first, then the slider, and a row whose controls are both gone reads
// as 0.
double SliderRow::value() const {
  if (engine::SpinBox* i = input.get()) return i->get_value();
  if (engine::HSlider* s = slider.get()) return s->get_value();
  return 0.0;
}

engine::Label* row_label(engine::Control* row, const std::string& text) {
  Sizes s = Sizes::for_platform();
  auto* l = menu_parts::label(row, "Label", text, s.font);
  l->set_align(engine::HAlign::Left, engine::VAlign::Center);
  l->set_custom_minimum_size(engine::Vec2(s.label_width, 0));
  return l;
}

engine::HBoxContainer* plain_row(engine::Control* list, const std::string& label) {
  Sizes s = Sizes::for_platform();
  auto* row = menu_parts::layout_child<engine::HBoxContainer>(list, "Row");
  row->set_separation(12.0f);
  row->set_custom_minimum_size(engine::Vec2(0, s.row_height));
  row_label(row, label);
  return row;
}

engine::Button* row_button(engine::Control* row, const std::string& text, engine::Color fill) {
  Sizes s = Sizes::for_platform();
  auto* b = row->make_child<engine::Button>(text, "Button");
  menu_style::apply_flat(b, fill, engine::Color::white(), s.font);
  // Slightly lower than the row: 40 - 6 = 34 on a desktop.
  b->set_custom_minimum_size(engine::Vec2(s.button_width, s.row_height - 6.0f));
  b->set_v_size_flags(engine::SIZE_SHRINK_CENTER);
  return b;
}

// Values are set without signals while building, so `on_change` runs for later changes only.
// `owner` is handed to each connection, and the closures passed in usually point into it.
SliderRow slider_row(engine::Control* list, const RowSpec& spec, std::function<void(double)> on_change,
                     std::function<void()> on_button, const engine::Object* owner) {
  Sizes s = Sizes::for_platform();
  SliderRow out;
  auto* row = plain_row(list, spec.label);
  out.row = row;
  // `plain_row` has already added the label, which is the only one in the row at this point.
  out.label = row->find_child_of_type<engine::Label>();

  auto* slider = row->make_child<engine::HSlider>("Slider");
  slider->set_range(spec.min, spec.max, spec.step);
  slider->set_value_no_signal(spec.value);
  slider->set_custom_minimum_size(engine::Vec2(s.slider_width, 0));
  slider->set_h_size_flags(engine::SIZE_EXPAND_FILL);
  slider->set_v_size_flags(engine::SIZE_SHRINK_CENTER);
  out.slider = slider;

  auto* input = number_input(row, spec.min, spec.max, spec.step);
  input->set_suffix(spec.suffix);
  input->set_value_no_signal(spec.value);
  out.input = input;

  engine::Weak<engine::HSlider> weak_slider = slider;
  engine::Weak<engine::SpinBox> weak_input = input;
  // Both handlers share one function object, so any state inside `on_change` is common to the
  // slider and the input.
  auto change = std::make_shared<std::function<void(double)>>(std::move(on_change));
  slider->value_changed.connect(
      [weak_input, change](double v) {
        // The partner is set before the callback runs. `SliderRow::value` reads the input, so a
        // callback that asks the row for its value after a slider move gets the new one.
        if (engine::SpinBox* i = weak_input.get()) i->set_value_no_signal(v);
        if (*change) (*change)(v);
      },
      owner);
  input->value_changed.connect(
      [weak_slider, change](double v) {
        if (engine::HSlider* sl = weak_slider.get()) sl->set_value_no_signal(v);
        if (*change) (*change)(v);
      },
      owner);

  // An empty string means no button, but the pointer itself must not be null because its first
  // character is read.
  if (spec.button_text[0] != '\0') {
    auto* b = row_button(row, spec.button_text, menu_style::GREY);
    if (on_button) b->pressed.connect(std::move(on_button), owner);
    out.button = b;
  }
  return out;
}

engine::SpinBox* number_input(engine::Control* row, double min, double max, double step) {
  Sizes s = Sizes::for_platform();
  auto* input = row->make_child<engine::SpinBox>("Input");
  input->set_range(min, max, step);
  input->get_line_edit()->set_font_size(s.font);
  input->set_custom_minimum_size(engine::Vec2(s.input_width, s.row_height - 8.0f));
  input->set_v_size_flags(engine::SIZE_SHRINK_CENTER);
  return input;
}

engine::Label* heading(engine::Control* list, const std::string& text) {
  Sizes s = Sizes::for_platform();
  auto* l = menu_parts::label(list, "Heading", text, s.heading_font, menu_style::TEXT_GOLD);
  l->set_align(engine::HAlign::Left, engine::VAlign::Center);
  l->set_custom_minimum_size(engine::Vec2(0, s.row_height));
  return l;
}

engine::VBoxContainer* scroll_list(engine::Control* panel) {
  // Nested as scroll area, margin, column; rows are added to the returned column, not to the
  // panel.
  auto* scroll = panel->make_child<engine::ScrollContainer>("Scroll");
  scroll->set_h_size_flags(engine::SIZE_EXPAND_FILL);
  scroll->set_v_size_flags(engine::SIZE_EXPAND_FILL);
  // Room on the right for the scroll indicator.
  auto* margin = menu_parts::layout_child<engine::MarginContainer>(scroll, "Margin");
  margin->set_margins(0.0f, 0.0f, 14.0f, 0.0f);
  auto* list = menu_parts::layout_child<engine::VBoxContainer>(margin, "List");
  list->set_separation(8.0f);
  list->set_h_size_flags(engine::SIZE_EXPAND_FILL);
  return list;
}

void clear(engine::Control* list) {
  // A null list is accepted, so callers can pass a weak handle's result without testing it.
  if (!list) return;
  for (engine::Node* child : list->get_children()) child->detach_and_free();
}

}  // namespace game::settings_rows
