#pragma once
// The tree that drives everything: root, current scene, the frame loop with
// fixed physics steps, two clocks (game and real), timers, coroutine waits,
// tweens, deferred calls and frees, groups and input routing.
//
// Frame order (iteration()):
//  1. queued input: GUI hook first, then unhandled-input handlers in reverse tree order
//  2. physics steps (60 per real second, capped per frame), each:
//     a. physics integrate hook (bodies' callbacks + contact delivery)
//     b. physics-process callbacks in tree order; flush deferred calls and frees
//     c. physics solve hook; flush again
//     d. physics-time timers, waits and tweens advance
//  3. process callbacks with the scaled delta; game-time timers/waits/tweens by the
//     scaled delta, real-time ones by the unscaled delta
// The time scale is read once per frame, after the input: the frame's steps and
// its game clock agree, and a scale set during the frame acts from the next one.
// A timer or wait counts from the moment it starts: one started inside a step
// or a process callback is not credited with the part of the frame before it.
//  4. deferred calls (calls queued while flushing run in the same flush)
//  5. deferred frees
//  6. draw hook (when set)
#include <array>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/input_event.hpp"
#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/time_scale.hpp"

namespace engine {

class Tween;

// Which clock a timer, wait or tween follows.
enum class TimeMode {
  Game,           // scaled, per frame, halts while paused
  Physics,        // scaled, per physics step, halts while paused
  Real,           // unscaled, halts while paused
  RealAlways,     // unscaled, runs on while paused
};

enum class SceneChangeResult { Ok, CantOpen, CantCreate };

class SceneTree {
 public:
  static constexpr double PHYSICS_TICKS_PER_SECOND = 60.0;
  static constexpr int MAX_PHYSICS_STEPS_PER_FRAME = 8;

  SceneTree();
  ~SceneTree();
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  // The tree most recently created and still alive (there is one per run).
  static SceneTree* current();

  Node* root() const { return root_.get(); }
  Node* get_current_scene() const { return current_scene_; }
  // Builds the scene registered under `path` and makes it current; the old one is
  // freed at the next flush. Unknown path: CantOpen and the current scene stays.
  SceneChangeResult change_scene_to_path(const std::string& path);
  // Makes an already built scene current (the old one is freed at the flush).
  void change_scene_to_node(std::unique_ptr<Node> scene);
  Signal<Node*> scene_changed;
  // Moves each time a scene becomes current (input compares it across clicks).
  std::uint64_t get_scene_change_count() const { return scene_changes_; }

  // --- frame driving ---
  void iteration(double real_delta);
  void push_input(InputEvent event);
  std::uint64_t get_frame_count() const { return frame_count_; }
  std::uint64_t get_physics_step_count() const { return physics_steps_; }
  // Whether the tweens on `mode`'s clock were already walked in this frame (or
  // are being walked): a tween made now first moves in the next frame's walk.
  bool tweens_walked_this_frame(TimeMode mode) const {
    return (walked_tweens_ & (1u << static_cast<unsigned>(mode))) != 0;
  }

  // --- time ---
  TimeScale& time_scale() { return time_scale_; }
  double get_time_scale() const { return time_scale_.get(); }
  double get_game_time() const { return game_time_; }  // scaled seconds since start
  double get_real_time() const { return real_time_; }  // unscaled seconds since start
  // Inside a step: that step's length; elsewhere the length a step would have now.
  double get_physics_step_seconds() const {
    return in_physics_ ? current_step_ : (1.0 / PHYSICS_TICKS_PER_SECOND) * time_scale_.get();
  }
  // The game time of the present moment: during a step (its callbacks and
  // flushes), the end of that step (the game clock itself moves on after the
  // frame's steps); elsewhere get_game_time().
  double current_game_time() const;

  // --- pause ---
  void set_paused(bool paused) { paused_ = paused; }
  bool is_paused() const { return paused_; }

  // --- timers ---
  // One-shot timer; `owner` (optional) cancels it when freed. Returns an id for cancel_timer.
  std::uint64_t create_timer(double seconds, std::function<void()> callback, const Object* owner = nullptr,
                             TimeMode mode = TimeMode::Game);
  bool cancel_timer(std::uint64_t id);

  // --- deferred ---
  void call_deferred(std::function<void()> fn, const Object* owner = nullptr);
  void flush_deferred();  // calls then frees

  // --- groups ---
  std::vector<Node*> get_nodes_in_group(StringName group) const;

  // --- events ---
  Signal<Node*> node_added;
  Signal<Node*> node_removed;
  Signal<> process_frame;  // after process callbacks, before deferred calls
  Signal<> physics_frame;  // after each physics step
  // As the tree's items are gathered to be drawn: what is kept up to date only
  // for the eye (many short-lived effects) catches up with its clocks here.
  Signal<> drawing;

  // --- hooks filled by other engine layers ---
  std::function<void(double)> physics_integrate_hook;
  std::function<void(double)> physics_solve_hook;
  // Returns true when the GUI consumed the event.
  std::function<bool(InputEvent&)> gui_input_hook;
  std::function<void()> draw_hook;

  // --- internals used by coroutines and tweens ---
  struct Wait {
    double remaining = 0.0;
    TimeMode mode = TimeMode::Game;
    std::coroutine_handle<> handle;
    std::weak_ptr<bool> alive;
    // What `alive` points at, read only while it has not expired: every walk
    // asks each wait of its clock, and locking would count the task's owners up and down.
    const bool* alive_flag = nullptr;
    ObjectId owner = 0;
    int frames = -1;  // >= 0: wait for frames (or physics steps) instead of time
    double skip = 0.0;  // share of its clock's next advance that passed before it started
  };
  void add_wait(Wait wait);
  Tween* add_tween(std::unique_ptr<Tween> tween);
  void _on_node_entered(Node* node);
  void _on_node_exiting(Node* node);
  void _queue_free(std::unique_ptr<Node> node);
  void _mark_free(Node* node);

 private:
  void physics_step(double step);
  void advance_clock(TimeMode mode, double delta);
  double share_already_passed(TimeMode mode) const;
  void advance_frame_waits(bool physics);
  enum class WaitStep { Pending, Due };
  // The waits of one clock (time) or of frames or steps, each kept apart: a walk
  // reads only its own, in the order they were added.
  static constexpr std::size_t CLOCK_WAITS = static_cast<std::size_t>(TimeMode::RealAlways) + 1;  // one per clock
  static constexpr std::size_t FRAME_WAITS = CLOCK_WAITS, STEP_WAITS = CLOCK_WAITS + 1, WAIT_LISTS = CLOCK_WAITS + 2;
  static std::size_t wait_list_of(const Wait& w) {
    if (w.frames < 0) return static_cast<std::size_t>(w.mode);
    return w.mode == TimeMode::Physics ? STEP_WAITS : FRAME_WAITS;
  }
  template <typename Step>
  void resume_due_waits(std::size_t list, Step&& step);
  static bool wait_alive(const Wait& w) {
    if (w.alive.expired()) return false;
    if (w.alive_flag) return *w.alive_flag;
    auto alive = w.alive.lock();  // made without its flag
    return alive && *alive;
  }
  std::vector<Wait> due_spare_;  // the due list's storage, kept between walks
  template <typename Wants, typename Call>
  void run_pass(Node* start, Wants&& wants, Call&& call);
  void run_process(Node* node, double delta);
  void run_physics_process(Node* node, double delta);
  bool route_unhandled(Node* node, InputEvent& event);
  void flush_calls();
  void flush_frees();

  struct Timer {
    std::uint64_t id;
    double remaining;
    TimeMode mode;
    std::function<void()> callback;
    ObjectId owner;
    bool has_owner;
    double skip = 0.0;  // as Wait::skip
  };
  struct Deferred {
    std::function<void()> fn;
    ObjectId owner;
    bool has_owner;
  };

  std::unique_ptr<Node> root_;
  Node* current_scene_ = nullptr;  // a child of root_
  std::vector<InputEvent> input_queue_;
  std::vector<Timer> timers_;
  std::array<std::vector<Wait>, WAIT_LISTS> waits_;
  // A bit per clock that may have tweens: the other clocks skip the walk over
  // all of them (a melee keeps hundreds, nearly all on the game clock).
  unsigned clocks_with_tweens_ = 0;
  std::vector<std::unique_ptr<Tween>> tweens_;
  std::vector<Deferred> deferred_;
  std::vector<std::unique_ptr<Node>> free_queue_;
  std::vector<ObjectId> marked_free_;
  std::unordered_map<StringName, std::vector<Node*>> groups_;
  TimeScale time_scale_;
  double physics_accumulator_ = 0.0;
  double game_time_ = 0.0;
  double real_time_ = 0.0;
  std::uint64_t frame_count_ = 0;
  std::uint64_t physics_steps_ = 0;
  std::uint64_t next_timer_id_ = 1;
  bool paused_ = false;
  bool in_physics_ = false;
  bool stepping_ = false;       // from a step's start to the end of its flushes
  double current_step_ = 0.0;   // the running step's length
  double frame_scaled_ = 0.0;   // this frame's game-clock advance
  double frame_share_ = 0.0;    // share of this frame passed at the present moment
  unsigned advanced_clocks_ = 0;  // bits of the clocks already advanced in this frame
  unsigned walked_tweens_ = 0;    // bits of the clocks whose tweens were walked in this frame
  bool flushing_ = false;
  std::uint64_t structure_version_ = 0;
  std::uint64_t scene_changes_ = 0;
  bool scene_freed_ = false;  // a changed-away scene waits in the free queue
  std::vector<std::pair<Node*, ObjectId>> walk_buffer_;
  // Who the physics and process passes from the root call, in tree order,
  // kept while the root's subtree lists are valid and the pause stays as it was.
  struct RootPasses {
    bool valid = false;
    bool in_use = false;
    bool paused = false;
    std::vector<std::pair<Node*, ObjectId>> physics;
    std::vector<std::pair<Node*, ObjectId>> process;
  };
  RootPasses root_passes_;
  template <typename Call>
  void run_root_pass(bool physics, Call&& call);
  template <typename Call>
  void run_entries(const std::vector<std::pair<Node*, ObjectId>>& list, bool physics, std::uint64_t version,
                   Call& call);
  // Marks an entry that stands for the lists of the node it names (see refer_to_lists);
  // alone, it marks a hole left by a freed child (see patch_by_child).
  static constexpr std::uintptr_t LISTS_TAG = 1;
  static bool patch_by_child(Node::PassCache& c, const std::vector<Node*>& redo, ProcessMode mode, bool paused);
  static void refer_to_lists(Node* node, std::vector<std::pair<Node*, ObjectId>>& physics,
                             std::vector<std::pair<Node*, ObjectId>>& process);
  // keep = false: `node` keeps no share of its own (its parent keeps it).
  static void collect_both(Node* node, ProcessMode inherited, bool paused,
                           std::vector<std::pair<Node*, ObjectId>>& physics,
                           std::vector<std::pair<Node*, ObjectId>>& process, bool keep = true);
  static void collect_by_child(Node* node, ProcessMode inherited, ProcessMode mode, bool paused, bool own_physics,
                               bool own_process);

  friend class Node;
};

}  // namespace engine
