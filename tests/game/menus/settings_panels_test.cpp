// The general, map and fighter sound panels of the settings screen, each on
// its own: what they show, what they write into the stores and what they do
// to the menu music.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/settings_file.hpp"
#include "game/fighter/actor_definition.hpp"
#include "game/menus/settings_general_panel.hpp"
#include "game/menus/settings_map_panel.hpp"
#include "game/menus/settings_sound_panel.hpp"
#include "game/settings/audio_settings.hpp"
#include "game/settings/map_settings.hpp"
#include "settings_panel_fixture.hpp"

namespace game {
namespace {

using testing::SettingsPanelFixture;

// --- general panel ---

class GeneralPanelTest : public SettingsPanelFixture {
 protected:
  void SetUp() override {
    // The base SetUp runs first because add_panel(), audio() and user_dir come from the fixture it
    // prepares.
    SettingsPanelFixture::SetUp();
    panel = add_panel<SettingsGeneralPanel>();
    panel->settings_changed.connect([this] { ++changes; }, panel);
  }
  SettingsGeneralPanel* panel = nullptr;
  // Counts settings_changed signals. The tests compare it with the number of edits they made, so a
  // control that echoes its partner, or a load that passes for an edit, shows up as a wrong total.
  int changes = 0;
};

// A row shows percent while the store holds a factor: 100 % is 1.0 and 300 % is 3.0. An edit in
// the slider or in the number input has to reach the other control and the store, but not the
// file.
TEST_F(GeneralPanelTest, RowsFollowTheMenuSoundsAndWriteInMemory) {
  const char* labels[] = {"主菜单BGM", "角色选择音效", "按钮点击音效"};
  // The labels stand in the order of get_ui_sound_keys(), so a key added or moved there needs the
  // same change in this array.
  for (std::size_t i = 0; i < AudioSettings::get_ui_sound_keys().size(); ++i) {
    engine::StringName key = AudioSettings::get_ui_sound_keys()[i];
    ASSERT_NE(panel->switch_of(key), nullptr);
    EXPECT_EQ(panel->label_of(key)->get_text(), labels[i]);
    EXPECT_TRUE(panel->switch_of(key)->is_pressed());
    EXPECT_DOUBLE_EQ(panel->slider_of(key)->get_value(), 100.0);
    EXPECT_EQ(panel->input_of(key)->get_suffix(), "%");
  }
  AudioSettings* store = AudioSettings::instance();
  engine::StringName click = AudioSettings::UI_SOUND_BUTTON_CLICK;

  // 0 %: still on, but silent.
  panel->slider_of(click)->set_value(0.0);
  EXPECT_DOUBLE_EQ(panel->input_of(click)->get_value(), 0.0);
  EXPECT_TRUE(store->get_ui_sound_enabled(click));
  EXPECT_DOUBLE_EQ(store->get_ui_sound_volume_db(click), AudioSettings::SILENCE_DB);

  // Typed above the range: shown at 300, stored as 3.0.
  panel->input_of(click)->get_line_edit()->set_text("350");
  // 350 is clamped to 300 before it is passed on, so the input, the slider and the store (300 /
  // 100 = 3.0) agree.
  panel->input_of(click)->set_value(350.0);
  EXPECT_DOUBLE_EQ(panel->input_of(click)->get_value(), 300.0);
  EXPECT_DOUBLE_EQ(panel->slider_of(click)->get_value(), 300.0);
  EXPECT_DOUBLE_EQ(store->get_ui_sound_volume(click), 3.0);

  // Back to 100 %: nothing is stored for the key. Nothing was written either.
  panel->input_of(click)->set_value(100.0);
  // One signal for each of the three edits (0, 350, 100), although an edit also moves the partner
  // control.
  EXPECT_EQ(changes, 3);
  // Has to stand before save_settings(), which creates the file.
  EXPECT_FALSE(std::filesystem::exists(user_dir.path() / AudioSettings::FILE_NAME));
  ASSERT_TRUE(store->save_settings());
  engine::SettingsFile file;
  ASSERT_TRUE(file.load(user_dir.path() / AudioSettings::FILE_NAME));
  EXPECT_FALSE(file.has_section_key(AudioSettings::SECTION_UI_SOUND_VOLUMES, "button_click"));
}

TEST_F(GeneralPanelTest, MusicFollowsTheSwitchAtOnce) {
  engine::AudioPlayer* music = audio()->get_bgm_player();
  // Asserted first, because the later check for stopped music would prove nothing if it had not
  // been running.
  ASSERT_TRUE(music->is_playing());
  engine::StringName bgm = AudioSettings::UI_SOUND_MENU_BGM;
  panel->slider_of(bgm)->set_value(50.0);
  EXPECT_NEAR(music->get_volume_db(), AudioSettings::linear_to_db(0.5), 1e-9);
  panel->switch_of(bgm)->set_pressed(false);
  EXPECT_FALSE(music->is_playing());
  EXPECT_FALSE(AudioSettings::instance()->get_ui_sound_enabled(bgm));
  panel->switch_of(bgm)->set_pressed(true);
  EXPECT_TRUE(music->is_playing());
}

TEST_F(GeneralPanelTest, RefreshShowsTheStoredValuesAfterADiscard) {
  engine::StringName bgm = AudioSettings::UI_SOUND_MENU_BGM;
  engine::StringName select = AudioSettings::UI_SOUND_CHARACTER_SELECT;
  AudioSettings* store = AudioSettings::instance();
  // Puts 0.4 on file, a value that differs from the default 1.0 and from the later edit to 250 %,
  // so the 40 shown at the end can come from the reload alone.
  store->set_ui_sound_volume(select, 0.4, false);
  ASSERT_TRUE(store->save_settings());
  panel->refresh_from_settings();
  EXPECT_EQ(changes, 0);  // loading raises nothing
  panel->switch_of(bgm)->set_pressed(false);
  panel->slider_of(select)->set_value(250.0);

  store->load_settings();
  // The switch above stopped the music, so the controller has to look at the store again. This
  // call and the panel refresh both come after load_settings(), or they would read the values
  // being discarded.
  audio()->refresh_menu_bgm();
  panel->refresh_from_settings();
  EXPECT_TRUE(panel->switch_of(bgm)->is_pressed());
  EXPECT_DOUBLE_EQ(panel->slider_of(select)->get_value(), 40.0);
  EXPECT_DOUBLE_EQ(panel->input_of(select)->get_value(), 40.0);
  EXPECT_TRUE(audio()->get_bgm_player()->is_playing());
  // Still the two edits, switch and slider: the second refresh moved both controls back without a
  // signal.
  EXPECT_EQ(changes, 2);
}

// --- map panel ---

TEST(MapPreviewLayoutTest, ArenaScalesWithTheZoomInsideASixteenByNineScreen) {
  // The expected share is width * zoom / 1280. The last case halves the width and doubles the
  // zoom, 640 * 2.0 / 1280 = 1.0, and so fills the screen rectangle again.
  struct Case {
    engine::Vec2 area;
    double width, zoom;
    double arena_share;  // of the screen rectangle's width
  } cases[] = {
      {{1000, 400}, 1280, 1.0, 1.0},  // wider than 16:9: height decides
      {{800, 600}, 1280, 1.0, 1.0},   // taller: width decides
      {{800, 600}, 1280, 0.5, 0.5},
      {{800, 600}, 640, 2.0, 1.0},
  };
  for (const Case& c : cases) {
    auto layout = MapPreviewLayout::compute(c.area, MapSettings::MODE_DUEL, c.width, 500, c.zoom);
    ASSERT_TRUE(layout);
    EXPECT_NEAR(layout->screen.size.x / layout->screen.size.y, 16.0 / 9.0, 1e-4);
    EXPECT_NEAR(layout->arena.size.x, layout->screen.size.x * c.arena_share, 1e-3);
    EXPECT_NEAR(layout->arena.position.x + layout->arena.size.x / 2, c.area.x / 2, 1e-3);  // centred
  }
  // The screen rectangle is 384 high in an area of 400, so 16 units of the height stay free. The
  // tiny map at zoom 0.1 drives the line width down to its lower limit.
  auto wide = MapPreviewLayout::compute({1000, 400}, MapSettings::MODE_DUEL, 100, 100, 0.1);
  EXPECT_FLOAT_EQ(wide->screen.size.y, 384.0f);
  EXPECT_FLOAT_EQ(wide->line_width, 2.0f);  // thin walls never vanish
  // An area this narrow gives an empty result, so a caller has to test it before reading the
  // layout.
  EXPECT_FALSE(MapPreviewLayout::compute({10, 300}, MapSettings::MODE_DUEL, 750, 750, 1.0));
  // The caption cuts the fraction off, 1960.7 becoming 1960 and not 1961, and prints the zoom with
  // two decimals.
  EXPECT_EQ(MapPreviewLayout::compute({800, 600}, MapSettings::MODE_MULTIPLAYER, 1960.7, 1080, 0.6)->caption,
            "多人地图: 1960x1080  |  缩放: 0.60");
}

class MapPanelTest : public SettingsPanelFixture {
 protected:
  void SetUp() override {
    SettingsPanelFixture::SetUp();
    panel = add_panel<SettingsMapPanel>();
    panel->settings_changed.connect([this] { ++changes; }, panel);
  }
  // Stands in for a pick by the user: the selection moves first, then the signal is raised by
  // hand, so a handler that reads the list finds the new entry.
  void choose(int index) {
    panel->mode_list()->select(index);
    panel->mode_list()->item_selected.emit(index);
  }
  SettingsMapPanel* panel = nullptr;
  int changes = 0;
};

// Opening the page is a pure read: it raises no signal and creates no file.
TEST_F(MapPanelTest, OpensOnTheDuelWithItsDefaults) {
  EXPECT_EQ(panel->current_mode(), engine::StringName(MapSettings::MODE_DUEL));
  EXPECT_EQ(panel->mode_list()->get_item_text(panel->mode_list()->get_selected()), "1v1地图");
  EXPECT_DOUBLE_EQ(panel->width_input()->get_value(), 750.0);
  EXPECT_DOUBLE_EQ(panel->zoom_input()->get_value(), 0.92);
  auto layout = panel->preview_layout();
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->caption, "1v1地图: 750x750  |  缩放: 0.92");
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(std::filesystem::exists(user_dir.path() / MapSettings::FILE_NAME));
}

TEST_F(MapPanelTest, EditsStayInMemoryAcrossKindsAndResetMarksThePage) {
  MapSettings* store = MapSettings::instance();
  panel->width_input()->set_value(1280.0);
  EXPECT_DOUBLE_EQ(store->get_map_width(MapSettings::MODE_DUEL), 1280.0);
  EXPECT_EQ(changes, 1);

  choose(1);
  EXPECT_EQ(panel->current_mode(), engine::StringName(MapSettings::MODE_MULTIPLAYER));
  EXPECT_EQ(changes, 1);  // a load writes nothing
  panel->height_input()->set_value(900.0);
  panel->zoom_input()->set_value(1.5);
  // The reset covers the kind on display alone. The duel's 1280 is still there when the test
  // switches back.
  panel->reset_button()->pressed.emit();
  EXPECT_DOUBLE_EQ(panel->width_input()->get_value(), 1960.0);
  EXPECT_DOUBLE_EQ(panel->height_input()->get_value(), 1080.0);
  EXPECT_DOUBLE_EQ(panel->zoom_input()->get_value(), 0.6);
  // Width, height and zoom edits make three, and the reset adds a single signal although it
  // changes more than one field.
  EXPECT_EQ(changes, 4);

  choose(0);
  EXPECT_DOUBLE_EQ(panel->width_input()->get_value(), 1280.0);
  EXPECT_FALSE(std::filesystem::exists(user_dir.path() / MapSettings::FILE_NAME));

  int saved = 0;
  panel->settings_saved.connect([&saved] { ++saved; }, panel);
  panel->save_button()->pressed.emit();
  EXPECT_EQ(saved, 1);
  // Reloading replaces what is in memory, so the 1280 read next must have come from the file.
  store->load_settings();
  EXPECT_DOUBLE_EQ(store->get_map_width(MapSettings::MODE_DUEL), 1280.0);
}

// --- fighter sound panel ---

class SoundPanelTest : public SettingsPanelFixture {
 protected:
  void SetUp() override {
    SettingsPanelFixture::SetUp();
    player = host()->make_child<engine::AudioPlayer>("PreviewPlayer");
    panel = add_panel<SettingsSoundPanel>();
    // The panel plays through a player it is handed, so this has to happen before a test starts a
    // preview.
    panel->setup_preview_player(player);
    panel->settings_changed.connect([this] { ++changes; }, panel);
  }
  // The id "tester" is the key under which the store keeps this fighter's volumes; the tests look
  // them up by it.
  static ConstActorDefinitionPtr fighter(std::map<engine::StringName, std::string> sounds) {
    auto d = std::make_shared<ActorDefinition>();
    d->id = "tester";
    d->audio_library = std::move(sounds);
    return d;
  }
  static constexpr const char* SOUND = "assets/actors/brolo/sfx/drink";
  engine::AudioPlayer* player = nullptr;
  SettingsSoundPanel* panel = nullptr;
  int changes = 0;
};

// Capitals sort before small letters and a shorter key before a longer one that begins with it,
// hence "Hit", "hit", "hit_2".
TEST_F(SoundPanelTest, RowsStandInCharacterOrder) {
  panel->display_actor(fighter({{"hit_2", SOUND}, {"hit", SOUND}, {"Hit", SOUND}}));
  EXPECT_EQ(panel->row_keys(), (std::vector<std::string>{"Hit", "hit", "hit_2"}));
  EXPECT_EQ(panel->empty_label(), nullptr);

  panel->display_actor(fighter({}));
  // One frame passes so that rows queued for removal are gone before the search for a leftover
  // slider.
  driver.frame();
  EXPECT_TRUE(panel->row_keys().empty());
  ASSERT_NE(panel->empty_label(), nullptr);
  EXPECT_EQ(panel->empty_label()->get_text(), "这个人物还没有音效");
  EXPECT_EQ(panel->find_child_of_type<engine::HSlider>(), nullptr);
}

TEST_F(SoundPanelTest, PreviewHoldsOnePauseUntilTheSoundEnds) {
  panel->display_actor(fighter({{"drink", SOUND}, {"broken", "assets/none/such"}}));
  engine::AudioPlayer* music = audio()->get_bgm_player();

  panel->play_preview("broken");  // not a sound: nothing happens
  EXPECT_FALSE(panel->is_preview_active());

  panel->row_of("drink")->button.get()->pressed.emit();
  driver.frame(5);
  // A second press during the preview restarts it: the position is back at 0, one voice sounds,
  // and the pause count stays 1. If it rose to 2, one release at the end would leave the music
  // paused.
  panel->row_of("drink")->button.get()->pressed.emit();
  EXPECT_EQ(audio()->get_preview_pause_count(), 1);
  EXPECT_TRUE(music->get_stream_paused());
  EXPECT_EQ(player->get_voice_count(), 1);
  EXPECT_NEAR(player->get_playback_position(), 0.0, 1e-9);

  // Runs just past the end of the sound, so the pause is given back by the end of playback and not
  // by a call to stop_preview().
  driver.run_real_seconds(player->get_stream()->get_length() + 0.1);
  EXPECT_FALSE(player->is_playing());
  EXPECT_EQ(audio()->get_preview_pause_count(), 0);
  EXPECT_FALSE(music->get_stream_paused());
  // A paused stream still counts as playing, so pausing and stopping the music are checked apart.
  EXPECT_TRUE(music->is_playing());
}

TEST_F(SoundPanelTest, VolumesGoToTheStoreAndThePreviewPlaysAtThem) {
  panel->display_actor(fighter({{"drink", SOUND}}));
  const settings_rows::SliderRow* row = panel->row_of("drink");
  row->input.get()->set_value(0.0);
  EXPECT_DOUBLE_EQ(row->slider.get()->get_value(), 0.0);
  EXPECT_DOUBLE_EQ(AudioSettings::instance()->get_effect_volume("tester", "drink"), 0.0);
  EXPECT_EQ(changes, 1);

  // A drag released where it started plays nothing; one that moved plays.
  row->slider.get()->drag_ended.emit(false);
  EXPECT_FALSE(player->is_playing());
  row->slider.get()->drag_ended.emit(true);
  EXPECT_TRUE(player->is_playing());
  // A factor of 0 has no finite decibel value, so SILENCE_DB stands in for it.
  EXPECT_DOUBLE_EQ(player->get_volume_db(), AudioSettings::SILENCE_DB);

  // Stopping by hand gives the pause back too.
  panel->stop_preview();
  EXPECT_FALSE(player->is_playing());
  EXPECT_EQ(audio()->get_preview_pause_count(), 0);
  EXPECT_FALSE(std::filesystem::exists(user_dir.path() / AudioSettings::FILE_NAME));
}

}  // namespace
}  // namespace game
