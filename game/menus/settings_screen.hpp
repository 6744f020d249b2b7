#pragma once
// The settings screen (`scenes/ui/settings_screen`): a left menu of sections
// and a page on the right holding one panel (menu sounds, arena sizes, the
// fighter grid or one fighter's sounds and parameters, and a hidden debug
// page). Panels write into the settings stores in memory; nothing reaches
// the files until "保存", which saves every store together. Leaving a page
// with unsaved changes asks first; a save that fails keeps the changes
// marked unsaved and says so.
//
// Pressing "通用设置" DEBUG_SETTINGS_UNLOCK_CLICKS times in a row shows the
// debug section for this visit (a debug build shows it from the start).
// The debug page and the map text page host optional modules; without them
// they show their titles only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_player.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/string_name.hpp"
#include "engine/ui/ui.hpp"
#include "game/fighter/actor_definition.hpp"
#include "game/menus/drifting_actor_layer.hpp"

namespace game {

class SettingsGeneralPanel;
class SettingsMapPanel;
class SettingsSoundPanel;
class SettingsActorParametersPanel;

// What a debug panel module (at SettingsScreen::DEBUG_PANEL_PATH) must offer.
class SettingsDebugPanel : public engine::Control {
 public:
  using engine::Control::Control;
  virtual void refresh() {}
  engine::Signal<> settings_changed;
  engine::Signal<> cache_cleared;
  engine::Signal<> open_map_text_config;
};

// What a map text panel module (at SettingsScreen::MAP_TEXT_PANEL_PATH) must offer.
class SettingsMapTextPanel : public engine::Control {
 public:
  using engine::Control::Control;
  engine::Signal<> save_requested;
  engine::Signal<> back_requested;
};

class SettingsScreen : public engine::Control {
 public:
  static constexpr const char* SCENE_PATH = "scenes/ui/settings_screen";
  static constexpr const char* START_SCREEN_SCENE = "scenes/ui/start_screen";
  static constexpr const char* DEBUG_PANEL_PATH = "scripts/debug/settings_debug_panel";
  static constexpr const char* MAP_TEXT_PANEL_PATH = "scripts/debug/settings_map_text_panel";
  static constexpr engine::Color BACKGROUND_COLOR = engine::Color::rgba8(0x0b, 0x63, 0xb6);
  static constexpr int DEBUG_SETTINGS_UNLOCK_CLICKS = 5;
  static constexpr int ACTOR_GRID_COLUMNS = 6;
  static constexpr float ACTOR_GRID_GAP = 12.0f;

  // Sections and navigation targets.
  static constexpr const char* SECTION_GENERAL = "general";
  static constexpr const char* SECTION_MAP = "map";
  static constexpr const char* SECTION_ACTORS = "actors";
  static constexpr const char* SECTION_DEBUG = "debug";
  static constexpr const char* TARGET_ACTOR_LIST = "actor_list";
  static constexpr const char* TARGET_ACTOR_DETAIL = "actor_detail";
  static constexpr const char* TARGET_MAP_TEXT = "map_text_config";
  static constexpr const char* TARGET_START = "start";

  static constexpr const char* NO_ACTORS_TEXT = "还没有可设置的人物";
  static constexpr const char* DETAIL_TITLE_FORMAT = "人物设置 - %s";
  static constexpr const char* UNSAVED_TITLE = "未保存的设置";
  static constexpr const char* UNSAVED_TEXT = "当前设置还没有保存。要先保存再离开吗？";
  static constexpr const char* SAVE_FAILED_TEXT = "设置保存失败，请检查存储权限。";
  static constexpr const char* DISCARD_ACTION = "discard";

  SettingsScreen();
  void _ready() override;
  void _process(double delta) override;

  void _on_menu_button_pressed(engine::StringName section);
  void _request_navigation(engine::StringName target, ConstActorDefinitionPtr actor = nullptr);
  void _perform_navigation(engine::StringName target, ConstActorDefinitionPtr actor);
  // Every store saved, in order; the unsaved mark is cleared only when every
  // save succeeded, else the failure box shows. True when all succeeded.
  bool _save_all();
  void _discard();

  // --- what tests and tools look at ---
  engine::StringName active_section() const { return _active_section; }
  bool has_unsaved_changes() const { return _has_unsaved_changes; }
  int general_click_streak() const { return _general_click_streak; }
  engine::Button* menu_button(engine::StringName section) const;
  engine::Button* back_to_start_button() const { return back_to_start_.get(); }
  engine::Label* page_title() const { return title_.get(); }
  engine::Control* page_body() const { return body_.get(); }
  engine::ConfirmationDialog* unsaved_dialog() const { return unsaved_dialog_.get(); }
  engine::ConfirmationDialog* save_failed_dialog() const { return save_failed_dialog_.get(); }
  engine::Button* discard_button() const { return discard_button_.get(); }
  SettingsGeneralPanel* general_panel() const { return general_panel_.get(); }
  SettingsMapPanel* map_panel() const { return map_panel_.get(); }
  SettingsSoundPanel* sound_panel() const { return sound_panel_.get(); }
  SettingsActorParametersPanel* parameters_panel() const { return parameters_panel_.get(); }
  engine::TabContainer* detail_tabs() const { return tabs_.get(); }
  engine::AudioPlayer* preview_player() const { return _preview_player.get(); }
  // The page's own "保存" and the detail page's "返回" (null when not shown).
  engine::Button* page_save_button() const { return page_save_.get(); }
  engine::Button* page_back_button() const { return page_back_.get(); }
  // The fighter cards of the grid, in list order, and the grid's empty note.
  const std::vector<engine::Weak<engine::Button>>& actor_cards() const { return cards_; }
  engine::Label* no_actors_label() const { return no_actors_.get(); }
  const std::vector<ConstActorDefinitionPtr>& actors() const { return _actors; }

 private:
  struct Sizes;
  void build_menu(engine::Control* row);
  void build_dialogs();
  void set_menu_state();
  void mark_unsaved() { _has_unsaved_changes = true; }
  void clear_page();
  void begin_page(engine::StringName section, const std::string& title);
  engine::HBoxContainer* page_button_row();
  void show_general_page();
  void show_map_page();
  void show_actor_grid();
  void show_actor_detail(const ConstActorDefinitionPtr& actor);
  void show_debug_page();
  void show_map_text_page();
  void drop_pending();
  void on_unsaved_answer(bool save, bool discard);

  std::vector<ConstActorDefinitionPtr> _actors;
  std::map<std::string, engine::Weak<engine::Button>> _menu_buttons;
  engine::StringName _active_section;
  engine::Weak<engine::AudioPlayer> _preview_player;
  bool _has_unsaved_changes = false;
  engine::StringName _pending_navigation;
  ConstActorDefinitionPtr _pending_actor;
  int _general_click_streak = 0;
  bool _debug_settings_unlocked = false;

  DriftingActorLayer drift_;
  engine::Weak<engine::ColorRect> background_;
  engine::Weak<engine::Button> back_to_start_;
  engine::Weak<engine::Label> title_;
  engine::Weak<engine::Control> body_;
  engine::Weak<engine::ConfirmationDialog> unsaved_dialog_;
  engine::Weak<engine::ConfirmationDialog> save_failed_dialog_;
  engine::Weak<engine::Button> discard_button_;
  engine::Weak<SettingsGeneralPanel> general_panel_;
  engine::Weak<SettingsMapPanel> map_panel_;
  engine::Weak<SettingsSoundPanel> sound_panel_;
  engine::Weak<SettingsActorParametersPanel> parameters_panel_;
  engine::Weak<SettingsDebugPanel> debug_panel_;
  engine::Weak<SettingsMapTextPanel> map_text_panel_;
  engine::Weak<engine::TabContainer> tabs_;
  engine::Weak<engine::Button> page_save_;
  engine::Weak<engine::Button> page_back_;
  engine::Weak<engine::Label> no_actors_;
  std::vector<engine::Weak<engine::Button>> cards_;
};

}  // namespace game
