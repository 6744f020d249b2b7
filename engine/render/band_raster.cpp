#include "engine/render/band_raster.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::soft {

namespace {

constexpr int kMaxThreads = 16;
constexpr size_t kBlockBytes = size_t{64} << 10;

int default_threads() {
  if (const char* env = std::getenv("ARENA_RASTER_THREADS")) {
    const int n = std::atoi(env);
    if (n >= 1) return std::min(n, kMaxThreads);
  }
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 3u));
}

std::atomic<int> chosen_threads{0};

thread_local BandScratch thread_scratch;

inline void cpu_relax() {
#if defined(__SSE2__)
  _mm_pause();
#endif
}

}  // namespace

// One frame's (or part of a frame's) commands as the threads see them. A
// band is worked on by one thread at a time, which runs the commands handed
// over since that band's last run on its rows, in order; any thread may take
// any band that has commands waiting, so a thread held up elsewhere delays
// only the band it holds, and the recording thread helps once it is done.
struct BandQueue::Stream {
  // Each on a cache line of its own: threads poll them all the time.
  struct alignas(64) Band {
    std::atomic<bool> taken{false};
    std::atomic<size_t> cursor{0};  // commands run on this band so far
  };
  const BandQueue* queue = nullptr;
  alignas(64) std::atomic<size_t> published{0};
  std::atomic<bool> closed{false};
  alignas(64) std::atomic<int> sleepers{0};
  std::mutex mutex;
  std::condition_variable more, done;
  int active = 0;  // threads still at it (under the mutex)
  int workers = 1, bands = 1, band_rows = 1, rows = 0;
  std::unique_ptr<Band[]> band;
  bool running = false;  // whether the threads have it (the recording thread's view)

  // Runs waiting commands on bands it can take, from band `start` on; false when it found none.
  bool help(int start);
  void work(int worker);
  void wake() {
    if (sleepers.load() == 0) return;
    std::lock_guard lock(mutex);
    more.notify_all();
  }
};

namespace {

// Threads that wait for a stream to work on.
class Pool {
 public:
  static Pool& get() {
    static Pool pool;
    return pool;
  }
  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  // Hands `stream` to its threads; false when another stream has them.
  bool start(BandQueue::Stream& stream) {
    if (!busy_.try_lock()) return false;
    {
      std::lock_guard lock(mutex_);
      while (static_cast<int>(workers_.size()) < stream.workers) {
        const size_t index = workers_.size();
        workers_.emplace_back([this, index] { loop(index); });
      }
      stream_ = &stream;
      wanted_ = stream.workers;
      ++generation_;
    }
    wake_.notify_all();
    return true;
  }
  // After the stream's threads are done with it.
  void finish() { busy_.unlock(); }

 private:
  void loop(size_t index) {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      if (static_cast<int>(index) >= wanted_) continue;
      BandQueue::Stream* stream = stream_;
      lock.unlock();
      stream->work(static_cast<int>(index));
      lock.lock();
    }
  }

  std::mutex busy_;  // held while a stream runs
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::thread> workers_;
  std::uint64_t generation_ = 0;
  bool stop_ = false;
  BandQueue::Stream* stream_ = nullptr;
  int wanted_ = 0;
};

}  // namespace

bool BandQueue::Stream::help(int start) {
  bool found = false;
  BandScratch& scratch = thread_scratch;
  for (int k = 0; k < bands; ++k) {
    Band& bd = band[(start + k) % bands];
    const size_t to = published.load(std::memory_order_acquire);
    if (bd.cursor.load(std::memory_order_relaxed) >= to) continue;
    if (bd.taken.exchange(true, std::memory_order_acquire)) continue;
    const size_t from = bd.cursor.load(std::memory_order_relaxed);
    if (from < to) {
      found = true;
      const int b = static_cast<int>(&bd - band.get());
      const int a = b * band_rows, e = std::min(rows, a + band_rows);
      for (size_t i = from; i < to; ++i) {
        const Command& c = queue->chunks_[i / kChunkSize][i % kChunkSize];
        const int ya = std::max(a, c.y0), yb = std::min(e, c.y1);
        if (ya < yb) c.run(c.object, ya, yb, scratch);
      }
      bd.cursor.store(to, std::memory_order_release);
    }
    bd.taken.store(false, std::memory_order_release);
  }
  return found;
}

void BandQueue::Stream::work(int worker) {
  // Each thread starts where its share of the bands begins.
  const int start = worker * bands / (workers + 1);
  for (;;) {
    if (help(start)) continue;
    // Closed, what is left is held by threads that look again once done with it.
    if (closed.load(std::memory_order_acquire)) break;
    // The next commands usually follow within microseconds; sleep only after that.
    const size_t seen = published.load(std::memory_order_acquire);
    bool moved = false;
    for (int spin = 0; spin < 200 && !moved; ++spin) {
      cpu_relax();
      moved = published.load(std::memory_order_acquire) != seen || closed.load(std::memory_order_acquire);
    }
    if (moved) continue;
    sleepers.fetch_add(1);
    {
      std::unique_lock lock(mutex);
      more.wait(lock, [&] { return published.load() != seen || closed.load(); });
    }
    sleepers.fetch_sub(1);
  }
  std::lock_guard lock(mutex);
  if (--active == 0) done.notify_all();
}

int raster_threads() {
  int n = chosen_threads.load();
  if (n == 0) {
    n = default_threads();
    chosen_threads.store(n);
  }
  return n;
}

void set_raster_threads(int threads) { chosen_threads.store(std::clamp(threads, 1, kMaxThreads)); }

BandQueue::BandQueue(int threads, int rows) : threads_(std::clamp(threads, 1, kMaxThreads)), rows_(std::max(rows, 0)) {
  if (!defers()) return;
  chunks_.reserve(kMaxChunks);
  stream_ = std::make_unique<Stream>();
  stream_->queue = this;
  stream_->workers = threads_;
  // A few bands per thread, spread over the frame, so no thread gets only the busy middle.
  constexpr int kMinRows = 8;
  stream_->rows = rows_;
  stream_->bands = std::clamp(rows_ / kMinRows, 1, threads_ * 4);
  stream_->band_rows = std::max(1, (rows_ + stream_->bands - 1) / stream_->bands);
  stream_->band = std::make_unique<Stream::Band[]>(static_cast<size_t>(stream_->bands));
}

BandQueue::~BandQueue() { run(); }

BandScratch& BandQueue::own_scratch() { return thread_scratch; }

void* BandQueue::allocate(size_t bytes, size_t align) {
  for (;;) {
    if (block_ < blocks_.size()) {
      const size_t at = (used_ + align - 1) / align * align;
      if (at + bytes <= block_sizes_[block_]) {
        used_ = at + bytes;
        return blocks_[block_].get() + at;
      }
      ++block_;
      used_ = 0;
      continue;
    }
    const size_t size = std::max(kBlockBytes, bytes + align);
    blocks_.push_back(std::make_unique<std::byte[]>(size));
    block_sizes_.push_back(size);
  }
}

void BandQueue::publish() {
  if (count_ == shown_) return;
  shown_ = count_;
  Stream& s = *stream_;
  if (s.running) {
    s.published.store(count_);
    // Sleeping threads are woken for a good handful of commands, not for each hand-over.
    if (count_ - woken_ >= 4 * kBatch) {
      woken_ = count_;
      s.wake();
    }
    return;
  }
  s.published.store(count_);
  s.closed.store(false);
  s.active = s.workers;
  woken_ = count_;
  if (Pool::get().start(s)) {
    s.running = true;
    return;
  }
  // The threads are drawing another frame (a target drawn while this one
  // records): this one draws its commands itself, as they come.
  BandScratch& scratch = own_scratch();
  for (size_t i = 0; i < count_; ++i) {
    const Command& c = chunks_[i / kChunkSize][i % kChunkSize];
    c.run(c.object, c.y0, c.y1, scratch);
  }
  release();
  threads_ = 1;
}

void BandQueue::release() {
  for (size_t i = 0; i < count_; ++i) {
    const Command& c = chunks_[i / kChunkSize][i % kChunkSize];
    if (c.destroy) c.destroy(c.object);
  }
  count_ = 0;
  shown_ = 0;
  block_ = 0;
  used_ = 0;
}

void BandQueue::run() {
  if (count_ == 0) return;
  ++runs_;
  publish();
  if (count_ == 0) return;  // drawn on this thread
  Stream& s = *stream_;
  s.closed.store(true);
  {
    std::lock_guard lock(s.mutex);
    s.more.notify_all();
  }
  // This thread takes bands too until none is left (those held are finished by their holders).
  const int start = s.workers * s.bands / (s.workers + 1);
  while (s.help(start)) {
  }
  {
    std::unique_lock lock(s.mutex);
    s.done.wait(lock, [&] { return s.active == 0; });
  }
  s.running = false;
  s.published.store(0);
  for (int b = 0; b < s.bands; ++b) s.band[b].cursor.store(0);
  Pool::get().finish();
  release();
}

}  // namespace engine::soft
