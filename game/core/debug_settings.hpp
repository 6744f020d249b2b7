#pragma once
// The bridge to the optional debug manager, a module of development builds
// registered at "scripts/debug/debug_manager". The manager owns the debug
// options (game speed, collision shapes, the 9:16 portrait presentation) and
// their storage; the bridge forwards to it when it is there and answers the
// release defaults when it is not, so a release build behaves as if every
// debug option were off.
//
// A global service: start-up makes one under the tree's root and it lives for
// the whole run. The manager is looked for once, when the bridge is created.
#include <optional>

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "game/core/global_service.hpp"
#include "engine/core/object.hpp"
#include "engine/core/value.hpp"

namespace game {

// What a debug manager module must offer. The module's node must derive from
// it; the bridge makes one and keeps it as its child.
class DebugManager : public engine::Node {
 public:
  using engine::Node::Node;

  // Nothing when the manager offers no target speed (the bridge then uses 1.0).
  virtual std::optional<double> get_target_speed() const { return std::nullopt; }

  virtual bool is_speed_widget_enabled() const = 0;
  virtual void set_speed_widget_enabled(bool enabled, bool save_immediately) = 0;
  virtual bool is_collision_shapes_visible() const = 0;
  virtual void set_collision_shapes_visible(bool visible, bool save_immediately) = 0;
  virtual bool is_9by16_mode() const = 0;
  virtual void set_9by16_mode(bool enabled, bool save_immediately) = 0;
  virtual bool is_multiplayer_9by16_mode() const = 0;
  virtual void set_multiplayer_9by16_mode(bool enabled, bool save_immediately) = 0;
  virtual double get_multiplayer_9by16_map_width() const = 0;
  virtual void set_multiplayer_9by16_map_width(double width, bool save_immediately) = 0;
  virtual double get_multiplayer_9by16_map_height() const = 0;
  virtual void set_multiplayer_9by16_map_height(double height, bool save_immediately) = 0;
  virtual engine::Vec2 get_multiplayer_9by16_map_size() const = 0;
  virtual double get_multiplayer_9by16_camera_zoom() const = 0;
  virtual void set_multiplayer_9by16_camera_zoom(double zoom, bool save_immediately) = 0;
  virtual bool is_9by16_preset_text_visible() const = 0;
  virtual void set_9by16_preset_text_visible(bool visible, bool save_immediately) = 0;
  // One map per extra caption: text, font_size, font_color, outline_size,
  // outline_color, offset_x, offset_y.
  virtual engine::ValueList get_multiplayer_9by16_custom_texts() const = 0;
  virtual void set_multiplayer_9by16_custom_texts(engine::ValueList texts, bool save_immediately) = 0;
  virtual void save_settings() = 0;
  virtual void load_settings() = 0;
  virtual void clear_local_user_data() = 0;
};

class DebugSettings : public engine::Node {
 public:
  static constexpr const char* DEBUG_MANAGER_PATH = "scripts/debug/debug_manager";
  static constexpr double DEFAULT_9BY16_MAP_SIZE = 1440.0;
  static constexpr double DEFAULT_9BY16_CAMERA_ZOOM = 0.5;

  // Loads the manager when the build is a debug build and the module exists.
  DebugSettings();
  // The bridge made last and still alive; nullptr before start-up made one.
  static DebugSettings* instance() { return ServiceSlot<DebugSettings>::get(); }

  // True exactly when a manager was loaded.
  bool is_debug_build() const { return manager() != nullptr; }
  double get_target_speed() const;
  // Sets the tree's game speed to the target speed (1.0 without a manager).
  void restore_game_speed();

  bool is_speed_widget_enabled() const;
  void set_speed_widget_enabled(bool enabled, bool save_immediately = true);
  bool is_collision_shapes_visible() const;
  void set_collision_shapes_visible(bool visible, bool save_immediately = true);
  bool is_9by16_mode() const;
  void set_9by16_mode(bool enabled, bool save_immediately = true);
  bool is_multiplayer_9by16_mode() const;
  void set_multiplayer_9by16_mode(bool enabled, bool save_immediately = true);
  double get_multiplayer_9by16_map_width() const;
  void set_multiplayer_9by16_map_width(double width, bool save_immediately = true);
  double get_multiplayer_9by16_map_height() const;
  void set_multiplayer_9by16_map_height(double height, bool save_immediately = true);
  engine::Vec2 get_multiplayer_9by16_map_size() const;
  double get_multiplayer_9by16_camera_zoom() const;
  void set_multiplayer_9by16_camera_zoom(double zoom, bool save_immediately = true);
  bool is_9by16_preset_text_visible() const;
  void set_9by16_preset_text_visible(bool visible, bool save_immediately = true);
  engine::ValueList get_multiplayer_9by16_custom_texts() const;
  void set_multiplayer_9by16_custom_texts(engine::ValueList texts, bool save_immediately = true);
  void save_settings();
  void load_settings();
  void clear_local_user_data();

 private:
  DebugManager* manager() const { return manager_.get(); }

  engine::Weak<DebugManager> manager_;
  ServiceSlot<DebugSettings> slot_{this};
};

}  // namespace game
