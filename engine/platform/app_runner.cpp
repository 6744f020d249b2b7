/*
 * Opens an SDL window with its render target and drives a scene tree in it. Each step translates
 * the waiting SDL events to logical coordinates, pushes them into the tree, then runs one tree
 * iteration with the time measured since the last one. Drawing is left to the tree's draw hook,
 * which open installs and the destructor clears because it captures this runner. The capture
 * functions at the end need no runner: they draw a tree into an offscreen target of their own.
 */
#include "engine/platform/app_runner.hpp"

#include <SDL.h>

#include <filesystem>
#include <system_error>
#if defined(__linux__)
#include <unistd.h>
#endif

#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"
#include "engine/render/draw_tree.hpp"
#include "engine/render/view.hpp"

namespace engine {

namespace {
constexpr std::uint32_t kDoubleTapMs = 400;
// In logical units, since taps are compared after mapping.
constexpr float kDoubleTapDistance = 24.0f;
// Whether this user may open any graphics device. Mesa's hardware drivers
// open a DRM node and NVIDIA's its own; without one, every OpenGL context is
// drawn by the CPU.
bool has_graphics_device() {
#if defined(__linux__) && !defined(__ANDROID__)
  // A node counts only if it can be both read and written; seeing it in the directory is not
  // enough.
  auto usable = [](const std::filesystem::path& p) { return ::access(p.c_str(), R_OK | W_OK) == 0; };
  if (usable("/dev/nvidiactl")) return true;
  std::error_code ec;
  // The error_code overloads make a missing or unreadable /dev/dri end the loop instead of
  // throwing, and the answer is then false.
  for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if ((name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) && usable(it->path())) return true;
  }
  return false;
#else
  return true;
#endif
}
}  // namespace

// Goes from window units to output pixels, then to logical units. On a high-DPI screen with an
// 800x600 window and 1600x1200 output, (100,50) becomes (200,100) before the transform. An empty
// window size skips the division.
Vec2 InputMapping::map(Vec2 window_point) const {
  Vec2 px = window_point;
  if (window_size.x > 0.0f && window_size.y > 0.0f) px = window_point * (output_size / window_size);
  return output_to_logical.xform(px);
}

// Returns how many entries of out were filled, 0 to 2. Finger events yield 0 here, because
// pump_events handles them with state this function does not have.
int translate_sdl_event(const SDL_Event& e, const InputMapping& mapping, InputEvent out[2]) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return 0;  // touch arrives as touch
      MouseButton b = e.button.button == SDL_BUTTON_LEFT     ? MouseButton::Left
                      : e.button.button == SDL_BUTTON_RIGHT  ? MouseButton::Right
                      : e.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                             : MouseButton::None;
      if (b == MouseButton::None) return 0;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      out[0] = InputEvent::mouse_button(mapping.map(Vec2{e.button.x, e.button.y}), b, down,
                                        down && e.button.clicks >= 2);
      return 1;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return 0;
      Vec2 pos = mapping.map(Vec2{e.motion.x, e.motion.y});
      // Both ends are mapped and then subtracted, so the relative motion is scaled to logical
      // units while the offset cancels out.
      Vec2 prev = mapping.map(Vec2{e.motion.x - e.motion.xrel, e.motion.y - e.motion.yrel});
      out[0] = InputEvent::mouse_motion(pos, pos - prev);
      return 1;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return 0;
      int y = e.wheel.y;
      // Undoes the reversal SDL reports for flipped scrolling, so up means the same on every
      // setup.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      if (y == 0) return 0;
      Vec2 pos = mapping.map(Vec2{e.wheel.mouseX, e.wheel.mouseY});
      MouseButton b = y > 0 ? MouseButton::WheelUp : MouseButton::WheelDown;
      // A wheel move becomes a press and a release, one pair per event however far it turned: y =
      // 3 gives the same pair as y = 1.
      out[0] = InputEvent::mouse_button(pos, b, true);
      out[1] = InputEvent::mouse_button(pos, b, false);
      return 2;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
#if defined(__APPLE__)
      // The Command key counts as Ctrl here, so one set of shortcuts serves each platform.
      const bool ctrl = (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
#else
      const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
#endif
      out[0] = InputEvent::key(e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.repeat != 0, ctrl);
      return 1;
    }
    case SDL_TEXTINPUT:
      out[0] = InputEvent::text_input(std::string(e.text.text, strnlen(e.text.text, sizeof(e.text.text))));
      return 1;
    default:
      return 0;
  }
}

AppRunner::AppRunner(SceneTree& tree, AppConfig config) : tree_(tree), config_(std::move(config)) {}

// The order matters: the hook captures this runner, so it goes first, and the target draws into
// the window, so it goes before the window. Each step copes with an open that failed halfway.
AppRunner::~AppRunner() {
  tree_.draw_hook = nullptr;
  target_.reset();
  if (window_) SDL_DestroyWindow(window_);
  if (sdl_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// On failure it returns false and leaves whatever was already created to the destructor. The hints
// are set before SDL starts.
bool AppRunner::open() {
  give_large_blocks_own_pages();  // a long session's memory stays flat, and the peak of a battle lower
  share_thread_heaps();           // before the decode threads start
  // Touch is translated by us; SDL's synthetic mouse events would double every tap.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log_error(strfmt("Window: SDL video failed to start: %s", SDL_GetError()));
    return false;
  }
  sdl_started_ = true;
  // With high DPI allowed, the output can have more pixels than the window has units, which is why
  // InputMapping carries both sizes.
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (config_.resizable ? static_cast<Uint32>(SDL_WINDOW_RESIZABLE) : 0u);
  window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(config_.window_width, 64), std::max(config_.window_height, 64), flags);
  if (!window_) {
    log_error(strfmt("Window: cannot open a window: %s", SDL_GetError()));
    return false;
  }
  bool software = config_.software_renderer;
  // The probe runs only when the configuration leaves the choice open: software_renderer wins
  // outright, and force_accelerated skips the check.
  if (!software && !config_.force_accelerated && !has_graphics_device()) {
    log_info("Render: no graphics device, drawing in software");
    software = true;
  }
  target_ = RenderTarget::for_window(window_, software);
  if (!target_) return false;
  target_->set_logical_size(config_.logical_size);
  set_view_size(target_->logical_size());
  drawer_.invalidate();
  drawer_.set_partial(config_.partial_redraw);
  // A frame that would show what the window already shows is neither drawn
  // nor presented: an idle menu then costs its tree's frame and a fingerprint.
  tree_.draw_hook = [this] {
    if (config_.redraw_unchanged) drawer_.invalidate();
    drawer_.draw(tree_, *target_);
  };
  // The clock starts once everything is open, so setup time does not count in the first delta.
  last_counter_ = SDL_GetPerformanceCounter();
  return true;
}

int AppRunner::run() {
  if (!target_ && !open()) return 1;
  while (step()) {
  }
  return 0;
}

bool AppRunner::step() {
  if (quit_ || !target_) return false;
  const std::uint64_t frame_start = SDL_GetPerformanceCounter();
  pump_events();
  // A quit found among the events ends the loop without running another frame.
  if (quit_) return false;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  std::uint64_t now = SDL_GetPerformanceCounter();
  // Runs from one iteration's start to the next, so it includes the previous frame's work and its
  // sleep.
  double delta = static_cast<double>(now - last_counter_) / freq;
  last_counter_ = now;
  tree_.iteration(delta);
  ++frames_;
  // A negative limit means endless. The check comes after the iteration, so even a limit of 0 runs
  // one frame.
  if (config_.max_frames >= 0 && frames_ >= config_.max_frames) quit_ = true;
  if (config_.max_fps > 0) {
    double spent = static_cast<double>(SDL_GetPerformanceCounter() - frame_start) / freq;
    double budget = 1.0 / config_.max_fps;
    // The cast drops the fraction: at 60 fps with 5 ms spent, 11.67 ms left becomes a delay of 11
    // ms.
    if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
  }
  return !quit_;
}

// The mapping is rebuilt on every call, so a resize or a new logical size takes effect with the
// next batch of events.
void AppRunner::pump_events() {
  InputMapping mapping;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  mapping.window_size = Vec2{ww, wh};
  mapping.output_size = target_->output_size();
  mapping.output_to_logical = target_->logical_to_output().affine_inverse();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) {
      quit_ = true;
      // The remaining events are still drained and pushed; step looks at quit_ afterwards.
      continue;
    }
    // Shown again, resized or uncovered: the window's pixels may be gone.
    if (e.type == SDL_WINDOWEVENT) drawer_.invalidate();
    if (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP || e.type == SDL_FINGERMOTION) {
      // Fingers as pointer events: the first finger down is the primary pointer.
      Vec2 pos = mapping.map(Vec2{e.tfinger.x * mapping.window_size.x, e.tfinger.y * mapping.window_size.y});
      std::int64_t finger = static_cast<std::int64_t>(e.tfinger.fingerId);
      // A negative value means no finger is primary. While one is held, later fingers stay
      // secondary, even after another lifts.
      if (e.type == SDL_FINGERDOWN && primary_finger_ < 0) primary_finger_ = finger;
      const bool primary = finger == primary_finger_;
      InputEvent ev;
      if (e.type == SDL_FINGERMOTION) {
        // The primary finger moves like a mouse, relative to its last mapped position; other
        // fingers send TouchDrag with SDL's own deltas.
        ev = primary ? InputEvent::mouse_motion(pos, pos - last_touch_pos_) : InputEvent{};
        if (!primary) {
          ev.type = InputType::TouchDrag;
          ev.position = pos;
          ev.relative = Vec2{e.tfinger.dx * mapping.window_size.x, e.tfinger.dy * mapping.window_size.y};
        }
      } else {
        const bool down = e.type == SDL_FINGERDOWN;
        bool dbl = false;
        if (down && primary) {
          dbl = e.tfinger.timestamp - last_tap_ms_ <= kDoubleTapMs && pos.distance_to(last_tap_pos_) <= kDoubleTapDistance;
          // Clearing the time after a double tap keeps a third tap from pairing with the second:
          // of taps at 5000, 5200 and 5400 ms, only the middle one is double.
          last_tap_ms_ = dbl ? 0 : e.tfinger.timestamp;
          last_tap_pos_ = pos;
        }
        ev = InputEvent::mouse_button(pos, MouseButton::Left, down, dbl);
        // primary was worked out before this reset, so the release itself still carries touch
        // index 0.
        if (!down && primary) primary_finger_ = -1;
      }
      ev.from_touch = true;
      // Every finger but the primary shares index 1.
      ev.touch_index = primary ? 0 : 1;
      // Set on the press as well, so the first drag is measured from where the finger landed.
      if (primary) last_touch_pos_ = pos;
      tree_.push_input(std::move(ev));
      continue;
    }
    InputEvent out[2];
    int n = translate_sdl_event(e, mapping, out);
    for (int i = 0; i < n; ++i) tree_.push_input(std::move(out[i]));
  }
}

// Ignores empty or negative sizes. Before open there is no target yet; the size kept in config_ is
// applied when one is made.
void AppRunner::set_logical_size(Vec2 size) {
  if (size.x <= 0.0f || size.y <= 0.0f) return;
  config_.logical_size = size;
  if (target_) target_->set_logical_size(size);
  set_view_size(size);
}

void AppRunner::set_window_size(int w, int h) {
  if (window_) SDL_SetWindowSize(window_, std::max(w, 64), std::max(h, 64));
}

void AppRunner::set_window_position(int x, int y) {
  if (window_) SDL_SetWindowPosition(window_, x, y);
}

// Without a window it asks about display 0, and a negative index, SDL's error value, also falls
// back to it. A failed query gives a default Rect2.
Rect2 AppRunner::get_usable_screen_area() const {
  int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  SDL_Rect r{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(std::max(display, 0), &r) != 0) return Rect2();
  return Rect2(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h));
}

// Gives nullptr if the offscreen target cannot be made. A logical size that is not positive in
// both directions leaves the target's own in place.
std::shared_ptr<Texture> capture_frame(SceneTree& tree, int width, int height, Vec2 logical) {
  auto target = RenderTarget::offscreen(width, height);
  if (!target) return nullptr;
  if (logical.x > 0.0f && logical.y > 0.0f) target->set_logical_size(logical);
  draw_frame(tree, *target);
  target->end_frame();
  return target->read_pixels();
}

// Draws as capture_frame does but writes a file; false means that either the target or the save
// failed.
bool capture_png(SceneTree& tree, const std::string& path, int width, int height, Vec2 logical) {
  auto target = RenderTarget::offscreen(width, height);
  if (!target) return false;
  if (logical.x > 0.0f && logical.y > 0.0f) target->set_logical_size(logical);
  draw_frame(tree, *target);
  target->end_frame();
  return target->save_png(path);
}

}  // namespace engine
