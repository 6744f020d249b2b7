/*
 * Decodes the same sound files with decode_sound_chunk and with SDL_mixer and requires equal
 * outcomes. Chunks from both sides go through one helper that copies out samples and volume and
 * frees the chunk, so the comparison works on plain values. One test walks two data folders, takes
 * SDL_mixer's results first and then decodes on four threads; the other feeds both decoders
 * damaged files written to a scratch folder. The fixture stops a test early if the audio server
 * cannot decode.
 */
#include "engine/audio/sound_decoder.hpp"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_server.hpp"
#include "support/scratch_dir.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct Decoded {
  bool ok = false;
  std::vector<Uint8> bytes;
  int volume = 0;
};

// Frees the chunk with the function paired to its decoder, so the caller must not touch it
// afterwards. A null chunk gives ok == false with no bytes and volume 0.
Decoded take(Mix_Chunk* chunk, void (*free)(Mix_Chunk*)) {
  Decoded d;
  if (!chunk) return d;
  d.ok = true;
  d.bytes.assign(chunk->abuf, chunk->abuf + chunk->alen);
  d.volume = chunk->volume;
  free(chunk);
  return d;
}

Decoded by_sdl_mixer(const std::string& file) { return take(Mix_LoadWAV(file.c_str()), Mix_FreeChunk); }

Decoded by_ours(const std::string& file) {
  std::string error;
  return take(decode_sound_chunk(file, error), free_sound_chunk);
}

// Reports where two decodes part, rather than a megabyte dump.
void expect_same(const Decoded& ours, const Decoded& mixer, const std::string& what) {
  // A failed ASSERT leaves only this helper, so the caller goes on to its next file. Equal sizes
  // must be settled before the loop indexes both vectors.
  ASSERT_EQ(ours.ok, mixer.ok) << what;
  ASSERT_EQ(ours.bytes.size(), mixer.bytes.size()) << what;
  for (std::size_t i = 0; i < ours.bytes.size(); ++i)
    ASSERT_EQ(ours.bytes[i], mixer.bytes[i]) << what << ": first different byte at " << i;
  EXPECT_EQ(ours.volume, mixer.volume) << what;
}

class SoundDecoder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AudioServer::get().can_decode()) << "the dummy driver should still give SDL_mixer's decoders";
  }
};

}  // namespace

// What plays must not change: every sound we ship decodes to exactly the
// samples SDL_mixer gives, also when many decode at once.
TEST_F(SoundDecoder, EveryShippedSoundDecodesToTheBytesSdlMixerGives) {
  std::vector<std::string> files;
  for (const fs::path& root : {fs::path(ARENA_DATA_ROOT) / "assets", fs::path(ARENA_DATA_ROOT) / "tests/engine/audio/data"})
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".ogg" || ext == ".mp3" || ext == ".wav")) files.push_back(entry.path());
    }
  ASSERT_FALSE(files.empty());

  std::vector<Decoded> expected;
  for (const std::string& f : files) expected.push_back(by_sdl_mixer(f));
  // Sized up front so that the threads write to separate elements and the vector never reallocates
  // under them.
  std::vector<Decoded> ours(files.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // The atomic increment hands each index to one thread. With 10 files, the threads stop on
      // drawing 10, 11, 12 and 13.
      for (std::size_t i; (i = next++) < files.size();) ours[i] = by_ours(files[i]);
    });
  for (std::thread& t : threads) t.join();

  for (std::size_t i = 0; i < files.size(); ++i) {
    // Two failed decodes would compare equal, so success is checked separately.
    EXPECT_TRUE(expected[i].ok) << files[i] << " should decode at all";
    expect_same(ours[i], expected[i], files[i]);
  }
}

// A damaged Vorbis file gives what SDL_mixer gives for it: the same samples,
// or nothing and an error.
TEST_F(SoundDecoder, DamagedVorbisFilesDecodeAsSdlMixerDecodesThem) {
  std::ifstream in(fs::path(ARENA_DATA_ROOT) / "tests/engine/audio/data/tone_250ms.ogg", std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Also stops here if the file could not be read, since whole is then empty.
  ASSERT_GT(whole.size(), 1000u);
  std::string flipped = whole;
  flipped[whole.size() / 2] = static_cast<char>(flipped[whole.size() / 2] ^ 0x5a);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"cut in half", whole.substr(0, whole.size() / 2)},
      {"headers only", whole.substr(0, 200)},
      {"a byte flipped mid-stream", flipped},
      {"an Ogg page mark and nothing of Vorbis", "OggS" + std::string(600, '\x11')},
      {"empty", ""},
  };
  ScratchDir scratch;
  for (const Case& c : cases) {
    const fs::path file = scratch / (std::string(c.name) + ".ogg");
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // either decoder opens it.
    std::ofstream(file, std::ios::binary) << c.bytes;
    std::string error;
    Mix_Chunk* chunk = decode_sound_chunk(file, error);
    // Noted now because take frees the chunk.
    const bool decoded = chunk != nullptr;
    const Decoded ours = take(chunk, free_sound_chunk);
    if (!decoded) {
      EXPECT_FALSE(error.empty()) << c.name;
    }
    expect_same(ours, by_sdl_mixer(file), c.name);
  }
}
