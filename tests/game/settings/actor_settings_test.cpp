/*
 * Checks how ActorSettings keeps per-actor overrides, writes them to a user file and folds them
 * into copies of an ActorDefinition. The tests change a store and then look at what its getters
 * answer, what a separate read of the file holds, or what apply_to_definition returns.
 * Constructing a store already loads the file, so a test that needs prepared content writes it
 * first. The setters save at once unless their last argument is false, which leaves the change in
 * memory until a later save.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/settings_file.hpp"
#include "game/fighter/actor_definition.hpp"
#include "game/settings/actor_settings.hpp"
#include "game/settings/settings_io.hpp"
#include "support/settings_fixture.hpp"

using namespace game;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using engine::Vec2;

namespace {

// Entries of extra are set last, so they can add a field such as sum_total or replace one of the
// five basics.
ValueMap spec(const char* key, double min, double max, ValueMap extra = {}) {
  ValueMap m{{"key", key}, {"label", key}, {"min", min}, {"max", max}, {"step", 1.0}};
  for (const auto& [k, v] : extra) m.set(k, v);
  return m;
}

// The fixed id matters: overrides reach this record only when they are set under "tester".
std::shared_ptr<ActorDefinition> record_with_ability(const char* ability, ValueMap params, ValueList specs) {
  auto d = std::make_shared<ActorDefinition>();
  d->id = "tester";
  d->ability_parameters.set(ability, std::move(params));
  d->ability_parameter_specs.set(ability, std::move(specs));
  return d;
}

// The NAN fallback makes a missing or non-numeric parameter fail the comparison, since NAN equals
// no expected number.
double runtime_param(const ActorDefinition& d, const char* ability, const char* key) {
  return d.get_ability_parameter(ability, key, Value()).as_real(NAN);
}

// Reads through a separate SettingsFile, so the checks see what is on disk and not what the store
// holds in memory.
engine::SettingsFile reread(const std::filesystem::path& p) {
  engine::SettingsFile f;
  f.load(p);
  return f;
}

}  // namespace

class ActorSettingsTest : public UserDirTest {};

// Base parameters keep the raw value and clamp it only when read: move_speed 5000 is 5000.0 in the
// file but 1200.0 from the getter. The cases share one store, so a later case for the same
// parameter replaces the earlier one.
TEST_F(ActorSettingsTest, BaseParametersClampOnReadAndDropNearDefaults) {
  ActorSettings s;
  struct Case {
    const char* parameter;
    double value, default_value;
    double expected_get;  // what get_parameter answers afterwards
    bool stored;
  } cases[] = {
      {"move_speed", 5000.0, 300.0, 1200.0, true},  // kept as given, clamped on read
      {"move_speed", -50.0, 300.0, 0.0, true},
      {"max_hp", 100.0005, 100.0, 100.0, false},    // within 0.001 of the default
      {"max_hp", 0.0, 100.0, 1.0, true},
      {"mass", 0.05, 1.0, 0.1, true},
      {"mass", 2.5, 1.0, 2.5, true},
      {"elbow_power", 99999.0, 1.0, 99999.0, true},  // no base spec: unclamped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter + std::string(" ") + std::to_string(c.value));
    // Success is expected even for 100.0005, where the override is dropped as too close to the
    // default and nothing is stored.
    ASSERT_TRUE(s.set_parameter("brolo", c.parameter, c.value, c.default_value));
    EXPECT_DOUBLE_EQ(s.get_parameter("brolo", c.parameter, c.default_value), c.expected_get);
    auto file = reread(user_file(ActorSettings::FILE_NAME));
    std::string key = std::string("brolo/") + c.parameter;
    EXPECT_EQ(file.has_section_key("actor_parameters", key), c.stored);
    if (c.stored) {
      EXPECT_DOUBLE_EQ(file.get_value("actor_parameters", key).as_real(), c.value);
    }
  }
  // A default alone is clamped too.
  EXPECT_DOUBLE_EQ(s.get_parameter("nobody", "max_hp", 20000.0), 10000.0);
  // A NAN default answers with the minimum, 1.0, so NAN does not get through the clamp.
  EXPECT_DOUBLE_EQ(s.get_parameter("nobody", "max_hp", NAN), 1.0);
  // Setting the default again removes a stored override.
  s.set_parameter("brolo", "mass", 1.0, 1.0);
  // The last mass case left 2.5 stored, so the key's absence here shows a removal and not just an
  // entry that was never written.
  EXPECT_FALSE(reread(user_file(ActorSettings::FILE_NAME)).has_section_key("actor_parameters", "brolo/mass"));
}

// A refused value must leave the earlier state alone, which is why 500.0 is stored first: falling
// back to the default would show up as 100.0.
TEST_F(ActorSettingsTest, NonFiniteSetterValuesAreRefused) {
  ActorSettings s;
  s.set_parameter("brolo", "max_hp", 500.0, 100.0);
  engine::LogCapture log;
  s.set_parameter("brolo", "max_hp", NAN, 100.0);
  s.set_texture_scale_multiplier("brolo", "idle", INFINITY);
  s.set_ability_parameter("brolo", "ElbowAbility", "damage", -INFINITY, 10.0);
  EXPECT_TRUE(log.contains("not a finite number"));
  EXPECT_DOUBLE_EQ(s.get_parameter("brolo", "max_hp", 100.0), 500.0);
  EXPECT_DOUBLE_EQ(s.get_texture_scale_multiplier("brolo", "idle"), 1.0);
}

// Unlike base parameters, multipliers are clamped before they are stored: 5.0 reaches the file as
// 3.0.
TEST_F(ActorSettingsTest, TextureMultipliersClampOnWriteAndLoad) {
  ActorSettings s;
  struct Case {
    double value;
    double expected;
    bool stored;
  } cases[] = {{5.0, 3.0, true}, {0.0, 0.1, true}, {1.0005, 1.0, false}, {1.5, 1.5, true}, {1.0, 1.0, false}};
  // All cases write the same key, so 1.0005 and 1.0 also show that a value near 1.0 erases the
  // entry left by the case before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    s.set_texture_scale_multiplier("brolo", "idle", c.value);
    EXPECT_DOUBLE_EQ(s.get_texture_scale_multiplier("brolo", "idle"), c.expected);
    auto file = reread(user_file(ActorSettings::FILE_NAME));
    EXPECT_EQ(file.has_section_key("texture_scales", "brolo/idle"), c.stored);
    if (c.stored) {
      EXPECT_DOUBLE_EQ(file.get_value("texture_scales", "brolo/idle").as_real(), c.expected);
    }
  }
  // Puts out-of-range numbers into the file without passing the setter, so only the clamp during
  // loading can bring 0.01 up to 0.1 and 7 down to 3.0.
  write_user_file(ActorSettings::FILE_NAME, "[texture_scales]\nbrolo/idle=0.01\nbrolo/walk=7\n");
  s.load_settings();
  EXPECT_DOUBLE_EQ(s.get_texture_scale_multiplier("brolo", "idle"), 0.1);
  EXPECT_DOUBLE_EQ(s.get_texture_scale_multiplier("brolo", "walk"), 3.0);
  // The percent limits are the multiplier limits times 100: 0.1 is 10 percent and 3.0 is 300.
  EXPECT_DOUBLE_EQ(ActorSettings::get_texture_scale_min_percent(), 10.0);
  EXPECT_DOUBLE_EQ(ActorSettings::get_texture_scale_max_percent(), 300.0);
  EXPECT_DOUBLE_EQ(ActorSettings::get_texture_scale_step_percent(), 5.0);
}

TEST_F(ActorSettingsTest, BaseSpecsAreTheThreeParametersInOrder) {
  const ValueList& specs = ActorSettings::get_parameter_specs();
  // Must stop the test on a wrong size, because the loop below indexes three entries.
  ASSERT_EQ(specs.size(), 3u);
  const char* keys[] = {"max_hp", "move_speed", "mass"};
  const char* labels[] = {"生命值", "速度", "质量"};
  double mins[] = {1.0, 0.0, 0.1}, maxs[] = {10000.0, 1200.0, 10.0}, steps[] = {1.0, 10.0, 0.1};
  for (int i = 0; i < 3; ++i) {
    const ValueMap& m = specs[static_cast<std::size_t>(i)].as_map();
    EXPECT_EQ(m.get("key").as_string(), keys[i]);
    EXPECT_EQ(m.get("label").as_string(), labels[i]);
    EXPECT_DOUBLE_EQ(m.get("min").as_real(), mins[i]);
    EXPECT_DOUBLE_EQ(m.get("max").as_real(), maxs[i]);
    EXPECT_DOUBLE_EQ(m.get("step").as_real(), steps[i]);
  }
}

TEST_F(ActorSettingsTest, ApplyGivesAFreshClampedCopyAndLeavesTheRecordAlone) {
  ActorSettings s;
  auto record = std::make_shared<ActorDefinition>();
  record->id = "brute";
  // Both max_hp and mass lie outside their base ranges, so the copy must differ from the record
  // even with no override set.
  record->max_hp = 20000.0;
  record->mass = 0.05;
  record->move_speed = 250.0;
  auto frames = std::make_shared<FrameSet>();
  frames->animations["idle"] = {};
  frames->order = {"idle"};
  record->sprite_frames = frames;
  // The nested map tells a deep copy from a shallow one: with shared inner maps, the write of 99
  // below would show in the record too.
  record->ability_parameters.set("KickAbility", ValueMap{{"force", 3.0}, {"nested", ValueMap{{"a", 1}}}});
  ConstActorDefinitionPtr shared = record;

  auto first = s.apply_to_definition(shared);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first.get(), record.get());
  EXPECT_DOUBLE_EQ(first->max_hp, 10000.0);
  EXPECT_DOUBLE_EQ(first->mass, 0.1);
  EXPECT_DOUBLE_EQ(first->move_speed, 250.0);
  EXPECT_EQ(first->sprite_frames.get(), frames.get());  // shared read-only
  // A fighter changing its copy never reaches the record or another copy.
  first->ability_parameters.find("KickAbility")->map_ptr()->find("nested")->map_ptr()->set("a", 99);
  first->max_hp = 1.0;
  // Uses the overload taking a reference, while the first copy came from the shared pointer; both
  // must give independent copies.
  auto second = s.apply_to_definition(*record);
  EXPECT_NE(second.get(), first.get());
  EXPECT_EQ(record->get_ability_parameters("KickAbility").get("nested").as_map().get("a").as_int(), 1);
  EXPECT_EQ(second->get_ability_parameters("KickAbility").get("nested").as_map().get("a").as_int(), 1);
  EXPECT_DOUBLE_EQ(record->max_hp, 20000.0);
  EXPECT_TRUE(record->animation_scales.empty());

  // Overrides reach the copy.
  s.set_parameter("brute", "move_speed", 600.0, 250.0, false);
  // The override was not saved, yet it applies: the copy is built from the store's memory, not
  // from the file.
  EXPECT_DOUBLE_EQ(s.apply_to_definition(shared)->move_speed, 600.0);
  // A null record gives a null result, so callers that may pass null have to check what they get
  // back.
  EXPECT_EQ(s.apply_to_definition(ConstActorDefinitionPtr()), nullptr);
}

TEST_F(ActorSettingsTest, SumGroupsAddUpToTheirTotal) {
  ActorSettings s;
  auto member = [](const char* key, double min, double max, ValueMap extra = {}) {
    extra.set("sum_group", "mix");
    return Value(spec(key, min, max, std::move(extra)));
  };
  // More traces: two zeros split as 50 and 50, but maxima of 30 and 60 cap both, so the group ends
  // at 90. With a sum_total of 10, values 1 and 3 scale to 2.5 and 7.5; a rounds to 3 and b gets
  // the remaining 7.
  struct Case {
    const char* name;
    ValueList specs;
    ValueMap values;
    std::vector<double> expected;
  } cases[] = {
      {"thirds", {member("a", 0, 100), member("b", 0, 100), member("c", 0, 100)},
       {{"a", 10}, {"b", 10}, {"c", 10}}, {33, 33, 34}},
      {"all zero splits evenly", {member("a", 0, 100), member("b", 0, 100)}, {{"a", 0}, {"b", 0}}, {50, 50}},
      {"scaling keeps members in range", {member("a", 0, 40), member("b", 0, 100)}, {{"a", 40}, {"b", 20}},
       {40, 60}},
      {"capped last member leaves the group short", {member("a", 0, 30), member("b", 0, 60)}, {{"a", 0}, {"b", 0}},
       {30, 60}},
      {"members clamped before scaling", {member("a", 0, 10), member("b", 0, 100)}, {{"a", 50}, {"b", 10}},
       {10, 90}},
      {"total from the first member that has one", {member("a", 0, 100), member("b", 0, 100, {{"sum_total", 10.0}})},
       {{"a", 1}, {"b", 3}}, {3, 7}},
      {"zero total empties the group", {member("a", 0, 10, {{"sum_total", 0.0}}), member("b", 0, 100)},
       {{"a", 50}, {"b", 7}}, {0, 0}},
      {"negative total counts as zero", {member("a", 0, 10, {{"sum_total", -5.0}}), member("b", 0, 100)},
       {{"a", 3}, {"b", 4}}, {0, 0}},
      {"missing member counts as zero", {member("a", 0, 100), member("b", 0, 100)}, {{"a", 20}}, {100, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = record_with_ability("MixAbility", c.values, c.specs);
    auto runtime = s.apply_to_definition(*record);
    const char* keys[] = {"a", "b", "c"};
    // The length of expected decides how many members are checked, so it must match the case's
    // specs and not exceed the three keys.
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_NEAR(runtime_param(*runtime, "MixAbility", keys[i]), c.expected[i], 1e-9) << keys[i];
  }
}

// Specs drive the result: a parameter with a spec is clamped or created, one without passes
// through unchanged. The list deliberately holds a bare 7, which is no spec map and is skipped,
// and a second damage spec whose wider maximum of 1000 must not win.
TEST_F(ActorSettingsTest, AbilityParametersFollowTheirSpecs) {
  ActorSettings s;
  auto record = record_with_ability(
      "ShotAbility", ValueMap{{"damage", 500}, {"speed", "fast"}, {"free", -999}},
      ValueList{Value(spec("damage", 0, 100)), Value(7), Value(spec("missing", 5, 20)), Value(spec("speed", 1, 9)),
                Value(spec("damage", 0, 1000))});
  record->ability_parameters.set("PlainAbility", ValueMap{{"wild", 1e9}, {"text", "left alone"}});
  // This ability has a spec but no parameter map at all, so applying has to create the map before
  // x can become 2.0.
  record->ability_parameter_specs.set("NoParamsAbility", ValueList{Value(spec("x", 2, 3))});

  auto runtime = s.apply_to_definition(*record);
  EXPECT_DOUBLE_EQ(runtime_param(*runtime, "ShotAbility", "damage"), 100.0);  // first spec of the key governs
  EXPECT_DOUBLE_EQ(runtime_param(*runtime, "ShotAbility", "missing"), 5.0);   // absent: 0 clamped to min
  EXPECT_DOUBLE_EQ(runtime_param(*runtime, "ShotAbility", "speed"), 1.0);     // not a number: 0 clamped
  EXPECT_DOUBLE_EQ(runtime_param(*runtime, "ShotAbility", "free"), -999.0);   // no spec: untouched
  EXPECT_DOUBLE_EQ(runtime_param(*runtime, "PlainAbility", "wild"), 1e9);
  EXPECT_EQ(runtime->get_ability_parameter("PlainAbility", "text").as_string(), "left alone");
  EXPECT_DOUBLE_EQ(runtime_param(*runtime, "NoParamsAbility", "x"), 2.0);

  // Overrides are stored as given and clamped when read.
  s.set_ability_parameter("tester", "ShotAbility", "damage", 70.0, 500.0, false);
  // The parameter free has no spec, so this override is stored and the getter finds it, but
  // applying leaves the record's -999.
  s.set_ability_parameter("tester", "ShotAbility", "free", 12.0, -999.0, false);
  s.set_ability_parameter("tester", "ShotAbility", "missing", 400.0, 0.0, false);
  // Applies again because the earlier runtime copy was built before the overrides and does not
  // follow later changes.
  runtime = s.apply_to_definition(*record);
  EXPECT_DOUBLE_EQ(runtime_param(*runtime, "ShotAbility", "damage"), 70.0);
  EXPECT_DOUBLE_EQ(runtime_param(*runtime, "ShotAbility", "free"), -999.0);  // no spec, so not a runtime override
  EXPECT_DOUBLE_EQ(runtime_param(*runtime, "ShotAbility", "missing"), 20.0);
  EXPECT_DOUBLE_EQ(s.get_ability_parameter(record.get(), "ShotAbility", "free", 1.0), 12.0);
  // Without a record there is no id to look up, so the passed default comes back although "tester"
  // has a damage override.
  EXPECT_DOUBLE_EQ(s.get_ability_parameter(nullptr, "ShotAbility", "damage", 321.0), 321.0);
  EXPECT_TRUE(ActorSettings::get_ability_parameter_specs(nullptr).empty());
  // The count is of abilities, not of single specs: ShotAbility and NoParamsAbility have lists,
  // PlainAbility has none.
  EXPECT_EQ(ActorSettings::get_ability_parameter_specs(record.get()).size(), 2u);
}

// An animation's own scale is multiplied by its override; one in the frame set without its own
// entry starts from visual_scale. Both axes of a vector are multiplied: (1.0, 0.5) times 2.0 gives
// (2.0, 1.0). Results below 0.001 are raised to it, as for tiny.
TEST_F(ActorSettingsTest, AnimationScalesGetTheMultipliers) {
  ActorSettings s;
  ActorDefinition record;
  record.id = "scaly";
  record.visual_scale = 0.8;
  record.animation_scales.set("shoot", Vec2(1.0f, 0.5f));
  record.animation_scales.set("tiny", 0.0);
  record.animation_scales.set("jump", 1.2);  // not in the frame set: kept, raised to 0.001 at most
  auto frames = std::make_shared<FrameSet>();
  for (const char* a : {"idle", "shoot", "tiny"}) {
    frames->animations[a] = {};
    frames->order.push_back(a);
  }
  record.sprite_frames = frames;
  s.set_texture_scale_multiplier("scaly", "idle", 1.5, false);
  s.set_texture_scale_multiplier("scaly", "shoot", 2.0, false);

  auto runtime = s.apply_to_definition(record);
  EXPECT_NEAR(runtime->animation_scales.get("idle").as_real(), 1.2, 1e-9);  // visual scale 0.8 x 1.5
  Vec2 shoot = runtime->animation_scales.get("shoot").as_vec2();
  EXPECT_FLOAT_EQ(shoot.x, 2.0f);
  EXPECT_FLOAT_EQ(shoot.y, 1.0f);
  EXPECT_DOUBLE_EQ(runtime->animation_scales.get("tiny").as_real(), 0.001);
  EXPECT_DOUBLE_EQ(runtime->animation_scales.get("jump").as_real(), 1.2);
  // The multiplier goes into the per-animation entries only; changing visual_scale as well would
  // leave it with a value no longer belonging to the record.
  EXPECT_DOUBLE_EQ(runtime->visual_scale, 0.8);
  // The record still has shoot, tiny and jump; the idle entry was added to the copy alone.
  EXPECT_EQ(record.animation_scales.size(), 3u);

  record.sprite_frames = nullptr;  // without frames only the record's own entries are copied
  // Three and not four: idle has no entry of its own, and without frames nothing names it as an
  // animation to fill in.
  EXPECT_EQ(s.apply_to_definition(record)->animation_scales.size(), 3u);
}

TEST_F(ActorSettingsTest, FileKeepsSectionsInOrderAndReloadDropsUnsavedChanges) {
  {
    // The inner scope ends this store before the next one is built, so the values read later can
    // come only from the file.
    ActorSettings s;
    EXPECT_TRUE(s.save_settings());
    EXPECT_TRUE(user_file_exists(ActorSettings::FILE_NAME));
    EXPECT_EQ(read_user_file(ActorSettings::FILE_NAME), "");  // no overrides: written empty
    // The overrides are set in the reverse of the expected section order, so the order in the file
    // cannot simply follow the order of the calls.
    s.set_texture_scale_multiplier("a", "idle", 2.0, false);
    s.set_ability_parameter("a", "KickAbility", "force", 3.0, 1.0, false);
    s.set_parameter("a", "max_hp", 250.0, 100.0, false);
    EXPECT_TRUE(s.save_settings());
  }
  std::string text = read_user_file(ActorSettings::FILE_NAME);
  auto p1 = text.find("[actor_parameters]"), p2 = text.find("[ability_parameters]"), p3 = text.find("[texture_scales]");
  // Checking p3 alone is enough: npos is the largest size_t, so a missing first or second section
  // fails one of the two comparisons below.
  ASSERT_NE(p3, std::string::npos);
  EXPECT_LT(p1, p2);
  EXPECT_LT(p2, p3);
  EXPECT_NE(text.find("a/KickAbility/force=3.0"), std::string::npos);

  ActorSettings s;  // a new store reads what the last one saved
  EXPECT_DOUBLE_EQ(s.get_parameter("a", "max_hp", 100.0), 250.0);
  EXPECT_DOUBLE_EQ(s.get_texture_scale_multiplier("a", "idle"), 2.0);
  s.set_parameter("a", "max_hp", 900.0, 100.0, false);
  s.load_settings();
  // Loading replaces what is in memory: the unsaved 900 is gone and the saved 250 is back.
  EXPECT_DOUBLE_EQ(s.get_parameter("a", "max_hp", 100.0), 250.0);

  s.set_texture_scale_multiplier("a", "idle", 1.0, false);
  // This call saves the whole store, so it also writes out the removal of the idle multiplier,
  // which was left unsaved just above.
  s.set_ability_parameter("a", "KickAbility", "force", 1.0, 1.0);
  text = read_user_file(ActorSettings::FILE_NAME);
  EXPECT_EQ(text.find("[texture_scales]"), std::string::npos);  // empty sections are left out
  EXPECT_EQ(text.find("[ability_parameters]"), std::string::npos);
  EXPECT_NE(text.find("[actor_parameters]"), std::string::npos);
}

// One bad entry must not cost the rest. Malformed lines and headers, non-numbers and non-finite
// values are dropped one by one, and the getters then answer with their defaults.
TEST_F(ActorSettingsTest, BadFileLoadsWhatIsValid) {
  write_user_file(ActorSettings::FILE_NAME,
                  "this is not a line\n"
                  "[actor_parameters]\n"
                  "a/max_hp=250\n"
                  "a/mass=nan\n"
                  "a/move_speed=inf\n"
                  "b/max_hp=1e999\n"
                  "b/mass=\"heavy\"\n"
                  "b/move_speed=true\n"
                  "c/max_hp=1e300\n"
                  "=5\n"
                  "[texture_scales\n"
                  "[texture_scales]\n"
                  "a/idle=Vector2(1, 2)\n"
                  "a/walk=-4\n"
                  "[unknown]\n"
                  "x=1\n");
  // Capturing has to start before the store exists, because the load messages are logged by its
  // constructor.
  engine::LogCapture log;
  ActorSettings s;
  EXPECT_DOUBLE_EQ(s.get_parameter("a", "max_hp", 100.0), 250.0);
  EXPECT_DOUBLE_EQ(s.get_parameter("a", "mass", 1.0), 1.0);
  EXPECT_DOUBLE_EQ(s.get_parameter("a", "move_speed", 300.0), 300.0);
  // 1e999 is beyond the range of a double, so it counts as non-finite and is dropped; 1e300 is
  // huge but finite, so it is kept and clamped to 10000 on read.
  EXPECT_DOUBLE_EQ(s.get_parameter("b", "max_hp", 100.0), 100.0);
  EXPECT_DOUBLE_EQ(s.get_parameter("b", "mass", 1.0), 1.0);
  EXPECT_DOUBLE_EQ(s.get_parameter("b", "move_speed", 300.0), 300.0);
  EXPECT_DOUBLE_EQ(s.get_parameter("c", "max_hp", 100.0), 10000.0);
  EXPECT_DOUBLE_EQ(s.get_texture_scale_multiplier("a", "idle"), 1.0);
  EXPECT_DOUBLE_EQ(s.get_texture_scale_multiplier("a", "walk"), 0.1);
  EXPECT_TRUE(log.contains("ActorSettings: [actor_parameters] b/mass is not a number"));
  // Saving keeps the valid values and the huge one exactly as it was read.
  ASSERT_TRUE(s.save_settings());
  auto file = reread(user_file(ActorSettings::FILE_NAME));
  EXPECT_DOUBLE_EQ(file.get_value("actor_parameters", "c/max_hp").as_real(), 1e300);
  // A save writes the store's own sections and carries nothing over from others, so an unknown
  // section disappears at the first save.
  EXPECT_FALSE(file.has_section("unknown"));
}

// A failed save must leave the previous file whole, not cut short, and must not stop later saves
// from working.
TEST_F(ActorSettingsTest, FailedSaveReportsAndKeepsTheOldFile) {
  ActorSettings s;
  ASSERT_TRUE(s.set_parameter("a", "max_hp", 250.0, 100.0));
  std::string before = read_user_file(ActorSettings::FILE_NAME);
  engine::LogCapture log;
  {
    // Writes past a few bytes fail, as on a full disk.
    FileSizeLimit limit(8);
    // Values start at 2.0, away from the default of 1.0, so none of the twenty is dropped. They
    // are not saved here, so the first write under the limit is the explicit save below.
    for (int i = 0; i < 20; ++i) s.set_parameter("a", "key" + std::to_string(i), i + 2.0, 1.0, false);
    EXPECT_FALSE(s.save_settings());
    // False reports the failed save that the setter started.
    EXPECT_FALSE(s.set_parameter("a", "max_hp", 300.0, 100.0));
  }
  EXPECT_EQ(read_user_file(ActorSettings::FILE_NAME), before);
  EXPECT_FALSE(log.entries().empty());
  // The limit ended with the scope, so the same store can now write, and the file changes because
  // the entries added meanwhile are still in memory.
  EXPECT_TRUE(s.save_settings());
  EXPECT_NE(read_user_file(ActorSettings::FILE_NAME), before);
}

// When loading could not open an existing file, its content is unknown to the store, and a save
// would destroy it. Saves are therefore refused while that file is there, though changes still
// count in memory.
TEST_F(ActorSettingsTest, AFileThatCannotBeReadIsNeverWrittenOver) {
  ASSERT_TRUE(make_unreadable_user_file(ActorSettings::FILE_NAME));
  engine::LogCapture log;
  // The failed open happens in this constructor, which still yields a usable store.
  ActorSettings s;
  EXPECT_TRUE(log.contains("unable to open"));
  EXPECT_FALSE(s.set_parameter("brolo", "max_hp", 500.0, 100.0)) << "the save it asked for is refused";
  EXPECT_FALSE(s.save_settings());
  EXPECT_TRUE(user_file_is_untouched_pipe(ActorSettings::FILE_NAME));
  EXPECT_TRUE(log.contains("kept as it is"));
  EXPECT_DOUBLE_EQ(s.get_parameter("brolo", "max_hp", 100.0), 500.0) << "the change stays in memory";

  // With the file gone nothing can be lost: the next save writes.
  std::filesystem::remove(user_file(ActorSettings::FILE_NAME));
  ASSERT_TRUE(s.save_settings());
  // The override set while saves were refused is written now, so the refusal only delayed it.
  EXPECT_DOUBLE_EQ(reread(user_file(ActorSettings::FILE_NAME)).get_value("actor_parameters", "brolo/max_hp").as_real(),
                   500.0);
}

// Loading stops at MAX_USER_SETTINGS_BYTES but keeps the complete lines before that point, so an
// oversized file still gives its first settings.
TEST_F(ActorSettingsTest, OnlyTheHeadOfAFileFarLargerThanAnySettingsIsRead) {
  std::string text = "[actor_parameters]\nbrolo/max_hp=500.0\n";
  // Whole lines are added until the text is longer than the cap, so the late entry appended
  // afterwards is sure to start beyond it.
  for (int i = 0; text.size() <= MAX_USER_SETTINGS_BYTES; ++i) text += "filler_" + std::to_string(i) + "/mass=2.0\n";
  text += "late/max_hp=7.0\n";
  write_user_file(ActorSettings::FILE_NAME, text);
  engine::LogCapture log;
  ActorSettings s;
  EXPECT_DOUBLE_EQ(s.get_parameter("brolo", "max_hp", 100.0), 500.0);
  EXPECT_DOUBLE_EQ(s.get_parameter("filler_0", "mass", 1.0), 2.0);
  EXPECT_DOUBLE_EQ(s.get_parameter("late", "max_hp", 100.0), 100.0) << "beyond the cap";
  std::size_t said = 0;
  // Adds one for each matching entry, because contains could not tell one message from several.
  for (const auto& entry : log.entries()) said += entry.text.find("far more than any settings") != std::string::npos;
  EXPECT_EQ(said, 1u) << "said once";
  // A line cut in the middle could be malformed and be logged as skipped; no such message may
  // appear.
  EXPECT_FALSE(log.contains("line skipped")) << "the cut falls between lines";
}
