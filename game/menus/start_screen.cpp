/*
 * Builds the start screen in two stages and guards the way out of it. make_start_screen lays out
 * named nodes; _ready later finds them by path, styles them, adds the version label and sponsor
 * button, and connects the presses. The paths in setup_visuals must therefore match the names
 * given in make_start_screen. The four menu presses go through leave_to, which asks for the
 * agreement first. Answers come from the config file, backed by marks on the root node that
 * outlast this screen.
 */
#include "game/menus/start_screen.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "game/core/scene_cache.hpp"
#include "game/audio/menu_audio.hpp"
#include "game/menus/menu_style.hpp"
#include "game/menus/start_screen_config.hpp"

namespace game {

namespace {

constexpr engine::Color kTitleOutline = engine::Color::rgba8(0x0a, 0x2a, 0x5e);
constexpr engine::Color kVersionOutline = engine::Color::rgba8(0x06, 0x1f, 0x47);

// Filled by position in sizes_for_platform, so the order of the fields matters: on mobile {68, 9,
// 38, 26, 4, 26} gives a title of 68 with outline 9, buttons of 38, a version label of 26 with
// outline 4 and a sponsor font of 26. A field inserted in the middle shifts all values after it.
struct Sizes {
  int title_font, title_outline, button_font, version_font, version_outline, sponsor_font;
};

Sizes sizes_for_platform() {
  if (SceneCache::is_mobile_platform()) return {68, 9, 38, 26, 4, 26};
  return {56, 7, 30, 20, 3, 22};
}

// A control of the layout by path, or null (logged) when the layout lacks it.
template <typename T>
T* layout_node(const engine::Node* root, const char* path) {
  T* node = root->get_node_as<T>(path);
  if (!node) engine::log_warning(engine::strfmt("StartScreen: the layout has no %s", path));
  return node;
}

}  // namespace

StartScreen::StartScreen() : engine::Control("StartScreen") {
  set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
}

// The order matters: setup_visuals fills background_, which the drift layer takes, and creates the
// sponsor button, which must exist before the audio controller is handed this screen and before
// connect_buttons looks it up.
void StartScreen::_ready() {
  engine::rng().randomize();
  drift_.load_actor_textures();
  setup_visuals();
  drift_.setup_drift_layer(this, background_.get());
  if (MenuAudioController* audio = MenuAudioController::instance()) {
    audio->register_scene_buttons(this);
    audio->play_menu_bgm();
  }
  connect_buttons();
  // Deferred so that no dialog opens while _ready is still running; the buttons are already
  // connected by then.
  call_deferred([this] { _show_start_gate(); });
  // These are the four destinations leave_to is called with, so a new menu target belongs in this
  // list too.
  SceneCache::warm_in_background(
      this, {CHARACTER_SELECT_SCENE, MULTIPLAYER_SETUP_SCENE, WHEEL_BATTLE_SETUP_SCENE, SETTINGS_SCENE});
}

void StartScreen::_process(double delta) {
  drift_.tick_drifters(delta);
  tick_sponsor_pulse(delta);
}

// --- visuals ---

void StartScreen::setup_visuals() {
  Sizes s = sizes_for_platform();
  if (auto* bg = layout_node<engine::ColorRect>(this, "Background")) {
    bg->set_color(BACKGROUND_COLOR);
    background_ = bg;
  }
  if (auto* title = layout_node<engine::Label>(this, "MenuCenter/MenuStack/Title")) {
    title->set_text(TITLE_TEXT);
    title->set_font_size(s.title_font);
    title->set_font_color(engine::Color::white());
    title->set_outline(s.title_outline, kTitleOutline);
    title->set_align(engine::HAlign::Center);
    title_ = title;
  }
  struct MenuButton {
    const char* path;
    // Points at the member that will hold the button, which lets one loop fill four different
    // fields.
    engine::Weak<engine::Button>* slot;
    engine::Color fill;
    engine::Color text;
  };
  MenuButton buttons[] = {
      {"MenuCenter/MenuStack/StartRow/StartButton", &start_button_, menu_style::GOLD, menu_style::GOLD_TEXT},
      {"MenuCenter/MenuStack/MultiplayerRow/MultiplayerButton", &multiplayer_button_, menu_style::BLUE,
       engine::Color::white()},
      {"MenuCenter/MenuStack/WheelBattleRow/WheelBattleButton", &wheel_battle_button_, menu_style::VIOLET,
       engine::Color::white()},
      {"MenuCenter/MenuStack/SettingsRow/SettingsButton", &settings_button_, menu_style::DARK_BLUE,
       engine::Color::white()},
  };
  for (const MenuButton& b : buttons) {
    auto* button = layout_node<engine::Button>(this, b.path);
    // A missing button leaves its weak slot empty; connect_buttons skips it later, so the rest of
    // the menu still works.
    if (!button) continue;
    menu_style::apply_flat(button, b.fill, b.text, s.button_font);
    *b.slot = button;
  }
  setup_version_label();
  setup_sponsor_button();
}

void StartScreen::setup_version_label() {
  Sizes s = sizes_for_platform();
  // A label already present under this name is reused, whereas one of another type fails the cast
  // and a new label is made.
  auto* label = dynamic_cast<engine::Label*>(get_node("VersionLabel"));
  if (!label) label = make_child<engine::Label>("", "VersionLabel");
  label->set_text(VERSION_TEXT);
  label->set_font_size(s.version_font);
  label->set_font_color(engine::Color(1, 1, 1, 0.9f));
  label->set_outline(s.version_outline, kVersionOutline);
  label->set_mouse_filter(engine::MouseFilter::Ignore);
  label->set_z_index(VERSION_Z);
  // Equal left and right, and equal top and bottom, anchors and offsets shrink the rectangle to a
  // point 18 right of the left edge and 14 above the bottom. The label then grows right and up
  // from it, so longer text or a larger font never pushes it off the bottom. In a parent 720 high,
  // its lower edge sits at 706.
  label->set_anchor(engine::SIDE_LEFT, 0.0f);
  label->set_anchor(engine::SIDE_RIGHT, 0.0f);
  label->set_anchor(engine::SIDE_TOP, 1.0f);
  label->set_anchor(engine::SIDE_BOTTOM, 1.0f);
  label->set_offset(engine::SIDE_LEFT, 18.0f);
  label->set_offset(engine::SIDE_RIGHT, 18.0f);
  label->set_offset(engine::SIDE_TOP, -14.0f);
  label->set_offset(engine::SIDE_BOTTOM, -14.0f);
  label->set_grow_direction(engine::GrowDirection::End, engine::GrowDirection::Begin);
  move_child(label, -1);
  version_label_ = label;
}

void StartScreen::setup_sponsor_button() {
  Sizes s = sizes_for_platform();
  auto* margin = make_child<engine::MarginContainer>("SponsorMargin");
  margin->set_margins(0, 0, 20, 16);
  margin->set_z_index(VERSION_Z);
  margin->set_mouse_filter(engine::MouseFilter::Ignore);
  // All four sides collapse onto the parent's bottom right corner; growing towards Begin on both
  // axes makes the container extend left and up, into view.
  for (engine::Side side : {engine::SIDE_LEFT, engine::SIDE_TOP, engine::SIDE_RIGHT, engine::SIDE_BOTTOM}) {
    margin->set_anchor(side, 1.0f);
    margin->set_offset(side, 0.0f);
  }
  margin->set_grow_direction(engine::GrowDirection::Begin, engine::GrowDirection::Begin);
  auto* button = margin->make_child<engine::Button>(SPONSOR_TEXT, "SponsorButton");
  menu_style::apply_flat(button, menu_style::RED, engine::Color::white(), s.sponsor_font);
  button->set_custom_minimum_size(engine::Vec2(160, 48));
  sponsor_button_ = button;
}

// Swings the scale along a sine, between 0.95 and 1.05 with an amplitude of 0.05. At speed 3.5 and
// delta in seconds, one cycle lasts 2π / 3.5, about 1.8 seconds. It starts at phase 0, hence at
// normal size.
void StartScreen::tick_sponsor_pulse(double delta) {
  engine::Button* button = sponsor_button_.get();
  if (!button) return;
  sponsor_pulse_t_ += SPONSOR_PULSE_SPEED * delta;
  float scale = static_cast<float>(1.0 + SPONSOR_PULSE_AMPLITUDE * std::sin(sponsor_pulse_t_));
  // Taken from the current size on every tick, so the button keeps swelling around its centre even
  // if layout or text changes its size.
  button->set_pivot_offset(button->get_size() * 0.5f);
  button->set_scale(engine::Vec2(scale, scale));
}

// --- buttons and leaving ---

void StartScreen::connect_buttons() {
  struct Press {
    engine::Button* button;
    const char* text;  // null: the layout's own
    void (StartScreen::*handler)();
  } presses[] = {
      {start_button_.get(), "1v1决斗", &StartScreen::_on_start_button_pressed},
      {multiplayer_button_.get(), "多人对战", &StartScreen::_on_multiplayer_button_pressed},
      {wheel_battle_button_.get(), "车轮战", &StartScreen::_on_wheel_battle_button_pressed},
      {settings_button_.get(), nullptr, &StartScreen::_on_settings_button_pressed},
      {sponsor_button_.get(), nullptr, &StartScreen::_on_sponsor_button_pressed},
  };
  for (const Press& p : presses) {
    if (!p.button) continue;
    if (p.text) p.button->set_text(p.text);
    // Copied out because the lambda outlives both the loop and the local table that p refers to.
    auto handler = p.handler;
    p.button->pressed.connect([this, handler] { (this->*handler)(); }, this);
  }
}

// Not a plain query: a refusal also opens the agreement dialog, so call it only in response to an
// attempt to leave.
bool StartScreen::_can_leave_start_screen() {
  if (_is_user_agreement_accepted()) return true;
  _show_user_agreement();
  return false;
}

void StartScreen::leave_to(const char* scene) {
  if (!_can_leave_start_screen()) return;
  // A scene that cannot be loaded is logged by the cache and the screen stays.
  SceneCache::change_to(get_tree(), scene);
}

void StartScreen::_on_start_button_pressed() { leave_to(CHARACTER_SELECT_SCENE); }
void StartScreen::_on_multiplayer_button_pressed() { leave_to(MULTIPLAYER_SETUP_SCENE); }
void StartScreen::_on_wheel_battle_button_pressed() { leave_to(WHEEL_BATTLE_SETUP_SCENE); }
void StartScreen::_on_settings_button_pressed() { leave_to(SETTINGS_SCENE); }
void StartScreen::_on_sponsor_button_pressed() { _show_sponsor_modal(); }

// --- the gate ---

void StartScreen::_show_start_gate() {
  if (!_is_user_agreement_accepted()) {
    _show_user_agreement();
    return;
  }
  _show_start_announcement_once();
}

// Opens at most one dialog per call. On the first visit of a run the announcement opens and the
// free notice waits; on a later visit the mark is set, so control falls through to the free
// notice. A hidden announcement or a missing root takes the same path.
void StartScreen::_show_start_announcement_once() {
  engine::Node* root = get_tree() ? get_tree()->root() : nullptr;
  if (_is_start_announcement_hidden() || !root || root->get_meta(ANNOUNCEMENT_SHOWN_MARK).as_bool()) {
    _show_free_notice_once();
    return;
  }
  // Marked before opening, so leaving the screen without confirming still counts as shown for this
  // run.
  root->set_meta(ANNOUNCEMENT_SHOWN_MARK, true);
  _show_start_announcement();
}

// Last step of the chain. Without a root there is nowhere to record the mark, so nothing is shown.
void StartScreen::_show_free_notice_once() {
  engine::Node* root = get_tree() ? get_tree()->root() : nullptr;
  if (_is_free_notice_hidden() || !root || root->get_meta(FREE_NOTICE_SHOWN_MARK).as_bool()) return;
  root->set_meta(FREE_NOTICE_SHOWN_MARK, true);
  _show_free_notice();
}

// --- answers file ---

bool StartScreen::_is_user_agreement_accepted() const {
  if (start_screen_config::read_flag(AGREEMENT_CONFIG_SECTION, AGREEMENT_ACCEPTED_KEY)) return true;
  engine::Node* root = get_tree() ? get_tree()->root() : nullptr;
  return root && root->get_meta(AGREEMENT_UNSAVED_MARK).as_bool();
}

bool StartScreen::_is_start_announcement_hidden() const {
  return start_screen_config::read_flag(ANNOUNCEMENT_CONFIG_SECTION, ANNOUNCEMENT_HIDE_KEY);
}

bool StartScreen::_is_free_notice_hidden() const {
  return start_screen_config::read_flag(FREE_NOTICE_CONFIG_SECTION, FREE_NOTICE_HIDE_KEY);
}

void StartScreen::_set_user_agreement_accepted() {
  if (start_screen_config::write_flag(AGREEMENT_CONFIG_SECTION, AGREEMENT_ACCEPTED_KEY)) return;
  // A read-only or full user folder must not lock every mode for the whole run.
  engine::log_warning("StartScreen: the accepted agreement could not be saved; it holds for this run only");
  if (engine::Node* root = get_tree() ? get_tree()->root() : nullptr) root->set_meta(AGREEMENT_UNSAVED_MARK, true);
}

// The result of the save is not needed here: if it fails, the run mark still holds back a repeat,
// and the announcement returns at the next start.
void StartScreen::_set_start_announcement_hidden() {
  start_screen_config::write_flag(ANNOUNCEMENT_CONFIG_SECTION, ANNOUNCEMENT_HIDE_KEY);
}

void StartScreen::_set_free_notice_hidden() {
  start_screen_config::write_flag(FREE_NOTICE_CONFIG_SECTION, FREE_NOTICE_HIDE_KEY);
}

// --- layout ---

std::unique_ptr<StartScreen> make_start_screen() {
  auto screen = std::make_unique<StartScreen>();
  auto* bg = screen->make_child<engine::ColorRect>(StartScreen::BACKGROUND_COLOR, "Background");
  bg->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  bg->set_mouse_filter(engine::MouseFilter::Ignore);
  auto* center = screen->make_child<engine::CenterContainer>("MenuCenter");
  center->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  center->set_mouse_filter(engine::MouseFilter::Ignore);
  auto* stack = center->make_child<engine::VBoxContainer>("MenuStack");
  stack->set_separation(18.0f);
  stack->set_mouse_filter(engine::MouseFilter::Ignore);
  stack->make_child<engine::Label>("", "Title");
  auto* gap = stack->make_child<engine::Control>("TitleGap");
  gap->set_custom_minimum_size(engine::Vec2(0, 22));
  gap->set_mouse_filter(engine::MouseFilter::Ignore);
  // Array order is the order from top to bottom in the stack. The button names complete the paths
  // used by setup_visuals, so rename both together.
  struct Row {
    const char* row;
    const char* button;
    const char* text;
  } rows[] = {{"StartRow", "StartButton", ""},
              {"MultiplayerRow", "MultiplayerButton", ""},
              {"WheelBattleRow", "WheelBattleButton", ""},
              {"SettingsRow", "SettingsButton", "设置"}};
  for (const Row& r : rows) {
    auto* row = stack->make_child<engine::HBoxContainer>(r.row);
    row->set_alignment(engine::BoxAlignment::Center);
    row->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* button = row->make_child<engine::Button>(r.text, r.button);
    button->set_custom_minimum_size(engine::Vec2(340, 74));
  }
  return screen;
}

// The explicit conversion hands ownership over as a base Node pointer, since the lambda would
// otherwise return a pointer to StartScreen.
ARENA_REGISTER_SCENE(StartScreen::SCENE_PATH, [] { return std::unique_ptr<engine::Node>(make_start_screen()); });

}  // namespace game
