#pragma once
// Arena width, arena height and camera zoom of the two battle modes that use
// the battle stage: duels and team battles ("multiplayer"), kept in
// "map_settings.cfg" in the per-user data folder. Any mode name other than
// "multiplayer" means the duel.
//
// A global service: start-up makes one under the tree's root and it lives for
// the whole run; it reads its file when created. Every value is clamped on
// the way in and out; a stored entry is kept even when it equals the defaults.
#include <optional>

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "game/core/global_service.hpp"
#include "engine/core/string_name.hpp"
#include "game/settings/settings_io.hpp"

namespace game {

class MapSettings : public engine::Node {
 public:
  static constexpr const char* FILE_NAME = "map_settings.cfg";
  static constexpr const char* MODE_DUEL = "duel";
  static constexpr const char* MODE_MULTIPLAYER = "multiplayer";

  static constexpr double MIN_SIZE = 100.0;
  static constexpr double MAX_SIZE = 4000.0;
  static constexpr double MIN_ZOOM = 0.1;
  static constexpr double MAX_ZOOM = 3.0;

  struct Entry {
    double width = 0.0;
    double height = 0.0;
    double camera_zoom = 0.0;
  };
  // 750 x 750 at zoom 0.92 for duels, 1960 x 1080 at zoom 0.6 for team battles.
  static Entry default_settings(engine::StringName mode);

  // Reads the file of the per-user data folder as it stands now.
  MapSettings();
  // The store made last and still alive; nullptr before start-up made one.
  static MapSettings* instance() { return ServiceSlot<MapSettings>::get(); }

  double get_map_width(engine::StringName mode) const;
  double get_map_height(engine::StringName mode) const;
  engine::Vec2 get_map_size(engine::StringName mode) const;
  double get_camera_zoom(engine::StringName mode) const;

  // Stores a complete entry, each value clamped; a value that is not a finite
  // number counts as absent and takes the mode's default. Setters answer
  // false only when the save they were asked for failed.
  bool set_map_settings(engine::StringName mode, double width, double height, double camera_zoom,
                        bool save_immediately = true);
  bool reset_map_settings(engine::StringName mode, bool save_immediately = true);
  bool reset_all_map_settings(bool save_immediately = true);

  // Drops every entry, unsaved ones included, and reads the file again
  // (at most MAX_USER_SETTINGS_BYTES of it).
  void load_settings();
  // Writes both modes' effective values; false when the write failed (the old file is then kept whole)
  // or was refused: a file that was there but could not be read at the last load is never written over.
  bool save_settings() const;

 private:
  static int slot_of(engine::StringName mode);
  Entry effective(engine::StringName mode) const;

  std::optional<Entry> entries_[2];
  // How the file stood at the last load: one that could not be read is never written over.
  UserFileRead file_read_ = UserFileRead::Missing;
  ServiceSlot<MapSettings> slot_{this};
};

}  // namespace game
