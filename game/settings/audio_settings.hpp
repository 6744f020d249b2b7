#pragma once
// The viewer's volume of every fighter sound (per fighter and audio key) and,
// for the three menu sounds, an on/off switch and a volume, kept in
// "audio_settings.cfg" in the per-user data folder. Volumes are linear
// factors from 0 to 3 (1 is the sound's own level); players get decibels.
//
// A global service: start-up makes one under the tree's root and it lives for
// the whole run; it reads its file when created. Sounds read it at the moment
// they play, so a change applies to the next sound.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/node.hpp"
#include "game/core/global_service.hpp"
#include "game/fighter/sound_volumes.hpp"
#include "engine/core/string_name.hpp"
#include "game/settings/settings_io.hpp"

namespace game {

class AudioSettings : public engine::Node, public FighterSoundVolumes {
 public:
  static constexpr const char* FILE_NAME = "audio_settings.cfg";
  static constexpr const char* SECTION_EFFECT_VOLUMES = "effect_volumes";
  static constexpr const char* SECTION_UI_SOUND_ENABLED = "ui_sound_enabled";
  static constexpr const char* SECTION_UI_SOUND_VOLUMES = "ui_sound_volumes";

  static constexpr double DEFAULT_VOLUME = 1.0;
  static constexpr double MIN_EFFECT_VOLUME = 0.0;
  static constexpr double MAX_EFFECT_VOLUME = 3.0;
  static constexpr double EFFECT_VOLUME_STEP = 0.01;
  static constexpr double PERCENT_FACTOR = 100.0;
  static constexpr double SILENCE_DB = -80.0;
  // A volume this close to 1.0 is the default and is not stored.
  static constexpr double DEFAULT_VOLUME_EPSILON = 0.00001;

  static constexpr const char* UI_SOUND_MENU_BGM = "menu_bgm";
  static constexpr const char* UI_SOUND_CHARACTER_SELECT = "character_select";
  static constexpr const char* UI_SOUND_BUTTON_CLICK = "button_click";

  // Reads the file of the per-user data folder as it stands now.
  AudioSettings();
  // The store made last and still alive; nullptr before start-up made one.
  static AudioSettings* instance() { return ServiceSlot<AudioSettings>::get(); }

  // Linear volume to decibels: SILENCE_DB at 0.0001 and below, else 20 log10(v).
  static double linear_to_db(double volume);

  double get_effect_volume(engine::StringName actor_id, engine::StringName audio_key) const;
  // Setters answer false only when the save they were asked for failed. A
  // volume that is not a finite number is refused (logged) and changes nothing.
  bool set_effect_volume(engine::StringName actor_id, engine::StringName audio_key, double volume,
                         bool save_immediately = true);
  double get_effect_volume_db(engine::StringName actor_id, engine::StringName audio_key) const override;
  static double get_effect_volume_min_percent() { return MIN_EFFECT_VOLUME * PERCENT_FACTOR; }
  static double get_effect_volume_max_percent() { return MAX_EFFECT_VOLUME * PERCENT_FACTOR; }
  static double get_effect_volume_step_percent() { return EFFECT_VOLUME_STEP * PERCENT_FACTOR; }

  // menu_bgm, character_select, button_click.
  static const std::vector<engine::StringName>& get_ui_sound_keys();
  // The label of a UI sound; any other key answers its own text.
  static std::string get_ui_sound_label(engine::StringName key);
  bool get_ui_sound_enabled(engine::StringName key) const;
  bool set_ui_sound_enabled(engine::StringName key, bool enabled, bool save_immediately = true);
  double get_ui_sound_volume(engine::StringName key) const;
  bool set_ui_sound_volume(engine::StringName key, double volume, bool save_immediately = true);
  double get_ui_sound_volume_db(engine::StringName key) const;
  static double get_ui_sound_volume_min_percent() { return get_effect_volume_min_percent(); }
  static double get_ui_sound_volume_max_percent() { return get_effect_volume_max_percent(); }
  static double get_ui_sound_volume_step_percent() { return get_effect_volume_step_percent(); }

  // Drops every value, unsaved ones included, and reads the file again
  // (at most MAX_USER_SETTINGS_BYTES of it).
  void load_settings();
  // Rewrites the file from memory; false when the write failed (the old file is then kept whole)
  // or was refused: a file that was there but could not be read at the last load is never written over.
  bool save_settings() const;

 private:
  bool store_volume(std::map<std::string, double>& map, const std::string& key, double volume, bool save_immediately);

  std::map<std::string, double> effect_volumes_;
  std::set<std::string> disabled_ui_sounds_;
  std::map<std::string, double> ui_volumes_;
  // How the file stood at the last load: one that could not be read is never written over.
  UserFileRead file_read_ = UserFileRead::Missing;
  ServiceSlot<AudioSettings> slot_{this};
  ServiceSlot<FighterSoundVolumes> volumes_slot_{this};
};

}  // namespace game
