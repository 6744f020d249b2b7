/*
 * Finds the optional debug manager once, in the constructor, and afterwards forwards each option
 * to it through a weak pointer. Every call looks the manager up again and tests it: getters then
 * answer a fixed default and setters do nothing. No option value is kept here, so whatever is set
 * without a manager is lost.
 */
#include "game/core/debug_settings.hpp"

#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "game/core/game_speed.hpp"

namespace game {

DebugSettings::DebugSettings() : Node("DebugSettings") {
  // A release build stops before the registry is even asked, so a registered module has no effect
  // there.
  if (!engine::is_debug_build()) return;
  const engine::PathRegistry& modules = engine::module_registry();
  if (!modules.has(DEBUG_MANAGER_PATH)) return;
  std::unique_ptr<engine::Node> node = modules.create(DEBUG_MANAGER_PATH);
  auto* manager = dynamic_cast<DebugManager*>(node.get());
  // The cast fails both for a null node and for one of another type. The unique_ptr then destroys
  // the node, and manager_ stays empty.
  if (!manager) {
    engine::log_warning(engine::strfmt("DebugSettings: the module at %s is not a debug manager; debug options stay off",
                                       DEBUG_MANAGER_PATH));
    return;
  }
  // Ownership passes to the child list, while the node itself stays at the same address, so the
  // raw pointer taken above is still good for the next line.
  add_child(std::move(node));
  manager_ = manager;
}

// Two cases lead to 1.0: no manager, or a manager that offers no speed.
double DebugSettings::get_target_speed() const {
  if (DebugManager* m = manager())
    if (auto speed = m->get_target_speed()) return *speed;
  return 1.0;
}

void DebugSettings::restore_game_speed() {
  engine::SceneTree* tree = get_tree() ? get_tree() : engine::SceneTree::current();
  if (!tree) return;
  // The wrapper is a temporary; the speed lives on as a hold in the tree's time scale.
  // set_game_speed turns a target that is zero, negative or not finite into 1.0.
  GameTimeScale(*tree).set_game_speed(get_target_speed());
}

bool DebugSettings::is_speed_widget_enabled() const {
  DebugManager* m = manager();
  return m ? m->is_speed_widget_enabled() : false;
}
// save_immediately is passed on untouched, since storage is the manager's work.
void DebugSettings::set_speed_widget_enabled(bool enabled, bool save_immediately) {
  if (DebugManager* m = manager()) m->set_speed_widget_enabled(enabled, save_immediately);
}

bool DebugSettings::is_collision_shapes_visible() const {
  DebugManager* m = manager();
  return m ? m->is_collision_shapes_visible() : false;
}
void DebugSettings::set_collision_shapes_visible(bool visible, bool save_immediately) {
  if (DebugManager* m = manager()) m->set_collision_shapes_visible(visible, save_immediately);
}

bool DebugSettings::is_9by16_mode() const {
  DebugManager* m = manager();
  return m ? m->is_9by16_mode() : false;
}
void DebugSettings::set_9by16_mode(bool enabled, bool save_immediately) {
  if (DebugManager* m = manager()) m->set_9by16_mode(enabled, save_immediately);
}

bool DebugSettings::is_multiplayer_9by16_mode() const {
  DebugManager* m = manager();
  return m ? m->is_multiplayer_9by16_mode() : false;
}
void DebugSettings::set_multiplayer_9by16_mode(bool enabled, bool save_immediately) {
  if (DebugManager* m = manager()) m->set_multiplayer_9by16_mode(enabled, save_immediately);
}

// Width and height each default to 1440, the same square that get_multiplayer_9by16_map_size
// answers, so the three stay in step without a manager.
double DebugSettings::get_multiplayer_9by16_map_width() const {
  DebugManager* m = manager();
  return m ? m->get_multiplayer_9by16_map_width() : DEFAULT_9BY16_MAP_SIZE;
}
void DebugSettings::set_multiplayer_9by16_map_width(double width, bool save_immediately) {
  if (DebugManager* m = manager()) m->set_multiplayer_9by16_map_width(width, save_immediately);
}

double DebugSettings::get_multiplayer_9by16_map_height() const {
  DebugManager* m = manager();
  return m ? m->get_multiplayer_9by16_map_height() : DEFAULT_9BY16_MAP_SIZE;
}
void DebugSettings::set_multiplayer_9by16_map_height(double height, bool save_immediately) {
  if (DebugManager* m = manager()) m->set_multiplayer_9by16_map_height(height, save_immediately);
}

// With a manager the size is asked for as a whole, not put together from the two getters above.
// The casts are there because the defaults are doubles and the vector is built from floats.
engine::Vec2 DebugSettings::get_multiplayer_9by16_map_size() const {
  DebugManager* m = manager();
  if (m) return m->get_multiplayer_9by16_map_size();
  return engine::Vec2(static_cast<float>(DEFAULT_9BY16_MAP_SIZE), static_cast<float>(DEFAULT_9BY16_MAP_SIZE));
}

// The default is 0.5 rather than 1.0, so callers must not take an absent manager to mean an
// unscaled view.
double DebugSettings::get_multiplayer_9by16_camera_zoom() const {
  DebugManager* m = manager();
  return m ? m->get_multiplayer_9by16_camera_zoom() : DEFAULT_9BY16_CAMERA_ZOOM;
}
void DebugSettings::set_multiplayer_9by16_camera_zoom(double zoom, bool save_immediately) {
  if (DebugManager* m = manager()) m->set_multiplayer_9by16_camera_zoom(zoom, save_immediately);
}

bool DebugSettings::is_9by16_preset_text_visible() const {
  DebugManager* m = manager();
  return m ? m->is_9by16_preset_text_visible() : false;
}
void DebugSettings::set_9by16_preset_text_visible(bool visible, bool save_immediately) {
  if (DebugManager* m = manager()) m->set_9by16_preset_text_visible(visible, save_immediately);
}

// An empty list means no extra captions, so callers can loop over it without asking whether a
// manager exists.
engine::ValueList DebugSettings::get_multiplayer_9by16_custom_texts() const {
  DebugManager* m = manager();
  return m ? m->get_multiplayer_9by16_custom_texts() : engine::ValueList{};
}
void DebugSettings::set_multiplayer_9by16_custom_texts(engine::ValueList texts, bool save_immediately) {
  // The list was taken by value, so it can be moved on without a second copy.
  if (DebugManager* m = manager()) m->set_multiplayer_9by16_custom_texts(std::move(texts), save_immediately);
}

// Saving, loading and clearing are silent without a manager; callers get no sign that nothing
// happened.
void DebugSettings::save_settings() {
  if (DebugManager* m = manager()) m->save_settings();
}
void DebugSettings::load_settings() {
  if (DebugManager* m = manager()) m->load_settings();
}
void DebugSettings::clear_local_user_data() {
  if (DebugManager* m = manager()) m->clear_local_user_data();
}

}  // namespace game
