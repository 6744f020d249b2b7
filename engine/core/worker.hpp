#pragma once
// Background threads that take jobs in the order they come, for work that
// must not hold a frame (decoding): one thread runs them one after another,
// several side by side. They live as long as their owner; the decoders'
// owners live for the whole run, so decoding threads are started once, not
// once per file (a thread that ends leaves the decoders' per-thread error
// buffers behind).
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace engine {

class BackgroundWorker {
 public:
  explicit BackgroundWorker(unsigned threads = 1) : thread_count_(threads == 0 ? 1 : threads) {}
  BackgroundWorker(const BackgroundWorker&) = delete;
  BackgroundWorker& operator=(const BackgroundWorker&) = delete;
  ~BackgroundWorker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  unsigned thread_count() const { return thread_count_; }

  // Runs `job` on a worker thread (all are started at the first job) and answers its result.
  template <typename F>
  std::shared_future<std::invoke_result_t<F>> submit(F job) {
    using R = std::invoke_result_t<F>;
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(job));
    std::shared_future<R> result = task->get_future().share();
    {
      std::lock_guard lock(mutex_);
      if (threads_.empty())
        for (unsigned i = 0; i < thread_count_; ++i) threads_.emplace_back([this] { run(); });
      jobs_.emplace_back([task] { (*task)(); });
    }
    wake_.notify_one();
    return result;
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, nothing left
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  const unsigned thread_count_;
  std::vector<std::thread> threads_;
};

// The threads files decode on ahead of use, images and sounds alike (up to
// DECODE_THREADS, leaving a core to the game): one pool, so decodes asked for
// together share the cores in the order asked. A melee's first start waits
// for all its fighters' files, so the more cores decode them the sooner it
// starts; they share the decode heap, so more threads cost no more memory.
// Never destroyed: a job may still run while the process ends.
constexpr unsigned DECODE_THREADS = 8;
BackgroundWorker& decode_workers();

}  // namespace engine
