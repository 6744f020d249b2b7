#pragma once
// The duel's character select (`scenes/ui/character_select`): P1 picks a
// fighter and confirms, then P2 does; P2's confirmation starts the battle.
// A press on a fighter button makes it the pending pick of the player whose
// turn it is; "确定" stores it in BattleSetup; "返回" goes back to the start
// screen at any time. Both players may choose the same fighter.
//
// The fighters are shown twelve to a page (4 x 3); "←", "→" and, off
// phones, the mouse wheel over the fighter panel turn the page with a short
// slide. Only the page shown has buttons. The screen builds every control in
// code when it becomes ready, over the drifting-portrait background.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/ui.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/fighter/fighter_preparation.hpp"
#include "game/menus/drifting_actor_layer.hpp"
#include "game/menus/fighter_tile.hpp"
#include "game/menus/menu_parts.hpp"
#include "game/menus/page_slide.hpp"

namespace game {

class CharacterSelect : public engine::Control {
 public:
  static constexpr const char* SCENE_PATH = "scenes/ui/character_select";
  static constexpr const char* START_SCREEN_SCENE = "scenes/ui/start_screen";
  static constexpr const char* BATTLE_STAGE_SCENE = "scenes/battle/battle_stage";
  static constexpr engine::Color BACKGROUND_COLOR = engine::Color::rgba8(0x0b, 0x63, 0xb6);
  static constexpr std::array<engine::Color, 2> PLAYER_COLORS = {engine::Color::rgba8(0x4e, 0xa3, 0xff),
                                                                 engine::Color::rgba8(0xff, 0x66, 0x5e)};
  static constexpr engine::Color BUTTON_OUTLINE = engine::Color::rgba8(0x3f, 0x4a, 0x5e);
  static constexpr engine::Color CARD_OUTLINE = engine::Color::rgba8(0x3a, 0x45, 0x57);
  static constexpr int CHARS_PER_PAGE = 12;
  static constexpr int GRID_COLUMNS = 4;
  static constexpr int GRID_ROWS = 3;
  static constexpr float GRID_GAP = 12.0f;
  static constexpr double PAGE_SLIDE_SECONDS = 0.22;

  static constexpr const char* TITLE_TEXT = "1v1 决斗";
  static constexpr const char* PHASE_FORMAT = "P%d 选择角色";
  static constexpr const char* VS_TEXT = "VS";
  static constexpr const char* EMPTY_CARD_TEXT = "待选择";
  static constexpr const char* HINT_TEXT = "点击头像框后确认";
  static constexpr const char* HINT_PICKED_FORMAT = "已选择：%s";
  static constexpr const char* UNKNOWN_NAME = "未知角色";

  CharacterSelect();

  void _ready() override;
  void _process(double delta) override;

  void _on_actor_button_pressed(const std::string& actor_path);
  void _on_confirm_pressed();
  void _on_back_pressed();
  void _update_ui();
  // Turns one page back (-1) or on (+1), with a slide.
  void _animate_char_page_slide(int direction);
  int page_count() const;

  // --- what tests and tools look at ---
  int current_player() const { return _current_player; }
  const std::string& selected_actor_path() const { return _selected_actor_path; }
  const std::vector<ActorCatalogEntry>& actor_entries() const { return _actor_entries; }
  int char_page() const { return _char_page; }
  // The buttons of the page shown, by data path (in page order).
  engine::Button* actor_button(const std::string& path) const;
  std::vector<engine::Button*> page_buttons() const;
  bool is_pending_look(const engine::Button* button) const;
  engine::Control* grid_area() const { return grid_area_.get(); }
  engine::Control* fighter_panel() const { return fighter_panel_.get(); }
  bool is_page_sliding() const { return slide_.is_running(); }
  engine::Label* phase_label() const { return phase_label_.get(); }
  engine::Label* hint_label() const { return hint_label_.get(); }
  engine::Label* page_label() const { return paging_.label.get(); }
  engine::Button* confirm_button() const { return confirm_button_.get(); }
  engine::Button* back_button() const { return back_button_.get(); }
  engine::Button* prev_page_button() const { return paging_.prev.get(); }
  engine::Button* next_page_button() const { return paging_.next.get(); }
  engine::Control* player_card(int player) const { return cards_[player & 1].panel.get(); }
  // What a player's card shows: the fighter's name, or "待选择".
  std::string player_card_text(int player) const;
  bool player_card_has_image(int player) const;
  bool is_player_card_active(int player) const;
  const DriftingActorLayer& drift() const { return drift_; }

 private:
  struct Sizes;
  struct Card {
    engine::Weak<engine::PanelContainer> panel;
    // The fighter the card shows now (empty: "待选择"); none before the first update.
    std::optional<std::string> shown_path;
  };

  void build_controls();
  engine::Control* build_fighter_panel(engine::Control* row);
  void build_side_column(engine::Control* row);
  // A fresh page grid of the page `page`, as the area's last child.
  engine::Control* build_page_grid(int page);
  void update_paging();
  void update_card(int player);
  void style_fighter_button(engine::Button* button, bool pending) const;
  std::string name_of(const std::string& path) const;
  const ActorDefinition* definition_of(const std::string& path) const;
  void on_panel_input(const engine::InputEvent& event);

  int _current_player = 0;
  std::string _selected_actor_path;
  std::array<std::string, 2> _player_actor_paths;
  // Each fighter picked here decodes on other threads while the players go on
  // choosing, so the duel starts without waiting for it.
  ChosenFighters chosen_;
  std::vector<ActorCatalogEntry> _actor_entries;
  int _char_page = 0;
  std::vector<fighter_tile::GridCell> _actor_buttons;

  DriftingActorLayer drift_;
  SlideHandle slide_;
  engine::Weak<engine::ColorRect> background_;
  engine::Weak<engine::Control> fighter_panel_;
  engine::Weak<engine::Control> grid_area_;
  engine::Weak<engine::Label> hint_label_;
  menu_parts::PagingRow paging_;
  engine::Weak<engine::Label> phase_label_;
  engine::Weak<engine::Button> confirm_button_;
  engine::Weak<engine::Button> back_button_;
  std::array<Card, 2> cards_;
};

std::unique_ptr<CharacterSelect> make_character_select();

}  // namespace game
