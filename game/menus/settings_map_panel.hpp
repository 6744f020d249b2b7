#pragma once
// The settings screen's map page: arena width, arena height and camera zoom
// of the duel and of the team battle, and a scaled preview of how the arena
// sits on a 16:9 screen at that zoom. Edits go into MapSettings in memory at
// once; "保存" writes the map file and then asks the screen to save
// everything (`settings_saved`); "重置" puts the kind's defaults in memory.
#include <optional>
#include <string>

#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/string_name.hpp"
#include "engine/ui/ui.hpp"

namespace game {

// Where the preview puts the screen and the arena inside an area of a size.
struct MapPreviewLayout {
  engine::Rect2 screen;
  engine::Rect2 arena;
  float line_width = 0.0f;
  std::string caption;

  // Nothing when the area is 10 pixels or less either way.
  static std::optional<MapPreviewLayout> compute(engine::Vec2 area, engine::StringName mode, double width, double height,
                                                 double zoom);
};

class SettingsMapPanel : public engine::VBoxContainer {
 public:
  static constexpr engine::Color ARENA_BACKGROUND = engine::Color::rgba8(0x15, 0x9b, 0xce);
  // The battle view is this many units wide at zoom 1, and its walls this thick.
  static constexpr double VIEW_WIDTH = 1280.0;
  static constexpr double WALL_THICKNESS = 16.0;
  static constexpr const char* DUEL_TEXT = "1v1地图";
  static constexpr const char* MULTIPLAYER_TEXT = "多人地图";
  static constexpr const char* CAPTION_FORMAT = "%s: %dx%d  |  缩放: %.2f";

  SettingsMapPanel();
  void _ready() override;

  // Builds the controls once and shows the current kind's stored values.
  void refresh_from_settings();

  engine::Signal<> settings_changed;
  engine::Signal<> settings_saved;

  // --- what tests and tools look at ---
  engine::StringName current_mode() const { return _current_mode; }
  engine::OptionButton* mode_list() const { return mode_list_.get(); }
  engine::SpinBox* width_input() const { return width_.get(); }
  engine::SpinBox* height_input() const { return height_.get(); }
  engine::SpinBox* zoom_input() const { return zoom_.get(); }
  engine::Button* save_button() const { return save_.get(); }
  engine::Button* reset_button() const { return reset_.get(); }
  engine::Control* preview() const { return preview_.get(); }
  // The preview as it is drawn now.
  std::optional<MapPreviewLayout> preview_layout() const;

 private:
  class Preview;
  void build_controls();
  void load_mode(engine::StringName mode);
  void on_input_changed();
  void on_save();
  void on_reset();
  engine::SpinBox* add_input(engine::Control* row, const char* label, double min, double max, double step);

  engine::StringName _current_mode;
  bool _updating_ui = false;
  bool built_ = false;
  engine::Weak<engine::OptionButton> mode_list_;
  engine::Weak<engine::SpinBox> width_;
  engine::Weak<engine::SpinBox> height_;
  engine::Weak<engine::SpinBox> zoom_;
  engine::Weak<engine::Control> preview_;
  engine::Weak<engine::Button> save_;
  engine::Weak<engine::Button> reset_;
};

}  // namespace game
