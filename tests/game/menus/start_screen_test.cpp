// The start screen: the first-start gate (agreement, announcement, free-play
// notice) and what it writes to start_screen.cfg, the agreement dialog's
// controls, the menu presses that the agreement holds back, the sponsor
// dialog, the per-run marks and the acceptance that holds for the run when it
// cannot be saved. Driven by real clicks where the viewer would click.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/headless.hpp"
#include "engine/core/log.hpp"
#include "engine/core/paths.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/settings_file.hpp"
#include "engine/render/view.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/core/scene_cache.hpp"
#include "game/settings/audio_settings.hpp"
#include "game/audio/menu_audio.hpp"
#include "game/menus/start_screen.hpp"
#include "support/menu_music_wait.hpp"
#include "support/settings_fixture.hpp"

using namespace game;

namespace {

const char* const kTargets[] = {StartScreen::CHARACTER_SELECT_SCENE, StartScreen::MULTIPLAYER_SETUP_SCENE,
                                StartScreen::WHEEL_BATTLE_SETUP_SCENE, StartScreen::SETTINGS_SCENE};
// An answers file with all three flags set. Written before open(), it leaves the gate nothing to
// ask, so a test can click the menu straight away.
const char* const kAllAnswered =
    "[agreement]\nuser_agreement_accepted=true\n\n[announcement]\nhide_start_announcement=true\n\n"
    "[free_notice]\nhide_start_free_notice=true\n";

// Holds one simulated run of the game: a scene tree, a driver that feeds it frames and clicks, and
// the audio nodes. new_run() replaces all of that but leaves the user folder alone, so an answer
// outlasts a run only by being on disk.
class StartScreenTest : public UserDirTest {
 protected:
  // The user folder comes first and new_run() last, because the run is built on top of the folder,
  // the empty cache and the saved factories.
  void SetUp() override {
    UserDirTest::SetUp();
    engine::set_view_size({1280, 720});
    SceneCache::clear_cache();
    // Saved before a test can replace or remove them. An empty factory is kept as well: it tells
    // TearDown that the path has to be removed again and not registered.
    for (const char* path : kTargets) real_targets_.emplace_back(path, engine::scene_registry().factory(path));
    new_run();
  }
  // The run ends before the registry, the cache and the platform override change, so no node lives
  // through the switch.
  void TearDown() override {
    end_run();
    // The real screens linked into this binary come back for the tests that follow.
    for (const auto& [path, factory] : real_targets_) {
      if (factory) {
        engine::scene_registry().add(path, factory);
      } else {
        engine::scene_registry().remove(path);
      }
    }
    SceneCache::clear_cache();
    // The sponsor test forces desktop and phone forms; an empty optional takes that choice back.
    engine::set_mobile_platform_override(std::nullopt);
    UserDirTest::TearDown();
  }

  // A new process: a new tree (with its root window) and new services.
  void new_run() {
    // Ending the old run first keeps two trees from existing side by side, which plain assignment
    // to `tree` would cause, since the new tree is built before the old one is deleted.
    end_run();
    tree = std::make_unique<engine::SceneTree>();
    driver = std::make_unique<engine::HeadlessDriver>(*tree);
    // Both nodes belong to the root. `audio` only points at one of them, so it is valid until
    // end_run() and is set anew by the next new_run().
    tree->root()->make_child<AudioSettings>();
    audio = tree->root()->make_child<MenuAudioController>();
  }
  // The driver was built on a reference to the tree, so it goes first. Resetting an empty pointer
  // does nothing, which lets SetUp call this before any run exists and TearDown call it after a
  // test has ended its run itself.
  void end_run() {
    driver.reset();
    tree.reset();
  }
  // Path and factory pairs, filled in SetUp and read back in TearDown.
  std::vector<std::pair<std::string, engine::NodeFactory>> real_targets_;
  // The screens the menu buttons lead to, as stand-ins.
  void register_targets() {
    for (const char* path : kTargets) {
      std::string name = std::filesystem::path(path).filename().string();
      engine::scene_registry().add(path, [name] { return std::make_unique<engine::Node>(name); });
    }
  }
  // Changes to the start screen and runs its first frame, at whose end the gate runs.
  StartScreen* open() {
    SceneCache::change_to(tree.get(), StartScreen::SCENE_PATH);
    driver->frame();
    return screen();
  }
  // Null as soon as the current scene is something other than a start screen, so a null check
  // doubles as "has the viewer left?". It is looked up on each call, which avoids holding a
  // pointer across a scene change.
  StartScreen* screen() const { return dynamic_cast<StartScreen*>(tree->get_current_scene()); }

  std::string current_scene_name() const { return tree->get_current_scene()->get_name().str(); }
  // Clicks at the centre of the control's rectangle, so whatever covers that point gets the press
  // instead. The assertion returns from this helper only: a null control is recorded as a failure
  // and the test body carries on.
  void click(engine::Control* c) {
    ASSERT_NE(c, nullptr);
    driver->click(c->get_global_rect().get_center());
  }
  int children_named(const char* name) const {
    int n = 0;
    // The comparison adds 0 or 1. Direct children alone are counted, and screen() must not be null
    // here.
    for (engine::Node* c : screen()->get_children()) n += c->get_name() == engine::StringName(name);
    return n;
  }
  // Every "section/key" the answers file holds.
  std::vector<std::string> stored_keys() const {
    // Reads the file from disk and not the screen's own state, so it proves what was saved. The
    // result of load() is not looked at: a missing file simply gives an empty list. Callers
    // compare whole vectors, so both extra keys and a different order fail.
    engine::SettingsFile f;
    f.load(engine::user_file(StartScreen::ANNOUNCEMENT_CONFIG_PATH));
    std::vector<std::string> keys;
    for (const std::string& s : f.get_sections())
      for (const std::string& k : f.get_section_keys(s)) keys.push_back(s + "/" + k);
    return keys;
  }
  // The box has to be ticked first, since the confirm button is disabled until then. Each click on
  // the box flips it, so this expects to find it unticked.
  void accept_agreement_by_clicking() {
    click(screen()->agreement_check());
    click(screen()->agreement_confirm());
  }

  std::unique_ptr<engine::SceneTree> tree;
  // Declared after `tree`, so that default destruction also drops the driver before the tree it
  // refers to.
  std::unique_ptr<engine::HeadlessDriver> driver;
  MenuAudioController* audio = nullptr;
};

}  // namespace

// Runs the gate for all four combinations of the two optional boxes, each time from a run with no
// answers on disk.
TEST_F(StartScreenTest, FirstStartAsksInOrderAndStoresExactlyTheTickedAnswers) {
  struct Case {
    const char* what;
    bool tick_announcement, tick_notice;
    // The complete content expected at the end, in file order. The agreement key is in each row
    // because the gate cannot be passed without it.
    std::vector<std::string> keys;
  } cases[] = {
      {"nothing ticked", false, false, {"agreement/user_agreement_accepted"}},
      {"announcement switched off",
       true,
       false,
       {"agreement/user_agreement_accepted", "announcement/hide_start_announcement"}},
      {"notice switched off", false, true, {"agreement/user_agreement_accepted", "free_notice/hide_start_free_notice"}},
      {"both switched off",
       true,
       true,
       {"agreement/user_agreement_accepted", "announcement/hide_start_announcement",
        "free_notice/hide_start_free_notice"}},
  };
  // Once is enough for all cases: the registry is not part of a run, so new_run() leaves it alone.
  register_targets();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both resets are needed. Removing the file forgets the saved answers, and the new run forgets
    // which notices were already shown.
    std::filesystem::remove(user_file(StartScreen::ANNOUNCEMENT_CONFIG_PATH));
    new_run();
    open();
    ASSERT_NE(screen(), nullptr);
    ASSERT_NE(screen()->agreement_overlay(), nullptr) << "at the end of the first frame";
    EXPECT_EQ(screen()->announcement_overlay(), nullptr);

    // The veil covers the menu: no button can be reached, so nothing leaves.
    for (engine::Button* b : {screen()->start_button(), screen()->multiplayer_button(),
                              screen()->wheel_battle_button(), screen()->settings_button()})
      click(b);
    ASSERT_NE(screen(), nullptr) << "still on the start screen";
    EXPECT_EQ(children_named("UserAgreementOverlay"), 1);
    EXPECT_TRUE(stored_keys().empty());

    accept_agreement_by_clicking();
    EXPECT_EQ(screen()->agreement_overlay(), nullptr);
    ASSERT_NE(screen()->announcement_overlay(), nullptr) << "the announcement follows the agreement";
    EXPECT_EQ(screen()->free_notice_overlay(), nullptr) << "one dialog of the gate at a time";
    // The acceptance is on disk as soon as the agreement closes, before the other two dialogs are
    // answered.
    EXPECT_EQ(stored_keys(), std::vector<std::string>{"agreement/user_agreement_accepted"});

    // Confirming without a tick closes the dialog and writes nothing, so the "nothing ticked" case
    // still ends with the agreement key alone.
    if (c.tick_announcement) click(screen()->announcement_check());
    click(screen()->announcement_confirm());
    EXPECT_EQ(screen()->announcement_overlay(), nullptr);
    ASSERT_NE(screen()->free_notice_overlay(), nullptr) << "then the free-play notice";
    if (c.tick_notice) click(screen()->free_notice_check());
    click(screen()->free_notice_confirm());
    EXPECT_EQ(screen()->free_notice_overlay(), nullptr);
    EXPECT_EQ(stored_keys(), c.keys);

    click(screen()->start_button());
    EXPECT_EQ(current_scene_name(), "character_select") << "accepted: the first press leaves";
  }
}

TEST_F(StartScreenTest, TheCheckBoxAloneEnablesAgreeAndTheToggleShowsAndHidesTheFullText) {
  open();
  // One pointer serves the whole test because the scene never changes in it.
  StartScreen* s = screen();
  engine::Button* confirm = s->agreement_confirm();
  ASSERT_NE(confirm, nullptr);
  EXPECT_TRUE(confirm->is_disabled());
  EXPECT_EQ(confirm->get_text(), "同意并继续");
  // Calling the handler directly goes around the disabled button, so this shows that the handler
  // checks the box itself.
  s->_on_agreement_confirmed();  // unticked: nothing happens
  EXPECT_NE(s->agreement_overlay(), nullptr);
  // Four clicks leave the box unticked, which is what the click on the disabled confirm button
  // below relies on.
  for (bool ticked : {true, false, true, false}) {
    click(s->agreement_check());
    EXPECT_EQ(confirm->is_disabled(), !ticked);
  }
  click(confirm);  // disabled: nothing happens
  EXPECT_NE(s->agreement_overlay(), nullptr);
  EXPECT_TRUE(stored_keys().empty());

  engine::Button* toggle = s->agreement_toggle();
  EXPECT_FALSE(s->agreement_full_text()->is_visible_in_tree()) << "hidden at first";
  EXPECT_EQ(toggle->get_text(), StartScreen::TOGGLE_SHOW_TEXT);
  click(toggle);
  EXPECT_TRUE(s->agreement_full_text()->is_visible_in_tree());
  EXPECT_EQ(toggle->get_text(), "收起《用户协议与免责声明》");
  EXPECT_GT(s->agreement_full_text()->get_size().y, 200.0f) << "the full text takes the free height";
  click(toggle);
  EXPECT_FALSE(s->agreement_full_text()->is_visible_in_tree());
  EXPECT_EQ(toggle->get_text(), "展开《用户协议与免责声明》");
  EXPECT_NE(s->agreement_full_text()->get_parsed_text().find("用户协议与免责声明"), std::string::npos)
      << "the shipped agreement is shown";
}

// Null and "" are different cases: null writes no file at all, "" writes an empty one. All three
// must end in the same fallback text, and the agreement must still work with it.
TEST_F(StartScreenTest, WithoutAReadableAgreementFileTheFallbackStandsAndCanStillBeAccepted) {
  struct Case {
    const char* what;
    const char* content;  // null: no file
  } cases[] = {{"no file", nullptr}, {"empty file", ""}, {"only blanks", " \n\t\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This folder is the data root for one pass only and is deleted at the end of it.
    ScratchDir root;
    if (c.content) root.write(StartScreen::AGREEMENT_COPY_PATH, c.content);
    engine::set_data_root(root.path());
    // Drops entries read from the previous data root. The same call after the loop does this again
    // for the tests that follow.
    ActorCatalog::clear_cache();
    std::filesystem::remove(user_file(StartScreen::ANNOUNCEMENT_CONFIG_PATH));
    new_run();
    open();
    EXPECT_EQ(StartScreen::_load_user_agreement_text(), StartScreen::AGREEMENT_FALLBACK_TEXT);
    EXPECT_EQ(screen()->agreement_full_text()->get_text(),
              "无法读取《用户协议与免责声明》，请检查游戏文件完整性。");
    accept_agreement_by_clicking();
    EXPECT_EQ(stored_keys(), std::vector<std::string>{"agreement/user_agreement_accepted"});
    // The run has to end before `root` goes out of scope and its folder disappears.
    end_run();
  }
  engine::set_data_root({});
  ActorCatalog::clear_cache();
}

TEST_F(StartScreenTest, AMenuPressWithoutTheAgreementReopensItAndStays) {
  register_targets();
  // Starts with everything answered, so the dialog seen later can only come from the menu press.
  write_user_file(StartScreen::ANNOUNCEMENT_CONFIG_PATH, kAllAnswered);
  open();
  // One target is warmed per frame and there are four, so four frames are enough for all of them.
  driver->frame(4);
  EXPECT_EQ(screen()->agreement_overlay(), nullptr) << "answered: no dialog";
  EXPECT_EQ(screen()->announcement_overlay(), nullptr);
  EXPECT_EQ(screen()->free_notice_overlay(), nullptr);
  for (const char* path : kTargets) EXPECT_TRUE(SceneCache::is_cached(path)) << path << " warmed one per frame";

  // The file goes away while the game runs: every press reads it afresh.
  std::filesystem::remove(user_file(StartScreen::ANNOUNCEMENT_CONFIG_PATH));
  click(screen()->multiplayer_button());
  ASSERT_NE(screen(), nullptr) << "stays on the start screen";
  EXPECT_NE(screen()->agreement_overlay(), nullptr);
  EXPECT_EQ(screen()->announcement_overlay(), nullptr) << "nothing else is shown";
  // The handler is called directly because a click would land on the veil. The count of 1 shows
  // that an open dialog is not stacked with a second one.
  screen()->_on_settings_button_pressed();  // a second press behind the dialog
  EXPECT_EQ(children_named("UserAgreementOverlay"), 1);

  // The hide flags went away with the deleted file, and neither notice has been shown in this run
  // yet, so both still have to be answered.
  accept_agreement_by_clicking();
  ASSERT_NE(screen()->announcement_overlay(), nullptr) << "the gate goes on: the new file hides no notice";
  click(screen()->announcement_confirm());
  click(screen()->free_notice_confirm());
  click(screen()->multiplayer_button());
  EXPECT_EQ(current_scene_name(), "multiplayer_setup") << "pressing again leaves";
}

TEST_F(StartScreenTest, AScreenThatCannotBeLoadedIsLoggedAndTheViewerStays) {
  // With no factory the targets cannot be built. TearDown registers the saved ones again.
  for (const char* path : kTargets) engine::scene_registry().remove(path);
  write_user_file(StartScreen::ANNOUNCEMENT_CONFIG_PATH, kAllAnswered);
  open();
  // The frames that would warm the targets pass before the capture starts, so the message found
  // below comes from the press.
  driver->frame(4);
  engine::LogCapture log;
  StartScreen* before = screen();
  click(screen()->settings_button());
  EXPECT_TRUE(log.contains("SceneCache: unable to load scene at scenes/ui/settings_screen"));
  // Compares the object itself: a start screen that had been left and loaded again would not do.
  EXPECT_EQ(screen(), before);
}

TEST_F(StartScreenTest, NoticesShowOncePerRunUntilSwitchedOff) {
  register_targets();
  // Only the agreement is answered, so the gate opens with the announcement.
  write_user_file(StartScreen::ANNOUNCEMENT_CONFIG_PATH, "[agreement]\nuser_agreement_accepted=true\n");
  open();
  ASSERT_NE(screen()->announcement_overlay(), nullptr);
  // The marks are metadata on the tree's root. They outlast a change of scene within a run and
  // vanish with the tree in new_run().
  EXPECT_TRUE(tree->root()->get_meta(StartScreen::ANNOUNCEMENT_SHOWN_MARK).as_bool()) << "marked when shown";
  // Each notice gets its mark when it appears, so the second is still unmarked while the first is
  // open.
  EXPECT_FALSE(tree->root()->get_meta(StartScreen::FREE_NOTICE_SHOWN_MARK).as_bool());
  click(screen()->announcement_confirm());
  click(screen()->free_notice_confirm());

  // Away and back in the same run: neither notice again, although no box was ticked.
  click(screen()->start_button());
  ASSERT_EQ(current_scene_name(), "character_select");
  open();
  EXPECT_EQ(screen()->announcement_overlay(), nullptr);
  EXPECT_EQ(screen()->free_notice_overlay(), nullptr);

  // The next run shows them again, once each.
  new_run();
  open();
  EXPECT_NE(screen()->announcement_overlay(), nullptr);
  // The tick is stored in the file. In the run after this one the marks are gone, so the file
  // alone keeps the announcement away.
  click(screen()->announcement_check());
  click(screen()->announcement_confirm());
  EXPECT_NE(screen()->free_notice_overlay(), nullptr);
  new_run();
  open();
  EXPECT_EQ(screen()->announcement_overlay(), nullptr) << "switched off for later runs";
  EXPECT_NE(screen()->free_notice_overlay(), nullptr);
}

// The acceptance must hold in memory for this run and be gone in the next one, for two different
// reasons why saving fails.
TEST_F(StartScreenTest, AnAcceptanceThatCannotBeSavedHoldsForTheRunAndIsAskedForAgainNextRun) {
  struct Case {
    const char* what;
    bool full_disk;  // else the user folder is not a folder at all
  } cases[] = {{"full user folder", true}, {"unwritable user folder", false}};
  register_targets();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir place;
    std::filesystem::path dir = place / "user";
    // A regular file takes the folder's path, so no answers file can be created beneath it.
    if (!c.full_disk) place.write("user", "a file where the folder should be");
    engine::set_user_data_dir_override(dir);
    new_run();
    open();
    ASSERT_NE(screen()->agreement_overlay(), nullptr);
    {
      engine::LogCapture log;
      std::unique_ptr<FileSizeLimit> limit;
      // The limit belongs to this block and ends with it, so the second run below is able to save.
      if (c.full_disk) limit = std::make_unique<FileSizeLimit>(4);
      accept_agreement_by_clicking();
      EXPECT_TRUE(log.contains("could not be saved"));
    }
    // A failed save must not leave a partial file behind either.
    EXPECT_FALSE(std::filesystem::is_regular_file(dir / StartScreen::ANNOUNCEMENT_CONFIG_PATH));
    EXPECT_EQ(screen()->agreement_overlay(), nullptr);
    EXPECT_NE(screen()->announcement_overlay(), nullptr) << "the gate goes on";
    click(screen()->announcement_confirm());
    click(screen()->free_notice_confirm());
    click(screen()->start_button());
    EXPECT_EQ(current_scene_name(), "character_select") << "the game can be played in this run";

    new_run();
    open();
    EXPECT_NE(screen()->agreement_overlay(), nullptr) << "asked again at the next start";
    // Only the limited case can recover: in the other one a file still sits where the folder
    // should be.
    if (c.full_disk) {
      accept_agreement_by_clicking();
      EXPECT_EQ(stored_keys(), std::vector<std::string>{"agreement/user_agreement_accepted"})
          << "and saved once the folder takes it";
    }
    // Ends the run while `place` still exists, since the user folder lies inside it.
    end_run();
  }
  // Back to the fixture's own folder, which the loop had replaced.
  engine::set_user_data_dir_override(user_dir_.path());
}

TEST_F(StartScreenTest, TheSponsorDialogOpensOnceWithoutTheAgreementAndBothButtonsCloseIt) {
  struct Case {
    const char* what;
    bool phone;
    engine::Vec2 panel;
  } cases[] = {{"desktop", false, {820, 600}}, {"phone", true, {720, 570}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the new run, so that the screen is built in the desktop or phone form from the
    // start.
    engine::set_mobile_platform_override(c.phone);
    new_run();
    open();
    ASSERT_NE(screen()->agreement_overlay(), nullptr);
    screen()->_on_sponsor_button_pressed();  // not gated by the agreement
    // The dialog is already open from the line above, so this second request must not add another
    // overlay.
    screen()->_show_sponsor_modal();
    EXPECT_EQ(children_named("SponsorModalOverlay"), 1);
    engine::Control* overlay = screen()->sponsor_overlay();
    ASSERT_NE(overlay, nullptr);
    // The agreement is still open underneath, so the sponsor dialog has to be drawn above it.
    EXPECT_GT(overlay->get_effective_z_index(), screen()->agreement_overlay()->get_effective_z_index());
    // One frame lets the layout settle before sizes are read.
    driver->frame();
    auto* panel = dynamic_cast<engine::Control*>(overlay->get_node("Center/Panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->get_size(), c.panel) << "the content fits the panel";
    for (const char* card : {"AlipayCard", "WechatCard"}) {
      auto* image = dynamic_cast<engine::TextureRect*>(panel->find_child(card)->find_child("Image"));
      ASSERT_NE(image, nullptr);
      EXPECT_NE(image->get_texture(), nullptr) << card;
      EXPECT_EQ(image->get_size(), engine::Vec2(170, 210));
    }
    // A missing button makes the cast null, which click() reports as a failure.
    click(dynamic_cast<engine::Control*>(panel->find_child("CloseX")));
    EXPECT_EQ(screen()->sponsor_overlay(), nullptr);
    screen()->_show_sponsor_modal();
    // Fetched again because the earlier pointer belonged to the dialog that was just closed.
    panel = dynamic_cast<engine::Control*>(screen()->sponsor_overlay()->get_node("Center/Panel"));
    click(dynamic_cast<engine::Control*>(panel->find_child("Close")));
    EXPECT_EQ(screen()->sponsor_overlay(), nullptr);
    EXPECT_NE(screen()->agreement_overlay(), nullptr) << "the sponsor dialog changes nothing else";
    EXPECT_TRUE(stored_keys().empty());
    driver->frame();
    // Counted after a frame: the accessor is null right after the click, while the check on the
    // child nodes waits until the frame has run.
    EXPECT_EQ(children_named("SponsorModalOverlay"), 0);
  }
}

TEST_F(StartScreenTest, TheSponsorButtonOpensTheDialogOnlyWhileNothingCoversTheScreen) {
  open();
  click(screen()->sponsor_button());
  EXPECT_EQ(screen()->sponsor_overlay(), nullptr) << "under the agreement's veil";
  accept_agreement_by_clicking();
  click(screen()->announcement_confirm());
  click(screen()->free_notice_confirm());
  click(screen()->sponsor_button());
  EXPECT_NE(screen()->sponsor_overlay(), nullptr);
}

// Whether the label comes from the layout or from the screen itself, there must be exactly one,
// with the same text, style and place in the order.
TEST_F(StartScreenTest, TheVersionLabelReadsTheVersionWhetherOrNotTheLayoutHasOne) {
  struct Case {
    const char* what;
    bool layout_label;
  } cases[] = {{"created by the screen", false}, {"the layout's own, restyled", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built by hand and not through open(), so that a label can be added before the screen enters
    // the tree. `s` stays valid after the move because only the ownership passes to the tree.
    std::unique_ptr<StartScreen> layout = make_start_screen();
    // Text and size differ on purpose from the "V1.11" and 20 expected below, so the checks prove
    // that both were replaced.
    if (c.layout_label) layout->make_child<engine::Label>("v0.0", "VersionLabel")->set_font_size(40);
    StartScreen* s = layout.get();
    tree->change_scene_to_node(std::move(layout));
    // Carries out the deferred work of the scene change without running a frame.
    tree->flush_deferred();
    engine::Label* label = s->version_label();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get_text(), "V1.11");
    EXPECT_EQ(label->get_text_style().font_size, 20);
    EXPECT_EQ(label->get_z_index(), StartScreen::VERSION_Z);
    // The label must let presses through to what lies beneath it.
    EXPECT_EQ(label->get_mouse_filter(), engine::MouseFilter::Ignore);
    int labels = 0;
    for (engine::Node* n : s->get_children()) labels += n->get_name() == engine::StringName("VersionLabel");
    EXPECT_EQ(labels, 1);
    // Child order decides what is drawn over what: backdrop, drifting actors, then the controls.
    EXPECT_EQ(s->get_node("Background")->get_index(), 0);
    EXPECT_EQ(s->get_node("DriftingActorLayer")->get_index(), 1) << "directly above the backdrop";
    // Above the layout's controls, the sponsor button after the label; only the dialogs come later.
    EXPECT_GT(label->get_index(), s->get_node("MenuCenter")->get_index());
    EXPECT_EQ(s->get_node("SponsorMargin")->get_index(), label->get_index() + 1);
    driver->frame();
  }
}

TEST_F(StartScreenTest, TheScreenStartsTheMenuMusicAndItsButtonsClickOnce) {
  write_user_file(StartScreen::ANNOUNCEMENT_CONFIG_PATH, kAllAnswered);
  open();
  ASSERT_NE(audio->get_bgm_player(), nullptr);
  wait_for_menu_music(*driver, *audio);
  EXPECT_TRUE(audio->is_menu_bgm_requested());
  EXPECT_TRUE(audio->get_bgm_player()->is_playing());
  screen()->_show_sponsor_modal();
  driver->frame();
  auto* close = dynamic_cast<engine::Button*>(screen()->sponsor_overlay()->find_child("Close"));
  ASSERT_NE(close, nullptr);
  // Silences earlier clicks, so the voice count starts from nothing. Emitting the signal once must
  // then give exactly one voice; a button wired twice would give two.
  audio->get_click_player()->stop();
  close->button_down.emit();
  EXPECT_EQ(audio->get_click_player()->get_voice_count(), 1) << "a dialog button built later sounds once";
}

TEST_F(StartScreenTest, TheSponsorButtonBreathesBetween95And105PercentAboutItsCentre) {
  write_user_file(StartScreen::ANNOUNCEMENT_CONFIG_PATH, kAllAnswered);
  open();
  engine::Button* b = screen()->sponsor_button();
  ASSERT_NE(b, nullptr);
  // Both start outside the range on the wrong side, so the first frame already replaces them.
  float lo = 2.0f, hi = 0.0f;
  // 240 frames are four seconds at 60 per second, long enough to meet both ends of the swing.
  for (int i = 0; i < 240; ++i) {
    driver->frame();
    lo = std::min(lo, b->get_scale().x);
    hi = std::max(hi, b->get_scale().x);
    EXPECT_EQ(b->get_scale().x, b->get_scale().y);
    // Checked in each frame, because a pivot off the middle would make the button drift while it
    // scales.
    EXPECT_EQ(b->get_pivot_offset(), b->get_size() * 0.5f);
  }
  EXPECT_NEAR(lo, 0.95f, 0.002f);
  EXPECT_NEAR(hi, 1.05f, 0.002f);
}
