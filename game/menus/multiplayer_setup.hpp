#pragma once
// The team melee setup (`scenes/ui/multiplayer_setup`): two to eight
// coloured teams of up to ten fighters each. A press on a character card adds
// that fighter to the active team; "选择" makes another team active; a right
// click on a member tile (a double tap on phones) removes that member; "+
// 添加阵营" and "✖" add and delete teams. "开始游戏" (once two teams have
// members; past 15 fighters after a warning) hands every team, empty ones
// too, to BattleSetup and changes to the battle stage; "返回" discards the
// teams and goes back to the start screen.
//
// Three kinds of paged area slide horizontally: the 3 x 3 character grid,
// the row of two team cards and, on each card, its 2 x 2 member grid. Only
// what a page shows is built. Off phones the mouse wheel pages the member
// area under the pointer, else the character panel, else the team panel.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/ui.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/fighter/fighter_preparation.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/menus/drifting_actor_layer.hpp"
#include "game/menus/fighter_tile.hpp"
#include "game/menus/menu_parts.hpp"
#include "game/menus/page_slide.hpp"

namespace game {

class MultiplayerSetup : public engine::Control {
 public:
  static constexpr const char* SCENE_PATH = "scenes/ui/multiplayer_setup";
  static constexpr const char* START_SCREEN_SCENE = "scenes/ui/start_screen";
  static constexpr const char* BATTLE_STAGE_SCENE = "scenes/battle/battle_stage";
  static constexpr engine::Color BACKGROUND_COLOR = engine::Color::rgba8(0x0b, 0x63, 0xb6);

  static constexpr int CHARS_PER_PAGE = 9;
  static constexpr int CHAR_COLUMNS = 3;
  static constexpr int TEAMS_PER_PAGE = 2;
  static constexpr int TEAM_MEMBERS_PER_PAGE = 4;
  static constexpr int MEMBER_COLUMNS = 2;
  static constexpr int MIN_TEAMS = BattleSetup::MIN_TEAMS;
  static constexpr int MAX_TEAMS = BattleSetup::MAX_TEAMS;
  static constexpr int MAX_TEAM_MEMBERS = BattleSetup::MAX_TEAM_MEMBERS;
  // A start with more fighters than this asks first.
  static constexpr int HIGH_ACTOR_COUNT = 15;
  static constexpr std::array<const char*, 8> TEAM_DEFAULT_NAMES = {"红队", "蓝队", "绿队", "黄队",
                                                                    "紫队", "橙队", "青队", "粉队"};
  static constexpr std::array<engine::Color, 8> TEAM_COLORS = {
      engine::Color::rgba8(0xff, 0x55, 0x55), engine::Color::rgba8(0x4e, 0xa3, 0xff),
      engine::Color::rgba8(0x57, 0xdf, 0x7b), engine::Color::rgba8(0xf4, 0xc5, 0x6a),
      engine::Color::rgba8(0xc7, 0x8c, 0xff), engine::Color::rgba8(0xff, 0x9a, 0x56),
      engine::Color::rgba8(0x20, 0xc9, 0x97), engine::Color::rgba8(0xff, 0x65, 0xa3)};

  // --- animation timings and distances ---
  static constexpr double CHAR_SLIDE_SECONDS = 0.22;
  static constexpr double MEMBER_SLIDE_SECONDS = 0.22;
  static constexpr double TEAM_SLIDE_BASE_SECONDS = 0.22;
  static constexpr double TEAM_SLIDE_SECONDS_PER_PAGE = 0.06;
  static constexpr double TEAM_SLIDE_MAX_SECONDS = 0.48;
  static constexpr float CHAR_GAP = 12.0f;
  static constexpr float TEAM_GAP = 12.0f;
  static constexpr float MEMBER_GAP = 10.0f;
  // Room between the member tiles and the clip of their area, for the tiles' soft edges.
  static constexpr float MEMBER_INSET = 3.0f;
  static constexpr float CHAR_FALLBACK_WIDTH = 400.0f;
  static constexpr float TEAM_FALLBACK_WIDTH = 400.0f;
  static constexpr float MEMBER_FALLBACK_WIDTH = 200.0f;
  static constexpr float REFILL_DISTANCE = 60.0f;
  static constexpr double REFILL_SECONDS = 0.2;
  static constexpr double REFILL_FADE_SECONDS = 0.15;
  static constexpr double TAIL_FADE_SECONDS = 0.15;
  static constexpr double DELETE_HOVER_SCALE = 1.25;
  static constexpr double DELETE_HOVER_SECONDS = 0.15;
  static constexpr double DISABLED_BUTTON_OPACITY = 0.5;

  // --- texts ---
  static constexpr const char* TITLE_TEXT = "多人混战";
  static constexpr const char* START_TEXT = "开始游戏";
  static constexpr const char* BACK_TEXT = "返回";
  static constexpr const char* CHAR_HEADING_TEXT = "选择角色";
  static constexpr const char* ADD_TEAM_TEXT = "+ 添加阵营";
  static constexpr const char* DELETE_TEAM_TEXT = "✖";
  static constexpr const char* SELECT_TEXT = "选择";
  static constexpr const char* SELECTED_TEXT = "✓ 已选中";
  static constexpr const char* TEAM_HEADER_FORMAT = "%s (%d人)";
  static constexpr const char* UNKNOWN_CARD_NAME = "未知角色";
  static constexpr const char* UNKNOWN_MEMBER_NAME = "角色";
  static constexpr const char* DESCRIPTION_FORMAT =
      "[center]当前阵营：[color=#%s]%s[/color]。点击“选择”可切换阵营，点击左侧角色即可加入该阵营，%s角色头像可取消[/center]";
  static constexpr const char* DESKTOP_REMOVE_GESTURE = "右键";
  static constexpr const char* MOBILE_REMOVE_GESTURE = "双击";
  static constexpr const char* WARNING_TITLE = "\u26a0\ufe0f 人数过多提示";
  static constexpr const char* WARNING_FORMAT =
      "这场战斗将会有%d个人，人数过多有可能会导致地图无法容纳所有角色从而导致某些角色出界。出界的角色将会立刻死亡！";
  static constexpr const char* WARNING_BACK_TEXT = "返回";
  static constexpr const char* WARNING_CONTINUE_TEXT = "继续";

  // What one team card on screen is made of.
  struct TeamCard {
    engine::Weak<engine::PanelContainer> card;
    engine::Weak<engine::Label> header;
    engine::Weak<engine::Button> delete_button;
    engine::Weak<engine::Button> select_button;
    engine::Weak<engine::Control> member_area;
    menu_parts::PagingRow member_paging;
  };

  MultiplayerSetup();

  void _ready() override;
  void _process(double delta) override;

  // --- the team list ---
  void _init_default_teams();
  TeamConfig _make_team_config() const;
  int _get_unused_team_color_index() const;
  void _on_char_card_pressed(const std::string& actor_path);
  void _remove_member_at_slot(int team_index, int slot);
  void _on_select_team_pressed(int team_index);
  void _on_add_team_pressed();
  void _on_delete_team_pressed(int team_index);
  bool _can_start_battle() const;
  int _get_total_actor_count() const;
  void _on_start_pressed();
  void _show_high_actor_count_warning(int count);
  void _start_battle();
  void _on_back_pressed();

  // --- what is shown ---
  void _update_description();
  void _update_buttons();
  void _update_all();
  void show_char_page(int page);
  void show_team_page(int page);
  void show_member_page(int team_index, int page);

  static engine::Color team_color(std::int64_t color_index);
  std::string description_markup() const;

  // --- what tests and tools look at ---
  const std::vector<TeamConfig>& teams() const { return _teams; }
  int active_team_index() const { return _active_team_index; }
  int char_page() const { return _char_page; }
  int team_page() const { return _team_page; }
  int member_page(int team_index) const;
  const std::vector<ActorCatalogEntry>& actor_entries() const { return _actor_entries; }
  // The card built for a team, if it is on the team row shown.
  const TeamCard* team_card(int team_index) const;
  // The character cards of the page shown, in page order.
  std::vector<engine::Button*> char_cards() const;
  // The member tiles a team's card shows, in page order.
  std::vector<engine::Button*> member_tiles(int team_index) const;
  engine::Control* char_panel() const { return char_panel_.get(); }
  engine::Control* char_area() const { return char_area_.get(); }
  engine::Control* team_area() const { return team_area_.get(); }
  engine::Button* start_button() const { return start_button_.get(); }
  engine::Button* back_button() const { return back_button_.get(); }
  engine::Button* add_team_button() const { return add_team_button_.get(); }
  engine::Button* char_prev_button() const { return char_paging_.prev.get(); }
  engine::Button* char_next_button() const { return char_paging_.next.get(); }
  engine::Button* team_prev_button() const { return team_paging_.prev.get(); }
  engine::Label* char_page_label() const { return char_paging_.label.get(); }
  engine::Label* team_page_label() const { return team_paging_.label.get(); }
  engine::RichTextLabel* description() const { return description_.get(); }
  engine::Control* warning_dialog() const { return warning_.get(); }
  engine::Label* warning_message() const { return warning_message_.get(); }
  engine::Button* warning_back_button() const { return warning_back_.get(); }
  engine::Button* warning_continue_button() const { return warning_continue_.get(); }
  bool is_char_sliding() const { return char_slide_.is_running(); }
  bool is_team_sliding() const { return team_slide_.is_running(); }
  bool is_member_sliding(int team_index) const;
  const DriftingActorLayer& drift() const { return drift_; }

 private:
  struct Sizes;

  void build_controls();
  void build_header(engine::Control* column);
  engine::Control* build_char_panel(engine::Control* row);
  engine::Control* build_team_panel(engine::Control* row);
  engine::Control* build_char_grid(int page);
  engine::Control* build_team_row(int page);
  void build_team_card(engine::Control* row, int team_index);
  engine::Control* build_member_grid(engine::Control* area, int team_index, int page);
  void style_char_card(engine::Button* card) const;
  void style_team_card(int team_index);
  void update_team_card_counts(int team_index);
  void rebuild_char_grid();
  void rebuild_team_row();
  void refill_team_row();
  void fade_out_tail_card(int deleted_index, int place);
  void set_team_area_clipping(bool on);
  void on_wheel(const engine::InputEvent& event, int area_kind, int team_index, engine::Control* source);

  std::vector<ActorCatalogEntry> _actor_entries;
  std::vector<TeamConfig> _teams;
  int _active_team_index = 0;
  int _char_page = 0;
  int _team_page = 0;
  std::vector<int> _team_member_pages;  // parallel to _teams

  DriftingActorLayer drift_;
  SlideHandle char_slide_;
  SlideHandle team_slide_;
  std::map<int, SlideHandle> _member_slides;
  std::map<int, TeamCard> _team_cards;
  std::vector<fighter_tile::GridCell> _char_cards;
  // Each kind of fighter chosen here, decoding on other threads while the
  // player goes on choosing, so the battle starts without waiting for it.
  ChosenFighters chosen_;

  engine::Weak<engine::ColorRect> background_;
  engine::Weak<engine::RichTextLabel> description_;
  engine::Weak<engine::Button> back_button_;
  engine::Weak<engine::Button> start_button_;
  engine::Weak<engine::Control> char_panel_;
  engine::Weak<engine::Control> char_area_;
  menu_parts::PagingRow char_paging_;
  engine::Weak<engine::Control> team_panel_;
  engine::Weak<engine::Button> add_team_button_;
  engine::Weak<engine::Control> team_area_;
  menu_parts::PagingRow team_paging_;
  engine::Weak<engine::Control> warning_;
  engine::Weak<engine::Label> warning_message_;
  engine::Weak<engine::Button> warning_back_;
  engine::Weak<engine::Button> warning_continue_;
};

std::unique_ptr<MultiplayerSetup> make_multiplayer_setup();

}  // namespace game
