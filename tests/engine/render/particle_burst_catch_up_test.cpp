// A burst works out where its particles are only when it is drawn. Drawn
// rarely or every frame, it must show the same bits, and it must finish on the
// same frame as a burst that moved its particles every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "engine/render/particle_burst2d.hpp"

namespace {

using engine::Color;
using engine::ParticleBurst2D;
using engine::ParticleBurstParams;
using engine::Vec2;

// Keeps the exact bits of every disc a burst draws, frame by frame.
class DiscCanvas : public engine::Canvas {
 public:
  std::vector<std::uint32_t> words;

  void add(float v) {
    std::uint32_t w;
    std::memcpy(&w, &v, sizeof w);
    words.push_back(w);
  }
  void draw_circle(Vec2 c, float radius, Color color, bool, float, bool, int) override {
    for (float v : {c.x, c.y, radius, color.r, color.g, color.b, color.a}) add(v);
  }
  void draw_rect(engine::Rect2, Color, bool, float) override {}
  void draw_line(Vec2, Vec2, Color, float, bool) override {}
  void draw_polyline(std::span<const Vec2>, Color, float, bool, bool) override {}
  void draw_polygon(std::span<const Vec2>, std::span<const Color>, const engine::Texture*,
                    std::span<const Vec2>) override {}
  void draw_arc(Vec2, float, float, float, int, Color, float, bool) override {}
  void draw_texture_rect_region(const engine::Texture&, engine::Rect2, engine::Rect2, Color, bool, bool,
                                const engine::Material&) override {}
  void draw_text(std::string_view, engine::Rect2, const engine::TextStyle&) override {}
  void draw_style_box(engine::Rect2, const engine::StyleBox&) override {}
  void push_clip_rect(engine::Rect2) override {}
  void pop_clip_rect() override {}
  void push_transform(const engine::Transform2D&) override {}
  void pop_transform() override {}
  engine::Transform2D get_transform() const override { return {}; }
  Color get_modulate() const override { return Color::white(); }
};

std::uint64_t fnv(const std::vector<std::uint32_t>& words) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint32_t w : words) {
    for (int i = 0; i < 4; ++i) {
      h ^= (w >> (8 * i)) & 0xffu;
      h *= 1099511628211ull;
    }
  }
  return h;
}

struct Case {
  const char* name;
  ParticleBurstParams params;
  std::vector<double> deltas;  // frame deltas after the start
  std::set<int> drawn;         // frames (1-based) after which the sparse burst is drawn
  int restarts_at = -1;        // after this frame the burst starts again (it stays when finished)
  // What the burst moved every frame showed, and the frame it finished on
  // (recorded from the burst as it was when it moved its particles every frame).
  std::uint64_t every_frame_hash;
  int finished_frame;
};

ParticleBurstParams params(int amount, double lifetime, double explosiveness) {
  ParticleBurstParams p;
  p.amount = amount;
  p.lifetime = lifetime;
  p.explosiveness = explosiveness;
  p.emission_radius = 3.0f;
  p.direction = Vec2{0.3f, -1.0f};
  p.spread_degrees = 70.0f;
  p.speed_min = 80.0f;
  p.speed_max = 260.0f;
  p.scale_min = 0.5f;
  p.scale_max = 1.5f;
  p.color_ramp = {Color(1, 1, 1, 1), Color(1, 0.5f, 0, 0.5f), Color(1, 0, 0, 0)};
  return p;
}

std::vector<double> repeat(double delta, int n) { return std::vector<double>(static_cast<size_t>(n), delta); }

std::vector<Case> cases() {
  constexpr double STEP = 1.0 / 60.0;
  std::vector<Case> out;
  {
    // What a breaking note makes: all at once, fixed step, drawn now and then.
    Case c{"explosive_fixed_step", params(14, 0.35, 1.0), repeat(STEP, 30), {3, 4, 11, 20}, -1, 0, 0};
    out.push_back(c);
  }
  {
    // One colour, no ramp, as a note's or a coin's sparkles.
    Case c{"one_colour_nearly_explosive", params(12, 0.35, 0.92), repeat(STEP, 30), {1, 2, 6, 19}, -1, 0, 0};
    c.params.color_ramp.clear();
    c.params.color = Color(1.0f, 0.85f, 0.2f, 0.95f);
    out.push_back(c);
  }
  {
    Case c{"damped_gravity_spread_births", params(12, 0.5, 0.0), repeat(STEP, 70), {1, 9, 17, 18, 29, 55}, -1, 0, 0};
    c.params.damping = 0.8;
    c.params.gravity = Vec2{0, 980};
    out.push_back(c);
  }
  {
    // A late frame lets several particles be born part-way through it, and
    // some of them die on the frame they are born.
    Case c{"late_frames", params(20, 0.2, 0.0), {}, {2, 3, 5, 7}, -1, 0, 0};
    c.params.gravity = Vec2{40, -300};
    c.params.damping = 0.35;
    c.deltas = {STEP, 0.25, STEP, STEP, 0.04, STEP, STEP, STEP, STEP, STEP, STEP, STEP};
    out.push_back(c);
  }
  {
    // Zero, negative zero, negative and missing deltas (a negative or
    // missing one counts as zero), between odd ones.
    Case c{"zero_and_odd_deltas", params(9, 1.2, 0.6), {}, {4, 5, 13, 21}, -1, 0, 0};
    c.params.gravity = Vec2{0, 500};
    c.params.damping = 0.5;
    c.deltas = {0.0,   -0.0,  1.0 / 7.0, 0.013, -0.02, std::numeric_limits<double>::quiet_NaN(), 1e-9,
                0.0,   0.031, 1.0 / 3.0, 0.004, -0.0,  0.011, 0.017, 0.023, 0.029, 0.007, 0.0,  0.019,
                0.06,  0.013, 0.3,       0.3,   0.3,   0.3};
    out.push_back(c);
  }
  {
    // Particles at rest at the centre under a gravity of -0: only the signs
    // of their zeros change, and a frame of -0 turns them unlike one of +0.
    Case c{"resting_particles_signed_zero_deltas", params(4, 0.1, 1.0), {}, {2, 3, 5, 8}, -1, 0, 0};
    c.params.emission_radius = 0.0f;
    c.params.gravity = Vec2{-0.0f, -0.0f};
    c.params.speed_min = c.params.speed_max = 0.0f;
    c.deltas = {-0.0, -0.0, 0.0, -0.0, STEP, -0.0, 0.0, STEP, STEP, STEP, STEP, STEP, STEP, STEP};
    out.push_back(c);
  }
  {
    // More different deltas between two draws than the burst keeps apart.
    Case c{"many_deltas_undrawn", params(16, 0.5, 0.2), {}, {34, 45}, -1, 0, 0};
    c.params.gravity = Vec2{0, 200};
    c.params.damping = 0.1;
    for (int i = 0; i < 45; ++i) c.deltas.push_back(0.005 + 0.0007 * (i % 13));
    for (int i = 0; i < 60; ++i) c.deltas.push_back(STEP);
    out.push_back(c);
  }
  {
    // Finished unseen and started again: the second run's particles take the
    // numbers after the first run's.
    Case c{"restarted_after_unseen_end", params(10, 0.1, 0.5), repeat(STEP, 30), {17, 20, 24}, 16, 0, 0};
    c.params.gravity = Vec2{0, 300};
    out.push_back(c);
  }
  {
    // Restarted half-way with particles in the air, unseen until later.
    Case c{"restarted_mid_run", params(10, 0.4, 0.0), repeat(STEP, 60), {6, 19, 28, 50}, 8, 0, 0};
    c.params.damping = 0.6;
    out.push_back(c);
  }
  {
    // Never drawn: only the clock decides when it ends.
    Case c{"undrawn_spread_births", params(11, 0.4, 0.1), {}, {}, -1, 0, 0};
    for (int i = 0; i < 80; ++i) c.deltas.push_back(i % 5 == 4 ? 0.041 : 1.0 / 97.0 + 0.001 * (i % 3));
    out.push_back(c);
  }
  // Recorded hashes and finishing frames, in the order above.
  const std::pair<std::uint64_t, int> recorded[] = {
      {0xf2e89b82028a536dull, 21},
      {0x672d86aca2af8977ull, 23},
      {0x070a87482c7fde27ull, 58},
      {0x3fdf0db41cb55991ull, 9},
      {0xc33644609997000dull, 25},
      {0x66c8fb93968e6013ull, 13},
      {0x6c952c2fe1be8de0ull, 74},
      {0xdac4106f78819db9ull, 25},
      {0x2b5d8d5f3ab12733ull, 54},
      {0x63e5236f40e46b62ull, 44},
  };
  for (size_t i = 0; i < out.size(); ++i) {
    out[i].every_frame_hash = recorded[i].first;
    out[i].finished_frame = recorded[i].second;
  }
  return out;
}

struct Shown {
  std::vector<std::vector<std::uint32_t>> frames;  // what each drawn frame showed, and how many lived
  int finished_frame = 0;                          // the last frame `finished` fired on
};

Shown run(const Case& c, bool every_frame) {
  ParticleBurst2D burst(c.params, 1234u);
  burst.set_free_when_finished(false);
  Shown out;
  int frame = 0;
  burst.finished.connect([&] { out.finished_frame = frame; });
  burst.restart();
  auto show = [&] {
    DiscCanvas canvas;
    burst._draw(canvas);
    canvas.words.push_back(static_cast<std::uint32_t>(burst.alive_count()));
    out.frames.push_back(canvas.words);
  };
  // Between its draws the burst is only stepped: nothing else asks it anything.
  for (double d : c.deltas) {
    ++frame;
    burst._process(d);
    if (every_frame || c.drawn.count(frame)) show();
    if (frame == c.restarts_at) burst.restart();
  }
  return out;
}

TEST(ParticleBurstCatchUp, DrawnRarelyShowsTheBitsOfEveryFrameAndFinishesOnTheSameFrame) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const Shown every = run(c, true);
    const Shown sparse = run(c, false);
    ASSERT_EQ(sparse.frames.size(), c.drawn.size());
    size_t k = 0;
    for (int f : c.drawn) {
      SCOPED_TRACE(f);
      EXPECT_GT(every.frames[static_cast<size_t>(f - 1)].size(), 1u);  // something is drawn
      EXPECT_EQ(sparse.frames[k++], every.frames[static_cast<size_t>(f - 1)]);
    }
    EXPECT_EQ(sparse.finished_frame, every.finished_frame);
    std::vector<std::uint32_t> all;
    for (const auto& f : every.frames) all.insert(all.end(), f.begin(), f.end());
    EXPECT_EQ(fnv(all), c.every_frame_hash);
    EXPECT_EQ(every.finished_frame, c.finished_frame);
  }
}

}  // namespace
