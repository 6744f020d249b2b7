#include "engine/render/band_raster.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace engine::soft {

namespace {

constexpr int kMaxThreads = 16;
constexpr size_t kBlockBytes = size_t{64} << 10;

int default_threads() {
  if (const char* env = std::getenv("ARENA_RASTER_THREADS")) {
    const int n = std::atoi(env);
    if (n >= 1) return std::min(n, kMaxThreads);
  }
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

std::atomic<int> chosen_threads{0};

thread_local BandScratch thread_scratch;

// Threads that wait for bands to run; the caller runs bands too.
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

  // fn(band) for every band of [0, bands), on the caller and `helpers` threads.
  void run(int bands, const std::function<void(int)>& fn, int helpers) {
    std::lock_guard one_at_a_time(run_mutex_);
    {
      std::lock_guard lock(mutex_);
      while (static_cast<int>(workers_.size()) < helpers) {
        const size_t index = workers_.size();
        workers_.emplace_back([this, index] { loop(index); });
      }
      fn_ = &fn;
      bands_ = bands;
      next_.store(0);
      wanted_ = helpers;
      active_ = helpers;
      ++generation_;
    }
    wake_.notify_all();
    work(fn);
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return active_ == 0; });
    fn_ = nullptr;
  }

 private:
  void work(const std::function<void(int)>& fn) {
    for (int b = next_.fetch_add(1); b < bands_; b = next_.fetch_add(1)) fn(b);
  }
  void loop(size_t index) {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      if (static_cast<int>(index) >= wanted_) continue;
      const std::function<void(int)>* fn = fn_;
      lock.unlock();
      work(*fn);
      lock.lock();
      if (--active_ == 0) finished_.notify_one();
    }
  }

  std::mutex run_mutex_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::vector<std::thread> workers_;
  std::uint64_t generation_ = 0;
  bool stop_ = false;
  const std::function<void(int)>* fn_ = nullptr;
  int bands_ = 0;
  std::atomic<int> next_{0};
  int wanted_ = 0;
  int active_ = 0;
};

}  // namespace

int raster_threads() {
  int n = chosen_threads.load();
  if (n == 0) {
    n = default_threads();
    chosen_threads.store(n);
  }
  return n;
}

void set_raster_threads(int threads) { chosen_threads.store(std::clamp(threads, 1, kMaxThreads)); }

BandQueue::BandQueue(int threads) : threads_(std::clamp(threads, 1, kMaxThreads)) {}

BandQueue::~BandQueue() {
  run();
}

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

void BandQueue::release() {
  for (const Command& c : commands_)
    if (c.destroy) c.destroy(c.object);
  commands_.clear();
  block_ = 0;
  used_ = 0;
}

void BandQueue::run() {
  if (commands_.empty()) return;
  ++runs_;
  int top = commands_.front().y0, bottom = commands_.front().y1;
  for (const Command& c : commands_) {
    top = std::min(top, c.y0);
    bottom = std::max(bottom, c.y1);
  }
  // A few bands per thread, so a thread done with a sparse band takes another.
  constexpr int kMinRows = 8;
  const int rows = bottom - top;
  const int bands = std::clamp(rows / kMinRows, 1, threads_ * 4);
  const int band_rows = (rows + bands - 1) / bands;
  const std::function<void(int)> band = [&](int b) {
    const int a = top + b * band_rows, e = std::min(bottom, a + band_rows);
    BandScratch& scratch = thread_scratch;
    for (const Command& c : commands_) {
      const int ya = std::max(a, c.y0), yb = std::min(e, c.y1);
      if (ya < yb) c.run(c.object, ya, yb, scratch);
    }
  };
  if (bands == 1) {
    band(0);
  } else {
    Pool::get().run(bands, band, std::min(threads_, bands) - 1);
  }
  release();
}

}  // namespace engine::soft
