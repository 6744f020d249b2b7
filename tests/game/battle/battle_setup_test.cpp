/*
 * Checks how the battle setup turns player choices or loosely typed team data into an ordered list
 * of spawn entries, and into the names, colours and labels that go with them. The same object
 * serves duels, team battles and wheel battles, and the latest configuring call decides the mode.
 * Fighter files are written to the data root before each test, so paths resolve to real records
 * and a path without a file exercises the fallback to the default fighter. Further tests cover
 * stopping battle audio on reset and running without the debug bridge or the default fighter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/data_root_fixture.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/core/debug_settings.hpp"

using namespace game;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using Names = std::vector<std::string>;

namespace {

// Nil leaves the key out of the map altogether, so a test can tell a missing name or colour from
// one of an odd kind.
Value team(Value name, ValueList paths, Value color_index = Value()) {
  ValueMap m{{"actor_paths", std::move(paths)}};
  if (!name.is_nil()) m.set("name", std::move(name));
  if (!color_index.is_nil()) m.set("color_index", std::move(color_index));
  return Value(std::move(m));
}

// The expected entry in short form. player counts through the whole battle, while member and count
// are the place in the team and the team's size.
struct Spawn {
  std::string path;
  std::string id;
  int player, team;
  std::string team_name;
  int member, count;
};

void expect_spawns(const std::vector<SpawnEntry>& got, const std::vector<Spawn>& want) {
  // The loop indexes both lists, so their sizes must match first. A failed ASSERT leaves this
  // helper alone; the calling test carries on.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(got[i].actor_path, want[i].path);
    ASSERT_NE(got[i].definition, nullptr);
    EXPECT_EQ(got[i].definition->id.str(), want[i].id);
    EXPECT_EQ(got[i].player_index, want[i].player);
    EXPECT_EQ(got[i].team_id, want[i].team);
    EXPECT_EQ(got[i].team_name, want[i].team_name);
    EXPECT_EQ(got[i].team_actor_index, want[i].member);
    EXPECT_EQ(got[i].team_actor_count, want[i].count);
  }
}

}  // namespace

class BattleSetupTest : public DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    // No file is written for "ghost", which the tests use as a path that does not load.
    for (const char* id : {"brolo", "a", "b", "c", "x", "y"}) write_fighter(std::string(id) + ".json", id);
  }
};

TEST_F(BattleSetupTest, StartsAsADuelOfTwoDefaultFighters) {
  BattleSetup setup;
  // Constructing the object is enough to make it the instance; the test calls nothing else for it.
  EXPECT_EQ(BattleSetup::instance(), &setup);
  EXPECT_EQ(setup.get_active_mode(), engine::StringName("duel"));
  expect_spawns(setup.get_spawn_entries(), {{"data/actors/brolo", "brolo", 0, 0, "P1", 0, 1},
                                            {"data/actors/brolo", "brolo", 1, 1, "P2", 0, 1}});
  EXPECT_EQ(setup.get_active_team_names(), (Names{"P1", "P2"}));
  auto entries = setup.get_available_actor_entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].path, "data/actors/brolo");
}

TEST_F(BattleSetupTest, PlayerPathsAndTheirFallbacks) {
  BattleSetup setup;
  setup.reset_multiplayer();
  setup.set_player_actor_path(2, "data/actors/a");
  // Player 2 does not exist in a duel and an empty path names no fighter, so both calls are
  // ignored.
  setup.set_player_actor_path(0, "");
  EXPECT_TRUE(setup.is_multiplayer_mode());  // ignored calls do not even change the mode
  setup.set_player_actor_path(0, "data/actors/a");
  // The first accepted path switches back to the duel.
  EXPECT_EQ(setup.get_active_mode(), engine::StringName("duel"));
  EXPECT_EQ(setup.get_team_configs().size(), 2u);  // the team list is kept
  engine::LogCapture log;
  setup.set_player_actor_path(1, "data/actors/ghost");
  // A duel entry keeps the configured path even when its record falls back to the default fighter.
  expect_spawns(setup.get_spawn_entries(), {{"data/actors/a", "a", 0, 0, "P1", 0, 1},
                                            {"data/actors/ghost", "brolo", 1, 1, "P2", 0, 1}});
  // Indexes outside the two players answer with the default fighter instead of failing.
  EXPECT_EQ(setup.get_player_actor_path(5), "data/actors/brolo");
  EXPECT_EQ(setup.get_player_definition(-1)->id.str(), "brolo");
}

TEST_F(BattleSetupTest, ConfigureMultiplayerCleansAndCompactsTeams) {
  BattleSetup setup;
  // Traced through: the blank name becomes the default of team 0 and its empty path is dropped, B
  // goes because it has no fighters, and 7 goes because it is no map. A, fourth in the input,
  // becomes team 1.
  setup.configure_multiplayer({team("  ", {"", "data/actors/x"}, 3), team("B", {}), Value(7),
                               team("A", {"data/actors/y"})});
  ASSERT_TRUE(setup.is_multiplayer_mode());
  auto teams = setup.get_team_configs();
  ASSERT_EQ(teams.size(), 2u);
  EXPECT_EQ(teams[0].name, "红队");
  EXPECT_EQ(teams[0].actor_paths, (Names{"data/actors/x"}));
  EXPECT_EQ(teams[0].color_index, 3);
  EXPECT_EQ(teams[1].name, "A");
  EXPECT_EQ(teams[1].actor_paths, (Names{"data/actors/y"}));
  EXPECT_EQ(teams[1].color_index, 1);  // the compact index, not the position in the input
  EXPECT_EQ(setup.get_team_color_index(0), 3);
  // Colour index 3 is the fourth entry of the colour table, though this is team 0.
  EXPECT_EQ(setup.get_team_color(0), engine::Color::from_html("#f4c56a"));
  EXPECT_EQ(setup.get_active_team_names(), (Names{"红队", "A"}));

  // Odd value kinds: numbers and texts convert; a colour index that is no integer counts as missing.
  setup.configure_multiplayer({team(5, {"data/actors/a", 12, Value(), "data/actors/a"}, "2"),
                               team("  Z ", {"data/actors/b"}, ValueList{})});
  teams = setup.get_team_configs();
  ASSERT_EQ(teams.size(), 2u);
  EXPECT_EQ(teams[0].name, "5");
  EXPECT_EQ(teams[0].actor_paths, (Names{"data/actors/a", "12", "data/actors/a"}));
  EXPECT_EQ(teams[0].color_index, 2);
  EXPECT_EQ(teams[1].name, "Z");
  EXPECT_EQ(teams[1].color_index, 1);
  EXPECT_EQ(teams[1].to_value().as_map().get("actor_paths").as_list().size(), 1u);
}

TEST_F(BattleSetupTest, TeamSpawnEntriesCountAcrossTeams) {
  BattleSetup setup;
  engine::LogCapture log;
  setup.configure_multiplayer({team("T1", {"data/actors/a", "data/actors/ghost"}), team("T2", {"data/actors/c"})});
  // Player numbers run on from 0 to 2 across the teams, while the place in the team starts again
  // at 0 for T2. For ghost the entry's path changes to the default fighter's too, where a duel
  // would keep the configured one.
  expect_spawns(setup.get_spawn_entries(), {{"data/actors/a", "a", 0, 0, "T1", 0, 2},
                                            {"data/actors/brolo", "brolo", 1, 0, "T1", 1, 2},
                                            {"data/actors/c", "c", 2, 1, "T2", 0, 1}});
  EXPECT_TRUE(log.contains("ActorCatalog: unable to load actor at data/actors/ghost"));
}

TEST_F(BattleSetupTest, TooFewTeamsFallBack) {
  BattleSetup setup;
  setup.set_player_actor_path(0, "data/actors/a");
  // Just one team has fighters, so the list is replaced by two default teams without any. The mode
  // still says multiplayer.
  setup.configure_multiplayer({team("Solo", {"data/actors/x"}), team("Empty", {})});
  ASSERT_TRUE(setup.is_multiplayer_mode());
  auto teams = setup.get_team_configs();
  ASSERT_EQ(teams.size(), 2u);
  EXPECT_EQ(teams[0].name, "红队");
  EXPECT_TRUE(teams[0].actor_paths.empty());
  EXPECT_EQ(teams[1].name, "蓝队");
  EXPECT_EQ(teams[1].color_index, 1);
  // Without fighters in two teams the battle is the duel of the current player paths.
  expect_spawns(setup.get_spawn_entries(), {{"data/actors/a", "a", 0, 0, "P1", 0, 1},
                                            {"data/actors/brolo", "brolo", 1, 1, "P2", 0, 1}});

  // A wheel battle keeps a single team as given, where a team battle would have replaced it.
  setup.configure_wheel_battle({team("Solo", {"data/actors/x"})});
  EXPECT_TRUE(setup.is_wheel_battle_mode());
  ASSERT_EQ(setup.get_team_configs().size(), 1u);
  EXPECT_EQ(setup.get_team_configs()[0].name, "Solo");
  EXPECT_EQ(setup.get_spawn_entries().size(), 2u);  // the wheel stage reads the teams instead
  EXPECT_EQ(setup.get_spawn_entries()[0].team_name, "P1");
}

TEST_F(BattleSetupTest, NamesColoursAndLabelsPerMode) {
  const char* names[] = {"红队", "蓝队", "绿队", "黄队", "紫队", "橙队", "青队", "粉队"};
  const char* colors[] = {"#ff5555", "#4ea3ff", "#57df7b", "#f4c56a", "#c78cff", "#ff9a56", "#20c997", "#ff65a3"};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(BattleSetup::default_team_name(i), names[i]);
    EXPECT_EQ(BattleSetup::team_color_at(i), engine::Color::from_html(colors[i]));
  }
  // Past the table the name is the index plus one, so 8 gives 9队, while the colour becomes white.
  EXPECT_EQ(BattleSetup::default_team_name(8), "9队");
  EXPECT_EQ(BattleSetup::team_color_at(8), engine::Color::white());
  EXPECT_EQ(BattleSetup::team_color_at(-1), engine::Color::white());

  BattleSetup setup;
  // Duel.
  EXPECT_EQ(setup.get_actor_battle_label(1, 1), "P2");
  EXPECT_EQ(setup.get_team_name(0), "P1");
  EXPECT_EQ(setup.get_team_color(9), engine::Color::white());
  EXPECT_EQ(setup.get_team_color(1), engine::Color::from_html("#4ea3ff"));
  // Team battle.
  setup.configure_multiplayer({team("Reds", {"data/actors/a"}, 6), team("", {"data/actors/b"}, 20)});
  // There is no sixth team, so the answer falls back to the player form, index 5 plus one.
  EXPECT_EQ(setup.get_team_name(5), "P6");
  EXPECT_EQ(setup.get_team_name(1), "蓝队");
  // In a team battle the label is the team's name; the player index of 7 plays no part.
  EXPECT_EQ(setup.get_actor_battle_label(7, 0), "Reds");
  EXPECT_EQ(setup.get_team_color(0), engine::Color::from_html("#20c997"));
  EXPECT_EQ(setup.get_team_color(1), engine::Color::white());  // index 20: outside the table
  // A team that does not exist gets its own index as colour index.
  EXPECT_EQ(setup.get_team_color_index(4), 4);
  // Wheel battle: stored colour indexes are ignored.
  setup.configure_wheel_battle({team("L", {"data/actors/a"}, 5), team("R", {"data/actors/b"}, 4)});
  // The stored 5 and 4 give way to the side's index, 0 for the first and 1 for the second.
  EXPECT_EQ(setup.get_team_color_index(0), 0);
  EXPECT_EQ(setup.get_team_color_index(1), 1);
  EXPECT_EQ(setup.get_actor_battle_label(0, 1), "R");
  EXPECT_EQ(setup.get_active_team_names(), (Names{"L", "R"}));
}

TEST_F(BattleSetupTest, ResetDuelClearsTeamsAndStopsBattleAudio) {
  engine::SceneTree tree;
  // The setup lives in the tree here, unlike in the other tests, so that it can reach the audio
  // group's nodes.
  auto* setup = tree.root()->make_child<BattleSetup>();
  auto* music = tree.root()->make_child<engine::AudioPlayer>(engine::StringName("Music"));
  auto* bomb = tree.root()->make_child<engine::AudioPlayer2D>(engine::StringName("Bomb"));
  auto* marker = tree.root()->make_child<engine::Node>(engine::StringName("Marker"));
  // The list type is spelled out because the three pointers have different types, from which a
  // plain braced list could not deduce one.
  for (engine::Node* n : std::initializer_list<engine::Node*>{music, bomb, marker})
    n->add_to_group(BattleSetup::BATTLE_AUDIO_GROUP);
  // Weak references can still be asked after the nodes are destroyed, which raw pointers could
  // not.
  engine::Weak<engine::Node> music_ref(music), bomb_ref(bomb), marker_ref(marker);

  // Gives player 1 something other than the default, so the check at the end proves that the reset
  // restored it.
  setup->set_player_actor_path(1, "data/actors/c");
  setup->configure_multiplayer({team("A", {"data/actors/a"}), team("B", {"data/actors/b"})});
  EXPECT_TRUE(music_ref);  // configuring a team battle leaves battle audio alone
  setup->reset_duel();
  // The players are freed later, not inside reset_duel(), so the queue has to be flushed before
  // the references go empty.
  tree.flush_deferred();
  EXPECT_FALSE(music_ref);
  EXPECT_FALSE(bomb_ref);
  EXPECT_TRUE(marker_ref);  // not a sound player
  EXPECT_EQ(setup->get_active_mode(), engine::StringName("duel"));
  EXPECT_TRUE(setup->get_team_configs().empty());
  EXPECT_EQ(setup->get_player_actor_path(1), "data/actors/brolo");
}

TEST_F(BattleSetupTest, PortraitSwitchesPassThroughToTheDebugBridge) {
  BattleSetup setup;
  EXPECT_FALSE(setup.is_9by16_mode());  // no bridge at all
  // Without a bridge the setter has nowhere to pass the value and must simply return.
  setup.set_9by16_mode(true);
  // From here on a bridge exists but has no manager behind it, the second way the switches can be
  // out of reach.
  DebugSettings release_bridge;
  setup.set_multiplayer_9by16_mode(true);
  EXPECT_FALSE(setup.is_multiplayer_9by16_mode());  // no manager: off, setters do nothing
}

TEST_F(BattleSetupTest, MissingDefaultFighterStillGivesRecords) {
  // The file goes before the setup is built, because the default fighter is already loaded during
  // construction. The log capture has to start before that as well to catch the message.
  std::filesystem::remove(data_root_ / "data/actors/brolo.json");
  engine::LogCapture log;
  BattleSetup setup;
  EXPECT_TRUE(log.contains("BattleSetup: the default fighter data/actors/brolo does not load"));
  auto entries = setup.get_spawn_entries();
  ASSERT_EQ(entries.size(), 2u);
  ASSERT_NE(entries[0].definition, nullptr);
  // Compares the pointers, so both entries must share the same record and not just equal ones.
  EXPECT_EQ(entries[0].definition, entries[1].definition) << "one empty record stands in for both";
  EXPECT_TRUE(entries[0].definition->id.empty());
}
