#pragma once
// The settings screen's general page: one row per menu sound with an on/off
// switch and a volume in percent. Changes go into AudioSettings in memory at
// once (the screen's save writes the file) and the menu music follows them
// at once; the click and select sounds read the store each time they play.
#include <map>
#include <string>

#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/string_name.hpp"
#include "engine/ui/ui.hpp"
#include "game/menus/settings_rows.hpp"

namespace game {

class SettingsGeneralPanel : public engine::VBoxContainer {
 public:
  static constexpr const char* ENABLED_TEXT = "启用";
  static constexpr const char* PERCENT_SUFFIX = "%";

  SettingsGeneralPanel();
  void _ready() override;

  // Builds the rows once, then shows the store's values without raising any change.
  void refresh_from_settings();

  engine::Signal<> settings_changed;

  // --- what tests and tools look at ---
  engine::CheckButton* switch_of(engine::StringName key) const;
  engine::HSlider* slider_of(engine::StringName key) const;
  engine::SpinBox* input_of(engine::StringName key) const;
  engine::Label* label_of(engine::StringName key) const;

 private:
  struct Row {
    engine::Weak<engine::CheckButton> enabled;
    settings_rows::SliderRow volume;
  };
  void build_rows();
  void on_toggled(engine::StringName key, bool on);
  void on_volume(engine::StringName key, double percent);
  void after_write();
  const Row* row_of(engine::StringName key) const;

  engine::Weak<engine::VBoxContainer> list_;
  std::map<std::string, Row> rows_;
  bool built_ = false;
};

}  // namespace game
