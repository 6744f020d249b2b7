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
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine::soft {

// Room a command may use while it runs; one per thread, kept between frames.
struct BandScratch {
  std::vector<std::uint32_t> texels;  // a row of sampled pixels
  std::vector<float> coverage;        // a soft stroke's coverage, zeroed between uses
  std::vector<int> coverage_rows;
};

// How many threads a software frame's pixel work is spread over (the caller's
// included); 1 draws every command at once, as it is recorded. By default the
// processors there are, at most 4.
int raster_threads();
void set_raster_threads(int threads);

class BandQueue {
 public:
  // `threads` as raster_threads(); 1 records nothing.
  explicit BandQueue(int threads);
  ~BandQueue();
  BandQueue(const BandQueue&) = delete;
  BandQueue& operator=(const BandQueue&) = delete;

  // Whether commands are recorded (else run at once).
  bool defers() const { return threads_ > 1; }
  bool empty() const { return commands_.empty(); }

  // A command that writes rows [y0, y1) only: `run(ya, yb, scratch)` does the
  // rows [ya, yb) of them it is given.
  template <class F>
  void add(int y0, int y1, F&& run) {
    if (y1 <= y0) return;
    using Fn = std::decay_t<F>;
    if (!defers()) {
      run(y0, y1, own_scratch());
      return;
    }
    void* at = allocate(sizeof(Fn), alignof(Fn));
    Fn* fn = new (at) Fn(std::forward<F>(run));
    Command c;
    c.y0 = y0;
    c.y1 = y1;
    c.object = fn;
    c.run = [](void* o, int ya, int yb, BandScratch& s) { (*static_cast<Fn*>(o))(ya, yb, s); };
    c.destroy = std::is_trivially_destructible_v<Fn> ? nullptr : +[](void* o) { static_cast<Fn*>(o)->~Fn(); };
    commands_.push_back(c);
  }

  // Runs every recorded command, band by band over the threads, and returns
  // once all are done.
  void run();
  // How many times run() has found commands to run (for tests and benches).
  std::uint64_t runs() const { return runs_; }

 private:
  struct Command {
    int y0, y1;
    void* object;
    void (*run)(void*, int, int, BandScratch&);
    void (*destroy)(void*);
  };
  static BandScratch& own_scratch();  // the calling thread's
  void* allocate(size_t bytes, size_t align);
  void release();

  int threads_;
  std::vector<Command> commands_;
  // Command objects, in blocks that stay for the next frame.
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::vector<size_t> block_sizes_;
  size_t block_ = 0, used_ = 0;
  std::uint64_t runs_ = 0;
};

}  // namespace engine::soft
