#pragma once
// Pixel work of a software frame spread over a few threads. The canvas works
// out each draw on its own thread (cache look-ups, shapes, clips) and records
// what is left, the loop over the draw's rows, as a command; the commands run
// later in the order they were recorded, once for every horizontal band of the
// frame, each band on whichever thread takes it and each run limited to its
// band's rows. Every row of a draw is worked out from the draw alone, never
// from the rows before it, so a pixel receives the same operations in the
// same order as drawing at once would give: the frame is bit for bit the same
// whatever the number of threads.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine::soft {

// Room a command may use while it runs; one per thread, kept between frames.
struct BandScratch {
  std::vector<std::uint32_t> texels;  // a row of sampled pixels
  std::vector<float> coverage;        // a soft stroke's coverage, zeroed between uses
  std::vector<int> coverage_rows;
  std::vector<float> walk_s, walk_t;  // a turned image's row of texture coordinates
};

// How many threads draw a software frame's pixels while the drawing thread
// records them (it joins them at the end); 1: none, the drawing thread draws
// each command at once, as it is recorded. By default the processors there
// are, at most 3: three keep up with what one thread records of a full
// melee, and more only compete with the rest of the machine.
int raster_threads();
void set_raster_threads(int threads);

class BandQueue {
 public:
  // `threads` as raster_threads(); 1 records nothing. `rows` is the height of
  // the pixels the commands write.
  BandQueue(int threads, int rows);
  ~BandQueue();
  BandQueue(const BandQueue&) = delete;
  BandQueue& operator=(const BandQueue&) = delete;

  // Whether commands are recorded (else run at once).
  bool defers() const { return threads_ > 1; }
  bool empty() const { return count_ == 0; }

  // A command that writes rows [y0, y1) only: `run(ya, yb, scratch)` does the
  // rows [ya, yb) of them it is given. The threads start on the commands
  // while more are recorded.
  template <class F>
  void add(int y0, int y1, F&& run) {
    y0 = y0 < 0 ? 0 : y0;
    y1 = y1 > rows_ ? rows_ : y1;
    if (y1 <= y0) return;
    using Fn = std::decay_t<F>;
    if (!defers()) {
      run(y0, y1, own_scratch());
      return;
    }
    if (count_ == kChunkSize * kMaxChunks) this->run();
    void* at = allocate(sizeof(Fn), alignof(Fn));
    Fn* fn = new (at) Fn(std::forward<F>(run));
    Command& c = slot(count_);
    c.y0 = y0;
    c.y1 = y1;
    c.object = fn;
    c.run = [](void* o, int ya, int yb, BandScratch& s) { (*static_cast<Fn*>(o))(ya, yb, s); };
    c.destroy = std::is_trivially_destructible_v<Fn> ? nullptr : +[](void* o) { static_cast<Fn*>(o)->~Fn(); };
    ++count_;
    if (count_ - shown_ >= kBatch) publish();
  }

  // `items` where a command may read them until it has run: a copy kept
  // with the commands, or `items` themselves when commands run at once.
  template <class T>
  std::span<const T> keep(std::span<const T> items) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    if (!defers() || items.empty()) return items;
    T* at = static_cast<T*>(allocate(sizeof(T) * items.size(), alignof(T)));
    std::memcpy(static_cast<void*>(at), items.data(), sizeof(T) * items.size());
    return {at, items.size()};
  }

  // Runs every recorded command and returns once all are done.
  void run();
  // How many times run() has found commands to run (for tests and benches).
  std::uint64_t runs() const { return runs_; }

  struct Command {
    int y0, y1;
    void* object;
    void (*run)(void*, int, int, BandScratch&);
    void (*destroy)(void*);
  };
  // The threads' side (band_raster.cpp).
  struct Stream;

 private:
  static constexpr size_t kChunkSize = 1024;
  static constexpr size_t kMaxChunks = 1024;
  static constexpr size_t kBatch = 32;  // commands handed over at a time
  static BandScratch& own_scratch();  // the calling thread's
  Command& slot(size_t i) {
    if (i / kChunkSize == chunks_.size()) chunks_.push_back(std::make_unique<Command[]>(kChunkSize));
    return chunks_[i / kChunkSize][i % kChunkSize];
  }
  void* allocate(size_t bytes, size_t align);
  // Hands the commands recorded so far to the threads (starting them).
  void publish();
  void release();

  int threads_;
  int rows_;
  // Command headers in chunks that never move (the threads read them as they
  // are added); the list of chunks is reserved once for the same reason.
  std::vector<std::unique_ptr<Command[]>> chunks_;
  size_t count_ = 0, shown_ = 0, woken_ = 0;
  std::unique_ptr<Stream> stream_;
  // Command objects, in blocks that stay for the next frame.
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::vector<size_t> block_sizes_;
  size_t block_ = 0, used_ = 0;
  std::uint64_t runs_ = 0;
};

}  // namespace engine::soft
