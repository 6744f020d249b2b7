/*
 * Builds small fighter folders under a scratch data root and checks what ActorCatalog lists,
 * loads, sorts and keeps. The catalog is reached through static calls and remembers its folder
 * listing and loaded records between them, so the order of writes, lookups and clear_cache calls
 * is part of what is tested. Captured log lines show when a lookup was really attempted again and
 * when a remembered result was used. The last test adds ActorSettings, which turns one shared
 * record into separate copies for fighters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/data_root_fixture.hpp"
#include "engine/core/log.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/settings/actor_settings.hpp"

using namespace game;
using Paths = std::vector<std::string>;

class ActorCatalogTest : public DataRootTest {};

namespace {
// Matches the whole text of an entry, so a test can tell a message logged once from one repeated
// by a later call.
std::size_t count_lines(const engine::LogCapture& log, const std::string& text) {
  std::size_t n = 0;
  for (const auto& e : log.entries()) n += e.text == text ? 1 : 0;
  return n;
}
}  // namespace

TEST_F(ActorCatalogTest, ListsEachFighterFileOnceInOrderWithoutHiddenOnes) {
  engine::LogCapture log;
  write_fighter("woofrel.json", "woofrel");
  write_fighter("agent.json", "agent");
  write_fighter("agent.json.remap", "agent");
  write_fighter("gorvak.json.remap", "gorvak");  // packaged only: listed, though its record does not load here
  write_fighter("noxley.json", "noxley");
  write_fighter("hoodlum_scooter.json", "hoodlum_scooter");
  write_fighter("sparring_partner.json", "sparring_partner");
  write_data("data/actors/notes.txt", "not a fighter");
  // Nothing stands before the extension here, so this file must not produce a path with an empty
  // name.
  write_data("data/actors/.json", "{}");
  write_fighter("folder.json/inner.json", "inner");  // a folder, not a file

  // A default that is already listed moves to the front only when default_first is set, and is not
  // repeated. One that is not listed, such as brolo, is added although it has no file.
  struct Case {
    const char* default_path;
    bool default_first;
    Paths expected;
  } cases[] = {
      {"", false, {"data/actors/agent", "data/actors/gorvak", "data/actors/woofrel"}},
      {"", true, {"data/actors/agent", "data/actors/gorvak", "data/actors/woofrel"}},
      {"data/actors/woofrel", false, {"data/actors/agent", "data/actors/gorvak", "data/actors/woofrel"}},
      {"data/actors/woofrel", true, {"data/actors/woofrel", "data/actors/agent", "data/actors/gorvak"}},
      {"data/actors/brolo", true, {"data/actors/brolo", "data/actors/agent", "data/actors/gorvak", "data/actors/woofrel"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.default_path) + (c.default_first ? " first" : ""));
    EXPECT_EQ(ActorCatalog::get_actor_paths(c.default_path, c.default_first), c.expected);
  }

  // Hidden fighters load by path all the same.
  for (const char* id : {"noxley", "sparring_partner"}) {
    auto hidden = ActorCatalog::load_actor_definition(std::string("data/actors/") + id);
    ASSERT_NE(hidden, nullptr) << id;
    EXPECT_EQ(hidden->id, engine::StringName(id));
    // Checked after the load by path, so a hidden record that has just been loaded must not slip
    // into the listing.
    for (const auto& d : ActorCatalog::get_actor_definitions()) EXPECT_NE(d->id, engine::StringName(id));
  }

  // The definitions calls above have already tried gorvak and logged it. Clearing the log ties the
  // message checked below to get_actor_entries.
  log.clear();
  auto entries = ActorCatalog::get_actor_entries("data/actors/woofrel", true);
  ASSERT_EQ(entries.size(), 2u);  // gorvak's record does not load
  EXPECT_EQ(entries[0].path, "data/actors/woofrel");
  EXPECT_EQ(entries[0].definition->id, engine::StringName("woofrel"));
  EXPECT_EQ(entries[1].path, "data/actors/agent");
  EXPECT_TRUE(log.contains("ActorCatalog: unable to load actor at data/actors/gorvak"));
}

TEST_F(ActorCatalogTest, EmptyAndMissingFolders) {
  engine::LogCapture log;
  EXPECT_EQ(ActorCatalog::get_actor_paths(), Paths{});
  EXPECT_EQ(count_lines(log, "ActorCatalog: unable to open data/actors"), 1u);
  // The failed listing is remembered, yet the default path is still added to the empty result.
  EXPECT_EQ(ActorCatalog::get_actor_paths("data/actors/brolo", true), Paths{"data/actors/brolo"});
  // Discovery is not retried, even once the folder exists.
  write_fighter("agent.json", "agent");
  EXPECT_EQ(ActorCatalog::get_actor_paths("data/actors/brolo"), Paths{"data/actors/brolo"});
  EXPECT_TRUE(ActorCatalog::get_actor_entries("data/actors/brolo").empty());  // brolo has no file here
  EXPECT_EQ(count_lines(log, "ActorCatalog: unable to open data/actors"), 1u);
  ActorCatalog::clear_cache();
  EXPECT_EQ(ActorCatalog::get_actor_paths(), Paths{"data/actors/agent"});

  // Removing the file leaves the folder in place, which separates an empty folder from a missing
  // one: the count of "unable to open" stays at 1.
  std::filesystem::remove(data_root_ / "data/actors/agent.json");
  ActorCatalog::clear_cache();
  EXPECT_EQ(ActorCatalog::get_actor_paths(), Paths{});  // empty, but opened
  EXPECT_EQ(ActorCatalog::get_actor_paths("data/actors/brolo"), Paths{"data/actors/brolo"});
  EXPECT_EQ(count_lines(log, "ActorCatalog: unable to open data/actors"), 1u);
}

TEST_F(ActorCatalogTest, BrokenFilesAreSkippedAndRetriedEveryTime) {
  write_fighter("agent.json", "agent");
  write_data("data/actors/broken.json", "{\"id\": \"broken\", ");
  // Valid JSON whose root is a list, so it gets past the parser and must be refused for its shape.
  write_data("data/actors/list.json", "[1, 2]");
  engine::LogCapture log;
  EXPECT_EQ(ActorCatalog::get_actor_definitions().size(), 1u);
  EXPECT_EQ(ActorCatalog::load_actor_definition("data/actors/broken"), nullptr);
  // The definitions call logs broken once and the direct load logs it again, making 2. The list
  // file is tried only by the definitions call, making 1.
  EXPECT_EQ(count_lines(log, "ActorCatalog: unable to load actor at data/actors/broken"), 2u);
  EXPECT_EQ(count_lines(log, "ActorCatalog: unable to load actor at data/actors/list"), 1u);
  EXPECT_EQ(ActorCatalog::load_actor_definition(""), nullptr);
  // Not cached: once mended, the file loads.
  write_fighter("broken.json", "broken");
  // No clear_cache comes before this, so a remembered failure would show up here as null.
  EXPECT_NE(ActorCatalog::load_actor_definition("data/actors/broken"), nullptr);
}

TEST_F(ActorCatalogTest, SortsByLowerCaseDisplayNameOrId) {
  write_fighter("a.json", "a", "beta");
  // An empty display name makes the id the label, so this one sorts as "gamma".
  write_fighter("b.json", "Gamma", "");
  write_fighter("c.json", "c", "Alpha");
  write_fighter("d.json", "d", "alpha");
  write_fighter("e.json", "e", "篮球肘王");
  write_fighter("f.json", "f", "Zed");
  std::vector<std::string> ids;
  for (const auto& d : ActorCatalog::get_actor_definitions()) ids.push_back(d->id.str());
  // "Alpha" and "alpha" are equal labels and keep path order; the CJK name sorts after Latin letters.
  EXPECT_EQ(ids, (std::vector<std::string>{"c", "d", "a", "Gamma", "f", "e"}));
}

class ActorCatalogCopiesTest : public DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    engine::set_user_data_dir_override(user_dir_.path());
  }
  void TearDown() override {
    // The override outlives a single test, so it is reset here, before user_dir_ is destroyed with
    // the fixture.
    engine::set_user_data_dir_override({});
    DataRootTest::TearDown();
  }
  ScratchDir user_dir_;
};

TEST_F(ActorCatalogCopiesTest, CachedRecordsAreSharedAndFightersGetTheirOwnCopies) {
  write_fighter("agent.json", "agent");
  auto first = ActorCatalog::load_actor_definition("data/actors/agent");
  auto again = ActorCatalog::load_actor_definition("data/actors/agent");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first.get(), again.get());
  ActorSettings settings;
  auto fighter_a = settings.apply_to_definition(first);
  auto fighter_b = settings.apply_to_definition(first);
  ASSERT_NE(fighter_a, nullptr);
  EXPECT_NE(fighter_a.get(), fighter_b.get());
  EXPECT_NE(fighter_a.get(), first.get());
  // Changing one copy must reach neither its sibling nor the cached record, which both keep 120.
  fighter_a->max_hp = 1.0;
  EXPECT_DOUBLE_EQ(fighter_b->max_hp, 120.0);
  EXPECT_DOUBLE_EQ(ActorCatalog::load_actor_definition("data/actors/agent")->max_hp, 120.0);
  ActorCatalog::clear_cache();
  // Holding first keeps the old record alive, so its address cannot be reused and differing
  // pointers do prove a fresh load.
  EXPECT_NE(ActorCatalog::load_actor_definition("data/actors/agent").get(), first.get());
}
