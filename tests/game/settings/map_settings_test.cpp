/*
 * Exercises the store that keeps a map width, height and camera zoom for each battle mode. The
 * tests feed it through its setters or through a prepared file, then compare the getters and the
 * saved sections with the expected numbers. The constructor loads the file, so a second store
 * built after a save shows what really reached the disk. Duel and multiplayer have their own
 * defaults, and a change to one must leave the other alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/settings_file.hpp"
#include "game/settings/map_settings.hpp"
#include "support/settings_fixture.hpp"

using namespace game;

class MapSettingsTest : public UserDirTest {};

namespace {
struct Expect {
  double width, height, zoom;
};
// Checks one mode through all of its getters. The size vector holds floats, so the expected
// doubles are narrowed before they are compared with it; the separate width and height getters are
// compared as doubles.
void expect_mode(const MapSettings& s, engine::StringName mode, Expect e) {
  SCOPED_TRACE(mode.str());
  EXPECT_DOUBLE_EQ(s.get_map_width(mode), e.width);
  EXPECT_DOUBLE_EQ(s.get_map_height(mode), e.height);
  EXPECT_FLOAT_EQ(s.get_map_size(mode).x, static_cast<float>(e.width));
  EXPECT_FLOAT_EQ(s.get_map_size(mode).y, static_cast<float>(e.height));
  EXPECT_DOUBLE_EQ(s.get_camera_zoom(mode), e.zoom);
}
}  // namespace

TEST_F(MapSettingsTest, DefaultsPerModeAndUnknownModesMeanTheDuel) {
  MapSettings s;
  expect_mode(s, "duel", {750, 750, 0.92});
  expect_mode(s, "multiplayer", {1960, 1080, 0.6});
  expect_mode(s, "team_battle", {750, 750, 0.92});
  expect_mode(s, engine::StringName(), {750, 750, 0.92});
  // Building the store and reading defaults must not create a file; only a save does.
  EXPECT_FALSE(user_file_exists(MapSettings::FILE_NAME));
}

TEST_F(MapSettingsTest, SetClampsEveryValue) {
  MapSettings s;
  // Width and height are held to 100..4000 and zoom to 0.1..3.0, so 50, 5000, 5 becomes 100, 4000,
  // 3.0. The last row follows one that stored 1200 by 900, which shows that non-finite input
  // brings back the mode's defaults and not the previous values.
  struct Case {
    double w, h, z;
    Expect e;
  } cases[] = {
      {50, 5000, 5, {100, 4000, 3.0}},
      {1200, 900, 0.05, {1200, 900, 0.1}},
      {NAN, INFINITY, -INFINITY, {1960, 1080, 0.6}},  // not numbers: the mode's defaults
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(s.set_map_settings("multiplayer", c.w, c.h, c.z));
    expect_mode(s, "multiplayer", c.e);
    MapSettings reread;  // and the file holds the same
    expect_mode(reread, "multiplayer", c.e);
  }
  expect_mode(s, "duel", {750, 750, 0.92});
}

TEST_F(MapSettingsTest, FileSectionsFillMissingKeysAndSaveBothModes) {
  // Each key falls back by itself: the width of 900 is kept although the height is text and the
  // zoom is nan. The second header has no closing bracket, so multiplayer keeps its defaults.
  write_user_file(MapSettings::FILE_NAME,
                  "[duel]\nwidth=900\nheight=\"tall\"\ncamera_zoom=nan\nbogus line\n[multiplayer\n");
  MapSettings s;
  expect_mode(s, "duel", {900, 750, 0.92});
  expect_mode(s, "multiplayer", {1960, 1080, 0.6});
  ASSERT_TRUE(s.save_settings());
  engine::SettingsFile f;
  ASSERT_TRUE(f.load(user_file(MapSettings::FILE_NAME)));
  // Saving writes both modes with all three keys, even where a value equals its default, and in
  // this fixed order.
  EXPECT_EQ(f.get_sections(), (std::vector<std::string>{"duel", "multiplayer"}));
  EXPECT_EQ(f.get_section_keys("duel"), (std::vector<std::string>{"width", "height", "camera_zoom"}));
  EXPECT_DOUBLE_EQ(f.get_value("duel", "width").as_real(), 900.0);
  EXPECT_DOUBLE_EQ(f.get_value("duel", "height").as_real(), 750.0);
  EXPECT_DOUBLE_EQ(f.get_value("multiplayer", "camera_zoom").as_real(), 0.6);

  write_user_file(MapSettings::FILE_NAME, "[multiplayer]\nwidth=99999\nheight=-1\ncamera_zoom=0.7\n");
  s.load_settings();
  expect_mode(s, "duel", {750, 750, 0.92});  // the reload dropped the old duel entry
  expect_mode(s, "multiplayer", {4000, 100, 0.7});
}

TEST_F(MapSettingsTest, ResetsStoreTheDefaults) {
  MapSettings s;
  // Passing false leaves both changes in memory only. The reset below then saves the whole store,
  // so the duel's unsaved 500 reaches the file together with the multiplayer defaults.
  s.set_map_settings("multiplayer", 500, 500, 1.0, false);
  s.set_map_settings("duel", 500, 500, 1.0, false);
  ASSERT_TRUE(s.reset_map_settings("multiplayer"));
  engine::SettingsFile f;
  f.load(user_file(MapSettings::FILE_NAME));
  EXPECT_DOUBLE_EQ(f.get_value("multiplayer", "width").as_real(), 1960.0);
  EXPECT_DOUBLE_EQ(f.get_value("multiplayer", "height").as_real(), 1080.0);
  EXPECT_DOUBLE_EQ(f.get_value("multiplayer", "camera_zoom").as_real(), 0.6);
  EXPECT_DOUBLE_EQ(f.get_value("duel", "width").as_real(), 500.0);
  ASSERT_TRUE(s.reset_all_map_settings());
  expect_mode(s, "duel", {750, 750, 0.92});
  f.load(user_file(MapSettings::FILE_NAME));
  EXPECT_DOUBLE_EQ(f.get_value("duel", "width").as_real(), 750.0);
}

TEST_F(MapSettingsTest, AFileThatCannotBeReadIsNeverWrittenOver) {
  ASSERT_TRUE(make_unreadable_user_file(MapSettings::FILE_NAME));
  MapSettings s;
  EXPECT_FALSE(s.set_map_settings("duel", 900, 900, 1.0)) << "the save it asked for is refused";
  EXPECT_FALSE(s.save_settings());
  EXPECT_TRUE(user_file_is_untouched_pipe(MapSettings::FILE_NAME));
  // With the path free again the same store can save, with no reload in between.
  std::filesystem::remove(user_file(MapSettings::FILE_NAME));
  EXPECT_TRUE(s.save_settings());
}
