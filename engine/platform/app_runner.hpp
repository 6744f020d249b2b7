#pragma once
// The window loop: SDL start-up, one window with its renderer, the event pump
// (SDL events become engine InputEvents in logical coordinates, pushed into
// the tree), then tree.iteration(real delta) whose draw hook draws and shows
// the frame. Also the headless frame capture used by tests and tools.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/input_event.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/frame_signature.hpp"
#include "engine/render/render_target.hpp"

union SDL_Event;

namespace engine {

struct AppConfig {
  std::string title = "Comic Arena";
  int window_width = 1280;
  int window_height = 720;
  Vec2 logical_size{1280, 720};  // what the game lays itself out in
  bool resizable = true;
  // Draw in software: always when set; otherwise only on a machine without a
  // graphics device, where OpenGL would itself be a software rasteriser
  // (slower than ours, and far heavier) — unless `force_accelerated`.
  bool software_renderer = false;
  bool force_accelerated = false;
  int max_fps = 60;       // 0: as fast as the renderer presents
  // Draw and present every frame, also those that would show the picture
  // already in the window (which are skipped otherwise): for comparisons.
  bool redraw_unchanged = false;
  int max_frames = -1;    // stop after this many frames (smoke runs); -1: until quit
};

class AppRunner {
 public:
  AppRunner(SceneTree& tree, AppConfig config = {});
  ~AppRunner();
  AppRunner(const AppRunner&) = delete;
  AppRunner& operator=(const AppRunner&) = delete;

  // Starts SDL video and opens the window; false (logged) when it cannot.
  bool open();
  // Runs frames until the window closes, request_quit() or max_frames; returns the exit code.
  int run();
  // One frame: events, the tree's iteration with the real delta, drawing. False once quitting.
  bool step();
  void request_quit() { quit_ = true; }

  RenderTarget* target() const { return target_.get(); }
  // Frames drawn and presented, and frames skipped as unchanged.
  std::int64_t frames_drawn() const { return drawer_.frames_drawn(); }
  std::int64_t frames_skipped() const { return drawer_.frames_skipped(); }
  SDL_Window* window() const { return window_; }

  void set_logical_size(Vec2 size);
  void set_window_size(int w, int h);
  void set_window_position(int x, int y);
  // The part of the window's current screen not taken by task bars and docks.
  Rect2 get_usable_screen_area() const;

 private:
  void pump_events();

  SceneTree& tree_;
  AppConfig config_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<RenderTarget> target_;
  ChangedFrameDrawer drawer_;
  std::uint64_t last_counter_ = 0;
  std::int64_t frames_ = 0;
  bool quit_ = false;
  bool sdl_started_ = false;
  // Touch double taps (SDL reports clicks for mice only).
  std::uint32_t last_tap_ms_ = 0;
  Vec2 last_tap_pos_;
  std::int64_t primary_finger_ = -1;
  Vec2 last_touch_pos_;
};

// How window points map to the logical view (letterboxed fit).
struct InputMapping {
  Vec2 window_size;   // window points
  Vec2 output_size;   // renderer pixels (larger on high-density screens)
  Transform2D output_to_logical;
  Vec2 map(Vec2 window_point) const;
};

// One SDL event as engine events (a wheel notch gives a press and a release);
// returns how many were written to `out` (at most 2). Finger events are not
// handled here: AppRunner tracks fingers itself.
int translate_sdl_event(const SDL_Event& e, const InputMapping& mapping, InputEvent out[2]);

// Headless: draws the tree once into a software surface of width × height
// pixels showing `logical` (0: the same size) and returns the pixels.
std::shared_ptr<Texture> capture_frame(SceneTree& tree, int width, int height, Vec2 logical = {});
bool capture_png(SceneTree& tree, const std::string& path, int width, int height, Vec2 logical = {});

}  // namespace engine
