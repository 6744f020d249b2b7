// Random and mutated fighter data through the loader and the settings store:
// nothing crashes, and every runtime record that comes out is usable (base
// values in range, scales and parameters with an entry finite).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/json_value.hpp"
#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "game/fighter/actor_collision_profile.hpp"
#include "game/fighter/actor_definition.hpp"
#include "game/settings/actor_settings.hpp"
#include "support/settings_fixture.hpp"

using namespace game;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;

namespace {

// The seed mixes the forms a field may take, such as a scale as a number or a pair, and frames as
// a map or a bare list, so mutations start from each of them. Parameters a, b and c share a sum
// group and start at its total: 30 + 30 + 40 = 100.
const char* const kSeed = R"({
  "id": "fuzzy", "display_name": "模糊", "max_hp": 320, "mass": 1.5, "body_radius": 30,
  "move_speed": 280, "visual_scale": 0.9,
  "animation_scales": {"idle": 1.1, "shoot": [1.0, 0.5]},
  "sprite_frames": {"idle": {"frames": ["a/idle_0", "a/idle_1"], "speed": 6, "loop": true},
                    "shoot": ["a/shoot_0"], "hit": {"frames": ["a/hit_0"]}},
  "default_animation": "idle",
  "collision_profile": {"shape_mode": "capsule", "padding": 2, "capsule_radius": 20, "capsule_height": 50,
                        "shape_offset": [0, 4], "manual_points": [[0, 0], [10, 0], [5, 8]]},
  "controller_scripts": ["scripts/controllers/health_controller"],
  "ability_scripts": ["scripts/abilities/mix_ability"],
  "ability_parameters": {"MixAbility": {"a": 30, "b": 30, "c": 40, "cooldown": 2.5, "on": 1}},
  "ability_parameter_specs": {"MixAbility": [
    {"key": "a", "label": "A", "min": 0, "max": 100, "step": 1, "sum_group": "g", "sum_total": 100},
    {"key": "b", "label": "B", "min": 0, "max": 60, "step": 1, "sum_group": "g"},
    {"key": "c", "label": "C", "min": 10, "max": 100, "step": 5, "sum_group": "g", "sum_label": "比例"},
    {"key": "cooldown", "label": "冷却", "min": 0.1, "max": 10, "step": 0.1, "hint": "秒"},
    {"key": "on", "label": "开关", "min": 0, "max": 1, "step": 1, "type": "bool"}]},
  "audio_library": {"hit": "a/sfx/hit", "shot": "a/sfx/shot"}
})";

// Besides plain values of each kind, this picks ones that strain conversions: 1e308 is finite but
// overflows when doubled, 1e-320 is subnormal, and 1e300 in a two-number list is beyond the range
// of a float. The map resembles a parameter entry whose min of 5 lies above its max of -5.
Value random_leaf(engine::Random& r) {
  switch (r.index(10)) {
    case 0: return Value();
    case 1: return Value(r.index(2) == 0);
    case 2: return Value(static_cast<std::int64_t>(r.randi_range(-1000000, 1000000)));
    case 3: return Value(r.randf_range(-1e6, 1e6));
    case 4: return Value(r.index(2) ? 1e308 : -1e308);
    case 5: return Value(r.index(2) ? 1e-320 : -0.0);
    case 6: return Value("text");
    case 7: return Value(ValueList{Value(r.randf_range(-1e38, 1e38)), Value(1e300)});
    case 8: return Value(ValueMap{{"key", "a"}, {"min", 5}, {"max", -5}, {"sum_group", "g"}, {"sum_total", 1e308}});
    default: return Value(ValueList{});
  }
}

// Replaces, removes or adds one value somewhere in the tree.
void mutate(Value& v, engine::Random& r, int depth = 0) {
  // A non-empty container above the depth limit is entered three times in four. Otherwise control
  // falls through to the last line, which replaces the whole subtree, so about one call in four at
  // the root swaps the entire document for a leaf.
  if (ValueMap* m = v.map_ptr(); m && !m->empty() && depth < 6 && r.index(4) != 0) {
    // The keys are held in a separate list, so the chosen key stays valid while the map entry it
    // names is erased.
    auto keys = m->keys();
    const std::string& key = keys[r.index(keys.size())];
    switch (r.index(8)) {
      case 0: m->erase(key); return;
      // The names k0 to k4 are not in the seed, so this adds an unknown key, or overwrites one
      // added in an earlier round.
      case 1: m->set("k" + std::to_string(r.index(5)), random_leaf(r)); return;
      default: mutate((*m)[key], r, depth + 1); return;
    }
  }
  if (ValueList* l = v.list_ptr(); l && !l->empty() && depth < 6 && r.index(4) != 0) {
    std::size_t i = r.index(l->size());
    switch (r.index(8)) {
      case 0: l->erase(l->begin() + static_cast<std::ptrdiff_t>(i)); return;
      case 1: l->push_back(random_leaf(r)); return;
      default: mutate((*l)[i], r, depth + 1); return;
    }
  }
  v = random_leaf(r);
}

void damage_bytes(std::string& text, engine::Random& r) {
  static const char* const kTokens[] = {"{", "}", "[", "]", "\"", ",", ":", "null", "1e999", "-", "\\u0000", "\xc3"};
  int n = static_cast<int>(r.randi_range(1, 4));
  // Erasing or truncating can leave no text, and then there is no position left to pick, so the
  // loop stops early.
  for (int i = 0; i < n && !text.empty(); ++i) {
    std::size_t at = r.index(text.size());
    switch (r.index(4)) {
      case 0: text[at] = static_cast<char>(r.randi_range(0, 255)); break;
      case 1: text.insert(at, kTokens[r.index(std::size(kTokens))]); break;
      case 2: text.erase(at, r.index(16) + 1); break;
      default: text.resize(at);
    }
  }
}

// A failed ASSERT returns only from this function, so the caller has to wrap the call to stop as
// well.
void expect_usable(const ActorDefinition& d) {
  ASSERT_GE(d.max_hp, 1.0);
  ASSERT_LE(d.max_hp, 10000.0);
  ASSERT_GE(d.move_speed, 0.0);
  ASSERT_LE(d.move_speed, 1200.0);
  ASSERT_GE(d.mass, 0.1);
  ASSERT_LE(d.mass, 10.0);
  // A scale that is neither a pair nor a number is passed over; only the two usable forms are
  // checked.
  for (const auto& [name, scale] : d.animation_scales) {
    if (scale.is_vec2()) {
      ASSERT_TRUE(scale.as_vec2().is_finite()) << name;
    } else if (scale.is_number()) {
      ASSERT_TRUE(std::isfinite(scale.as_real())) << name;
      ASSERT_GE(scale.as_real(), 0.001) << name;
    }
  }
  if (const auto& p = d.collision_profile) {
    ASSERT_TRUE(p->shape_offset.is_finite());
    ASSERT_TRUE(p->rectangle_size.is_finite());
    for (const auto& point : p->manual_points) ASSERT_TRUE(point.is_finite());
  }
  for (const auto& [ability, specs] : d.ability_parameter_specs) {
    for (const Value& spec : specs.as_list()) {
      std::string key = spec.as_map().get("key").as_string();
      if (key.empty()) continue;
      // The fallback is a null value, so an entry whose parameter has no number fails the next
      // check instead of being hidden by a default.
      Value v = d.get_ability_parameter(ability, key, Value());
      ASSERT_TRUE(v.is_number()) << ability << "/" << key;
      ASSERT_TRUE(std::isfinite(v.as_real())) << ability << "/" << key;
    }
  }
}

}  // namespace

class ActorDataFuzzTest : public UserDirTest {};

TEST_F(ActorDataFuzzTest, MutatedFighterDataLoadsOrFailsCleanly) {
  engine::Random r;
  // The fixed seed repeats the same sequence of choices on each run, so an input number from a
  // failure can be reached again.
  r.seed(77);
  engine::LogCapture log;
  ActorSettings settings;  // a few overrides, some far outside every range
  // The record check caps max_hp at 10000, so this override must be brought into range when it is
  // applied.
  settings.set_parameter("fuzzy", "max_hp", 1e300, 320.0, false);
  settings.set_ability_parameter("fuzzy", "MixAbility", "b", -1e300, 30.0, false);
  settings.set_texture_scale_multiplier("fuzzy", "shoot", 2.5, false);
  // The result is dereferenced unchecked, so kSeed has to remain valid JSON when it is edited.
  Value seed = *engine::parse_json_text(kSeed);
  int loaded = 0;
  for (int i = 0; i < 4000; ++i) {
    // Each input starts from a fresh copy; mutating the seed itself would pile up damage until
    // little of it was left.
    Value doc = seed;
    int rounds = static_cast<int>(r.randi_range(1, 5));
    for (int k = 0; k < rounds; ++k) mutate(doc, r);
    std::string text = engine::value_to_ordered_json(doc).dump();
    // About a third of the inputs also get byte damage, which aims at the parser. The rest stay
    // well-formed JSON and aim at the field readers.
    if (r.index(3) == 0) damage_bytes(text, r);
    SCOPED_TRACE("input #" + std::to_string(i) + ": " + text);
    // Refusing the input is an accepted outcome, so a null record is simply not counted.
    auto record = parse_actor_definition(text, "fuzz");
    if (record) {
      ++loaded;
      // The checks run on the copy with settings applied, not on the parsed record, so they cover
      // the file's values and the overrides together.
      auto runtime = settings.apply_to_definition(record);
      ASSERT_NE(runtime, nullptr);
      ASSERT_NO_FATAL_FAILURE(expect_usable(*runtime));
    }
    // Emptied for each input so that messages from 4000 documents do not pile up.
    log.clear();
  }
  // A loader that refused everything would pass the checks above without running them; this
  // requires more than a quarter of the inputs to load.
  EXPECT_GT(loaded, 1000);  // most mutations must get past the parser to reach the field readers
}
