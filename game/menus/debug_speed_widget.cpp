/*
 * Builds a corner button and a hidden panel in code, and funnels the slider, the presets and the
 * reset into set_game_speed. That method clamps the value, hands it to the tree and calls
 * _update_speed_display, which writes it back to the readout, slider and presets. Opening and
 * closing the panel is separate and does not touch the speed.
 */
#include "game/menus/debug_speed_widget.hpp"

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "game/menus/menu_style.hpp"
#include "game/core/game_speed.hpp"

namespace game {

namespace {

// Speeds from the slider are snapped sums of steps; they count as equal to a preset within this.
constexpr double kSpeedTolerance = 1e-6;
constexpr engine::Vec2 kToggleSize{120, 32};
constexpr engine::Vec2 kPanelSize{340, 240};
constexpr float kRightMargin = 20.0f;  // the toggle's right edge at 1260 of 1280
constexpr float kToggleTop = 10.0f;
// The toggle covers 10 to 42 from the top, so the panel opens 6 below it.
constexpr float kPanelTop = 48.0f;

bool same_speed(double a, double b) { return std::abs(a - b) < kSpeedTolerance; }

// Places a control by its top-right corner, measured from the view's top-right corner.
void place_top_right(engine::Control* c, float top, engine::Vec2 size) {
  // With both side anchors on the right edge, the offsets are negative distances from it. In a
  // view 1280 wide, the 120 wide toggle runs from 1280 - 20 - 120 = 1140 to 1260.
  c->set_anchor(engine::SIDE_LEFT, 1.0f);
  c->set_anchor(engine::SIDE_RIGHT, 1.0f);
  c->set_offset(engine::SIDE_LEFT, -kRightMargin - size.x);
  c->set_offset(engine::SIDE_RIGHT, -kRightMargin);
  c->set_offset(engine::SIDE_TOP, top);
  c->set_offset(engine::SIDE_BOTTOM, top + size.y);
  // Contents wider than the given size push the control leftwards and downwards, so the right
  // margin holds.
  c->set_grow_direction(engine::GrowDirection::Begin, engine::GrowDirection::End);
  c->set_custom_minimum_size(size);
}

engine::Button* small_button(engine::Node* parent, const std::string& text, const char* name,
                             engine::Color fill, int font = 16) {
  auto* b = parent->make_child<engine::Button>(text, name);
  menu_style::apply_flat(b, fill, engine::Color::white(), font);
  // Without focus, a click here does not draw later key presses to the button.
  b->set_focus_mode(engine::FocusMode::None);
  return b;
}

}  // namespace

DebugSpeedWidget::DebugSpeedWidget() : engine::CanvasLayer(engine::StringName("DebugSpeedWidget")) {}

engine::Color DebugSpeedWidget::speed_color(double speed) {
  // The test for normal speed comes first, so a value a hair below 1.0 is not coloured as slow.
  // 0.5 is slow, 3.0 still fast and 3.1 very fast; the tolerance keeps a slider value just above
  // 3.0 in the fast band.
  if (same_speed(speed, 1.0)) return NORMAL_COLOR;
  if (speed < 1.0) return SLOW_COLOR;
  if (speed <= 3.0 + kSpeedTolerance) return FAST_COLOR;
  return VERY_FAST_COLOR;
}

std::string DebugSpeedWidget::preset_label(double speed) {
  // 2.0 equals its rounded value and gives "2x"; 0.5 rounds to 1, differs from it and gives
  // "0.5x".
  double whole = std::round(speed);
  if (same_speed(speed, whole)) return engine::strfmt("%dx", static_cast<int>(whole));
  return engine::strfmt("%.1fx", speed);
}

void DebugSpeedWidget::_ready() {
  set_layer(LAYER);
  // Keeps the widget working while the tree is paused.
  set_process_mode(engine::ProcessMode::Always);
  build_controls();
  // Shows the initial 1.0 without sending it to the tree, so adding the widget does not change a
  // speed already in force.
  _update_speed_display();
}

void DebugSpeedWidget::build_controls() {
  auto* toggle = small_button(this, TOGGLE_TEXT, "ToggleButton", menu_style::VIOLET, 14);
  toggle->style().set_all_content_margin(6.0f);  // the caption fits the 120 px the corner has
  place_top_right(toggle, kToggleTop, kToggleSize);
  toggle->pressed.connect([this] { toggle_panel(); }, this);
  toggle_ = toggle;

  auto* panel = make_child<engine::PanelContainer>("Panel");
  place_top_right(panel, kPanelTop, kPanelSize);
  panel->set_style(engine::theme::panel_style());
  // Matches the initial _is_panel_visible = false; toggle_panel flips that flag and does not ask
  // the panel.
  panel->hide();
  panel_ = panel;
  auto* column = panel->make_child<engine::VBoxContainer>("Column");
  column->set_separation(10.0f);

  auto* header = column->make_child<engine::HBoxContainer>("Header");
  auto* title = header->make_child<engine::Label>(TITLE_TEXT, "Title");
  title->set_font_size(17);
  title->set_h_size_flags(engine::SIZE_EXPAND_FILL);
  title->set_align(engine::HAlign::Left, engine::VAlign::Center);
  auto* close = small_button(header, CLOSE_TEXT, "CloseButton", menu_style::GREY);
  close->set_custom_minimum_size(engine::Vec2(32, 28));
  close->pressed.connect([this] { toggle_panel(); }, this);
  close_ = close;

  auto* readout = column->make_child<engine::Label>("", "Readout");
  readout->set_font_size(20);
  readout->set_align(engine::HAlign::Center);
  readout_ = readout;

  auto* slider = column->make_child<engine::HSlider>("Slider");
  slider->set_range(MIN_SPEED, MAX_SPEED, SPEED_STEP);
  slider->set_value_no_signal(1.0);
  slider->set_focus_mode(engine::FocusMode::None);
  slider->value_changed.connect([this](double v) { set_game_speed(v); }, this);
  slider_ = slider;

  auto* grid = column->make_child<engine::GridContainer>("Presets");
  grid->set_columns(3);
  grid->set_h_separation(8.0f);
  grid->set_v_separation(8.0f);
  for (double speed : PRESET_SPEEDS) {
    auto* b = small_button(grid, preset_label(speed), "Preset", menu_style::DARK_BLUE);
    b->set_h_size_flags(engine::SIZE_EXPAND_FILL);
    // The speed is kept on the button itself, so the display code can compare it without relying
    // on the order of presets_.
    b->set_meta(PRESET_META, speed);
    // The speed is captured by value because the loop variable is gone by the time of a press.
    b->pressed.connect([this, speed] { set_game_speed(speed); }, this);
    presets_.emplace_back(b);
  }

  auto* reset = small_button(column, RESET_TEXT, "ResetButton", menu_style::GREEN);
  reset->pressed.connect([this] { set_game_speed(1.0); }, this);
  reset_ = reset;

  auto* hint = column->make_child<engine::Label>(HINT_TEXT, "Hint");
  hint->set_font_size(13);
  hint->set_font_color(engine::theme::TEXT_DIM);
  hint->set_align(engine::HAlign::Center);
}

void DebugSpeedWidget::toggle_panel() {
  _is_panel_visible = !_is_panel_visible;
  if (engine::Control* p = panel_.get()) p->set_visible(_is_panel_visible);
}

void DebugSpeedWidget::set_game_speed(double speed) {
  // Input out of range is pulled to the nearest limit: 0 becomes 0.1 and 25 becomes 10. The
  // clamped value is the one stored, applied and shown.
  _current_speed = std::clamp(speed, MIN_SPEED, MAX_SPEED);
  // Outside a tree the speed is still stored and displayed, but not applied.
  if (engine::SceneTree* tree = get_tree()) GameTimeScale(*tree).set_game_speed(_current_speed);
  _update_speed_display();
}

void DebugSpeedWidget::_update_speed_display() {
  if (engine::Label* r = readout_.get()) {
    r->set_text(engine::strfmt(READOUT_FORMAT, _current_speed));
    r->set_font_color(speed_color(_current_speed));
  }
  if (engine::HSlider* s = slider_.get()) {
    // Set without a signal, since value_changed would call set_game_speed again from inside its
    // own refresh. After a drag the values already agree and the slider is left alone.
    if (!same_speed(s->get_value(), _current_speed)) s->set_value_no_signal(_current_speed);
  }
  for (const engine::Weak<engine::Button>& weak : presets_) {
    engine::Button* b = weak.get();
    if (!b) continue;
    // A speed between presets, such as 0.7, leaves them all dimmed.
    b->set_modulate(same_speed(b->get_meta(PRESET_META).as_real(), _current_speed) ? PRESET_ON : PRESET_OFF);
  }
}

void DebugSpeedWidget::_unhandled_input(engine::InputEvent& event) {
  // Releases and key repeats are dropped, otherwise a held key would make the panel flicker.
  if (event.type != engine::InputType::Key || !event.pressed || event.echo) return;
  if (event.keycode != SDLK_BACKQUOTE && event.keycode != SDLK_F12 && event.keycode != SDLK_F2) return;
  toggle_panel();
  // Marked only after a toggle, so other keys stay available to the rest of the tree.
  event.handled = true;
}

std::vector<engine::Button*> DebugSpeedWidget::preset_buttons() const {
  std::vector<engine::Button*> out;
  for (const engine::Weak<engine::Button>& weak : presets_)
    if (engine::Button* b = weak.get()) out.push_back(b);
  return out;
}

std::vector<double> DebugSpeedWidget::highlighted_presets() const {
  std::vector<double> out;
  // Compares the tint on each button with PRESET_ON, so it reports what is drawn and not what the
  // stored speed implies.
  for (engine::Button* b : preset_buttons())
    if (b->get_modulate() == PRESET_ON) out.push_back(b->get_meta(PRESET_META).as_real());
  return out;
}

}  // namespace game
