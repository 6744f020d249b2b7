#pragma once
// Node-owned C++20 coroutine tasks.
//
//   engine::Task MyAbility::sequence() {
//     int seq = ++sequence_;
//     co_await engine::wait_seconds(0.6);            // game time
//     if (seq != sequence_) co_return;               // logical cancel
//     co_await engine::wait_seconds(1.2, engine::TimeMode::Real);
//     auto [amount] = co_await engine::wait_signal(hit_signal);
//   }
//   node->start_task(sequence());
//
// A started task runs to its first suspension. When its owner node is freed the
// task is destroyed and never resumed. A task can co_await another task.
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <tuple>

#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/signal.hpp"

namespace engine {

class Task {
 public:
  struct promise_type {
    Node* owner = nullptr;
    std::shared_ptr<bool> alive;  // shared by the whole chain of awaited tasks
    std::coroutine_handle<> continuation;
    std::uint64_t slot_id = 0;  // non-zero for a top-level task held by its owner

    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto& p = h.promise();
        if (p.continuation) return p.continuation;
        // A top-level task: its owner drops (and destroys) it now.
        if (p.owner && p.slot_id) p.owner->_task_finished(p.slot_id);
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() {
    if (handle_) handle_.destroy();
  }

  // Awaiting a task runs it inside the awaiting task's owner and lifetime.
  struct Awaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
      child.promise().owner = parent.promise().owner;
      child.promise().alive = parent.promise().alive;
      child.promise().continuation = parent;
      return child;
    }
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

  Handle release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

 private:
  Handle handle_;
};

// --- awaitables ---

namespace detail {
inline SceneTree* tree_of(Task::promise_type& p) {
  if (p.owner && p.owner->get_tree()) return p.owner->get_tree();
  return SceneTree::current();
}
// Hands a suspended task to its tree's waits; false without a tree (nothing could resume it).
inline bool register_wait(std::coroutine_handle<Task::promise_type> h, SceneTree::Wait w) {
  SceneTree* tree = tree_of(h.promise());
  if (!tree) return false;
  w.handle = h;
  w.alive = h.promise().alive;
  w.alive_flag = h.promise().alive.get();
  w.owner = h.promise().owner ? h.promise().owner->get_instance_id() : 0;
  tree->add_wait(std::move(w));
  return true;
}
}  // namespace detail

struct WaitSeconds {
  double seconds;
  TimeMode mode;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<Task::promise_type> h) {
    SceneTree::Wait w;
    w.remaining = seconds;
    w.mode = mode;
    return detail::register_wait(h, std::move(w));  // no tree: go on at once
  }
  void await_resume() const noexcept {}
};
// Waits `seconds` on the given clock (game time by default).
inline WaitSeconds wait_seconds(double seconds, TimeMode mode = TimeMode::Game) { return {seconds, mode}; }

struct WaitFrames {
  int frames;
  bool physics;
  bool await_ready() const noexcept { return frames <= 0; }
  bool await_suspend(std::coroutine_handle<Task::promise_type> h) {
    SceneTree::Wait w;
    w.frames = frames;
    w.mode = physics ? TimeMode::Physics : TimeMode::Game;
    return detail::register_wait(h, std::move(w));
  }
  void await_resume() const noexcept {}
};
// Resumes after the next frame's process pass.
inline WaitFrames next_frame(int frames = 1) { return {frames, false}; }
// Resumes after the next physics step.
inline WaitFrames next_physics_step(int steps = 1) { return {steps, true}; }

template <typename... Args>
struct WaitSignal {
  Signal<Args...>* signal;
  std::optional<std::tuple<std::decay_t<Args>...>> result;
  bool await_ready() const noexcept { return signal == nullptr; }
  void await_suspend(std::coroutine_handle<Task::promise_type> h) {
    std::weak_ptr<bool> alive = h.promise().alive;
    Node* owner = h.promise().owner;
    signal->connect(
        [this, h, alive](Args... args) {
          auto a = alive.lock();
          if (!a || !*a) return;
          result.emplace(args...);
          h.resume();
        },
        owner, /*one_shot=*/true);
  }
  std::tuple<std::decay_t<Args>...> await_resume() {
    if (result) return std::move(*result);
    return {};
  }
};
// Resumes with the signal's arguments (as a tuple) at its next emission.
template <typename... Args>
WaitSignal<Args...> wait_signal(Signal<Args...>& signal) {
  return WaitSignal<Args...>{&signal, std::nullopt};
}

}  // namespace engine
