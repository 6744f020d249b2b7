// 80 bouncing balls with outlined Chinese labels, to see the drawing and
// physics layers work together.
//   bounce_demo --realtime                 a window, real time
//   bounce_demo --out FILE [--frames N]    headless: N frames (default 120), then FILE as PNG
//   [--balls N] [--seed S]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "engine/core/canvas_layer.hpp"
#include "engine/core/headless.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/app_runner.hpp"
#include "engine/render/camera2d.hpp"
#include "engine/render/label2d.hpp"
#include "engine/render/view.hpp"

using namespace engine;

namespace {

// Outer edge of the walls. In a 1280 by 720 view it leaves 40 pixels free on every side: 40 + 1200
// + 40 and 40 + 640 + 40.
const Rect2 kArena(40, 40, 1200, 640);
constexpr float kWall = 16.0f;
const char* const kNames[] = {"勇者", "火球", "闪电", "冰霜", "暴风", "影子", "铁拳", "飞鸟",
                              "狂战", "守护", "疾风", "星辰", "雷霆", "烈焰", "月光", "流水"};

// Paints the same four wall rectangles that build turns into static bodies. Change both together,
// or the balls bounce off something other than what is seen.
class ArenaBackdrop : public Node2D {
 public:
  void _draw(Canvas& c) override {
    c.draw_rect(kArena.grow(200), Color::from_html("#159bce"));
    const Vec2 p = kArena.position, s = kArena.size;
    c.draw_rect(Rect2(p.x, p.y, s.x, kWall), Color::black());
    c.draw_rect(Rect2(p.x, p.y + s.y - kWall, s.x, kWall), Color::black());
    // The side walls fit between the top and bottom ones, 640 - 32 = 608 high, so no corner is
    // covered twice.
    c.draw_rect(Rect2(p.x, p.y + kWall, kWall, s.y - 2 * kWall), Color::black());
    c.draw_rect(Rect2(p.x + s.x - kWall, p.y + kWall, kWall, s.y - 2 * kWall), Color::black());
  }
};

// Only the look of a ball. Its radius has to equal that of the circle shape on the parent body, so
// build passes the same r to both.
class BallLook : public Node2D {
 public:
  BallLook(float r, Color c) : radius_(r), color_(c) {}
  void _draw(Canvas& c) override {
    c.draw_circle(Vec2{}, radius_, color_, true, 1.0f, true);
    c.draw_ring(Vec2{}, radius_ - 1.5f, color_.darkened(0.5f), 3.0f, true);
    c.draw_circle(Vec2{-radius_ * 0.35f, -radius_ * 0.35f}, radius_ * 0.25f, Color(1, 1, 1, 0.45f), true, 1.0f, true);
  }

 private:
  float radius_;
  Color color_;
};

class Hud : public Node2D {
 public:
  explicit Hud(SceneTree& tree) : tree_(tree) {}
  void _draw(Canvas& c) override {
    TextStyle title;
    title.font_size = 28;
    title.outline_size = 4;
    title.color = Color(1.0f, 0.85f, 0.0f);
    c.draw_string("弹球演示 🎉", Vec2{48, 0}, title);
    TextStyle info;
    info.font_size = 18;
    info.outline_size = 2;
    info.h_align = HAlign::Right;
    // An average over the whole run, not the current rate: 120 frames in 2 seconds give 60. The
    // check avoids dividing by zero before any time has passed.
    double fps = tree_.get_real_time() > 0 ? tree_.get_frame_count() / tree_.get_real_time() : 0.0;
    c.draw_text(strfmt("第 %llu 帧 · 平均 %.0f 帧/秒", static_cast<unsigned long long>(tree_.get_frame_count()), fps),
                Rect2(0, 8, 1232, 0), info);
  }

 private:
  SceneTree& tree_;
};

void build(SceneTree& tree, int balls, unsigned seed) {
  physics_world(tree);
  auto scene = std::make_unique<Node2D>("BounceDemo");
  // Taken before the move, because the tree owns the scene afterwards and the unique_ptr is empty.
  Node2D* root = scene.get();
  tree.change_scene_to_node(std::move(scene));
  root->make_child<ArenaBackdrop>();
  auto wall = [&](Rect2 r) {
    auto* w = root->make_child<StaticBody2D>();
    // The shape carries only a size, so the body stands at the rectangle's centre: the top wall,
    // 1200 by 16 from 40, 40, is placed at 640, 48.
    w->set_position(r.get_center());
    w->add_shape(Shape2D::rectangle(r.size));
  };
  const Vec2 p = kArena.position, s = kArena.size;
  wall(Rect2(p.x, p.y, s.x, kWall));
  wall(Rect2(p.x, p.y + s.y - kWall, s.x, kWall));
  wall(Rect2(p.x, p.y + kWall, kWall, s.y - 2 * kWall));
  wall(Rect2(p.x + s.x - kWall, p.y + kWall, kWall, s.y - 2 * kWall));

  // All random choices below come from this one generator, so an added or removed draw changes
  // every ball after it.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  // A grid start keeps the balls from overlapping at the first step; crowded grids get smaller balls.
  const Rect2 inner = kArena.grow(-kWall - 2.0f);
  // The inner area is 1164 by 604. For 80 balls the root is about 12.4, so there are 13 columns, 7
  // rows and a cell of about 86. The lower bound of 1 prevents a division by zero when there are
  // no balls.
  const int cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(balls * inner.size.x / inner.size.y))));
  const int rows = std::max(1, (balls + cols - 1) / cols);
  const float cell = std::min(inner.size.x / cols, inner.size.y / rows);
  for (int i = 0; i < balls; ++i) {
    // The cap keeps a ball's diameter within 0.6 of a cell. With 80 balls it is about 25.9, so
    // larger draws are cut to that.
    const float r = std::min(22.0f + 10.0f * u(rng), cell * 0.3f);
    Vec2 pos{inner.position.x + inner.size.x * ((i % cols) + 0.5f) / cols,
             inner.position.y + inner.size.y * ((i / cols) + 0.5f) / rows};
    auto* body = root->make_child<RigidBody2D>();
    body->set_position(pos);
    // Look and label are children of the body and would turn with it.
    body->set_lock_rotation(true);
    body->add_shape(Shape2D::circle(r));
    body->set_linear_velocity(Vec2::from_angle(static_cast<float>(TAU) * u(rng)) * (300.0f + 600.0f * u(rng)));
    Color c = Color(0.3f + 0.7f * u(rng), 0.3f + 0.7f * u(rng), 0.3f + 0.7f * u(rng));
    body->make_child<BallLook>(r, c);
    auto* label = body->make_child<Label2D>();
    TextStyle st;
    st.font_size = 18;
    st.outline_size = 3;
    st.outline_color = Color(0, 0, 0, 0.9f);
    st.h_align = HAlign::Center;
    st.v_align = VAlign::Center;
    label->set_style(st);
    // The 16 is the number of entries in kNames; ball 16 starts again at the first name.
    label->set_text(kNames[i % 16]);
    label->set_size(Vec2{80, 30});
    // Minus half of the 80 by 30 box, which puts the centred text on the middle of the ball.
    label->set_position(Vec2{-40, -15});
    label->set_z_index(10);
  }
  auto* hud = root->make_child<CanvasLayer>();
  hud->make_child<Hud>(tree);
}

}  // namespace

int main(int argc, char** argv) {
  bool realtime = false;
  std::string out;
  int frames = 120, balls = 80;
  unsigned seed = 1;
  for (int i = 1; i < argc; ++i) {
    // Moves the outer loop's index on, so the value is not read as an option in the next round.
    // Ends the program with status 2 if no argument follows.
    auto next = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "bounce_demo: %s needs a value\n", what);
        std::exit(2);
      }
      return argv[++i];
    };
    // Counts go through atoi, which gives 0 for text without a leading number, and are then
    // bounded: -5 frames become 0 and 5000 balls become 2000.
    if (!std::strcmp(argv[i], "--realtime")) realtime = true;
    else if (!std::strcmp(argv[i], "--out")) out = next("--out");
    else if (!std::strcmp(argv[i], "--frames")) frames = std::max(0, std::atoi(next("--frames")));
    else if (!std::strcmp(argv[i], "--balls")) balls = std::clamp(std::atoi(next("--balls")), 0, 2000);
    else if (!std::strcmp(argv[i], "--seed")) seed = static_cast<unsigned>(std::strtoul(next("--seed"), nullptr, 10));
    else {
      std::fprintf(stderr, "usage: bounce_demo (--realtime | --out FILE [--frames N]) [--balls N] [--seed S]\n");
      return 2;
    }
  }
  // One of the two is required. If both are given the window wins and no picture is saved.
  if (!realtime && out.empty()) {
    std::fprintf(stderr, "bounce_demo: give --realtime or --out FILE\n");
    return 2;
  }
  SceneTree tree;
  build(tree, balls, seed);
  if (realtime) {
    AppConfig config;
    config.title = "弹球演示";
    AppRunner app(tree, config);
    if (!app.open()) return 1;
    return app.run();
  }
  HeadlessDriver driver(tree);
  driver.frame(frames);
  if (!capture_png(tree, out, 1280, 720, Vec2{1280, 720})) return 1;
  std::printf("bounce_demo: %d frames, %d balls, saved %s\n", frames, balls, out.c_str());
  return 0;
}
