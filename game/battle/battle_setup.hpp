#pragma once
// The configuration of the next battle: its mode (duel, team battle or wheel
// battle), the two fighters of a duel and the ordered teams of a team or
// wheel battle. Setup screens write it just before they switch to a battle;
// the battle stage turns it into one spawn entry per fighter; the HP bars ask
// it for labels and team colours; every way out of a battle resets it to a
// duel of two default fighters. Nothing of it is saved.
//
// A global service: start-up makes one under the tree's root and it lives for
// the whole run. It loads the default fighter's record when created.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/string_name.hpp"
#include "engine/core/value.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/fighter/actor_definition.hpp"
#include "game/core/global_service.hpp"

namespace game {

// One team, in team order; its position in the list is its team id.
struct TeamConfig {
  std::string name;                      // never empty once stored
  std::vector<std::string> actor_paths;  // in the team's order, duplicates allowed
  std::int64_t color_index = 0;          // into the team colours; not checked against them

  // The keyed-record form the setup screens hand in: name, actor_paths, color_index.
  engine::Value to_value() const;
};

// One fighter to create, in creation order.
struct SpawnEntry {
  std::string actor_path;
  ConstActorDefinitionPtr definition;
  int player_index = 0;
  int team_id = 0;
  std::string team_name;
  int team_actor_index = 0;
  int team_actor_count = 1;
};

class BattleSetup : public engine::Node {
 public:
  static constexpr const char* MODE_DUEL = "duel";
  static constexpr const char* MODE_TEAM_BATTLE = "team_battle";
  static constexpr const char* MODE_WHEEL_BATTLE = "wheel_battle";
  static constexpr const char* DEFAULT_ACTOR_PATH = ActorCatalog::DEFAULT_ACTOR_PATH;
  // Sound players that kits attach for a battle (some outside the stage, so they outlive it).
  static constexpr const char* BATTLE_AUDIO_GROUP = "battle_audio_players";
  static constexpr int TEAM_TABLE_SIZE = 8;
  // A team battle has 2 to 8 teams of 1 to 10 fighters.
  static constexpr int MIN_TEAMS = 2;
  static constexpr int MAX_TEAMS = TEAM_TABLE_SIZE;
  static constexpr int MAX_TEAM_MEMBERS = 10;

  // "红队", "蓝队", ... for 0 to 7, else "%d队" with index + 1.
  static std::string default_team_name(int index);
  // The team colour table at an index, white outside 0 to 7.
  static engine::Color team_color_at(std::int64_t index);

  BattleSetup();
  // The service made last and still alive; nullptr before start-up made one.
  static BattleSetup* instance() { return ServiceSlot<BattleSetup>::get(); }

  // --- mode and duel ---
  void reset_duel();
  void reset_multiplayer();
  // Ignored for an index other than 0 or 1 or an empty path; otherwise the mode becomes the duel.
  void set_player_actor_path(int player_index, std::string_view actor_path);
  std::string get_player_actor_path(int player_index) const;
  ConstActorDefinitionPtr get_player_definition(int player_index) const;
  bool is_multiplayer_mode() const;
  bool is_wheel_battle_mode() const;
  engine::StringName get_active_mode() const { return mode_; }
  // The catalog's entries with the default fighter first.
  std::vector<ActorCatalogEntry> get_available_actor_entries() const;
  // Stops and frees every sound player of BATTLE_AUDIO_GROUP; other members stay.
  void stop_battle_audio();

  // --- teams ---
  // `teams` holds keyed records (maps) with name, actor_paths and color_index;
  // anything else, and teams without fighters, are skipped. Fewer than two
  // teams left fall back to reset_multiplayer.
  void configure_multiplayer(const engine::ValueList& teams);
  // The same, keeping whatever is left, even fewer than two teams.
  void configure_wheel_battle(const engine::ValueList& teams);
  std::vector<TeamConfig> get_team_configs() const;
  std::vector<SpawnEntry> get_spawn_entries() const;
  std::vector<std::string> get_active_team_names() const;
  std::string get_team_name(int team_id) const;
  std::string get_actor_battle_label(int player_index, int team_id) const;
  std::int64_t get_team_color_index(int team_id) const;
  engine::Color get_team_color(int team_id) const;

  // --- portrait presentation, passed through to DebugSettings (off without a debug manager) ---
  void set_9by16_mode(bool enabled);
  bool is_9by16_mode() const;
  void set_multiplayer_9by16_mode(bool enabled);
  bool is_multiplayer_9by16_mode() const;

 private:
  bool has_teams_mode() const;
  void build_teams(const engine::ValueList& teams);
  std::vector<SpawnEntry> duel_entries() const;

  ConstActorDefinitionPtr default_definition_;
  std::string player_actor_paths_[2] = {DEFAULT_ACTOR_PATH, DEFAULT_ACTOR_PATH};
  engine::StringName mode_ = MODE_DUEL;
  std::vector<TeamConfig> team_configs_;
  ServiceSlot<BattleSetup> slot_{this};
};

}  // namespace game
