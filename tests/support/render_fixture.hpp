#pragma once
// Headless drawing for tests: a tree drawn into a software surface, pixels
// read back by position. Set ARENA_TEST_PNG_DIR to keep the frames as PNG.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/headless.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/draw_tree.hpp"
#include "engine/render/render_target.hpp"
#include "engine/render/view.hpp"

// A node that draws whatever the test gives it.
class DrawFn : public engine::Node2D {
 public:
  explicit DrawFn(std::function<void(engine::Canvas&)> fn) : fn_(std::move(fn)) {}
  void _draw(engine::Canvas& c) override { fn_(c); }

 private:
  std::function<void(engine::Canvas&)> fn_;
};

// Puts the clear colour back as it was when the scope ends: the colour is
// process-wide, and a test that left its own behind would change every
// picture drawn after it.
class ClearColorScope {
 public:
  ClearColorScope() : saved_(engine::get_clear_color()) {}
  ~ClearColorScope() { engine::set_clear_color(saved_); }
  ClearColorScope(const ClearColorScope&) = delete;
  ClearColorScope& operator=(const ClearColorScope&) = delete;

 private:
  engine::Color saved_;
};

struct RenderHarness {
  ClearColorScope clear_color;  // first, so it is restored after the tree is gone
  engine::SceneTree tree;
  engine::HeadlessDriver driver{tree};
  std::unique_ptr<engine::RenderTarget> target;
  std::shared_ptr<engine::Texture> frame_pixels;

  explicit RenderHarness(int w = 320, int h = 200) : target(engine::RenderTarget::offscreen(w, h)) {}

  // Draws the tree as it stands and keeps the pixels.
  void draw(const char* keep_as = nullptr) {
    engine::draw_frame(tree, *target);
    target->end_frame();
    frame_pixels = target->read_pixels();
    if (const char* dir = std::getenv("ARENA_TEST_PNG_DIR"); dir && keep_as) {
      std::filesystem::create_directories(dir);
      target->save_png((std::filesystem::path(dir) / keep_as).string() + ".png");
    }
  }
  engine::Color px(int x, int y) const { return frame_pixels->get_pixel(x, y); }
  engine::Node* root() { return tree.root(); }
};
