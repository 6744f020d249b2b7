/*
 * Runs the screen where a player picks fighters into teams before a multiplayer battle. _teams
 * holds the choice and _team_member_pages, kept at the same length and order, holds the page shown
 * for each team. Presses and wheel steps change this state first; then either _update_all rebuilds
 * both panels or a slide, refill or fade moves just the part that changed. Built widgets are
 * reached through weak references in _team_cards and _char_cards, which describe the newest page
 * and not one still sliding out. Starting the battle writes the teams to BattleSetup and changes
 * the scene.
 */
#include "game/menus/multiplayer_setup.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "game/core/scene_cache.hpp"
#include "game/audio/menu_audio.hpp"
#include "game/menus/menu_parts.hpp"
#include "game/menus/menu_style.hpp"

// The registry wants a pointer to the base Node, so release() hands ownership from the typed
// pointer to the new one; nothing is freed in between.
ARENA_REGISTER_SCENE(game::MultiplayerSetup::SCENE_PATH,
                     [] { return std::unique_ptr<engine::Node>(game::make_multiplayer_setup().release()); });

namespace game {

// Measures that differ between mobile and desktop. It is filled by position in for_platform, so a
// new or moved field has to be changed in both rows there at the same place.
struct MultiplayerSetup::Sizes {
  fighter_tile::Look char_look;
  fighter_tile::Look member_look;
  float team_card_width;
  engine::Vec2 header_button;
  int header_font, title_font, description_font, heading_font;
  engine::Vec2 paging;
  int paging_font, team_font;
  float select_height;
  int select_font;
  float add_height;
  int add_font;
  float delete_side;
  float page_margin_sides, page_margin_ends;

  // Builds the table anew on each call and keeps nothing, so callers just fetch it where they
  // build widgets.
  static Sizes for_platform() {
    if (SceneCache::is_mobile_platform())
      return {{140, 90, 17}, {118, 74, 16}, 300, {180, 52}, 26, 36, 22, 24, {48, 36}, 20, 22, 40, 21, 46, 23, 36, 10, 6};
    return {{132, 84, 15}, {112, 70, 14}, 300, {150, 46}, 22, 34, 18, 22, {40, 30}, 18, 20, 34, 17, 42, 20, 30, 24, 16};
  }
};

namespace {

constexpr engine::Color kPanelFill = engine::Color(0.02f, 0.08f, 0.18f, 0.55f);
constexpr engine::Color kTileFill = engine::Color(0.05f, 0.1f, 0.19f, 0.82f);
constexpr engine::Color kTileBorder = engine::Color::rgba8(0x3f, 0x4a, 0x5e);
constexpr engine::Color kDeleteRed = engine::Color::rgba8(0xff, 0x4d, 0x4d);
constexpr engine::Color kDeleteGrey = engine::Color::rgba8(0x6b, 0x72, 0x80);
// Border of a team card at rest; the active card uses three times this, 4.5.
constexpr float kThinBorder = 1.5f;

// Unscoped on purpose of use: the values pass as the plain int area_kind of on_wheel, where
// kTeamPanel is what falls to the default case.
enum WheelArea { kMemberArea, kCharPanel, kTeamPanel };

using menu_style::panel_box;
using menu_style::with_glow;

// Six lowercase hex digits without a leading sign, for the colour in the description's markup: red
// 255, green 77, blue 77 gives "ff4d4d".
std::string hex6(engine::Color c) { return engine::strfmt("%02x%02x%02x", c.r8(), c.g8(), c.b8()); }

}  // namespace

// Builds no widgets yet; they are made in _ready, once the fighter entries and the teams exist.
MultiplayerSetup::MultiplayerSetup() : engine::Control("MultiplayerSetup") {
  set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  drift_ = DriftingActorLayer(drift_params(72.0, 128.0, 0.18));
}

std::unique_ptr<MultiplayerSetup> make_multiplayer_setup() { return std::make_unique<MultiplayerSetup>(); }

// Wraps any index into 0 to 7, negative ones too. C++ gives -1 % 8 = -1, so 8 is added and the
// remainder taken again: -1 becomes 7, and 9 becomes 1. TEAM_COLORS therefore needs at least eight
// entries.
engine::Color MultiplayerSetup::team_color(std::int64_t color_index) {
  std::int64_t i = ((color_index % 8) + 8) % 8;
  return TEAM_COLORS[static_cast<std::size_t>(i)];
}

// The order matters: entries and teams are filled before the panels that show them, build_controls
// sets background_ before the drift layer uses it, and _update_all comes after because
// build_controls leaves the character and team areas empty.
void MultiplayerSetup::_ready() {
  engine::rng().randomize();
  if (BattleSetup* setup = BattleSetup::instance()) {
    setup->reset_multiplayer();
    _actor_entries = setup->get_available_actor_entries();
  }
  drift_.load_actor_textures();
  _init_default_teams();
  build_controls();
  drift_.setup_drift_layer(this, background_.get());
  _update_all();
  menu_parts::finish_ready(this, {START_SCREEN_SCENE, BATTLE_STAGE_SCENE});
}

void MultiplayerSetup::_process(double delta) { drift_.tick_drifters(delta); }

// --- the team list ---

void MultiplayerSetup::_init_default_teams() {
  // Teams are added one by one, since each new config picks its colour by looking at those already
  // in _teams: the first gets 0, the second 1.
  _teams.clear();
  _team_member_pages.clear();
  for (int i = 0; i < MIN_TEAMS; ++i) {
    _teams.push_back(_make_team_config());
    _team_member_pages.push_back(0);
  }
  _active_team_index = 0;
}

// Gives the lowest colour index no team uses, so a deleted team's colour comes back first: with 0
// and 2 taken the result is 1. The 0 at the end is reached when all are taken;
// _on_add_team_pressed stops at MAX_TEAMS before that.
int MultiplayerSetup::_get_unused_team_color_index() const {
  for (int c = 0; c < MAX_TEAMS; ++c) {
    bool used = std::any_of(_teams.begin(), _teams.end(), [c](const TeamConfig& t) { return t.color_index == c; });
    if (!used) return c;
  }
  return 0;
}

// The default name goes with the colour and not with the place in the list, so a team added after
// a deletion takes the freed colour together with its name.
TeamConfig MultiplayerSetup::_make_team_config() const {
  TeamConfig team;
  team.color_index = _get_unused_team_color_index();
  team.name = TEAM_DEFAULT_NAMES[static_cast<std::size_t>(team.color_index)];
  return team;
}

// Answers 0 for an index outside the list, so callers need no check of their own before reading.
int MultiplayerSetup::member_page(int team_index) const {
  if (team_index < 0 || team_index >= static_cast<int>(_team_member_pages.size())) return 0;
  return _team_member_pages[static_cast<std::size_t>(team_index)];
}

// Adds the fighter to the active team, which may sit on a page that is not shown. The same fighter
// can be added again, as nothing looks for duplicates; only MAX_TEAM_MEMBERS limits the team.
void MultiplayerSetup::_on_char_card_pressed(const std::string& actor_path) {
  if (actor_path.empty() || _teams.empty()) return;
  TeamConfig& team = _teams[static_cast<std::size_t>(_active_team_index)];
  if (static_cast<int>(team.actor_paths.size()) >= MAX_TEAM_MEMBERS) return;
  int card_page = _active_team_index / TEAMS_PER_PAGE;
  // Read before the fighter is added, to compare the page on view with the one the new fighter
  // lands on.
  int shown_member_page = member_page(_active_team_index);
  team.actor_paths.push_back(actor_path);
  chosen_.prepare(actor_path);
  // Page of the last member. If a page held 4, the fourth member would give (4 - 1) / 4 = 0 and
  // the fifth (5 - 1) / 4 = 1.
  int new_member_page = (static_cast<int>(team.actor_paths.size()) - 1) / TEAM_MEMBERS_PER_PAGE;
  // A team out of view is brought in by sliding the row, and its card is built with the new member
  // count. A new member page slides inside the card. Otherwise nothing has to move and a full
  // rebuild will do, which also covers the two updates at the end.
  if (card_page != _team_page) {
    show_team_page(card_page);
  } else if (new_member_page > shown_member_page) {
    show_member_page(_active_team_index, new_member_page);
    // show_member_page leaves the header text alone, so the member count in it is brought up to
    // date here.
    update_team_card_counts(_active_team_index);
  } else {
    _update_all();
    return;
  }
  _update_description();
  _update_buttons();
}

// Erasing moves the later members down by one slot, so the tiles must be built again afterwards,
// by a slide or by _update_all.
void MultiplayerSetup::_remove_member_at_slot(int team_index, int slot) {
  if (team_index < 0 || team_index >= static_cast<int>(_teams.size())) return;
  std::vector<std::string>& paths = _teams[static_cast<std::size_t>(team_index)].actor_paths;
  if (slot < 0 || slot >= static_cast<int>(paths.size())) return;
  paths.erase(paths.begin() + slot);
  int pages = page_slide::page_count(static_cast<int>(paths.size()), TEAM_MEMBERS_PER_PAGE);
  // True when the removal emptied the page on view. If a page held 4, taking one of 5 members away
  // while page 1 is shown leaves one page, and the card slides back to page 0.
  if (member_page(team_index) >= pages && team_card(team_index)) {
    show_member_page(team_index, pages - 1);
    update_team_card_counts(team_index);
    _update_description();
    _update_buttons();
    return;
  }
  _update_all();
}

// Needs a full update because the active team's colour also shows in the description and in the
// hover look of the character cards.
void MultiplayerSetup::_on_select_team_pressed(int team_index) {
  if (team_index < 0 || team_index >= static_cast<int>(_teams.size())) return;
  _active_team_index = team_index;
  _update_all();
}

// The new team goes to the end of the list and the active team stays as it was. If the new team
// opens a page beyond the one shown, the row slides there; otherwise the row is rebuilt in place.
void MultiplayerSetup::_on_add_team_pressed() {
  if (static_cast<int>(_teams.size()) >= MAX_TEAMS) return;
  _teams.push_back(_make_team_config());
  _team_member_pages.push_back(0);
  int page = (static_cast<int>(_teams.size()) - 1) / TEAMS_PER_PAGE;
  if (page > _team_page) {
    show_team_page(page);
    _update_buttons();
  } else {
    _update_all();
  }
  _update_description();
}

// Removes a team while more than MIN_TEAMS remain, then picks the smallest change on screen that
// leaves right cards behind.
void MultiplayerSetup::_on_delete_team_pressed(int team_index) {
  int count = static_cast<int>(_teams.size());
  if (count <= MIN_TEAMS || team_index < 0 || team_index >= count) return;
  // Page, place and the two flags are taken while team_index still names the team to delete; after
  // the erase it names the next one or none.
  int shown_page = _team_page;
  bool was_last = team_index == count - 1;
  int place = team_index % TEAMS_PER_PAGE;
  bool was_active = team_index == _active_team_index;

  _teams.erase(_teams.begin() + team_index);
  // Both lists lose the same index, or later teams would take over a neighbour's member page.
  _team_member_pages.erase(_team_member_pages.begin() + team_index);
  count -= 1;
  // Keeps the same team active when one before it goes: active 3 with 1 deleted becomes 2. If the
  // active team itself goes, the one that moves into its place takes over, or the new last one:
  // deleting 2 of 3 teams' indices 0 to 2 gives min(2, 1) = 1.
  if (_active_team_index > team_index) {
    --_active_team_index;
  } else if (was_active) {
    _active_team_index = std::min(team_index, count - 1);
  }

  // Three cases: the page on view no longer exists, so the row slides back; the last team left, so
  // no other card moves and its card just fades; or later teams move up, so the row is built again
  // with new indices.
  int page = page_slide::clamp_page(shown_page, count, TEAMS_PER_PAGE);
  if (page != shown_page) {
    show_team_page(page);
  } else if (was_last) {
    fade_out_tail_card(team_index, place);
  } else {
    refill_team_row();
  }
  _update_description();
  _update_buttons();
  // The character cards are not rebuilt on any of these ways except the fallback to _update_all,
  // and cards beside a faded one stay too, so they get the new active team's look here.
  if (was_active) {
    for (const fighter_tile::GridCell& cell : _char_cards)
      if (engine::Button* b = cell.button.get()) style_char_card(b);
    for (auto& [index, refs] : _team_cards) style_team_card(index);
  }
}

// Needs two teams with at least one fighter each; empty teams do not count but do not block the
// start either.
bool MultiplayerSetup::_can_start_battle() const {
  return std::count_if(_teams.begin(), _teams.end(), [](const TeamConfig& t) { return !t.actor_paths.empty(); }) >= 2;
}

int MultiplayerSetup::_get_total_actor_count() const {
  int total = 0;
  for (const TeamConfig& t : _teams) total += static_cast<int>(t.actor_paths.size());
  return total;
}

// Checks the rule itself and does not lean on the start button's look. A total equal to
// HIGH_ACTOR_COUNT still starts at once; the warning needs one more.
void MultiplayerSetup::_on_start_pressed() {
  if (!_can_start_battle()) return;
  int total = _get_total_actor_count();
  if (total > HIGH_ACTOR_COUNT) {
    _show_high_actor_count_warning(total);
    return;
  }
  _start_battle();
}

// Hands over the records before the scene change, in list order and with empty teams included. The
// warning's continue button comes straight here, past the checks in _on_start_pressed.
void MultiplayerSetup::_start_battle() {
  engine::ValueList records;
  for (const TeamConfig& t : _teams) records.push_back(t.to_value());
  if (BattleSetup* setup = BattleSetup::instance()) setup->configure_multiplayer(records);
  SceneCache::change_to(get_tree(), BATTLE_STAGE_SCENE);
}

// Leaves without writing the teams to BattleSetup, which is done in _start_battle.
void MultiplayerSetup::_on_back_pressed() {
  if (BattleSetup* setup = BattleSetup::instance()) setup->reset_duel();
  SceneCache::change_to(get_tree(), START_SCREEN_SCENE);
}

void MultiplayerSetup::_show_high_actor_count_warning(int count) {
  // The dialog is built at the first warning and then hidden and shown again, so its handlers are
  // connected once.
  if (!warning_.get()) {
    Sizes s = Sizes::for_platform();
    engine::VBoxContainer* column = nullptr;
    engine::Control* veil = menu_parts::modal_box(this, "HighActorCountWarning", engine::Color(0.0f, 0.0f, 0.0f, 0.72f),
                                                  SceneCache::is_mobile_platform() ? 720.0f : 560.0f, column);
    menu_parts::label(column, "Title", WARNING_TITLE, s.header_font + 4, engine::Color::rgba8(0xff, 0xd7, 0x6a));
    auto* message = menu_parts::label(column, "Message", "", s.description_font + 2);
    message->set_align(engine::HAlign::Left, engine::VAlign::Top);
    message->set_wrap(true);
    warning_message_ = message;
    auto* answers = menu_parts::layout_child<engine::HBoxContainer>(column, "Answers");
    answers->set_alignment(engine::BoxAlignment::Center);
    answers->set_separation(24.0f);
    // Makes one answer button; the handlers look up warning_ when pressed, which is why it can be
    // set after both buttons exist.
    auto answer = [&](const char* text, engine::Color fill, auto handler) {
      auto* b = answers->make_child<engine::Button>(text, "Answer");
      menu_style::apply_flat(b, fill, engine::Color::white(), s.header_font);
      b->set_custom_minimum_size(s.header_button);
      b->pressed.connect(handler, this);
      return b;
    };
    warning_back_ = answer(WARNING_BACK_TEXT, menu_style::GREY, [this] {
      if (engine::Control* w = warning_.get()) w->hide();
    });
    warning_continue_ = answer(WARNING_CONTINUE_TEXT, menu_style::RED, [this] {
      if (engine::Control* w = warning_.get()) w->hide();
      _start_battle();
    });
    warning_ = veil;
  }
  // Set at every showing, since the dialog is reused and the count may have changed.
  if (engine::Label* message = warning_message_.get()) message->set_text(engine::strfmt(WARNING_FORMAT, count));
  menu_parts::show_modal(this, warning_.get());
}

// --- what is shown ---

std::string MultiplayerSetup::description_markup() const {
  // Without a team the text falls back to white and an empty name. The three values must keep the
  // order of the places in DESCRIPTION_FORMAT.
  const TeamConfig* active = _teams.empty() ? nullptr : &_teams[static_cast<std::size_t>(_active_team_index)];
  engine::Color colour = active ? team_color(active->color_index) : engine::Color::white();
  return engine::strfmt(DESCRIPTION_FORMAT, hex6(colour).c_str(), active ? active->name.c_str() : "",
                        SceneCache::is_mobile_platform() ? MOBILE_REMOVE_GESTURE : DESKTOP_REMOVE_GESTURE);
}

void MultiplayerSetup::_update_description() {
  if (engine::RichTextLabel* d = description_.get()) d->set_text(description_markup());
}

// Brings buttons and paging rows in line with the state without rebuilding anything, so it can run
// in the middle of a page change. It has to follow the change of the page numbers and counts it
// reads.
void MultiplayerSetup::_update_buttons() {
  menu_parts::set_enabled_look(start_button_.get(), _can_start_battle(), DISABLED_BUTTON_OPACITY);
  menu_parts::set_enabled_look(add_team_button_.get(), static_cast<int>(_teams.size()) < MAX_TEAMS, DISABLED_BUTTON_OPACITY);
  char_paging_.update(_char_page, page_slide::page_count(static_cast<int>(_actor_entries.size()), CHARS_PER_PAGE));
  team_paging_.update(_team_page, page_slide::page_count(static_cast<int>(_teams.size()), TEAMS_PER_PAGE));
  for (auto& [index, refs] : _team_cards) {
    // The next line reads _teams by this index, so a card whose index lies past the end is passed
    // over.
    if (index >= static_cast<int>(_teams.size())) continue;
    int count = static_cast<int>(_teams[static_cast<std::size_t>(index)].actor_paths.size());
    refs.member_paging.update(member_page(index), page_slide::page_count(count, TEAM_MEMBERS_PER_PAGE));
    if (engine::Button* del = refs.delete_button.get()) {
      bool can_delete = static_cast<int>(_teams.size()) > MIN_TEAMS;
      del->set_disabled(!can_delete);
      del->style().font_normal = del->style().font_hover = del->style().font_pressed = can_delete ? kDeleteRed : kDeleteGrey;
      // A disabled button ignores the hover tween, including the one that shrinks it, so a button
      // that was enlarged under the pointer is set back here.
      if (!can_delete) del->set_scale(engine::Vec2(1.0f, 1.0f));
    }
  }
}

// The team page is clamped before the row is built from it, and the buttons come last because they
// write to the cards that rebuild_team_row has just made.
void MultiplayerSetup::_update_all() {
  _update_description();
  rebuild_char_grid();
  _team_page = page_slide::clamp_page(_team_page, static_cast<int>(_teams.size()), TEAMS_PER_PAGE);
  rebuild_team_row();
  _update_buttons();
}

void MultiplayerSetup::rebuild_char_grid() {
  engine::Control* area = char_area_.get();
  if (!area) return;
  // Stopped first, so that the slide does not go on moving pages that are about to be freed.
  char_slide_.kill();
  for (engine::Node* child : area->get_children()) child->detach_and_free();
  // Clamped before building, so a shorter entry list cannot leave the grid on a page that is gone.
  _char_page = page_slide::clamp_page(_char_page, static_cast<int>(_actor_entries.size()), CHARS_PER_PAGE);
  build_char_grid(_char_page);
}

void MultiplayerSetup::rebuild_team_row() {
  engine::Control* area = team_area_.get();
  if (!area) return;
  team_slide_.kill();
  // The slide's end callback is what normally turns clipping off; after a kill it is done here.
  set_team_area_clipping(false);
  for (engine::Node* child : area->get_children()) child->detach_and_free();
  build_team_row(_team_page);
}

// Clipping hides the parts of the rows outside the area while they slide. At rest it is off, so
// that the glow around the active card is not cut at the edge.
void MultiplayerSetup::set_team_area_clipping(bool on) {
  if (engine::Control* area = team_area_.get()) area->set_clip_contents(on);
}

// --- slides ---

void MultiplayerSetup::show_char_page(int page) {
  engine::Control* area = char_area_.get();
  int pages = page_slide::page_count(static_cast<int>(_actor_entries.size()), CHARS_PER_PAGE);
  // std::clamp needs its upper bound to be no less than 0, so page_count has to give at least 1
  // even for an empty list.
  page = std::clamp(page, 0, pages - 1);
  // A step past the first or last page clamps to the page already shown and ends here without a
  // slide.
  if (!area || page == _char_page) return;
  // Settled before the new grid is made, so that quick steps start from one page at rest and not
  // from a half finished slide.
  engine::Control* outgoing = page_slide::settle(area, char_slide_);
  int old = _char_page;
  _char_page = page;
  _update_buttons();
  engine::Control* incoming = build_char_grid(page);
  // One page width plus the gap, so the two pages follow each other with the usual spacing; the
  // sign carries the direction.
  float shift = page_slide::area_width(area, CHAR_FALLBACK_WIDTH) + CHAR_GAP;
  page_slide::slide(area, char_slide_, outgoing, incoming, page > old ? shift : -shift, CHAR_SLIDE_SECONDS);
}

// Can jump over several pages at once, as when a fighter goes to an active team far from the page
// on view.
void MultiplayerSetup::show_team_page(int page) {
  engine::Control* area = team_area_.get();
  int pages = page_slide::page_count(static_cast<int>(_teams.size()), TEAMS_PER_PAGE);
  page = std::clamp(page, 0, pages - 1);
  if (!area || page == _team_page) return;
  engine::Control* outgoing = page_slide::settle(area, team_slide_);
  int moved = page - _team_page;
  _team_page = page;
  engine::Control* incoming = build_team_row(page);
  // Comes after the build, so that the new cards get their delete and paging states too.
  _update_buttons();
  // The distance grows with the pages moved: from page 0 to 2 it is two widths and two gaps, and
  // going back makes it negative. The time grows as well but stops at TEAM_SLIDE_MAX_SECONDS.
  float shift = static_cast<float>(moved) * (page_slide::area_width(area, TEAM_FALLBACK_WIDTH) + TEAM_GAP);
  double seconds = std::clamp(TEAM_SLIDE_BASE_SECONDS + TEAM_SLIDE_SECONDS_PER_PAGE * std::abs(moved),
                              TEAM_SLIDE_BASE_SECONDS, TEAM_SLIDE_MAX_SECONDS);
  // Without an outgoing row there is nothing to hide, so clipping stays off.
  set_team_area_clipping(outgoing != nullptr);
  page_slide::slide(area, team_slide_, outgoing, incoming, shift, seconds, [this] { set_team_area_clipping(false); });
}

// Used when the page number stays but its teams have changed. With two cards to a page, deleting
// team 2 puts the former 3 in the first place and the former 4 in the second.
void MultiplayerSetup::refill_team_row() {
  engine::Control* area = team_area_.get();
  if (!area) return;
  engine::Control* outgoing = page_slide::settle(area, team_slide_);
  engine::Control* incoming = build_team_row(_team_page);
  _update_buttons();
  set_team_area_clipping(outgoing != nullptr);
  page_slide::refill(area, team_slide_, outgoing, incoming, REFILL_DISTANCE, REFILL_SECONDS, REFILL_FADE_SECONDS,
                     [this] { set_team_area_clipping(false); });
}

// Deleting the last team shifts no index, so the other cards can stay as they are while this one
// fades.
void MultiplayerSetup::fade_out_tail_card(int deleted_index, int place) {
  auto it = _team_cards.find(deleted_index);
  engine::PanelContainer* card = it == _team_cards.end() ? nullptr : it->second.card.get();
  engine::Control* row = card ? card->get_parent_control() : nullptr;
  // If the card is not on view or not at the place expected from its index, a plain rebuild takes
  // the place of the fade.
  if (!card || !row || card->get_index() != place) {
    _update_all();
    return;
  }
  // Dropped at once and not after the fade: style_team_card reads _teams by index, and this index
  // is already past the end.
  _team_cards.erase(it);
  _member_slides.erase(deleted_index);
  float width = card->get_size().x;
  page_slide::release_pointer(card);
  // The row may be rebuilt during the fade, so the tween holds weak references and does nothing
  // once card or row is gone.
  engine::Weak<engine::PanelContainer> fading(card);
  engine::Weak<engine::Control> row_ref(row);
  engine::Tween* t = card->create_tween();
  if (!t) return;
  t->tween_float([fading](double a) {
     if (auto* c = fading.get()) c->set_opacity(a);
   }, 1.0, 0.0, TAIL_FADE_SECONDS)->set_ease(engine::Ease::CubicOut);
  t->tween_callback([fading, row_ref, width, place] {
    engine::Control* r = row_ref.get();
    engine::PanelContainer* c = fading.get();
    if (!r || !c) return;
    c->detach_and_free();
    // An empty space of the same width takes over the card's place, so the cards beside it do not
    // shift. New children go to the end of the row, hence the move to `place`.
    auto* space = r->make_child<engine::Control>("EmptyTeamSpace");
    space->set_custom_minimum_size(engine::Vec2(width, 0));
    space->set_mouse_filter(engine::MouseFilter::Ignore);
    r->move_child(space, place);
  });
}

// Works for teams with a card in the current row; for the others it returns and their stored page
// stays as it is.
void MultiplayerSetup::show_member_page(int team_index, int page) {
  auto it = _team_cards.find(team_index);
  if (it == _team_cards.end()) return;
  engine::Control* area = it->second.member_area.get();
  int count = static_cast<int>(_teams[static_cast<std::size_t>(team_index)].actor_paths.size());
  page = std::clamp(page, 0, page_slide::page_count(count, TEAM_MEMBERS_PER_PAGE) - 1);
  int old = member_page(team_index);
  if (!area || page == old) return;
  // The reference is held until the slide starts; neither _update_buttons nor build_member_grid
  // adds or removes entries in _member_slides.
  SlideHandle& handle = _member_slides[team_index];
  engine::Control* outgoing = page_slide::settle(area, handle);
  // Stored before _update_buttons, which reads it back through member_page for the paging row.
  _team_member_pages[static_cast<std::size_t>(team_index)] = page;
  _update_buttons();
  engine::Control* incoming = build_member_grid(area, team_index, page);
  float shift = page_slide::area_width(area, MEMBER_FALLBACK_WIDTH) + MEMBER_GAP;
  page_slide::slide(area, handle, outgoing, incoming, page > old ? shift : -shift, MEMBER_SLIDE_SECONDS);
}

// Looks up with find, so that asking about a team without a slide does not create an entry.
bool MultiplayerSetup::is_member_sliding(int team_index) const {
  auto it = _member_slides.find(team_index);
  return it != _member_slides.end() && it->second.is_running();
}

// Steps on mobile and events without a wheel step are left unaccepted, so others can still use
// them.
void MultiplayerSetup::on_wheel(const engine::InputEvent& e, int area_kind, int team_index, engine::Control* source) {
  int step = menu_parts::wheel_step(e);
  if (SceneCache::is_mobile_platform() || step == 0) return;
  switch (area_kind) {
    case kMemberArea: {
      // Only the cards of the row at rest page their members; a leaving card passes the step on.
      const TeamCard* card = team_card(team_index);
      if (!card || card->member_area.get() != source) return;
      // Accepting keeps the step from also reaching the team panel around the card, which would
      // page the teams. This holds at the first and last member page too, where nothing moves.
      source->accept_event();
      show_member_page(team_index, member_page(team_index) + step);
      return;
    }
    case kCharPanel:
      source->accept_event();
      show_char_page(_char_page + step);
      return;
    default:
      source->accept_event();
      show_team_page(_team_page + step);
      return;
  }
}

// --- building ---

void MultiplayerSetup::build_controls() {
  // Makes the fixed frame of the screen; the cards inside the two areas come later from
  // _update_all.
  Sizes s = Sizes::for_platform();
  background_ = menu_parts::backdrop(this, BACKGROUND_COLOR);

  engine::VBoxContainer* column = menu_parts::page_column(this, s.page_margin_sides, s.page_margin_ends, 10.0f);
  build_header(column);

  auto* description = column->make_child<engine::RichTextLabel>("", "Description");
  description->set_font_size(s.description_font);
  description->set_default_color(engine::Color::white());
  description->set_fit_content(true);
  description->set_mouse_filter(engine::MouseFilter::Ignore);
  description_ = description;

  auto* panels = menu_parts::layout_child<engine::HBoxContainer>(column, "Panels");
  panels->set_separation(16.0f);
  // The panels take the height left over by header and description.
  panels->set_v_size_flags(engine::SIZE_EXPAND_FILL);
  build_char_panel(panels);
  build_team_panel(panels);
}

void MultiplayerSetup::build_header(engine::Control* column) {
  Sizes s = Sizes::for_platform();
  menu_parts::HeaderRow row = menu_parts::header_row(
      column, TITLE_TEXT, START_TEXT, s.header_button, s.header_font, s.title_font, [this] { _on_back_pressed(); },
      [this] { _on_start_pressed(); }, this);
  back_button_ = row.back;
  start_button_ = row.start;
}

engine::Control* MultiplayerSetup::build_char_panel(engine::Control* row) {
  Sizes s = Sizes::for_platform();
  auto* panel = row->make_child<engine::PanelContainer>("CharacterPanel");
  panel->set_style(panel_box(kPanelFill, engine::Color(1, 1, 1, 0.16f), 1.0f, 18.0f));
  panel->set_h_size_flags(engine::SIZE_EXPAND_FILL);
  // With 0.55 on the team panel, the spare width is shared 45 to 55.
  panel->set_stretch_ratio(0.45f);
  panel->gui_input.connect([this, panel](const engine::InputEvent& e) { on_wheel(e, kCharPanel, -1, panel); }, this);
  char_panel_ = panel;
  auto* margin = menu_parts::layout_child<engine::MarginContainer>(panel, "Margin");
  margin->set_margin_all(14.0f);
  auto* column = menu_parts::layout_child<engine::VBoxContainer>(margin, "Column");
  column->set_separation(8.0f);
  column->set_alignment(engine::BoxAlignment::Center);
  menu_parts::label(column, "Heading", CHAR_HEADING_TEXT, s.heading_font);
  auto* area = column->make_child<engine::Control>("CharacterArea");
  float side = s.char_look.side;
  // Both sides use CHAR_COLUMNS, so the area is square. Three columns of 140 with gaps of 10, for
  // example, would need 3 * 140 + 2 * 10 = 440.
  area->set_custom_minimum_size(engine::Vec2(CHAR_COLUMNS * side + (CHAR_COLUMNS - 1) * CHAR_GAP,
                                             CHAR_COLUMNS * side + (CHAR_COLUMNS - 1) * CHAR_GAP));
  area->set_h_size_flags(engine::SIZE_SHRINK_CENTER);
  // Stays on for good, unlike in the team area, where clipping is switched for each slide.
  area->set_clip_contents(true);
  // Lets wheel events over the area go on to the panel, which holds the handler.
  area->set_mouse_filter(engine::MouseFilter::Pass);
  char_area_ = area;
  char_paging_ = menu_parts::paging_row(column, s.paging, s.paging_font,
                                        [this](int step) { show_char_page(_char_page + step); }, this);
  return panel;
}

engine::Control* MultiplayerSetup::build_team_panel(engine::Control* row) {
  Sizes s = Sizes::for_platform();
  auto* panel = row->make_child<engine::PanelContainer>("TeamPanel");
  panel->set_style(panel_box(kPanelFill, engine::Color(1, 1, 1, 0.16f), 1.0f, 18.0f));
  panel->set_h_size_flags(engine::SIZE_EXPAND_FILL);
  panel->set_stretch_ratio(0.55f);
  panel->gui_input.connect([this, panel](const engine::InputEvent& e) { on_wheel(e, kTeamPanel, -1, panel); }, this);
  team_panel_ = panel;
  auto* margin = menu_parts::layout_child<engine::MarginContainer>(panel, "Margin");
  margin->set_margin_all(14.0f);
  auto* column = menu_parts::layout_child<engine::VBoxContainer>(margin, "Column");
  column->set_separation(8.0f);
  column->set_alignment(engine::BoxAlignment::Center);
  auto* add = column->make_child<engine::Button>(ADD_TEAM_TEXT, "AddTeamButton");
  menu_style::apply_flat(add, menu_style::GREEN, engine::Color::white(), s.add_font);
  // As wide as two team cards and the gap between them.
  add->set_custom_minimum_size(engine::Vec2(2 * s.team_card_width + TEAM_GAP, s.add_height));
  add->set_h_size_flags(engine::SIZE_SHRINK_CENTER);
  add->pressed.connect([this] { _on_add_team_pressed(); }, this);
  add_team_button_ = add;
  // Gets no size here; build_team_row sets it from the finished row.
  auto* area = column->make_child<engine::Control>("TeamArea");
  area->set_h_size_flags(engine::SIZE_SHRINK_CENTER);
  area->set_mouse_filter(engine::MouseFilter::Pass);
  team_area_ = area;
  team_paging_ = menu_parts::paging_row(column, s.paging, s.paging_font,
                                        [this](int step) { show_team_page(_team_page + step); }, this);
  return panel;
}

engine::Control* MultiplayerSetup::build_char_grid(int page) {
  engine::Control* area = char_area_.get();
  if (!area) return nullptr;
  // Emptied before the fill, so the list holds the new page's cards and not those of a page
  // sliding out.
  _char_cards.clear();
  engine::Control* grid = fighter_tile::build_page_grid(
      area, _actor_entries, page, CHARS_PER_PAGE, CHAR_COLUMNS, CHAR_GAP, Sizes::for_platform().char_look,
      fighter_tile::portrait_image, UNKNOWN_CARD_NAME, [this](const std::string& p) { _on_char_card_pressed(p); }, this,
      _char_cards);
  for (const fighter_tile::GridCell& cell : _char_cards)
    if (engine::Button* b = cell.button.get()) style_char_card(b);
  return grid;
}

// The hover and pressed looks use the active team's colour, so the cards must be styled again
// whenever the active team changes. Without teams they turn white.
void MultiplayerSetup::style_char_card(engine::Button* card) const {
  engine::Color colour = _teams.empty() ? engine::Color::white()
                                        : team_color(_teams[static_cast<std::size_t>(_active_team_index)].color_index);
  engine::ButtonStyle& style = card->style();
  style.normal = panel_box(kTileFill, kTileBorder, 2.0f);
  style.disabled = style.normal;
  style.hover = with_glow(panel_box(colour.with_alpha(0.2f), colour.lightened(0.1f), 2.0f), colour.with_alpha(0.35f));
  style.pressed = panel_box(colour.with_alpha(0.35f), colour, 2.0f);
}

engine::Control* MultiplayerSetup::build_team_row(int page) {
  engine::Control* area = team_area_.get();
  if (!area) return nullptr;
  Sizes s = Sizes::for_platform();
  // From here on the cards of the old row are no longer known, even while they slide out; on_wheel
  // relies on this to tell a leaving card from a current one.
  _team_cards.clear();
  _member_slides.clear();
  auto* row = area->make_child<engine::HBoxContainer>("TeamRow");
  row->set_separation(TEAM_GAP);
  row->set_mouse_filter(engine::MouseFilter::Pass);
  int first = page * TEAMS_PER_PAGE;
  for (int i = first; i < first + TEAMS_PER_PAGE; ++i) {
    if (i < static_cast<int>(_teams.size())) {
      build_team_card(row, i);
      continue;
    }
    // Fills up a last page that is not full, so a single card keeps its place and the row its
    // width.
    auto* space = row->make_child<engine::Control>("EmptyTeamSpace");
    space->set_custom_minimum_size(engine::Vec2(s.team_card_width, 0));
    space->set_mouse_filter(engine::MouseFilter::Ignore);
  }
  area->set_custom_minimum_size(row->get_combined_minimum_size());
  return row;
}

// Needs a valid team_index, which the loop in build_team_row checks. The handlers made here keep
// that index by value.
void MultiplayerSetup::build_team_card(engine::Control* row, int team_index) {
  Sizes s = Sizes::for_platform();
  const TeamConfig& team = _teams[static_cast<std::size_t>(team_index)];
  TeamCard refs;
  auto* card = row->make_child<engine::PanelContainer>("TeamCard");
  card->set_custom_minimum_size(engine::Vec2(s.team_card_width, 0));
  card->set_mouse_filter(engine::MouseFilter::Pass);
  refs.card = card;
  auto* margin = menu_parts::layout_child<engine::MarginContainer>(card, "Margin");
  margin->set_margin_all(10.0f);
  auto* column = menu_parts::layout_child<engine::VBoxContainer>(margin, "Column");
  column->set_separation(8.0f);

  auto* header = menu_parts::layout_child<engine::HBoxContainer>(column, "Header");
  // As wide as the delete button on the other side, so the name sits in the middle of the card.
  auto* balance = menu_parts::layout_child<engine::Control>(header, "Balance");
  balance->set_custom_minimum_size(engine::Vec2(s.delete_side, s.delete_side));
  auto* name = menu_parts::label(header, "Name", "", s.team_font, team_color(team.color_index));
  name->set_h_size_flags(engine::SIZE_EXPAND_FILL);
  name->set_ellipsis(true);
  refs.header = name;
  auto* del = header->make_child<engine::Button>(DELETE_TEAM_TEXT, "DeleteButton");
  del->set_flat(true);
  del->style().font_size = s.team_font;
  del->set_focus_mode(engine::FocusMode::None);
  del->set_custom_minimum_size(engine::Vec2(s.delete_side, s.delete_side));
  // Half the size, so the button grows around its centre: a side of 36 gives a pivot of 18, 18.
  del->set_pivot_offset(engine::Vec2(s.delete_side, s.delete_side) * 0.5f);
  engine::Weak<engine::Button> del_ref(del);
  auto grow = [del_ref](double to, engine::Ease ease) {
    engine::Button* b = del_ref.get();
    if (!b || b->is_disabled()) return;
    engine::Tween* t = b->create_tween();
    if (!t) return;
    // Starts from the current scale, so leaving the button before it is fully grown shrinks it
    // from there without a jump.
    t->tween_vec2_from_current([del_ref] { return del_ref.get() ? del_ref.get()->get_scale() : engine::Vec2(1, 1); },
                               [del_ref](engine::Vec2 v) {
                                 if (engine::Button* x = del_ref.get()) x->set_scale(v);
                               },
                               engine::Vec2(static_cast<float>(to), static_cast<float>(to)), DELETE_HOVER_SECONDS)
        ->set_ease(ease);
  };
  del->mouse_entered.connect([grow] { grow(DELETE_HOVER_SCALE, engine::Ease::BackOut); }, this);
  del->mouse_exited.connect([grow] { grow(1.0, engine::Ease::CubicOut); }, this);
  // The stored index stays right because deleting a team before this one rebuilds the row, and
  // deleting the last one shifts nobody.
  del->pressed.connect([this, team_index] { _on_delete_team_pressed(team_index); }, this);
  refs.delete_button = del;

  auto* select = column->make_child<engine::Button>(SELECT_TEXT, "SelectButton");
  select->set_custom_minimum_size(engine::Vec2(0, s.select_height));
  select->set_focus_mode(engine::FocusMode::None);
  // A press on the team already active is ignored, which spares a full rebuild.
  select->pressed.connect([this, team_index] {
    if (team_index != _active_team_index) _on_select_team_pressed(team_index);
  }, this);
  refs.select_button = select;

  auto* area = column->make_child<engine::Control>("MemberArea");
  float tile = s.member_look.side;
  // Tiles, the gaps between them and the inset on both sides, so a page of members fits exactly.
  float area_side = MEMBER_COLUMNS * tile + (MEMBER_COLUMNS - 1) * MEMBER_GAP + 2.0f * MEMBER_INSET;
  area->set_custom_minimum_size(engine::Vec2(area_side, area_side));
  area->set_h_size_flags(engine::SIZE_SHRINK_CENTER);
  area->set_clip_contents(true);
  area->set_mouse_filter(engine::MouseFilter::Pass);
  area->gui_input.connect([this, team_index, area](const engine::InputEvent& e) {
    on_wheel(e, kMemberArea, team_index, area);
  }, this);
  refs.member_area = area;
  refs.member_paging = menu_parts::paging_row(
      column, s.paging, s.paging_font,
      [this, team_index](int step) { show_member_page(team_index, member_page(team_index) + step); }, this);

  int count = static_cast<int>(team.actor_paths.size());
  // The team may have lost members since its page was stored, so the page is clamped and written
  // back before the grid is built from it.
  int page = page_slide::clamp_page(member_page(team_index), count, TEAM_MEMBERS_PER_PAGE);
  _team_member_pages[static_cast<std::size_t>(team_index)] = page;
  build_member_grid(area, team_index, page);
  // Must come before the next two calls, which find the card through this map.
  _team_cards[team_index] = refs;
  style_team_card(team_index);
  update_team_card_counts(team_index);
}

// Changes the looks in place without a rebuild, so it can be called again on a card that stays
// when the active team changes.
void MultiplayerSetup::style_team_card(int team_index) {
  auto it = _team_cards.find(team_index);
  if (it == _team_cards.end()) return;
  const TeamCard& refs = it->second;
  engine::Color colour = team_color(_teams[static_cast<std::size_t>(team_index)].color_index);
  bool active = team_index == _active_team_index;
  if (engine::PanelContainer* card = refs.card.get()) {
    card->set_style(active ? with_glow(panel_box(colour.with_alpha(0.18f), colour, 3.0f * kThinBorder, 14.0f),
                                       colour.with_alpha(0.3f), 14.0f)
                           : panel_box(colour.with_alpha(0.08f), colour.with_alpha(0.35f), kThinBorder, 14.0f));
  }
  if (engine::Button* select = refs.select_button.get()) {
    Sizes s = Sizes::for_platform();
    if (active) {
      engine::ButtonStyle style = engine::ButtonStyle::flat(colour.with_alpha(0.4f), engine::Color::white(),
                                                            colour.with_alpha(0.6f), 10.0f);
      // All three states start out the same, so the selected button keeps its border and text
      // colour and just gets a stronger fill under the pointer.
      style.hover = style.pressed = style.normal;
      style.hover.bg_color = colour.with_alpha(0.5f);
      style.pressed.bg_color = colour.with_alpha(0.5f);
      style.font_size = s.select_font;
      select->set_style(style);
      select->set_text(SELECTED_TEXT);
    } else {
      engine::ButtonStyle style = engine::ButtonStyle::flat(menu_style::DARK_BLUE, engine::Color::white(),
                                                            menu_style::BORDER, 10.0f);
      style.font_size = s.select_font;
      select->set_style(style);
      select->set_text(SELECT_TEXT);
    }
  }
}

// Updates the name with its count and the paging row of one card; a team without a card in the row
// is skipped.
void MultiplayerSetup::update_team_card_counts(int team_index) {
  auto it = _team_cards.find(team_index);
  if (it == _team_cards.end()) return;
  const TeamConfig& team = _teams[static_cast<std::size_t>(team_index)];
  int count = static_cast<int>(team.actor_paths.size());
  if (engine::Label* header = it->second.header.get())
    header->set_text(engine::strfmt(TEAM_HEADER_FORMAT, team.name.c_str(), count));
  it->second.member_paging.update(member_page(team_index), page_slide::page_count(count, TEAM_MEMBERS_PER_PAGE));
}

// Fills every cell of the page, with an empty one where no member is, so the page keeps its size
// while the team grows.
engine::Control* MultiplayerSetup::build_member_grid(engine::Control* area, int team_index, int page) {
  Sizes s = Sizes::for_platform();
  // The page that slides is the grid with its inset around it.
  auto* page_box = area->make_child<engine::MarginContainer>("MemberPage");
  page_box->set_margin_all(MEMBER_INSET);
  page_box->set_mouse_filter(engine::MouseFilter::Pass);
  auto* grid = page_box->make_child<engine::GridContainer>("MemberGrid");
  grid->set_columns(MEMBER_COLUMNS);
  grid->set_h_separation(MEMBER_GAP);
  grid->set_v_separation(MEMBER_GAP);
  grid->set_mouse_filter(engine::MouseFilter::Pass);
  const std::vector<std::string>& paths = _teams[static_cast<std::size_t>(team_index)].actor_paths;
  bool mobile = SceneCache::is_mobile_platform();
  for (int i = 0; i < TEAM_MEMBERS_PER_PAGE; ++i) {
    // Index into the whole member list: if a page held 4, cell 2 on page 1 would be slot 1 * 4 + 2
    // = 6.
    int slot = page * TEAM_MEMBERS_PER_PAGE + i;
    if (slot >= static_cast<int>(paths.size())) {
      fighter_tile::make_empty_cell(grid, s.member_look.side, true);
      continue;
    }
    const ActorDefinition* def = fighter_tile::find_definition(_actor_entries, paths[static_cast<std::size_t>(slot)]);
    engine::Button* tile = fighter_tile::make_button(grid, fighter_tile::portrait_image(def),
                                                     fighter_tile::display_name(def, UNKNOWN_MEMBER_NAME), s.member_look);
    // Sets every state, so the separate hover look has to follow it or it would be overwritten.
    fighter_tile::set_all_states(tile->style(), panel_box(kTileFill, kTileBorder, 1.5f, 10.0f));
    tile->style().hover = panel_box(kTileFill.lightened(0.08f), kTileBorder.lightened(0.2f), 1.5f, 10.0f);
    // Removal takes a double tap on mobile and a right click elsewhere, matching the gesture named
    // in the description. The slot kept here fits because the tiles are built again after a
    // removal.
    tile->pointer_pressed.connect([this, team_index, slot, mobile](engine::MouseButton b, bool double_click) {
      bool remove = mobile ? (b == engine::MouseButton::Left && double_click) : b == engine::MouseButton::Right;
      if (remove) _remove_member_at_slot(team_index, slot);
    }, this);
  }
  return page_box;
}

// --- what tests and tools look at ---

const MultiplayerSetup::TeamCard* MultiplayerSetup::team_card(int team_index) const {
  // Null for a team that is not in the current row. The pointer goes into _team_cards, so it must
  // not be kept past the next build of the row.
  auto it = _team_cards.find(team_index);
  return it == _team_cards.end() ? nullptr : &it->second;
}

// Skips cards that have been freed since the grid was built, so the list can be shorter than the
// page.
std::vector<engine::Button*> MultiplayerSetup::char_cards() const {
  std::vector<engine::Button*> out;
  for (const fighter_tile::GridCell& cell : _char_cards)
    if (engine::Button* b = cell.button.get()) out.push_back(b);
  return out;
}

std::vector<engine::Button*> MultiplayerSetup::member_tiles(int team_index) const {
  std::vector<engine::Button*> out;
  const TeamCard* refs = team_card(team_index);
  engine::Control* area = refs ? refs->member_area.get() : nullptr;
  // The last child is the newest page; during a slide the outgoing one comes before it. An area
  // without a page, or a page without its grid, gives an empty list.
  if (!area || area->get_child_count() == 0 || area->get_child(-1)->get_child_count() == 0) return out;
  // Goes from the page box to its grid and keeps the buttons, leaving out children of other types.
  for (engine::Node* child : area->get_child(-1)->get_child(0)->get_children())
    if (auto* b = dynamic_cast<engine::Button*>(child)) out.push_back(b);
  return out;
}

}  // namespace game
