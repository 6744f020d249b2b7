/*
 * Exercises the store of effect volumes, menu sound volumes and menu sound switches, through both
 * its getters and the text it leaves on disk. Constructing the store loads the file, and the
 * setters save at once unless their last argument is false. The tests use that flag to make memory
 * and disk differ, then call save_settings or load_settings to see which side wins. Files are
 * written and inspected through the helpers of the shared fixture, or parsed again with
 * SettingsFile.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/settings_file.hpp"
#include "game/settings/audio_settings.hpp"
#include "support/settings_fixture.hpp"

using namespace game;

class AudioSettingsTest : public UserDirTest {};

TEST_F(AudioSettingsTest, VolumesClampDropTheDefaultAndConvertToDecibels) {
  AudioSettings s;
  // The db column is 20 * log10(volume) with a floor of -80: 0.0001 lands exactly on the floor,
  // and 0.00005, which would give about -86, is held there. The stored flag tells whether the key
  // stays in the file after the set.
  struct Case {
    double set;
    double volume;
    double db;
    bool stored;
  } cases[] = {
      {1.0, 1.0, 0.0, false},
      {1.000005, 1.0, 0.0, false},  // within 0.00001 of 1.0
      {3.5, 3.0, 20.0 * std::log10(3.0), true},
      {-1.0, 0.0, -80.0, true},
      {0.00005, 0.00005, -80.0, true},
      {0.0001, 0.0001, -80.0, true},
      {0.001, 0.001, -60.0, true},
      {0.5, 0.5, -6.0206, true},
      {2.0, 2.0, 6.0206, true},
  };
  // The rows share one store and one key, so each set replaces the last. The final row leaves 2.0
  // behind, which the NaN check after the loop relies on; a new last row has to change that
  // expectation too.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    ASSERT_TRUE(s.set_effect_volume("agent", "pistol_shot", c.set));
    EXPECT_DOUBLE_EQ(s.get_effect_volume("agent", "pistol_shot"), c.volume);
    EXPECT_NEAR(s.get_effect_volume_db("agent", "pistol_shot"), c.db, 1e-4);
    // Parsing the file separately proves that the setter has already saved, with no call to
    // save_settings.
    engine::SettingsFile f;
    f.load(user_file(AudioSettings::FILE_NAME));
    EXPECT_EQ(f.has_section_key("effect_volumes", "agent/pistol_shot"), c.stored);

    ASSERT_TRUE(s.set_ui_sound_volume("button_click", c.set));
    EXPECT_DOUBLE_EQ(s.get_ui_sound_volume("button_click"), c.volume);
    EXPECT_NEAR(s.get_ui_sound_volume_db("button_click"), c.db, 1e-4);
  }
  EXPECT_DOUBLE_EQ(s.get_effect_volume("nobody", "nothing"), 1.0);
  // The percent limits are the volume limits times 100, so the clamp at 3.0 appears here as 300.
  EXPECT_DOUBLE_EQ(AudioSettings::get_effect_volume_max_percent(), 300.0);
  EXPECT_DOUBLE_EQ(AudioSettings::get_ui_sound_volume_min_percent(), 0.0);
  EXPECT_DOUBLE_EQ(AudioSettings::get_ui_sound_volume_step_percent(), 1.0);

  engine::LogCapture log;
  // NaN fails every ordered comparison and cannot be clamped like the other inputs. The store has
  // to refuse it, keep the previous 2.0 and log the reason.
  s.set_effect_volume("agent", "pistol_shot", NAN);
  EXPECT_DOUBLE_EQ(s.get_effect_volume("agent", "pistol_shot"), 2.0);
  EXPECT_TRUE(log.contains("not a finite number"));
}

TEST_F(AudioSettingsTest, UiSoundsKeysLabelsAndSwitches) {
  AudioSettings s;
  const auto& keys = AudioSettings::get_ui_sound_keys();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], engine::StringName("menu_bgm"));
  EXPECT_EQ(keys[1], engine::StringName("character_select"));
  EXPECT_EQ(keys[2], engine::StringName("button_click"));
  EXPECT_EQ(AudioSettings::get_ui_sound_label("menu_bgm"), "主菜单BGM");
  EXPECT_EQ(AudioSettings::get_ui_sound_label("character_select"), "角色选择音效");
  EXPECT_EQ(AudioSettings::get_ui_sound_label("button_click"), "按钮点击音效");
  // A key outside the list gets its own text as label and counts as switched on, so a sound
  // without an entry is not muted.
  EXPECT_EQ(AudioSettings::get_ui_sound_label("door_bell"), "door_bell");
  EXPECT_TRUE(s.get_ui_sound_enabled("door_bell"));
  EXPECT_TRUE(s.get_ui_sound_enabled("menu_bgm"));
  s.set_ui_sound_enabled("menu_bgm", false);
  EXPECT_FALSE(s.get_ui_sound_enabled("menu_bgm"));
  // Only the off state is written. Switching the sound back on removes the key, which is why the
  // later search expects no trace of it.
  EXPECT_NE(read_user_file(AudioSettings::FILE_NAME).find("menu_bgm=false"), std::string::npos);
  s.set_ui_sound_enabled("menu_bgm", true);
  EXPECT_TRUE(s.get_ui_sound_enabled("menu_bgm"));
  EXPECT_EQ(read_user_file(AudioSettings::FILE_NAME).find("menu_bgm"), std::string::npos);
}

TEST_F(AudioSettingsTest, FileLoadKeepsWrittenOnesAndDropsDefaultsOfMenuSounds) {
  // The lines take different paths through loading: 9 is clamped to 3.0 and -3 to 0.0, while nan
  // and the quoted text fall back to 1.0. The line without an equals sign must not stop the
  // section after it from being read.
  write_user_file(AudioSettings::FILE_NAME,
                  "[ui_sound_volumes]\n"
                  "menu_bgm=1.0\n"
                  "character_select=0.25\n"
                  "button_click=9\n"
                  "[effect_volumes]\n"
                  "agent/pistol_shot=1.0\n"
                  "agent/reload=-3\n"
                  "agent/bad=nan\n"
                  "agent/text=\"loud\"\n"
                  "garbage line\n"
                  "[ui_sound_enabled]\n"
                  "button_click=true\n"
                  "menu_bgm=false\n"
                  "character_select=0\n");
  // The capture has to exist before the store, because the constructor loads the file and logs the
  // warning checked below.
  engine::LogCapture log;
  AudioSettings s;
  EXPECT_DOUBLE_EQ(s.get_ui_sound_volume("menu_bgm"), 1.0);
  EXPECT_DOUBLE_EQ(s.get_ui_sound_volume("character_select"), 0.25);
  EXPECT_DOUBLE_EQ(s.get_ui_sound_volume("button_click"), 3.0);
  EXPECT_DOUBLE_EQ(s.get_effect_volume("agent", "reload"), 0.0);
  EXPECT_DOUBLE_EQ(s.get_effect_volume("agent", "bad"), 1.0);
  EXPECT_DOUBLE_EQ(s.get_effect_volume("agent", "text"), 1.0);
  EXPECT_TRUE(s.get_ui_sound_enabled("button_click"));
  EXPECT_FALSE(s.get_ui_sound_enabled("menu_bgm"));
  EXPECT_TRUE(s.get_ui_sound_enabled("character_select"));  // not a truth value: stays on
  EXPECT_TRUE(log.contains("AudioSettings: [ui_sound_enabled] character_select"));

  ASSERT_TRUE(s.save_settings());
  std::string text = read_user_file(AudioSettings::FILE_NAME);
  auto p1 = text.find("[effect_volumes]"), p2 = text.find("[ui_sound_enabled]"), p3 = text.find("[ui_sound_volumes]");
  // Only p3 needs this check. npos is the largest value of its type, so a missing first or second
  // section already fails one of the two comparisons, but a missing third would satisfy them.
  ASSERT_NE(p3, std::string::npos);
  EXPECT_LT(p1, p2);
  EXPECT_LT(p2, p3);
  // Loading and setting differ for effects: set_effect_volume with 1.0 removes the key, while a
  // 1.0 read from the file is kept.
  EXPECT_NE(text.find("agent/pistol_shot=1.0"), std::string::npos);  // a written 1.0 survives
  EXPECT_EQ(text.find("menu_bgm=1.0"), std::string::npos);           // a menu 1.0 does not
  EXPECT_EQ(text.find("button_click=true"), std::string::npos);
  EXPECT_NE(text.find("button_click=3.0"), std::string::npos);

  // With false the change stays in memory, so the reload discards 2.0 and brings back the clamped
  // 0.0 that was saved.
  s.set_effect_volume("agent", "reload", 2.0, false);
  s.load_settings();
  EXPECT_DOUBLE_EQ(s.get_effect_volume("agent", "reload"), 0.0);

  s.set_ui_sound_enabled("menu_bgm", true, false);
  s.set_ui_sound_volume("character_select", 1.0, false);
  s.set_ui_sound_volume("button_click", 1.0, false);
  ASSERT_TRUE(s.save_settings());
  text = read_user_file(AudioSettings::FILE_NAME);
  EXPECT_EQ(text.find("[ui_sound_enabled]"), std::string::npos);  // empty sections are left out
  EXPECT_EQ(text.find("[ui_sound_volumes]"), std::string::npos);
}

TEST_F(AudioSettingsTest, FailedSaveReports) {
  AudioSettings s;
  // This save runs before the limit is set, so there is a complete file for the failed save to
  // leave intact.
  ASSERT_TRUE(s.set_effect_volume("agent", "shot", 0.5));
  std::string before = read_user_file(AudioSettings::FILE_NAME);
  engine::LogCapture log;
  {
    FileSizeLimit limit(4);
    EXPECT_FALSE(s.set_effect_volume("agent", "shot", 0.7));
  }
  EXPECT_EQ(read_user_file(AudioSettings::FILE_NAME), before);
}

TEST_F(AudioSettingsTest, AFileThatCannotBeReadIsNeverWrittenOver) {
  ASSERT_TRUE(make_unreadable_user_file(AudioSettings::FILE_NAME));
  AudioSettings s;
  EXPECT_FALSE(s.set_ui_sound_enabled(AudioSettings::UI_SOUND_MENU_BGM, false)) << "the save it asked for is refused";
  EXPECT_FALSE(s.save_settings());
  EXPECT_TRUE(user_file_is_untouched_pipe(AudioSettings::FILE_NAME));
  std::filesystem::remove(user_file(AudioSettings::FILE_NAME));
  // The same store saves again once the path is free, without a reload, so the refusal does not
  // outlast its cause.
  EXPECT_TRUE(s.save_settings());
}
