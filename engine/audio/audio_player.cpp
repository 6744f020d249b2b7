/*
 * Each player keeps its own list of voices, stored as a stream position plus the real-clock time
 * it was taken at, and has the mixer follow that list. play() adds a voice and connects update()
 * to the tree's frame signal. update() then moves positions on, wraps or ends voices, and brings
 * each mixer voice's pause state and gain into line. The list decides when a sound ends, so
 * playback finishes on time even where nothing is mixed. The connection is dropped once the list
 * is empty.
 */
#include "engine/audio/audio_player.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/camera2d.hpp"

namespace engine {

namespace {

// Frame sums of 1/60 s do not add up to a length exactly; a voice this close
// to its end has ended.
constexpr double END_EPSILON = 1e-6;

double stream_length(const std::shared_ptr<AudioStream>& s) { return s ? s->get_length() : 0.0; }

}  // namespace

// The derived class is already destroyed here and sound_node() is pure virtual, so nothing called
// from here may reach it; end_voice() does not.
SoundPlayer::~SoundPlayer() {
  // The tree (if any) drops the frame hook by itself: it is bound to the node.
  for (Voice& v : voices_) end_voice(v);
}

void SoundPlayer::set_stream(std::shared_ptr<AudioStream> stream) {
  // Assigning the same stream again leaves overlapping voices alone.
  if (stream == stream_) return;
  // Must come before the swap: update() measures voices against the current stream's length, so
  // old voices would be judged by the new one.
  stop();
  stream_ = std::move(stream);
}

void SoundPlayer::set_volume_db(double db) {
  if (!std::isfinite(db)) {
    log_warning(strfmt("Audio: volume of %s is not a number; kept at %.2f dB", sound_node().get_name().c_str(),
                       volume_db_));
    return;
  }
  volume_db_ = db;
  StereoGain gain = get_output_gain();
  // A voice with no mixer voice holds an empty handle, which the server ignores.
  for (Voice& v : voices_) AudioServer::get().set_voice_gain(v.mixer, gain);
}

void SoundPlayer::set_max_polyphony(int voices) {
  int clamped = std::clamp(voices, 1, MAX_POLYPHONY);
  if (clamped != voices)
    log_warning(strfmt("Audio: polyphony %d of %s outside 1..%d; using %d", voices, sound_node().get_name().c_str(),
                       MAX_POLYPHONY, clamped));
  max_polyphony_ = clamped;
}

bool SoundPlayer::running() const { return !paused_ && sound_node().can_process(); }

double SoundPlayer::real_now() const {
  const SceneTree* tree = sound_node().get_tree();
  return tree ? tree->get_real_time() : 0.0;
}

// The mark moves even while halted, so halted time is never added later. From position 2.0 and
// mark 10.0, a call at 10.5 gives 2.5 when running, or 2.0 when halted, with mark 10.5 either way.
void SoundPlayer::advance(Voice& v, double now, bool run) const {
  if (run) v.position += now - v.mark;
  v.mark = now;
}

void SoundPlayer::start_mixer(Voice& v, bool run) {
  // The server may return an empty handle, for instance when its channels are all busy. update()
  // then tries again each frame from the position reached by then.
  if (v.mixer || !run) return;
  AudioServer& server = AudioServer::get();
  // The silent backend starts no voice: its players would work the gain out every frame for nothing.
  if (server.backend() == AudioBackendKind::Mixer)
    v.mixer = server.start_voice(stream_, v.position, loop_, get_output_gain(), false);
  v.mixer_paused = false;
  v.mixer_loops = loop_;
}

void SoundPlayer::end_voice(Voice& v) {
  if (v.mixer) AudioServer::get().stop_voice(v.mixer);
  v.mixer = {};
}

void SoundPlayer::play(double from_position) {
  const char* name = sound_node().get_name().c_str();
  if (!stream_) {
    log_warning(strfmt("Audio: %s has no stream to play", name));
    return;
  }
  SceneTree* tree = sound_node().get_tree();
  if (!tree) {
    log_warning(strfmt("Audio: %s is not in the tree; not played", name));
    return;
  }
  if (!std::isfinite(from_position)) {
    log_warning(strfmt("Audio: start position of %s is not a number; playing from 0", name));
    from_position = 0.0;
  }
  double length = stream_length(stream_);
  from_position = std::max(0.0, from_position);
  // With a 4 s loop, a start at 9.5 becomes 1.5. Without loop, a start past the end is kept and
  // the next update() ends it.
  if (loop_ && length > 0.0) from_position = std::fmod(from_position, length);

  // A loop, because lowering the limit does not trim playing voices: with 5 voices and a limit now
  // 2, four go before the new one is added.
  while (static_cast<int>(voices_.size()) >= max_polyphony_) {
    end_voice(voices_.front());
    voices_.erase(voices_.begin());
  }
  Voice v;
  v.position = from_position;
  v.mark = tree->get_real_time();
  start_mixer(v, running());
  voices_.push_back(v);
  hook(tree);
}

void SoundPlayer::stop() {
  for (Voice& v : voices_) end_voice(v);
  voices_.clear();
  unhook();
}

void SoundPlayer::set_stream_paused(bool paused) {
  if (paused == paused_) return;
  double now = real_now();
  bool was_running = running();
  // Settles the time up to now under the old state; after the flip that span would be wrongly
  // dropped or counted.
  for (Voice& v : voices_) advance(v, now, was_running);
  paused_ = paused;
  bool run = running();
  for (Voice& v : voices_) {
    if (!v.mixer) {
      start_mixer(v, run);
    } else if (v.mixer_paused == run) {
      // Equal flags mean the mixer disagrees with the player: paused while it should run, or
      // sounding while it should halt.
      AudioServer::get().set_voice_paused(v.mixer, !run);
      v.mixer_paused = !run;
    }
  }
}

double SoundPlayer::get_playback_position() const {
  if (voices_.empty()) return 0.0;
  const Voice& v = voices_.back();
  double pos = v.position + (running() ? real_now() - v.mark : 0.0);
  double length = stream_length(stream_);
  if (loop_ && length > 0.0) return std::fmod(pos, length);
  return std::min(pos, length);
}

StereoGain SoundPlayer::get_output_gain() const {
  double gain = db_to_linear(volume_db_) * AudioServer::get().get_bus_gain(bus_);
  double spatial = 1.0, pan = 0.0;
  spatial_mix(spatial, pan);
  gain *= spatial;
  // The nearer ear keeps the full gain and only the other fades: pan 0.5 gives left 0.5 and right
  // 1.0 times the gain.
  return StereoGain{gain * std::min(1.0, 1.0 - pan), gain * std::min(1.0, 1.0 + pan)};
}

void SoundPlayer::update() {
  double now = real_now();
  bool run = running();
  double length = stream_length(stream_);
  std::optional<StereoGain> gain;  // worked out for the first voice that mixes, if any
  AudioServer& server = AudioServer::get();
  bool ended = false;
  for (Voice& v : voices_) {
    advance(v, now, run);
    if (loop_) {
      // A loop of unknown (zero) length neither wraps nor ends.
      if (length > 0.0 && v.position >= length) {
        v.position = std::fmod(v.position, length);
        // Looped on after it started: the mixer played it once, so start it again from here.
        if (!v.mixer_loops) end_voice(v);
      }
    } else if (v.position >= length - END_EPSILON) {
      end_voice(v);
      v.position = -1.0;  // marks the voice for removal below
      ended = true;
      continue;
    }
    // Also restarts, in this same pass, a voice whose mixer part was ended at the wrap above.
    if (!v.mixer) {
      start_mixer(v, run);
    } else {
      if (v.mixer_paused == run) {
        server.set_voice_paused(v.mixer, !run);
        v.mixer_paused = !run;
      }
      // Recomputed each frame so that movement and bus changes reach voices already playing.
      if (!gain) gain = get_output_gain();
      server.set_voice_gain(v.mixer, *gain);
    }
  }
  if (!ended) return;
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.position < 0.0; }),
                voices_.end());
  if (voices_.empty()) {
    // Before the emit, so that a play() in a handler makes a new connection that stays.
    unhook();
    finished.emit();  // last: a handler may play again or free this player
  }
}

void SoundPlayer::hook(SceneTree* tree) {
  // Overlapping plays share one connection; a second would overwrite the id needed to disconnect
  // the first.
  if (hooked_tree_ == tree) return;
  unhook();
  hooked_tree_ = tree;
  hook_id_ = tree->process_frame.connect([this] { update(); }, &sound_node());
}

void SoundPlayer::unhook() {
  if (hooked_tree_) hooked_tree_->process_frame.disconnect(hook_id_);
  hooked_tree_ = nullptr;
  hook_id_ = 0;
}

void AudioPlayer2D::set_max_distance(double pixels) {
  // The negated comparison also rejects NaN. The distance thus stays positive and finite, as the
  // divisions in spatial_mix() need.
  if (!(pixels > 0.0) || !std::isfinite(pixels)) {
    log_warning(strfmt("Audio: max distance %g of %s must be above 0; kept %g", pixels, get_name().c_str(),
                       max_distance_));
    return;
  }
  max_distance_ = pixels;
}

void AudioPlayer2D::spatial_mix(double& gain, double& pan) const {
  gain = 1.0;
  pan = 0.0;
  std::optional<Vec2> listener = AudioServer::get().get_listener_position();
  if (!listener && get_tree()) {
    if (const Camera2D* camera = Camera2D::current_of(*get_tree())) listener = camera->get_screen_center_position();
  }
  if (!listener) return;
  Vec2 here = get_global_position();
  double distance = here.distance_to(*listener);
  // At a max distance of 2000, a source 500 pixels to the right gets gain 0.75 and pan 0.25.
  gain = std::max(0.0, 1.0 - distance / max_distance_);
  pan = std::clamp(static_cast<double>(here.x - listener->x) / max_distance_, -1.0, 1.0);
}

}  // namespace engine
