/*
 * Keeps a small state (whose turn it is, the pending pick, both confirmed picks and the page) and
 * redraws the screen's controls from it. _ready builds the control tree once; after that a press
 * changes the state and calls _update_ui, which brings cards, tiles, hint and confirm button into
 * line. Confirming copies the pending pick into the stored picks and BattleSetup, then either
 * hands the turn to the second player or changes scene. Page turns replace the tile grid alone and
 * leave the picks untouched. Controls are held through weak handles, so they are checked before
 * use.
 */
#include "game/menus/character_select.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/core/scene_cache.hpp"
#include "game/audio/menu_audio.hpp"
#include "game/menus/menu_parts.hpp"
#include "game/menus/menu_style.hpp"

// The typed pointer is released and wrapped again as a Node pointer, so ownership passes to
// whoever calls the factory.
ARENA_REGISTER_SCENE(game::CharacterSelect::SCENE_PATH,
                     [] { return std::unique_ptr<engine::Node>(game::make_character_select().release()); });

namespace game {

// Filled by position in for_platform, so a field added or moved here needs the same change in both
// lists. In the desktop list, 360 is side_column_width, 34 and 24 are the panel margins, 42 to 26
// the four fonts, and 36 and 24 the page margins.
struct CharacterSelect::Sizes {
  fighter_tile::Look tile;
  engine::Vec2 confirm;
  int confirm_font;
  engine::Vec2 back;
  int back_font;
  engine::Vec2 paging;
  int paging_font;
  float side_column_width;
  float panel_margin_sides, panel_margin_ends;
  int title_font, vs_font, hint_font, phase_font;
  float page_margin_sides, page_margin_ends;

  static Sizes for_platform() {
    if (SceneCache::is_mobile_platform())
      return {{165, 116, 17}, {320, 84}, 32, {380, 68}, 30, {48, 40}, 20, 440, 18, 14, 56, 46, 26, 34, 6, 4};
    return {{118, 76, 15}, {220, 58}, 22, {300, 48}, 22, {40, 34}, 18, 360, 34, 24, 42, 34, 20, 26, 36, 24};
  }
};

namespace {

constexpr float kNormalBorder = 2.0f;
// Must stay different from kNormalBorder: is_pending_look recognises a pending tile by this exact
// width.
constexpr float kPendingBorder = 4.0f;
constexpr engine::Color kTileFill = engine::Color(0.05f, 0.1f, 0.19f, 0.82f);
constexpr engine::Color kPanelFill = engine::Color(0.02f, 0.08f, 0.18f, 0.55f);
constexpr engine::Color kDisabledFill = engine::Color::rgba8(0x3a, 0x3f, 0x47);
constexpr engine::Color kDisabledText = engine::Color::rgba8(0x8a, 0x90, 0x99);
constexpr engine::Color kVsGold = engine::Color::rgba8(0xff, 0xd7, 0x6a);

engine::StyleBox tile_box(engine::Color fill, engine::Color border, float width) {
  return menu_style::panel_box(fill, border, width);
}

// Mixes 22% of the given colour into the tile fill and adds a glow in the same colour. Pending
// tiles and the active card share this look.
engine::StyleBox glow_box(engine::Color colour, float width) {
  return menu_style::with_glow(tile_box(kTileFill.lerp(colour, 0.22f), colour, width), colour.with_alpha(0.55f), 14.0f);
}

}  // namespace

CharacterSelect::CharacterSelect() : engine::Control("CharacterSelect") {
  set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
}

std::unique_ptr<CharacterSelect> make_character_select() { return std::make_unique<CharacterSelect>(); }

void CharacterSelect::_ready() {
  engine::rng().randomize();
  BattleSetup* setup = BattleSetup::instance();
  if (setup) {
    // The duel is reset before anything is shown, so both sides choose afresh. Without a
    // BattleSetup the entry list stays empty and the controls are still built.
    setup->reset_duel();
    _actor_entries = setup->get_available_actor_entries();
  }
  drift_.load_actor_textures();
  // The controls come first because the later steps use their handles: the drift layer takes
  // background_, and build_page_grid returns at once without grid_area_.
  build_controls();
  drift_.setup_drift_layer(this, background_.get());
  build_page_grid(_char_page);
  update_paging();
  _update_ui();
  menu_parts::finish_ready(this, {START_SCREEN_SCENE, BATTLE_STAGE_SCENE});
}

void CharacterSelect::_process(double delta) { drift_.tick_drifters(delta); }

// --- building ---

void CharacterSelect::build_controls() {
  Sizes s = Sizes::for_platform();
  background_ = menu_parts::backdrop(this, BACKGROUND_COLOR);

  auto* page = menu_parts::layout_child<engine::MarginContainer>(this, "Page");
  page->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  page->set_margins(s.page_margin_sides, s.page_margin_ends, s.page_margin_sides, s.page_margin_ends);
  auto* centre = menu_parts::layout_child<engine::CenterContainer>(page, "Center");
  auto* row = menu_parts::layout_child<engine::HBoxContainer>(centre, "Row");
  row->set_separation(28.0f);
  build_fighter_panel(row);
  build_side_column(row);
}

engine::Control* CharacterSelect::build_fighter_panel(engine::Control* row) {
  Sizes s = Sizes::for_platform();
  auto* panel = row->make_child<engine::PanelContainer>("FighterPanel");
  panel->set_style(menu_style::panel_box(kPanelFill, engine::Color(1, 1, 1, 0.16f), 1.0f, 18.0f));
  panel->set_v_size_flags(engine::SIZE_SHRINK_CENTER);
  panel->gui_input.connect([this](const engine::InputEvent& e) { on_panel_input(e); }, this);
  fighter_panel_ = panel;

  auto* margin = menu_parts::layout_child<engine::MarginContainer>(panel, "Margin");
  margin->set_margins(s.panel_margin_sides, s.panel_margin_ends, s.panel_margin_sides, s.panel_margin_ends);
  auto* column = menu_parts::layout_child<engine::VBoxContainer>(margin, "Column");
  column->set_separation(14.0f);

  hint_label_ = menu_parts::label(column, "Hint", HINT_TEXT, s.hint_font);

  float side = s.tile.side;
  auto* area = column->make_child<engine::Control>("GridArea");
  // Reserves room for a full page, so a page with fewer fighters does not shrink the panel. A tile
  // side of 118 gives 4 * 118 + 3 * 12 = 508 wide and 3 * 118 + 2 * 12 = 378 high.
  area->set_custom_minimum_size(engine::Vec2(GRID_COLUMNS * side + (GRID_COLUMNS - 1) * GRID_GAP,
                                             GRID_ROWS * side + (GRID_ROWS - 1) * GRID_GAP));
  area->set_h_size_flags(engine::SIZE_SHRINK_CENTER);
  // During a page slide two grids lie side by side, one partly outside this area; clipping hides
  // what sticks out.
  area->set_clip_contents(true);
  // Lets wheel events over the grid travel on to the panel, whose gui_input handler turns the
  // page.
  area->set_mouse_filter(engine::MouseFilter::Pass);
  grid_area_ = area;

  paging_ = menu_parts::paging_row(column, s.paging, s.paging_font,
                                   [this](int direction) { _animate_char_page_slide(direction); }, this);
  return panel;
}

void CharacterSelect::build_side_column(engine::Control* row) {
  Sizes s = Sizes::for_platform();
  auto* column = menu_parts::layout_child<engine::VBoxContainer>(row, "SideColumn");
  column->set_custom_minimum_size(engine::Vec2(s.side_column_width, 0));
  column->set_alignment(engine::BoxAlignment::Center);
  column->set_separation(18.0f);

  // The outline grows with the font but is at least 3: font 42 gives 6, font 56 gives 8.
  menu_parts::label(column, "Title", TITLE_TEXT, s.title_font)->set_outline(std::max(3, s.title_font / 7), menu_parts::TEXT_OUTLINE);
  phase_label_ = menu_parts::label(column, "Phase", "", s.phase_font);

  auto* cards = menu_parts::layout_child<engine::HBoxContainer>(column, "Cards");
  cards->set_alignment(engine::BoxAlignment::Center);
  cards->set_separation(14.0f);
  for (int player = 0; player < 2; ++player) {
    // Added at the start of the second round, so that the row's order becomes first card, versus
    // label, second card.
    if (player == 1) menu_parts::label(cards, "Versus", VS_TEXT, s.vs_font, kVsGold);
    auto* card = cards->make_child<engine::PanelContainer>(player == 0 ? "P1Card" : "P2Card");
    card->set_custom_minimum_size(engine::Vec2(s.tile.side, s.tile.side));
    card->set_mouse_filter(engine::MouseFilter::Ignore);
    // Only the panel is set here. shown_path stays without a value, which makes the first
    // update_card fill the card even when the path is empty.
    cards_[player].panel = card;
  }

  auto* confirm = column->make_child<engine::Button>("确定", "ConfirmButton");
  menu_style::apply_flat(confirm, menu_style::GOLD, menu_style::GOLD_TEXT, s.confirm_font);
  // The button needs its own disabled look because it is disabled whenever there is no pending
  // pick, including at the start of each player's turn.
  confirm->style().disabled = engine::theme::flat_box(kDisabledFill, engine::Color(1, 1, 1, 0.12f), 1.0f, 12.0f, 10.0f);
  confirm->style().font_disabled = kDisabledText;
  confirm->set_custom_minimum_size(s.confirm);
  confirm->set_h_size_flags(engine::SIZE_SHRINK_CENTER);
  confirm->pressed.connect([this] { _on_confirm_pressed(); }, this);
  confirm_button_ = confirm;

  auto* back = column->make_child<engine::Button>("返回", "BackButton");
  menu_style::apply_flat(back, menu_style::RED, engine::Color::white(), s.back_font);
  back->set_custom_minimum_size(s.back);
  back->set_h_size_flags(engine::SIZE_SHRINK_CENTER);
  back->pressed.connect([this] { _on_back_pressed(); }, this);
  back_button_ = back;
}

engine::Control* CharacterSelect::build_page_grid(int page) {
  engine::Control* area = grid_area_.get();
  if (!area) return nullptr;
  // The list describes the newest grid only. While a slide runs, the outgoing tiles may still be
  // on screen but are no longer restyled or found by actor_button.
  _actor_buttons.clear();
  engine::Control* grid = fighter_tile::build_page_grid(
      area, _actor_entries, page, CHARS_PER_PAGE, GRID_COLUMNS, GRID_GAP, Sizes::for_platform().tile,
      fighter_tile::default_animation_image, UNKNOWN_NAME, [this](const std::string& p) { _on_actor_button_pressed(p); },
      this, _actor_buttons);
  // A pending pick outlives page turns, so its tile has to get the glow back when its page is
  // built again.
  for (const fighter_tile::GridCell& cell : _actor_buttons)
    if (engine::Button* b = cell.button.get()) style_fighter_button(b, cell.path == _selected_actor_path);
  return grid;
}

// --- looks ---

void CharacterSelect::style_fighter_button(engine::Button* button, bool pending) const {
  // Sets the look anew from the current player's colour, so one call both marks a tile and unmarks
  // it. A pending tile looks alike in its states, and hovering does not hide the mark.
  engine::Color colour = PLAYER_COLORS[static_cast<std::size_t>(_current_player)];
  engine::ButtonStyle& style = button->style();
  if (pending) {
    fighter_tile::set_all_states(style, glow_box(colour, kPendingBorder));
    return;
  }
  style.normal = tile_box(kTileFill, BUTTON_OUTLINE, kNormalBorder);
  style.disabled = style.normal;
  style.hover = tile_box(kTileFill.lightened(0.08f), colour, kNormalBorder);
  style.pressed = tile_box(kTileFill.darkened(0.3f), colour, kNormalBorder);
}

// Reads the style on the button instead of comparing paths, so it reports what is drawn. The
// border must also have the current player's colour; a glow left from the other player's turn
// would not count.
bool CharacterSelect::is_pending_look(const engine::Button* button) const {
  if (!button) return false;
  const engine::StyleBox& box = button->style().normal;
  return box.border_width == kPendingBorder && box.border_color == PLAYER_COLORS[static_cast<std::size_t>(_current_player)];
}

void CharacterSelect::update_card(int player) {
  Card& card = cards_[static_cast<std::size_t>(player)];
  engine::PanelContainer* panel = card.panel.get();
  if (!panel) return;
  bool active = player == _current_player;
  engine::Color colour = PLAYER_COLORS[static_cast<std::size_t>(player)];
  panel->set_style(active ? glow_box(colour, 3.0f) : tile_box(kTileFill, CARD_OUTLINE, 1.5f));
  // The active card previews the pending pick, the other shows its confirmed one. When P1 confirms
  // a fighter, card 0 switches from the pending path to the stored path; both are equal, so its
  // contents are kept.
  const std::string& path = (active && !_selected_actor_path.empty()) ? _selected_actor_path
                                                                       : _player_actor_paths[static_cast<std::size_t>(player)];
  // The frame style was already set above, so a change of turn alone still moves the highlight
  // without rebuilding portrait and name.
  if (card.shown_path && *card.shown_path == path) return;
  card.shown_path = path;
  for (engine::Node* child : panel->get_children()) child->detach_and_free();
  Sizes s = Sizes::for_platform();
  if (path.empty()) {
    fighter_tile::fill(panel, nullptr, EMPTY_CARD_TEXT, s.tile);
    return;
  }
  fighter_tile::fill(panel, fighter_tile::default_animation_image(definition_of(path)), name_of(path), s.tile);
}

// --- what is shown ---

void CharacterSelect::_update_ui() {
  // Writes the whole state to the controls and changes none of it, so it can be called after any
  // change. The state must be final before the call.
  engine::Color colour = PLAYER_COLORS[static_cast<std::size_t>(_current_player)];
  if (engine::Label* phase = phase_label_.get()) {
    // Players count from 0 in code and from 1 on screen.
    phase->set_text(engine::strfmt(PHASE_FORMAT, _current_player + 1));
    phase->set_font_color(colour);
  }
  // Both cards are updated because a confirmation takes the glow from one and gives it to the
  // other.
  update_card(0);
  update_card(1);
  for (const fighter_tile::GridCell& cell : _actor_buttons)
    if (engine::Button* b = cell.button.get()) style_fighter_button(b, cell.path == _selected_actor_path);
  if (engine::Label* hint = hint_label_.get())
    hint->set_text(_selected_actor_path.empty() ? std::string(HINT_TEXT)
                                                : engine::strfmt(HINT_PICKED_FORMAT, name_of(_selected_actor_path).c_str()));
  if (engine::Button* confirm = confirm_button_.get()) confirm->set_disabled(_selected_actor_path.empty());
  update_paging();
}

void CharacterSelect::update_paging() { paging_.update(_char_page, page_count()); }

// The result must be at least 1, even with no fighters: _animate_char_page_slide clamps to 0 ..
// page_count() - 1, and std::clamp needs an upper bound not below the lower one.
int CharacterSelect::page_count() const {
  return page_slide::page_count(static_cast<int>(_actor_entries.size()), CHARS_PER_PAGE);
}

const ActorDefinition* CharacterSelect::definition_of(const std::string& path) const {
  return fighter_tile::find_definition(_actor_entries, path);
}

std::string CharacterSelect::name_of(const std::string& path) const {
  return fighter_tile::display_name(definition_of(path), UNKNOWN_NAME);
}

// --- actions ---

void CharacterSelect::_on_actor_button_pressed(const std::string& actor_path) {
  _selected_actor_path = actor_path;
  // Runs on the press and not on the confirmation, which gives the decoding a head start. A
  // fighter that is then swapped for another has been prepared too.
  chosen_.prepare(actor_path);
  _update_ui();
}

void CharacterSelect::_on_confirm_pressed() {
  // The button is disabled without a pick, but this method is public and can be called directly.
  if (_selected_actor_path.empty()) return;
  // The pick is stored under the current player's index, so this must come before the turn
  // changes. The local copy feeds the card, the BattleSetup copy goes to the duel.
  _player_actor_paths[static_cast<std::size_t>(_current_player)] = _selected_actor_path;
  if (BattleSetup* setup = BattleSetup::instance()) setup->set_player_actor_path(_current_player, _selected_actor_path);
  if (_current_player == 0) {
    _current_player = 1;
    // Clearing the pending pick makes the second player start with no marked tile and a disabled
    // confirm button.
    _selected_actor_path.clear();
    _update_ui();
    return;
  }
  SceneCache::change_to(get_tree(), BATTLE_STAGE_SCENE);
}

// A pick already stored in BattleSetup is not undone here; _ready resets the duel when the screen
// is next opened.
void CharacterSelect::_on_back_pressed() { SceneCache::change_to(get_tree(), START_SCREEN_SCENE); }

void CharacterSelect::_animate_char_page_slide(int direction) {
  engine::Control* area = grid_area_.get();
  if (!area) return;
  float shift = page_slide::area_width(area, area->get_combined_minimum_size().x) + page_slide::PAGE_GAP;
  // A running slide is settled before the new page is built, and also when the press turns out to
  // lead nowhere.
  engine::Control* outgoing = page_slide::settle(area, slide_);
  int target = std::clamp(_char_page + direction, 0, page_count() - 1);
  // At either end the clamp returns the same page: on page 0, direction -1 gives clamp(-1) = 0, so
  // no grid is built.
  if (target == _char_page) return;
  // Set before update_paging, which reads it.
  _char_page = target;
  update_paging();
  engine::Control* incoming = build_page_grid(target);
  page_slide::slide(area, slide_, outgoing, incoming, direction > 0 ? shift : -shift, PAGE_SLIDE_SECONDS);
}

void CharacterSelect::on_panel_input(const engine::InputEvent& e) {
  int step = menu_parts::wheel_step(e);
  if (SceneCache::is_mobile_platform() || step == 0) return;
  // Only a wheel step that turns pages is consumed; other input over the panel is left alone.
  if (engine::Control* panel = fighter_panel_.get()) panel->accept_event();
  _animate_char_page_slide(step);
}

// --- what tests and tools look at ---

engine::Button* CharacterSelect::actor_button(const std::string& path) const {
  // Searches the shown page only, so a fighter on another page gives null although it exists.
  for (const fighter_tile::GridCell& cell : _actor_buttons)
    if (cell.path == path) return cell.button.get();
  return nullptr;
}

std::vector<engine::Button*> CharacterSelect::page_buttons() const {
  std::vector<engine::Button*> out;
  for (const fighter_tile::GridCell& cell : _actor_buttons)
    if (engine::Button* b = cell.button.get()) out.push_back(b);
  return out;
}

// Gives an empty string when the card or its label is gone. player_card keeps only the lowest bit
// of the index, so 2 would read card 0.
std::string CharacterSelect::player_card_text(int player) const {
  engine::Control* card = player_card(player);
  auto* name = card ? card->find_child_of_type<engine::Label>() : nullptr;
  return name ? name->get_text() : std::string();
}

bool CharacterSelect::player_card_has_image(int player) const {
  engine::Control* card = player_card(player);
  return card && card->find_child_of_type<engine::TextureRect>() != nullptr;
}

// Tells the cards apart by their shadow: update_card gives the glowing box to the current player's
// card and a plain box to the other.
bool CharacterSelect::is_player_card_active(int player) const {
  auto* card = dynamic_cast<engine::PanelContainer*>(player_card(player));
  return card && card->get_style().shadow_size > 0.0f;
}

}  // namespace game
