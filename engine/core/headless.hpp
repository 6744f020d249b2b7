#pragma once
// Runs a tree with no window and no sound on a manual clock: each frame
// advances real time by exactly `frame_seconds` (1/60 s by default), so one
// frame holds one physics step at any time scale and runs are deterministic.
#include <functional>

#include "engine/core/input_event.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/scene_tree.hpp"

namespace engine {

class HeadlessDriver {
 public:
  explicit HeadlessDriver(SceneTree& tree, double frame_seconds = 1.0 / 60.0)
      : tree_(tree), frame_seconds_(frame_seconds) {
    set_manual_real_clock(true);
  }

  void frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      advance_manual_real_clock_usec(static_cast<std::uint64_t>(frame_seconds_ * 1e6 + 0.5));
      tree_.iteration(frame_seconds_);
    }
  }
  // Runs frames until `real_seconds` of real time have passed.
  void run_real_seconds(double real_seconds) {
    int frames = static_cast<int>(real_seconds / frame_seconds_ + 0.5);
    frame(frames);
  }
  // Runs until pred() holds (checked after each frame) or max_frames ran; true when it held.
  bool run_until(const std::function<bool()>& pred, int max_frames) {
    for (int i = 0; i < max_frames; ++i) {
      frame();
      if (pred()) return true;
    }
    return false;
  }
  void press(Vec2 pos, MouseButton b = MouseButton::Left) { tree_.push_input(InputEvent::mouse_button(pos, b, true)); }
  void release(Vec2 pos, MouseButton b = MouseButton::Left) { tree_.push_input(InputEvent::mouse_button(pos, b, false)); }
  // A press and a release, each followed by one frame.
  void click(Vec2 pos, MouseButton b = MouseButton::Left) {
    tree_.push_input(InputEvent::mouse_motion(pos, {}));
    press(pos, b);
    frame();
    release(pos, b);
    frame();
  }
  void key(int keycode, bool pressed = true, bool echo = false, bool ctrl = false) {
    tree_.push_input(InputEvent::key(keycode, pressed, echo, ctrl));
  }
  double frame_seconds() const { return frame_seconds_; }
  SceneTree& tree() { return tree_; }

 private:
  SceneTree& tree_;
  double frame_seconds_;
};

}  // namespace engine
