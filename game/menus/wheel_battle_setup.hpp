#pragma once
// The wheel battle setup (`scenes/ui/wheel_battle_setup`): two ordered
// rosters of up to ten fighters, built by dragging fighter cards onto roster
// slots and slots onto slots; a right press (a double tap on phones) removes
// a fighter. In "人机大战" the viewer builds team 0 and the computer's team 1
// is drawn in a 3 s roll when "开始游戏" is pressed, 0.8 s before the launch;
// in "自定义" the viewer builds both and the launch follows the press.
// The launch hands both rosters to BattleSetup's wheel configuration and
// changes to the wheel battle stage; "返回" goes back to the start screen.
//
// From the roll's start until the launch the start and mode buttons are off
// and team 0's slots take no drag, drop or removal; the launch checks the
// start rule again, so what leaves the screen is always two filled rosters.
// Team names are kept as typed (trimmed at both ends); where one is put into
// a message it is cut with "…" so no line overflows.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_player.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/platform.hpp"
#include "engine/ui/ui.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/fighter/fighter_preparation.hpp"
#include "game/menus/drifting_actor_layer.hpp"
#include "game/menus/fighter_tile.hpp"
#include "game/menus/menu_parts.hpp"
#include "game/menus/wheel_roster_drag.hpp"

namespace game {

enum class WheelMode { PVE = 0, CUSTOM = 1 };

class WheelBattleSetup : public engine::Control {
 public:
  static constexpr const char* SCENE_PATH = "scenes/ui/wheel_battle_setup";
  static constexpr const char* START_SCENE = "scenes/ui/start_screen";
  static constexpr const char* WHEEL_BATTLE_STAGE_SCENE = "scenes/battle/wheel_battle_stage";
  static constexpr engine::Color BACKGROUND_COLOR = engine::Color::rgba8(0x0b, 0x63, 0xb6);
  static constexpr const char* ROLL_SOUND_PATH = "assets/ui/sfx/wheel_roll.mp3";
  static constexpr const char* CONFIRM_SOUND_PATH = "assets/ui/sfx/wheel_confirm.mp3";

  static constexpr int CHARS_PER_PAGE = 9;
  static constexpr int CHAR_COLUMNS = 3;
  static constexpr int MAX_ROSTER_SIZE = 10;
  static constexpr int ROSTER_COLUMNS = 5;
  static constexpr double ROLL_DURATION = 3.0;
  static constexpr double ROLL_INTERVAL = 0.08;
  static constexpr double PRE_LAUNCH_DELAY = 0.8;
  static constexpr int DRAW_ATTEMPTS = 50;

  static constexpr std::array<const char*, 2> DEFAULT_TEAM_NAMES = {"碰碰队", "乱斗队"};
  static constexpr std::array<engine::Color, 2> TEAM_ACCENTS = {engine::Color::rgba8(0x38, 0xbd, 0xf8),
                                                                engine::Color::rgba8(0xf4, 0x3f, 0x5e)};
  static constexpr std::array<engine::Color, 2> FILLED_SLOT_FILLS = {engine::Color::rgba8(0x1e, 0x3a, 0x8a),
                                                                     engine::Color::rgba8(0x88, 0x13, 0x37)};
  static constexpr std::array<engine::Color, 2> FILLED_SLOT_BORDERS = {engine::Color::rgba8(0x60, 0xa5, 0xfa),
                                                                       engine::Color::rgba8(0xf4, 0x3f, 0x5e)};
  static constexpr engine::Color EMPTY_SLOT_FILL = engine::Color::rgba8(0x1e, 0x29, 0x3b, 0x80);
  static constexpr engine::Color EMPTY_SLOT_BORDER = engine::Color::rgba8(0x33, 0x41, 0x55);
  static constexpr engine::Color FILLED_NUMBER_COLOR = engine::Color::rgba8(0xfb, 0xbf, 0x24);
  static constexpr engine::Color EMPTY_NUMBER_COLOR = engine::Color::rgba8(0x64, 0x74, 0x8b);
  static constexpr engine::Color MODE_ON_FILL = engine::Color::rgba8(0x25, 0x63, 0xeb);
  static constexpr engine::Color MODE_OFF_TEXT = engine::Color::rgba8(0x94, 0xa3, 0xb8);
  static constexpr engine::Color START_GOLD = engine::Color::rgba8(0xe9, 0xb8, 0x4d);
  static constexpr double LOCK_VEIL_OPACITY = 0.65;
  static constexpr double WARNING_VEIL_OPACITY = 0.78;
  static constexpr double DISABLED_BUTTON_OPACITY = 0.5;

  // --- texts ---
  static constexpr const char* TITLE_PVE_TEXT = "车轮战 · 人机大战";
  static constexpr const char* TITLE_CUSTOM_TEXT = "车轮战 · 自定义";
  static constexpr const char* START_TEXT = "开始游戏";
  static constexpr const char* PVE_TEXT = "人机大战";
  static constexpr const char* CUSTOM_TEXT = "自定义";
  static constexpr const char* DESCRIPTION_PVE_FORMAT =
      "[center][color=#f8fcff]配置阵容挑战电脑。拖动角色头像入队与调整顺序，[color=#ffd76a]%s[/color]移除角色，同阵营不重复。[/color][/center]";
  static constexpr const char* DESCRIPTION_CUSTOM_FORMAT =
      "[center][color=#f8fcff]自定义两队公平对决。拖动角色头像入队与调整顺序，[color=#ffd76a]%s[/color]移除角色，同阵营不重复。[/color][/center]";
  static constexpr const char* DESKTOP_REMOVE_GESTURE = "右键";
  static constexpr const char* MOBILE_REMOVE_GESTURE = "双击";
  static constexpr const char* CHAR_HEADING_TEXT = "角色列表 (3×3)";
  static constexpr const char* PAGE_FORMAT = "%d / %d";
  static constexpr const char* VS_TEXT = "— VS —";
  static constexpr const char* NAME_PLACEHOLDER = "输入阵容名称";
  static constexpr const char* LOCK_TEXT = "🔒 电脑阵容 (点击【开始游戏】自动随机生成)";
  static constexpr const char* WARNING_OK_TEXT = "确定";
  static constexpr const char* PVE_START_WARNING = "请至少在【%s】中选择 1 个出战角色！";
  static constexpr const char* CUSTOM_START_WARNING = "【%s】和【%s】都需要至少选择 1 个出战角色！";
  static constexpr const char* ALREADY_IN_TEAM_WARNING = "%s 中已包含 [%s]！";
  static constexpr const char* ALREADY_IN_OTHER_TEAM_WARNING = "[%s] 已存在于 %s！";
  static constexpr const char* UNKNOWN_NAME = "未知";
  static constexpr const char* UNKNOWN_SLOT_NAME = "角色";

  WheelBattleSetup();

  void _ready() override;
  void _process(double delta) override;

  // --- what the roster controls use ---
  void _show_warning(const std::string& message);
  void _update_team_cards();
  const ActorCatalogEntry* _find_actor_entry(const std::string& path) const;
  static std::shared_ptr<engine::Texture> _get_actor_avatar(const ActorDefinition* definition);
  static std::string _get_actor_name(const ActorDefinition* definition);
  // Adds, moves, reorders or refuses by the roster rules; rebuilds the slots after every change.
  void handle_drop(const engine::Value& payload, int target_team, int target_slot);
  // Removal on a press of `button` on a slot (desktop: right; phones: right or a double tap).
  void _on_slot_pointer_pressed(int team, int slot, engine::MouseButton button, bool double_click);
  // No drag, drop or removal: team 1 in "人机大战", team 0 from the roll's start until the launch.
  bool is_team_locked(int team) const;

  // --- actions ---
  void _on_start_pressed();
  void _on_mode_pressed(WheelMode mode);
  void _on_back_pressed();
  void _set_team_name(int team, const std::string& typed);

  // The computer's roster against the viewer's `player` roster: `count`
  // different fighters in random order, none in the slot where the viewer
  // has the same one (a catalog of one fighter fields that same fighter).
  static std::vector<std::string> draw_computer_roster(const std::vector<ActorCatalogEntry>& entries,
                                                       const std::vector<std::string>& player, int count,
                                                       engine::Random& random);

  // --- state, for tests and tools ---
  WheelMode current_mode() const { return _current_mode; }
  const std::array<std::string, 2>& team_names() const { return _team_names; }
  const std::vector<std::string>& roster(int team) const { return _team_rosters.at(static_cast<std::size_t>(team)); }
  // Tests and tools set a roster directly; the slots follow.
  void set_roster(int team, std::vector<std::string> paths);
  const std::vector<ActorCatalogEntry>& actor_entries() const { return _actor_entries; }
  int char_page() const { return _char_page; }
  int char_page_count() const;
  bool is_rolling() const { return _is_rolling; }
  bool is_launch_pending() const { return _launch_left.has_value(); }

  // --- controls, for tests and tools ---
  engine::Button* back_button() const { return header_.back.get(); }
  engine::Button* start_button() const { return header_.start.get(); }
  engine::Label* title_label() const { return header_.title.get(); }
  engine::Button* mode_button(WheelMode mode) const { return mode_buttons_[static_cast<std::size_t>(mode)].get(); }
  engine::RichTextLabel* description() const { return description_.get(); }
  engine::Control* char_panel() const { return char_panel_.get(); }
  std::vector<CharCardDragHandler*> char_cards() const;
  // The cells of the page shown, cards and placeholders, in page order.
  int char_cell_count() const;
  engine::Button* char_prev_button() const { return char_paging_.prev.get(); }
  engine::Button* char_next_button() const { return char_paging_.next.get(); }
  engine::Label* char_page_label() const { return char_paging_.label.get(); }
  RosterSlotDragHandler* roster_slot(int team, int slot) const;
  engine::LineEdit* name_field(int team) const { return name_fields_[static_cast<std::size_t>(team)].get(); }
  engine::Control* lock_veil() const { return lock_veil_.get(); }
  engine::Control* warning_box() const { return warning_.get(); }
  engine::Label* warning_message() const { return warning_message_.get(); }
  engine::Button* warning_ok_button() const { return warning_ok_.get(); }
  engine::AudioPlayer* roll_player() const { return roll_player_.get(); }
  engine::AudioPlayer* confirm_player() const { return confirm_player_.get(); }
  const DriftingActorLayer& drift() const { return drift_; }

 private:
  struct Sizes;

  void build_controls();
  void build_mode_row(engine::Control* column);
  void build_char_panel(engine::Control* row);
  void build_roster_panel(engine::Control* row);
  void build_team_card(engine::Control* column, int team);
  void build_warning_box();
  void build_sounds();
  void build_slot(engine::Control* grid, int team, int slot);
  void _update_all();
  void update_title_and_description();
  void update_mode_buttons();
  void update_action_buttons();
  void show_char_page(int page);
  void rebuild_char_grid();
  void on_char_panel_input(const engine::InputEvent& event);

  void start_roll();
  void advance_roll(double delta);
  void finish_roll();
  void stop_roll();
  void cancel_launch();
  // The start rule: true when the rosters may go; otherwise shows its warning.
  bool check_start_rule();
  void launch();

  // Names as they go into a message: cut to fit the warning's line.
  std::string shown_team_name(int team) const;
  std::string shown_actor_name(const std::string& path) const;

  WheelMode _current_mode = WheelMode::PVE;
  std::vector<ActorCatalogEntry> _actor_entries;
  std::array<std::string, 2> _team_names = {DEFAULT_TEAM_NAMES[0], DEFAULT_TEAM_NAMES[1]};
  std::array<std::vector<std::string>, 2> _team_rosters;
  // Each fighter put on a roster decodes on other threads while the screen
  // shows, so the battle starts without waiting for it.
  ChosenFighters chosen_;
  int _char_page = 0;
  bool _is_mobile = false;
  bool _is_rolling = false;
  double _roll_time_left = 0.0;
  double _roll_countdown = 0.0;
  int _roll_target_count = 0;
  std::optional<double> _launch_left;  // game seconds to the launch, while one is pending

  DriftingActorLayer drift_;
  engine::Weak<engine::ColorRect> background_;
  menu_parts::HeaderRow header_;
  std::array<engine::Weak<engine::Button>, 2> mode_buttons_;
  engine::Weak<engine::RichTextLabel> description_;
  engine::Weak<engine::Control> char_panel_;
  engine::Weak<engine::Control> char_area_;
  menu_parts::PagingRow char_paging_;
  std::array<engine::Weak<engine::LineEdit>, 2> name_fields_;
  std::array<engine::Weak<engine::GridContainer>, 2> slot_grids_;
  engine::Weak<engine::Control> lock_veil_;
  engine::Weak<engine::Control> warning_;
  engine::Weak<engine::Label> warning_message_;
  engine::Weak<engine::Button> warning_ok_;
  engine::Weak<engine::AudioPlayer> roll_player_;
  engine::Weak<engine::AudioPlayer> confirm_player_;
};

std::unique_ptr<WheelBattleSetup> make_wheel_battle_setup();

}  // namespace game
