/*
 * Lets the player fill two rosters by drag and drop and sends them to the battle stage. Edits go
 * into _team_rosters and are followed by _update_team_cards(), which rebuilds the slots from it,
 * so the slots are a picture and hold no state of their own. In CUSTOM the start button launches
 * at once; in PVE it begins a roll that _process() drives through advance_roll() to finish_roll(),
 * and launch() follows after a short delay. _is_rolling and _launch_left decide what is locked
 * meanwhile, so buttons and slots have to be refreshed when either changes.
 */
#include "game/menus/wheel_battle_setup.hpp"

#include <algorithm>

#include "engine/audio/audio_server.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/core/scene_cache.hpp"
#include "game/menus/menu_style.hpp"
#include "game/menus/page_slide.hpp"

// release() gives up the derived pointer and the Node pointer built around it takes over, so the
// new screen has one owner throughout.
ARENA_REGISTER_SCENE(game::WheelBattleSetup::SCENE_PATH,
                     [] { return std::unique_ptr<engine::Node>(game::make_wheel_battle_setup().release()); });

namespace game {

// Both value lists in for_platform() fill these members by position: a member added or moved here
// has to be added or moved at the same place in both, or the later numbers land in the wrong
// members.
struct WheelBattleSetup::Sizes {
  float page_margin_sides, page_margin_ends;
  engine::Vec2 header_button;
  int header_font, title_font;
  engine::Vec2 mode_button;
  int mode_font, description_font;
  fighter_tile::Look card;
  int heading_font;
  engine::Vec2 paging;
  int paging_font;
  engine::Vec2 slot;
  fighter_tile::Look slot_look;
  int number_font;
  float name_height;
  int name_font, vs_font, lock_font;
  float warning_width;
  int warning_font;
  engine::Vec2 ok_button;
  // How wide a name may be where it goes into a warning.
  float message_name_width;

  static Sizes for_platform() {
    if (SceneCache::is_mobile_platform())
      return {10, 6,  {180, 52}, 26, 34, {170, 54}, 24, 20, {132, 80, 17}, 22, {48, 36}, 20,
              {128, 88}, {88, 48, 15}, 16, 40, 22, 22, 20, 700, 24, {180, 56}, 260};
    return {24, 14, {150, 46}, 22, 32, {150, 48}, 20, 17, {128, 78, 15}, 20, {40, 30}, 18,
            {124, 90}, {90, 50, 13}, 14, 34, 18, 20, 18, 520, 20, {140, 44}, 200};
  }
};

namespace {

// Used for the grid's spacing and for the minimum size of the area around it; the two must agree
// or the cards no longer fit the area. kSlotGap has the same double use for the roster slots.
constexpr float kCharGap = 10.0f;
constexpr float kSlotGap = 8.0f;
constexpr engine::Color kPanelFill = engine::Color(0.02f, 0.08f, 0.18f, 0.55f);
constexpr engine::Color kPanelBorder = engine::Color(1.0f, 1.0f, 1.0f, 0.16f);
constexpr engine::Color kCardFill = engine::Color(0.05f, 0.1f, 0.19f, 0.82f);
constexpr engine::Color kCardBorder = engine::Color::rgba8(0x3f, 0x4a, 0x5e);
constexpr engine::Color kModeOffFill = engine::Color::rgba8(0x1e, 0x29, 0x3b);
constexpr engine::Color kModeOnBorder = engine::Color::rgba8(0x93, 0xc5, 0xfd);
constexpr engine::Color kVsRose = engine::Color::rgba8(0xfb, 0x71, 0x85);
constexpr engine::Color kLockVeil = engine::Color(0.01f, 0.03f, 0.08f, static_cast<float>(WheelBattleSetup::LOCK_VEIL_OPACITY));

// Inserts at `at`; a roster grown past `cap` loses its last fighter.
void insert_capped(std::vector<std::string>& roster, int at, const std::string& path, int cap) {
  // Needs 0 <= at <= size. With cap 3, inserting D at 1 into A, B, C gives A, D, B, C and then
  // drops C. One pop is enough as long as the roster was within the cap before.
  roster.insert(roster.begin() + at, path);
  if (static_cast<int>(roster.size()) > cap) roster.pop_back();
}

// Gives the first match, or -1 when the path is not in the roster.
int index_of(const std::vector<std::string>& roster, const std::string& path) {
  auto it = std::find(roster.begin(), roster.end(), path);
  return it == roster.end() ? -1 : static_cast<int>(it - roster.begin());
}

}  // namespace

WheelBattleSetup::WheelBattleSetup() : engine::Control("WheelBattleSetup") {
  set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  drift_ = DriftingActorLayer(drift_params(72.0, 128.0, 0.22));
}

std::unique_ptr<WheelBattleSetup> make_wheel_battle_setup() { return std::make_unique<WheelBattleSetup>(); }

void WheelBattleSetup::_ready() {
  // Reseeds the generator that the computer's draws take from, so the draws differ from one visit
  // to the next.
  engine::rng().randomize();
  _is_mobile = SceneCache::is_mobile_platform();
  // Without a BattleSetup the catalog stays as it is; with an empty one the grid shows no fighters
  // and a draw yields an empty roster.
  if (BattleSetup* setup = BattleSetup::instance()) _actor_entries = setup->get_available_actor_entries();
  drift_.load_actor_textures();
  build_sounds();
  build_controls();
  // Comes after build_controls(), which creates the background node handed over here.
  drift_.setup_drift_layer(this, background_.get());
  // The controls are built without their final texts, cards and slots; this first pass fills them
  // from the current mode and rosters, and needs the catalog and _is_mobile set above.
  _update_all();
  // Nothing to warm: the launch target is loaded when it is first needed.
  menu_parts::finish_ready(this, {});
}

void WheelBattleSetup::_process(double delta) {
  drift_.tick_drifters(delta);
  // The pending launch counts before the roll, so the frame of the final draw is not part of its 0.8 s.
  if (_launch_left) {
    *_launch_left -= delta;
    // A hair of slack: 48 frames of 1/60 s add up to 0.8 s only up to rounding.
    if (*_launch_left <= 1e-9) launch();
  }
  // Does nothing in a frame that launched: _is_rolling was already cleared when the launch time
  // was set.
  advance_roll(delta);
}

// --- fighters ---

const ActorCatalogEntry* WheelBattleSetup::_find_actor_entry(const std::string& path) const {
  // The pointer returned points into _actor_entries, so it holds until that vector is changed. An
  // unknown path gives null, which callers have to expect, since set_roster() takes paths
  // unchecked.
  for (const ActorCatalogEntry& e : _actor_entries)
    if (e.path == path) return &e;
  return nullptr;
}

std::shared_ptr<engine::Texture> WheelBattleSetup::_get_actor_avatar(const ActorDefinition* definition) {
  return fighter_tile::portrait_image(definition);
}

std::string WheelBattleSetup::_get_actor_name(const ActorDefinition* definition) {
  // Falls back in steps: no definition gives UNKNOWN_NAME, a display name of nothing but blanks
  // gives the id, and otherwise the trimmed display name is used.
  if (!definition) return UNKNOWN_NAME;
  std::string name = engine::strip_edges(definition->display_name);
  return name.empty() ? definition->id.str() : name;
}

std::string WheelBattleSetup::shown_team_name(int team) const {
  engine::TextStyle style;
  // The text is measured in this style, so the size has to be the one build_warning_box() gives
  // the message label; otherwise the cut would not match the width on screen.
  style.font_size = Sizes::for_platform().warning_font;
  return engine::elide_text(_team_names[static_cast<std::size_t>(team)], style, Sizes::for_platform().message_name_width);
}

std::string WheelBattleSetup::shown_actor_name(const std::string& path) const {
  // A path missing from the catalog gets UNKNOWN_SLOT_NAME, while an entry without a definition
  // gets UNKNOWN_NAME from _get_actor_name().
  const ActorCatalogEntry* entry = _find_actor_entry(path);
  std::string name = entry ? _get_actor_name(entry->definition.get()) : std::string(UNKNOWN_SLOT_NAME);
  engine::TextStyle style;
  style.font_size = Sizes::for_platform().warning_font;
  return engine::elide_text(name, style, Sizes::for_platform().message_name_width);
}

// --- the computer's draw ---

std::vector<std::string> WheelBattleSetup::draw_computer_roster(const std::vector<ActorCatalogEntry>& entries,
                                                                const std::vector<std::string>& player, int count,
                                                                engine::Random& random) {
  // Draws so that slot i differs from the player's fighter in slot i and, where the catalog
  // allows, no fighter comes twice. Entries without a path are dropped first, because an empty
  // string stands for "no opponent in this slot" below.
  std::vector<std::string> all;
  for (const ActorCatalogEntry& e : entries)
    if (!e.path.empty()) all.push_back(e.path);
  if (count <= 0 || all.empty()) return {};
  // Beyond the player's last slot this gives an empty string, which equals no path in the pool, so
  // such a slot may take anyone.
  auto player_at = [&player](int i) {
    return i < static_cast<int>(player.size()) ? player[static_cast<std::size_t>(i)] : std::string();
  };
  // Each attempt is greedy and can run into a dead end. Say the catalog and the player both hold
  // A, B, C and the shuffle gives B, A, C: slot 0 takes B, slot 1 takes A, and slot 2 is left with
  // C, its own opponent. The shuffle C, A, B succeeds with C, A, B, so a new attempt is worth
  // making.
  for (int attempt = 0; attempt < DRAW_ATTEMPTS; ++attempt) {
    std::vector<std::string> pool = all;
    random.shuffle(pool);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
      std::string p = player_at(i);
      auto it = std::find_if(pool.begin(), pool.end(), [&p](const std::string& x) { return x != p; });
      if (it == pool.end()) break;
      out.push_back(*it);
      // Taking the fighter out of the pool is what prevents repeats; it is copied to the result
      // first because the erase ends the iterator.
      pool.erase(it);
    }
    if (static_cast<int>(out.size()) == count) return out;
  }
  // Only a catalog this small fails every attempt: fill in catalog order,
  // repeating a fighter (or the viewer's own) only where nothing else is left.
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    std::string p = player_at(i);
    // First choice is a fighter neither opposite nor used yet, then a repeat that is not opposite,
    // and last the catalog's first. With catalog A, B and player A, B, A the result is B, A, B:
    // slot 2 finds nobody unused and repeats B. With A alone in the catalog, A meets A.
    auto fresh = std::find_if(all.begin(), all.end(), [&](const std::string& x) {
      return x != p && std::find(out.begin(), out.end(), x) == out.end();
    });
    if (fresh != all.end()) {
      out.push_back(*fresh);
      continue;
    }
    auto other = std::find_if(all.begin(), all.end(), [&p](const std::string& x) { return x != p; });
    out.push_back(other != all.end() ? *other : all.front());
  }
  return out;
}

// --- the roll and the launch ---

void WheelBattleSetup::_on_start_pressed() {
  // From the roll's start to the launch nothing starts again: a second roll
  // would be cut short by the launch or would replace the roster just drawn.
  if (_is_rolling || _launch_left) return;
  // launch() asks this rule again, but a refusal here returns at once, so the warning is not shown
  // twice.
  if (!check_start_rule()) return;
  if (_current_mode == WheelMode::CUSTOM) {
    launch();
    return;
  }
  start_roll();
}

// The answer depends on when it is asked. On a start press in PVE neither _is_rolling nor
// _launch_left is set, so an empty team 1 passes; from the delayed launch _launch_left is still
// set, and a team 1 left empty by an empty catalog is refused with the two-team warning.
bool WheelBattleSetup::check_start_rule() {
  bool team0 = !_team_rosters[0].empty();
  bool team1 = !_team_rosters[1].empty();
  if (_current_mode == WheelMode::PVE && !team0) {
    _show_warning(engine::strfmt(PVE_START_WARNING, shown_team_name(0).c_str()));
    return false;
  }
  // Before a roll team 1 is the computer's to fill; at the launch both must be.
  bool need_team1 = _current_mode == WheelMode::CUSTOM || _launch_left.has_value() || _is_rolling;
  if (!team0 || (need_team1 && !team1)) {
    _show_warning(engine::strfmt(CUSTOM_START_WARNING, shown_team_name(0).c_str(), shown_team_name(1).c_str()));
    return false;
  }
  return true;
}

void WheelBattleSetup::start_roll() {
  _is_rolling = true;
  _roll_time_left = ROLL_DURATION;
  // Zero makes the first advance_roll() draw at once instead of after a full interval.
  _roll_countdown = 0.0;
  // Fixed for the whole roll, so the draws shown and the final one have the size team 0 had at the
  // start.
  _roll_target_count = static_cast<int>(_team_rosters[0].size());
  if (engine::AudioPlayer* p = roll_player_.get()) p->play();
  update_action_buttons();
  // Redrawn after _is_rolling is set, so team 0's new slots are built as locked ones.
  _update_team_cards();
}

void WheelBattleSetup::advance_roll(double delta) {
  if (!_is_rolling) return;
  _roll_time_left -= delta;
  _roll_countdown -= delta;
  // The slack catches a countdown that rounding leaves a hair above zero, which would otherwise
  // cost one more frame.
  if (_roll_countdown <= 1e-9) {
    // Set anew and not added to, so a long frame gives one draw: a frame three intervals long does
    // not catch up on the other two.
    _roll_countdown = ROLL_INTERVAL;
    _team_rosters[1] = draw_computer_roster(_actor_entries, _team_rosters[0], _roll_target_count, engine::rng());
    _update_team_cards();
  }
  // Checked after the draw above, so the last frame may draw twice; the roster from finish_roll()
  // is the one that stays.
  if (_roll_time_left <= 1e-9) finish_roll();
}

void WheelBattleSetup::finish_roll() {
  // Cleared before the slots are redrawn, because _update_team_cards() skips preparing the
  // fighters while this is set.
  _is_rolling = false;
  if (engine::AudioPlayer* p = roll_player_.get()) p->stop();
  _team_rosters[1] = draw_computer_roster(_actor_entries, _team_rosters[0], _roll_target_count, engine::rng());
  // Set before the redraw and the button update below: it keeps team 0 locked and the buttons off
  // through the delay, now that _is_rolling no longer does.
  _launch_left = PRE_LAUNCH_DELAY;
  _update_team_cards();
  if (engine::AudioPlayer* p = confirm_player_.get()) p->play();
  update_action_buttons();
}

// Breaks the roll off without a final draw or a launch; team 1 keeps the last draw shown. Buttons
// and slots are not refreshed here, which is left to the caller.
void WheelBattleSetup::stop_roll() {
  if (!_is_rolling) return;
  _is_rolling = false;
  if (engine::AudioPlayer* p = roll_player_.get()) p->stop();
}

void WheelBattleSetup::cancel_launch() { _launch_left.reset(); }

void WheelBattleSetup::launch() {
  // The rosters and names are read now, and the start rule asked again, so
  // what reaches the stage is what the screen shows.
  bool ok = check_start_rule();
  // Must come after the check: check_start_rule() reads _launch_left to know that team 1 has to be
  // filled too. It must also come before the updates below, which would still find the screen
  // busy.
  _launch_left.reset();
  if (!ok) {
    update_action_buttons();
    _update_team_cards();
    return;
  }
  engine::ValueList records;
  // The records go in team order, and the team's index doubles as its color index, so team 0 is
  // first with color 0.
  for (int team = 0; team < 2; ++team) {
    TeamConfig config;
    config.name = _team_names[static_cast<std::size_t>(team)];
    config.actor_paths = _team_rosters[static_cast<std::size_t>(team)];
    config.color_index = team;
    records.push_back(config.to_value());
  }
  // Handed over before the scene change is asked for, so the choice is in place when the stage
  // starts.
  if (BattleSetup* setup = BattleSetup::instance()) setup->configure_wheel_battle(records);
  SceneCache::change_to(get_tree(), WHEEL_BATTLE_STAGE_SCENE);
  // Still here when the change failed: the screen stays usable.
  update_action_buttons();
  _update_team_cards();
}

// The roll and the pending launch end first, so a _process() call that still comes after this
// neither draws nor launches.
void WheelBattleSetup::_on_back_pressed() {
  stop_roll();
  cancel_launch();
  SceneCache::change_to(get_tree(), START_SCENE);
}

void WheelBattleSetup::_on_mode_pressed(WheelMode mode) {
  if (mode == _current_mode) return;
  // Buttons are off during the roll and before the launch; a switch that
  // gets here anyway ends both, so no launch runs in a mode not shown.
  stop_roll();
  cancel_launch();
  // The rosters are left alone by a switch. Fighters the computer drew for team 1 stay there and
  // become editable in CUSTOM; back in PVE they show until the next roll replaces them.
  _current_mode = mode;
  _update_all();
}

void WheelBattleSetup::_set_team_name(int team, const std::string& typed) {
  if (team < 0 || team > 1) return;
  // The trimmed name is stored but not written back to the field, so the player can type a space
  // between two words without the text changing under the cursor. A name of blanks is stored as
  // empty.
  _team_names[static_cast<std::size_t>(team)] = engine::strip_edges(typed);
}

// --- roster editing ---

bool WheelBattleSetup::is_team_locked(int team) const {
  // Team 1 is the computer's throughout PVE and free in CUSTOM. Team 0 is free except from the
  // start of a roll to the launch, as the draw is made against it.
  if (team == 1) return _current_mode == WheelMode::PVE;
  return _is_rolling || _launch_left.has_value();
}

// A right press removes the fighter on any platform, a double press on mobile as well; other
// presses are ignored. Lock and slot are checked here too and not just when the slot is built, so
// a direct call obeys the same rules.
void WheelBattleSetup::_on_slot_pointer_pressed(int team, int slot, engine::MouseButton button, bool double_click) {
  if (team < 0 || team > 1 || is_team_locked(team)) return;
  std::vector<std::string>& roster = _team_rosters[static_cast<std::size_t>(team)];
  if (slot < 0 || slot >= static_cast<int>(roster.size())) return;
  bool remove = button == engine::MouseButton::Right || (_is_mobile && double_click);
  if (!remove) return;
  // Later fighters move up, so a roster has no gaps: removing slot 1 from A, B, C leaves A, C.
  roster.erase(roster.begin() + slot);
  _update_team_cards();
}

// Applies a drop from the catalog or from a roster slot; the payload's type tells which. Refused
// payloads return before a roster is touched, so they change nothing.
void WheelBattleSetup::handle_drop(const engine::Value& payload, int target_team, int target_slot) {
  if (!payload.is_map() || target_team < 0 || target_team > 1 || target_slot < 0) return;
  if (is_team_locked(target_team)) return;
  const engine::ValueMap& data = payload.as_map();
  std::string type = data.get(wheel_drag::KEY_TYPE).as_string();
  std::string path = data.get(wheel_drag::KEY_ACTOR_PATH).as_string();
  if (path.empty()) return;
  std::vector<std::string>& target = _team_rosters[static_cast<std::size_t>(target_team)];
  int n = static_cast<int>(target.size());
  // With no gaps in a roster, a slot is empty exactly when its index is at or past the size. A
  // drop on slot 8 of a team of three therefore lands in slot 3.
  bool filled_target = target_slot < n;

  // Adds a fighter new to the target: inserted at a filled slot (the eleventh leaves), appended at an empty one.
  auto add_new = [&] {
    if (filled_target) {
      insert_capped(target, target_slot, path, MAX_ROSTER_SIZE);
    } else if (n < MAX_ROSTER_SIZE) {
      target.push_back(path);
    } else {
      return false;
    }
    return true;
  };

  if (type == wheel_drag::TYPE_ACTOR_ENTRY) {
    // A fighter may stand in a team once. If it is already there, a drop on a filled slot reorders
    // the team and a drop on an empty slot is refused with a warning.
    int at = index_of(target, path);
    if (at >= 0) {
      if (!filled_target) {
        _show_warning(engine::strfmt(ALREADY_IN_TEAM_WARNING, shown_team_name(target_team).c_str(),
                                     shown_actor_name(path).c_str()));
        return;
      }
      // Dropping A on slot 2 of A, B, C gives C, B, A; the size stays the same.
      std::swap(target[static_cast<std::size_t>(at)], target[static_cast<std::size_t>(target_slot)]);
    } else if (!add_new()) {
      return;
    }
    _update_team_cards();
    return;
  }
  if (type != wheel_drag::TYPE_ROSTER_SLOT) return;
  // A missing key reads as -1 and is refused below, so a payload without its source cannot be
  // taken for team 0 or slot 0.
  std::int64_t source_team = data.get(wheel_drag::KEY_TEAM_INDEX).as_int(-1);
  std::int64_t source_slot = data.get(wheel_drag::KEY_SLOT_INDEX).as_int(-1);
  // The source has to be unlocked as well: dragging a fighter out changes that team just as
  // dropping one in does.
  if (source_team < 0 || source_team > 1 || is_team_locked(static_cast<int>(source_team))) return;
  std::vector<std::string>& source = _team_rosters[static_cast<std::size_t>(source_team)];
  bool source_in_roster = source_slot >= 0 && source_slot < static_cast<std::int64_t>(source.size());
  // Use i after source_in_roster has been checked; before that it may be negative or past the end.
  int i = static_cast<int>(source_slot);

  if (source_team == target_team) {
    if (!source_in_roster) return;
    if (filled_target) {
      std::swap(target[static_cast<std::size_t>(i)], target[static_cast<std::size_t>(target_slot)]);
    } else {
      // Copied before the erase, which destroys the string in the slot. Moving slot 0 of A, B, C
      // to an empty slot gives B, C, A.
      std::string moving = target[static_cast<std::size_t>(i)];
      target.erase(target.begin() + i);
      target.push_back(moving);
    }
    _update_team_cards();
    return;
  }
  // Tested before anything is taken out, so a refused move leaves the fighter in its old team.
  if (index_of(target, path) >= 0) {
    _show_warning(engine::strfmt(ALREADY_IN_OTHER_TEAM_WARNING, shown_actor_name(path).c_str(),
                                 shown_team_name(target_team).c_str()));
    return;
  }
  if (!source_in_roster) return;
  // Source and target are different vectors here, so n and filled_target, read from the target
  // earlier, still hold after this erase.
  source.erase(source.begin() + i);
  // On a filled slot this inserts and does not swap: a target already at MAX_ROSTER_SIZE loses its
  // last fighter, which does not go to the source team.
  add_new();
  _update_team_cards();
}

void WheelBattleSetup::set_roster(int team, std::vector<std::string> paths) {
  if (team < 0 || team > 1) return;
  // Takes the paths as given, without the lock, duplicate and size rules of handle_drop(); the
  // caller has to keep them. Paths past MAX_ROSTER_SIZE would be stored but get no slot on screen.
  _team_rosters[static_cast<std::size_t>(team)] = std::move(paths);
  _update_team_cards();
}

// --- what is shown ---

void WheelBattleSetup::_update_all() {
  update_title_and_description();
  update_mode_buttons();
  update_action_buttons();
  rebuild_char_grid();
  _update_team_cards();
}

void WheelBattleSetup::update_title_and_description() {
  bool pve = _current_mode == WheelMode::PVE;
  if (engine::Label* title = header_.title.get()) title->set_text(pve ? TITLE_PVE_TEXT : TITLE_CUSTOM_TEXT);
  if (engine::RichTextLabel* d = description_.get())
    d->set_text(engine::strfmt(pve ? DESCRIPTION_PVE_FORMAT : DESCRIPTION_CUSTOM_FORMAT,
                               _is_mobile ? MOBILE_REMOVE_GESTURE : DESKTOP_REMOVE_GESTURE));
}

void WheelBattleSetup::update_mode_buttons() {
  int font = Sizes::for_platform().mode_font;
  for (int m = 0; m < 2; ++m) {
    engine::Button* b = mode_buttons_[static_cast<std::size_t>(m)].get();
    if (!b) continue;
    // The button's index is compared with the enum's value, so mode_buttons_ must be filled in the
    // order of WheelMode.
    bool on = static_cast<int>(_current_mode) == m;
    engine::ButtonStyle style = on ? engine::ButtonStyle::flat(MODE_ON_FILL, engine::Color::white(), kModeOnBorder, 12.0f)
                                   : engine::ButtonStyle::flat(kModeOffFill, MODE_OFF_TEXT, menu_style::BORDER, 12.0f);
    if (on)
      for (engine::StyleBox* box : {&style.normal, &style.hover, &style.pressed, &style.disabled}) box->border_width = 2.0f;
    // A disabled button keeps the colors of its normal state, so the chosen mode can still be told
    // apart during a roll. This has to follow the border change above to copy the wider border
    // too.
    style.disabled = style.normal;
    style.font_disabled = style.font_normal;
    style.font_size = font;
    b->set_style(style);
  }
  if (engine::Control* veil = lock_veil_.get()) veil->set_visible(_current_mode == WheelMode::PVE);
}

// The back button is not among these, so a roll can still be broken off by leaving.
void WheelBattleSetup::update_action_buttons() {
  bool busy = _is_rolling || _launch_left.has_value();
  menu_parts::set_enabled_look(header_.start.get(), !busy, DISABLED_BUTTON_OPACITY);
  for (const auto& b : mode_buttons_) menu_parts::set_enabled_look(b.get(), !busy, DISABLED_BUTTON_OPACITY);
}

int WheelBattleSetup::char_page_count() const {
  return page_slide::page_count(static_cast<int>(_actor_entries.size()), CHARS_PER_PAGE);
}

void WheelBattleSetup::show_char_page(int page) {
  // The clamp makes a step past either end land on the page already shown, so paging does not wrap
  // around. It relies on char_page_count() being at least 1, as std::clamp is undefined when the
  // upper bound is below the lower.
  page = std::clamp(page, 0, char_page_count() - 1);
  if (page == _char_page) return;
  _char_page = page;
  rebuild_char_grid();
}

void WheelBattleSetup::rebuild_char_grid() {
  engine::Control* area = char_area_.get();
  if (!area) return;
  for (engine::Node* child : area->get_children()) child->detach_and_free();
  // Clamped before the cells are built, so the cards and the page display below work from the same
  // valid page.
  _char_page = page_slide::clamp_page(_char_page, static_cast<int>(_actor_entries.size()), CHARS_PER_PAGE);
  Sizes s = Sizes::for_platform();
  // The callback borrows s from this call, so it must not be kept beyond it.
  fighter_tile::build_page_cells(area, _actor_entries, _char_page, CHARS_PER_PAGE, CHAR_COLUMNS, kCharGap, s.card.side,
                                 [this, &s](engine::GridContainer* grid, const ActorCatalogEntry& entry) {
                                   const ActorDefinition* def = entry.definition.get();
                                   auto avatar = _get_actor_avatar(def);
                                   auto* card = grid->add(std::make_unique<CharCardDragHandler>(entry.path, avatar, this));
                                   card->set_style(menu_style::panel_box(kCardFill, kCardBorder, 2.0f));
                                   card->set_custom_minimum_size(engine::Vec2(s.card.side, s.card.side));
                                   fighter_tile::fill(card, avatar, _get_actor_name(def), s.card);
                                 });
  char_paging_.update(_char_page, char_page_count());
}

void WheelBattleSetup::on_char_panel_input(const engine::InputEvent& e) {
  int step = menu_parts::wheel_step(e);
  // Input that is no wheel step returns before accept_event(), so this handler does not use up
  // other events on the panel.
  if (_is_mobile || step == 0) return;
  if (engine::Control* panel = char_panel_.get()) panel->accept_event();
  show_char_page(_char_page + step);
}

// Slots are replaced and not patched, because the path, the colors and the press handler of a cell
// are set when it is built.
void WheelBattleSetup::_update_team_cards() {
  for (int team = 0; team < 2; ++team) {
    engine::GridContainer* grid = slot_grids_[static_cast<std::size_t>(team)].get();
    if (!grid) continue;
    for (engine::Node* child : grid->get_children()) child->detach_and_free();
    for (int slot = 0; slot < MAX_ROSTER_SIZE; ++slot) build_slot(grid, team, slot);
  }
  // The rosters are redrawn after every change: what joins them starts
  // decoding now. The computer's draws while the wheel spins are only shown;
  // its roster is prepared once drawn for good.
  if (_is_rolling) return;
  // Both rosters go in whole after a change, so prepare() is given paths it has had before.
  for (const std::vector<std::string>& roster : _team_rosters)
    for (const std::string& path : roster) chosen_.prepare(path);
}

void WheelBattleSetup::build_slot(engine::Control* grid, int team, int slot) {
  Sizes s = Sizes::for_platform();
  const std::vector<std::string>& roster = _team_rosters[static_cast<std::size_t>(team)];
  bool filled = slot < static_cast<int>(roster.size());
  std::string path = filled ? roster[static_cast<std::size_t>(slot)] : std::string();
  auto* cell = grid->add(std::make_unique<RosterSlotDragHandler>(team, slot, path, this));
  cell->set_custom_minimum_size(s.slot);
  cell->set_style(filled ? menu_style::panel_box(FILLED_SLOT_FILLS[static_cast<std::size_t>(team)],
                                                 FILLED_SLOT_BORDERS[static_cast<std::size_t>(team)], 2.0f, 10.0f)
                         : menu_style::panel_box(EMPTY_SLOT_FILL, EMPTY_SLOT_BORDER, 1.5f, 10.0f));
  if (filled) {
    // A path the catalog does not know still counts as filled: the slot gets the team's colors and
    // its number, but no portrait or name.
    if (const ActorCatalogEntry* entry = _find_actor_entry(path)) {
      const ActorDefinition* def = entry->definition.get();
      fighter_tile::fill(cell, _get_actor_avatar(def), _get_actor_name(def), s.slot_look);
    }
  }
  auto* number = cell->make_child<engine::Label>(engine::strfmt("%d", slot + 1), "Number");
  number->set_font_size(s.number_font);
  number->set_font_color(filled ? FILLED_NUMBER_COLOR : EMPTY_NUMBER_COLOR);
  number->set_outline(2, engine::Color(0.0f, 0.0f, 0.0f, 0.6f));
  number->set_align(engine::HAlign::Right, engine::VAlign::Bottom);
  number->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect, 5.0f);
  // The label covers the whole cell, so it has to let the mouse through for presses to reach the
  // slot.
  number->set_mouse_filter(engine::MouseFilter::Ignore);
  // The lock is read once, while the slot is built. A change of lock therefore needs
  // _update_team_cards() afterwards to add or remove the handlers.
  if (!is_team_locked(team))
    cell->pointer_pressed.connect([this, team, slot](engine::MouseButton b, bool double_click) {
      _on_slot_pointer_pressed(team, slot, b, double_click);
    }, this);
}

void WheelBattleSetup::_show_warning(const std::string& message) {
  // There is one warning box, so a second warning replaces the text of the first.
  if (engine::Label* m = warning_message_.get()) m->set_text(message);
  menu_parts::show_modal(this, warning_.get());
}

// --- building ---

void WheelBattleSetup::build_sounds() {
  // The streams are loaded while the screen is set up, so the start of a roll has just to play
  // them.
  auto player = [this](const char* name, const char* path) {
    auto* p = make_child<engine::AudioPlayer>(name);
    p->set_bus(engine::AudioServer::MASTER_BUS);
    p->set_stream(engine::AudioStream::load(path));
    return p;
  };
  roll_player_ = player("WheelRollPlayer", ROLL_SOUND_PATH);
  confirm_player_ = player("WheelConfirmPlayer", CONFIRM_SOUND_PATH);
}

void WheelBattleSetup::build_controls() {
  Sizes s = Sizes::for_platform();
  background_ = menu_parts::backdrop(this, BACKGROUND_COLOR);

  engine::VBoxContainer* column = menu_parts::page_column(this, s.page_margin_sides, s.page_margin_ends, 10.0f);
  header_ = menu_parts::header_row(column, TITLE_PVE_TEXT, START_TEXT, s.header_button, s.header_font, s.title_font,
                                   [this] { _on_back_pressed(); }, [this] { _on_start_pressed(); }, this, START_GOLD);
  build_mode_row(column);

  auto* main = menu_parts::layout_child<engine::HBoxContainer>(column, "Main");
  main->set_separation(14.0f);
  main->set_v_size_flags(engine::SIZE_EXPAND_FILL);
  build_char_panel(main);
  build_roster_panel(main);
  build_warning_box();
}

void WheelBattleSetup::build_mode_row(engine::Control* column) {
  Sizes s = Sizes::for_platform();
  auto* row = menu_parts::layout_child<engine::HBoxContainer>(column, "ModeRow");
  row->set_separation(12.0f);
  auto mode_button = [&](const char* text, const char* name, WheelMode mode) {
    auto* b = row->make_child<engine::Button>(text, name);
    menu_style::apply_flat(b, kModeOffFill, MODE_OFF_TEXT, s.mode_font);
    b->set_custom_minimum_size(s.mode_button);
    b->pressed.connect([this, mode] { _on_mode_pressed(mode); }, this);
    return b;
  };
  // The order of these calls is the order in the row: PVE button, description, CUSTOM button. The
  // indexes 0 and 1 have to match the values of WheelMode.
  mode_buttons_[0] = mode_button(PVE_TEXT, "PveButton", WheelMode::PVE);
  auto* panel = row->make_child<engine::PanelContainer>("DescriptionPanel");
  panel->set_style(menu_style::panel_box(kPanelFill, kPanelBorder, 1.0f, 12.0f));
  panel->set_h_size_flags(engine::SIZE_EXPAND_FILL);
  panel->set_mouse_filter(engine::MouseFilter::Ignore);
  auto* description = panel->make_child<engine::RichTextLabel>("", "Description");
  description->set_font_size(s.description_font);
  description->set_default_color(engine::Color::white());
  description->set_fit_content(true);
  description->set_v_size_flags(engine::SIZE_SHRINK_CENTER);
  description->set_mouse_filter(engine::MouseFilter::Ignore);
  description_ = description;
  mode_buttons_[1] = mode_button(CUSTOM_TEXT, "CustomButton", WheelMode::CUSTOM);
}

void WheelBattleSetup::build_char_panel(engine::Control* row) {
  Sizes s = Sizes::for_platform();
  auto* panel = row->make_child<engine::PanelContainer>("CharacterPanel");
  panel->set_style(menu_style::panel_box(kPanelFill, kPanelBorder, 1.0f, 18.0f));
  panel->set_h_size_flags(engine::SIZE_EXPAND_FILL);
  panel->set_stretch_ratio(0.38f);
  panel->gui_input.connect([this](const engine::InputEvent& e) { on_char_panel_input(e); }, this);
  char_panel_ = panel;
  auto* margin = menu_parts::layout_child<engine::MarginContainer>(panel, "Margin");
  margin->set_margin_all(12.0f);
  auto* column = menu_parts::layout_child<engine::VBoxContainer>(margin, "Column");
  column->set_separation(8.0f);
  column->set_alignment(engine::BoxAlignment::Center);
  menu_parts::label(column, "Heading", CHAR_HEADING_TEXT, s.heading_font);
  auto* area = column->make_child<engine::Control>("CharacterArea");
  // There is one gap fewer than columns: three cards of 100 would need 3 * 100 + 2 * 10 = 320. The
  // area is square, which gives room for as many rows as columns, and it keeps this size on a page
  // with few cards.
  float side = CHAR_COLUMNS * s.card.side + (CHAR_COLUMNS - 1) * kCharGap;
  area->set_custom_minimum_size(engine::Vec2(side, side));
  area->set_h_size_flags(engine::SIZE_SHRINK_CENTER);
  // Pass lets wheel events over the area go on to the panel, whose gui_input turns the page.
  area->set_mouse_filter(engine::MouseFilter::Pass);
  char_area_ = area;
  char_paging_ = menu_parts::paging_row(column, s.paging, s.paging_font,
                                        [this](int step) { show_char_page(_char_page + step); }, this, PAGE_FORMAT);
}

void WheelBattleSetup::build_roster_panel(engine::Control* row) {
  Sizes s = Sizes::for_platform();
  auto* panel = row->make_child<engine::PanelContainer>("RosterPanel");
  panel->set_style(menu_style::panel_box(kPanelFill, kPanelBorder, 1.0f, 18.0f));
  panel->set_h_size_flags(engine::SIZE_EXPAND_FILL);
  // Together with the 0.38 of the character panel this makes 1, so the free width is shared 38 to
  // 62.
  panel->set_stretch_ratio(0.62f);
  panel->set_mouse_filter(engine::MouseFilter::Pass);
  auto* margin = menu_parts::layout_child<engine::MarginContainer>(panel, "Margin");
  margin->set_margin_all(12.0f);
  auto* column = menu_parts::layout_child<engine::VBoxContainer>(margin, "Column");
  column->set_separation(6.0f);
  column->set_alignment(engine::BoxAlignment::Center);
  build_team_card(column, 0);
  menu_parts::label(column, "Versus", VS_TEXT, s.vs_font, kVsRose);
  build_team_card(column, 1);
}

void WheelBattleSetup::build_team_card(engine::Control* column, int team) {
  Sizes s = Sizes::for_platform();
  engine::Color accent = TEAM_ACCENTS[static_cast<std::size_t>(team)];
  auto* card = column->make_child<engine::PanelContainer>(team == 0 ? "TeamCard0" : "TeamCard1");
  card->set_style(menu_style::panel_box(accent.with_alpha(0.1f), accent, 2.0f, 14.0f));
  card->set_mouse_filter(engine::MouseFilter::Pass);
  auto* margin = menu_parts::layout_child<engine::MarginContainer>(card, "Margin");
  margin->set_margin_all(8.0f);
  auto* inner = menu_parts::layout_child<engine::VBoxContainer>(margin, "Column");
  inner->set_separation(6.0f);

  // Starts from the stored name, so field and _team_names agree before the first edit.
  auto* name = inner->make_child<engine::LineEdit>(_team_names[static_cast<std::size_t>(team)], "NameField");
  name->set_placeholder(NAME_PLACEHOLDER);
  name->set_align(engine::HAlign::Center);
  name->set_font_size(s.name_font);
  name->set_font_color(engine::Color::white());
  name->set_styles(menu_style::panel_box(engine::Color(0.0f, 0.0f, 0.0f, 0.3f), accent.with_alpha(0.5f), 1.0f, 8.0f),
                   menu_style::panel_box(engine::Color(0.0f, 0.0f, 0.0f, 0.45f), accent, 2.0f, 8.0f));
  name->set_custom_minimum_size(engine::Vec2(0, s.name_height));
  // Stores the name as the text changes, so a launch uses what stands in the field without waiting
  // for the player to confirm it.
  name->text_changed.connect([this, team](const std::string& text) { _set_team_name(team, text); }, this);
  name_fields_[static_cast<std::size_t>(team)] = name;

  auto* area = inner->make_child<engine::Control>("RosterArea");
  // The division drops a remainder, so MAX_ROSTER_SIZE has to be a multiple of ROSTER_COLUMNS: ten
  // slots in four columns would reserve two rows while the grid needs three.
  int rows = MAX_ROSTER_SIZE / ROSTER_COLUMNS;
  area->set_custom_minimum_size(engine::Vec2(ROSTER_COLUMNS * s.slot.x + (ROSTER_COLUMNS - 1) * kSlotGap,
                                             static_cast<float>(rows) * s.slot.y + static_cast<float>(rows - 1) * kSlotGap));
  area->set_h_size_flags(engine::SIZE_SHRINK_CENTER);
  area->set_mouse_filter(engine::MouseFilter::Pass);
  auto* grid = area->make_child<engine::GridContainer>("Slots");
  grid->set_columns(ROSTER_COLUMNS);
  grid->set_h_separation(kSlotGap);
  grid->set_v_separation(kSlotGap);
  grid->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  grid->set_mouse_filter(engine::MouseFilter::Pass);
  slot_grids_[static_cast<std::size_t>(team)] = grid;
  if (team != 1) return;
  // The veil is the grid's sibling and not its child, because _update_team_cards() frees all
  // children of the grid and would take the veil with them.
  auto* veil = area->make_child<engine::Veil>(kLockVeil, "LockVeil");
  veil->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  auto* text = menu_parts::label(veil, "LockText", LOCK_TEXT, s.lock_font);
  text->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect, 8.0f);
  text->set_wrap(true);
  lock_veil_ = veil;
}

void WheelBattleSetup::build_warning_box() {
  Sizes s = Sizes::for_platform();
  // Filled in by modal_box(), which takes it by reference; the message and the button go into that
  // column.
  engine::VBoxContainer* column = nullptr;
  engine::Control* box = menu_parts::modal_box(this, "WarningBox", engine::Color(0.0f, 0.0f, 0.0f, static_cast<float>(WARNING_VEIL_OPACITY)),
                                               s.warning_width, column);
  auto* message = menu_parts::label(column, "Message", "", s.warning_font);
  message->set_wrap(true);
  warning_message_ = message;
  auto* ok = column->make_child<engine::Button>(WARNING_OK_TEXT, "OkButton");
  menu_style::apply_flat(ok, menu_style::BLUE, engine::Color::white(), s.header_font);
  ok->set_custom_minimum_size(s.ok_button);
  ok->set_h_size_flags(engine::SIZE_SHRINK_CENTER);
  ok->pressed.connect([this] {
    // warning_ is set at the end of this method, after the handler is connected, so the handler
    // looks it up at the press.
    if (engine::Control* w = warning_.get()) w->hide();
  }, this);
  warning_ok_ = ok;
  // Hidden until _show_warning() needs it.
  box->hide();
  warning_ = box;
}

// --- what tests and tools look at ---

std::vector<CharCardDragHandler*> WheelBattleSetup::char_cards() const {
  std::vector<CharCardDragHandler*> out;
  engine::Control* area = char_area_.get();
  if (!area || area->get_child_count() == 0) return out;
  // Index -1 is the last child of the area, taken as the grid of the page shown. Cells in it that
  // are not cards are skipped here, while char_cell_count() counts them.
  for (engine::Node* child : area->get_child(-1)->get_children())
    if (auto* card = dynamic_cast<CharCardDragHandler*>(child)) out.push_back(card);
  return out;
}

int WheelBattleSetup::char_cell_count() const {
  engine::Control* area = char_area_.get();
  return (area && area->get_child_count() > 0) ? area->get_child(-1)->get_child_count() : 0;
}

RosterSlotDragHandler* WheelBattleSetup::roster_slot(int team, int slot) const {
  if (team < 0 || team > 1) return nullptr;
  engine::GridContainer* grid = slot_grids_[static_cast<std::size_t>(team)].get();
  // The bound is the number of slots built, not the roster's size, so an empty slot is returned as
  // well; null means that there is no such slot.
  if (!grid || slot < 0 || slot >= grid->get_child_count()) return nullptr;
  return dynamic_cast<RosterSlotDragHandler*>(grid->get_child(slot));
}

}  // namespace game
