/*
 * Holds what the next battle will be and answers every question about it from three pieces of
 * state: the mode, the two duel paths and the team list. Setup calls write that state; build_teams
 * is where raw records become TeamConfig entries, so later readers can rely on a name and at least
 * one fighter for teams made there. get_spawn_entries then resolves paths to fighter records, with
 * default_definition_ standing in for those that do not load. When the teams cannot make a battle,
 * the duel pair is used instead.
 */
#include "game/battle/battle_setup.hpp"

#include <charconv>
#include <limits>
#include <optional>
#include <set>

#include "engine/audio/audio_player.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "game/core/debug_settings.hpp"

namespace game {

using engine::StringName;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;

namespace {

// Entry i names the colour at kTeamColors[i], so both tables must keep the same order. Raising
// TEAM_TABLE_SIZE without adding rows would leave null pointers at the end of both.
const char* const kTeamNames[BattleSetup::TEAM_TABLE_SIZE] = {"红队", "蓝队", "绿队", "黄队",
                                                              "紫队", "橙队", "青队", "粉队"};
const char* const kTeamColors[BattleSetup::TEAM_TABLE_SIZE] = {"#ff5555", "#4ea3ff", "#57df7b", "#f4c56a",
                                                               "#c78cff", "#ff9a56", "#20c997", "#ff65a3"};

std::string player_label(int index) { return engine::strfmt("P%d", index + 1); }

// A value as text: texts as they are, nothing for nil, anything else as displayed.
std::string to_text(const Value& v) {
  if (v.is_nil()) return {};
  if (v.is_text()) return v.as_string();
  return v.to_display();
}

// A value as an integer: numbers (truncated), truth values and integer texts;
// nothing for anything else.
std::optional<std::int64_t> to_integer(const Value& v) {
  // Truth values are handled before numbers: true gives 1 and false gives 0.
  if (v.is_bool()) return v.as_bool() ? 1 : 0;
  if (v.is_number()) {
    // The smallest 64-bit integer marks a failed conversion, so a number with exactly that value
    // also counts as nothing.
    constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
    std::int64_t i = v.as_int(kNone);
    return i == kNone ? std::nullopt : std::optional<std::int64_t>(i);
  }
  if (v.is_text()) {
    std::string t = engine::strip_edges(v.as_string());
    std::int64_t i = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
    // The whole trimmed text must be an integer: " 7 " gives 7, while "7a", "1.5", "+7", an empty
    // text or one too large for 64 bits gives nothing.
    if (ec == std::errc() && end == t.data() + t.size() && !t.empty()) return i;
  }
  return std::nullopt;
}

// Keeps order and duplicates and drops entries whose text is empty. A value that is not a list
// gives an empty result, which makes build_teams skip the team.
std::vector<std::string> clean_paths(const Value& v) {
  std::vector<std::string> out;
  if (!v.is_list()) return out;
  for (const Value& e : v.as_list()) {
    std::string p = to_text(e);
    if (!p.empty()) out.push_back(std::move(p));
  }
  return out;
}

}  // namespace

// These keys are the ones build_teams reads, so a renamed key has to change in both places.
Value TeamConfig::to_value() const {
  ValueList paths;
  for (const auto& p : actor_paths) paths.emplace_back(p);
  return Value(ValueMap{{"name", name}, {"actor_paths", std::move(paths)}, {"color_index", color_index}});
}

std::string BattleSetup::default_team_name(int index) {
  if (index >= 0 && index < TEAM_TABLE_SIZE) return kTeamNames[index];
  // Counts from 1, so index 8 gives "9队".
  return engine::strfmt("%d队", index + 1);
}

engine::Color BattleSetup::team_color_at(std::int64_t index) {
  if (index >= 0 && index < TEAM_TABLE_SIZE) return engine::Color::from_html(kTeamColors[index]);
  return engine::Color::white();
}

BattleSetup::BattleSetup() : Node("BattleSetup") {
  default_definition_ = ActorCatalog::load_actor_definition(DEFAULT_ACTOR_PATH);
  if (!default_definition_) {
    engine::log_warning(engine::strfmt("BattleSetup: the default fighter %s does not load; an empty record stands in",
                                       DEFAULT_ACTOR_PATH));
    // Keeps default_definition_ from being null, which the fallbacks in get_player_definition and
    // get_spawn_entries rely on.
    default_definition_ = std::make_shared<const ActorDefinition>();
  }
}

// --- mode and duel ---

void BattleSetup::reset_duel() {
  stop_battle_audio();
  mode_ = MODE_DUEL;
  player_actor_paths_[0] = player_actor_paths_[1] = DEFAULT_ACTOR_PATH;
  team_configs_.clear();
}

void BattleSetup::reset_multiplayer() {
  stop_battle_audio();
  mode_ = MODE_TEAM_BATTLE;
  team_configs_.clear();
  // Both teams start without fighters, with colour indices 0 and 1. Until real teams are
  // configured, get_spawn_entries finds nobody in them and returns the duel pair.
  for (int i = 0; i < 2; ++i) team_configs_.push_back({default_team_name(i), {}, i});
}

// Stored teams are left in place; only the mode and this one path change.
void BattleSetup::set_player_actor_path(int player_index, std::string_view actor_path) {
  if (player_index < 0 || player_index > 1 || actor_path.empty()) return;
  mode_ = MODE_DUEL;
  player_actor_paths_[player_index] = std::string(actor_path);
}

// Never returns an empty path: a bad index or an empty slot gives the default fighter.
std::string BattleSetup::get_player_actor_path(int player_index) const {
  if (player_index < 0 || player_index > 1 || player_actor_paths_[player_index].empty()) return DEFAULT_ACTOR_PATH;
  return player_actor_paths_[player_index];
}

ConstActorDefinitionPtr BattleSetup::get_player_definition(int player_index) const {
  auto d = ActorCatalog::load_actor_definition(get_player_actor_path(player_index));
  return d ? d : default_definition_;
}

bool BattleSetup::is_multiplayer_mode() const { return mode_ == StringName(MODE_TEAM_BATTLE); }
bool BattleSetup::is_wheel_battle_mode() const { return mode_ == StringName(MODE_WHEEL_BATTLE); }
bool BattleSetup::has_teams_mode() const { return is_multiplayer_mode() || is_wheel_battle_mode(); }

std::vector<ActorCatalogEntry> BattleSetup::get_available_actor_entries() const {
  return ActorCatalog::get_actor_entries(DEFAULT_ACTOR_PATH, true);
}

void BattleSetup::stop_battle_audio() {
  // Falls back to the current tree when this node is not in one; with neither there is nothing to
  // stop.
  engine::SceneTree* tree = get_tree() ? get_tree() : engine::SceneTree::current();
  if (!tree) return;
  for (engine::Node* node : tree->get_nodes_in_group(BATTLE_AUDIO_GROUP)) {
    auto* player = dynamic_cast<engine::SoundPlayer*>(node);
    if (!player || node->is_queued_for_deletion()) continue;
    // Stopped explicitly because queue_free only queues the removal, and the sound should end now.
    player->stop();
    node->queue_free();
  }
}

// --- teams ---

void BattleSetup::build_teams(const ValueList& teams) {
  // The old list is dropped first, so each call replaces the teams and never adds to them.
  team_configs_.clear();
  for (const Value& v : teams) {
    if (!v.is_map()) continue;
    const ValueMap& m = v.as_map();
    std::vector<std::string> paths = clean_paths(m.get("actor_paths"));
    // Checked before the position is taken, so a skipped team uses up no id, default name or
    // colour.
    if (paths.empty()) continue;
    // The position among the kept teams, which becomes the team id. If the first record has no
    // fighters and the second has some but no name or colour, the second becomes team 0, "红队",
    // with colour index 0.
    int compact = static_cast<int>(team_configs_.size());
    // Trimmed before the test, so a name of blanks also gets the default.
    std::string name = engine::strip_edges(to_text(m.get("name")));
    if (name.empty()) name = default_team_name(compact);
    std::int64_t color = to_integer(m.get("color_index")).value_or(compact);
    team_configs_.push_back({std::move(name), std::move(paths), color});
  }
}

void BattleSetup::configure_multiplayer(const ValueList& teams) {
  mode_ = MODE_TEAM_BATTLE;
  build_teams(teams);
  // A single usable team is discarded too: the result is two default teams without fighters, not
  // that team plus an empty one.
  if (team_configs_.size() < 2) reset_multiplayer();
}

void BattleSetup::configure_wheel_battle(const ValueList& teams) {
  stop_battle_audio();
  mode_ = MODE_WHEEL_BATTLE;
  build_teams(teams);
}

std::vector<TeamConfig> BattleSetup::get_team_configs() const { return team_configs_; }

// Each fighter is a side of its own: player 1 gets team id 1, the label "P2", and place 0 in a
// team of 1.
std::vector<SpawnEntry> BattleSetup::duel_entries() const {
  std::vector<SpawnEntry> out;
  for (int i = 0; i < 2; ++i)
    out.push_back({get_player_actor_path(i), get_player_definition(i), i, i, player_label(i), 0, 1});
  return out;
}

std::vector<SpawnEntry> BattleSetup::get_spawn_entries() const {
  // Any mode but the team battle gets the duel pair here, the wheel battle included.
  if (!is_multiplayer_mode()) return duel_entries();
  std::vector<SpawnEntry> out;
  std::set<int> team_ids;
  int player = 0;
  for (std::size_t t = 0; t < team_configs_.size(); ++t) {
    const TeamConfig& team = team_configs_[t];
    int count = static_cast<int>(team.actor_paths.size());
    for (int m = 0; m < count; ++m) {
      // A copy, so putting in the default path below leaves the stored team unchanged.
      std::string path = team.actor_paths[static_cast<std::size_t>(m)];
      ConstActorDefinitionPtr d = ActorCatalog::load_actor_definition(path);
      if (!d) {
        d = default_definition_;
        // The path is replaced along with the record, so the entry's two fields describe the same
        // fighter.
        path = DEFAULT_ACTOR_PATH;
      }
      int team_id = static_cast<int>(t);
      // The player index runs on across teams while m restarts in each. With teams of 2 and 3, the
      // first fighter of team 1 has player index 2, member index 0 and count 3.
      out.push_back({std::move(path), std::move(d), player++, team_id, team.name, m, count});
      team_ids.insert(team_id);
    }
  }
  // Fighters from at least two teams are needed for a battle; otherwise the entries built so far
  // are dropped.
  if (team_ids.size() >= 2) return out;
  return duel_entries();
}

std::vector<std::string> BattleSetup::get_active_team_names() const {
  if (!has_teams_mode()) return {player_label(0), player_label(1)};
  std::vector<std::string> names;
  for (std::size_t t = 0; t < team_configs_.size(); ++t)
    names.push_back(team_configs_[t].name.empty() ? default_team_name(static_cast<int>(t)) : team_configs_[t].name);
  return names;
}

// Without a team mode, or for an unknown id, the id is read as a player index, so 0 gives "P1".
std::string BattleSetup::get_team_name(int team_id) const {
  if (has_teams_mode() && team_id >= 0 && team_id < static_cast<int>(team_configs_.size()) &&
      !team_configs_[static_cast<std::size_t>(team_id)].name.empty())
    return team_configs_[static_cast<std::size_t>(team_id)].name;
  return player_label(team_id);
}

// In a team mode all members of a team share one label, and player_index is not used.
std::string BattleSetup::get_actor_battle_label(int player_index, int team_id) const {
  return has_teams_mode() ? get_team_name(team_id) : player_label(player_index);
}

std::int64_t BattleSetup::get_team_color_index(int team_id) const {
  if (is_multiplayer_mode() && team_id >= 0 && team_id < static_cast<int>(team_configs_.size()))
    return team_configs_[static_cast<std::size_t>(team_id)].color_index;
  // Here the id serves as the colour index, so the sides of a duel take the first two table
  // colours. An id outside the table ends up white in team_color_at.
  return team_id;
}

engine::Color BattleSetup::get_team_color(int team_id) const { return team_color_at(get_team_color_index(team_id)); }

// --- portrait presentation ---

void BattleSetup::set_9by16_mode(bool enabled) {
  // The second argument asks the manager to save the option at once. Without the service the call
  // does nothing.
  if (DebugSettings* d = DebugSettings::instance()) d->set_9by16_mode(enabled, true);
}
bool BattleSetup::is_9by16_mode() const {
  DebugSettings* d = DebugSettings::instance();
  return d && d->is_9by16_mode();
}
void BattleSetup::set_multiplayer_9by16_mode(bool enabled) {
  if (DebugSettings* d = DebugSettings::instance()) d->set_multiplayer_9by16_mode(enabled, true);
}
bool BattleSetup::is_multiplayer_9by16_mode() const {
  DebugSettings* d = DebugSettings::instance();
  return d && d->is_multiplayer_9by16_mode();
}

}  // namespace game
