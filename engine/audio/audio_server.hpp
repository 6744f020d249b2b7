#pragma once
// The sound output of the process: the backend chosen at start-up, the output
// buses and the listener that positional players hear from.
//
// Backends:
//  - Mixer: SDL_mixer on an opened audio device renders every voice.
//  - Silent: no device (or SDL's dummy driver, as in CI). Nothing is heard,
//    but streams are still decoded for their lengths (SDL_mixer on the dummy
//    driver) and players still finish on time.
// Either way the players keep their own positions on the tree's real clock;
// the mixer only renders what the players say is playing. So playback never
// stretches with the time scale and headless runs stay deterministic.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.hpp"

namespace engine {

class AudioStream;

// Volumes at or below this are silence (db_to_linear gives 0 there).
constexpr double SILENCE_DB = -80.0;

enum class AudioBackendKind { Mixer, Silent };

// Linear gains of one voice for the left and right ear.
struct StereoGain {
  double left = 0.0;
  double right = 0.0;
};

class AudioServer {
 public:
  static constexpr const char* MASTER_BUS = "Master";
  // The output format the mixer is opened at (and streams are decoded to).
  static constexpr int MIX_RATE = 44100;
  static constexpr int OUTPUT_CHANNELS = 2;
  // Frames of the device buffer the mixer asks for.
  static constexpr int MIX_BUFFER_FRAMES = 1024;
  // Voices the mixer renders at once; later ones play on silently.
  static constexpr int MIXER_VOICES = 64;

  // The server, opened at the first call: start-up calls it once so the
  // backend is chosen before the first screen.
  static AudioServer& get();
  ~AudioServer();
  AudioServer(const AudioServer&) = delete;
  AudioServer& operator=(const AudioServer&) = delete;

  AudioBackendKind backend() const;
  // True when OGG and MP3 lengths can be known (a decoder is open).
  bool can_decode() const;

  // --- buses ---
  // "Master" always exists; every other bus feeds into it. A player on an
  // unknown bus plays on Master (logged once per name).
  void add_bus(std::string_view name);
  void set_bus_volume_db(std::string_view name, double db);
  double get_bus_volume_db(std::string_view name) const;
  void set_bus_mute(std::string_view name, bool mute);
  bool is_bus_mute(std::string_view name) const;
  // Linear gain of a bus including Master's.
  double get_bus_gain(std::string_view name) const;

  // --- listener ---
  // Where positional players are heard from. Without a source, or when it
  // answers nothing, they are heard from the centre of the tree's current
  // camera; with no camera either, at full volume, centred.
  void set_listener_source(std::function<std::optional<Vec2>()> source);
  std::optional<Vec2> get_listener_position() const;

  // --- voices (used by the players) ---
  // A started voice on the mixer; `token` tells it from a later voice that
  // reuses the same mixer channel. Empty on the silent backend.
  struct Voice {
    int channel = -1;
    std::uint64_t token = 0;
    explicit operator bool() const { return channel >= 0; }
  };
  Voice start_voice(const std::shared_ptr<AudioStream>& stream, double from_position, bool loop, StereoGain gain,
                    bool paused);
  void set_voice_gain(Voice voice, StereoGain gain);
  void set_voice_paused(Voice voice, bool paused);
  void stop_voice(Voice voice);

  // Streams by resource path, decoded once per file (see AudioStream::load).
  std::shared_ptr<AudioStream> load_stream(std::string_view res_path);
  // The same, decoded on a worker thread (see AudioStream::load_async).
  std::shared_future<std::shared_ptr<AudioStream>> load_stream_async(std::string_view res_path);

  struct Impl;

 private:
  AudioServer();
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
