// The menu audio service: every button bound once whichever way it is
// reached, press sounds by mark and switch, and the menu music's request,
// switch and preview pauses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_player.hpp"
#include "engine/core/canvas_layer.hpp"
#include "engine/core/headless.hpp"
#include "engine/core/node2d.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/view.hpp"
#include "engine/ui/button.hpp"
#include "game/settings/audio_settings.hpp"
#include "game/audio/menu_audio.hpp"
#include "support/menu_music_wait.hpp"
#include "support/settings_fixture.hpp"

using namespace game;

namespace {

// Runs the menu audio service in a headless scene tree and judges it by what its players report:
// voice counts for the press sounds; playing, paused, position and volume for the music. Buttons
// are mostly triggered by emitting their press signal directly, while one test sends real mouse
// events. Music plays only when a screen has asked for it and the switch is on, and it is held
// while the count of preview pauses is above zero. After changing the music's switch or volume,
// the tests call for a refresh before they look at the player.
class MenuAudioTest : public UserDirTest {
 protected:
  void SetUp() override {
    UserDirTest::SetUp();
    engine::set_view_size({1280, 720});
    settings = tree.root()->make_child<AudioSettings>();
    // Both services hang from the root beside the screen, not under it, so they are not part of
    // the scene.
    audio = tree.root()->make_child<MenuAudioController>();
    auto scene = std::make_unique<engine::CanvasLayer>("Screen");
    // Taken before the move: the tree then owns the layer and this pointer only borrows it.
    screen = scene.get();
    tree.change_scene_to_node(std::move(scene));
    driver.frame();
    // The music tests read the stream and its position, so the track has to be there before any of
    // them starts.
    wait_for_menu_music(driver, *audio);
  }
  // Counts voices still sounding, not presses since the start. Tests therefore stop the player
  // first when they want the count for a single press.
  int clicks() const { return audio->get_click_player()->get_voice_count(); }
  int selects() const { return audio->get_select_player()->get_voice_count(); }
  engine::AudioPlayer* bgm() const { return audio->get_bgm_player(); }
  // Seconds of real time, in whole frames.
  void wait(double seconds) { driver.run_real_seconds(seconds); }

 public:
  // Public because the case lambdas reach these through a MenuAudioTest reference, and a derived
  // test class may not use protected members through its base type.
  engine::SceneTree tree;
  // Declared after the tree it refers to, so it is built later and destroyed earlier.
  engine::HeadlessDriver driver{tree};
  AudioSettings* settings = nullptr;
  MenuAudioController* audio = nullptr;
  engine::CanvasLayer* screen = nullptr;
};

}  // namespace

TEST_F(MenuAudioTest, EveryButtonIsBoundOnceWhicheverWayItIsReached) {
  struct Case {
    const char* what;
    std::function<engine::Button*(MenuAudioTest&)> make;
  } cases[] = {
      {"built in code after the screen was shown",
       [](MenuAudioTest& t) { return t.screen->make_child<engine::Button>("OK"); }},
      {"registered twice by its screen",
       [](MenuAudioTest& t) {
         auto* b = t.screen->make_child<engine::Button>("Twice");
         t.audio->register_scene_buttons(t.screen);
         t.audio->register_scene_buttons(t.screen);
         return b;
       }},
      {"registered before it entered the tree",
       [](MenuAudioTest& t) {
         auto panel = std::make_unique<engine::Node>("Panel");
         auto* b = panel->make_child<engine::CheckBox>("Tick");
         // The panel is registered while loose and then enters the tree, so the button is met
         // twice by different routes and must still be bound once.
         t.audio->register_scene_buttons(panel.get());
         t.screen->add_child(std::move(panel));
         return static_cast<engine::Button*>(b);
       }},
      {"the root given to the registration is itself a button",
       [](MenuAudioTest& t) {
         auto* b = t.screen->make_child<engine::CheckButton>("Switch");
         t.audio->register_scene_buttons(b);
         return static_cast<engine::Button*>(b);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Button* b = c.make(*this);
    driver.frame();
    EXPECT_TRUE(b->get_meta(MenuAudioController::META_BOUND).as_bool());
    // Clears voices left by the previous case. A button bound twice would then give 2 for one
    // press.
    audio->get_click_player()->stop();
    b->button_down.emit();
    EXPECT_EQ(clicks(), 1) << "one sound per press";
    b->detach_and_free();
    driver.frame();
  }
  // A null root is accepted and does nothing.
  audio->register_scene_buttons(nullptr);  // nothing happens
}

// The service remembers per class whether it is a button: the second node of
// a class must be treated like the first, and a button class met after plain
// nodes (or deriving from a class already seen) still bound.
TEST_F(MenuAudioTest, NodesEnteringAreBoundByWhatTheyAreWhateverCameBefore) {
  std::vector<engine::Node*> plain;
  std::vector<engine::Button*> buttons;
  // The first round meets each class as new, the second as already known.
  for (int round = 0; round < 2; ++round) {
    plain.push_back(screen->make_child<engine::Node>("Plain"));
    plain.push_back(screen->make_child<engine::Node2D>("Drawn"));
    buttons.push_back(screen->make_child<engine::Button>("Press"));
    buttons.push_back(screen->make_child<engine::CheckBox>("Tick"));
    // Filled before it joins the tree, so the switch arrives as a descendant of the added node and
    // not as the added node itself.
    auto panel = std::make_unique<engine::Node>("Panel");
    buttons.push_back(panel->make_child<engine::CheckButton>("Switch"));
    plain.push_back(screen->add_child(std::move(panel)));
  }
  for (engine::Button* b : buttons) {
    SCOPED_TRACE(b->get_name().str());
    EXPECT_TRUE(b->get_meta(MenuAudioController::META_BOUND).as_bool(false));
    audio->get_click_player()->stop();
    b->button_down.emit();
    EXPECT_EQ(clicks(), 1);
  }
  for (engine::Node* n : plain) EXPECT_FALSE(n->get_meta(MenuAudioController::META_BOUND).as_bool(false));
}

TEST_F(MenuAudioTest, ButtonsAlreadyThereAreBoundOnceTheServiceIsReady) {
  // A tree of its own, because the fixture's service is already running and here the button has to
  // exist before the service does.
  engine::SceneTree other;
  engine::HeadlessDriver d(other);
  auto* b = other.root()->make_child<engine::Button>("Early");
  auto* service = other.root()->make_child<MenuAudioController>();
  EXPECT_FALSE(b->get_meta(MenuAudioController::META_BOUND).as_bool()) << "the walk runs at the end of the frame";
  d.frame();
  b->button_down.emit();
  EXPECT_EQ(service->get_click_player()->get_voice_count(), 1);
}

TEST_F(MenuAudioTest, APressSoundsWhenItBeginsNotAtTheRelease) {
  auto* b = screen->make_child<engine::Button>("Go");
  b->set_rect(engine::Rect2(100, 100, 200, 60));
  driver.frame();
  // The point lies inside the button, which covers 100..300 by 100..160.
  tree.push_input(engine::InputEvent::mouse_button({150, 130}, engine::MouseButton::Left, true));
  driver.frame();
  EXPECT_EQ(clicks(), 1);
  tree.push_input(engine::InputEvent::mouse_button({150, 130}, engine::MouseButton::Left, false));
  driver.frame();
  // Still the voice from the press; a second sound at the release would make it 2.
  EXPECT_EQ(clicks(), 1);
}

TEST_F(MenuAudioTest, TheMarkAndTheSwitchesChooseThePressSound) {
  struct Case {
    const char* what;
    // Both a StringName and plain text are accepted as the mark. Any other name falls back to the
    // click, as an unmarked button does.
    engine::Value mark;  // nil: no mark
    bool select_on;
    int clicks, selects;
  } cases[] = {
      {"no mark", engine::Value(), true, 1, 0},
      {"marked character_select", engine::Value(engine::StringName("character_select")), true, 0, 1},
      {"marked with text", engine::Value("character_select"), true, 0, 1},
      {"marked with any other name", engine::Value(engine::StringName("menu_bgm")), true, 1, 0},
      {"select switched off: no sound, no fall back", engine::Value(engine::StringName("character_select")), false,
       0, 0},
      {"select switched off, plain button still clicks", engine::Value(), false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set in each case, so a switch turned off by one row does not carry over to the next.
    settings->set_ui_sound_enabled(AudioSettings::UI_SOUND_CHARACTER_SELECT, c.select_on, false);
    auto* b = screen->make_child<engine::Button>("Fighter");
    driver.frame();
    // A mark set after the binding counts.
    if (!c.mark.is_nil()) b->set_meta(MenuAudioController::META_SOUND_KIND, c.mark);
    audio->get_click_player()->stop();
    audio->get_select_player()->stop();
    b->button_down.emit();
    EXPECT_EQ(clicks(), c.clicks);
    EXPECT_EQ(selects(), c.selects);
    b->detach_and_free();
  }
}

TEST_F(MenuAudioTest, PressSoundsTakeTheirVolumeAtEveryPressAndOverlap) {
  auto* b = screen->make_child<engine::Button>("Go");
  driver.frame();
  settings->set_ui_sound_volume(AudioSettings::UI_SOUND_BUTTON_CLICK, 0.5, false);
  b->button_down.emit();
  // Half volume is 20 * log10(0.5), about -6.02 dB.
  EXPECT_NEAR(audio->get_click_player()->get_volume_db(), 20.0 * std::log10(0.5), 1e-9);
  settings->set_ui_sound_volume(AudioSettings::UI_SOUND_BUTTON_CLICK, 0.0, false);
  b->button_down.emit();
  // The logarithm of zero is minus infinity, so zero volume is given a fixed floor instead.
  EXPECT_DOUBLE_EQ(audio->get_click_player()->get_volume_db(), AudioSettings::SILENCE_DB);
  for (int i = 0; i < 10; ++i) b->button_down.emit();
  // Twelve presses so far without a stop between them: voices overlap, but only up to this limit.
  EXPECT_EQ(clicks(), MenuAudioController::UI_SOUND_VOICES);
  settings->set_ui_sound_enabled(AudioSettings::UI_SOUND_BUTTON_CLICK, false, false);
  // Stopping clears the voices from before, so a zero after the next press means that nothing new
  // was started.
  audio->get_click_player()->stop();
  b->button_down.emit();
  EXPECT_EQ(clicks(), 0);
}

TEST_F(MenuAudioTest, MusicFollowsTheRequestTheSwitchAndThePreviewPauses) {
  ASSERT_NE(bgm()->get_stream(), nullptr);
  ASSERT_TRUE(bgm()->is_loop());
  // A refresh applies the present request and settings; it does not make a request itself.
  audio->refresh_menu_bgm();
  EXPECT_FALSE(bgm()->is_playing()) << "no screen asked for music yet";

  audio->play_menu_bgm();
  EXPECT_TRUE(bgm()->is_playing());
  wait(1.0);
  audio->play_menu_bgm();  // the next menu screen
  EXPECT_NEAR(bgm()->get_playback_position(), 1.0, 0.02) << "a running track is never restarted";

  audio->begin_preview_pause();
  // Pauses are counted, so two begins need two ends before the music goes on.
  audio->begin_preview_pause();
  wait(0.5);
  audio->end_preview_pause();
  EXPECT_TRUE(bgm()->get_stream_paused()) << "one pause is still held";
  wait(0.5);
  audio->end_preview_pause();
  EXPECT_FALSE(bgm()->get_stream_paused());
  // Two waits of half a second passed under the pause and added nothing to the position.
  EXPECT_NEAR(bgm()->get_playback_position(), 1.0, 0.02) << "resumed where it stopped";
  audio->end_preview_pause();
  // The unmatched end stops at zero. A count of -1 would let the next preview begin without
  // pausing anything.
  EXPECT_EQ(audio->get_preview_pause_count(), 0);

  settings->set_ui_sound_enabled(AudioSettings::UI_SOUND_MENU_BGM, false, false);
  audio->refresh_menu_bgm();
  EXPECT_FALSE(bgm()->is_playing()) << "switched off: stopped at once";
  settings->set_ui_sound_enabled(AudioSettings::UI_SOUND_MENU_BGM, true, false);
  settings->set_ui_sound_volume(AudioSettings::UI_SOUND_MENU_BGM, 2.0, false);
  audio->refresh_menu_bgm();
  // Nobody asked for music again after the switch went off, so the earlier request has survived
  // it.
  EXPECT_TRUE(bgm()->is_playing());
  EXPECT_NEAR(bgm()->get_playback_position(), 0.0, 1e-9) << "switched on again: from the beginning";
  // A volume above 1 amplifies: 2.0 gives about +6.02 dB.
  EXPECT_NEAR(bgm()->get_volume_db(), 20.0 * std::log10(2.0), 1e-9);
}

TEST_F(MenuAudioTest, StoppingTheMusicClearsTheRequestAndThePauseButKeepsTheCount) {
  audio->play_menu_bgm();
  audio->begin_preview_pause();
  ASSERT_TRUE(bgm()->get_stream_paused());
  audio->stop_menu_bgm();  // a battle starts
  EXPECT_FALSE(audio->is_menu_bgm_requested());
  EXPECT_FALSE(bgm()->is_playing());
  EXPECT_FALSE(bgm()->get_stream_paused());
  // The preview that began the pause has yet to end it. Clearing the count here would leave that
  // later end without its partner.
  EXPECT_EQ(audio->get_preview_pause_count(), 1);
  audio->refresh_menu_bgm();
  EXPECT_FALSE(bgm()->is_playing()) << "not requested any more";

  audio->play_menu_bgm();  // back on a menu while the preview still holds its pause
  EXPECT_TRUE(bgm()->is_playing());
  // Starting the track looks at the held count as well, so it is playing and paused at the same
  // time and does not advance until the preview ends.
  EXPECT_TRUE(bgm()->get_stream_paused());
  wait(0.5);
  EXPECT_NEAR(bgm()->get_playback_position(), 0.0, 1e-9) << "paused at the beginning";
  audio->end_preview_pause();
  wait(0.5);
  EXPECT_NEAR(bgm()->get_playback_position(), 0.5, 0.02);

  audio->stop_menu_bgm();
  audio->play_menu_bgm();
  EXPECT_NEAR(bgm()->get_playback_position(), 0.0, 1e-9) << "after a battle the music starts from the beginning";
}

TEST_F(MenuAudioTest, BeforeTheServiceIsReadyOnlyTheRequestChanges) {
  // This service never enters a tree, so it has no players and the calls may touch only the
  // request.
  MenuAudioController loose;
  loose.play_menu_bgm();
  EXPECT_TRUE(loose.is_menu_bgm_requested());
  EXPECT_EQ(loose.get_bgm_player(), nullptr);
  loose.stop_menu_bgm();
  EXPECT_FALSE(loose.is_menu_bgm_requested());
  // There is nothing to compare afterwards; the test passes if the call returns.
  loose.play_button_click();  // no player: nothing
}
