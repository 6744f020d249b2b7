/*
 * Keeps every setting in plain members, so a getter returns what its setter last stored and
 * nothing reaches the disk. The target speed is the exception: it is static and has no setter, so
 * the test assigns it directly. Saving is only counted, and loading or clearing does nothing, so
 * values stay as the test left them.
 */
#pragma once
// A debug manager for tests: it remembers what it is told and answers the
// target speed the test sets.
#include <optional>

#include "engine/core/math.hpp"
#include "engine/core/value.hpp"
#include "game/core/debug_settings.hpp"

namespace game::testing {

class FakeManager : public DebugManager {
 public:
  // Shared by all instances, so a test can set it although a factory creates the manager. It
  // outlives them too, and must be reset between tests.
  static inline std::optional<double> target_speed;
  std::optional<double> get_target_speed() const override { return target_speed; }
  bool is_speed_widget_enabled() const override { return speed_widget; }
  void set_speed_widget_enabled(bool v, bool) override { speed_widget = v; }
  bool is_collision_shapes_visible() const override { return shapes; }
  void set_collision_shapes_visible(bool v, bool) override { shapes = v; }
  bool is_9by16_mode() const override { return portrait; }
  // The one setter that also records its save flag; it does not raise `saves`.
  void set_9by16_mode(bool v, bool save) override { portrait = v, saved_immediately = save; }
  bool is_multiplayer_9by16_mode() const override { return team_portrait; }
  void set_multiplayer_9by16_mode(bool v, bool) override { team_portrait = v; }
  double get_multiplayer_9by16_map_width() const override { return size.x; }
  // Width and height are the two halves of `size`, stored as float, so a value such as 0.1 reads
  // back slightly changed.
  void set_multiplayer_9by16_map_width(double v, bool) override { size.x = static_cast<float>(v); }
  double get_multiplayer_9by16_map_height() const override { return size.y; }
  void set_multiplayer_9by16_map_height(double v, bool) override { size.y = static_cast<float>(v); }
  engine::Vec2 get_multiplayer_9by16_map_size() const override { return size; }
  double get_multiplayer_9by16_camera_zoom() const override { return zoom; }
  void set_multiplayer_9by16_camera_zoom(double v, bool) override { zoom = v; }
  bool is_9by16_preset_text_visible() const override { return preset; }
  void set_9by16_preset_text_visible(bool v, bool) override { preset = v; }
  engine::ValueList get_multiplayer_9by16_custom_texts() const override { return texts; }
  void set_multiplayer_9by16_custom_texts(engine::ValueList v, bool) override { texts = std::move(v); }
  void save_settings() override { ++saves; }
  void load_settings() override {}
  void clear_local_user_data() override {}

  bool speed_widget = false, shapes = false, portrait = false, team_portrait = false, preset = false;
  bool saved_immediately = false;
  engine::Vec2 size{1000, 2000};
  double zoom = 0.8;
  engine::ValueList texts;
  int saves = 0;
};

}  // namespace game::testing
