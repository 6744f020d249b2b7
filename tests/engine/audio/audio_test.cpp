/*
 * Tests the audio classes against sound files that are mostly generated on the spot, with time
 * moved on by a headless driver one frame at a time. The fixture points the data root at a scratch
 * folder and writes a tone of 0.5 s, which is 30 frames of 1/60 s; most frame counts in the tests
 * follow from that length. Players made through make_player add to finished_count, so a test can
 * tell a natural end from a stop. The audio server is shared by the whole process, so changed
 * settings have to be put back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_server.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/core/headless.hpp"
#include "engine/core/log.hpp"
#include "engine/core/paths.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/camera2d.hpp"
#include "support/scratch_dir.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A 16-bit PCM WAV file of a quiet tone.
std::string wav_bytes(int rate, int channels, int frames) {
  std::string out;
  // WAV numbers are little-endian, so the lowest byte goes first whatever the machine's own order
  // is.
  auto u32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&out](std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
  };
  // Each sample takes 2 bytes per channel. The 0.5 s mono tone at 22050 Hz has 11025 frames and so
  // 22050 data bytes.
  const std::uint32_t data_bytes = static_cast<std::uint32_t>(frames * channels * 2);
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: the header of 44 less 8 gives 36, plus the
  // data.
  u32(36 + data_bytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(static_cast<std::uint16_t>(channels));
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate * channels * 2));
  u16(static_cast<std::uint16_t>(channels * 2));
  u16(16);
  out += "data";
  u32(data_bytes);
  for (int f = 0; f < frames; ++f) {
    // A sine of 440 Hz with a peak of 3000, well below the 16-bit limit of 32767. The channels all
    // carry the same sample.
    auto s = static_cast<std::int16_t>(3000.0 * std::sin(f * 440.0 * TAU / rate));
    for (int c = 0; c < channels; ++c) u16(static_cast<std::uint16_t>(s));
  }
  return out;
}

constexpr double FRAME = 1.0 / 60.0;

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_data_root(scratch.path());
    write_wav("sfx/half", 22050, 1, 0.5);
  }
  // The server outlives the fixture, so volume, mute and listener would leak into the next test.
  // The listener source may also hold a reference to a test's local variable, which is gone by
  // now.
  void TearDown() override {
    AudioServer& server = AudioServer::get();
    server.set_bus_volume_db(AudioServer::MASTER_BUS, 0.0);
    server.set_bus_mute(AudioServer::MASTER_BUS, false);
    server.set_listener_source(nullptr);
    set_data_root({});
  }

  void write_wav(const std::string& res_path, int rate, int channels, double seconds) {
    scratch.write(res_path + ".wav", wav_bytes(rate, channels, static_cast<int>(std::lround(seconds * rate))));
  }

  // A player in the tree with the 0.5 s tone, counting its finished events.
  template <typename P = AudioPlayer>
  P* make_player(const char* stream = "sfx/half") {
    auto* p = tree.root()->make_child<P>(StringName("Player"));
    p->set_stream(AudioStream::load(stream));
    p->finished.connect([this] { ++finished_count; });
    return p;
  }

  // The order matters: members are destroyed from the last to the first, so the driver goes before
  // the tree it refers to, and the scratch folder goes last.
  ScratchDir scratch;
  SceneTree tree;
  HeadlessDriver driver{tree};
  int finished_count = 0;
};

}  // namespace

TEST_F(AudioTest, StreamLengthsMatchTheFiles) {
  struct Case {
    const char* path;
    int rate;
    int channels;
    double seconds;
  };
  const Case cases[] = {
      {"sfx/a", 22050, 1, 0.5}, {"sfx/b", 44100, 2, 0.25}, {"sfx/c", 48000, 1, 0.7},
      {"sfx/d", 8000, 2, 1.234}, {"sfx/e", 11025, 1, 0.01}, {"sfx/f", 96000, 2, 2.0},
  };
  for (const Case& c : cases) {
    // Lengths are rounded to whole frames, hence the tolerance of 1 ms: 0.01 s at 11025 Hz is
    // 110.25 frames, written as 110, or about 0.00998 s.
    write_wav(c.path, c.rate, c.channels, c.seconds);
    auto stream = AudioStream::load(c.path);
    ASSERT_NE(stream, nullptr) << c.path;
    EXPECT_NEAR(stream->get_length(), c.seconds, 0.001) << c.path << " at " << c.rate << " Hz";
  }
}

TEST_F(AudioTest, DecodesOggAndMp3AndTriesExtensionsInOrder) {
  ASSERT_TRUE(AudioServer::get().can_decode()) << "the dummy driver should still give SDL_mixer's decoders";
  const fs::path fixtures = fs::path(ARENA_DATA_ROOT) / "tests/engine/audio/data";
  fs::create_directories(scratch / "music");
  fs::copy_file(fixtures / "tone_250ms.ogg", scratch / "music/tone.ogg");
  fs::copy_file(fixtures / "tone_300ms.mp3", scratch / "music/tone.mp3");
  fs::copy_file(fixtures / "tone_300ms.mp3", scratch / "music/only_mp3.mp3");
  // The files called tone have different lengths, so the length also shows which one was opened.
  // The bare name must pick the ogg although mp3 and wav lie beside it, a written extension must
  // be obeyed, and only_mp3 shows that the search goes on when there is no ogg.
  write_wav("music/tone", 22050, 1, 1.0);

  struct Case {
    const char* path;
    const char* file_ending;
    double seconds;
    double tolerance;
  };
  // MP3 carries its encoder's padding (under one 1152-sample frame), which the decoder keeps.
  const Case cases[] = {
      {"music/tone", "tone.ogg", 0.25, 0.001},
      {"music/tone.mp3", "tone.mp3", 0.3, 1152.0 / 44100.0 + 0.02},
      {"music/tone.wav", "tone.wav", 1.0, 0.001},
      {"music/only_mp3", "only_mp3.mp3", 0.3, 1152.0 / 44100.0 + 0.02},
  };
  for (const Case& c : cases) {
    auto stream = AudioStream::load(c.path);
    ASSERT_NE(stream, nullptr) << c.path;
    EXPECT_TRUE(stream->get_path().ends_with(c.file_ending)) << c.path << " -> " << stream->get_path();
    EXPECT_NEAR(stream->get_length(), c.seconds, c.tolerance) << c.path;
  }
}

TEST_F(AudioTest, StreamsLoadOncePerFileAndBadFilesGiveNull) {
  auto a = AudioStream::load("sfx/half");
  // With or without its extension, the name must lead to the same stream object, not to an equal
  // copy.
  EXPECT_EQ(AudioStream::load("sfx/half.wav"), a);
  EXPECT_EQ(AudioStream::load("sfx/half"), a);

  scratch.write("sfx/broken.wav", "RIFF this is not a sound");
  // The capture starts before the failing loads, so that it catches their messages.
  LogCapture log;
  EXPECT_EQ(AudioStream::load("sfx/missing"), nullptr);
  EXPECT_TRUE(log.contains("sfx/missing"));
  EXPECT_EQ(AudioStream::load("sfx/broken"), nullptr);
  EXPECT_TRUE(log.contains("broken.wav"));
  EXPECT_EQ(AudioStream::load("../outside"), nullptr);
}

// A battle's sounds must not stay decoded after it: a prune drops the streams
// nobody holds, and keeps the ones held (a fighter's, a player's).
// A battle's sounds outlive it within the cache's budget (least recently used
// out beyond it, see ResourceCache), so the next battle decodes none of them again.
TEST_F(AudioTest, PruningKeepsTheStreamsNobodyHoldsForTheNextUse) {
  write_wav("sfx/other", 22050, 1, 0.25);
  auto held = AudioStream::load("sfx/half");
  // Only a weak pointer is kept, so this stream stays alive through the cache alone, while the
  // other one is held by the test.
  std::weak_ptr<AudioStream> let_go = AudioStream::load("sfx/other");
  ASSERT_TRUE(held);
  ASSERT_FALSE(let_go.expired());
  // Taken after the first loads and before the prune; an equal count at the end proves that
  // neither later load decoded anything.
  const std::uint64_t before = AudioStream::decode_count();
  prune_caches();
  EXPECT_FALSE(let_go.expired());
  EXPECT_EQ(AudioStream::load("sfx/half"), held);
  EXPECT_EQ(AudioStream::load("sfx/other"), let_go.lock());
  EXPECT_EQ(AudioStream::decode_count(), before) << "a kept stream is not decoded again";
}

TEST_F(AudioTest, OneShotFinishesOnTheRealClockAtAnyTimeScale) {
  // Fifteen frames are 0.25 s at any scale. The tone still plays after 29 frames and ends on the
  // 30th; a player on the scaled clock would be far from that at 0.01 or 10. The 60 frames
  // afterwards catch a second event.
  for (double scale : {1.0, 0.2, 0.01, 3.0, 10.0}) {
    tree.time_scale().hold(StringName("speed"), 0, scale);
    finished_count = 0;
    AudioPlayer* p = make_player();
    p->play();
    driver.frame(15);
    EXPECT_NEAR(p->get_playback_position(), 0.25, 1e-9) << "scale " << scale;
    driver.frame(14);
    EXPECT_TRUE(p->is_playing()) << "scale " << scale;
    EXPECT_EQ(finished_count, 0) << "scale " << scale;
    driver.frame(1);
    EXPECT_FALSE(p->is_playing()) << "scale " << scale;
    EXPECT_EQ(finished_count, 1) << "scale " << scale;
    driver.frame(60);
    EXPECT_EQ(finished_count, 1) << "scale " << scale;
    p->detach_and_free();
  }
}

TEST_F(AudioTest, EndingAPlayerAnyOtherWayGivesNoFinishedEvent) {
  enum class Way { Stop, NewStream, LeaveTree, FreeParent };
  write_wav("sfx/other", 22050, 1, 0.5);
  for (Way way : {Way::Stop, Way::NewStream, Way::LeaveTree, Way::FreeParent}) {
    finished_count = 0;
    Node* parent = tree.root()->make_child<Node>(StringName("Holder"));
    auto* p = parent->make_child<AudioPlayer>(StringName("Player"));
    p->set_stream(AudioStream::load("sfx/half"));
    p->finished.connect([this] { ++finished_count; });
    p->play();
    driver.frame(10);
    // Takes ownership of the removed player, so that p can still be read below; it is freed at the
    // end of the pass.
    std::unique_ptr<Node> detached;
    switch (way) {
      case Way::Stop: p->stop(); break;
      case Way::NewStream: p->set_stream(AudioStream::load("sfx/other")); break;
      case Way::LeaveTree: detached = parent->remove_child(p); break;
      case Way::FreeParent: parent->queue_free(); break;
    }
    // queue_free works later, so the player of a queued parent may still be playing at this point
    // and is not asked.
    if (way != Way::FreeParent) {
      EXPECT_FALSE(p->is_playing()) << static_cast<int>(way);
    }
    // The tone had 20 frames left, so a voice that wrongly lived on would end within these 60.
    driver.frame(60);
    EXPECT_EQ(finished_count, 0) << static_cast<int>(way);
    // In the FreeParent case the parent was already freed during the frames above and must not be
    // touched again.
    if (way != Way::FreeParent) parent->queue_free();
    driver.frame();
  }
}

TEST_F(AudioTest, EightOverlappingVoicesAndTheOldestGivesWay) {
  AudioPlayer* p = make_player();
  p->set_max_polyphony(SoundPlayer::MAX_POLYPHONY);
  // The voices start at frames 0, 3 and so on up to 21, and the clock then stands at 24. None has
  // reached its end at 30, so all eight still sound.
  for (int i = 0; i < 8; ++i) {
    p->play();
    driver.frame(3);
  }
  EXPECT_EQ(p->get_voice_count(), 8);
  EXPECT_NEAR(p->get_playback_position(), 3 * FRAME, 1e-9);  // the newest voice
  p->play();  // a ninth: the first voice (24 frames in) gives way
  EXPECT_EQ(p->get_voice_count(), 8);
  EXPECT_EQ(p->get_playback_position(), 0.0);
  // The second voice started at frame 3 and ends at frame 33, 9 frames from now.
  driver.frame(8);
  EXPECT_EQ(p->get_voice_count(), 8);
  driver.frame(1);
  EXPECT_EQ(p->get_voice_count(), 7);
  // "finished" comes once, when the newest voice (started at frame 24) ends at frame 54.
  driver.frame(20);
  EXPECT_TRUE(p->is_playing());
  EXPECT_EQ(finished_count, 0);
  driver.frame(1);
  EXPECT_FALSE(p->is_playing());
  EXPECT_EQ(finished_count, 1);

  LogCapture log;
  // A limit of 12 is cut to the maximum and one of 0 is raised to 1; each correction logs one
  // entry, which makes two.
  p->set_max_polyphony(12);
  EXPECT_EQ(p->get_max_polyphony(), SoundPlayer::MAX_POLYPHONY);
  p->set_max_polyphony(0);
  EXPECT_EQ(p->get_max_polyphony(), 1);
  EXPECT_EQ(log.entries().size(), 2u);
}

TEST_F(AudioTest, OneVoicePlayerRestartsWithoutAFinishedEvent) {
  AudioPlayer* p = make_player();
  p->play();
  driver.frame(20);
  p->play();
  EXPECT_EQ(p->get_voice_count(), 1);
  EXPECT_EQ(p->get_playback_position(), 0.0);
  // The first voice would have ended 10 frames after the restart. Silence through 29 frames shows
  // that it was replaced, and the only event belongs to the second start.
  driver.frame(29);
  EXPECT_EQ(finished_count, 0);
  driver.frame(1);
  EXPECT_EQ(finished_count, 1);
}

TEST_F(AudioTest, PlayFromAPosition) {
  struct Case {
    double from;
    int frames_to_end;
  };
  // Starting at 0.2 leaves 0.3 s, or 18 frames. A negative start counts as 0 and plays all 30. A
  // start at or past the end is held at 0.5 and finishes on the next frame, not inside play
  // itself.
  const Case cases[] = {{0.2, 18}, {-1.0, 30}, {0.5, 1}, {7.0, 1}};
  for (const Case& c : cases) {
    finished_count = 0;
    AudioPlayer* p = make_player();
    p->play(c.from);
    EXPECT_NEAR(p->get_playback_position(), std::clamp(c.from, 0.0, 0.5), 1e-9) << c.from;
    driver.frame(c.frames_to_end - 1);
    EXPECT_EQ(finished_count, 0) << c.from;
    driver.frame(1);
    EXPECT_EQ(finished_count, 1) << c.from;
    p->detach_and_free();
  }
}

TEST_F(AudioTest, PausedMusicKeepsItsPositionAndCountsAsPlaying) {
  AudioPlayer* music = make_player();
  music->set_loop(true);
  music->play();
  driver.frame(20);
  // The pause lasts 100 frames, longer than the whole tone, so any progress during it would show
  // in the position.
  music->set_stream_paused(true);
  driver.frame(100);
  EXPECT_TRUE(music->is_playing());
  EXPECT_NEAR(music->get_playback_position(), 20 * FRAME, 1e-9);
  music->set_stream_paused(false);
  driver.frame(10);
  EXPECT_NEAR(music->get_playback_position(), 30 * FRAME, 1e-9);

  // Started while paused: it waits at its start until the pause ends.
  music->stop();
  music->set_stream_paused(true);
  music->play();
  driver.frame(40);
  EXPECT_TRUE(music->is_playing());
  EXPECT_EQ(music->get_playback_position(), 0.0);
  music->set_stream_paused(false);
  driver.frame(6);
  EXPECT_NEAR(music->get_playback_position(), 0.1, 1e-9);
  EXPECT_EQ(finished_count, 0);
}

TEST_F(AudioTest, LoopWrapsAndNeverFinishes) {
  AudioPlayer* music = make_player();
  music->set_loop(true);
  music->play();
  // 45 frames are 0.75 s, one loop of 0.5 plus 0.25. The next 600 frames are 10 s, exactly 20
  // loops, so the position must come out the same.
  driver.frame(45);
  EXPECT_NEAR(music->get_playback_position(), 0.25, 1e-6);
  driver.frame(600);
  EXPECT_NEAR(music->get_playback_position(), 0.25, 1e-6);
  EXPECT_TRUE(music->is_playing());
  EXPECT_EQ(finished_count, 0);
  // Unlike a player without loop, which holds a start beyond the end at the end, this one takes
  // off whole loops: 1.2 less two times 0.5 is 0.2.
  music->play(1.2);  // wraps into the stream
  EXPECT_NEAR(music->get_playback_position(), 0.2, 1e-9);
}

TEST_F(AudioTest, TreePauseHaltsPlayersUnlessTheyAlwaysProcess) {
  struct Case {
    ProcessMode mode;
    double position_after_pause;
  };
  // Under the root, Inherit behaves like Pausable and stands still for the 10 paused frames, while
  // Always runs on to 20. With the 5 frames after the pause no case passes 25, so the tone never
  // ends during the test.
  const Case cases[] = {{ProcessMode::Inherit, 10 * FRAME}, {ProcessMode::Pausable, 10 * FRAME},
                        {ProcessMode::Always, 20 * FRAME}};
  for (const Case& c : cases) {
    AudioPlayer* p = make_player();
    p->set_process_mode(c.mode);
    p->play();
    driver.frame(10);
    tree.set_paused(true);
    driver.frame(10);
    EXPECT_NEAR(p->get_playback_position(), c.position_after_pause, 1e-9) << static_cast<int>(c.mode);
    tree.set_paused(false);
    driver.frame(5);
    EXPECT_NEAR(p->get_playback_position(), c.position_after_pause + 5 * FRAME, 1e-9) << static_cast<int>(c.mode);
    p->detach_and_free();
  }
}

TEST_F(AudioTest, OutputGainFollowsVolumeAndBus) {
  AudioServer& server = AudioServer::get();
  struct Case {
    double volume_db;
    double master_db;
    bool master_mute;
    double gain;
  };
  // Gain is 10 to the power of dB / 20: -6.0206 gives 0.5 and 20 gives 10. Player and Master
  // multiply, so 6.0206 and -6.0206 cancel out. At SILENCE_DB and below the gain is a true 0,
  // whereas the formula would give 1e-6 for -120.
  const Case cases[] = {
      {0.0, 0.0, false, 1.0},           {-6.0206, 0.0, false, 0.5},    {6.0206, 0.0, false, 2.0},
      {20.0, 0.0, false, 10.0},         {SILENCE_DB, 0.0, false, 0.0}, {-120.0, 0.0, false, 0.0},
      {-79.9, 0.0, false, 1.0116e-4},   {0.0, -6.0206, false, 0.5},    {6.0206, -6.0206, false, 1.0},
      {0.0, 0.0, true, 0.0},
  };
  AudioPlayer* p = make_player();
  for (const Case& c : cases) {
    p->set_volume_db(c.volume_db);
    server.set_bus_volume_db(AudioServer::MASTER_BUS, c.master_db);
    server.set_bus_mute(AudioServer::MASTER_BUS, c.master_mute);
    StereoGain g = p->get_output_gain();
    // The tolerance grows with the expected gain; where 0 is expected only 1e-9 is left, which
    // tells real silence from a very small gain.
    EXPECT_NEAR(g.left, c.gain, c.gain * 1e-3 + 1e-9) << c.volume_db << " dB on " << c.master_db;
    EXPECT_NEAR(g.right, c.gain, c.gain * 1e-3 + 1e-9) << c.volume_db << " dB on " << c.master_db;
  }
  server.set_bus_mute(AudioServer::MASTER_BUS, false);
  server.set_bus_volume_db(AudioServer::MASTER_BUS, 0.0);

  LogCapture log;
  p->set_volume_db(-6.0206);
  // NaN is refused and the volume set before it stays.
  p->set_volume_db(std::nan(""));
  EXPECT_NEAR(p->get_volume_db(), -6.0206, 1e-9);
  // Each unknown bus is warned about once per process: a fresh name on every run of this test.
  static int runs = 0;
  const std::string missing_bus = "NoSuchBus" + std::to_string(runs++);
  p->set_bus(missing_bus);
  EXPECT_NEAR(p->get_output_gain().left, 0.5, 1e-3);  // falls back to Master
  // A second query on the same unknown bus must not add another warning.
  p->get_output_gain();
  int bus_warnings = 0;
  for (const auto& e : log.entries()) bus_warnings += e.text.find("\"" + missing_bus + "\"") != std::string::npos;
  EXPECT_EQ(bus_warnings, 1);

  server.add_bus("Effects");
  server.set_bus_volume_db("Effects", -6.0206);
  server.set_bus_volume_db(AudioServer::MASTER_BUS, -6.0206);
  p->set_bus("Effects");
  p->set_volume_db(0.0);
  EXPECT_NEAR(p->get_output_gain().left, 0.25, 1e-3);  // the bus feeds Master
  // TearDown resets Master only, so this bus is put back here.
  server.set_bus_volume_db("Effects", 0.0);
}

TEST_F(AudioTest, PositionalPlayerFadesWithDistanceAndPans) {
  Vec2 listener{100.0f, 100.0f};
  // The listener is captured by reference, so the assignment further down moves the ear without
  // setting a new source.
  AudioServer::get().set_listener_source([&listener] { return std::optional<Vec2>(listener); });
  auto* p = make_player<AudioPlayer2D>();
  p->set_max_distance(1200.0);
  struct Case {
    Vec2 offset;
    double left;
    double right;
  };
  // Loudness falls in a straight line to 0 at 1200: 300 away gives 0.75 and 600 gives 0.5. At 300
  // to the right the left ear is turned down by another 0.75, to 0.5625, and the left side mirrors
  // this. An offset straight up or down does not pan.
  const Case cases[] = {
      {{0.0f, 0.0f}, 1.0, 1.0},       {{300.0f, 0.0f}, 0.5625, 0.75}, {{-300.0f, 0.0f}, 0.75, 0.5625},
      {{0.0f, -600.0f}, 0.5, 0.5},    {{0.0f, 1200.0f}, 0.0, 0.0},    {{-5000.0f, 0.0f}, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    p->set_position(listener + c.offset);
    StereoGain g = p->get_output_gain();
    EXPECT_NEAR(g.left, c.left, 1e-6) << c.offset.x << "," << c.offset.y;
    EXPECT_NEAR(g.right, c.right, 1e-6) << c.offset.x << "," << c.offset.y;
  }
  // Out of earshot it still plays and ends on time; the listener moving brings it back.
  p->play();
  driver.frame(10);
  EXPECT_TRUE(p->is_playing());
  listener = p->get_global_position();
  EXPECT_NEAR(p->get_output_gain().left, 1.0, 1e-6);
  driver.frame(20);
  EXPECT_EQ(finished_count, 1);

  // Without a listener source the current camera's centre hears it; without a camera it is heard in full.
  AudioServer::get().set_listener_source(nullptr);
  p->set_position({0.0f, 0.0f});
  auto* camera = tree.root()->make_child<Camera2D>(StringName("Camera"));
  camera->set_position({-200.0f, 50.0f});
  // Position and offset add up to a centre of (-300, 0), so the player at the origin is 300 to its
  // right, as in the second case of the table.
  camera->set_offset({-100.0f, -50.0f});
  camera->make_current();
  StereoGain from_camera = p->get_output_gain();
  EXPECT_NEAR(from_camera.left, 0.75 * 0.75, 1e-6);
  EXPECT_NEAR(from_camera.right, 0.75, 1e-6);
  camera->detach_and_free();
  EXPECT_NEAR(p->get_output_gain().left, 1.0, 1e-6);

  LogCapture log;
  // A distance of 0 is refused with one log entry, and the old value stays.
  p->set_max_distance(0.0);
  EXPECT_EQ(p->get_max_distance(), 1200.0);
  EXPECT_EQ(log.entries().size(), 1u);
}

TEST_F(AudioTest, FinishedHandlersMayPlayAgainOrFreeThePlayer) {
  AudioPlayer* again = make_player();
  int plays = 1;
  // The handler starts the player again from inside its own finished event. It does so after the
  // first and second end and not after the third, which makes three runs of 30 frames: still
  // playing at 89, done at 90.
  again->finished.connect([again, &plays] {
    if (plays++ < 3) again->play();
  });
  again->play();
  driver.frame(89);
  EXPECT_TRUE(again->is_playing());
  driver.frame(1);
  EXPECT_FALSE(again->is_playing());
  EXPECT_EQ(finished_count, 3);

  Weak<AudioPlayer> self_freeing = make_player();
  // The event is still being sent when this runs, so the player is only queued for deletion; the
  // weak handle then shows that it is gone after the frame.
  self_freeing->finished.connect([p = self_freeing.get()] { p->queue_free(); });
  self_freeing->play();
  driver.frame(30);
  EXPECT_FALSE(self_freeing);
}

TEST_F(AudioTest, PlayNeedsAStreamAndTheTree) {
  LogCapture log;
  // The missing file gives a null stream, and play on it must do nothing.
  AudioPlayer* no_stream = make_player("sfx/missing");
  no_stream->play();
  EXPECT_FALSE(no_stream->is_playing());

  // This player has a valid stream but never joins the tree, so play is refused with a message.
  // The 40 frames outlast the tone and would reveal a voice that had started anyway.
  AudioPlayer outside;
  outside.set_stream(AudioStream::load("sfx/half"));
  outside.play();
  EXPECT_FALSE(outside.is_playing());
  EXPECT_TRUE(log.contains("not in the tree"));
  driver.frame(40);
  EXPECT_EQ(finished_count, 0);
}
