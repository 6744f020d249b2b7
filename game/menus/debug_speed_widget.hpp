#pragma once
// A developer's overlay for the game speed (the game-speed part of the
// tree's time scale), from 0.1x to 10x: a "⚡ Debug Speed" button at the top
// right opens a panel with a readout, a slider, six presets and a reset.
// Backquote, F12 and F2 open and close the panel too (a held key toggles
// once). The widget stores nothing and does not follow speed changes made
// elsewhere (kill-effect slow motion, stage starts): its readout keeps the
// last speed set through it.
//
// Nothing in the game creates it; a developer build may place one under the
// tree's root, where it outlives screen changes.
#include <array>
#include <string>
#include <vector>

#include "engine/core/canvas_layer.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/ui.hpp"

namespace game {

class DebugSpeedWidget : public engine::CanvasLayer {
 public:
  static constexpr int LAYER = 128;
  static constexpr double MIN_SPEED = 0.1;
  static constexpr double MAX_SPEED = 10.0;
  static constexpr double SPEED_STEP = 0.1;
  static constexpr std::array<double, 6> PRESET_SPEEDS = {0.1, 0.5, 1.0, 2.0, 5.0, 10.0};
  static constexpr const char* PRESET_META = "speed_preset";
  static constexpr const char* TOGGLE_TEXT = "\u26a1 Debug Speed";
  static constexpr const char* TITLE_TEXT = "\U0001F6E0\ufe0f Debug 游戏速度调节";
  static constexpr const char* CLOSE_TEXT = "✕";
  static constexpr const char* READOUT_FORMAT = "\u26a1 游戏速度: %.1fx";
  static constexpr const char* RESET_TEXT = "重置为 1.0x 正常速度";
  static constexpr const char* HINT_TEXT = "快捷键: ~ (波浪键) 或 F12 展开/收起";
  static constexpr engine::Color SLOW_COLOR = engine::Color::rgba8(0x38, 0xbd, 0xf8);
  static constexpr engine::Color NORMAL_COLOR = engine::Color::rgba8(0xff, 0xff, 0xff);
  static constexpr engine::Color FAST_COLOR = engine::Color::rgba8(0xfa, 0xcc, 0x15);
  static constexpr engine::Color VERY_FAST_COLOR = engine::Color::rgba8(0xff, 0x4d, 0x4d);
  static constexpr engine::Color PRESET_ON = engine::Color(1.3f, 1.3f, 1.3f, 1.0f);
  static constexpr engine::Color PRESET_OFF = engine::Color(0.75f, 0.75f, 0.75f, 0.85f);

  DebugSpeedWidget();

  void _ready() override;
  void _unhandled_input(engine::InputEvent& event) override;

  void toggle_panel();
  // Clamped to 0.1 .. 10; sets the tree's game speed and refreshes the display.
  void set_game_speed(double speed);
  double get_game_speed() const { return _current_speed; }
  bool is_panel_visible() const { return _is_panel_visible; }

  // The readout's colour for a speed.
  static engine::Color speed_color(double speed);
  // "0.1x", "1x", "10x": whole speeds without decimals.
  static std::string preset_label(double speed);

  // --- what tests and tools look at ---
  engine::Button* toggle_button() const { return toggle_.get(); }
  engine::Control* panel() const { return panel_.get(); }
  engine::Button* close_button() const { return close_.get(); }
  engine::Label* readout() const { return readout_.get(); }
  engine::HSlider* slider() const { return slider_.get(); }
  engine::Button* reset_button() const { return reset_.get(); }
  std::vector<engine::Button*> preset_buttons() const;
  // The presets shown brightened (the ones equal to the current speed).
  std::vector<double> highlighted_presets() const;

 private:
  void build_controls();
  void _update_speed_display();

  double _current_speed = 1.0;
  bool _is_panel_visible = false;
  engine::Weak<engine::Button> toggle_;
  engine::Weak<engine::Control> panel_;
  engine::Weak<engine::Button> close_;
  engine::Weak<engine::Label> readout_;
  engine::Weak<engine::HSlider> slider_;
  engine::Weak<engine::Button> reset_;
  std::vector<engine::Weak<engine::Button>> presets_;
};

}  // namespace game
