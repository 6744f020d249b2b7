/*
 * Holds one optional entry per battle mode in a two-slot array, and every mode name is first
 * turned into a slot. All getters go through one function that takes the stored entry, or the
 * mode's defaults when the slot is empty, and clamps it. Setting, resetting and loading fill the
 * slots, while saving writes the effective values of both modes, so an untouched mode reaches the
 * file as its defaults.
 */
#include "game/settings/map_settings.hpp"

#include <cmath>

#include "engine/core/settings_file.hpp"
#include "game/settings/settings_io.hpp"

namespace game {

using engine::StringName;

namespace {


// The position of each name must match the number slot_of gives it, because loading and resetting
// use the index as the slot and the name for the defaults.
constexpr const char* kModes[2] = {MapSettings::MODE_DUEL, MapSettings::MODE_MULTIPLAYER};

// Each value brought into its range; anything but a finite number takes the default.
MapSettings::Entry clamped(const MapSettings::Entry& e, const MapSettings::Entry& defaults) {
  // The finite check comes before clamping because clamp_real alone would turn NaN into 0 and then
  // into the lower bound. A NaN duel width thus becomes 750 rather than 100, and an infinite one
  // also 750 rather than 4000.
  auto fix = [](double v, double fallback, double lo, double hi) {
    return clamp_real(std::isfinite(v) ? v : fallback, lo, hi);
  };
  return {fix(e.width, defaults.width, MapSettings::MIN_SIZE, MapSettings::MAX_SIZE),
          fix(e.height, defaults.height, MapSettings::MIN_SIZE, MapSettings::MAX_SIZE),
          fix(e.camera_zoom, defaults.camera_zoom, MapSettings::MIN_ZOOM, MapSettings::MAX_ZOOM)};
}

}  // namespace

MapSettings::Entry MapSettings::default_settings(StringName mode) {
  if (slot_of(mode) == 1) return {1960.0, 1080.0, 0.6};
  return {750.0, 750.0, 0.92};
}

MapSettings::MapSettings() : Node("MapSettings") {
  load_settings();
}

int MapSettings::slot_of(StringName mode) { return mode == StringName(MODE_MULTIPLAYER) ? 1 : 0; }

MapSettings::Entry MapSettings::effective(StringName mode) const {
  const std::optional<Entry>& stored = entries_[slot_of(mode)];
  Entry defaults = default_settings(mode);
  return clamped(stored ? *stored : defaults, defaults);
}

double MapSettings::get_map_width(StringName mode) const { return effective(mode).width; }
double MapSettings::get_map_height(StringName mode) const { return effective(mode).height; }
engine::Vec2 MapSettings::get_map_size(StringName mode) const {
  Entry e = effective(mode);
  return engine::Vec2(static_cast<float>(e.width), static_cast<float>(e.height));
}
double MapSettings::get_camera_zoom(StringName mode) const { return effective(mode).camera_zoom; }

bool MapSettings::set_map_settings(StringName mode, double width, double height, double camera_zoom,
                                   bool save_immediately) {
  entries_[slot_of(mode)] = clamped({width, height, camera_zoom}, default_settings(mode));
  return save_immediately ? save_settings() : true;
}

bool MapSettings::reset_map_settings(StringName mode, bool save_immediately) {
  // Stores the defaults as an entry instead of emptying the slot; the getters answer the same
  // either way.
  entries_[slot_of(mode)] = default_settings(mode);
  return save_immediately ? save_settings() : true;
}

bool MapSettings::reset_all_map_settings(bool save_immediately) {
  // Both slots are filled before the one save below, so the file is written once and not per mode.
  for (int slot = 0; slot < 2; ++slot) entries_[slot] = default_settings(kModes[slot]);
  return save_immediately ? save_settings() : true;
}

void MapSettings::load_settings() {
  for (auto& e : entries_) e.reset();
  engine::SettingsFile file;
  file_read_ = read_user_settings(file, FILE_NAME);
  if (file_read_ != UserFileRead::Read) return;
  for (int slot = 0; slot < 2; ++slot) {
    const char* section = kModes[slot];
    // The slot stays empty without a section, and the getters then use the defaults.
    if (!file.has_section(section)) continue;
    Entry defaults = default_settings(section);
    // Each missing or unusable number falls back on its own. A duel section holding only width
    // 5000 loads as 4000 x 750 at zoom 0.92.
    auto read = [&](const char* key, double fallback) {
      return read_settings_number(file, section, key, "MapSettings").value_or(fallback);
    };
    entries_[slot] = clamped({read("width", defaults.width), read("height", defaults.height),
                              read("camera_zoom", defaults.camera_zoom)},
                             defaults);
  }
}

bool MapSettings::save_settings() const {
  engine::SettingsFile file;
  for (const char* mode : kModes) {
    Entry e = effective(mode);
    file.set_value(mode, "width", e.width);
    file.set_value(mode, "height", e.height);
    file.set_value(mode, "camera_zoom", e.camera_zoom);
  }
  return write_user_settings(file, FILE_NAME, file_read_, "MapSettings");
}

}  // namespace game
