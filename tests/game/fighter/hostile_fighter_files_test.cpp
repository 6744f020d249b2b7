// Modded fighter files with sizes no arena or physics can hold, or counts no
// battle can play out: every battle starts and ends without an abort or a
// hang, nobody turns into NaN and escapes the arena, and each bad field is
// named in the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/core/paths.hpp"
#include "support/scratch_dir.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/sim/battle_sim.hpp"

using nlohmann::json;

namespace {

// The real art and fighters, plus one modded copy of the brolo per test.
class ModdedRoot {
 public:
  // Assets are only linked, but the fighter files are copied, because write_modded adds a file
  // beside them and through a link it would land in the real data folder.
  ModdedRoot() : real_(engine::data_root()) {
    std::filesystem::create_directory_symlink(real_ / "assets", dir_ / "assets");
    std::filesystem::create_directories(dir_ / "data/actors");
    for (const auto& entry : std::filesystem::directory_iterator(real_ / "data/actors"))
      std::filesystem::copy(entry.path(), dir_ / "data/actors" / entry.path().filename());
    engine::set_data_root(dir_.path());
    // The cache is cleared after the root is switched, so that later loads read from the scratch
    // copy and not from definitions kept under the real root.
    game::ActorCatalog::clear_cache();
  }
  // The destructor body runs before dir_ is destroyed, so the global root is back on the real data
  // before the scratch folder's owner goes away. Clearing the cache keeps "modded" from reaching
  // later tests in the same process.
  ~ModdedRoot() {
    engine::set_data_root(real_);
    game::ActorCatalog::clear_cache();
  }
  // The `base` fighter (the brolo unless named) with `patch` merged in, saved as the fighter "modded".
  void write_modded(const std::string& patch_text, const std::string& base = "brolo") {
    // The base is read from the real root each time, so patches never pile up from one case to the
    // next.
    json record = json::parse(ScratchDir::read(real_ / "data/actors" / (base + ".json")));
    // A JSON merge patch merges objects key by key, replaces arrays whole and removes a key whose
    // value is null. So {"collision_profile": {"circle_radius": 1e30}} leaves the rest of the
    // profile alone, and "ability_parameter_specs": null deletes the parameter bounds.
    record.merge_patch(json::parse(patch_text));
    // Set after the merge, so that neither the base's own id nor one in the patch can win over the
    // name the duel asks for.
    record["id"] = "modded";
    dir_.write("data/actors/modded.json", record.dump(2));
    // Every call overwrites the same modded.json, so a cached definition would replay the previous
    // patch.
    game::ActorCatalog::clear_cache();
  }
  std::filesystem::path user() const { return dir_ / "user"; }

 private:
  // Declared first and therefore initialised first: it holds the root that was in force before the
  // constructor body switches it.
  std::filesystem::path real_;
  ScratchDir dir_;
};

}  // namespace

// Each case duels a modded fighter against the stock brolo with a fixed seed, calling the
// simulator's entry point in this process. The sizes fail in different ways: 1e39 is beyond the
// largest float (about 3.4e38), 3e38 still fits but overflows once doubled, and 1e30 fits but
// overflows once squared.
TEST(HostileFighterFiles, EveryBattleEndsAndEveryBadFieldIsLogged) {
  struct Case {
    const char* patch;
    const char* field;  // named in the log
    // Also sorts the cases: the ones that name another base are the count cases, which must be
    // logged exactly once.
    const char* base = "brolo";
  } cases[] = {
      {R"({"collision_profile": {"shape_mode": "rectangle", "rectangle_size": {"x": 1e39, "y": 1e39}}})",
       "collision_profile.rectangle_size"},
      {R"({"collision_profile": {"shape_mode": "rectangle", "rectangle_size": [1e39, 1e39]}})",
       "collision_profile.rectangle_size"},
      {R"({"collision_profile": {"shape_mode": "rectangle", "rectangle_size": {"x": 1e30, "y": -1e30}}})",
       "collision_profile.rectangle_size"},
      {R"({"collision_profile": {"shape_mode": "rectangle", "rectangle_size": [3e38, 3e38]}})",
       "collision_profile.rectangle_size"},
      {R"({"body_radius": 1e30})", "body_radius"},
      {R"({"body_radius": -1e300})", "body_radius"},
      {R"({"collision_profile": {"shape_mode": "capsule", "capsule_radius": 1e30, "capsule_height": 1e30}})",
       "collision_profile.capsule_radius"},
      {R"({"collision_profile": {"shape_mode": "capsule", "capsule_height": 1e30}})",
       "collision_profile.capsule_height"},
      {R"({"collision_profile": {"circle_radius": 1e30}})", "collision_profile.circle_radius"},
      {R"({"collision_profile": {"shape_offset": {"x": 1e30, "y": 0}}})", "collision_profile.shape_offset"},
      {R"({"collision_profile": {"shape_offset": [0, -1e39]}})", "collision_profile.shape_offset"},
      {R"({"collision_profile": {"shape_mode": "manual_convex_polygon",
           "manual_points": [[0, 0], [1e30, 0], [0, 1e30]]}})",
       "collision_profile.manual_points"},
      {R"({"collision_profile": {"shape_mode": "manual_convex_polygon",
           "manual_points": [{"x": -1e39, "y": 0}, {"x": 30, "y": 0}, {"x": 0, "y": 30}]}})",
       "collision_profile.manual_points"},
      {R"({"collision_profile": {"shape_mode": "convex_hull_from_sprite"}, "visual_scale": 1e30})", "visual_scale"},
      {R"({"collision_profile": {"shape_mode": "convex_hull_from_sprite"}, "visual_scale": 1e-30})", "visual_scale"},
      {R"({"animation_scales": {"idle": 1e30, "attack": {"x": 1e39, "y": 1}}})", "animation_scales.idle"},
      {R"({"animation_scales": {"attack": {"x": 1e39, "y": 1}}})", "animation_scales.attack"},
      // Counts that drive loops, in files without parameter bounds.
      {R"({"ability_parameter_specs": null, "ability_parameters": {"PelkoMilkAbility": {"bottle_count_min": 1e9}}})",
       "bottle_count_min", "pelko"},
      {R"({"ability_parameter_specs": null, "ability_parameters": {"PelkoMilkAbility": {"bottle_count_max": 1e9}}})",
       "bottle_count_max", "pelko"},
      {R"({"ability_parameter_specs": null,
           "ability_parameters": {"PelkoMilkAbility": {"max_milk_count": 1e9, "starting_milk_count": 1e9}}})",
       "max_milk_count", "pelko"},
      {R"({"ability_parameter_specs": null,
           "ability_parameters": {"DealerCardAbility": {"low_hp_draw_count": 1e9, "low_hp_threshold": 1}}})",
       "low_hp_draw_count", "dealer_guy"},
      {R"({"ability_parameter_specs": null,
           "ability_parameters": {"DealerCardAbility": {"critical_hp_draw_count": 1e9, "critical_hp_threshold": 1}}})",
       "critical_hp_draw_count", "dealer_guy"},
      {R"({"ability_parameter_specs": null, "ability_parameters": {"TotalStationAbility": {"max_seniors": 1e9,
           "respawn_interval": 1e9, "double_summon_extra_cd": 1e9, "senior_max_hp": 1e9, "senior_move_speed": 1e9,
           "max_attack_damage": 1e9}}})",
       "max_seniors", "total_station"},
  };
  ModdedRoot root;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patch);
    root.write_modded(c.patch, c.base);
    // Created anew for each case, after the file is written and before the battle loads it, so a
    // line logged for an earlier case cannot satisfy this one.
    engine::LogCapture log;
    std::ostringstream out, err;
    int code = game::sim::battle_sim_main({"--duel", "modded,brolo", "--seed", "7", "--max-seconds", "8",
                                           "--events", "--data-dir", root.user().string()},
                                          out, err);
    // Both outcomes pass, since a duel cut off by the time limit may have no winner; another code
    // means the run itself failed, and err is printed.
    EXPECT_TRUE(code == game::sim::EXIT_SIM_RESOLVED || code == game::sim::EXIT_SIM_UNRESOLVED) << err.str();
    // The quotes make the match cover the full dotted name, so a longer field name that merely
    // contains this one does not count.
    const std::string quoted = std::string("\"") + c.field + "\"";
    EXPECT_TRUE(log.contains(quoted)) << "the log names " << c.field;
    if (std::string_view(c.base) != "brolo") {
      // A count is read on every throw or deal; the log says it once.
      std::size_t lines = 0;
      // Each comparison adds 0 or 1, so this counts log entries, and an entry that repeats the
      // name still counts once.
      for (const auto& entry : log.entries()) lines += entry.text.find(quoted) != std::string::npos;
      EXPECT_EQ(lines, 1u) << c.field;
    }
    EXPECT_EQ(out.str().find("\"out_of_bounds\""), std::string::npos) << "a fighter left the arena";
  }
}

// The same sizes in a record that stays within bounds are kept, in both vector forms.
TEST(HostileFighterFiles, SizesWithinBoundsAreKept) {
  ModdedRoot root;
  // The negative rectangle side and offset are within bounds by magnitude. These two fields are
  // checked only through the missing log text below, while the radius and scales are also compared
  // by value.
  root.write_modded(R"({"body_radius": 1000, "visual_scale": 10,
      "animation_scales": {"idle": {"x": 0.01, "y": 10}, "attack": [10, 0.01]},
      "collision_profile": {"shape_mode": "rectangle", "rectangle_size": {"x": 1000, "y": -1000},
                            "shape_offset": [-1000, 1000]}})");
  // Capturing must begin before the load, because that is when a rejected field would be reported.
  engine::LogCapture log;
  auto d = game::ActorCatalog::load_actor_definition("data/actors/modded");
  ASSERT_TRUE(d);
  EXPECT_FALSE(log.contains("using its default"));
  EXPECT_DOUBLE_EQ(d->body_radius, 1000.0);
  EXPECT_DOUBLE_EQ(d->visual_scale, 10.0);
  // One scale is written as an object and the other as an array with its components swapped, so a
  // reader that mixes up x and y yields 10 where 0.01 is due.
  EXPECT_EQ(d->animation_scales.get("idle").as_vec2(), engine::Vec2(0.01f, 10.0f));
  EXPECT_EQ(d->animation_scales.get("attack").as_vec2(), engine::Vec2(10.0f, 0.01f));
}
