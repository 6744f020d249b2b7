#pragma once
// A decoded sound (MP3, OGG or WAV) and its length in seconds. Streams are
// shared: one file is decoded once and every player of it holds the same one.
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>

struct Mix_Chunk;

namespace engine {

// Decoded sounds the cache keeps once nothing plays them, least recently used
// out beyond this: room for every sound of the roster and the menus (about
// 32 MB at the mixer's format), so a battle after the first decodes none.
// The silent backend keeps only lengths, which cost nothing against it.
constexpr std::size_t DECODED_SOUND_BUDGET_BYTES = std::size_t{64} << 20;

class AudioStream {
 public:
  // The stream of a resource path under the data root. A path without an
  // extension tries ".ogg", ".mp3" and ".wav" in turn. Null, with a warning,
  // when no file matches or it cannot be decoded.
  static std::shared_ptr<AudioStream> load(std::string_view res_path);
  // How many files have been decoded in this process (a loaded stream is
  // never decoded again); lets tests and tools see that nothing decodes mid-play.
  static std::uint64_t decode_count();
  // Starts decoding on a worker thread and returns at once (long music would
  // hold a frame). Ready at once for a stream already loaded; once ready, the
  // next `load` of the path returns the stream without decoding again.
  static std::shared_future<std::shared_ptr<AudioStream>> load_async(std::string_view res_path);

  AudioStream(std::string file, double length, Mix_Chunk* chunk);
  ~AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  // The file it was decoded from.
  const std::string& get_path() const { return file_; }
  // Seconds; 0 when the length cannot be known (no decoder for the format).
  double get_length() const { return length_; }

  // The samples at the mixer's format; null on the silent backend, which
  // keeps only the length.
  Mix_Chunk* chunk() const { return chunk_; }

 private:
  std::string file_;
  double length_ = 0.0;
  Mix_Chunk* chunk_ = nullptr;
};

}  // namespace engine
