// The settings screen: sections and pages, the unsaved-changes dialog and
// its three answers, a save that fails, the hidden debug section, the
// fighter grid and detail page, previews on the way out, and a change that
// reaches the next battle.
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/stages/battle_stage.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/core/debug_settings.hpp"
#include "support/fake_debug_manager.hpp"
#include "support/menu_fixture.hpp"
#include "game/menus/settings_general_panel.hpp"
#include "game/menus/settings_map_panel.hpp"
#include "game/menus/settings_parameters_panel.hpp"
#include "game/menus/settings_screen.hpp"
#include "game/menus/settings_sound_panel.hpp"
#include "game/settings/actor_settings.hpp"
#include "game/settings/audio_settings.hpp"
#include "game/settings/map_settings.hpp"
#include "game/audio/menu_audio.hpp"

namespace game {
namespace {

// Drives the whole screen through clicks on its buttons. Call open_screen() before the other
// helpers, since they work on the screen_ it sets, and read the stores directly to tell an edit in
// memory from one on file.
class SettingsScreenTest : public testing::MenuFixture {
 protected:
  SettingsScreen* open_screen() { return screen_ = open<SettingsScreen>(SettingsScreen::SCENE_PATH); }
  void press(engine::StringName section) { click(screen_->menu_button(section)); }
  bool dialog_open() const { return screen_->unsaved_dialog()->is_visible(); }
  // Returns void because ASSERT_TRUE needs that. A failed assertion leaves this helper only, and
  // the calling test goes on.
  void answer(engine::Button* b) {
    ASSERT_TRUE(b && b->is_visible_in_tree());
    click(b);
  }
  // Finds the card by position, relying on actor_cards() standing in the order of actors(). An
  // unknown id clicks no card, which the check on the sound panel reports. With unsaved edits the
  // first press would open the dialog instead, so call it on an unchanged screen.
  void open_detail(const char* id) {
    press(SettingsScreen::SECTION_ACTORS);
    const auto& actors = screen_->actors();
    for (std::size_t i = 0; i < actors.size(); ++i)
      if (actors[i]->id == engine::StringName(id)) click(screen_->actor_cards()[i].get());
    ASSERT_NE(screen_->sound_panel(), nullptr) << id;
  }
  engine::HSlider* bgm_slider() const {
    return screen_->general_panel()->slider_of(AudioSettings::UI_SOUND_MENU_BGM);
  }
  // Reads the store and not the slider, so it shows whether an edit survived in memory whatever
  // page is open.
  static double bgm_volume() { return AudioSettings::instance()->get_ui_sound_volume(AudioSettings::UI_SOUND_MENU_BGM); }
  std::string title() const { return screen_->page_title()->get_text(); }

  // Belongs to the open scene, so it must not be used once a test has changed to another one.
  SettingsScreen* screen_ = nullptr;
};

TEST_F(SettingsScreenTest, OpensOnTheGeneralPageWithTheMusic) {
  open_screen();
  EXPECT_EQ(title(), "通用设置");
  EXPECT_EQ(screen_->active_section(), engine::StringName("general"));
  EXPECT_TRUE(screen_->menu_button("general")->is_pressed());
  EXPECT_FALSE(screen_->menu_button("map")->is_pressed());
  EXPECT_FALSE(screen_->menu_button("debug")->is_visible());
  EXPECT_NE(screen_->general_panel(), nullptr);
  EXPECT_TRUE(MenuAudioController::instance()->get_bgm_player()->is_playing());
  EXPECT_FALSE(screen_->has_unsaved_changes());
  // The start screen is loaded ahead of time, but not during opening itself, so one frame has to
  // pass before the check.
  driver.frame();
  EXPECT_TRUE(SceneCache::is_cached(START_SCREEN)) << "warmed after one frame";
}

TEST_F(SettingsScreenTest, TheUnsavedDialogsThreeAnswers) {
  open_screen();
  bgm_slider()->set_value(40.0);
  ASSERT_TRUE(screen_->has_unsaved_changes());

  // "取消": the page and the mark stay, with the edit still in memory.
  press(SettingsScreen::SECTION_MAP);
  ASSERT_TRUE(dialog_open());
  EXPECT_EQ(screen_->unsaved_dialog()->get_text(), "当前设置还没有保存。要先保存再离开吗？");
  // The click on "map" must not move the pressed mark while the question is open, or the menu
  // would point at a page that is not shown.
  EXPECT_TRUE(screen_->menu_button("general")->is_pressed());
  EXPECT_FALSE(screen_->menu_button("map")->is_pressed());
  answer(screen_->unsaved_dialog()->get_cancel_button());
  EXPECT_FALSE(dialog_open());
  EXPECT_EQ(title(), "通用设置");
  EXPECT_TRUE(screen_->has_unsaved_changes());
  EXPECT_DOUBLE_EQ(bgm_volume(), 0.4);

  // "不保存": every store reloaded, then the navigation.
  press(SettingsScreen::SECTION_MAP);
  answer(screen_->discard_button());
  EXPECT_EQ(title(), "地图设置");
  EXPECT_FALSE(screen_->has_unsaved_changes());
  // The edit to 0.4 was never saved, so reloading brings back the default 1.0.
  EXPECT_DOUBLE_EQ(bgm_volume(), 1.0);

  // Re-pressing the current section with edits asks too; "保存" writes every store, then navigates.
  screen_->map_panel()->width_input()->set_value(1500.0);
  press(SettingsScreen::SECTION_MAP);
  ASSERT_TRUE(dialog_open());
  answer(screen_->unsaved_dialog()->get_ok_button());
  EXPECT_FALSE(screen_->has_unsaved_changes());
  EXPECT_EQ(title(), "地图设置");
  EXPECT_DOUBLE_EQ(screen_->map_panel()->width_input()->get_value(), 1500.0);
  // Only a map value was edited, yet the three files exist: one save covers the stores together.
  for (const char* file : {AudioSettings::FILE_NAME, ActorSettings::FILE_NAME, MapSettings::FILE_NAME})
    EXPECT_TRUE(std::filesystem::exists(user_dir.path() / file)) << file;
  // The reload throws away the copy in memory, so 1500 has to come from the file.
  MapSettings::instance()->load_settings();
  EXPECT_DOUBLE_EQ(MapSettings::instance()->get_map_width(MapSettings::MODE_DUEL), 1500.0);
}

TEST_F(SettingsScreenTest, DiscardRebuildsTheMapPageAndRefreshesTheGeneralOne) {
  open_screen();
  press(SettingsScreen::SECTION_MAP);
  screen_->map_panel()->height_input()->set_value(2000.0);
  press(SettingsScreen::SECTION_GENERAL);
  answer(screen_->discard_button());
  press(SettingsScreen::SECTION_MAP);
  // The panel and the store are checked apart: a page that kept its old input, or a store that was
  // not reloaded, would fail in its own line.
  EXPECT_DOUBLE_EQ(screen_->map_panel()->height_input()->get_value(), 750.0);
  EXPECT_DOUBLE_EQ(MapSettings::instance()->get_map_height(MapSettings::MODE_DUEL), 750.0);
}

TEST_F(SettingsScreenTest, AFailedSaveKeepsTheChangesUnsavedAndSaysSo) {
  // A per-user folder that cannot exist: its parent is a plain file.
  user_dir.write("blocked", "not a folder");
  // Set before the screen opens. A folder cannot be created below a plain file whatever the user's
  // rights are, so the failure does not depend on who runs the test.
  engine::set_user_data_dir_override(user_dir.path() / "blocked" / "user");
  open_screen();
  bgm_slider()->set_value(40.0);

  click(screen_->page_save_button());
  EXPECT_TRUE(screen_->has_unsaved_changes());
  ASSERT_TRUE(screen_->save_failed_dialog()->is_visible());
  EXPECT_EQ(screen_->save_failed_dialog()->get_text(), "设置保存失败，请检查存储权限。");
  answer(screen_->save_failed_dialog()->get_ok_button());
  // A save from the page button has no navigation behind it, so closing the error box must not
  // bring up the unsaved question.
  EXPECT_FALSE(dialog_open()) << "nothing was waiting";

  // From the dialog: the navigation waits; closing the box asks again.
  press(SettingsScreen::SECTION_MAP);
  answer(screen_->unsaved_dialog()->get_ok_button());
  // Here the save was asked for on the way to the map page. As it failed, the screen stays put and
  // keeps both the mark and the edit.
  EXPECT_EQ(title(), "通用设置");
  EXPECT_TRUE(screen_->has_unsaved_changes());
  EXPECT_DOUBLE_EQ(bgm_volume(), 0.4);
  answer(screen_->save_failed_dialog()->get_ok_button());
  ASSERT_TRUE(dialog_open());
  // Discarding needs no writing, so it gets the user out even while saving is impossible.
  answer(screen_->discard_button());
  EXPECT_EQ(title(), "地图设置");
  EXPECT_FALSE(screen_->has_unsaved_changes());
}

TEST_F(SettingsScreenTest, AStoreThatCouldNotReadItsFileKeepsItAndTheOthersStillSave) {
  // The fighters' file is there but yields nothing; the viewer only turns the music down.
  open_screen();
  // A named pipe exists under the file's name but is no regular file. It must be in place before
  // the reload below, which is where the store finds that it cannot read it.
  ASSERT_EQ(::mkfifo((user_dir.path() / ActorSettings::FILE_NAME).c_str(), 0644), 0);
  ActorSettings::instance()->load_settings();
  bgm_slider()->set_value(40.0);

  click(screen_->page_save_button());
  ASSERT_TRUE(screen_->save_failed_dialog()->is_visible());
  EXPECT_TRUE(screen_->has_unsaved_changes());
  // Still a pipe: the save did not put a fresh file in the place of one whose contents it could
  // not read.
  EXPECT_TRUE(std::filesystem::is_fifo(user_dir.path() / ActorSettings::FILE_NAME)) << "left as it was";
  // Only the sound store is reloaded, to show that its file was written although the overall save
  // counts as failed.
  AudioSettings::instance()->load_settings();
  EXPECT_DOUBLE_EQ(bgm_volume(), 0.4) << "the sound store saved all the same";
  EXPECT_TRUE(std::filesystem::exists(user_dir.path() / MapSettings::FILE_NAME));
  // Cleared away by the test itself so that no later access to the folder meets the pipe.
  std::filesystem::remove(user_dir.path() / ActorSettings::FILE_NAME);
}

TEST_F(SettingsScreenTest, PressesOfGeneralInARowRevealTheDebugSection) {
  open_screen();
  engine::Button* debug = screen_->menu_button("debug");
  // One press short of the limit. The next press goes to another section, which sets the streak
  // back to 0.
  for (int i = 0; i < SettingsScreen::DEBUG_SETTINGS_UNLOCK_CLICKS - 1; ++i) press(SettingsScreen::SECTION_GENERAL);
  EXPECT_FALSE(debug->is_visible());
  press(SettingsScreen::SECTION_ACTORS);
  EXPECT_EQ(screen_->general_click_streak(), 0);
  press(SettingsScreen::SECTION_GENERAL);
  EXPECT_FALSE(debug->is_visible());
  // Starts at 1 because the press of "general" above already counts as the first of the new
  // streak.
  for (int i = 1; i < SettingsScreen::DEBUG_SETTINGS_UNLOCK_CLICKS; ++i) press(SettingsScreen::SECTION_GENERAL);
  EXPECT_TRUE(debug->is_visible());
  EXPECT_EQ(title(), "通用设置") << "unlocking opens nothing";

  // Without a debug panel module the page is its title alone.
  press(SettingsScreen::SECTION_DEBUG);
  EXPECT_EQ(title(), "debug设置");
  EXPECT_TRUE(screen_->page_body()->get_children().empty());
  EXPECT_TRUE(debug->is_pressed());
}

// Takes the place of the real debug panel and counts refresh() calls, so a test can see that the
// screen asked for one.
class FakeDebugPanel : public SettingsDebugPanel {
 public:
  FakeDebugPanel() : SettingsDebugPanel("FakeDebugPanel") {}
  void refresh() override { ++refreshes; }
  int refreshes = 0;
};

class DebugBuildSettingsScreenTest : public SettingsScreenTest {
 protected:
  void SetUp() override {
    SettingsScreenTest::SetUp();
    // The override and both registrations come before open_screen(), because the screen decides on
    // the debug section and looks up its panel from them.
    engine::set_debug_build_override(true);
    engine::module_registry().add(DebugSettings::DEBUG_MANAGER_PATH,
                                  [] { return std::make_unique<testing::FakeManager>(); });
    engine::module_registry().add(SettingsScreen::DEBUG_PANEL_PATH, [] { return std::make_unique<FakeDebugPanel>(); });
  }
  // Undone in reverse order. The registry and the override are shared by the whole process, so
  // leftovers would give later tests a debug section they expect to be hidden.
  void TearDown() override {
    engine::module_registry().remove(SettingsScreen::DEBUG_PANEL_PATH);
    engine::module_registry().remove(DebugSettings::DEBUG_MANAGER_PATH);
    engine::set_debug_build_override(std::nullopt);
    SettingsScreenTest::TearDown();
  }
};

TEST_F(DebugBuildSettingsScreenTest, TheDebugSectionShowsFromTheStartAndHostsItsPanel) {
  open_screen();
  EXPECT_TRUE(screen_->menu_button("debug")->is_visible());
  press(SettingsScreen::SECTION_DEBUG);
  EXPECT_EQ(title(), "debug设置");
  auto* panel = screen_->page_body()->find_child_of_type<FakeDebugPanel>();
  ASSERT_NE(panel, nullptr);

  // The hosted panel reports edits through the same kind of signal as the built-in ones, so the
  // screen marks the page unsaved.
  panel->settings_changed.emit();
  EXPECT_TRUE(screen_->has_unsaved_changes());
  click(screen_->page_save_button());
  EXPECT_FALSE(screen_->has_unsaved_changes());
  // The page's save reaches the debug manager too, exactly once.
  EXPECT_EQ(DebugSettings::instance()->find_child_of_type<testing::FakeManager>()->saves, 1);

  // The page stays open, so the panel is told to refresh itself instead of being built anew.
  panel->cache_cleared.emit();  // a discard without leaving
  EXPECT_EQ(panel->refreshes, 1);
  EXPECT_EQ(title(), "debug设置");

  // Without a map text module that page is its title alone.
  panel->open_map_text_config.emit();
  EXPECT_EQ(title(), "地图文案配置");
  EXPECT_TRUE(screen_->page_body()->get_children().empty());
  // The text page is a sub-page of the debug section, so that button keeps its mark.
  EXPECT_TRUE(screen_->menu_button("debug")->is_pressed());
}

TEST_F(SettingsScreenTest, NoFightersLeaveTheGridWithANote) {
  // The fighters have to be arranged before the screen opens; here there are none, and a note
  // takes the place of the cards.
  use_fighters(0);
  open_screen();
  press(SettingsScreen::SECTION_ACTORS);
  EXPECT_EQ(title(), "人物设置");
  ASSERT_NE(screen_->no_actors_label(), nullptr);
  EXPECT_EQ(screen_->no_actors_label()->get_text(), "还没有可设置的人物");
  EXPECT_TRUE(screen_->actor_cards().empty());
}

TEST_F(SettingsScreenTest, TheDetailPageAndItsBackButton) {
  use_fighters(2);
  // A third fighter beside the two above, with an empty name and one sound, so the title has to
  // fall back on the id and the sound panel has a single row "hit".
  write_fighter("fighter_03", R"({"id": "fighter_03", "display_name": "",
      "audio_library": {"hit": "assets/ui/sfx/button_click"}})");
  open_screen();
  press(SettingsScreen::SECTION_ACTORS);
  ASSERT_EQ(screen_->actor_cards().size(), 3u);
  EXPECT_EQ(screen_->actor_cards()[0].get()->find_child_of_type<engine::TextureRect>(), nullptr) << "no images";

  open_detail("fighter_03");
  EXPECT_EQ(title(), "人物设置 - fighter_03") << "the id stands in for an empty name";
  engine::TabContainer* tabs = screen_->detail_tabs();
  EXPECT_EQ(tabs->get_tab_title(0), "音效设置");
  EXPECT_EQ(tabs->get_tab_title(1), "参数设置");
  EXPECT_EQ(tabs->get_current_tab(), 0);
  EXPECT_TRUE(screen_->menu_button("actors")->is_pressed());

  screen_->sound_panel()->row_of("hit")->input.get()->set_value(50.0);
  // The back button is a navigation like the menu buttons, so it asks about unsaved edits as well.
  click(screen_->page_back_button());
  ASSERT_TRUE(dialog_open());
  answer(screen_->unsaved_dialog()->get_cancel_button());
  EXPECT_EQ(title(), "人物设置 - fighter_03");
  EXPECT_TRUE(screen_->has_unsaved_changes());
  EXPECT_DOUBLE_EQ(AudioSettings::instance()->get_effect_volume("fighter_03", "hit"), 0.5);

  // "人物设置" on the detail page leads back to the grid.
  press(SettingsScreen::SECTION_ACTORS);
  // Pressing the active section is no dead click here: it asks first, then leaves the detail page
  // for the grid.
  answer(screen_->discard_button());
  EXPECT_EQ(title(), "人物设置");
  EXPECT_EQ(screen_->actor_cards().size(), 3u);
}

TEST_F(SettingsScreenTest, LeavingDuringAPreviewLetsTheMusicResumeOnTheStartScreen) {
  open_screen();
  open_detail("brolo");
  MenuAudioController* audio = MenuAudioController::instance();
  // The preview is still sounding when the screen is left, so the pause it holds has to be given
  // back on the way out.
  click(screen_->sound_panel()->row_of("victory")->button.get());
  ASSERT_TRUE(screen_->preview_player()->is_playing());
  EXPECT_EQ(audio->get_preview_pause_count(), 1);
  EXPECT_TRUE(audio->get_bgm_player()->get_stream_paused());

  click(screen_->back_to_start_button());
  driver.frame();
  EXPECT_EQ(current_scene_name(), "StartScreen");
  // The controller outlives the change of scene. A pause left behind would keep the music silent
  // on the start screen with no preview there to end it.
  EXPECT_EQ(audio->get_preview_pause_count(), 0);
  EXPECT_FALSE(audio->get_bgm_player()->get_stream_paused());
  EXPECT_TRUE(audio->get_bgm_player()->is_playing());
}

TEST_F(SettingsScreenTest, ASavedChangeReachesTheNextBattle) {
  open_screen();
  open_detail("brolo");
  const settings_rows::SliderRow* hp = screen_->parameters_panel()->base_row("max_hp");
  ASSERT_NE(hp, nullptr);
  hp->input.get()->set_value(777.0);
  // Saved before changing section, otherwise the press would open the dialog and the map page
  // would not appear.
  click(screen_->page_save_button());
  press(SettingsScreen::SECTION_MAP);
  EXPECT_FALSE(dialog_open());
  screen_->map_panel()->width_input()->set_value(1000.0);
  screen_->map_panel()->height_input()->set_value(600.0);
  // The map page has its own save button, and the screen has to clear its unsaved mark after that
  // one too.
  click(screen_->map_panel()->save_button());
  EXPECT_FALSE(screen_->has_unsaved_changes());

  // What was saved, read back from the files, builds the battle.
  ActorSettings::instance()->load_settings();
  MapSettings::instance()->load_settings();
  // Both sides take the default fighter, the one edited above, so the new hit points must show on
  // both bodies.
  setup()->set_player_actor_path(0, ActorCatalog::DEFAULT_ACTOR_PATH);
  setup()->set_player_actor_path(1, ActorCatalog::DEFAULT_ACTOR_PATH);
  SceneCache::change_to(&tree, BATTLE_STAGE);
  // Gives the new stage a few frames to enter the tree and set up its fighters.
  driver.frame(3);
  auto* stage = dynamic_cast<BattleStage*>(tree.get_current_scene());
  ASSERT_NE(stage, nullptr);
  // The arena takes the saved width and height as they are, without the zoom.
  EXPECT_EQ(stage->get_arena_rect().size, engine::Vec2(1000, 600));
  std::vector<ActorBody*> fighters = stage->get_registry()->get_actors();
  // Without this count the loop below would pass on an empty list.
  ASSERT_EQ(fighters.size(), 2u);
  for (ActorBody* f : fighters) EXPECT_DOUBLE_EQ(f->controller<HealthController>()->max_hp, 777.0);
}

}  // namespace
}  // namespace game
