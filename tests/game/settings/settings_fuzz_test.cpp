// Random and mutated settings files through the three stores: nothing crashes,
// every getter stays in its range, and what a store saves reads back the same.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "game/settings/actor_settings.hpp"
#include "game/settings/audio_settings.hpp"
#include "game/settings/map_settings.hpp"
#include "support/settings_fixture.hpp"

using namespace game;

namespace {

// Headers of all three stores are mixed, so each store also meets sections that belong to the
// others. The last four are malformed: unclosed, empty, padded with spaces and closed twice.
const char* const kSections[] = {"[actor_parameters]", "[ability_parameters]", "[texture_scales]",
                                 "[effect_volumes]",   "[ui_sound_enabled]",   "[ui_sound_volumes]",
                                 "[duel]",             "[multiplayer]",        "[duel",
                                 "[]",                 "[ multiplayer ]",      "[texture_scales]]"};
// Besides usable keys there are ones that break the line structure: a bare equals sign, comment
// marks, a trailing space, an empty key and too many slashes.
const char* const kKeys[] = {"a/max_hp",     "a/move_speed", "a/mass",       "a/idle",    "b/Kick/force",
                             "width",        "height",       "camera_zoom",  "menu_bgm",  "button_click",
                             "agent/shot",   "a/walk",       "=",            "; comment", "# note",
                             "a/max_hp ",    "键/值",         "",             "x/y/z/w",   "character_select"};
// Numbers sit at the edges of what a double can hold: 1e999 overflows, 5e-324 is the smallest
// positive value. Others sit beside the limits of the stores: 3.0000001 is just above a maximum of
// 3.0, and 0.999999 is close enough to 1.0 to count as the default volume.
const char* const kValues[] = {"1",     "0",        "-1",          "2.5",       "1e308",          "-1e308",
                               "1e999", "nan",      "inf",         "-inf",      "0.0001",         "5e-324",
                               "true",  "false",    "\"text\"",    "\"unterm",  "Vector2(1, 2)",  "Vector2(nan, 1)",
                               "",      "0x10",     "1.0",         "3.0000001", "99999999999999999999", "\"\\q\"",
                               "[x]",   "1 2",      "Vector2(1,",  "\xff\xfe",  "-0.0",           "0.999999"};

// N is deduced from the array, so the drawn index follows the table when entries are added or
// removed.
template <typename T, std::size_t N>
const char* pick(engine::Random& r, const T (&items)[N]) {
  return items[r.index(N)];
}

std::string random_settings_text(engine::Random& r) {
  std::string out;
  int lines = static_cast<int>(r.randi_range(0, 24));
  for (int i = 0; i < lines; ++i) {
    // Cases 1, 4 and 5 all build a plain key=value line, which makes well-formed lines more
    // frequent than bare headers or bare keys.
    switch (r.index(6)) {
      case 0: out += pick(r, kSections); break;
      case 1: out += std::string(pick(r, kKeys)) + "=" + pick(r, kValues); break;
      case 2: out += std::string(pick(r, kKeys)) + " = " + pick(r, kValues); break;
      case 3: out += pick(r, kKeys); break;
      default: out += std::string(pick(r, kKeys)) + "=" + pick(r, kValues);
    }
    out += r.index(8) == 0 ? "\r\n" : "\n";
  }
  // Byte-level damage on top of the line structure.
  int mutations = static_cast<int>(r.randi_range(0, 3));
  // The emptiness test runs before every pass because an erase can remove the last bytes, and an
  // empty text has no position to draw.
  for (int i = 0; i < mutations && !out.empty(); ++i) {
    std::size_t at = r.index(out.size());
    switch (r.index(3)) {
      case 0: out[at] = static_cast<char>(r.randi_range(0, 255)); break;
      case 1: out.insert(at, 1, static_cast<char>(r.randi_range(0, 255))); break;
      // The count may reach past the end, where erase simply stops: at position 10 of 12 bytes, a
      // count of 8 removes 2.
      default: out.erase(at, r.index(8) + 1);
    }
  }
  return out;
}

// A fatal assertion leaves only this function, so the calling check goes on with its next value.
// ASSERT_NO_FATAL_FAILURE in the test is what ends the run.
void expect_in(double v, double lo, double hi, const char* what) {
  ASSERT_TRUE(std::isfinite(v)) << what;
  ASSERT_GE(v, lo) << what;
  ASSERT_LE(v, hi) << what;
}

void check(const ActorSettings& a) {
  for (const char* id : {"a", "b", "agent", "键"}) {
    expect_in(a.get_parameter(id, "max_hp", 100.0), 1.0, 10000.0, "max_hp");
    expect_in(a.get_parameter(id, "move_speed", 300.0), 0.0, 1200.0, "move_speed");
    expect_in(a.get_parameter(id, "mass", 1.0), 0.1, 10.0, "mass");
    for (const char* anim : {"idle", "walk"})
      expect_in(a.get_texture_scale_multiplier(id, anim), 0.1, 3.0, "texture scale");
  }
}

void check(const AudioSettings& au) {
  for (const char* id : {"a", "agent"}) {
    expect_in(au.get_effect_volume(id, "shot"), 0.0, 3.0, "effect volume");
    // The largest volume, 3.0, is 20 * log10(3), about 9.542 dB, so 9.55 leaves a little room for
    // rounding. The lower bound is the floor used for silence.
    expect_in(au.get_effect_volume_db(id, "shot"), -80.0, 9.55, "effect dB");
  }
  for (const char* key : {"menu_bgm", "button_click", "character_select"}) {
    expect_in(au.get_ui_sound_volume(key), 0.0, 3.0, "ui volume");
    expect_in(au.get_ui_sound_volume_db(key), -80.0, 9.55, "ui dB");
  }
}

void check(const MapSettings& m) {
  for (const char* mode : {"duel", "multiplayer"}) {
    expect_in(m.get_map_width(mode), 100.0, 4000.0, "width");
    expect_in(m.get_map_height(mode), 100.0, 4000.0, "height");
    expect_in(m.get_camera_zoom(mode), 0.1, 3.0, "zoom");
  }
}

}  // namespace

template <typename Store>
class SettingsFuzzTest : public UserDirTest {};
using Stores = ::testing::Types<ActorSettings, AudioSettings, MapSettings>;
TYPED_TEST_SUITE(SettingsFuzzTest, Stores);

TYPED_TEST(SettingsFuzzTest, RandomFilesLoadIntoRangeAndSurviveASaveRoundTrip) {
  engine::Random r;
  // The fixed seed repeats the same sequence of inputs on each run, and the trace below prints the
  // text that failed.
  r.seed(20240601);
  engine::LogCapture log;  // thousands of skipped-line warnings stay off the console
  const std::string name = TypeParam::FILE_NAME;
  // One store lives through all 1500 loads, so values left over from an earlier file come under
  // the range checks as well.
  TypeParam store;
  for (int i = 0; i < 1500; ++i) {
    std::string text = random_settings_text(r);
    SCOPED_TRACE("input #" + std::to_string(i) + ":\n" + text);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the load. Binary mode keeps the \r\n and the damaged bytes as they were generated.
    std::ofstream(this->user_file(name), std::ios::binary) << text;
    store.load_settings();
    ASSERT_NO_FATAL_FAILURE(check(store));
    if (i % 50 == 0) {
      // What a store saves, a reload saves again unchanged.
      ASSERT_TRUE(store.save_settings());
      // The first save is the reference, not the random input, because loading drops or clamps
      // much of that input. This happens on every fiftieth input, 30 times in all.
      std::string saved = this->read_user_file(name);
      store.load_settings();
      ASSERT_TRUE(store.save_settings());
      EXPECT_EQ(this->read_user_file(name), saved);
    }
    log.clear();
  }
}
