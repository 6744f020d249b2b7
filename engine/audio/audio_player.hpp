#pragma once
// Sound players: nodes that play a stream.
//
//  - AudioPlayer: non-positional (menu sounds, a fighter's effects, music).
//  - AudioPlayer2D: positional; fades linearly to silence at max_distance from
//    the listener (AudioServer's listener source, else the current camera's
//    centre) and pans by the side it is on.
//
// A player keeps each voice's position on the tree's real clock, so playback
// never stretches with the time scale. A player halts while the tree is
// paused unless its process mode is Always. Music is an AudioPlayer with loop
// on: it wraps at its end, and set_stream_paused keeps its position (a paused
// player still counts as playing).
//
// `finished` fires when the last voice ends by reaching the stream's end
// (never for a loop, nor for stop(), set_stream() or leaving the tree). It
// fires after the frame's process callbacks; a handler may play again or free
// the player.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_server.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/core/node.hpp"
#include "engine/core/node2d.hpp"
#include "engine/core/signal.hpp"

namespace engine {

class SceneTree;

// What both players share; `dynamic_cast<SoundPlayer*>(node)` tells whether
// a node is a sound player of either kind.
class SoundPlayer {
 public:
  static constexpr int MAX_POLYPHONY = 8;

  virtual ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // Replacing the stream stops the voices (no finished).
  void set_stream(std::shared_ptr<AudioStream> stream);
  const std::shared_ptr<AudioStream>& get_stream() const { return stream_; }

  // Decibels; above 0 is a gain, SILENCE_DB and below is silence. Applies to
  // the voices already playing too.
  void set_volume_db(double db);
  double get_volume_db() const { return volume_db_; }
  void set_bus(std::string_view bus) { bus_ = std::string(bus); }
  const std::string& get_bus() const { return bus_; }

  // Overlapping voices, 1 to MAX_POLYPHONY. A play() beyond it drops the
  // oldest voice (without a finished event).
  void set_max_polyphony(int voices);
  int get_max_polyphony() const { return max_polyphony_; }

  void set_loop(bool loop) { loop_ = loop; }
  bool is_loop() const { return loop_; }

  // Starts a new voice at `from_position` seconds (clamped to 0; wrapped for
  // a loop). Needs a stream and the player in the tree; otherwise logged and
  // ignored. While the player is paused the new voice waits, paused, at its
  // start.
  void play(double from_position = 0.0);
  // Ends every voice at once, without a finished event.
  void stop();
  // Any voice, paused or not.
  bool is_playing() const { return !voices_.empty(); }
  int get_voice_count() const { return static_cast<int>(voices_.size()); }
  // Holds every voice where it is; false resumes from there.
  void set_stream_paused(bool paused);
  bool get_stream_paused() const { return paused_; }
  // Seconds into the stream of the newest voice; 0 when not playing.
  double get_playback_position() const;

  // The gains per ear this player hands the mixer now (volume, bus and
  // position). What is heard on the mixer backend; the silent one reports it
  // too.
  StereoGain get_output_gain() const;

  Signal<> finished;

 protected:
  SoundPlayer() = default;
  virtual Node& sound_node() = 0;
  const Node& sound_node() const { return const_cast<SoundPlayer*>(this)->sound_node(); }
  // Distance attenuation and pan of a positional player: gain 0 to 1 and pan
  // -1 (left) to 1 (right).
  virtual void spatial_mix(double& gain, double& pan) const {
    gain = 1.0;
    pan = 0.0;
  }
  // Players call this when they leave the tree.
  void on_exit_tree() { stop(); }

 private:
  struct Voice {
    double position = 0.0;  // seconds into the stream, as of `mark`
    double mark = 0.0;      // tree real time the position was taken at
    AudioServer::Voice mixer;
    bool mixer_paused = false;
    bool mixer_loops = false;  // the mixer voice was started looping
  };

  void update();  // once per frame while any voice exists
  bool running() const;
  double real_now() const;
  void advance(Voice& v, double now, bool run) const;
  void start_mixer(Voice& v, bool run);
  void end_voice(Voice& v);
  void hook(SceneTree* tree);
  void unhook();

  std::shared_ptr<AudioStream> stream_;
  double volume_db_ = 0.0;
  std::string bus_ = AudioServer::MASTER_BUS;
  int max_polyphony_ = 1;
  bool loop_ = false;
  bool paused_ = false;
  std::vector<Voice> voices_;
  SceneTree* hooked_tree_ = nullptr;
  ConnectionId hook_id_ = 0;
};

class AudioPlayer : public Node, public SoundPlayer {
 public:
  using Node::Node;
  void _exit_tree() override { on_exit_tree(); }

 protected:
  Node& sound_node() override { return *this; }
};

class AudioPlayer2D : public Node2D, public SoundPlayer {
 public:
  static constexpr double DEFAULT_MAX_DISTANCE = 2000.0;

  using Node2D::Node2D;
  void _exit_tree() override { on_exit_tree(); }

  // Pixels from the listener at which the sound is gone; must be above 0.
  void set_max_distance(double pixels);
  double get_max_distance() const { return max_distance_; }

 protected:
  Node& sound_node() override { return *this; }
  void spatial_mix(double& gain, double& pan) const override;

 private:
  double max_distance_ = DEFAULT_MAX_DISTANCE;
};

}  // namespace engine
