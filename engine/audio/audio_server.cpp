#include "engine/audio/audio_server.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <atomic>
#include <cmath>
#include <future>
#include <map>
#include <mutex>
#include <set>

#include "engine/audio/audio_stream.hpp"
#include "engine/audio/sound_decoder.hpp"
#include "engine/core/log.hpp"
#include "engine/core/paths.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/worker.hpp"

namespace engine {

namespace {
// Every file decode of the process, for AudioStream::decode_count (worker threads decode too).
std::atomic<std::uint64_t> g_decode_count{0};
constexpr int FRAME_BYTES = 2 * AudioServer::OUTPUT_CHANNELS;  // signed 16-bit samples

bool same_name(std::string_view a, const char* b) { return a == std::string_view(b); }

// One mixer channel and what plays on it. The gains are written on the main
// thread and read by the mixer thread inside the effect below.
struct ChannelSlot {
  std::uint64_t token = 0;
  Mix_Chunk* sub_chunk = nullptr;       // for a start past 0: a view into the stream's samples...
  Uint8* rotated = nullptr;             // ...or, for a loop, its own copy turned to start there
  std::shared_ptr<AudioStream> stream;  // keeps the samples alive while the device may read them
  std::atomic<float> left{1.0f};
  std::atomic<float> right{1.0f};
};

// Applies a voice's per-ear gain; also what lets volumes go above 0 dB, which
// SDL_mixer's own channel volume cannot.
void gain_effect(int /*channel*/, void* stream, int len, void* udata) {
  auto* slot = static_cast<ChannelSlot*>(udata);
  const float gains[2] = {slot->left.load(std::memory_order_relaxed), slot->right.load(std::memory_order_relaxed)};
  auto* samples = static_cast<Sint16*>(stream);
  const int count = len / static_cast<int>(sizeof(Sint16));
  for (int i = 0; i < count; ++i) {
    float v = static_cast<float>(samples[i]) * gains[i & 1];
    samples[i] = static_cast<Sint16>(std::clamp(v, -32768.0f, 32767.0f));
  }
}

}  // namespace

struct AudioServer::Impl {
  struct Bus {
    double volume_db = 0.0;
    bool mute = false;
  };

  AudioBackendKind backend = AudioBackendKind::Silent;
  std::string driver;
  bool mixer_open = false;  // SDL_mixer opened (on a device or the dummy driver)
  int rate = MIX_RATE;
  std::map<std::string, Bus, std::less<>> buses;
  mutable std::set<std::string, std::less<>> warned_buses;
  std::function<std::optional<Vec2>()> listener_source;
  std::array<ChannelSlot, MIXER_VOICES> slots;
  std::uint64_t next_token = 1;
  bool warned_voices_full = false;
  ResourceCache<AudioStream> streams{[this](const std::string& file) { return finish_or_decode(file); }};
  // Files decoding on the worker; the first load after that takes the result.
  std::map<std::string, std::shared_future<std::shared_ptr<AudioStream>>, std::less<>> pending;
  // Resource paths already found (under their data root), and their files.
  std::map<std::string, std::string, std::less<>> files;
  // Decodes asked for ahead that SDL_mixer does, one after another on one
  // long-lived thread (last, so it stops before what its jobs read goes); the
  // rest go side by side on the shared decode workers.
  BackgroundWorker worker;

  std::shared_ptr<AudioStream> finish_or_decode(const std::string& file) {
    auto it = pending.find(file);
    if (it == pending.end()) return decode(file);
    std::shared_ptr<AudioStream> stream = it->second.get();
    pending.erase(it);
    return stream;
  }

  Impl() {
    buses[MASTER_BUS] = Bus{};
    open();
  }

  bool try_open_mixer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudioDevice(MIX_RATE, AUDIO_S16SYS, OUTPUT_CHANNELS, AudioServer::MIX_BUFFER_FRAMES, nullptr, 0) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }

  void open() {
    int want = MIX_INIT_OGG | MIX_INIT_MP3;
    int got = Mix_Init(want);
    if ((got & want) != want) log_warning(strfmt("Audio: some decoders are missing (%s)", Mix_GetError()));

    mixer_open = try_open_mixer();
    if (!mixer_open) {
      log_info(strfmt("Audio: no sound device (%s); playing silently", SDL_GetError()));
      // The dummy driver needs no hardware and still gives us SDL_mixer's
      // decoders, so stream lengths stay right without a sound card.
      SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
      mixer_open = try_open_mixer();
      if (!mixer_open) log_warning(strfmt("Audio: no decoder either (%s); only WAV lengths are known", SDL_GetError()));
    }
    if (mixer_open) {
      const char* d = SDL_GetCurrentAudioDriver();
      driver = d ? d : "";
      Uint16 format = 0;
      int channels = 0;
      Mix_QuerySpec(&rate, &format, &channels);
      Mix_AllocateChannels(MIXER_VOICES);
      backend = (driver == "dummy") ? AudioBackendKind::Silent : AudioBackendKind::Mixer;
    }
    log_info(strfmt("Audio: %s backend (driver \"%s\")", backend == AudioBackendKind::Mixer ? "mixer" : "silent",
                    driver.c_str()));
  }

  std::shared_ptr<AudioStream> decode(const std::string& file) {
    ++g_decode_count;
    if (mixer_open) {
      std::string error;
      Mix_Chunk* chunk = decode_sound_chunk(file, error);
      if (!chunk) {
        log_warning(strfmt("Audio: unable to decode %s: %s", file.c_str(), error.c_str()));
        return nullptr;
      }
      double length = static_cast<double>(chunk->alen / FRAME_BYTES) / rate;
      if (backend == AudioBackendKind::Silent) {
        free_sound_chunk(chunk);
        chunk = nullptr;
      }
      return std::make_shared<AudioStream>(file, length, chunk);
    }
    return decode_wav_header_only(file);
  }

  // Without SDL_mixer only WAV can be read, with SDL's own loader.
  static std::shared_ptr<AudioStream> decode_wav_header_only(const std::string& file) {
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(file.c_str(), &spec, &buf, &len)) {
      log_warning(strfmt("Audio: length of %s unknown (%s)", file.c_str(), SDL_GetError()));
      return std::make_shared<AudioStream>(file, 0.0, nullptr);
    }
    SDL_FreeWAV(buf);
    double frame = static_cast<double>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    double length = (spec.freq > 0 && frame > 0) ? len / frame / spec.freq : 0.0;
    return std::make_shared<AudioStream>(file, length, nullptr);
  }

  const Bus* find_bus(std::string_view name) const {
    auto it = buses.find(name);
    if (it != buses.end()) return &it->second;
    if (warned_buses.insert(std::string(name)).second)
      log_warning(strfmt("Audio: unknown bus \"%.*s\", using Master", static_cast<int>(name.size()), name.data()));
    return nullptr;
  }

  ChannelSlot* slot_of(Voice v) {
    if (v.channel < 0 || v.channel >= MIXER_VOICES) return nullptr;
    ChannelSlot& s = slots[static_cast<std::size_t>(v.channel)];
    return s.token == v.token ? &s : nullptr;
  }

  void release(ChannelSlot& s) {
    if (s.sub_chunk) Mix_FreeChunk(s.sub_chunk);  // halts the channel if it still plays it
    s.sub_chunk = nullptr;
    SDL_free(s.rotated);
    s.rotated = nullptr;
    s.stream.reset();
    s.token = 0;
  }
};

AudioServer& AudioServer::get() {
  // Never destroyed: streams held by objects that outlive main must still find
  // an open mixer when they free their samples.
  static AudioServer* server = new AudioServer();
  return *server;
}

AudioServer::AudioServer() : impl_(std::make_unique<Impl>()) {
  // Decoded sounds are many megabytes: what no player holds stays within the
  // budget for the next battle, least recently used out beyond it.
  impl_->streams.set_budget(DECODED_SOUND_BUDGET_BYTES, [](const AudioStream& s) {
    return s.chunk() ? static_cast<std::size_t>(s.chunk()->alen) : std::size_t{0};
  });
  add_cache_pruner([impl = impl_.get()] {
    // Decodes asked for ahead that nobody took yet join the cache, within its
    // budget like the rest, instead of staying held outside it.
    for (auto it = impl->pending.begin(); it != impl->pending.end();) {
      if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        ++it;
        continue;
      }
      impl->streams.insert(it->first, it->second.get());
      it = impl->pending.erase(it);
    }
    impl->streams.prune_unused();
  });
}
AudioServer::~AudioServer() = default;

AudioBackendKind AudioServer::backend() const { return impl_->backend; }
bool AudioServer::can_decode() const { return impl_->mixer_open; }

void AudioServer::add_bus(std::string_view name) {
  if (name.empty()) return;
  impl_->buses.try_emplace(std::string(name));
}

void AudioServer::set_bus_volume_db(std::string_view name, double db) {
  auto it = impl_->buses.find(name);
  if (it == impl_->buses.end()) {
    log_warning(strfmt("Audio: no bus \"%.*s\" to set the volume of", static_cast<int>(name.size()), name.data()));
    return;
  }
  if (!std::isfinite(db)) {
    log_warning(strfmt("Audio: bus \"%s\" volume is not a number; kept", it->first.c_str()));
    return;
  }
  it->second.volume_db = db;
}

double AudioServer::get_bus_volume_db(std::string_view name) const {
  auto it = impl_->buses.find(name);
  return it == impl_->buses.end() ? 0.0 : it->second.volume_db;
}

void AudioServer::set_bus_mute(std::string_view name, bool mute) {
  auto it = impl_->buses.find(name);
  if (it != impl_->buses.end()) it->second.mute = mute;
}

bool AudioServer::is_bus_mute(std::string_view name) const {
  auto it = impl_->buses.find(name);
  return it != impl_->buses.end() && it->second.mute;
}

double AudioServer::get_bus_gain(std::string_view name) const {
  const Impl::Bus& master = impl_->buses.find(std::string_view(MASTER_BUS))->second;
  double gain = master.mute ? 0.0 : db_to_linear(master.volume_db);
  if (same_name(name, MASTER_BUS)) return gain;
  if (const Impl::Bus* bus = impl_->find_bus(name)) gain *= bus->mute ? 0.0 : db_to_linear(bus->volume_db);
  return gain;
}

void AudioServer::set_listener_source(std::function<std::optional<Vec2>()> source) {
  impl_->listener_source = std::move(source);
}

std::optional<Vec2> AudioServer::get_listener_position() const {
  if (!impl_->listener_source) return std::nullopt;
  return impl_->listener_source();
}

AudioServer::Voice AudioServer::start_voice(const std::shared_ptr<AudioStream>& stream, double from_position,
                                            bool loop, StereoGain gain, bool paused) {
  Impl& im = *impl_;
  if (im.backend != AudioBackendKind::Mixer || !stream || !stream->chunk()) return {};
  Mix_Chunk* full = stream->chunk();
  Uint32 offset = static_cast<Uint32>(std::max(0.0, std::floor(from_position * im.rate))) * FRAME_BYTES;
  if (offset >= full->alen) return {};

  // Pick a free channel ourselves, so its gain is in place before the first
  // sample is mixed.
  int channel = -1;
  for (int c = 0; c < MIXER_VOICES; ++c) {
    if (!Mix_Playing(c)) {
      channel = c;
      break;
    }
  }
  if (channel < 0) {
    if (!im.warned_voices_full) log_warning(strfmt("Audio: all %d mixer voices busy; a sound plays silently", MIXER_VOICES));
    im.warned_voices_full = true;
    return {};
  }
  ChannelSlot& slot = im.slots[static_cast<std::size_t>(channel)];
  im.release(slot);
  slot.token = im.next_token++;
  slot.stream = stream;
  slot.left.store(static_cast<float>(gain.left));
  slot.right.store(static_cast<float>(gain.right));
  Mix_Chunk* play = full;
  if (offset > 0 && loop) {
    // Looping the samples turned to start at the offset sounds exactly like
    // the loop played on from there, with no seam at the wrap.
    slot.rotated = static_cast<Uint8*>(SDL_malloc(full->alen));
    if (slot.rotated) {
      SDL_memcpy(slot.rotated, full->abuf + offset, full->alen - offset);
      SDL_memcpy(slot.rotated + (full->alen - offset), full->abuf, offset);
      slot.sub_chunk = Mix_QuickLoad_RAW(slot.rotated, full->alen);
    }
    play = slot.sub_chunk;
  } else if (offset > 0) {
    slot.sub_chunk = Mix_QuickLoad_RAW(full->abuf + offset, full->alen - offset);
    play = slot.sub_chunk;
  }
  Mix_Volume(channel, MIX_MAX_VOLUME);
  Mix_UnregisterAllEffects(channel);
  Mix_RegisterEffect(channel, gain_effect, nullptr, &slot);
  if (!play || Mix_PlayChannel(channel, play, loop ? -1 : 0) < 0) {
    log_warning(strfmt("Audio: unable to start a voice: %s", Mix_GetError()));
    im.release(slot);
    return {};
  }
  if (paused) Mix_Pause(channel);
  return Voice{channel, slot.token};
}

void AudioServer::set_voice_gain(Voice voice, StereoGain gain) {
  if (ChannelSlot* s = impl_->slot_of(voice)) {
    s->left.store(static_cast<float>(gain.left), std::memory_order_relaxed);
    s->right.store(static_cast<float>(gain.right), std::memory_order_relaxed);
  }
}

void AudioServer::set_voice_paused(Voice voice, bool paused) {
  if (!impl_->slot_of(voice)) return;
  if (paused)
    Mix_Pause(voice.channel);
  else
    Mix_Resume(voice.channel);
}

void AudioServer::stop_voice(Voice voice) {
  ChannelSlot* s = impl_->slot_of(voice);
  if (!s) return;
  Mix_HaltChannel(voice.channel);
  impl_->release(*s);
}

std::shared_ptr<AudioStream> AudioServer::load_stream(std::string_view res_path) {
  // Sounds are asked for by path at every play; finding the file asks the file system.
  std::string found_key = data_root().string();
  found_key += '\x1f';
  found_key += res_path;
  if (auto it = impl_->files.find(found_key); it != impl_->files.end()) return impl_->streams.get(it->second);
  std::optional<std::filesystem::path> file = resolve_resource(res_path, {".ogg", ".mp3", ".wav"});
  if (!file) {
    log_warning(strfmt("Audio: no sound file for \"%.*s\"", static_cast<int>(res_path.size()), res_path.data()));
    return nullptr;
  }
  // Keyed by the file, so one sound reached by two spellings is decoded once.
  std::string key = file->lexically_normal().string();
  impl_->files.emplace(std::move(found_key), key);
  return impl_->streams.get(key);
}

AudioStream::AudioStream(std::string file, double length, Mix_Chunk* chunk)
    : file_(std::move(file)), length_(length), chunk_(chunk) {}

AudioStream::~AudioStream() {
  free_sound_chunk(chunk_);
}

std::shared_future<std::shared_ptr<AudioStream>> AudioServer::load_stream_async(std::string_view res_path) {
  auto ready = [](std::shared_ptr<AudioStream> stream) {
    std::promise<std::shared_ptr<AudioStream>> done;
    done.set_value(std::move(stream));
    return done.get_future().share();
  };
  std::optional<std::filesystem::path> file = resolve_resource(res_path, {".ogg", ".mp3", ".wav"});
  if (!file) return ready(load_stream(res_path));  // warns
  std::string key = file->lexically_normal().string();
  if (impl_->streams.contains(key)) return ready(impl_->streams.get(key));
  if (auto it = impl_->pending.find(key); it != impl_->pending.end()) return it->second;
  // Decoding reads only what opening the mixer settled, so it may run beside the game.
  Impl* impl = impl_.get();
  BackgroundWorker& workers = decodes_side_by_side(key) ? decode_workers() : impl_->worker;
  auto decoding = workers.submit([impl, key] { return impl->decode(key); });
  impl_->pending.emplace(key, decoding);
  return decoding;
}

std::uint64_t AudioStream::decode_count() { return g_decode_count.load(); }

std::shared_future<std::shared_ptr<AudioStream>> AudioStream::load_async(std::string_view res_path) {
  return AudioServer::get().load_stream_async(res_path);
}

std::shared_ptr<AudioStream> AudioStream::load(std::string_view res_path) {
  return AudioServer::get().load_stream(res_path);
}

}  // namespace engine
