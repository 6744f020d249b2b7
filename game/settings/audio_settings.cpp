/*
 * Keeps only deviations from the defaults: volumes of fighter sounds under a combined key, volumes
 * of menu sounds, and the set of menu sounds switched off. A getter that finds no entry answers
 * volume 1.0, or on, and the decibel getters pass the linear result through one conversion. Both
 * volume setters share a routine that erases an entry near the default instead of storing it.
 * Loading records how the file read went and saving hands that state on, so the constructor loads
 * before anything can save.
 */
#include "game/settings/audio_settings.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/settings_file.hpp"
#include "game/settings/settings_io.hpp"

namespace game {

using engine::StringName;

namespace {


// Joins both names with a slash, so "a" and "b" give "a/b". The same text is the key in the file,
// so another form would no longer find volumes already saved.
std::string effect_key(StringName actor_id, StringName audio_key) { return actor_id.str() + "/" + audio_key.str(); }

double clamp_volume(double v) {
  return clamp_real(v, AudioSettings::MIN_EFFECT_VOLUME, AudioSettings::MAX_EFFECT_VOLUME);
}

double stored_volume(const std::map<std::string, double>& map, const std::string& key) {
  auto it = map.find(key);
  return clamp_volume(it == map.end() ? AudioSettings::DEFAULT_VOLUME : it->second);
}

bool is_default_volume(double v) {
  return std::abs(v - AudioSettings::DEFAULT_VOLUME) <= AudioSettings::DEFAULT_VOLUME_EPSILON;
}

}  // namespace

AudioSettings::AudioSettings() : Node("AudioSettings") {
  load_settings();
}

// Clamping first means 5.0 converts as 3.0, about 9.5 dB, and NaN, which counts as 0, gives
// silence. The cutoff keeps log10 away from 0, where it is minus infinity, and leaves no jump,
// since 20 log10(0.0001) is -80.
double AudioSettings::linear_to_db(double volume) {
  double v = clamp_volume(volume);
  if (v <= 0.0001) return SILENCE_DB;
  return 20.0 * std::log10(v);
}

// --- fighter sounds ---

double AudioSettings::get_effect_volume(StringName actor_id, StringName audio_key) const {
  // Fighters ask at every sound they play; with no override there is no key worth building.
  if (effect_volumes_.empty()) return clamp_volume(DEFAULT_VOLUME);
  return stored_volume(effect_volumes_, effect_key(actor_id, audio_key));
}

bool AudioSettings::set_effect_volume(StringName actor_id, StringName audio_key, double volume,
                                      bool save_immediately) {
  return store_volume(effect_volumes_, effect_key(actor_id, audio_key), volume, save_immediately);
}

double AudioSettings::get_effect_volume_db(StringName actor_id, StringName audio_key) const {
  return linear_to_db(get_effect_volume(actor_id, audio_key));
}

// --- menu sounds ---

const std::vector<StringName>& AudioSettings::get_ui_sound_keys() {
  // Built on the first call and never deleted, so the returned reference stays valid even while
  // other statics are being destroyed at exit.
  static const auto* keys =
      new std::vector<StringName>{UI_SOUND_MENU_BGM, UI_SOUND_CHARACTER_SELECT, UI_SOUND_BUTTON_CLICK};
  return *keys;
}

std::string AudioSettings::get_ui_sound_label(StringName key) {
  if (key == StringName(UI_SOUND_MENU_BGM)) return "主菜单BGM";
  if (key == StringName(UI_SOUND_CHARACTER_SELECT)) return "角色选择音效";
  if (key == StringName(UI_SOUND_BUTTON_CLICK)) return "按钮点击音效";
  return key.str();
}

// Only switched-off sounds are recorded, so a key nobody has set, even an unknown one, answers
// true.
bool AudioSettings::get_ui_sound_enabled(StringName key) const { return disabled_ui_sounds_.count(key.str()) == 0; }

bool AudioSettings::set_ui_sound_enabled(StringName key, bool enabled, bool save_immediately) {
  if (enabled) {
    disabled_ui_sounds_.erase(key.str());
  } else {
    disabled_ui_sounds_.insert(key.str());
  }
  return save_immediately ? save_settings() : true;
}

double AudioSettings::get_ui_sound_volume(StringName key) const { return stored_volume(ui_volumes_, key.str()); }

bool AudioSettings::set_ui_sound_volume(StringName key, double volume, bool save_immediately) {
  return store_volume(ui_volumes_, key.str(), volume, save_immediately);
}

double AudioSettings::get_ui_sound_volume_db(StringName key) const { return linear_to_db(get_ui_sound_volume(key)); }

bool AudioSettings::store_volume(std::map<std::string, double>& map, const std::string& key, double volume,
                                 bool save_immediately) {
  if (!std::isfinite(volume)) {
    engine::log_warning("AudioSettings: a volume that is not a finite number was refused; nothing changed");
    return true;
  }
  // The clamped value is what gets compared and stored: 7 is kept as 3, 1.01 is kept as it is, and
  // 1.000005 lies within the epsilon and removes any earlier entry.
  double v = clamp_volume(volume);
  if (is_default_volume(v)) {
    map.erase(key);
  } else {
    map[key] = v;
  }
  return save_immediately ? save_settings() : true;
}

// --- file ---

void AudioSettings::load_settings() {
  effect_volumes_.clear();
  disabled_ui_sounds_.clear();
  ui_volumes_.clear();
  engine::SettingsFile file;
  file_read_ = read_user_settings(file, FILE_NAME);
  // For a missing or unreadable file the containers stay empty, so every sound plays at its
  // default.
  if (file_read_ != UserFileRead::Read) return;
  for (const std::string& key : file.get_section_keys(SECTION_EFFECT_VOLUMES)) {
    // A 1.0 that stands in the file is kept like any other value.
    if (auto v = read_settings_number(file, SECTION_EFFECT_VOLUMES, key, "AudioSettings"))
      effect_volumes_[key] = clamp_volume(*v);
  }
  for (const std::string& key : file.get_section_keys(SECTION_UI_SOUND_ENABLED)) {
    engine::Value v = file.get_value(SECTION_UI_SOUND_ENABLED, key);
    if (!v.is_bool()) {
      engine::log_warning(engine::strfmt("AudioSettings: [%s] %s is not true or false (%s); the sound stays on",
                                         SECTION_UI_SOUND_ENABLED, key.c_str(), v.to_display().c_str()));
      continue;
    }
    if (!v.as_bool()) disabled_ui_sounds_.insert(key);
  }
  for (const std::string& key : file.get_section_keys(SECTION_UI_SOUND_VOLUMES)) {
    auto v = read_settings_number(file, SECTION_UI_SOUND_VOLUMES, key, "AudioSettings");
    if (v && !is_default_volume(clamp_volume(*v))) ui_volumes_[key] = clamp_volume(*v);
  }
}

bool AudioSettings::save_settings() const {
  engine::SettingsFile file;
  for (const auto& [key, v] : effect_volumes_) file.set_value(SECTION_EFFECT_VOLUMES, key, v);
  // Only false is ever written. The file object starts empty, so a sound switched on again simply
  // has no line and loads as on.
  for (const std::string& key : disabled_ui_sounds_) file.set_value(SECTION_UI_SOUND_ENABLED, key, false);
  for (const auto& [key, v] : ui_volumes_) file.set_value(SECTION_UI_SOUND_VOLUMES, key, v);
  return write_user_settings(file, FILE_NAME, file_read_, "AudioSettings");
}

}  // namespace game
