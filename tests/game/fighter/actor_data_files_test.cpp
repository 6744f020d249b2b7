// Every fighter data file against the code: each ability and controller it
// names is a registered kind, each ability parameter and the key of each parameter entry is a field
// of its ability and holds the same number as the ability's default, each animation it names is in
// its frame set, and each sound it names is a file. A misspelt key in a data file is otherwise ignored.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/string_name.hpp"
#include "game/fighter/ability_controller.hpp"
#include "game/fighter/actor_definition.hpp"
#include "game/fighter/base_ability.hpp"
#include "support/battle_fixture.hpp"

using namespace game;
using game::testing::BattleFixture;

namespace {

// The ability kind whose node name is `node_name` (upper camel case back to the kind key).
std::string ability_script_of(const std::string& node_name) {
  std::string key;
  for (char c : node_name) {
    if (c >= 'A' && c <= 'Z') {
      if (!key.empty()) key += '_';
      key += static_cast<char>(c - 'A' + 'a');
    } else {
      key += c;
    }
  }
  return "scripts/abilities/" + key;
}

std::vector<std::string> data_files() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ARENA_DATA_ROOT) / "data/actors"))
    if (entry.path().extension() == ".json") files.push_back("data/actors/" + entry.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

class ActorDataFilesTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ActorDataFilesTest, EverythingTheFileNamesExists) {
  engine::LogCapture log;
  ActorDefinitionPtr def = load_actor_definition_file(GetParam());
  ASSERT_NE(def, nullptr);
  for (const auto& e : log.entries()) ADD_FAILURE() << "load: " << e.text;

  for (const std::string& script : def->controller_scripts)
    EXPECT_TRUE(engine::component_registry().has(script)) << "controller " << script;

  std::vector<std::string> ability_names;
  for (const std::string& script : def->ability_scripts) {
    std::unique_ptr<engine::Node> node = engine::component_registry().create(script);
    ASSERT_NE(node, nullptr) << "ability " << script << " is not a registered kind";
    auto* ability = dynamic_cast<BaseAbility*>(node.get());
    ASSERT_NE(ability, nullptr) << script << " is not an ability";
    const std::string name = engine::to_upper_camel(engine::kind_key_of(script));
    ability_names.push_back(name);
    for (const auto& [key, value] : def->get_ability_parameters(StringName(name))) {
      EXPECT_TRUE(ability->has_field(key)) << name << " has no parameter \"" << key << "\"";
      EXPECT_TRUE(ability->set_field(key, value)) << name << "." << key << " does not take its value";
    }
    for (const engine::Value& spec : def->get_ability_parameter_specs(StringName(name))) {
      ASSERT_TRUE(spec.is_map()) << name << " has a parameter entry that is not a map";
      const engine::Value* key = spec.as_map().find("key");
      ASSERT_NE(key, nullptr) << name << " has a parameter entry without a key";
      EXPECT_TRUE(ability->has_field(key->as_string())) << name << " has a parameter entry of no parameter \"" << key->as_string() << "\"";
    }
  }
  for (const auto& [name, params] : def->ability_parameters) {
    if (std::find(ability_names.begin(), ability_names.end(), name) != ability_names.end()) continue;
    // A kit may add an ability at run time; it takes its parameters by node name too.
    std::unique_ptr<engine::Node> node = engine::component_registry().create(ability_script_of(name));
    auto* ability = dynamic_cast<BaseAbility*>(node.get());
    ASSERT_NE(ability, nullptr) << "parameters of an ability the fighter does not have: " << name;
    for (const auto& [key, value] : def->get_ability_parameters(StringName(name)))
      EXPECT_TRUE(ability->set_field(key, value)) << name << "." << key << " is not a parameter that takes its value";
  }
  for (const auto& [name, specs] : def->ability_parameter_specs)
    EXPECT_NE(std::find(ability_names.begin(), ability_names.end(), name), ability_names.end())
        << "parameter entries of an ability the fighter does not have: " << name;

  ASSERT_NE(def->sprite_frames, nullptr);
  EXPECT_NE(def->sprite_frames->get(def->default_animation), nullptr) << "default animation " << def->default_animation.str();
  for (const auto& [animation, scale] : def->animation_scales)
    EXPECT_NE(def->sprite_frames->get(StringName(animation)), nullptr) << "scale of no animation " << animation;
  for (const auto& [key, path] : def->audio_library)
    EXPECT_TRUE(engine::resource_exists(path, {".ogg", ".mp3", ".wav"})) << "sound " << key.str() << ": " << path;
}

// Each ability parameter a data file gives is also that ability's member
// initialiser: both hold the number, so a change to one side alone would make
// the ability of a fighter built in code (a kit's follower, a test's) differ
// from the one the data file makes. Compared as the field holds them.
TEST_P(ActorDataFilesTest, EachAbilityParameterIsAlsoTheCodeDefault) {
  ActorDefinitionPtr def = load_actor_definition_file(GetParam());
  ASSERT_NE(def, nullptr);
  for (const auto& [name, params] : def->ability_parameters) {
    const std::string script = ability_script_of(name);
    std::unique_ptr<engine::Node> plain = engine::component_registry().create(script);
    std::unique_ptr<engine::Node> loaded = engine::component_registry().create(script);
    auto* by_code = dynamic_cast<BaseAbility*>(plain.get());
    auto* by_data = dynamic_cast<BaseAbility*>(loaded.get());
    ASSERT_TRUE(by_code && by_data) << name << " is not an ability kind (" << script << ")";
    for (const auto& [key, value] : def->get_ability_parameters(StringName(name))) {
      ASSERT_TRUE(by_data->set_field(key, value)) << name << "." << key;
      EXPECT_EQ(by_data->get_field(key), by_code->get_field(key))
          << name << "." << key << ": the data file has " << value.to_display() << ", the code "
          << by_code->get_field(key).to_display();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFighter, ActorDataFilesTest, ::testing::ValuesIn(data_files()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return std::filesystem::path(info.param).stem().string();
                         });

// The load path of a battle: a key the ability does not have is logged with the file and the field.
TEST(ActorDataFiles, AnUnknownAbilityParameterIsLoggedWithTheFileAndTheField) {
  BattleFixture f;
  ActorDefinitionPtr def = load_actor_definition_file("data/actors/brolo.json");
  ASSERT_NE(def, nullptr);
  engine::ValueMap elbow = def->get_ability_parameters(StringName("BroloElbowAbility"));
  elbow.set("damage", std::string("lots"));
  elbow.set("damgae", 99.0);
  def->ability_parameters.set("BroloElbowAbility", elbow);
  engine::LogCapture log;
  f.spawn(def, {400, 300}, 0);
  std::vector<std::string> lines;
  for (const auto& e : log.entries())
    if (e.text.find("ability_parameters") != std::string::npos) lines.push_back(e.text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("data/actors/brolo.json"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("BroloElbowAbility.damage has a value of the wrong kind"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("BroloElbowAbility.damgae is not a parameter of this ability"), std::string::npos) << lines[1];
}

}  // namespace
