/*
 * Builds one row of controls per menu sound key and keeps it in step with AudioSettings.
 * refresh_from_settings builds the rows on first use and copies the store into them silently.
 * Edits travel the other way, through on_toggled or on_volume into the store and then after_write,
 * which tells listeners and refreshes the menu music.
 */
#include "game/menus/settings_general_panel.hpp"

#include "game/settings/audio_settings.hpp"
#include "game/audio/menu_audio.hpp"

namespace game {

SettingsGeneralPanel::SettingsGeneralPanel() : engine::VBoxContainer("SettingsGeneralPanel") {
  set_h_size_flags(engine::SIZE_EXPAND_FILL);
  set_v_size_flags(engine::SIZE_EXPAND_FILL);
}

void SettingsGeneralPanel::_ready() { refresh_from_settings(); }

void SettingsGeneralPanel::build_rows() {
  // Each refresh comes through here; without the guard it would add a second set of rows.
  if (built_) return;
  built_ = true;
  engine::VBoxContainer* list = settings_rows::scroll_list(this);
  list_ = list;
  settings_rows::Sizes s = settings_rows::Sizes::for_platform();
  for (engine::StringName key : AudioSettings::get_ui_sound_keys()) {
    settings_rows::RowSpec spec;
    spec.label = AudioSettings::get_ui_sound_label(key);
    spec.min = AudioSettings::get_ui_sound_volume_min_percent();
    spec.max = AudioSettings::get_ui_sound_volume_max_percent();
    spec.step = AudioSettings::get_ui_sound_volume_step_percent();
    spec.suffix = PERCENT_SUFFIX;
    Row row;
    row.volume = settings_rows::slider_row(list, spec, [this, key](double v) { on_volume(key, v); }, nullptr, this);
    engine::HBoxContainer* box = row.volume.row.get();
    auto* toggle = box->make_child<engine::CheckButton>(ENABLED_TEXT, "Enabled");
    toggle->style().font_size = s.font;
    toggle->set_focus_mode(engine::FocusMode::None);
    toggle->set_v_size_flags(engine::SIZE_SHRINK_CENTER);
    // The switch is appended last by make_child; index 1 makes it the second item of the row.
    box->move_child(toggle, 1);
    toggle->toggled.connect([this, key](bool on) { on_toggled(key, on); }, this);
    row.enabled = toggle;
    rows_[key.str()] = row;
  }
}

void SettingsGeneralPanel::refresh_from_settings() {
  build_rows();
  AudioSettings* store = AudioSettings::instance();
  if (!store) return;
  for (const auto& [key, row] : rows_) {
    // Setting it without a signal keeps a mere refresh from running on_toggled, which would write
    // the value back and report a change.
    if (engine::CheckButton* t = row.enabled.get()) t->set_pressed_no_signal(store->get_ui_sound_enabled(key));
    // The slider works in percent, the store in that value divided by PERCENT_FACTOR; on_volume
    // converts back with the same factor.
    row.volume.show(store->get_ui_sound_volume(key) * AudioSettings::PERCENT_FACTOR);
  }
}

void SettingsGeneralPanel::on_toggled(engine::StringName key, bool on) {
  if (AudioSettings* store = AudioSettings::instance()) store->set_ui_sound_enabled(key, on, false);
  after_write();
}

void SettingsGeneralPanel::on_volume(engine::StringName key, double percent) {
  if (AudioSettings* store = AudioSettings::instance())
    store->set_ui_sound_volume(key, percent / AudioSettings::PERCENT_FACTOR, false);
  after_write();
}

// Runs after the store is written, so both the listeners and the music refresh read the new value.
// The signal is emitted even when there is no store.
void SettingsGeneralPanel::after_write() {
  settings_changed.emit();
  if (MenuAudioController* audio = MenuAudioController::instance()) audio->refresh_menu_bgm();
}

// Null for an unknown key or before the rows are built. The pointer refers into rows_, which
// changes only in build_rows.
const SettingsGeneralPanel::Row* SettingsGeneralPanel::row_of(engine::StringName key) const {
  auto it = rows_.find(key.str());
  return it == rows_.end() ? nullptr : &it->second;
}

// Null as well when the row exists but its switch has been freed, as rows hold their controls
// weakly; the three lookups below behave alike.
engine::CheckButton* SettingsGeneralPanel::switch_of(engine::StringName key) const {
  const Row* r = row_of(key);
  return r ? r->enabled.get() : nullptr;
}
engine::HSlider* SettingsGeneralPanel::slider_of(engine::StringName key) const {
  const Row* r = row_of(key);
  return r ? r->volume.slider.get() : nullptr;
}
engine::SpinBox* SettingsGeneralPanel::input_of(engine::StringName key) const {
  const Row* r = row_of(key);
  return r ? r->volume.input.get() : nullptr;
}
engine::Label* SettingsGeneralPanel::label_of(engine::StringName key) const {
  const Row* r = row_of(key);
  return r ? r->volume.label.get() : nullptr;
}

}  // namespace game
