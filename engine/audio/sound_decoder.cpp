#include "engine/audio/sound_decoder.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <vorbis/vorbisfile.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "engine/audio/audio_server.hpp"

namespace engine {

namespace {

// SDL_mixer's loaders are not safe to run side by side: two MP3s decoding at
// once on a busy machine now and then fail with "Unrecognized audio format".
// Its decodes therefore take turns.
std::mutex g_mixer_decode_mutex;

Mix_Chunk* decode_with_mixer(const std::string& file, std::string& error) {
  std::lock_guard<std::mutex> turn(g_mixer_decode_mutex);
  Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
  if (!chunk) error = Mix_GetError();
  return chunk;
}

bool starts_as_ogg(const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  char magic[4] = {};
  const bool ogg = std::fread(magic, 1, 4, f) == 4 && std::memcmp(magic, "OggS", 4) == 0;
  std::fclose(f);
  return ogg;
}

// SDL_mixer loops a Vorbis file between its LOOP* comments, even as a chunk;
// such files are left to it.
bool has_loop_tags(OggVorbis_File& vf) {
  const vorbis_comment* vc = ov_comment(&vf, -1);
  if (!vc) return false;
  for (int i = 0; i < vc->comments; ++i)
    if (vc->comment_lengths[i] >= 4 && SDL_strncasecmp(vc->user_comments[i], "LOOP", 4) == 0) return true;
  return false;
}

// Our samples have pages of their own: decoded on several threads, then
// dropped at once on the silent backend or kept for the session, they would
// otherwise leave holes in every thread's heap that the images decoded
// there too pin in place.
std::size_t whole_pages(std::size_t bytes) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

Uint8* map_pages(std::size_t bytes) {
  void* p = ::mmap(nullptr, whole_pages(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<Uint8*>(p);
}

Uint8* remap_pages(Uint8* samples, std::size_t from, std::size_t to) {
  void* p = ::mremap(samples, whole_pages(from), whole_pages(to), MREMAP_MAYMOVE);
  return p == MAP_FAILED ? nullptr : static_cast<Uint8*>(p);
}

void unmap_pages(Uint8* samples, std::size_t bytes) {
  if (samples) ::munmap(samples, whole_pages(bytes));
}

struct VorbisFile {
  OggVorbis_File vf{};
  bool open = false;
  ~VorbisFile() {
    if (open) ov_clear(&vf);
  }
};

// Decodes as SDL_mixer's Vorbis player does when it loads a chunk: seek to 0,
// read blocks of the mixer's buffer size, and convert each through an
// SDL_AudioStream to the mixer's format. Null when the file is not one this
// path gives the same bytes for (the caller then asks SDL_mixer).
Mix_Chunk* decode_vorbis(const std::string& file) {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&rate, &format, &channels) == 0) return nullptr;
  VorbisFile in;
  if (ov_fopen(file.c_str(), &in.vf) != 0) return nullptr;
  in.open = true;
  if (ov_streams(&in.vf) != 1 || has_loop_tags(in.vf)) return nullptr;
  const vorbis_info* info = ov_info(&in.vf, -1);
  if (!info || info->channels <= 0) return nullptr;
  if (ov_time_seek(&in.vf, 0.0) != 0) return nullptr;

  SDL_AudioStream* convert =
      SDL_NewAudioStream(AUDIO_S16, info->channels, static_cast<int>(info->rate), format, channels, rate);
  if (!convert) return nullptr;
  // SDL_mixer reads a block of the mixer's buffer size; ov_read answers at
  // most one packet anyway, but the same size keeps the same calls.
  const int out_frame = SDL_AUDIO_BITSIZE(format) / 8 * channels;
  std::vector<char> block(static_cast<std::size_t>(AudioServer::MIX_BUFFER_FRAMES) * sizeof(Sint16) * info->channels);
  // Room for the whole sound at once, as its length is known; grows if not.
  const ogg_int64_t frames = ov_pcm_total(&in.vf, -1);
  std::size_t capacity = frames > 0 ? static_cast<std::size_t>(
                                          static_cast<double>(frames) * rate / static_cast<double>(info->rate) + 64) *
                                          static_cast<std::size_t>(out_frame)
                                    : std::size_t{1} << 16;
  Uint8* samples = map_pages(capacity);
  std::size_t length = 0;
  bool failed = samples == nullptr;
  auto drain = [&] {
    while (!failed) {
      if (length == capacity) {
        Uint8* grown = remap_pages(samples, capacity, capacity * 2);
        if (!grown) {
          failed = true;
          break;
        }
        samples = grown;
        capacity *= 2;
      }
      const int got = SDL_AudioStreamGet(convert, samples + length, static_cast<int>(capacity - length));
      if (got < 0) failed = true;
      if (got <= 0) break;
      length += static_cast<std::size_t>(got);
    }
  };
  int section = 0;
  while (!failed) {
    const long read = ov_read(&in.vf, block.data(), static_cast<int>(block.size()), SDL_BYTEORDER == SDL_BIG_ENDIAN, 2,
                              1, &section);
    // A hole or a bad packet: SDL_mixer's own handling decides what is kept.
    if (read < 0 || section != 0) failed = true;
    if (failed) break;
    if (read == 0) {
      SDL_AudioStreamFlush(convert);
      drain();
      break;
    }
    if (SDL_AudioStreamPut(convert, block.data(), static_cast<int>(read)) != 0) failed = true;
    drain();
  }
  SDL_FreeAudioStream(convert);
  if (failed || length == 0) {
    unmap_pages(samples, capacity);
    return nullptr;
  }
  if (whole_pages(length) < whole_pages(capacity)) {
    if (Uint8* fitted = remap_pages(samples, capacity, length)) samples = fitted;
  }
  auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
  if (!chunk) {
    unmap_pages(samples, length);
    return nullptr;
  }
  chunk->allocated = 0;  // the samples are ours (free_sound_chunk), not SDL_mixer's
  chunk->abuf = samples;
  chunk->alen = static_cast<Uint32>(length);
  chunk->volume = MIX_MAX_VOLUME;
  return chunk;
}

}  // namespace

Mix_Chunk* decode_sound_chunk(const std::string& file, std::string& error) {
  if (starts_as_ogg(file))
    if (Mix_Chunk* chunk = decode_vorbis(file)) return chunk;
  return decode_with_mixer(file, error);
}

void free_sound_chunk(Mix_Chunk* chunk) {
  if (!chunk) return;
  Uint8* own = chunk->allocated ? nullptr : chunk->abuf;
  const std::size_t bytes = chunk->alen;
  Mix_FreeChunk(chunk);  // halts any channel still playing it first
  unmap_pages(own, bytes);
}

bool decodes_side_by_side(const std::string& file) {
  std::string ext = std::filesystem::path(file).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".ogg";
}

}  // namespace engine
