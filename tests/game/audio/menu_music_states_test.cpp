// The menu music's three states (stopped, playing, paused) and every way in
// and out of them, as one table: from each state, each operation, the state
// it leads to and where the track then stands.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

#include "engine/audio/audio_player.hpp"
#include "engine/core/headless.hpp"
#include "engine/core/scene_tree.hpp"
#include "game/settings/audio_settings.hpp"
#include "game/audio/menu_audio.hpp"
#include "support/menu_music_wait.hpp"
#include "support/settings_fixture.hpp"

using namespace game;

namespace {

// Checks the menu music as a table of transitions: reach a state, let half a second pass, run one
// operation, let another half second pass, then read the state and position. The state is derived
// from the player's two flags, not stored. Each row gets a new tree, driver, settings store and
// service, so neither a held pause nor a switch carries over. The driver works on the tree and is
// therefore released before it whenever the two are replaced or torn down.
enum class Music { Stopped, Playing, Paused };

// Lets the table compare words, so a failure names the states instead of printing numbers. The
// last return is for values outside the enumerators.
const char* name_of(Music m) {
  switch (m) {
    case Music::Stopped: return "stopped";
    case Music::Playing: return "playing";
    case Music::Paused: return "paused";
  }
  return "?";
}

class MenuMusicStatesTest : public UserDirTest {
 public:
  void SetUp() override {
    UserDirTest::SetUp();
    fresh_service();
  }
  void TearDown() override {
    driver.reset();
    tree.reset();
    UserDirTest::TearDown();
  }
  // A new tree with a new service and store, the music stopped and no pause held.
  void fresh_service() {
    // Also runs between table rows. Once the old tree is gone, the settings and audio pointers are
    // stale until they are assigned again below.
    driver.reset();
    tree.reset();
    tree = std::make_unique<engine::SceneTree>();
    driver = std::make_unique<engine::HeadlessDriver>(*tree);
    settings = tree->root()->make_child<AudioSettings>();
    audio = tree->root()->make_child<MenuAudioController>();
    wait_for_menu_music(*driver, *audio);
    ASSERT_NE(audio->get_bgm_player()->get_stream(), nullptr);
  }
  Music state() const {
    engine::AudioPlayer* p = audio->get_bgm_player();
    // Asked first because a paused track still reports that it is playing; only then does the
    // pause flag tell the other two states apart.
    if (!p->is_playing()) return Music::Stopped;
    return p->get_stream_paused() ? Music::Paused : Music::Playing;
  }
  double position() const { return audio->get_bgm_player()->get_playback_position(); }
  void wait(double seconds) { driver->run_real_seconds(seconds); }
  // Writes the setting only; the steps that use it follow up with a refresh.
  void switch_music(bool on) { settings->set_ui_sound_enabled(AudioSettings::UI_SOUND_MENU_BGM, on, false); }

  std::unique_ptr<engine::SceneTree> tree;
  std::unique_ptr<engine::HeadlessDriver> driver;
  AudioSettings* settings = nullptr;
  MenuAudioController* audio = nullptr;
};

}  // namespace

TEST_F(MenuMusicStatesTest, EveryOperationFromEveryState) {
  using Step = std::function<void(MenuMusicStatesTest&)>;
  // Ways into a state; "paused" after a quarter second of music, so a resume shows where it went on.
  struct From {
    const char* what;
    Step reach;
  };
  const From stopped{"stopped", [](MenuMusicStatesTest&) {}};
  // The state is stopped but the pause count is 1, which is why a later play leads to paused at
  // 0.0 and not to playing.
  const From stopped_held{"stopped while a preview holds a pause", [](MenuMusicStatesTest& t) {
                            t.audio->begin_preview_pause();
                          }};
  const From playing{"playing", [](MenuMusicStatesTest& t) { t.audio->play_menu_bgm(); }};
  const From paused{"paused at 0.25 s", [](MenuMusicStatesTest& t) {
                      t.audio->play_menu_bgm();
                      t.wait(0.25);
                      t.audio->begin_preview_pause();
                    }};
  const Step play = [](MenuMusicStatesTest& t) { t.audio->play_menu_bgm(); };
  const Step stop = [](MenuMusicStatesTest& t) { t.audio->stop_menu_bgm(); };
  const Step begin = [](MenuMusicStatesTest& t) { t.audio->begin_preview_pause(); };
  const Step end = [](MenuMusicStatesTest& t) { t.audio->end_preview_pause(); };
  const Step refresh = [](MenuMusicStatesTest& t) { t.audio->refresh_menu_bgm(); };
  const Step switch_off = [](MenuMusicStatesTest& t) {
    t.switch_music(false);
    t.audio->refresh_menu_bgm();
  };
  // The refresh after each change matters: the first stops the track, the second starts it afresh.
  // Only the last wait then counts, giving 0.5 where an undisturbed track would stand at 1.0.
  const Step switch_on_again = [](MenuMusicStatesTest& t) {
    t.switch_music(false);
    t.audio->refresh_menu_bgm();
    t.switch_music(true);
    t.audio->refresh_menu_bgm();
  };

  // The state is reached, 0.5 s pass, the operation runs, 0.5 s pass, then the state and position are read.
  struct Case {
    // References to the named steps above, so rows share them without copying the function
    // objects.
    const From& from;
    const char* op;
    const Step& step;
    Music to;
    double position;  // NAN: not playing
  } cases[] = {
      {stopped, "play", play, Music::Playing, 0.5},
      {stopped, "stop", stop, Music::Stopped, NAN},
      {stopped, "begin preview", begin, Music::Stopped, NAN},
      {stopped, "end preview", end, Music::Stopped, NAN},
      {stopped, "refresh", refresh, Music::Stopped, NAN},
      {stopped_held, "play", play, Music::Paused, 0.0},
      {stopped_held, "end preview", end, Music::Stopped, NAN},
      {playing, "play from the next menu", play, Music::Playing, 1.0},
      {playing, "stop", stop, Music::Stopped, NAN},
      {playing, "begin preview", begin, Music::Paused, 0.5},
      {playing, "unmatched end preview", end, Music::Playing, 1.0},
      {playing, "refresh", refresh, Music::Playing, 1.0},
      {playing, "switched off", switch_off, Music::Stopped, NAN},
      {playing, "switched off and on", switch_on_again, Music::Playing, 0.5},
      {paused, "play", play, Music::Paused, 0.25},
      {paused, "stop", stop, Music::Stopped, NAN},
      {paused, "second preview", begin, Music::Paused, 0.25},
      {paused, "last preview ends", end, Music::Playing, 0.75},
      {paused, "refresh", refresh, Music::Paused, 0.25},
      {paused, "switched off", switch_off, Music::Stopped, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from.what) + " / " + c.op);
    // Needed in every row, since the one before may have left music playing or a pause held.
    fresh_service();
    c.from.reach(*this);
    wait(0.5);
    c.step(*this);
    // For "last preview ends", 0.25 s play before the pause, the first wait adds nothing, and this
    // one adds 0.5: 0.75. For "begin preview" from playing, the first wait gives 0.5 and this one
    // adds nothing.
    wait(0.5);
    EXPECT_STREQ(name_of(state()), name_of(c.to));
    // NAN compares unequal to everything, itself included, so rows without a position have to be
    // recognised this way and skipped.
    if (!std::isnan(c.position)) {
      EXPECT_NEAR(position(), c.position, 0.02);
    }
  }
}
