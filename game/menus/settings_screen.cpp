/*
 * Runs the settings screen: a side menu, one page at a time in `body_`, and the dialogs for
 * unsaved changes. Menu, card and back buttons go through `_request_navigation`, which either
 * calls `_perform_navigation` or, while `_has_unsaved_changes` is set, stores the target and asks
 * the user. Panels edit the settings stores in memory and report it, which sets that flag;
 * `_save_all` writes the stores and `_discard` loads them again. Every page starts with
 * `begin_page`, which removes the previous one, so panel handles may be null at any time.
 */
#include "game/menus/settings_screen.hpp"

#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/core/debug_settings.hpp"
#include "game/core/scene_cache.hpp"
#include "game/menus/settings_general_panel.hpp"
#include "game/menus/settings_map_panel.hpp"
#include "game/menus/settings_parameters_panel.hpp"
#include "game/menus/settings_sound_panel.hpp"
#include "game/settings/actor_settings.hpp"
#include "game/settings/audio_settings.hpp"
#include "game/settings/map_settings.hpp"
#include "game/menus/fighter_tile.hpp"
#include "game/audio/menu_audio.hpp"
#include "game/menus/menu_parts.hpp"
#include "game/menus/menu_style.hpp"

ARENA_REGISTER_SCENE(game::SettingsScreen::SCENE_PATH,
                     [] { return std::unique_ptr<engine::Node>(new game::SettingsScreen()); });

namespace game {

// Filled by position in `for_platform`, with the three numbers for `card` in their own braces, so
// fields and both lists must change together.
struct SettingsScreen::Sizes {
  float menu_width;
  float menu_button_height;
  int menu_font;
  int title_font;
  float margin;
  fighter_tile::Look card;
  float action_width;
  float action_height;
  int action_font;

  static Sizes for_platform() {
    if (SceneCache::is_mobile_platform()) return {260, 72, 26, 34, 12, {150, 100, 19}, 200, 64, 26};
    return {210, 52, 20, 28, 24, {118, 76, 15}, 150, 46, 20};
  }
};

namespace {

constexpr engine::Color kPanelFill = engine::Color(0.02f, 0.08f, 0.18f, 0.72f);
constexpr engine::Color kCardFill = engine::Color(0.05f, 0.1f, 0.19f, 0.82f);
constexpr engine::Color kCardBorder = engine::Color::rgba8(0x3f, 0x4a, 0x5e);

struct MenuEntry {
  const char* section;
  const char* text;
};
// The order here is the order of the buttons. The section string is also the key in
// `_menu_buttons` and, except for the fighters' entry, the navigation target itself.
constexpr MenuEntry kMenu[] = {
    {SettingsScreen::SECTION_GENERAL, "通用设置"},
    {SettingsScreen::SECTION_MAP, "地图设置"},
    {SettingsScreen::SECTION_ACTORS, "人物设置"},
    {SettingsScreen::SECTION_DEBUG, "debug设置"},
};

engine::StyleBox frame_box() {
  return engine::theme::flat_box(kPanelFill, engine::Color(1, 1, 1, 0.16f), 1.0f, 18.0f, 16.0f);
}

// A debug module's panel, or null when the module is missing or is not that kind of panel.
template <typename Panel>
std::unique_ptr<Panel> load_module_panel(const char* path) {
  const engine::PathRegistry& modules = engine::module_registry();
  if (!modules.has(path)) return nullptr;
  std::unique_ptr<engine::Node> node = modules.create(path);
  // The cast is tested before ownership moves. On success `node` lets go so the object is not
  // deleted twice; on failure `node` still owns it and frees it on return.
  if (auto* panel = dynamic_cast<Panel*>(node.get())) {
    node.release();
    return std::unique_ptr<Panel>(panel);
  }
  engine::log_warning(engine::strfmt("SettingsScreen: the module at %s is not a settings panel; page left empty", path));
  return nullptr;
}

}  // namespace

SettingsScreen::SettingsScreen() : engine::Control("SettingsScreen") {
  set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  DriftParams params;
  params.fixed_field = engine::Vec2(1280, 720);
  params.clip = false;
  params.layer_min_size = engine::Vec2(1280, 720);
  drift_ = DriftingActorLayer(params);
}

void SettingsScreen::_ready() {
  engine::rng().randomize();
  _preview_player = make_child<engine::AudioPlayer>("PreviewPlayer");
  drift_.load_actor_textures();
  // Read once here; the fighter grid is rebuilt from this list on each visit.
  _actors = ActorCatalog::get_actor_definitions();

  Sizes s = Sizes::for_platform();
  background_ = menu_parts::backdrop(this, BACKGROUND_COLOR);
  auto* page = menu_parts::layout_child<engine::MarginContainer>(this, "Page");
  page->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  page->set_margin_all(s.margin);
  auto* row = menu_parts::layout_child<engine::HBoxContainer>(page, "Row");
  // The menu is built into the row first and the content frame after it, which puts the menu on
  // the left.
  row->set_separation(s.margin);
  build_menu(row);

  auto* content = row->make_child<engine::PanelContainer>("Content");
  content->set_style(frame_box());
  content->set_h_size_flags(engine::SIZE_EXPAND_FILL);
  content->set_mouse_filter(engine::MouseFilter::Ignore);
  auto* column = menu_parts::layout_child<engine::VBoxContainer>(content, "Column");
  column->set_separation(12.0f);
  title_ = menu_parts::label(column, "Title", "", s.title_font);
  auto* body = menu_parts::layout_child<engine::VBoxContainer>(column, "Body");
  body->set_v_size_flags(engine::SIZE_EXPAND_FILL);
  body->set_separation(12.0f);
  body_ = body;

  // A debug build starts with the debug section open. Otherwise its button exists but stays hidden
  // until the click streak in `_on_menu_button_pressed` unlocks it.
  _debug_settings_unlocked = DebugSettings::instance() && DebugSettings::instance()->is_debug_build();
  if (engine::Button* debug = menu_button(SECTION_DEBUG)) debug->set_visible(_debug_settings_unlocked);

  // Needs `background_`, so the backdrop must have been made before.
  drift_.setup_drift_layer(this, background_.get());
  build_dialogs();
  // Comes after `title_`, `body_` and the menu buttons are set, because showing a page uses all
  // three.
  show_general_page();
  menu_parts::finish_ready(this, {START_SCREEN_SCENE});
}

void SettingsScreen::_process(double delta) { drift_.tick_drifters(delta); }

// --- building ---

void SettingsScreen::build_menu(engine::Control* row) {
  Sizes s = Sizes::for_platform();
  auto* panel = row->make_child<engine::PanelContainer>("Menu");
  panel->set_style(frame_box());
  panel->set_custom_minimum_size(engine::Vec2(s.menu_width, 0));
  panel->set_mouse_filter(engine::MouseFilter::Ignore);
  auto* column = menu_parts::layout_child<engine::VBoxContainer>(panel, "Buttons");
  column->set_separation(12.0f);
  for (const MenuEntry& entry : kMenu) {
    auto* b = column->make_child<engine::Button>(entry.text, "SectionButton");
    menu_style::apply_flat(b, menu_style::DARK_BLUE, engine::Color::white(), s.menu_font);
    b->style().pressed = engine::ButtonStyle::flat(menu_style::GOLD, menu_style::GOLD_TEXT).normal;
    b->style().font_pressed = menu_style::GOLD_TEXT;
    // Toggle mode lets the current section's button stay lit. It also means a press changes the
    // button by itself, so `set_menu_state` must put the lights right whenever the page does not
    // change.
    b->set_toggle_mode(true);
    b->set_custom_minimum_size(engine::Vec2(0, s.menu_button_height));
    engine::StringName section(entry.section);
    b->pressed.connect([this, section] { _on_menu_button_pressed(section); }, this);
    _menu_buttons[entry.section] = b;
  }
  menu_parts::layout_child<engine::Spacer>(column, "Gap");
  auto* back = column->make_child<engine::Button>("返回主菜单", "BackToStart");
  menu_style::apply_flat(back, menu_style::RED, engine::Color::white(), s.menu_font);
  back->set_custom_minimum_size(engine::Vec2(0, s.menu_button_height));
  // Leaving the screen is a navigation like any other, so unsaved changes are asked about here as
  // well.
  back->pressed.connect([this] { _request_navigation(TARGET_START); }, this);
  back_to_start_ = back;
}

void SettingsScreen::build_dialogs() {
  auto* dialog = make_child<engine::ConfirmationDialog>("UnsavedDialog");
  dialog->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  dialog->set_title(UNSAVED_TITLE);
  dialog->set_text(UNSAVED_TEXT);
  dialog->set_ok_text("保存");
  discard_button_ = dialog->add_button("不保存", DISCARD_ACTION);
  dialog->set_cancel_text("取消");
  // The two flags are save and discard: "保存" gives true and false, "不保存" false and true, and
  // cancel gives false for both.
  dialog->confirmed.connect([this] { on_unsaved_answer(true, false); }, this);
  // The action name is ignored because the dialog has a single extra button.
  dialog->custom_action.connect([this](engine::StringName) { on_unsaved_answer(false, true); }, this);
  dialog->canceled.connect([this] { on_unsaved_answer(false, false); }, this);
  unsaved_dialog_ = dialog;

  // A failed save keeps the pending navigation: closing the box asks again.
  auto* failed = make_child<engine::ConfirmationDialog>("SaveFailedDialog");
  failed->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  failed->set_title("提示");
  failed->set_text(SAVE_FAILED_TEXT);
  failed->set_ok_text("确定");
  // This box only informs, so just the confirm button is left.
  failed->get_cancel_button()->hide();
  failed->confirmed.connect(
      [this] {
        // A save started from a page's own button has no pending target, and then closing the box
        // does nothing more.
        if (!_pending_navigation.empty())
          if (engine::ConfirmationDialog* d = unsaved_dialog_.get()) d->popup_centered();
      },
      this);
  save_failed_dialog_ = failed;
}

// --- navigation ---

void SettingsScreen::_on_menu_button_pressed(engine::StringName section) {
  // Presses of the general button are counted in a row, and pressing another section starts the
  // count again. The count is taken before navigation, so a press held back by the unsaved dialog
  // still counts.
  if (section == engine::StringName(SECTION_GENERAL)) {
    ++_general_click_streak;
    if (!_debug_settings_unlocked && _general_click_streak >= DEBUG_SETTINGS_UNLOCK_CLICKS) {
      _debug_settings_unlocked = true;
      if (engine::Button* debug = menu_button(SECTION_DEBUG)) debug->show();
    }
  } else {
    _general_click_streak = 0;
  }
  if (section == engine::StringName(SECTION_DEBUG) && !_debug_settings_unlocked) {
    // The press has already toggled the button, so the lights are set back to the page that is
    // still showing.
    set_menu_state();
    return;
  }
  // The fighters' section opens on the grid of cards; a single fighter's page is reached only from
  // a card.
  engine::StringName target = section == engine::StringName(SECTION_ACTORS) ? engine::StringName(TARGET_ACTOR_LIST)
                                                                            : section;
  _request_navigation(target);
}

// With unsaved changes the target and fighter are parked and the dialog opens; `on_unsaved_answer`
// picks them up. A later request replaces the parked one, since only one can wait.
void SettingsScreen::_request_navigation(engine::StringName target, ConstActorDefinitionPtr actor) {
  if (_has_unsaved_changes) {
    _pending_navigation = target;
    _pending_actor = std::move(actor);
    // The page has not changed yet, so the pressed menu button must not stay lit while the
    // question is open.
    set_menu_state();
    if (engine::ConfirmationDialog* d = unsaved_dialog_.get()) d->popup_centered();
    return;
  }
  _perform_navigation(target, std::move(actor));
}

// Clears all traces of a waiting navigation. The empty name matters: the save-failed box uses it
// to decide whether to ask again.
void SettingsScreen::drop_pending() {
  if (engine::ConfirmationDialog* d = unsaved_dialog_.get()) d->hide();
  _pending_navigation = engine::StringName();
  _pending_actor = nullptr;
}

void SettingsScreen::_perform_navigation(engine::StringName target, ConstActorDefinitionPtr actor) {
  // Pending state goes first, so nothing is left waiting once the new page shows. This clears
  // `_pending_navigation` and `_pending_actor`, which is safe for the arguments because both are
  // taken by value.
  drop_pending();
  const std::string& t = target.str();
  if (t == SECTION_GENERAL) {
    show_general_page();
  } else if (t == SECTION_MAP) {
    show_map_page();
  } else if (t == TARGET_ACTOR_LIST) {
    show_actor_grid();
  } else if (t == TARGET_ACTOR_DETAIL) {
    // A detail request without a fighter leaves the current page as it is.
    if (actor) show_actor_detail(actor);
  } else if (t == SECTION_DEBUG) {
    if (_debug_settings_unlocked) {
      show_debug_page();
    } else {
      // While the debug section is locked, its two targets lead to the fighter grid instead.
      show_actor_grid();
    }
  } else if (t == TARGET_MAP_TEXT) {
    if (_debug_settings_unlocked) {
      show_map_text_page();
    } else {
      show_actor_grid();
    }
  } else if (t == TARGET_START) {
    // Both preview sounds are stopped before the scene changes.
    if (engine::AudioPlayer* p = _preview_player.get()) p->stop();
    if (SettingsSoundPanel* sound = sound_panel_.get()) sound->stop_preview();
    SceneCache::change_to(get_tree(), START_SCREEN_SCENE);
  }
}

void SettingsScreen::on_unsaved_answer(bool save, bool discard) {
  // Copies are taken because `drop_pending` resets the members, while the target is still needed
  // afterwards. Cancel drops the request and stays on the page with its changes still unsaved.
  engine::StringName target = _pending_navigation;
  ConstActorDefinitionPtr actor = _pending_actor;
  if (save) {
    // On failure the box shows and the navigation keeps waiting for the viewer.
    if (!_save_all()) return;
  } else if (discard) {
    _discard();
  } else {
    drop_pending();
    return;
  }
  _perform_navigation(target, actor);
}

// --- saving ---

bool SettingsScreen::_save_all() {
  bool ok = true;
  // The save call stands left of `&& ok` on purpose: the other way round, one failure would skip
  // the remaining stores. If audio fails, fighters and maps are still written and the result is
  // false. The debug settings are saved too, but do not affect the result.
  if (AudioSettings* audio = AudioSettings::instance()) ok = audio->save_settings() && ok;
  if (MenuAudioController* menu = MenuAudioController::instance()) menu->refresh_menu_bgm();
  if (SettingsGeneralPanel* general = general_panel_.get()) general->refresh_from_settings();
  if (ActorSettings* actors = ActorSettings::instance()) ok = actors->save_settings() && ok;
  if (MapSettings* maps = MapSettings::instance()) ok = maps->save_settings() && ok;
  if (DebugSettings* debug = DebugSettings::instance()) debug->save_settings();
  // The unsaved flag is cleared only when every counted store was written. After a partial failure
  // it stays set, so the next navigation asks again and a retry saves all stores once more.
  if (ok) {
    _has_unsaved_changes = false;
  } else {
    engine::log_warning("SettingsScreen: a settings file could not be written; the changes stay unsaved");
    if (engine::ConfirmationDialog* d = save_failed_dialog_.get()) d->popup_centered();
  }
  return ok;
}

// Each store is loaded before the panel that shows it is refreshed, otherwise the panel would read
// the old values again. Fighter panels are not refreshed here; when the user chose "不保存",
// `_perform_navigation` follows and builds the target page from the loaded values.
void SettingsScreen::_discard() {
  if (AudioSettings* audio = AudioSettings::instance()) audio->load_settings();
  if (MenuAudioController* menu = MenuAudioController::instance()) menu->refresh_menu_bgm();
  if (SettingsGeneralPanel* general = general_panel_.get()) general->refresh_from_settings();
  if (ActorSettings* actors = ActorSettings::instance()) actors->load_settings();
  if (MapSettings* maps = MapSettings::instance()) maps->load_settings();
  if (SettingsMapPanel* map = map_panel_.get()) map->refresh_from_settings();
  if (DebugSettings* debug = DebugSettings::instance()) debug->load_settings();
  if (SettingsDebugPanel* panel = debug_panel_.get()) panel->refresh();
  // Cleared last, so a `settings_changed` emitted while the panels refresh cannot leave the flag
  // set.
  _has_unsaved_changes = false;
}

// --- pages ---

void SettingsScreen::set_menu_state() {
  // Sets every button from `_active_section`, which undoes whatever a press toggled. No signal is
  // raised, so this starts no navigation.
  for (const auto& [section, button] : _menu_buttons)
    if (engine::Button* b = button.get()) b->set_pressed_no_signal(engine::StringName(section) == _active_section);
}

void SettingsScreen::clear_page() {
  // Sounds are stopped while the sound panel can still be reached through its handle.
  if (engine::AudioPlayer* p = _preview_player.get()) p->stop();
  if (SettingsSoundPanel* sound = sound_panel_.get()) sound->stop_preview();
  if (engine::Control* body = body_.get())
    for (engine::Node* child : body->get_children()) child->detach_and_free();
  // The removed panels are freed later than they are detached, so the handles are reset by hand.
  // Otherwise `_save_all` or `_discard` could still refresh a panel that is no longer on the page.
  general_panel_ = nullptr;
  map_panel_ = nullptr;
  sound_panel_ = nullptr;
  parameters_panel_ = nullptr;
  debug_panel_ = nullptr;
  map_text_panel_ = nullptr;
  tabs_ = nullptr;
  page_save_ = nullptr;
  page_back_ = nullptr;
  no_actors_ = nullptr;
  cards_.clear();
}

void SettingsScreen::begin_page(engine::StringName section, const std::string& title) {
  // Set before `set_menu_state`, which reads it. Several pages can share a section: a fighter's
  // page keeps the fighters' button lit, and the map text page keeps the debug one.
  _active_section = section;
  set_menu_state();
  clear_page();
  if (engine::Label* t = title_.get()) t->set_text(title);
}

// Call this after adding the page's panel, as the row is appended to the bottom of `body_`. The
// row is returned so a page can add more buttons, such as the back button on a fighter's page.
engine::HBoxContainer* SettingsScreen::page_button_row() {
  Sizes s = Sizes::for_platform();
  auto* row = menu_parts::layout_child<engine::HBoxContainer>(body_.get(), "PageButtons");
  auto* save = row->make_child<engine::Button>("保存", "SaveButton");
  menu_style::apply_flat(save, menu_style::GREEN, engine::Color::white(), s.action_font);
  save->set_custom_minimum_size(engine::Vec2(s.action_width, s.action_height));
  // The result is not needed here: on failure `_save_all` opens the box itself.
  save->pressed.connect([this] { _save_all(); }, this);
  page_save_ = save;
  return row;
}

void SettingsScreen::show_general_page() {
  begin_page(SECTION_GENERAL, "通用设置");
  auto* panel = body_.get()->make_child<SettingsGeneralPanel>();
  panel->settings_changed.connect([this] { mark_unsaved(); }, this);
  general_panel_ = panel;
  page_button_row();
}

void SettingsScreen::show_map_page() {
  begin_page(SECTION_MAP, "地图设置");
  auto* panel = body_.get()->make_child<SettingsMapPanel>();
  panel->settings_changed.connect([this] { mark_unsaved(); }, this);
  // The map panel brings its own save button, so this page has no button row; its `settings_saved`
  // leads to the same full save.
  panel->settings_saved.connect([this] { _save_all(); }, this);
  map_panel_ = panel;
}

void SettingsScreen::show_actor_grid() {
  begin_page(SECTION_ACTORS, "人物设置");
  Sizes s = Sizes::for_platform();
  auto* scroll = body_.get()->make_child<engine::ScrollContainer>("GridScroll");
  scroll->set_v_size_flags(engine::SIZE_EXPAND_FILL);
  auto* grid = menu_parts::layout_child<engine::GridContainer>(scroll, "Grid");
  grid->set_columns(ACTOR_GRID_COLUMNS);
  grid->set_h_separation(ACTOR_GRID_GAP);
  grid->set_v_separation(ACTOR_GRID_GAP);
  // The grid still exists when there are no fighters, but holds a single label, and `cards_` stays
  // empty.
  if (_actors.empty()) {
    no_actors_ = menu_parts::label(grid, "Empty", NO_ACTORS_TEXT, s.menu_font);
    return;
  }
  for (const ConstActorDefinitionPtr& actor : _actors) {
    engine::Button* card = fighter_tile::make_button(grid, fighter_tile::default_animation_image(actor.get()),
                                                     fighter_tile::display_name(actor.get(), ""), s.card);
    engine::ButtonStyle& style = card->style();
    // `style` is a reference into the card, so these boxes replace the look `make_button` gave it:
    // the border turns gold on hover and press, and the fill gets lighter or darker.
    style.normal = engine::theme::flat_box(kCardFill, kCardBorder, 2.0f, 12.0f, 0.0f);
    style.hover = engine::theme::flat_box(kCardFill.lightened(0.08f), menu_style::GOLD, 2.0f, 12.0f, 0.0f);
    style.pressed = engine::theme::flat_box(kCardFill.darkened(0.3f), menu_style::GOLD, 2.0f, 12.0f, 0.0f);
    // The fighter pointer is captured by value, because `actor` is only a reference for this pass
    // of the loop.
    card->pressed.connect([this, actor] { _request_navigation(TARGET_ACTOR_DETAIL, actor); }, this);
    cards_.push_back(card);
  }
}

void SettingsScreen::show_actor_detail(const ConstActorDefinitionPtr& actor) {
  begin_page(SECTION_ACTORS, engine::strfmt(DETAIL_TITLE_FORMAT, fighter_tile::display_name(actor.get(), "").c_str()));
  Sizes s = Sizes::for_platform();
  auto* tabs = body_.get()->make_child<engine::TabContainer>("Tabs");
  tabs->set_v_size_flags(engine::SIZE_EXPAND_FILL);
  tabs_ = tabs;

  auto* sound = tabs->make_child<SettingsSoundPanel>();
  // The player belongs to the screen and not to the panel, so it outlives the page and
  // `clear_page` can stop it.
  sound->setup_preview_player(_preview_player.get());
  sound->settings_changed.connect([this] { mark_unsaved(); }, this);
  sound->display_actor(actor);
  sound_panel_ = sound;
  // Tab titles go by index, so 0 and 1 must match the order in which the two panels are made.
  tabs->set_tab_title(0, "音效设置");

  auto* parameters = tabs->make_child<SettingsActorParametersPanel>();
  parameters->settings_changed.connect([this] { mark_unsaved(); }, this);
  parameters->display_actor(actor);
  parameters_panel_ = parameters;
  tabs->set_tab_title(1, "参数设置");
  tabs->set_current_tab(0);

  engine::HBoxContainer* row = page_button_row();
  menu_parts::layout_child<engine::Spacer>(row, "Gap");
  auto* back = row->make_child<engine::Button>("返回", "BackButton");
  menu_style::apply_flat(back, menu_style::RED, engine::Color::white(), s.action_font);
  back->set_custom_minimum_size(engine::Vec2(s.action_width, s.action_height));
  // Goes through the same check as the menu, so leaving a fighter with unsaved edits opens the
  // dialog.
  back->pressed.connect([this] { _request_navigation(TARGET_ACTOR_LIST); }, this);
  page_back_ = back;
}

void SettingsScreen::show_debug_page() {
  begin_page(SECTION_DEBUG, "debug设置");
  std::unique_ptr<SettingsDebugPanel> panel = load_module_panel<SettingsDebugPanel>(DEBUG_PANEL_PATH);
  // Without the module the page keeps its title and lit menu button but has an empty body, with no
  // save button either.
  if (!panel) return;
  auto* scroll = body_.get()->make_child<engine::ScrollContainer>("DebugScroll");
  scroll->set_v_size_flags(engine::SIZE_EXPAND_FILL);
  // `add` takes over ownership and returns the plain pointer, which the connections below use.
  SettingsDebugPanel* p = scroll->add(std::move(panel));
  p->set_h_size_flags(engine::SIZE_EXPAND_FILL);
  p->settings_changed.connect([this] { mark_unsaved(); }, this);
  // Once the panel reports a cleared cache, the stores are loaded again so that memory and the
  // open panel follow what is on disk.
  p->cache_cleared.connect([this] { _discard(); }, this);
  p->open_map_text_config.connect([this] { _request_navigation(TARGET_MAP_TEXT); }, this);
  debug_panel_ = p;
  page_button_row();
}

void SettingsScreen::show_map_text_page() {
  begin_page(SECTION_DEBUG, "地图文案配置");
  std::unique_ptr<SettingsMapTextPanel> panel = load_module_panel<SettingsMapTextPanel>(MAP_TEXT_PANEL_PATH);
  if (!panel) return;
  // Added straight to the body without a scroll area or a button row; saving and going back arrive
  // as signals from the panel.
  SettingsMapTextPanel* p = body_.get()->add(std::move(panel));
  p->set_v_size_flags(engine::SIZE_EXPAND_FILL);
  p->set_h_size_flags(engine::SIZE_EXPAND_FILL);
  p->save_requested.connect([this] { _save_all(); }, this);
  // Returns to the debug page, not to the fighter grid, as long as the section is unlocked.
  p->back_requested.connect([this] { _request_navigation(SECTION_DEBUG); }, this);
  map_text_panel_ = p;
}

engine::Button* SettingsScreen::menu_button(engine::StringName section) const {
  // Null both for a section that is not in the menu and for a button that no longer exists, so
  // callers test the result.
  auto it = _menu_buttons.find(section.str());
  return it == _menu_buttons.end() ? nullptr : it->second.get();
}

}  // namespace game
